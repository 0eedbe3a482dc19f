// The order in which components hear of their own life, from creation to destruction.
#include <gtest/gtest.h>

#include "support/test_engine.h"

namespace curbside::test {
namespace {

using Events = std::vector<std::string>;

// Checks the hooks of components by comparing exact lists of events. Probe components write their
// label and the hook's name to the engine's journal; a test loads a small JSON scene, runs frames,
// acts and compares what was written since the last take. Because take() empties the journal, a
// take whose result is dropped clears away the events of the set-up. Switcher and Stopper change
// other objects from inside a frame, while the EngineSystem structs write the phases they hear
// into an Events list of the test's own. The lists are compared element by element, so order
// counts as much as content.
class LifecycleTest : public ::testing::Test {
  protected:
    TestEngine t;
};

TEST_F(LifecycleTest, SceneObjectsAreCreatedThenEnabledThenStartedBeforeTheirFirstFrame) {
    // The template has to be written before the scene loads, because a's creation hook copies it
    // during the load.
    t.write_template("spawned", R"({"format": 1, "root": {"name": "Spawned",
        "components": [{"type": "Probe", "fields": {"label": "s"}}]}})");
    t.load_inline(R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "Probe", "fields": {"label": "a",
            "spawn_on_create": {"template": "spawned"}}}]},
        {"name": "B", "components": [{"type": "Probe", "fields": {"label": "b"}}]}
    ]})");
    // The copy made inside a's creation hook runs its own creation and enable hooks during
    // the copy, before b is even created.
    EXPECT_EQ(t.journal().take(),
              (Events{"a:create", "s:create", "s:enable", "b:create", "a:enable", "b:enable"}));

    // The copy's creation hook ran before b's, yet s starts and updates after b. All three starts
    // come before the first update, and the second frame adds updates without further starts.
    t.frames(2);
    EXPECT_EQ(t.journal().take(), (Events{"a:start", "b:start", "s:start", "a:update", "b:update",
                                          "s:update", "a:update", "b:update", "s:update"}));
}

TEST_F(LifecycleTest, SwitchingOffAndDestroyingRunsDisableThenDestroyOnce) {
    t.load_inline(R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "Probe", "fields": {"label": "a"}}],
         "children": [{"name": "Child", "components": [{"type": "Probe", "fields": {"label": "c"}}]}]}
    ]})");
    // One frame gets the create, enable, start and first update events out of the way; the take
    // after it drops them.
    t.frames(1);
    t.journal().take();

    Object* a = t.scene().find_named("A");
    // Switching off the component, not its object, leaves the child alone: c still updates in the
    // next frame.
    a->get<Probe>()->set_enabled(false);
    t.frames(1);
    EXPECT_EQ(t.journal().take(), (Events{"a:disable", "c:update"}));

    a->get<Probe>()->set_enabled(true);
    EXPECT_EQ(t.journal().take(), (Events{"a:enable"}));  // started already: no second start

    // The doomed objects still have their update in this frame. Then the parent is disabled and
    // destroyed before its child, each object finishing both hooks before the next begins.
    t.scene().destroy_deferred(a);
    EXPECT_NE(t.scene().find_named("A"), nullptr) << "destroy waits for the end of the frame";
    t.frames(1);
    EXPECT_EQ(t.journal().take(),
              (Events{"a:update", "c:update", "a:disable", "a:destroy", "c:disable", "c:destroy"}));
    EXPECT_EQ(t.scene().find_named("A"), nullptr);
    EXPECT_EQ(t.scene().find_named("Child"), nullptr);
}

