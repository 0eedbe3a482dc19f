"""What the author scripts share: the file header, a few value and component helpers, and
the writing of their files under assets/, which `--check` turns into a comparison.

A script gathers its files in a Documents and ends with `sys.exit(authoring.main(__file__,
docs))`: plainly run it rewrites the files; with --check it writes nothing, names every
file that differs from what it would write (or is missing) and exits with 1.
"""
import argparse
import json
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
ASSETS = ROOT / "assets"
FORMAT = 1  # the scene and template files' format, checked by the game's loader


def r(v):
    """Three decimals are plenty for metres and colour channels and keep the files short."""
    return round(v, 3)


def template(root):
    return {"format": FORMAT, "root": root}


def rect(anchor=(0.5, 0.5), size=(100, 100), stretch=False):
    fields = {"anchor": [anchor[0], anchor[1], 0], "size": [size[0], size[1], 0]}
    if stretch:
        fields["stretch"] = True
    return {"type": "UIRect", "fields": fields}


def mesh(kind, color, **extra):
    fields = {"mesh": kind, "color": color}
    fields.update(extra)
    return {"type": "MeshRenderer", "fields": fields}


def to_json(doc):
    return json.dumps(doc, indent=1, ensure_ascii=False) + "\n"


class Documents(dict):
    """A script's files by their path under assets/, gathered before any is written."""

    def write(self, path, doc):
        if path in self:
            raise ValueError(f"{path} is written twice")
        self[path] = doc


def main(script, docs, argv=None):
    name = Path(script).resolve().relative_to(ROOT)
    parser = argparse.ArgumentParser(prog=str(name), description=f"Writes its files under {ASSETS.relative_to(ROOT)}/.")
    parser.add_argument("--check", action="store_true",
                        help="write nothing; fail when a file differs from what would be written")
    check = parser.parse_args(argv).check
    stale = []
    for rel, doc in docs.items():
        path = ASSETS / rel
        content = to_json(doc).encode("utf-8")
        if check:
            if not path.is_file() or path.read_bytes() != content:
                stale.append(rel)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(content)
    if stale:
        print(f"out of date (run {name}):", *stale, sep="\n  ", file=sys.stderr)
        return 1
    return 0
