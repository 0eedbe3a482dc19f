/*
 * Turns the program's arguments into an options record in one pass from left to right, and holds
 * the help text. The first bad argument ends the pass with a message in `error`; options read
 * before it stay set. A repeated option keeps its last value.
 */
#include "command_line.h"

#include <charconv>

namespace curbside {

std::string usage_text() {
    // The default seed named here repeats the initialiser of `Options::seed`, so the two have to
    // change together.
    return "usage: curbside [options]\n"
           "  --headless        run without a window or sound, in fixed 1/60 s frames\n"
           "  --script FILE     run a scripted session (one command per line); without\n"
           "                    --headless it runs in the window, in fixed 1/60 s frames\n"
           "  --store PATH      keep progress in this file instead of the usual place: a\n"
           "                    progress file of the game, or a name not taken yet\n"
           "  --seed N          seed of the random source (default 1)\n"
           "  --scene NAME      the first scene (default: the splash)\n"
           "  --assets DIR      where the scenes and templates are\n"
           "  --help            show this text\n";
}

ParsedOptions parse_command_line(const std::vector<std::string>& args) {
    ParsedOptions parsed;
    Options& o = parsed.options;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Steps `i` onto the value so that the loop does not read it as an option. The next
        // argument is taken whatever it looks like: "--script --headless" makes "--headless" the
        // script's name.
        auto value = [&]() -> const std::string* {
            if (i + 1 >= args.size()) {
                parsed.error = arg + " needs a value";
                return nullptr;
            }
            return &args[++i];
        };
        if (arg == "--headless") {
            o.headless = true;
        } else if (arg == "--help" || arg == "-h") {
            o.help = true;
        } else if (arg == "--script" || arg == "--store" || arg == "--assets" || arg == "--scene" ||
                   arg == "--seed") {
            const std::string* v = value();
            if (!v) {
                return parsed;
            }
            if (v->empty()) {
                parsed.error = arg + " needs a non-empty value";
                return parsed;
            }
            if (arg == "--script") {
                o.script = *v;
            } else if (arg == "--store") {
                o.store = *v;
            } else if (arg == "--assets") {
                o.assets = *v;
            } else if (arg == "--scene") {
                o.scene = *v;
            } else {
                uint64_t seed = 0;
                // The whole value has to be used up: "12x" stops at the x and is refused, as are
                // "-1", "+1" and a number too large for 64 bits.
                auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), seed);
                if (ec != std::errc() || p != v->data() + v->size()) {
                    parsed.error = "--seed takes a whole number, not '" + *v + "'";
                    return parsed;
                }
                o.seed = seed;
            }
        } else {
            parsed.error = "unknown option '" + arg + "'";
            return parsed;
        }
    }
    return parsed;
}

}  // namespace curbside
