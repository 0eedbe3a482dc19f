#include "props/door.h"

#include "engine/anim/animation.h"
#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "state/names.h"

namespace curbside {

namespace {

bool is_player(const Contact& contact) {
    return contact.other && contact.other->compare_tag(names::tags::kPlayer);
}

}  // namespace

void Door::on_start() {
    anim = object().get<Animation>();
    if (anim) {
        _animName = anim->default_clip_name();
    }
}

void Door::on_trigger_enter(const Contact& contact) {
    AnimationState* clip = anim && is_player(contact) ? anim->state(_animName) : nullptr;
    if (!clip) {
        return;
    }
    // Every enter opens from the closed position, even half-way through closing.
    clip->speed = AnimSpeed;
    clip->set_normalized_time(0);
    anim->play(_animName);
}

void Door::on_trigger_exit(const Contact& contact) {
    AnimationState* clip = anim && is_player(contact) ? anim->state(_animName) : nullptr;
    if (!clip) {
        return;
    }
    clip->speed = -AnimSpeed;
    // A clip that played to its end has been rewound to 0: close from fully open.
    if (clip->normalized_time() <= 0) {
        clip->set_normalized_time(1);
    }
    anim->play(_animName);
}

void register_door(ComponentRegistry& registry) {
    registry.add<Door>("Door").field("AnimSpeed", &Door::AnimSpeed);
}

}  // namespace curbside
