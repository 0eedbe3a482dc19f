// Registers the engine's own component types (UI, physics, rendering, sound, animation).
#pragma once

namespace curbside {

class ComponentRegistry;

void register_platform_components(ComponentRegistry& registry);

}  // namespace curbside
