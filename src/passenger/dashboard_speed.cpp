/*
 * Looks the canvas up by tag on each call and yields a reading just when canvas, dashboard and
 * attached vehicle exist, so callers must handle an empty result.
 */
#include "passenger/dashboard_speed.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/physics/vehicle.h"
#include "engine/ui/dashboard.h"
#include "state/names.h"

namespace curbside {

std::optional<float> dashboard_speed(Engine& engine) {
    Object* canvas = engine.scene().find_with_tag(names::tags::kCanvasUi);
    auto* dashboard = canvas ? canvas->get<Dashboard>() : nullptr;
    if (!dashboard || !dashboard->vehicle()) {
        return std::nullopt;
    }
    return std::fabs(dashboard->speed_kmh());
}

}  // namespace curbside
