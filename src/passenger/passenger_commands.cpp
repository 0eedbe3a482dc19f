/*
 * Lets a script set the ride's countdown, print the ride's state and switch the autopilot of the
 * player's car. The countdown and the passenger's name are read and written through the HUD's
 * class-wide fields, so no HUD object is looked up. Deliveries and health come from the controller
 * on the car tagged as the player's, and the printed line simply ends earlier when there is none.
 */
#include "passenger/passenger_commands.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "passenger/autopilot.h"
#include "passenger/passenger_car.h"
#include "passenger/passenger_hud.h"
#include "script/script_runner.h"
#include "state/names.h"

namespace curbside {

namespace {

using Args = ScriptRunner::Args;
using Outcome = ScriptRunner::Outcome;

}  // namespace

std::optional<std::string> switch_passenger_autopilot(Engine& engine, bool on) {
    Object* car = engine.scene().find_with_tag(names::tags::kPlayer);
    if (!car) {
        return std::string("no active car tagged Player");
    }
    auto* pilot = car->get<PassengerAutopilot>();
    if (on) {
        if (!pilot) {
            // The component is added on the first switch-on and reused afterwards. Switching off
            // only disables it, and a car that never had one is left as it is.
            pilot = &car->add<PassengerAutopilot>();
        }
        pilot->set_enabled(true);
    } else if (pilot) {
        pilot->set_enabled(false);
    }
    return std::nullopt;
}

void add_passenger_commands(ScriptRunner& runner) {
    runner.add_command("countdown", {"countdown SECONDS", 1, 1,
                                     [](const Args& a) -> std::optional<std::string> {
                                         if (!ScriptRunner::parse_number(a[0])) {
                                             return "'" + a[0] + "' is not a number";
                                         }
                                         return std::nullopt;
                                     },
                                     [](ScriptRunner&, const Args& a) -> Outcome {
                                         // The panel shows whole seconds: beyond the clamp
                                         // they would not fit the number it prints.
                                         constexpr double kLongest = 99999;
                                         // The dereference relies on the check above having
                                         // accepted the same text. A negative number is raised to
                                         // 0, so "countdown -5" times the ride out at the HUD's
                                         // next update.
                                         UIManager::leveltime = static_cast<float>(std::clamp(
                                             *ScriptRunner::parse_number(a[0]), 0.0, kLongest));
                                         // A HUD clears this flag when it starts, so a countdown
                                         // set before that is switched off again.
                                         UIManager::timercheck = true;
                                         return std::nullopt;
                                     }});
    runner.add_print(
        "passenger",
        {"print passenger", 0, 0, nullptr, [](ScriptRunner& r, const Args&) -> Outcome {
             r.out() << "passenger aboard="
                     << (UIManager::charactorname.empty() ? "-" : UIManager::charactorname)
                     << " countdown=" << (UIManager::timercheck ? "on" : "off");
             Object* car = r.engine().scene().find_with_tag(names::tags::kPlayer);
             if (auto* controller = car ? car->get<PlayerContoler>() : nullptr) {
                 r.out() << " deliveries=" << controller->deliveries()
                         << " health=" << ScriptRunner::format_number(controller->health());
             }
             r.out() << "\n";
             return std::nullopt;
         }});
}

}  // namespace curbside
