/*
 * Gathers the separate registration functions of the ads and the front end's screens behind two
 * calls, so that a caller needs none of their headers; the second call hands the script runner to
 * the ad commands alone.
 */
#include "frontend/front_end_registry.h"

#include "ads/ad_commands.h"
#include "ads/ad_manager.h"
#include "engine/app/ads.h"
#include "frontend/garage.h"
#include "frontend/level_select.h"
#include "frontend/main_menu.h"
#include "frontend/splash.h"
#include "frontend/store_notice.h"

namespace curbside {

void register_front_end_and_ads(ComponentRegistry& registry) {
    register_test_ad_components(registry);
    register_ad_manager(registry);
    register_splash(registry);
    register_main_menu(registry);
    register_garage(registry);
    register_level_select(registry);
    register_store_notice(registry);
}

void register_front_end_and_ads_commands(ScriptRunner& runner) {
    register_ad_script_commands(runner);
}

}  // namespace curbside
