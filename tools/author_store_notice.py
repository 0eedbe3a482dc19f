#!/usr/bin/env python3
"""Writes the dialog that tells the player about their progress file (assets/templates/store/
notice.json): a dim backdrop that keeps taps from the screen below, a card with a title, the
notice's text and an OK button that closes it. The game fills in the text."""
import sys

import authoring
from authoring import rect, template

CARD = (860, 460)
BUTTON = (220, 72)


def text(value, size, color, bold=False):
    fields = {"text": value, "size": size, "color": color}
    if bold:
        fields["bold"] = True
    return {"type": "Text", "fields": fields}


def image(color, sprite=None):
    fields = {"color": color}
    if sprite:
        fields["sprite"] = sprite
    return {"type": "Image", "fields": fields}


def notice():
    return template({
        "id": "notice", "name": "StoreNotice",
        "components": [
            # Above the game's own dialogs and the banner, below the test ads' screens.
            {"type": "Canvas", "fields": {"sortOrder": 280}},
            {"type": "StoreNoticeDialog", "fields": {"message": {"ref": "message"}}},
        ],
        "children": [
            {"name": "StoreNotice_backdrop",
             "components": [rect(size=(0, 0), stretch=True), image("#000000a0")]},
            {"name": "StoreNotice_card", "components": [rect(size=CARD), image("#f4f1e8", "rounded")],
             "children": [
                 {"name": "StoreNotice_title", "position": [0, 175, 0],
                  "components": [rect(size=(800, 60)), text("Your progress", 40, "#1b1b1b", bold=True)]},
                 # Room for four lines of the longest notice, a damaged file's kept name included.
                 {"id": "message", "name": "StoreNotice_message", "position": [0, 20, 0],
                  "components": [rect(size=(800, 240)), text("", 24, "#303030")]},
                 {"name": "StoreNotice_OK", "position": [0, -170, 0],
                  "components": [
                      rect(size=BUTTON), image("#f5b82e", "rounded"),
                      {"type": "Button", "fields": {"onClick": [
                          {"ref": "notice", "component": "StoreNoticeDialog", "operation": "Close"}]}},
                  ],
                  "children": [
                      {"name": "StoreNotice_OK_label",
                       "components": [rect(size=BUTTON), text("OK", 34, "#1b1b1b", bold=True)]},
                  ]},
             ]},
        ],
    })


docs = authoring.Documents()
docs.write("templates/store/notice.json", notice())

if __name__ == "__main__":
    sys.exit(authoring.main(__file__, docs))
