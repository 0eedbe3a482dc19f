// Registers every component type the engine itself brings (UI, physics and the car, drawing,
// sound, animation, the driving controls and the application's focus bindings).
#pragma once

namespace curbside {

class ComponentRegistry;

void register_engine_components(ComponentRegistry& registry);

}  // namespace curbside
