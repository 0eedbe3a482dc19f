/*
 * Writes text and coin amounts into labels and reads whole numbers back out of text. An unset
 * reference or an object without Text is passed over silently.
 */
#include "frontend/screen_steps.h"

#include <charconv>

#include "engine/ui/ui.h"

namespace curbside::front_end {

void set_label(const ObjectRef& label, const std::string& text) {
    if (Object* o = label.get()) {
        if (auto* t = o->get<Text>()) {
            t->text = text;
        }
    }
}

void set_balance_text(const ObjectRef& label, int32_t coins) {
    set_label(label, std::to_string(coins) + " coins");
}

std::optional<int32_t> parse_decimal(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    // std::from_chars takes a minus but no plus, so the plus is removed by hand; "+-5" would then
    // read as -5 and is refused.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    int32_t value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Requiring the end rejects "350 coins", where reading stops after 350.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace curbside::front_end
