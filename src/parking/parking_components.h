// Registers the components of the parking run: its level setup, hurdle judge, HUD and
// mission message, the level props and the screenshot key placed in its scenes.
#pragma once

namespace curbside {

class ComponentRegistry;

void register_parking_components(ComponentRegistry& registry);

}  // namespace curbside
