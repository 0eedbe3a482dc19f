// Scene and template files: every field type, nested templates with overrides, references,
// and clear refusals of malformed files.
#include <gtest/gtest.h>

#include "engine/ui/ui.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// A component with one member for each kind of field the tests read, single values first and then
// lists. A new kind needs a member here, a line in SetUp and a check in EveryFieldTypeIsRead.
class AllFields : public Component {
  public:
    // The starting values of these plain members differ from those in the test scene, so a field
    // that was never read shows up as a failure.
    int count = 0;
    float speed = 0;
    bool on = false;
    std::string title;
    Vec3 offset;
    Color tint;
    ObjectRef target;
    TemplateRef prefab;
    std::vector<int> ints;
    std::vector<ObjectRef> targets;
    std::vector<TemplateRef> prefabs;
    std::vector<Color> tints;
    // Has no effect: it is here so that the type can register an operation next to its fields.
    void Nothing() {}
};

class SceneFileTest : public ::testing::Test {
  protected:
    // The type has to be registered and the templates written before a test loads a scene, as
    // scenes name both by text.
    void SetUp() override {
        t.engine()
            .components()
            .add<AllFields>("AllFields")
            .field("count", &AllFields::count)
            .field("speed", &AllFields::speed)
            .field("on", &AllFields::on)
            .field("title", &AllFields::title)
            .field("offset", &AllFields::offset)
            .field("tint", &AllFields::tint)
            .field("target", &AllFields::target)
            .field("prefab", &AllFields::prefab)
            .field("ints", &AllFields::ints)
            .field("targets", &AllFields::targets)
            .field("prefabs", &AllFields::prefabs)
            .field("tints", &AllFields::tints)
            .operation("Nothing", &AllFields::Nothing);
        // Tests compare copies with these stored values: place (1, 0, 2), a yaw of 90 degrees and
        // the tag Hurdle. The Probe on Tip lets the journal show when a copy is created and
        // enabled.
        t.write_template("props/cone", R"({"format": 1, "root": {
            "name": "Cone", "tag": "Hurdle", "position": [1, 0, 2], "rotation": [0, 90, 0],
            "children": [{"name": "Tip", "position": [0, 1, 0],
                          "components": [{"type": "Probe", "fields": {"label": "tip"}}]}]}})");
        // Uses the cone twice, with a new name and place for each copy. Only the first has an id,
        // and Pointer refers to it as "first/Tip", a path that has meaning only within this
        // template.
        t.write_template("layouts/row", R"({"format": 1, "root": {
            "name": "Row", "children": [
                {"template": "props/cone", "id": "first", "name": "ConeA", "position": [0, 0, 0]},
                {"template": "props/cone", "name": "ConeB", "position": [3, 0, 0],
                 "overrides": {"Tip": {"active": false}}},
                {"name": "Pointer", "components": [
                    {"type": "AllFields", "fields": {"target": {"ref": "first/Tip"}}}]}
            ]}})");
    }
    TestEngine t;
};

TEST_F(SceneFileTest, EveryFieldTypeIsRead) {
    // A refers to B, which stands later in the file, so references cannot be settled while the
    // objects are still being read in order.
    t.load_inline(R"({"format": 1, "objects": [
        {"id": "a", "name": "A", "components": [{"type": "AllFields", "fields": {
            "count": -7, "speed": 2.5, "on": true, "title": "Take it", "offset": [1, 2, 3],
            "tint": "#ff000080", "target": {"ref": "b"}, "prefab": {"template": "props/cone"},
            "ints": [1, 2], "targets": [{"ref": "b"}, null, {"ref": "a"}],
            "prefabs": [{"template": "layouts/row"}], "tints": [[0, 1, 0], [0, 0, 1, 0.5]]}}]},
        {"id": "b", "name": "B"}
    ]})");
    auto* f = t.scene().find_named("A")->get<AllFields>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->count, -7);
    EXPECT_FLOAT_EQ(f->speed, 2.5f);
    EXPECT_TRUE(f->on);
    EXPECT_EQ(f->title, "Take it");
    EXPECT_EQ(f->offset, Vec3(1, 2, 3));
    // The last two hex digits are the alpha: 80 is 128, so about 0.502.
    EXPECT_NEAR(f->tint.a, 128.0f / 255.0f, 1e-6);
    EXPECT_EQ(f->target.get(), t.scene().find_named("B"));
    ASSERT_TRUE(f->prefab);
    EXPECT_EQ(f->ints, (std::vector<int>{1, 2}));
    ASSERT_EQ(f->targets.size(), 3u);
    // A null in a list keeps its place as an empty reference. Dropping it would move the next
    // entry from index 2 to 1.
    EXPECT_FALSE(f->targets[1]);
    // An object may refer to itself: the third target names the id of the object that carries the
    // component.
    EXPECT_EQ(f->targets[2].get(), &f->object());
    EXPECT_EQ(f->tints[1], (Color{0, 0, 1, 0.5f}));
}

