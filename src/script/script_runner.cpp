/*
 * Checks a script as a whole and then executes it against the engine, one command at a time.
 * Commands and print subjects sit in two tables that the constructor fills and that stay open to
 * additions, which must come before the run that uses them. Each parsed line is looked up there
 * and its arguments validated; execution starts only if every line passed. Commands act through
 * the engine and store references and advance the game through the frame callback. The run stops
 * at the first command that fails, or when the engine asks to quit.
 */
#include "script/script_runner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/engine.h"
#include "engine/core/number_text.h"
#include "engine/ui/ui.h"
#include "state/progress_store.h"

namespace curbside {

namespace {

constexpr std::string_view kTagPrefix = "tag:";

// Returns an error for the first word from index `first` on that is not a number, or nothing when
// all are. Starting at 1 skips a leading NAME, as place does.
std::optional<std::string> numbers_from(const ScriptRunner::Args& args, size_t first) {
    for (size_t i = first; i < args.size(); ++i) {
        if (!ScriptRunner::parse_number(args[i])) {
            return "'" + args[i] + "' is not a number";
        }
    }
    return std::nullopt;
}

// Uses the same prefix test as find_object, so the message speaks of a tag exactly when the search
// went by tag.
std::string no_object(std::string_view name) {
    // substr clamps the length, so a name shorter than the prefix simply compares unequal.
    if (name.substr(0, kTagPrefix.size()) == kTagPrefix) {
        return "no active object tagged " + std::string(name.substr(kTagPrefix.size()));
    }
    return "no active object named " + std::string(name);
}

}  // namespace

ScriptRunner::ScriptRunner(Engine& engine, ProgressStore& store, std::function<void()> run_frame,
                           std::ostream& out, std::ostream& err)
    : engine_(engine), store_(store), run_frame_(std::move(run_frame)), out_(out), err_(err) {
    add_builtin_commands();
}

// Assignment replaces an entry of the same name, so a later registration overrides a built-in one.
// A command named print would never be reached, because lookup sends that word to the print table.
void ScriptRunner::add_command(std::string name, Command command) {
    commands_[std::move(name)] = std::move(command);
}

void ScriptRunner::add_print(std::string subject, Command command) {
    prints_[std::move(subject)] = std::move(command);
}

std::string ScriptRunner::format_fixed(double value) {
    char buf[64];
    // -0.004 becomes 0.00 here, while -0.006 is left alone and prints as -0.01.
    if (std::fabs(value) < 0.005) {
        value = 0;  // no "-0.00"
    }
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

std::string ScriptRunner::format_number(double value) {
    double rounded = std::round(value);
    if (std::fabs(value - rounded) < 1e-9 && std::fabs(rounded) < 1e15) {
        char buf[32];
        // Rounding -1e-12 gives negative zero, which would print as -0; the test swaps in a
        // positive zero.
        std::snprintf(buf, sizeof buf, "%.0f", rounded == 0 ? 0.0 : rounded);
        return buf;
    }
    return format_fixed(value);
}

std::optional<double> ScriptRunner::parse_number(std::string_view word) {
    double value = 0;
    auto [ptr, ec] = decimal_from_chars(word.data(), word.data() + word.size(), value);
    // The whole word must be used up, so 12x fails. Infinities and NaN are refused too, since a
    // wait for infinity would not end by itself.
    if (ec != std::errc() || ptr != word.data() + word.size() || !std::isfinite(value)) {
        return std::nullopt;
    }
    return value;
}

std::optional<long> ScriptRunner::parse_count(std::string_view word) {
    long value = 0;
    auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // from_chars reports a value too large for long as an error, so overflow is refused along with
    // trailing text and negative numbers. Zero is allowed.
    if (ec != std::errc() || ptr != word.data() + word.size() || value < 0) {
        return std::nullopt;
    }
    return value;
}

// The quit test comes before each frame, so a count of 0 runs nothing and a quit raised in one
// frame prevents the next.
void ScriptRunner::run_frames(long count) {
    for (long i = 0; i < count && !engine_.quit_requested(); ++i) {
        run_frame_();
    }
}

// The 1e-9 taken off the target absorbs rounding in the summed frame times: counted from 0, a
// clock at 0.9999999999 ends a wait of 1 second without an extra frame. Zero or negative seconds
// run no frame. The callback has to advance the real clock or lead to a quit, or the loop does not
// end.
void ScriptRunner::run_real_seconds(double seconds) {
    // Counted in real frame time, so a wait also ends while game time stands still.
    double until = engine_.clock().real_time() + seconds - 1e-9;
    while (engine_.clock().real_time() < until && !engine_.quit_requested()) {
        run_frame_();
    }
}

Object* ScriptRunner::find_object(std::string_view name) const {
    if (name.substr(0, kTagPrefix.size()) == kTagPrefix) {
        return engine_.scene().find_with_tag(name.substr(kTagPrefix.size()));
    }
    return engine_.scene().find_named(name);
}

// Finds the table entry for a line and sets first_arg to the index of its first argument: 1 for
// "frames 10", 2 for "print store music". The line must have at least one word, which parse_script
// ensures by dropping empty lines. A bare print leaves first_arg untouched, so it has a meaning
// only when the result is not null.
const ScriptRunner::Command* ScriptRunner::lookup(const ScriptLine& line, size_t& first_arg) const {
    const std::string& verb = line.words[0];
    if (verb == "print") {
        if (line.words.size() < 2) {
            return nullptr;
        }
        auto it = prints_.find(line.words[1]);
        first_arg = 2;
        return it == prints_.end() ? nullptr : &it->second;
    }
    auto it = commands_.find(verb);
    first_arg = 1;
    return it == commands_.end() ? nullptr : &it->second;
}

std::optional<std::string> ScriptRunner::check_line(const ScriptLine& line) const {
    size_t first = 0;
    const Command* command = lookup(line, first);
    if (!command) {
        if (line.words[0] == "print") {
            return line.words.size() < 2 ? "print what?"
                                         : "nothing called '" + line.words[1] + "' to print";
        }
        return "unknown command '" + line.words[0] + "'";
    }
    // For a line without arguments the offset equals the word count, which gives an empty list.
    Args args(line.words.begin() + static_cast<long>(first), line.words.end());
    // Counts are tested before the command's own check is called, so check and run can index their
    // arguments without looking at the size.
    if (args.size() < command->min_args || args.size() > command->max_args) {
        return "usage: " + command->usage;
    }
    // A command without a check passes here. "wait abc" yields: 'abc' is not a number (usage: wait
    // SECONDS).
    if (auto error = command->check ? command->check(args) : std::nullopt) {
        return *error + " (usage: " + command->usage + ")";
    }
    return std::nullopt;
}

// Returns kExitMalformed if a line fails the parse or the check, and kExitFailed if a command
// fails while running; what earlier commands did to the game then stays done. A quit partway skips
// the remaining lines and still counts as kExitOk.
int ScriptRunner::run(std::string_view script_text) {
    ScriptParse parse = parse_script(script_text);
    if (parse.malformed) {
        err_ << "script:" << parse.malformed->number << ": " << parse.error << "\n";
        return kExitMalformed;
    }
    for (const ScriptLine& line : parse.lines) {
        if (auto error = check_line(line)) {
            err_ << "script:" << line.number << ": " << *error << "\n";
            return kExitMalformed;
        }
    }
    for (const ScriptLine& line : parse.lines) {
        if (engine_.quit_requested()) {
            break;
        }
        size_t first = 0;
        // Not null here, because check_line has already found the same entry for this line.
        const Command* command = lookup(line, first);
        Args args(line.words.begin() + static_cast<long>(first), line.words.end());
        if (auto failure = command->run(*this, args)) {
            // Flushing the output first keeps earlier prints ahead of the error when both streams
            // end up in one place.
            out_.flush();
            err_ << "script:" << line.number << ": " << *failure << "\n";
            return kExitFailed;
        }
    }
    out_.flush();
    return kExitOk;
}

// Each run function relies on its check having passed, which is why parsed values are dereferenced
// without a test. Whatever depends on the running scene, such as object names, can only be looked
// up at run time, so a miss there is a failed command and not a malformed line.
void ScriptRunner::add_builtin_commands() {
    add_command("store", command(
                             "store KEY VALUE", 2, 2,
                             [](ScriptRunner& r, const Args& a) -> Outcome {
                                 // The check has proved that the word is wholly an integer within
                                 // 32 bits, so stol cannot throw and the cast loses nothing.
                                 r.store().write(a[0], static_cast<int32_t>(std::stol(a[1])));
                                 return std::nullopt;
                             },
                             [](const Args& a) -> std::optional<std::string> {
                                 long v = 0;
                                 auto [p, ec] =
                                     std::from_chars(a[1].data(), a[1].data() + a[1].size(), v);
                                 // The value is parsed as long and then compared with the 32-bit
                                 // limits, so 2147483648 is refused instead of wrapping to a
                                 // negative number.
                                 if (ec != std::errc() || p != a[1].data() + a[1].size() ||
                                     v < std::numeric_limits<int32_t>::min() ||
                                     v > std::numeric_limits<int32_t>::max()) {
                                     return "'" + a[1] + "' is not a 32-bit integer";
                                 }
                                 return std::nullopt;
                             }));

    add_command("load", command("load SCENE", 1, 1, [](ScriptRunner& r, const Args& a) -> Outcome {
                    Engine& e = r.engine();
                    // Drops any error still waiting, so that the read after the frame reports on
                    // this load alone.
                    e.take_load_error();
                    e.load_scene(a[0]);
                    r.run_frames(1);
                    // Read only after a frame has run, so that a load which fails during that
                    // frame is reported as well.
                    std::string error = e.take_load_error();
                    if (!error.empty()) {
                        return error;
                    }
                    r.run_frames(1);  // the new scene's start hooks run at the start of it
                    return std::nullopt;
                }));

    auto check_count = [](const Args& a) -> std::optional<std::string> {
        if (!parse_count(a[0])) {
            return "'" + a[0] + "' is not a whole number of frames";
        }
        return std::nullopt;
    };
    add_command("frames", command(
                              "frames N", 1, 1,
                              [](ScriptRunner& r, const Args& a) -> Outcome {
                                  // check_count has already parsed this word, so the result is
                                  // present. "frames 0" is valid and runs nothing.
                                  r.run_frames(*parse_count(a[0]));
                                  return std::nullopt;
                              },
                              check_count));

    add_command("wait", command(
                            "wait SECONDS", 1, 1,
                            [](ScriptRunner& r, const Args& a) -> Outcome {
                                r.run_real_seconds(*parse_number(a[0]));
                                return std::nullopt;
                            },
                            [](const Args& a) { return numbers_from(a, 0); }));

    add_command("click", command("click NAME", 1, 1, [](ScriptRunner& r, const Args& a) -> Outcome {
                    Object* o = r.find_object(a[0]);
                    if (!o) {
                        return no_object(a[0]);
                    }
                    auto* button = o->get<Button>();
                    if (!button) {
                        return a[0] + " is not a button";
                    }
                    // The press is followed by one frame, so a print on the next line sees what
                    // the game made of it.
                    button->press();
                    r.run_frames(1);
                    return std::nullopt;
                }));

    add_command("call", command("call NAME TYPE OPERATION", 3, 3,
                                [](ScriptRunner& r, const Args& a) -> Outcome {
                                    Component* c = nullptr;
                                    if (a[0] == "*") {
                                        for (Object* o : r.engine().scene().objects()) {
                                            // The assignment inside the condition leaves c at the
                                            // component found when the loop breaks, and at null
                                            // when no active object carries one.
                                            if (o->active() && (c = o->get(a[1]))) {
                                                break;
                                            }
                                        }
                                        if (!c) {
                                            return "no active object carries " + a[1];
                                        }
                                    } else {
                                        Object* o = r.find_object(a[0]);
                                        if (!o) {
                                            return no_object(a[0]);
                                        }
                                        c = o->get(a[1]);
                                        if (!c) {
                                            return a[0] + " has no " + a[1];
                                        }
                                    }
                                    // With "*" the search is not resumed when the component found
                                    // lacks the operation; the command fails instead.
                                    const Operation* op = c->type().operation(a[2]);
                                    if (!op) {
                                        return a[1] + " has no operation " + a[2];
                                    }
                                    (*op)(*c);
                                    r.run_frames(1);
                                    return std::nullopt;
                                }));

    add_command("key", command(
                           "key KEYNAME down|up|tap", 2, 2,
                           [](ScriptRunner& r, const Args& a) -> Outcome {
                               Input& input = r.engine().input();
                               if (a[1] == "down") {
                                   input.key_down(a[0]);
                               } else if (a[1] == "up") {
                                   input.key_up(a[0]);
                               } else {
                                   // A tap holds the key for one frame. The release comes after
                                   // that frame, so it is first seen in a frame run by a later
                                   // command. Neither down nor up runs a frame, so several keys
                                   // can change before the next one.
                                   input.key_down(a[0]);
                                   r.run_frames(1);
                                   input.key_up(a[0]);
                               }
                               return std::nullopt;
                           },
                           [](const Args& a) -> std::optional<std::string> {
                               if (Input::code_of(a[0]) < 0) {
                                   return "unknown key '" + a[0] + "'";
                               }
                               if (a[1] != "down" && a[1] != "up" && a[1] != "tap") {
                                   return "expected down, up or tap";
                               }
                               return std::nullopt;
                           }));

    add_command("place", command(
                             "place NAME X Y Z [YAW]", 4, 5,
                             [](ScriptRunner& r, const Args& a) -> Outcome {
                                 Object* o = r.find_object(a[0]);
                                 if (!o) {
                                     return no_object(a[0]);
                                 }
                                 // No frame runs in this command, so several objects can be placed
                                 // before the game reacts to them.
                                 o->set_position({static_cast<float>(*parse_number(a[1])),
                                                  static_cast<float>(*parse_number(a[2])),
                                                  static_cast<float>(*parse_number(a[3]))});
                                 // Without YAW the rotation is left as it was. With it the whole
                                 // rotation is replaced, so pitch and roll go to zero.
                                 if (a.size() == 5) {
                                     o->set_rotation(Quat::from_euler_degrees(
                                         {0, static_cast<float>(*parse_number(a[4])), 0}));
                                 }
                                 return std::nullopt;
                             },
                             [](const Args& a) { return numbers_from(a, 1); }));

    // --- print ---------------------------------------------------------------------------
    add_print("store",
              command("print store KEY", 1, 1, [](ScriptRunner& r, const Args& a) -> Outcome {
                  // A key that was never set prints 0, because read returns 0 for it.
                  r.out() << "store " << a[0] << " = " << r.store().read(a[0]) << "\n";
                  return std::nullopt;
              }));
    add_print("scene", command("print scene", 0, 0, [](ScriptRunner& r, const Args&) -> Outcome {
                  r.out() << "scene " << r.engine().scene_name() << "\n";
                  return std::nullopt;
              }));
    add_print("active",
              command("print active NAME", 1, 1, [](ScriptRunner& r, const Args& a) -> Outcome {
                  // A missing object and an inactive one both print false. Unlike the prints that
                  // read from an object, this one does not fail when nothing is found.
                  r.out() << "active " << a[0] << " = " << (r.find_object(a[0]) ? "true" : "false")
                          << "\n";
                  return std::nullopt;
              }));
    add_print("text",
              command("print text NAME", 1, 1, [](ScriptRunner& r, const Args& a) -> Outcome {
                  Object* o = r.find_object(a[0]);
                  if (!o) {
                      return no_object(a[0]);
                  }
                  auto* text = o->get<Text>();
                  if (!text) {
                      return a[0] + " has no text label";
                  }
                  r.out() << "text " << a[0] << " = " << text->text << "\n";
                  return std::nullopt;
              }));
    add_print("fill",
              command("print fill NAME", 1, 1, [](ScriptRunner& r, const Args& a) -> Outcome {
                  Object* o = r.find_object(a[0]);
                  if (!o) {
                      return no_object(a[0]);
                  }
                  auto* image = o->get<Image>();
                  if (!image) {
                      return a[0] + " has no image";
                  }
                  r.out() << "fill " << a[0] << " = " << format_number(image->fill) << "\n";
                  return std::nullopt;
              }));
    add_print(
        "timescale", command("print timescale", 0, 0, [](ScriptRunner& r, const Args&) -> Outcome {
            r.out() << "timescale = " << format_number(r.engine().clock().time_scale()) << "\n";
            return std::nullopt;
        }));
    add_print("time", command("print time", 0, 0, [](ScriptRunner& r, const Args&) -> Outcome {
                  // This is game time, while wait counts real time, so it may not have moved by
                  // the length of a wait.
                  r.out() << "time = " << format_number(r.engine().clock().game_time()) << "\n";
                  return std::nullopt;
              }));
    add_print("position",
              command("print position NAME", 1, 1, [](ScriptRunner& r, const Args& a) -> Outcome {
                  Object* o = r.find_object(a[0]);
                  if (!o) {
                      return no_object(a[0]);
                  }
                  Vec3 p = o->position();
                  // Uses the fixed form even for whole numbers, so the three fields look alike:
                  // (1, 0, -2.5) prints as 1.00 0.00 -2.50.
                  r.out() << "position " << a[0] << " = " << format_fixed(p.x) << " "
                          << format_fixed(p.y) << " " << format_fixed(p.z) << "\n";
                  return std::nullopt;
              }));
    add_print(
        "count", command("print count TAG", 1, 1, [](ScriptRunner& r, const Args& a) -> Outcome {
            // Takes the bare tag: the word goes to the scene as it stands, without the "tag:"
            // handling of find_object.
            r.out() << "count " << a[0] << " = " << r.engine().scene().count_with_tag(a[0]) << "\n";
            return std::nullopt;
        }));
    add_print("log", command("print log", 0, 0, [](ScriptRunner& r, const Args&) -> Outcome {
                  // Each log line becomes an output line with its own prefix, and nothing is
                  // printed when there are none.
                  for (const std::string& line : r.engine().log().take_new()) {
                      r.out() << "log: " << line << "\n";
                  }
                  return std::nullopt;
              }));
    add_print("objects",
              command("print objects", 0, 0, [](ScriptRunner& r, const Args&) -> Outcome {
                  for (Object* o : r.engine().scene().objects()) {
                      if (!o->active()) {
                          continue;
                      }
                      r.out() << "object " << o->name() << " tag=" << o->tag() << " components=";
                      // Starts empty for each object and turns into a comma after the first
                      // component, which gives components=A,B, or nothing after the equals sign
                      // for an object without components.
                      const char* sep = "";
                      for (const auto& c : o->components()) {
                          r.out() << sep << c->type().name;
                          sep = ",";
                      }
                      r.out() << "\n";
                  }
                  return std::nullopt;
              }));
}

}  // namespace curbside
