#include "props/spinner.h"

#include "engine/core/component_registry.h"
#include "engine/core/object.h"

namespace curbside {

void NosRotate::on_update() {
    // The same step every frame: worked out once.
    static const Quat step = Quat::from_axis_angle(Vec3::up(), deg_to_rad(kDegreesPerFrame));
    object().set_local_rotation(object().local_rotation() * step);
}

void register_nos_rotate(ComponentRegistry& registry) {
    registry.add<NosRotate>("NosRotate");
}

}  // namespace curbside
