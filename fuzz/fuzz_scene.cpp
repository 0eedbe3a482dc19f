// Scene files: any bytes are either refused with a message or build a scene that runs a few
// frames.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace curbside;
    static fuzz::FuzzGame* game = new fuzz::FuzzGame(fuzz::shipped_assets());
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = game->engine().library().parse_scene("fuzz", "fuzz.json", text);
    if (auto* def = std::get_if<std::shared_ptr<const SceneDef>>(&parsed)) {
        game->engine().load_scene_def(**def);
        for (int i = 0; i < 3; ++i) {
            game->engine().frame(HeadlessApp::kFrameSeconds);
        }
        game->engine().log().take_new();
    }
    return 0;
}
