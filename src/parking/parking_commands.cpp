#include "parking/parking_commands.h"

#include "parking/autopilot.h"
#include "platform/engine.h"
#include "platform/object.h"
#include "script/script_runner.h"

namespace curbside {

void register_parking_script_commands(ScriptRunner& runner) {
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
        for (Object* o : r.engine().scene().objects()) {
            if (auto* pilot = o->active() ? o->get<Autopilot>() : nullptr) {
                if (a[0] == "on") {
                    pilot->TurnOn();
                } else {
                    pilot->TurnOff();
                }
                return std::nullopt;
            }
        }
        return std::string("this scene has no autopilot");
    };
    runner.add_command("autopilot", std::move(autopilot));
}

}  // namespace curbside
