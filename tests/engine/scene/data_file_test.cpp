// The one reader of the data files: the same refusals, naming the file and the field, for a
// scene, the materials file and the ads settings, none of which half-loads.
#include <gtest/gtest.h>

#include <fstream>

#include "ads/test_ad_source.h"
#include "engine/render/render.h"
#include "engine/scene/data_file.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// Picks the reader a case goes through and where its refusal is found: a scene's comes back from
// the load, the other two are read from the log.
enum class FileKind { Scene, Materials, Ads };

// One faulty file and the words its refusal needs. The text is only pointed to, so it must be a
// literal or a string that outlives the tests.
struct BadFile {
    const char* what;
    FileKind kind;
    const char* text;
    std::vector<const char*> expected;  // pieces the message must hold
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of the
// struct's raw bytes, so it must stay in the namespace of BadFile.
void PrintTo(const BadFile& b, std::ostream* os) {
    *os << b.what;
}

class BadDataFileTest : public ::testing::TestWithParam<BadFile> {
  protected:
    // Reads the file the way the game does and returns the refusal; checks on the way that
    // the good parts before the fault were not taken.
    std::string refusal() {
        const BadFile& b = GetParam();
        switch (b.kind) {
            case FileKind::Scene:
                return t.load_error(b.text);
            case FileKind::Materials: {
                // The file must be on disk before the two lookups below, whose answers show
                // whether any part of it was taken.
                std::ofstream(t.assets() / "materials.json") << b.text;
                RenderWorld& world = t.engine().subsystem<RenderWorld>();
                EXPECT_FALSE(world.named_sky("Day")) << "a bad file defines no sky";
                // The good part of these files gives Asphalt the grey #404040. Getting back the
                // red passed in here shows that the grey was not kept.
                EXPECT_EQ(world.shared_material("Asphalt", Color::red())->color, Color::red())
                    << "a bad file defines no material";
                return last_log_line();
            }
            case FileKind::Ads: {
                std::ofstream(t.assets() / "ads.json") << b.text;
                TestAdSources& ads = test_ad_sources(t.engine());
                // Compares with a freshly built Settings, so the test follows the default if that
                // changes. It can only catch a half-loaded file while the default differs from the
                // 9 in the good part.
                EXPECT_EQ(ads.settings().video_seconds, TestAdSources::Settings{}.video_seconds)
                    << "a bad file sets nothing";
                // The good part sets this nested flag to true, so the check also covers values
                // below the top level.
                EXPECT_FALSE(ads.settings().mediation_rewarded.ready);
                return last_log_line();
            }
        }
        return {};
    }

    // Takes the new lines out of the log and returns the last of them, so the refusal must be the
    // latest thing written when this is called. With nothing logged the result is empty, which the
    // test counts as a file that was not refused.
    std::string last_log_line() {
        std::vector<std::string> lines = t.engine().log().take_new();
        return lines.empty() ? std::string() : lines.back();
    }

