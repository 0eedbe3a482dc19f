// Scripted sessions: any bytes are split into lines, and a script that passes the check runs
// on the splash, for a few frames at most.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string_view>

#include "fuzz/fuzz_game.h"
#include "game_registry.h"
#include "script/script_parser.h"
#include "script/script_runner.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace curbside;
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ScriptParse parse = parse_script(text);
    for (const ScriptLine& line : parse.lines) {
        for (const std::string& word : line.words) {
            ScriptRunner::parse_number(word);
            ScriptRunner::parse_count(word);
        }
    }
    fuzz::FuzzGame game(fuzz::shipped_assets(), 30);
    if (game.engine().load_scene_now("splash")) {
        return 0;
    }
    std::ostringstream out;
    std::ostringstream err;
    ScriptRunner runner(
        game.engine(), game.store(), [&game] { game.run_frame(); }, out, err);
    register_game_script_commands(runner);
    runner.run(text);
    return 0;
}
