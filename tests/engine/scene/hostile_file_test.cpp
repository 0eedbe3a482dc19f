// Files made to hurt the reader: numbers beyond a double and nesting deep enough to overflow
// the stack are refused with the file, object and field named; paths that lead out of the
// assets folder are refused wherever a file names them; the log and the record of sounds
// stay bounded however long a session runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/audio/audio.h"
#include "engine/scene/asset_path.h"
#include "engine/scene/data_file.h"
#include "engine/ui/ui.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// `levels` objects, each the only child of the one before; the deepest is named "L<levels>".
std::string nested_children(int levels) {
    // For two levels the result is {"name": "L1", "children": [{"name": "L2"}]}. Every level but
    // the deepest opens a children list and adds one "]}" to the closing text, which is put after
    // the deepest object at the end.
    std::string open;
    std::string close;
    for (int i = 1; i <= levels; ++i) {
        open += R"({"name": "L)" + std::to_string(i) + "\"";
        if (i < levels) {
            open += R"(, "children": [)";
            close = "]}" + close;
        } else {
            open += "}";
        }
    }
    return open + close;
}

// Three levels give [[[]]]. The count must not be negative, as the cast would turn it into a huge
// size.
std::string nested_lists(int levels) {
    return std::string(static_cast<size_t>(levels), '[') +
           std::string(static_cast<size_t>(levels), ']');
}

// Wraps the text of one object, or of several with commas between them, into a complete scene
// file.
std::string scene_of(const std::string& object) {
    return R"({"format": 1, "objects": [)" + object + "]}";
}

// Names the file that carries the hostile text: the scene itself, a template the scene uses, or
// the scene registry.
enum class Where { Scene, Template, Registry };

// Owns its text, unlike a table of plain literals, because several cases build theirs with the
// functions above.
struct Hostile {
    const char* what;
    Where where;
    std::string text;
    std::vector<const char*> expected;  // pieces the message must hold
};
void PrintTo(const Hostile& h, std::ostream* os) {
    *os << h.what;
}

class HostileFileTest : public ::testing::TestWithParam<Hostile> {
  protected:
    std::string refusal() {
        const Hostile& h = GetParam();
        switch (h.where) {
            case Where::Scene:
                return t.load_error(h.text);
            case Where::Template:
                // The scene that uses the template has no fault of its own, so the refusal has to
                // come from reading templates/bad.json.
                t.write_template("bad", h.text);
                return t.load_error(R"({"format": 1, "objects": [{"template": "bad"}]})");
            case Where::Registry: {
                // Opening the stream empties any registry already there, so the hostile text is
                // the whole file when the load below reads it.
                std::ofstream(t.assets() / "scenes" / "registry.json") << h.text;
                auto error = t.engine().load_scene_now("menu");
                // A load without an error gives no message. It is turned into an empty string
                // here, so that the test sees one kind of result from all three places.
                return error ? *error : std::string();
            }
        }
        return {};
    }
    TestEngine t;
};

TEST_P(HostileFileTest, IsRefusedNamingFileObjectAndField) {
    std::string error = refusal();
    ASSERT_FALSE(error.empty()) << GetParam().what;
    // Matters most for the deep cases: the full path to the innermost of 100,000 lists would
    // repeat "[0]" about 100,000 times, so the message has to stay short whatever the depth.
    EXPECT_LT(error.size(), 400u) << "a message a player can read: " << error;
    for (const char* piece : GetParam().expected) {
        EXPECT_NE(error.find(piece), std::string::npos) << GetParam().what << ": " << error;
    }
}

