/*
 * Lets scripts observe what a player would hear and see, and act as the player's pointer. The
 * print commands write plain lines to the runner's output, taken from the audio, app and render
 * subsystems or from an object's components. Screenshot and pointer also bring a check of their
 * words, and their actions dereference the parsed numbers on the strength of it. Failures come
 * back as a text, success as an empty Outcome.
 */
#include "script/presentation_commands.h"

#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/render/render.h"
#include "engine/ui/ui.h"
#include "script/script_runner.h"

namespace curbside {

namespace {

using Args = ScriptRunner::Args;
using Outcome = ScriptRunner::Outcome;

// The colour a player sees on an object: its renderer's material, else its image or text.
std::optional<Color> colour_of(const Object& o) {
    // The order decides when an object has several of these components: a renderer hides an image,
    // and an image hides a text.
    if (auto* r = o.get<MeshRenderer>()) {
        return r->color();
    }
    if (auto* i = o.get<Image>()) {
        return i->color;
    }
    if (auto* t = o.get<Text>()) {
        return t->color;
    }
    return std::nullopt;
}

}  // namespace

void register_presentation_commands(ScriptRunner& runner) {
    runner.add_print("played",
                     ScriptRunner::command("print played", 0, 0, [](ScriptRunner& r, const Args&) {
                         // One line is written per sound, so nothing at all is printed when there
                         // are none.
                         for (const auto& p : r.engine().subsystem<AudioSystem>().take_played()) {
                             r.out() << "played " << p.clip << " on " << p.object << "\n";
                         }
                         // This lambda declares no return type, so the value must be spelled as an
                         // Outcome; a bare std::nullopt would make it return std::nullopt_t
                         // instead.
                         return Outcome{};
                     }));
    runner.add_print("url",
                     ScriptRunner::command("print url", 0, 0, [](ScriptRunner& r, const Args&) {
                         for (const auto& url : r.engine().subsystem<App>().take_opened_urls()) {
                             r.out() << "url " << url << "\n";
                         }
                         return Outcome{};
                     }));
    runner.add_print(
        "color", ScriptRunner::command(
                     "print color NAME", 1, 1, [](ScriptRunner& r, const Args& a) -> Outcome {
                         Object* o = r.find_object(a[0]);
                         if (!o) {
                             return "no active object named " + a[0];
                         }
                         std::optional<Color> c = colour_of(*o);
                         if (!c) {
                             return a[0] + " has no renderer, image or text";
                         }
                         // The order is red, green, blue, alpha, in the runner's fixed number
                         // format.
                         r.out() << "color " << a[0] << " = " << ScriptRunner::format_fixed(c->r)
                                 << " " << ScriptRunner::format_fixed(c->g) << " "
                                 << ScriptRunner::format_fixed(c->b) << " "
                                 << ScriptRunner::format_fixed(c->a) << "\n";
                         return std::nullopt;
                     }));
    runner.add_print("render",
                     ScriptRunner::command("print render", 0, 0, [](ScriptRunner& r, const Args&) {
                         // The counters are read as they stand; the command draws no frame of its
                         // own to refresh them.
                         const RenderWorld::Stats& s = r.engine().subsystem<RenderWorld>().stats;
                         r.out() << "render draw calls = " << s.draw_calls
                                 << ", triangles = " << s.triangles << "\n";
                         return Outcome{};
                     }));
    runner.add_command(
        "screenshot",
        ScriptRunner::command(
            "screenshot FILE [FACTOR]", 1, 2,
            [](ScriptRunner& r, const Args& a) -> Outcome {
                // Without a second word the factor is 1. The check has already limited a given one
                // to 1..8, so the dereference and the narrowing to int both hold.
                int factor = a.size() == 2 ? static_cast<int>(*ScriptRunner::parse_count(a[1])) : 1;
                App& app = r.engine().subsystem<App>();
                if (!app.capture_screen(a[0], factor)) {
                    return "cannot save the screenshot " + a[0];
                }
                return std::nullopt;
            },
            [](const Args& a) -> std::optional<std::string> {
                if (a.size() == 2) {
                    // The empty result is tested first, so the comparisons only see a parsed
                    // number: 1 and 8 pass, 0 and 9 are refused.
                    auto f = ScriptRunner::parse_count(a[1]);
                    if (!f || *f < 1 || *f > 8) {
                        return "the factor is a whole number from 1 to 8";
                    }
                }
                return std::nullopt;
            }));
    runner.add_command(
        "pointer",
        ScriptRunner::command(
            "pointer ID down|move|up X Y", 4, 4,
            [](ScriptRunner& r, const Args& a) -> Outcome {
                // Move is the fallback for anything but down and up; the check lets only "move"
                // get that far.
                Input::PointerPhase phase = a[1] == "down" ? Input::PointerPhase::Down
                                            : a[1] == "up" ? Input::PointerPhase::Up
                                                           : Input::PointerPhase::Move;
                r.engine().input().pointer(static_cast<int>(*ScriptRunner::parse_count(a[0])),
                                           phase,
                                           static_cast<float>(*ScriptRunner::parse_number(a[2])),
                                           static_cast<float>(*ScriptRunner::parse_number(a[3])));
                // Running a frame here keeps successive pointer commands in separate frames: a
                // down followed by an up spans two frames, so the game gets to see the press
                // before the release.
                r.run_frames(1);
                return std::nullopt;
            },
            [](const Args& a) -> std::optional<std::string> {
                if (!ScriptRunner::parse_count(a[0])) {
                    return "'" + a[0] + "' is not a pointer number";
                }
                if (a[1] != "down" && a[1] != "move" && a[1] != "up") {
                    return "expected down, move or up";
                }
                // Only the number format is checked, so negative or off-screen positions are
                // passed on to the input as they are.
                if (!ScriptRunner::parse_number(a[2]) || !ScriptRunner::parse_number(a[3])) {
                    return "X and Y are numbers of screen pixels";
                }
                return std::nullopt;
            }));
}

}  // namespace curbside
