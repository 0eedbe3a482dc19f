#include "engine/engine_setup.h"

#include <memory>

#include "engine/anim/animation.h"
#include "engine/anim/tween.h"
#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "engine/render/render.h"
#include "engine/scene/scene_library.h"
#include "engine/ui/dashboard.h"
#include "engine/ui/driving_controls.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"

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

void set_up_engine(Engine& engine) {
    engine.set_scene_source(
        std::make_unique<SceneLibrary>(engine.assets_dir(), engine.components()));
    register_engine_components(engine.components());
    // The frame order. In the simulate phase the player's taps reach the controls before
    // physics steps; in the late phase the UI lays out before tweens move it on; last,
    // sound plays what the frame made. Drawing and the app services keep no turn of their
    // own but are built here too, so every system exists from the first frame.
    engine.subsystem<UiSystem>();
    engine.subsystem<PhysicsWorld>();
    engine.subsystem<TweenSystem>();
    engine.subsystem<AudioSystem>();
    engine.subsystem<RenderWorld>();
    engine.subsystem<App>();
}

}  // namespace curbside
