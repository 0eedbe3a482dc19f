/*
 * Puts the registration functions of the engine's modules behind one call, so that a caller needs
 * a registry but none of the modules' headers. Each module adds its own component types to the
 * same registry, which is handed on by reference.
 */
#include "engine/engine_components.h"

#include "engine/anim/animation.h"
#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/render/render.h"
#include "engine/ui/dashboard.h"
#include "engine/ui/driving_controls.h"
#include "engine/ui/ui.h"

namespace curbside {

void register_engine_components(ComponentRegistry& registry) {
    register_ui_components(registry);
    register_physics_components(registry);
    register_vehicle_components(registry);
    register_render_components(registry);
    register_audio_components(registry);
    register_animation_components(registry);
    register_driving_controls(registry);
    register_app_components(registry);
    register_dashboard(registry);
}

}  // namespace curbside
