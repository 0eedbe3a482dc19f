/*
 * Passes one registry by reference through five registration calls in a fixed order, keeping
 * nothing itself; each call adds its own area's component types.
 */
#include "platform/presentation_components.h"

#include "platform/animation.h"
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/driving_controls.h"
#include "platform/render.h"

namespace curbside {

void register_presentation_components(ComponentRegistry& registry) {
    register_render_components(registry);
    register_audio_components(registry);
    register_animation_components(registry);
    register_driving_controls(registry);
    register_app_components(registry);
}

}  // namespace curbside
