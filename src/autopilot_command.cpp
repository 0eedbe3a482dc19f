/*
 * Adds the script command that switches an autopilot on or off. The parking switch is tried first;
 * when it reports false, the passenger switch gets the same value and its result becomes the
 * command's outcome.
 */
#include "autopilot_command.h"

#include "parking/parking_commands.h"
#include "passenger/passenger_commands.h"
#include "script/script_runner.h"

namespace curbside {

void register_autopilot_command(ScriptRunner& runner) {
    ScriptRunner::Command autopilot;
    autopilot.usage = "autopilot on|off";
    autopilot.min_args = 1;
    autopilot.max_args = 1;
    autopilot.check = [](const ScriptRunner::Args& a) -> std::optional<std::string> {
        if (a[0] != "on" && a[0] != "off") {
            return "expected on or off";
        }
        return std::nullopt;
    };
    autopilot.run = [](ScriptRunner& r, const ScriptRunner::Args& a) -> ScriptRunner::Outcome {
        // `check` lets through just "on" and "off", so anything else here means off.
        const bool on = a[0] == "on";
        if (switch_parking_autopilot(r.engine(), on)) {
            return std::nullopt;
        }
        return switch_passenger_autopilot(r.engine(), on);
    };
    runner.add_command("autopilot", std::move(autopilot));
}

}  // namespace curbside