TEST_F(LifecycleTest, InactiveObjectsWaitForActivationBeforeAnyHook) {
    t.load_inline(R"({"format": 1, "objects": [
        {"name": "Dialog", "active": false,
         "components": [{"type": "Probe", "fields": {"label": "d"}}]}
    ]})");
    // Three frames pass without even a creation hook, so creation is put off until activation and
    // not merely left unrecorded as a missing update.
    t.frames(3);
    EXPECT_TRUE(t.journal().take().empty());

    // Found only by a stored reference while inactive.
    Object* dialog = t.scene().objects().front();
    // Both hooks run inside set_active, before any frame; start waits for the next frame.
    dialog->set_active(true);
    EXPECT_EQ(t.journal().take(), (Events{"d:create", "d:enable"}));
    t.frames(1);
    EXPECT_EQ(t.journal().take(), (Events{"d:start", "d:update"}));

    // Off and on again with no frame between still runs both hooks, as the two calls are not
    // cancelled against each other. Neither create nor start is repeated.
    dialog->set_active(false);
    dialog->set_active(true);
    EXPECT_EQ(t.journal().take(), (Events{"d:disable", "d:enable"}));
}

TEST_F(LifecycleTest, ComponentAddedAtRunTimeStartsBeforeItsFirstFrame) {
    Object& o = t.scene().create_object("Late");
    // The creation and enable hooks run inside add, before the label can be set, so their events
    // have nothing in front of the colon. The label set afterwards is in place by the time the
    // start hook runs.
    auto& probe = o.add<Probe>();
    EXPECT_EQ(t.journal().take(), (Events{":create", ":enable"}));
    probe.label = "late";
    t.frames(1);
    EXPECT_EQ(t.journal().take(), (Events{"late:start", "late:update"}));
}

TEST_F(LifecycleTest, ComponentsAddedBetweenFramesJoinTheFramesInCreationOrder) {
    t.load_inline(R"({"format": 1, "objects": [
        {"name": "A", "components": [{"type": "Probe", "fields": {"label": "a"}}]},
        {"name": "B", "active": false}
    ]})");
    t.frames(1);
    Object& a = *t.scene().find_named("A");
    // The new component sits on an object that is already running. It starts ahead of all updates
    // in the frame, then updates after the older component of the same object.
    a.add<Probe>().label = "a2";
    t.journal().take();
    t.frames(1);
    EXPECT_EQ(t.journal().take(), (Events{"a2:start", "a:update", "a2:update"}));

    // B is inactive, so a lookup by name would not find it; its place in the creation-ordered list
    // is used instead.
    Object* b = t.scene().objects()[1];
    b->add<Probe>().label = "b";
    t.scene().create_object("Late").add<Probe>().label = "late";
    // Late is live before B is switched on, but B was created first. B must therefore start and
    // update ahead of Late, which rules out plain order of activation.
    b->set_active(true);
    t.journal().take();
    t.frames(1);
    EXPECT_EQ(t.journal().take(), (Events{"b:start", "late:start", "a:update", "a2:update",
                                          "b:update", "late:update"}));
}

// However objects are switched on between frames, they start in creation order: in order, in
// a few rising stretches, or backwards (a stretch each).
TEST_F(LifecycleTest, ObjectsSwitchedOnInAnyOrderStartInCreationOrder) {
    // The last row swaps neighbours and gives seven rising stretches: 1, then 0 3, 2 5, 4 7, 6 9,
    // 8 11, and 10 alone. The rows before it give one, two, three and twelve.
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, {6, 7, 8, 9, 10, 11, 0, 1, 2, 3, 4, 5},
        {9, 10, 11, 3, 4, 5, 6, 7, 8, 0, 1, 2}, {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
        {1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10},
    };
    std::string scene = R"({"format": 1, "objects": [)";
    Events starts_in_creation_order;
    for (int i = 0; i < 12; ++i) {
        std::string label = "p" + std::to_string(i);
        // Entries after the first get a comma in front, so the joined text stays valid JSON. For i
        // = 3 the object is named p3 and its Probe carries the same label, which later makes the
        // event p3:start.
        scene += std::string(i ? "," : "") + R"({"name": ")" + label +
                 R"(", "active": false, "components": [{"type": "Probe", "fields": {"label": ")" +
                 label + R"("}}]})";
        starts_in_creation_order.push_back(label + ":start");
    }
    scene += "]}";
    for (const std::vector<int>& order : orders) {
        t.load_inline(scene);
        t.frames(1);
        // Index i has to stand for label p plus i, which relies on the list holding the twelve
        // objects in creation order. The list is copied, so switching objects on cannot disturb
        // the one being indexed.
        std::vector<Object*> objects = t.scene().objects();
        for (int i : order) {
            objects[static_cast<size_t>(i)]->set_active(true);
        }
        // Drops the create and enable events, which follow the order of switching on and are not
        // what is compared here.
        t.journal().take();
        t.frames(1);
        Events starts;
        // Updates fall in the same frame as the starts, so they are filtered out before comparing.
        for (const std::string& e : t.journal().take()) {
            if (e.ends_with(":start")) {
                starts.push_back(e);
            }
        }
        EXPECT_EQ(starts, starts_in_creation_order)
            << "switched on as " << testing::PrintToString(order);
    }
}