TEST_F(SceneFileTest, TemplateCopyStandsAtItsStoredPlaceActiveAsStored) {
    t.load_inline(R"({"format": 1, "objects": [{"name": "Holder",
        "components": [{"type": "AllFields", "fields": {"prefab": {"template": "props/cone"}}}]}]})");
    auto* holder = t.scene().find_named("Holder")->get<AllFields>();
    // The field only names the template. No cone is in the scene until this call makes one.
    Object* cone = t.engine().instantiate(holder->prefab);
    ASSERT_NE(cone, nullptr);
    EXPECT_EQ(cone->parent(), nullptr);
    // The place comes from the template and not from Holder, whose component asked for the copy.
    EXPECT_EQ(cone->position(), Vec3(1, 0, 2));
    EXPECT_NEAR(cone->rotation().yaw_degrees(), 90, 1e-3);
    EXPECT_TRUE(cone->active());
    // Holder has no Probe, so the journal holds nothing but the two steps of the new Tip, with
    // create before enable.
    EXPECT_EQ(t.journal().take(), (std::vector<std::string>{"tip:create", "tip:enable"}));
    Object* second = t.engine().instantiate(holder->prefab);
    EXPECT_NE(second, cone);
    // Two copies make two tags. The template itself and the field that refers to it add none.
    EXPECT_EQ(t.scene().count_with_tag("Hurdle"), 2u);
}

TEST_F(SceneFileTest, NestedTemplatesTakeOverridesAndResolveTheirOwnReferences) {
    t.load_inline(R"({"format": 1, "objects": [
        {"template": "layouts/row", "id": "row", "position": [0, 0, 10],
         "overrides": {"ConeA": {"tag": "Special"}}},
        {"name": "Watcher", "components": [{"type": "AllFields", "fields": {
            "target": {"ref": "row/ConeB/Tip"}}}]}
    ]})");
    Object* row = t.scene().find_named("Row");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->position(), Vec3(0, 0, 10));
    Object* cone_a = t.scene().find_named("ConeA");
    EXPECT_EQ(cone_a->tag(), "Special");
    // The row stands at (0, 0, 10) and puts ConeA at (0, 0, 0) within itself. Had the template's
    // stored (1, 0, 2) been kept, the result would be (1, 0, 12).
    EXPECT_EQ(cone_a->position(), Vec3(0, 0, 10)) << "the instance's own position wins";
    // The override gave ConeA another tag, so the one left is ConeB, which keeps the tag stored in
    // the template.
    EXPECT_EQ(t.scene().find_all_with_tag("Hurdle").size(), 1u);

    auto* pointer = t.scene().find_named("Pointer")->get<AllFields>();
    // The reference was written inside the template with the id "first", and must lead to the Tip
    // of this copy's ConeA.
    EXPECT_EQ(pointer->target.get(), cone_a->find_child("Tip"));
    auto* watcher = t.scene().find_named("Watcher")->get<AllFields>();
    Object* tip_b = t.scene().find_named("ConeB")->find_child("Tip");
    // From outside, the path starts at the row's id and goes on by name, as ConeB has no id. It
    // reaches Tip although the override made it inactive.
    EXPECT_EQ(watcher->target.get(), tip_b);
    EXPECT_FALSE(tip_b->active()) << "the override switched it off";
}

TEST_F(SceneFileTest, ButtonsBindToOperationsByName) {
    // The same operation is bound twice on purpose: both entries must be kept and run, so one
    // press gives two pings.
    t.load_inline(R"({"format": 1, "objects": [
        {"id": "p", "name": "P", "components": [{"type": "Probe", "fields": {"label": "p"}}]},
        {"name": "Go", "components": [{"type": "Button", "fields": {"onClick": [
            {"ref": "p", "component": "Probe", "operation": "Ping"},
            {"ref": "p", "component": "Probe", "operation": "Ping"}]}}]}
    ]})");
    t.frames(1);
    // The pings are read with no frame in between, so the bound operations must have run by the
    // time press returns.
    ASSERT_TRUE(t.scene().find_named("Go")->get<Button>()->press());
    EXPECT_EQ(t.scene().find_named("P")->get<Probe>()->pings, 2);
}

// One broken scene and the pieces its refusal must hold. Both are literals, so the pointers stay
// valid for the whole run.
struct Malformed {
    const char* what;
    const char* scene;
    std::vector<const char*> expected;  // pieces the message must hold
};
void PrintTo(const Malformed& m, std::ostream* os) {
    *os << m.what;
}

// Takes the registered type and the templates from SceneFileTest. WithParamInterface adds only the
// parameter, because TestWithParam would bring in a second testing::Test base.
class MalformedSceneTest : public SceneFileTest, public ::testing::WithParamInterface<Malformed> {};

