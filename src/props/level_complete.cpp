/*
 * Activates the referenced object when the chassis collider enters the trigger; later entries only
 * activate it again.
 */
#include "props/level_complete.h"

#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "state/names.h"

namespace curbside {

void level_complete::on_trigger_enter(const Contact& contact) {
    // The tag is read from the collider, so a tag on its object alone is not enough.
    if (!contact.other_collider || !contact.other_collider->compare_tag(names::tags::kChassis)) {
        return;
    }
    if (Object* shown = complete_level.get()) {
        shown->set_active(true);
    }
}

void register_level_complete(ComponentRegistry& registry) {
    registry.add<level_complete>("level_complete")
        .field("complete_level", &level_complete::complete_level);
}

}  // namespace curbside