// Switches an object on from its frame hook.
class Switcher : public Component {
  public:
    ObjectRef target;

  protected:
    void on_update() override {
        // The reference is empty until the test sets it, so the frames before that change nothing.
        if (Object* o = target.get()) {
            o->set_active(true);
        }
    }
};

// The frame looks only at components on active objects, but one switched on by an earlier
// component's frame hook still has its own frame that same frame, as it had before.
TEST_F(LifecycleTest, AnObjectSwitchedOnDuringTheFrameRunsItsFrameHookThatFrame) {
    // The type name must be registered before the scene that uses it in its JSON is loaded.
    t.engine().components().add<Switcher>("Switcher");
    t.load_inline(R"({"format": 1, "objects": [
        {"name": "S", "components": [{"type": "Switcher"}]},
        {"name": "B", "components": [{"type": "Probe", "fields": {"label": "b"}}]},
        {"name": "C", "components": [{"type": "Probe", "fields": {"label": "c"}}]}
    ]})");
    t.frames(1);
    Object& b = *t.scene().find_named("B");
    // B has started by now, so switching it on again brings enable and update but no second start.
    // The frame run while it is off lets the loop settle without B before S, which comes earlier
    // in the order, brings it back.
    b.set_active(false);
    t.frames(1);
    t.journal().take();
    t.scene().find_named("S")->get<Switcher>()->target = b.ref();
    t.frames(1);
    EXPECT_EQ(t.journal().take(), (Events{"b:enable", "b:update", "c:update"}));
}

// Switches something of another object off from its frame hook, once.
class Stopper : public Component {
  public:
    // Object switches off the target itself, Parent the object above it, and Component just the
    // target's Probe.
    enum class What { Object, Parent, Component } what = What::Object;
    ObjectRef target;

  protected:
    void on_update() override {
        Object* o = target.get();
        if (!o) {
            return;
        }
        // Cleared before acting, so later frames return early and the switch happens once.
        target = ObjectRef();
        if (what == What::Object) {
            o->set_active(false);
        } else if (what == What::Parent) {
            // Needs a target that has a parent, as B has under P.
            o->parent()->set_active(false);
        } else {
            o->get<Probe>()->set_enabled(false);
        }
    }
};

// One switched off by an earlier component's frame hook, or under an object switched off so,
// has no frame of its own that frame; those after it have theirs.
TEST_F(LifecycleTest, AnObjectSwitchedOffDuringTheFrameMissesItsFrameHookThatFrame) {
    t.engine().components().add<Stopper>("Stopper");
    // All three ways must give the same journal. B is disabled in the middle of the frame, before
    // its own turn, so b:disable comes first, b:update is missing and c:update follows.
    for (Stopper::What what :
         {Stopper::What::Object, Stopper::What::Parent, Stopper::What::Component}) {
        t.load_inline(R"({"format": 1, "objects": [
            {"name": "S", "components": [{"type": "Stopper"}]},
            {"name": "P", "children": [
                {"name": "B", "components": [{"type": "Probe", "fields": {"label": "b"}}]}]},
            {"name": "C", "components": [{"type": "Probe", "fields": {"label": "c"}}]}
        ]})");
        t.frames(2);
        t.journal().take();
        auto* stopper = t.scene().find_named("S")->get<Stopper>();
        stopper->what = what;
        stopper->target = t.scene().find_named("B")->ref();
        t.frames(1);
        EXPECT_EQ(t.journal().take(), (Events{"b:disable", "c:update"}))
            << "case " << static_cast<int>(what);
    }
}

