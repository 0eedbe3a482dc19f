// What the player does: keys held by name and pressed in this frame by code, the gamepad,
// the device's tilt and the pointers (mouse and touches), fed by the backend or a script.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace curbside {

namespace keycode {
constexpr int kReturn = 13;
constexpr int kEscape = 27;
constexpr int kSpace = 32;
}  // namespace keycode

class Input {
  public:
    // Key names are lower case: "a".."z", "0".."9", "escape", "return", "space", "left",
    // "right", "up", "down", "f11". The Android back key arrives as "escape".
    static int code_of(std::string_view name);  // -1 for an unknown name
    static std::string name_of(int code);

    void key_down(std::string_view name);
    void key_up(std::string_view name);

    // Most frames hold no key: then no name is looked up.
    bool held(std::string_view name) const { return !held_.empty() && held_by_name(name); }
    // The key went down during this frame; a key held over several frames counts once.
    bool pressed(int code) const { return !pressed_.empty() && pressed_.count(code) > 0; }
    // Most frames press nothing: then no name is looked up and nothing is hashed.
    bool pressed(std::string_view name) const {
        return !pressed_.empty() && pressed(code_of(name));
    }

    // Called by the engine at the end of every frame.
    void end_frame() {
        pressed_.clear();
        pointer_events_.clear();
    }

    // The gamepad: the left stick's x from -1 (left) to 1, the triggers from 0 to 1. The
    // backend sends the Start button as the escape key, so it pauses as Escape does.
    struct Gamepad {
        bool connected = false;
        float left_x = 0;
        float left_trigger = 0;
        float right_trigger = 0;
    };
    const Gamepad& gamepad() const { return gamepad_; }
    void set_gamepad(const Gamepad& state) { gamepad_ = state; }

    // The device's sideways tilt from its accelerometer, -1 (left) to 1, when it has one.
    bool has_accelerometer() const { return has_accelerometer_; }
    float accelerometer_tilt() const { return accelerometer_tilt_; }
    void set_accelerometer_tilt(float tilt) {
        has_accelerometer_ = true;
        accelerometer_tilt_ = tilt;
    }

    // Pointers in screen pixels from the top left: the mouse is pointer 0, touches have their
    // own ids. Events arrive in order and last one frame; the UI takes them each frame.
    enum class PointerPhase { Down, Move, Up };
    struct PointerEvent {
        int id;
        PointerPhase phase;
        float x, y;
    };
    void pointer(int id, PointerPhase phase, float x, float y) {
        pointer_events_.push_back({id, phase, x, y});
    }
    const std::vector<PointerEvent>& pointer_events() const { return pointer_events_; }

  private:
    bool held_by_name(std::string_view name) const;

    std::unordered_set<int> held_;
    std::unordered_set<int> pressed_;
    Gamepad gamepad_;
    bool has_accelerometer_ = false;
    float accelerometer_tilt_ = 0;
    std::vector<PointerEvent> pointer_events_;
};

}  // namespace curbside