    TestEngine t;
};

TEST_P(BadDataFileTest, IsRefusedWholeNamingFileAndField) {
    std::string error = refusal();
    // Stops here when no refusal came, since searching an empty message would only add a failure
    // for each piece.
    ASSERT_FALSE(error.empty()) << GetParam().what;
    // The pieces are searched for one by one, so the wording between them may change. Their order
    // is not checked.
    for (const char* piece : GetParam().expected) {
        EXPECT_NE(error.find(piece), std::string::npos) << GetParam().what << ": " << error;
    }
}

// The good parts come first in each file, so that a reader that stopped at the fault but kept
// what it had read would be caught.
constexpr const char* kGoodMaterials = R"("materials": {"Asphalt": {"color": "#404040"}},)";
// Ends with a comma, as does kGoodMaterials, so the text put after it must hold at least one more
// member or the JSON would be broken for the wrong reason.
constexpr const char* kGoodAds =
    R"("video_seconds": 9, "mediation": {"rewarded": {"ready": true}},)";

// Puts the good part between the format and the given members and adds the last closing brace. The
// argument must therefore balance its own braces: "skies": {} becomes a whole file with format,
// materials and skies.
std::string materials(const char* rest) {
    return std::string(R"({"format": 1, )") + kGoodMaterials + rest + "}";
}
std::string ads(const char* rest) {
    return std::string(R"({"format": 1, )") + kGoodAds + rest + "}";
}

// These texts are named constants because the table below keeps their c_str(). A pointer into a
// temporary string would be dangling by the time the test runs.
const std::string kMaterialsWrongKind = materials(R"("skies": {"Day": {"top": true}})");
const std::string kMaterialsUnknownKey =
    materials(R"("skies": {"Day": {"top": "#3f7fcf", "middle": "#ffffff"}})");
// Right length and a leading #, but g is not a hex digit, so only a check of the digits themselves
// can refuse it.
const std::string kMaterialsBadColour = materials(R"("skies": {"Day": {"top": "#1g2233"}})");
// The skies are valid and empty here, so the fault is the extra key at the top of the file and not
// anything inside a known section.
const std::string kMaterialsUnknownTop = materials(R"("skies": {}, "extra": {"Kerb": {}})");
// The largest double is about 1.8e308, so 1e400 is well-formed JSON that no double can hold.
const std::string kMaterialsTooLarge = materials(R"("skies": {"Day": {"top": [1e400, 0, 0]}})");
// Written out in full, because materials() would already give Asphalt a colour and the missing
// colour is the fault under test. The sky goes first as the part that must not be kept.
const std::string kMaterialsNoColour =
    std::string(R"({"format": 1, "skies": {"Day": {}}, "materials": {"Asphalt": {}}})");
const std::string kAdsWrongKind = ads(R"("toast_seconds": "three")");
const std::string kAdsUnknownKey = ads(R"("network": {"banner": {"ready": true}})");
// A proper number of the right kind, refused only for its range: the message must say that 0 or
// more is wanted.
const std::string kAdsNegative = ads(R"("network": {"interstitial": {"load_seconds": -1}})");
const std::string kAdsTooLarge = ads(R"("network": {"initialise_seconds": 1e400})");

// Fields are named with dots between keys and list places counted from 0, so the second number of
// a position is position[1]. The scene cases with numbers beyond a double expect the path from the
// top of the file, such as objects[0].position[1]. 1e39 fits a double but not a 32-bit float,
// whose limit is about 3.4e38, and is expected as position[1] on object 'A'.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadDataFileTest,
    ::testing::Values(
        // scenes
        BadFile{"scene: wrong kind",
                FileKind::Scene,
                R"({"format": 1, "objects": [{"name": "A", "position": "up"}]})",
                {"inline.json", "object 'A'", "field 'position'", "vector", "\"up\""}},
        BadFile{"scene: unknown key",
                FileKind::Scene,
                R"({"format": 1, "objects": [{"name": "A", "components": [
                    {"type": "MeshRenderer", "colour": "#ffffff"}]}]})",
                {"inline.json", "object 'A'", "field 'MeshRenderer.colour'", "unknown key"}},
        BadFile{"scene: bad colour",
                FileKind::Scene,
                R"({"format": 1, "objects": [{"name": "A", "components": [
                    {"type": "MeshRenderer", "fields": {"color": "#1g2233"}}]}]})",
                {"inline.json", "object 'A'", "field 'MeshRenderer.color'",
                 "\"#1g2233\" is not a colour", "hex digits"}},
        BadFile{"scene: missing field",
                FileKind::Scene,
                R"({"format": 1})",
                {"inline.json", "field 'objects'", "missing"}},
        BadFile{"scene: missing format",
                FileKind::Scene,
                R"({"objects": []})",
                {"inline.json", "field 'format'", "missing"}},
        BadFile{"scene: number beyond a double",
                FileKind::Scene,
                R"({"format": 1, "objects": [{"name": "A", "position": [0, 1e400, 0]}]})",
                {"inline.json", "field 'objects[0].position[1]'", "1e400", "beyond the range"}},
        BadFile{"scene: negative number beyond a double",
                FileKind::Scene,
                R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Probe",
                    "fields": {"label": -1e400}}]}]})",
                {"inline.json", "field 'objects[0].components[0].fields.label'", "-1e400"}},
        BadFile{"scene: number beyond a float field",
                FileKind::Scene,
                R"({"format": 1, "objects": [{"name": "A", "position": [0, 1e39, 0]}]})",
                {"inline.json", "object 'A'", "field 'position[1]'", "32-bit float"}},
        BadFile{"scene: a key twice",
                FileKind::Scene,
                R"({"format": 1, "objects": [{"name": "A", "name": "B"}]})",
                {"inline.json", "field 'objects[0].name'", "twice"}},
        // the materials file
        BadFile{"materials: wrong kind",
                FileKind::Materials,
                kMaterialsWrongKind.c_str(),
                {"materials.json", "field 'skies.Day.top'", "colour", "got true"}},
        BadFile{"materials: unknown key",
                FileKind::Materials,
                kMaterialsUnknownKey.c_str(),
                {"materials.json", "field 'skies.Day.middle'", "unknown key"}},
        BadFile{"materials: bad colour",
                FileKind::Materials,
                kMaterialsBadColour.c_str(),
                {"materials.json", "field 'skies.Day.top'", "\"#1g2233\" is not a colour"}},
        BadFile{"materials: unknown top key",
                FileKind::Materials,
                kMaterialsUnknownTop.c_str(),
                {"materials.json", "field 'extra'", "unknown key"}},
        BadFile{"materials: missing field",
                FileKind::Materials,
                kMaterialsNoColour.c_str(),
                {"materials.json", "field 'materials.Asphalt.color'", "missing"}},
        BadFile{"materials: number beyond a double",
                FileKind::Materials,
                kMaterialsTooLarge.c_str(),
                {"materials.json", "field 'skies.Day.top[0]'", "1e400"}},
        // the ads settings
        BadFile{"ads: wrong kind",
                FileKind::Ads,
                kAdsWrongKind.c_str(),
                {"ads.json", "field 'toast_seconds'", "expected a number", "no ad is ready"}},
        BadFile{"ads: unknown key",
                FileKind::Ads,
                kAdsUnknownKey.c_str(),
                {"ads.json", "field 'network.banner'", "unknown key"}},
        BadFile{"ads: out of range",
                FileKind::Ads,
                kAdsNegative.c_str(),
                {"ads.json", "field 'network.interstitial.load_seconds'", "0 or more"}},
        BadFile{"ads: missing field",
                FileKind::Ads,
                R"({"video_seconds": 9})",
                {"ads.json", "field 'format'", "missing"}},
        BadFile{"ads: number beyond a double",
                FileKind::Ads,
                kAdsTooLarge.c_str(),
                {"ads.json", "field 'network.initialise_seconds'", "1e400"}},
        BadFile{"ads: not JSON",
                FileKind::Ads,
                R"({"format": 1,)",
                {"ads.json", "not valid JSON", "line 1"}}));

TEST(ColourTest, HexColoursAreReadWithTheirAlphaAndAnythingElseIsRefused) {
    EXPECT_EQ(colour_from_hex("#ff0000"), Color::red());
    // Upper-case digits are accepted too, and the last pair is the alpha: hex 80 is 128, so the
    // alpha is 128/255, about 0.502.
    EXPECT_EQ(colour_from_hex("#FF000080"), (Color{1, 0, 0, 128 / 255.0f}));
    // In turn: a letter that is no hex digit, no leading #, the three-digit short form, seven
    // digits, a space and a plus sign. The last two have the right length, and C number parsing
    // such as strtol would skip the space or take the sign, so they check that only hex digits
    // pass.
    for (const char* bad : {"#1g2233", "ff0000", "#fff", "#ff00000", "#ff 000", "#+f0000"}) {
        EXPECT_EQ(colour_from_hex(bad), std::nullopt) << bad;
    }
}

}  // namespace
}  // namespace curbside::test
