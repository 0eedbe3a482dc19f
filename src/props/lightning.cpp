/*
 * Drives a flash and its thunder from one endless coroutine, started when the component is
 * enabled. Its waits draw new random lengths on every round.
 */
#include "props/lightning.h"

#include "engine/audio/audio.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace curbside {

void Lightning::on_enable() {
    start_sequence(lighter());
}

Sequence Lightning::lighter() {
    Random& random = engine().random();
    // This wait stands before the loop so that enabling never starts with an immediate flash.
    co_await wait(random.range(offMin, offMax));
    while (true) {
        if (Object* flash = lightning.get()) {
            flash->set_active(true);
        }
        co_await wait(random.range(kFlashMin, kFlashMax));
        auto* speaker = object().get<AudioSource>();
        if (speaker && !Thunder.empty()) {
            // The upper bound must be exclusive: with three sounds, only 0, 1 and 2 are valid
            // indexes.
            int pick = random.range(0, static_cast<int>(Thunder.size()));
            speaker->play_one_shot(Thunder[static_cast<size_t>(pick)]);
        }
        // With the default ranges a flash lasts 0.25 + 0.05 = 0.3 to 2.0 + 0.1 = 2.1 seconds.
        co_await wait(random.range(onMin, onMax));
        if (Object* flash = lightning.get()) {
            flash->set_active(false);
        }
        co_await wait(random.range(offMin, offMax));
    }
}

void register_lightning(ComponentRegistry& registry) {
    registry.add<Lightning>("Lightning")
        .field("offMin", &Lightning::offMin)
        .field("offMax", &Lightning::offMax)
        .field("onMin", &Lightning::onMin)
        .field("onMax", &Lightning::onMax)
        .field("lightning", &Lightning::lightning)
        .field("Thunder", &Lightning::Thunder);
}

}  // namespace curbside
