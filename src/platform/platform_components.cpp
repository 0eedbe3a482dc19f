/*
 * Passes the given registry straight on to the UI's component registration.
 */
#include "platform/platform_components.h"

#include "platform/ui.h"

namespace curbside {

void register_platform_components(ComponentRegistry& registry) {
    register_ui_components(registry);
}

}  // namespace curbside
