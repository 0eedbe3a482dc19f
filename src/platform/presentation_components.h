// Registers the presentation's component types: rendering, sound, animation, the HUD's
// driving controls and the application's focus bindings (the UI's own come with the
// platform's).
#pragma once

namespace curbside {

class ComponentRegistry;

void register_presentation_components(ComponentRegistry& registry);

}  // namespace curbside
