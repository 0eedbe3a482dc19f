// Small steps the front end's screens share: showing and hiding the objects their fields
// hold, and reading a decimal number from a label or a name.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/object_ref.h"
#include "state/progress_access.h"

namespace curbside::front_end {

using curbside::set_shown;
inline void show(const ObjectRef& ref) {
    set_shown(ref, true);
}
inline void hide(const ObjectRef& ref) {
    set_shown(ref, false);
}

// Mutes or unmutes the audio source on the component's own object (its scene's music).
inline void mute_own_music(Component& owner, bool muted) {
    if (auto* source = owner.object().get<AudioSource>()) {
        source->mute = muted;
    }
}

// Sets a text label to a coin amount, "350 coins": the one word for the game's currency.
void set_balance_text(const ObjectRef& label, int32_t coins);
// Sets the text of a label object; nothing when the object has no text.
void set_label(const ObjectRef& label, const std::string& text);

// A decimal integer with an optional sign, blanks around it allowed (" 350 "); nothing
// for any other text or a value beyond 32 bits.
std::optional<int32_t> parse_decimal(std::string_view text);

}  // namespace curbside::front_end