// The expected names follow from two limits. In a scene the file is level 1, the objects list 2
// and L1 is 3, so L49 is at 99, its children list at 100 and L50 at 101, which is too deep while
// L49 is being read. A template has no outer list, so L50 is at 100 and its children list is
// refused. Forty levels of children reach only 81 and pass that limit, but are stopped at L32 by
// the limit of 32 nested objects.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileFileTest,
    ::testing::Values(
        Hostile{"template: number beyond a double",
                Where::Template,
                R"({"format": 1, "root": {"name": "T", "scale": [1, 1e400, 1]}})",
                {"templates/bad.json", "field 'root.scale[1]'", "1e400", "beyond the range"}},
        Hostile{"registry: number beyond a double",
                Where::Registry,
                R"({"format": 1e400, "scenes": []})",
                {"registry.json", "field 'format'", "1e400", "beyond the range"}},
        Hostile{
            "scene: 10,000 levels of children",
            Where::Scene,
            scene_of(nested_children(10000)),
            {"inline.json", "object 'L49'", "field 'objects[0].children[0].", "deeper than 100"}},
        Hostile{
            "scene: 100,000 nested lists in a field",
            Where::Scene,
            scene_of(R"({"name": "A", "position": )" + nested_lists(100000) + "}"),
            {"inline.json", "object 'A'", "field 'objects[0].position[0][0]", "deeper than 100"}},
        Hostile{"scene: children deeper than objects may nest",
                Where::Scene,
                scene_of(nested_children(40)),
                {"inline.json", "object 'L32'", "field 'children'", "deeper than 32 levels"}},
        Hostile{"template: 10,000 levels of children",
                Where::Template,
                R"({"format": 1, "root": )" + nested_children(10000) + "}",
                {"templates/bad.json", "object 'L50'", "deeper than 100"}}));

// A 20-level template under 20 levels of a scene: each file alone is within the limit, the
// scene built from them is not.
TEST(HostileNestingTest, ATemplateCountsWhereItIsCopied) {
    TestEngine t;
    t.write_template("deep", R"({"format": 1, "root": )" + nested_children(20) + "}");
    std::string shallow = R"({"format": 1, "objects": [{"template": "deep"}]})";
    // Loads the template at the top of a scene first, to show that its 20 levels are fine and that
    // the refusal below comes from where the copy is placed.
    EXPECT_EQ(t.load_error(shallow), "");
    std::string levels = nested_children(20);
    // Only the deepest object closes right after its name, so this text occurs once, and 15 is its
    // exact length. The template's root takes the place of L20, which makes 20 + 19 = 39 levels
    // against a limit of 32. If the spacing in nested_children changes, the search fails and
    // replace throws.
    levels.replace(levels.find(R"({"name": "L20"})"), 15, R"({"name": "L20", "template": "deep"})");
    std::string error = t.load_error(scene_of(levels));
    // The fault is reported at the object that asks for the copy, as the template was accepted
    // when it stood alone.
    EXPECT_NE(error.find("object 'L20': field 'template'"), std::string::npos) << error;
    EXPECT_NE(error.find("deeper than 32 levels"), std::string::npos) << error;
}

// A path as a data file would write it, relative to the assets folder, and whether asset_path must
// accept it.
struct Named {
    const char* path;
    bool inside;
};
void PrintTo(const Named& n, std::ostream* os) {
    *os << n.path;
}

class AssetPathTest : public ::testing::TestWithParam<Named> {
  protected:
    // Builds a small tree with one file inside the assets folder, one beside it and three links,
    // so that the cases can tell where a path is written from where it leads.
    AssetPathTest() {
        dir.write("assets/textures/logo.png", "png");
        dir.write("outside.txt", "secret");
        // The link lies inside the assets and its target outside, so a check of the path's text
        // alone would let it through.
        std::filesystem::create_symlink(dir.path() / "outside.txt",
                                        dir.path() / "assets" / "textures" / "out.png");
        // Leads to the folder above the assets. A path through it may end outside, as
        // up/outside.txt does, or come back in, as up/assets/textures/logo.png does.
        std::filesystem::create_directory_symlink(dir.path(), dir.path() / "assets" / "up");
        // The target is relative and is resolved from the link's own folder, so this one stays
        // inside the assets.
        std::filesystem::create_symlink("logo.png", dir.path() / "assets" / "textures" / "in.png");
    }
    TempDir dir;
};

