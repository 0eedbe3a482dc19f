#include "game_registry.h"

#include "devtools/tap_counter.h"
#include "platform/component_registry.h"
#include "platform/platform_components.h"
#include "script/script_runner.h"

namespace curbside {

void register_all_components(ComponentRegistry& registry) {
    register_platform_components(registry);
    register_tap_counter(registry);
}

void register_game_script_commands(ScriptRunner&) {}

}  // namespace curbside