TEST_P(MalformedSceneTest, IsRefusedWithFileObjectAndField) {
    std::string error = t.load_error(GetParam().scene);
    ASSERT_FALSE(error.empty()) << GetParam().what;
    for (const char* piece : GetParam().expected) {
        EXPECT_NE(error.find(piece), std::string::npos) << GetParam().what << ": " << error;
    }
}

// A list entry is named by its place from 0, so the bad second tint is tints[1]. The large integer
// 3000000000 is beyond 2147483647, the most a signed 32-bit integer holds. In "r/Nope" the first
// part is a real object and only the second is missing, so each step of a path has to be checked.
// A child that is no object has no name and is given as A/children[0].
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedSceneTest,
    ::testing::Values(
        Malformed{"not JSON", R"({"format": 1, "objects": [)", {"inline.json", "not valid JSON"}},
        Malformed{"no version", R"({"objects": []})", {"inline.json", "format"}},
        Malformed{"newer version", R"({"format": 2, "objects": []})", {"format 2"}},
        Malformed{"unknown top key", R"({"format": 1, "objects": [], "sky": 1})", {"'sky'"}},
        Malformed{"unknown object key",
                  R"({"format": 1, "objects": [{"name": "A", "colour": 1}]})",
                  {"object 'A'", "'colour'"}},
        Malformed{"unknown component",
                  R"({"format": 1, "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                  {"object 'A'", "'Nope'"}},
        Malformed{"unknown field",
                  R"({"format": 1, "objects": [{"name": "A", "components": [
                      {"type": "Probe", "fields": {"lable": "x"}}]}]})",
                  {"object 'A'", "Probe.lable"}},
        Malformed{"wrong type",
                  R"({"format": 1, "objects": [{"name": "Car", "components": [
                      {"type": "AllFields", "fields": {"count": "three"}}]}]})",
                  {"inline.json", "object 'Car'", "AllFields.count", "integer"}},
        Malformed{"integer too large",
                  R"({"format": 1, "objects": [{"name": "A", "components": [
                      {"type": "AllFields", "fields": {"count": 3000000000}}]}]})",
                  {"AllFields.count", "32-bit"}},
        Malformed{"bad list entry",
                  R"({"format": 1, "objects": [{"name": "A", "components": [
                      {"type": "AllFields", "fields": {"tints": [[1, 0, 0], "blue"]}}]}]})",
                  {"AllFields.tints[1]", "colour"}},
        Malformed{"reference to nothing",
                  R"({"format": 1, "objects": [{"name": "A", "components": [
                      {"type": "AllFields", "fields": {"target": {"ref": "ghost"}}}]}]})",
                  {"object 'A'", "AllFields.target", "'ghost'"}},
        Malformed{"reference below a real object to nothing",
                  R"({"format": 1, "objects": [{"id": "r", "template": "layouts/row"}, {"name": "A",
                      "components": [{"type": "AllFields", "fields": {"target": {"ref": "r/Nope"}}}]}]})",
                  {"AllFields.target", "r/Nope"}},
        Malformed{"missing template",
                  R"({"format": 1, "objects": [{"name": "A", "template": "props/ghost"}]})",
                  {"object 'A'", "props/ghost"}},
        Malformed{"template outside the folder",
                  R"({"format": 1, "objects": [{"name": "A", "template": "../secrets"}]})",
                  {"not a template path"}},
        Malformed{"duplicate id",
                  R"({"format": 1, "objects": [{"id": "x"}, {"id": "x"}]})",
                  {"'x'", "twice"}},
        Malformed{"binding to no operation",
                  R"({"format": 1, "objects": [{"id": "p", "name": "B", "components": [
                      {"type": "Button", "fields": {"onClick": [
                          {"ref": "p", "component": "Probe", "operation": "Pong"}]}}]}]})",
                  {"object 'B'", "Button.onClick[0]", "Pong"}},
        Malformed{"override of nothing",
                  R"({"format": 1, "objects": [{"name": "A", "template": "props/cone",
                      "overrides": {"Base": {"active": false}}}]})",
                  {"object 'A'", "overrides.Base"}},
        Malformed{"child is not an object",
                  R"({"format": 1, "objects": [{"name": "A", "children": [3]}]})",
                  {"A/children[0]"}}));

TEST_F(SceneFileTest, ATemplateThatContainsItselfIsRefused) {
    // Copying this template would need another copy of it without end. The message must name the
    // cycle itself, where a depth limit alone would only report too many levels.
    t.write_template("loop", R"({"format": 1, "root": {"name": "L",
        "children": [{"template": "loop"}]}})");
    std::string error = t.load_error(R"({"format": 1, "objects": [{"template": "loop"}]})");
    EXPECT_NE(error.find("contains itself"), std::string::npos) << error;
}

}  // namespace
}  // namespace curbside::test