// Systems that hear some of the frame's phases, telling which they heard.
struct Simulating : EngineSystem {
    // The list is held by reference, so it must outlive the system; several systems write to one
    // list to show how their calls interleave.
    Simulating(Events& into, std::string label) : heard(into), name(std::move(label)) {}
    void simulate(float) override { heard.push_back(name + ":simulate"); }
    Events& heard;
    std::string name;
};
struct Presenting : EngineSystem {
    Presenting(Events& into, std::string label) : heard(into), name(std::move(label)) {}
    void late_update() override { heard.push_back(name + ":late"); }
    void present() override { heard.push_back(name + ":present"); }
    Events& heard;
    std::string name;
};
// Adds simulate to the two phases it inherits, so one system takes part in all three.
struct Everywhere : Presenting {
    using Presenting::Presenting;
    void simulate(float) override { heard.push_back(name + ":simulate"); }
};

// Each system hears only the phases it has work in, in the order the systems joined; one
// that joins between frames hears every phase of the next frame, one that leaves none.
TEST_F(LifecycleTest, SystemsHearTheirPhasesInTheOrderTheyJoined) {
    Events heard;
    Simulating a(heard, "a");
    Presenting b(heard, "b");
    Everywhere c(heard, "c");
    t.engine().add_system(&a);
    t.engine().add_system(&b);
    t.frames(2);
    // The order runs phase by phase, not system by system: all simulate calls, then late updates,
    // then presents. Within a phase the order of joining decides.
    EXPECT_EQ(heard,
              (Events{"a:simulate", "b:late", "b:present", "a:simulate", "b:late", "b:present"}));
    heard.clear();
    t.engine().add_system(&c);
    t.frames(1);
    EXPECT_EQ(heard,
              (Events{"a:simulate", "c:simulate", "b:late", "c:late", "b:present", "c:present"}));
    heard.clear();
    t.engine().remove_system(&a);
    t.frames(1);
    EXPECT_EQ(heard, (Events{"c:simulate", "b:late", "c:late", "b:present", "c:present"}));
    // The engine was given pointers to locals of this test, and the fixture's engine outlives
    // them, so they are taken out before they go.
    t.engine().remove_system(&b);
    t.engine().remove_system(&c);
}

TEST_F(LifecycleTest, SceneLoadEndsTheOldSceneBeforeTheNewOneIsCreated) {
    t.write_scene("first", R"({"format": 1, "objects": [
        {"name": "Old", "components": [{"type": "Probe", "fields": {"label": "old"}}]}]})");
    t.write_scene("second", R"({"format": 1, "objects": [
        {"name": "New", "components": [{"type": "Probe", "fields": {"label": "new"}}]}]})");
    // The result is false when the load succeeds; stopping here on failure keeps the later lists
    // from being compared without a first scene.
    ASSERT_FALSE(t.engine().load_scene_now("first"));
    t.frames(1);
    t.journal().take();

    // The request takes effect after the updates of the next frame, so old has one more update.
    // The new scene is created and enabled in that same frame but starts in the one after.
    t.engine().load_scene("second");
    t.frames(1);
    EXPECT_EQ(t.journal().take(),
              (Events{"old:update", "old:disable", "old:destroy", "new:create", "new:enable"}));
    t.frames(1);
    EXPECT_EQ(t.journal().take(), (Events{"new:start", "new:update"}));
    EXPECT_EQ(t.engine().scene_name(), "second");
}

}  // namespace
}  // namespace curbside::test
