/*
 * Gives scripts control of the player's car and a view of its physics. A command is registered
 * with its usage text, its least and greatest argument count, a check of the words and an action.
 * An action reports failure by returning a text and success by returning nullopt. Drive and speed
 * find the car anew on each call, so they hold no pointer to it between commands.
 */
#include "script/physics_commands.h"

#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/vehicle.h"
#include "script/script_runner.h"

namespace curbside {

namespace {

using Args = ScriptRunner::Args;
using Outcome = ScriptRunner::Outcome;

constexpr const char* kCarTag = "Player";

// Null has two causes, no object found under the tag or one without a CarController, and the
// callers report both with the same message.
CarController* player_car(ScriptRunner& r) {
    Object* o = r.engine().scene().find_with_tag(kCarTag);
    return o ? o->get<CarController>() : nullptr;
}

// One range serves all the words, ends included: 1 passes and 1.5 is refused, for the handbrake as
// well as the steering.
std::optional<std::string> check_drive(const Args& a) {
    for (const std::string& word : a) {
        auto value = ScriptRunner::parse_number(word);
        if (!value) {
            return "'" + word + "' is not a number";
        }
        if (*value < -1 || *value > 1) {
            return "'" + word + "' is outside -1..1";
        }
    }
    return std::nullopt;
}

}  // namespace

void register_physics_commands(ScriptRunner& runner) {
    runner.add_command(
        "drive", {"drive THROTTLE STEER BRAKE [HANDBRAKE]", 3, 4, check_drive,
                  [](ScriptRunner& r, const Args& a) -> Outcome {
                      CarController* car = player_car(r);
                      if (!car) {
                          return std::string("no active car tagged ") + kCarTag;
                      }
                      DrivingInput input;
                      // The parsed values are dereferenced untested here, which relies on
                      // check_drive having accepted the words first.
                      input.throttle = static_cast<float>(*ScriptRunner::parse_number(a[0]));
                      input.steer = static_cast<float>(*ScriptRunner::parse_number(a[1]));
                      input.brake = static_cast<float>(*ScriptRunner::parse_number(a[2]));
                      // The handbrake is on only for a fourth word above 0. Leaving the word out
                      // releases it, because the whole input is replaced.
                      input.handbrake = a.size() == 4 && *ScriptRunner::parse_number(a[3]) > 0;
                      car->set_input(input);  // held until the next drive
                      return std::nullopt;
                  }});
    runner.add_print(
        "speed", {"print speed", 0, 0, [](const Args&) { return std::nullopt; },
                  [](ScriptRunner& r, const Args&) -> Outcome {
                      CarController* car = player_car(r);
                      if (!car) {
                          return std::string("no active car tagged ") + kCarTag;
                      }
                      r.out() << "speed = " << ScriptRunner::format_fixed(car->speed_kmh()) << "\n";
                      return std::nullopt;
                  }});
    runner.add_print("kinematic",
                     {"print kinematic NAME", 1, 1, [](const Args&) { return std::nullopt; },
                      [](ScriptRunner& r, const Args& a) -> Outcome {
                          Object* o = r.find_object(a[0]);
                          if (!o) {
                              // Matching at position 0 accepts the prefix only at the start, and
                              // substr(4) drops it: "tag:Lift" is reported as "no active object
                              // tagged Lift".
                              return a[0].rfind("tag:", 0) == 0
                                         ? "no active object tagged " + a[0].substr(4)
                                         : "no active object named " + a[0];
                          }
                          auto* body = o->get<Rigidbody>();
                          if (!body) {
                              return a[0] + " has no rigid body";
                          }
                          r.out() << "kinematic " << a[0] << " = "
                                  << (body->is_kinematic() ? "true" : "false") << "\n";
                          return std::nullopt;
                      }});
}

}  // namespace curbside
