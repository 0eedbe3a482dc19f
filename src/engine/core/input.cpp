/*
 * Turns key names into codes and tracks held and pressed keys by code. Key events and name queries
 * both go through code_of, so two names with one code act as one key. An unknown name changes
 * nothing and reads as not held.
 */
#include "engine/core/input.h"

#include <array>
#include <utility>

namespace curbside {

namespace {
// Codes follow SDL's key codes, which are ASCII for the printable keys.
constexpr std::array<std::pair<std::string_view, int>, 9> kNamedKeys{{
    {"return", keycode::kReturn},
    {"escape", keycode::kEscape},
    {"space", keycode::kSpace},
    {"backspace", 8},
    {"tab", 9},
    {"right", 0x4000004F},
    {"left", 0x40000050},
    {"down", 0x40000051},
    {"up", 0x40000052},
}};
constexpr int kF11 = 0x40000044;
}  // namespace

int Input::code_of(std::string_view name) {
    for (auto [n, c] : kNamedKeys) {
        if (n == name) {
            return c;
        }
    }
    if (name == "f11") {
        return kF11;
    }
    // Shares escape's code, so name_of gives "escape" for it, never "back".
    if (name == "back") {
        return keycode::kEscape;
    }
    if (name.size() == 1 &&
        ((name[0] >= 'a' && name[0] <= 'z') || (name[0] >= '0' && name[0] <= '9'))) {
        return name[0];
    }
    return -1;
}

std::string Input::name_of(int code) {
    for (auto [n, c] : kNamedKeys) {
        if (c == code) {
            return std::string(n);
        }
    }
    if (code == kF11) {
        return "f11";
    }
    if ((code >= 'a' && code <= 'z') || (code >= '0' && code <= '9')) {
        return std::string(1, static_cast<char>(code));
    }
    return {};
}

void Input::key_down(std::string_view name) {
    int code = code_of(name);
    if (code < 0) {
        return;
    }
    // A repeated key_down for a key still held inserts nothing, so it counts as pressed again only
    // after a key_up.
    if (held_.insert(code).second) {
        pressed_.insert(code);
    }
}

void Input::key_up(std::string_view name) {
    int code = code_of(name);
    if (code >= 0) {
        // pressed_ keeps the code, so a tap that starts and ends within one frame still counts.
        held_.erase(code);
    }
}

bool Input::held_by_name(std::string_view name) const {
    int code = code_of(name);
    return code >= 0 && held_.count(code) > 0;
}

}  // namespace curbside