TEST_P(AssetPathTest, OnlyFilesInsideTheAssetsFolderAreGiven) {
    auto result = asset_path(dir.path() / "assets", GetParam().path);
    if (GetParam().inside) {
        ASSERT_TRUE(std::holds_alternative<std::filesystem::path>(result))
            << std::get<std::string>(result);
        // The root is resolved as well, because the temporary folder may itself be reached through
        // a link, and the comparison of the two paths would then fail.
        auto root = std::filesystem::weakly_canonical(dir.path() / "assets");
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the result begins with the root.
        EXPECT_EQ(std::get<std::filesystem::path>(result).string().rfind(root.string(), 0), 0u);
        // weakly_canonical accepts a path whose last parts do not exist, so the cases with missing
        // files have an expected value too.
        EXPECT_EQ(std::get<std::filesystem::path>(result),
                  std::filesystem::weakly_canonical(root / GetParam().path).lexically_normal())
            << "the file the path leads to, links followed";
    } else {
        ASSERT_TRUE(std::holds_alternative<std::string>(result))
            << std::get<std::filesystem::path>(result);
        EXPECT_NE(std::get<std::string>(result).find(GetParam().path), std::string::npos)
            << "the refusal names the path: " << std::get<std::string>(result);
    }
}

// Being inside is judged by where the path leads and not by whether a file is there, so
// missing.png and new/textures/logo.png are accepted. The dot is refused because it names the
// assets folder itself. The path with a line break is refused although it would stay inside.
INSTANTIATE_TEST_SUITE_P(
    Cases, AssetPathTest,
    ::testing::Values(Named{"textures/logo.png", true}, Named{"textures/missing.png", true},
                      Named{"textures/../textures/logo.png", true}, Named{"textures/in.png", true},
                      Named{"/etc/hostname", false}, Named{"../../../proc/self/environ", false},
                      Named{"textures/../../outside.txt", false}, Named{"textures/out.png", false},
                      Named{"up/outside.txt", false}, Named{"up/assets/textures/logo.png", true},
                      Named{"..", false}, Named{".", false}, Named{"textures/\nlogo.png", false},
                      Named{"new/textures/logo.png", true}, Named{"textures/in.png/x", true}));

TEST(AssetPathTest, AnEmptyPathIsRefused) {
    EXPECT_TRUE(std::holds_alternative<std::string>(asset_path(CURBSIDE_ASSETS_DIR, "")));
}

TEST(ImagePathTest, AnImageNamingAFileOutsideTheAssetsIsRefusedWithAMessage) {
    TestEngine t;
    // The scene still loads with two of its sprites refused. Each refusal is a log line, where a
    // malformed field would stop the load.
    t.load_inline(R"({"format": 1, "objects": [
        {"name": "Host", "components": [{"type": "Image", "fields": {"sprite": "/etc/hostname"}}]},
        {"name": "Env", "components": [{"type": "Image",
            "fields": {"sprite": "../../../proc/self/environ"}}]},
        {"name": "Ring", "components": [{"type": "Image", "fields": {"sprite": "ring"}}]}]})");
    std::vector<std::string> log = t.engine().log().take_new();
    // One line for each refused image and none for Ring. The test must stop on any other count,
    // since both entries are read by index below.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_NE(log[0].find("Image on Host: sprite refused: the path '/etc/hostname' is absolute"),
              std::string::npos)
        << log[0];
    EXPECT_NE(log[1].find("Image on Env: sprite refused: the path '../../../proc/self/environ' "
                          "leads outside the assets folder"),
              std::string::npos)
        << log[1];
    EXPECT_EQ(t.scene().find_named("Host")->get<Image>()->sprite, "") << "drawn as a rectangle";
    EXPECT_EQ(t.scene().find_named("Ring")->get<Image>()->sprite, "ring");
}

