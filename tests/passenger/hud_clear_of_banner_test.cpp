// The top ad banner is drawn over everything, so nothing a player must read may sit under it:
// every text of every shipped scene, its dialogs and overlays included, keeps clear of the
// banner's rectangle, on a 16:9 screen, a long phone and a squarer tablet.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "engine/core/engine.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "game_registry.h"
#include "platform/headless/headless_app.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

struct Rect {
    float left, top, right, bottom;  // screen pixels from the top left
    bool overlaps(const Rect& o) const {
        // The comparisons are strict, so rectangles that only share an edge do not overlap. A
        // rectangle of no size still overlaps when its point lies strictly inside the other.
        return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
    }
};

std::ostream& operator<<(std::ostream& out, const Rect& r) {
    return out << "[" << r.left << ", " << r.top << " .. " << r.right << ", " << r.bottom << "]";
}

// The scenes the game ships, as its scene registry lists them.
std::vector<std::string> shipped_scenes() {
    // Runs while the test suite is being instantiated, before there is an engine, which is why the
    // registry is read straight from disk. If the file can't be read or has no such list, the
    // result is empty.
    std::ifstream in(std::string(CURBSIDE_ASSETS_DIR) + "/scenes/registry.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string all = text.str();
    std::smatch list;
    // Takes the text up to the first closing bracket, so the list must be a flat one of quoted
    // names.
    std::regex scenes_list(R"re("scenes"\s*:\s*\[([^\]]*)\])re");
    std::vector<std::string> names;
    if (std::regex_search(all, list, scenes_list)) {
        // The regex iterator refers to both this string and the pattern, so both are named locals
        // that outlive the loop.
        std::string inner = list[1];
        std::regex quoted(R"re("([^"]+)")re");
        for (std::sregex_iterator it(inner.begin(), inner.end(), quoted), end; it != end; ++it) {
            names.push_back((*it)[1]);
        }
    }
    return names;
}

Canvas* canvas_of(const Object& o) {
    // The walk starts at the object itself, so a canvas is its own canvas, and with nested
    // canvases the nearest one wins.
    for (const Object* p = &o; p; p = p->parent()) {
        if (auto* c = p->get<Canvas>()) {
            return c;
        }
    }
    return nullptr;
}

// Where a UI object lies on a screen of the given size, shown or not, as the UI draws it.
Rect screen_rect(const Object& o, float sw, float sh) {
    // The object must lie under a canvas; the loop over the texts checks this before it calls.
    Canvas* canvas = canvas_of(o);
    float s = canvas->scale_for(sw, sh);
    Vec3 p = o.position() - canvas->object().position();
    auto* rect = o.get<UIRect>();
    Vec3 size = rect ? rect->laid_out_size() : Vec3{};
    Vec3 scale = o.lossy_scale();
    // UI positions count from the middle of the screen with y up, pixels from the top left with y
    // down. On 1280x720 with scale 1, a 100x40 object at (0, 300) is centred on (640, 60) and
    // covers 590, 40 to 690, 80.
    float x = sw / 2 + p.x * s, y = sh / 2 - p.y * s;
    float w = size.x * scale.x * s / 2, h = size.y * scale.y * s / 2;
    return {x - w, y - h, x + w, y + h};
}

bool inside(const Object& o, const Object& root) {
    // An object counts as inside itself, so a banner's root is left out along with its children.
    for (const Object* p = &o; p; p = p->parent()) {
        if (p == &root) {
            return true;
        }
    }
    return false;
}

class HudClearOfBannerTest : public ::testing::TestWithParam<std::string> {
  protected:
    HudClearOfBannerTest()
        : store(ProgressStore::in_memory()),
          engine(EngineConfig{CURBSIDE_ASSETS_DIR, 1}),
          app(engine) {
        set_up_game(engine);
        engine.provide<ProgressStore>(store.get());
    }
    Object* put_up(std::string_view banner_template) {
        auto def = engine.library().template_def(banner_template);
        // A template that fails to load is reported here and gives null, which the null check in
        // the test then stops on.
        EXPECT_TRUE(std::holds_alternative<const TemplateDef*>(def)) << banner_template;
        return std::holds_alternative<const TemplateDef*>(def)
                   ? engine.instantiate(TemplateRef(std::get<const TemplateDef*>(def)))
                   : nullptr;
    }
    // The engine is given a bare pointer to the store, and the app refers to the engine. Members
    // are destroyed in reverse order, so this order keeps each one alive for as long as it is
    // used.
    std::unique_ptr<ProgressStore> store;
    Engine engine;
    HeadlessApp app;
};

TEST_P(HudClearOfBannerTest, EveryTextKeepsClearOfTheTopBanner) {
    ASSERT_EQ(engine.load_scene_now(GetParam()), std::nullopt);
    app.run_frames(2);
    // Both banners the ad sources put up, from their own templates.
    std::vector<Object*> banners = {put_up("ads/test_banner"), put_up("ads/test_network_banner")};
    app.run_frames(1);
    const std::pair<int, int> screens[] = {{1280, 720}, {2400, 1080}, {1024, 768}};
    for (auto [sw, sh] : screens) {
        engine.screen().set_size(sw, sh);
        // The frame after the size change lets the layout follow the new screen before any
        // rectangle is measured.
        app.run_frames(1);
        for (Object* banner : banners) {
            ASSERT_NE(banner, nullptr);
            // The template's first child stands for the area the banner covers; the check on its
            // top edge catches a template whose first child is something else.
            Object* strip = banner->children().front();
            Rect covered = screen_rect(*strip, static_cast<float>(sw), static_cast<float>(sh));
            ASSERT_NEAR(covered.top, 0, 1) << "the banner sits at the top";
            for (Object* o : engine.scene().objects()) {
                bool in_a_banner = false;
                for (Object* b : banners) {
                    in_a_banner = in_a_banner || inside(*o, *b);
                }
                // A banner's own texts lie on its strip and would fail by design, and a text
                // without a canvas has no rectangle to compare.
                if (!o->get<Text>() || !canvas_of(*o) || in_a_banner) {
                    continue;
                }
                Rect r = screen_rect(*o, static_cast<float>(sw), static_cast<float>(sh));
                std::string path = o->name();
                for (Object* p = o->parent(); p; p = p->parent()) {
                    path = p->name() + "/" + path;
                }
                EXPECT_FALSE(r.overlaps(covered))
                    << GetParam() << " at " << sw << "x" << sh << ": " << path << " \""
                    << o->get<Text>()->text << "\" " << r << " under the banner " << covered;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, HudClearOfBannerTest, ::testing::ValuesIn(shipped_scenes()),
                         [](const auto& p) {
                             std::string name;
                             for (char c : p.param) {
                                 // GoogleTest accepts only letters, digits and underscores in
                                 // these names, so "a-b" becomes "a_b". The cast is needed because
                                 // isalnum is undefined for negative char values.
                                 name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace curbside::test
