/*
 * Moves each child flake every frame inside a box centred on the player's car. The flakes' local
 * positions are the only state kept between frames; without a car the box stays where it last was.
 */
#include "passenger/snowfall.h"

#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "state/names.h"

namespace curbside {

namespace {

// Folds a value into -half up to half: with half 30, 31 comes back as -29.
float wrap(float value, float half) {
    float span = 2 * half;
    return value - span * std::floor((value + half) / span);
}

}  // namespace

void Snowfall::on_update() {
    float dt = delta_time();
    if (Object* car = find_with_tag(names::tags::kPlayer)) {
        Vec3 p = car->position();
        object().set_position({p.x, 0, p.z});
    }
    auto t = static_cast<float>(game_time());
    size_t k = 0;
    for (Object* flake : object().children()) {
        Vec3 p = flake->local_position();
        // Spaces the flakes' sway by child index, so that neighbours do not move in step.
        float phase = static_cast<float>(k++) * 1.7f;
        p.y -= fallSpeed * dt;
        p.x += std::sin(t * 0.8f + phase) * drift * dt;
        p.z += std::cos(t * 0.6f + phase) * drift * dt;
        // Adding the height keeps the overshoot: -0.5 becomes 24.5 in a box 25 high.
        if (p.y < 0) {
            p.y += height;
        }
        flake->set_local_position({wrap(p.x, spread), p.y, wrap(p.z, spread)});
    }
}

void register_snowfall(ComponentRegistry& registry) {
    registry.add<Snowfall>("Snowfall")
        .field("fallSpeed", &Snowfall::fallSpeed)
        .field("drift", &Snowfall::drift)
        .field("height", &Snowfall::height)
        .field("spread", &Snowfall::spread);
}

}  // namespace curbside