TEST(ScenePathTest, ARegisteredSceneOutsideTheAssetsIsRefused) {
    TestEngine t;
    TempDir elsewhere;
    elsewhere.write("stolen.json", R"({"format": 1, "objects": []})");
    // The path from the scenes folder to a real and valid scene file elsewhere. Because the file
    // exists, the refusal cannot be put down to a missing file.
    std::string up = std::filesystem::relative(elsewhere.path(), t.assets() / "scenes").string();
    // The name is listed in the registry, so the load cannot be refused merely because the scene
    // is unknown.
    std::ofstream(t.assets() / "scenes" / "registry.json")
        << R"({"format": 1, "scenes": [")" << up << R"(/stolen"]})";
    auto error = t.engine().load_scene_now(up + "/stolen");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("registry.json: scene '" + up + "/stolen'"), std::string::npos) << *error;
    EXPECT_NE(error->find("leads outside the assets folder"), std::string::npos) << *error;
}

TEST(TemplatePathTest, ATemplateLinkedFromOutsideTheAssetsIsRefused) {
    TestEngine t;
    TempDir elsewhere;
    elsewhere.write("stolen.json", R"({"format": 1, "root": {"name": "Stolen"}})");
    std::filesystem::create_directories(t.assets() / "templates");
    // The template's name is an ordinary one and only the link leads outside, so the refusal
    // depends on following the link.
    std::filesystem::create_symlink(elsewhere.path() / "stolen.json",
                                    t.assets() / "templates" / "stolen.json");
    std::string error = t.load_error(R"({"format": 1, "objects": [{"template": "stolen"}]})");
    EXPECT_NE(error.find("template 'stolen'"), std::string::npos) << error;
    EXPECT_NE(error.find("leads outside the assets folder"), std::string::npos) << error;
}

TEST(BoundedRecordTest, TheLogKeepsItsNewestLines) {
    Log log;
    for (int i = 0; i < 5000; ++i) {
        log.write("line " + std::to_string(i));
    }
    // Old lines may be dropped in batches: the log can grow to twice kKept but never falls below
    // kKept once that many were written. Neither bound fixes the moment of dropping.
    EXPECT_LE(log.lines().size(), 2 * Log::kKept);
    EXPECT_GE(log.lines().size(), Log::kKept);
    EXPECT_EQ(log.lines().back(), "line 4999");
    // Nothing was taken before, yet only the lines still kept come back: those dropped in the
    // meantime are lost to the reader.
    std::vector<std::string> fresh = log.take_new();
    EXPECT_EQ(fresh.size(), log.lines().size());
    log.write("after");
    EXPECT_EQ(log.take_new(), std::vector<std::string>{"after"});
    // Writes more than the log may hold, so lines are dropped after some were already taken. The
    // mark between taken and new lines has to move with them, or the next take would skip or
    // repeat lines.
    for (int i = 0; i < 3 * static_cast<int>(Log::kKept); ++i) {
        log.write("more " + std::to_string(i));
    }
    fresh = log.take_new();
    ASSERT_FALSE(fresh.empty());
    EXPECT_EQ(fresh.back(), "more " + std::to_string(3 * Log::kKept - 1));
    EXPECT_LE(fresh.size(), 2 * Log::kKept);
}

TEST(BoundedRecordTest, TheRecordOfSoundsKeepsTheNewest) {
    TestEngine t;
    AudioSystem& audio = t.engine().subsystem<AudioSystem>();
    for (int i = 0; i < 5000; ++i) {
        audio.start("buzzer", "Obj" + std::to_string(i), 1, 1, false);
    }
    std::vector<AudioSystem::Played> played = audio.take_played();
    // This record has an exact size, unlike the log. The check stops the test on a wrong count
    // before the first and last entries are read.
    ASSERT_EQ(played.size(), AudioSystem::kPlayedKept);
    EXPECT_EQ(played.back().object, "Obj4999");
    // The names count from 0, so with N entries kept the oldest is Obj(5000 - N) and the newest
    // Obj4999.
    EXPECT_EQ(played.front().object, "Obj" + std::to_string(5000 - AudioSystem::kPlayedKept));
}

}  // namespace
}  // namespace curbside::test
