// Template files: any bytes are either refused with a message or give a template that can be
// copied into the scene. Each input is a template of a fresh copy of the shipped templates,
// so that it may use them.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "engine/core/object_ref.h"
#include "engine/scene/scene_library.h"
#include "fuzz/fuzz_game.h"

namespace {

std::filesystem::path make_assets_copy() {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("curbside-fuzz-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(curbside::fuzz::shipped_assets() / "templates", dir / "templates",
             fs::copy_options::recursive);
    fs::copy(curbside::fuzz::shipped_assets() / "scenes", dir / "scenes",
             fs::copy_options::recursive);
    fs::create_directories(dir / "templates" / "fuzz");
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace curbside;
    static const std::filesystem::path assets = make_assets_copy();
    static fuzz::FuzzGame* game = new fuzz::FuzzGame(assets);
    {
        std::ofstream out(assets / "templates" / "fuzz" / "input.json",
                          std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    // A fresh library reads the file again; the scene built from the last one goes first.
    game->engine().scene().destroy_everything();
    game->engine().set_scene_source(
        std::make_unique<SceneLibrary>(assets, game->engine().components()));
    auto loaded = game->engine().library().template_def("fuzz/input");
    if (auto* def = std::get_if<const TemplateDef*>(&loaded)) {
        game->engine().instantiate(TemplateRef(*def));
        for (int i = 0; i < 3; ++i) {
            game->engine().frame(HeadlessApp::kFrameSeconds);
        }
        game->engine().log().take_new();
    }
    return 0;
}
