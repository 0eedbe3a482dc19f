// The UI toolkit: canvases scaled from a reference resolution, rectangles anchored to their
// parent, text labels, images with a fill amount, and buttons bound to operations.
//
// Canvas space is in reference pixels, x to the right and y up, with the origin at the
// centre of the canvas; a UI object's world position is its place in that space, so a
// tween can move a button to a marker anchored elsewhere. A canvas is scaled evenly to fit
// the window (never stretched); the longer side of the window shows more canvas.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/math.h"

namespace curbside {

class Canvas : public Component {
  public:
    Vec3 referenceResolution{1280, 720, 0};
    int sortOrder = 0;  // higher canvases are drawn above lower ones

    // Reference pixels to screen pixels, and the canvas's size in reference pixels, for
    // a screen of the given size.
    float scale_for(float screen_width, float screen_height) const;
    Vec3 size_for(float screen_width, float screen_height) const;

  protected:
    void on_enable() override;
    void on_disable() override;
};

// The rectangle of a UI object. Its local position is the offset of its centre from its
// anchor: a point of the parent's rectangle, (0, 0) its bottom left and (1, 1) its top right.
// A stretched rectangle covers its parent's, grown by `size`.
class UIRect : public Component {
  public:
    Vec3 anchor{0.5f, 0.5f, 0};
    Vec3 size{100, 100, 0};
    bool stretch = false;

    // The rectangle's size in reference pixels, as last laid out.
    Vec3 laid_out_size() const { return laid_out_size_; }

  protected:
    // Placed at once, so a marker made at run time is where it belongs for a tween.
    void on_enable() override;

  private:
    friend class UiSystem;
    bool laid_out_ = false;
    Vec3 offset_;       // from the anchor point, in the parent's space
    Vec3 last_anchor_;  // the anchor point of the last layout
    Vec3 last_local_;   // the local position the last layout set
    Vec3 laid_out_size_;
};

class Text : public Component {
  public:
    std::string text;
    Color color = Color::white();
    float size = 32;                   // font size in reference-resolution pixels
    std::string alignment = "center";  // "left", "center" or "right"
    bool bold = false;
    // Lines longer than the object's UIRect wrap at blanks.
    bool wrap = true;
};

// An image: a plain or rounded rectangle, a built-in shape or a PNG under assets/.
class Image : public Component {
  public:
    Color color = Color::white();
    // 0..1: how much of the image is drawn (a bar fills from its left edge).
    float fill = 1;
    // "" (a plain rectangle), "rounded", "circle", "ring", "wheel", "arrow", "pedal", or a
    // file such as "textures/logo.png".
    std::string sprite;
    // Whether the image takes pointers (and so keeps them from what lies below it).
    bool raycastTarget = true;

  protected:
    // A file that lies outside the assets folder is refused (logged) and drawn as a plain
    // rectangle.
    void on_create() override;
};

class Button : public Component {
  public:
    std::vector<OperationBinding> onClick;
    bool interactable = true;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1};
    Color disabledTint{0.6f, 0.6f, 0.6f, 0.5f};

    // Runs every bound operation in order, as a tap on the button does. Returns false when
    // the button cannot be pressed (switched off, inactive or not interactable).
    bool press();
    // Held down by a pointer that is still over it.
    bool pressed_look() const { return pressed_look_; }
    // The tint its image is drawn with: pressed, disabled or none.
    Color tint() const;

  private:
    friend class UiSystem;
    bool pressed_look_ = false;
};

// A control that counts as held while a pointer that went down on it stays down: the HUD's
// pedals and arrow buttons.
class HoldButton : public Component {
  public:
    Color pressedTint{0.72f, 0.72f, 0.72f, 1};

    bool held() const { return holders_ > 0; }
    Color tint() const { return held() ? pressedTint : Color::white(); }

  protected:
    void on_disable() override { holders_ = 0; }

  private:
    friend class UiSystem;
    int holders_ = 0;
};

// The on-screen steering wheel: dragging turns it about its centre, up to `maxAngle`
// degrees either way; let go, it turns back at `returnSpeed` degrees a second of real time.
class SteeringWheel : public Component {
  public:
    float maxAngle = 180;
    float returnSpeed = 360;

    // -1 (full left) .. 1 (full right).
    float steer() const { return maxAngle > 0 ? angle_ / maxAngle : 0; }
    float angle() const { return angle_; }
    bool held() const { return holder_ >= 0; }
    // Turns the wheel to an angle (degrees, positive clockwise), as a drag does.
    void set_angle(float degrees);

  protected:
    void on_update() override;
    void on_disable() override;

  private:
    friend class UiSystem;
    float angle_ = 0;
    int holder_ = -1;         // the pointer turning the wheel
    float grab_heading_ = 0;  // the pointer's heading about the centre at the last event
};

// A dialog over a screen. The back key (Escape, a phone's back key, a gamepad's B or Start)
// goes to the topmost open dialog first and runs its close, as its close button would; a
// dialog with nothing to run keeps itself up and swallows the key. Only with no dialog open
// does a screen's own back action run (UiSystem::back_pressed).
class Dialog : public Component {
  public:
    std::vector<OperationBinding> onBack;
    // Set by code for dialogs whose close is not an operation bound in the scene; it runs in
    // place of onBack.
    std::function<void()> close;

  protected:
    void on_enable() override;
    void on_disable() override;

  private:
    friend class UiSystem;
    uint64_t opened_ = 0;  // the order in which the open dialogs were shown
};

// Makes `object` a dialog whose back key runs `close` (nothing: the key is swallowed while it
// is up), adding the component when the scene did not give it one.
Dialog& make_dialog(Object& object, std::function<void()> close);

void register_ui_components(ComponentRegistry& registry);

}  // namespace curbside
