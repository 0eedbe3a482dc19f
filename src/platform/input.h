// Keys held by name and pressed in this frame by code, fed by the backend or a script.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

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

    bool held(std::string_view name) const;
    // The key went down during this frame; a key held over several frames counts once.
    bool pressed(int code) const;
    bool pressed(std::string_view name) const { return pressed(code_of(name)); }

    // Called by the engine at the end of every frame.
    void end_frame() { pressed_.clear(); }

  private:
    std::unordered_set<int> held_;
    std::unordered_set<int> pressed_;
};

}  // namespace curbside
