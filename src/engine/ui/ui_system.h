// Lays out the canvases, routes the pointers (mouse and touches) to buttons and the HUD's
// controls, and lists what the UI draws, front to back as the player sees it.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/math.h"
#include "engine/ui/ui.h"

namespace curbside {

// One thing the UI draws, in screen pixels from the top left.
struct UiDrawItem {
    enum class Kind { Image, Text };
    Kind kind = Kind::Image;
    const Object* object = nullptr;
    float x = 0, y = 0;           // the centre
    float width = 0, height = 0;  // before rotation
    float rotation = 0;           // radians, clockwise on screen
    float pixel_scale = 1;        // screen pixels per reference pixel of its canvas
    Color color;
    // Images.
    std::string_view sprite;
    float fill = 1;
    // Text.
    std::string_view text;
    float font_pixels = 0;
    int alignment = 0;  // -1 left, 0 centre, 1 right
    bool bold = false;
    bool wrap = false;
};

class UiSystem : public EngineSystem {
  public:
    // Lays out again at once whenever the screen changes size, so markers stand where they
    // belong for the start hooks that follow.
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;

    void add(Canvas& canvas);
    void remove(Canvas& canvas);

    // Places every UI object for the current screen size, hidden ones too: after a load, for
    // a new screen size, and whenever objects came, went, moved house or were switched on
    // or off. Between such changes each frame places the shown objects only.
    void layout();
    // The objects under a screen point, topmost first: only raycast targets count.
    Object* hit_test(float screen_x, float screen_y);
    // Everything to draw on a screen of the given size, in drawing order.
    std::vector<UiDrawItem> draw_list(float screen_width, float screen_height);

    // Converts between screen pixels and the canvas space of `canvas`.
    Vec3 screen_to_canvas(const Canvas& canvas, float x, float y) const;

    // The open dialog the player sees on top: on the highest canvas, the last one shown
    // there; null when none is open.
    Dialog* topmost_dialog() const;
    // The back key went down in this frame and no open dialog took it: what a screen's own
    // back action waits for. The dialogs take the key before any every-frame hook runs.
    bool back_pressed() const;
    void dialog_opened(Dialog& dialog);
    void dialog_closed(Dialog& dialog);

    void simulate(float game_delta) override;
    void late_update() override;
    void scene_loaded() override { layout(); }

  private:
    struct Target {
        Object* object;
        Vec3 centre;  // canvas space, relative to the canvas
        Vec3 half;
    };
    struct PointerHold {
        ObjectRef control;
        float x, y;
    };
    std::vector<Canvas*> sorted_canvases() const;
    // Whether the tree or the screen changed since the last layout.
    bool layout_stale() const;
    void lay_out(bool hidden_too);
    void layout_children(Object& parent, Vec3 parent_centre, Vec3 parent_size, bool hidden_too);
    void handle(const Input::PointerEvent& e);
    bool over(Object& object, float x, float y);
    Canvas* canvas_of(const Object& object) const;
    float screen_width() const;
    float screen_height() const;

    void route_back_key();

    Engine& engine_;
    std::vector<Canvas*> canvases_;
    std::vector<Dialog*> dialogs_;
    uint64_t dialogs_opened_ = 0;
    // The frame whose back key a dialog took.
    std::optional<unsigned long long> back_taken_in_frame_;
    std::map<int, PointerHold> holds_;
    bool laid_out_ = false;
    uint64_t laid_out_structure_ = 0;
    uint64_t laid_out_moves_ = 0;  // the scene's watched_move_revision after the last layout
    float laid_out_width_ = 0, laid_out_height_ = 0;
};

}  // namespace curbside
