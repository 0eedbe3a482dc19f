/*
 * Stateless helpers that reach a component, an object's part or an engine system and change one
 * thing on it. Labels and animators are looked up on each call, and a missing one is passed over
 * in silence.
 */
#include "passenger/run_support.h"

#include "engine/anim/animation.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"

namespace curbside {

void set_label(const ObjectRef& label, std::string_view text) {
    if (Object* o = label.get()) {
        if (auto* t = o->get<Text>(); t && t->text != text) {
            t->text.assign(text);
        }
    }
}

void pause_all_audio(const Component& asker) {
    asker.engine().subsystem<AudioSystem>().set_paused(true);
}

void resume_all_audio(const Component& asker) {
    asker.engine().subsystem<AudioSystem>().set_paused(false);
}

void set_sky(const Component& asker, const std::string& sky_name) {
    set_scene_sky(asker.engine(), sky_name);
}

void set_animator_bool(Object& object, std::string_view parameter, bool value) {
    if (auto* animator = object.get<Animator>()) {
        animator->set_bool(parameter, value);
    }
}

void walk_towards(Object& walker, const Object& target, float step) {
    Vec3 from = walker.position();
    Vec3 to = target.position();
    Vec3 moved = move_towards(from, to, step);
    // Facing needs a direction, and two points that coincide give none, so a walker already on its
    // target keeps its rotation. The direction includes height, so a higher target also tilts the
    // walker.
    if (distance(from, to) > 1e-6f) {
        walker.set_pose(moved, Quat::look_rotation(to - from));
    } else {
        walker.set_position(moved);
    }
}

}  // namespace curbside
