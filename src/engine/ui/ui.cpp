/*
 * Holds the behaviour of the HUD's components: canvas scaling, button presses, the steering
 * wheel's turning and return, and dialogs. Canvases and dialogs report to the shared UiSystem when
 * they are enabled and again when disabled, so it can follow which ones are in use. Registration
 * at the end ties component and field names to the members they set.
 */
#include "engine/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "engine/core/bindings.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/scene/asset_path.h"
#include "engine/ui/ui_system.h"

namespace curbside {

// The smaller ratio wins, so the whole reference area fits on the screen: 1920x1440 against
// 1280x720 gives min(1.5, 2) = 1.5. A reference side that isn't positive falls back to 1280 or
// 720.
float Canvas::scale_for(float screen_width, float screen_height) const {
    float rw = referenceResolution.x > 0 ? referenceResolution.x : 1280;
    float rh = referenceResolution.y > 0 ? referenceResolution.y : 720;
    return std::min(screen_width / rw, screen_height / rh);
}

// The screen measured in canvas units; in the same example 1920x1440 becomes 1280x960, so the side
// with room to spare grows beyond the reference.
Vec3 Canvas::size_for(float screen_width, float screen_height) const {
    float s = scale_for(screen_width, screen_height);
    return {screen_width / s, screen_height / s, 0};
}

void Canvas::on_enable() {
    engine().subsystem<UiSystem>().add(*this);
}

void Canvas::on_disable() {
    engine().subsystem<UiSystem>().remove(*this);
}

void UIRect::on_enable() {
    engine().subsystem<UiSystem>().layout();
}

// True means that the bindings were run, not that they succeeded; a disabled or non-interactable
// button runs nothing.
bool Button::press() {
    if (!active_and_enabled() || !interactable) {
        return false;
    }
    run_bindings(engine(), onClick, "button " + object().name());
    return true;
}

Color Button::tint() const {
    if (!interactable) {
        return disabledTint;
    }
    return pressed_look_ ? pressedTint : Color::white();
}

// Keeps angle_ and the object's rotation in step, so changes of angle go through here. maxAngle
// must not be negative, because std::clamp needs its lower bound first.
void SteeringWheel::set_angle(float degrees) {
    angle_ = std::clamp(degrees, -maxAngle, maxAngle);
    object().set_local_rotation(Quat::from_axis_angle({0, 0, 1}, -deg_to_rad(angle_)));
}

void SteeringWheel::on_update() {
    if (!held() && angle_ != 0) {
        float step = returnSpeed * engine().clock().real_delta_time();
        // The last step goes straight to 0: with 3 degrees left and a step of 5, subtracting would
        // overshoot to -2.
        set_angle(std::fabs(angle_) <= step ? 0 : angle_ - std::copysign(step, angle_));
    }
}

void SteeringWheel::on_disable() {
    holder_ = -1;
    set_angle(0);
}

void Dialog::on_enable() {
    engine().subsystem<UiSystem>().dialog_opened(*this);
}

void Dialog::on_disable() {
    engine().subsystem<UiSystem>().dialog_closed(*this);
}

// A dialog already on the object is reused and its close action replaced. An empty function
// becomes one that does nothing, since calling an empty std::function throws.
Dialog& make_dialog(Object& object, std::function<void()> close) {
    Dialog* dialog = object.get<Dialog>();
    if (!dialog) {
        dialog = &object.add<Dialog>();
    }
    dialog->close = close ? std::move(close) : [] {};
    return *dialog;
}

void Image::on_create() {
    if (sprite.empty()) {
        return;
    }
    auto contained = asset_path(engine().assets_dir(), sprite);
    // A refused path is logged and cleared, so the image goes on without a sprite.
    if (auto* refusal = std::get_if<std::string>(&contained)) {
        engine().log().write("Image on " + object().name() + ": sprite refused: " + *refusal);
        sprite.clear();
    }
}

void register_ui_components(ComponentRegistry& registry) {
    registry.add<Canvas>("Canvas")
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("sortOrder", &Canvas::sortOrder);
    registry.add<UIRect>("UIRect")
        .field("anchor", &UIRect::anchor)
        .field("size", &UIRect::size)
        .field("stretch", &UIRect::stretch);
    registry.add<Text>("Text")
        .field("text", &Text::text)
        .field("color", &Text::color)
        .field("size", &Text::size)
        .field("alignment", &Text::alignment)
        .field("bold", &Text::bold)
        .field("wrap", &Text::wrap);
    registry.add<Image>("Image")
        .field("color", &Image::color)
        .field("fill", &Image::fill)
        .field("sprite", &Image::sprite)
        .field("raycastTarget", &Image::raycastTarget);
    registry.add<Button>("Button")
        .field("onClick", &Button::onClick)
        .field("interactable", &Button::interactable)
        .field("pressedTint", &Button::pressedTint)
        .field("disabledTint", &Button::disabledTint);
    registry.add<HoldButton>("HoldButton").field("pressedTint", &HoldButton::pressedTint);
    // The close action isn't a registered field; make_dialog sets it from code.
    registry.add<Dialog>("Dialog").field("onBack", &Dialog::onBack);
    registry.add<SteeringWheel>("SteeringWheel")
        .field("maxAngle", &SteeringWheel::maxAngle)
        .field("returnSpeed", &SteeringWheel::returnSpeed);
}

}  // namespace curbside
