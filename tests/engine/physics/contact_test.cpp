// Contact events: enter, stay and exit for triggers, enter and exit for collisions, heard on
// both sides, with child colliders reporting themselves, and pairs that end when a side goes.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "engine/physics/physics_fixture.h"

namespace curbside::test {
namespace {

// Drops, throws and slides small scenes of colliders and compares the contact events that their
// components hear with the expected ones. A scene is loaded as JSON text, frames are stepped, and
// logging components append a line per event to one shared journal. Taking the journal also
// empties it, so a test takes it once to discard the settling phase and again to see just what
// followed. Custom component types have to be registered before the scene that names them is
// loaded. Positions and run times are chosen together, so changing one usually means working out
// the other again.
std::string scene(const std::string& objects) {
    return std::string(R"({"format": 1, "objects": [)") + kGround + "," + objects + "]}";
}

// The zone reaches from y = 2.5 to 3.5, well clear of the ground, so a body dropped from y = 6
// passes right through it before landing.
constexpr const char* kZone = R"(
    {"name": "Zone", "position": [0, 3, 0],
     "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 4]}},
                    {"type": "ContactLog", "fields": {"label": "zone"}}]})";

TEST_F(PhysicsTest, ABallFallingThroughATriggerEntersOnceStaysAndLeavesOnce) {
    t.load_inline(scene(std::string(kZone) + R"(,
        {"name": "Ball", "position": [0, 6, 0],
         "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "fields": {"radius": 0.2}},
                        {"type": "ContactLog", "fields": {"label": "ball"}}]})"));
    std::vector<std::string> zone;
    std::vector<std::string> all;
    int stays_while_inside = 0;
    // Stepping one frame at a time lets each stay event be matched with the ball's height in that
    // same frame. The ball needs about 1.1 s to reach the ground, so 180 frames also cover the
    // landing.
    for (int frame = 0; frame < 180; ++frame) {
        t.frames(1);
        for (const std::string& e : t.journal().take()) {
            all.push_back(e);
            if (e == "zone:trigger_stay:Ball/Ball") {
                // Contacts are found at the start of a step, so allow a step's fall.
                float y = named("Ball").position().y;
                // With radius 0.2 the ball overlaps the zone while its centre is between 2.3 and
                // 3.7. It leaves at about 8.5 m/s, or 0.14 m in a sixtieth of a second, which the
                // lower limit of 2.1 leaves room for.
                stays_while_inside += (y > 2.1f && y < 3.7f) ? 1 : 0;
            }
        }
    }
    EXPECT_EQ(count(all, "zone:trigger_enter:Ball/Ball"), 1);
    EXPECT_EQ(count(all, "zone:trigger_exit:Ball/Ball"), 1);
    EXPECT_EQ(count(all, "ball:trigger_enter:Zone/Zone"), 1) << "both sides hear";
    EXPECT_EQ(count(all, "ball:trigger_exit:Zone/Zone"), 1);
    long stays = count(all, "zone:trigger_stay:Ball/Ball");
    // Crossing the zone takes about 0.18 s, roughly eleven frames at 60 a second, so three is a
    // loose lower limit.
    EXPECT_GE(stays, 3);
    EXPECT_EQ(stays, stays_while_inside) << "stays only while the ball is inside";
    // Gives the position of an event in the journal, or the size of the list if it is missing; the
    // counts above have already shown that each event compared here is present.
    auto first = [&](const std::string& e) {
        return std::find(all.begin(), all.end(), e) - all.begin();
    };
    EXPECT_LT(first("zone:trigger_enter:Ball/Ball"), first("zone:trigger_stay:Ball/Ball"));
    EXPECT_LT(first("zone:trigger_stay:Ball/Ball"), first("zone:trigger_exit:Ball/Ball"));
    EXPECT_EQ(count(all, "ball:enter:Ground/Ground"), 1) << "then it lands";
    EXPECT_NEAR(named("Ball").position().y, 0.2f, 0.02f) << "the trigger never pushed it";
}

// Components that act on one kind of contact each and leave the other hooks as they are.
class OneHook : public Component {
  protected:
    // Writes the kind without any names, so the lines of one kind are identical and can be counted
    // by comparing whole lines. The engine must have the journal service.
    void note(const char* what) {
        engine().service<Journal>()->events.push_back(std::string("one:") + what);
    }
};
class OnEnter : public OneHook {
    void on_collision_enter(const Contact&) override { note("enter"); }
};
class OnExit : public OneHook {
    void on_collision_exit(const Contact&) override { note("exit"); }
};
class OnTriggerEnter : public OneHook {
    void on_trigger_enter(const Contact&) override { note("trigger_enter"); }
};
class OnTriggerStay : public OneHook {
    void on_trigger_stay(const Contact&) override { note("trigger_stay"); }
};
class OnTriggerExit : public OneHook {
    void on_trigger_exit(const Contact&) override { note("trigger_exit"); }
};

TEST_F(PhysicsTest, AComponentActingOnOneKindOfContactHearsEveryContactOfThatKind) {
    // The scene text refers to these types by name, so they are registered before it is loaded.
    auto& registry = t.engine().components();
    registry.add<OnEnter>("OnEnter");
    registry.add<OnExit>("OnExit");
    registry.add<OnTriggerEnter>("OnTriggerEnter");
    registry.add<OnTriggerStay>("OnTriggerStay");
    registry.add<OnTriggerExit>("OnTriggerExit");
    // The ball falls through the zone, lands, and is thrown up off the ground: every kind
    // comes after the others have each reached the hooks left as they are.
    t.load_inline(scene(std::string(kZone) + R"(,
        {"name": "Ball", "position": [0, 6, 0],
         "components": [{"type": "OnTriggerStay"}, {"type": "OnExit"}, {"type": "OnEnter"},
                        {"type": "Rigidbody"}, {"type": "SphereCollider", "fields": {"radius": 0.2}},
                        {"type": "OnTriggerExit"}, {"type": "OnTriggerEnter"},
                        {"type": "ContactLog", "fields": {"label": "ball"}}]})"));
    t.seconds(3);
    // At 3 m/s the ball rises about 0.46 m in 0.3 s, enough to leave the ground but far below the
    // zone. Sending it down again then adds a second landing, so enter is counted more than once.
    named("Ball").get<Rigidbody>()->set_velocity({0, 3, 0});
    t.seconds(0.3);
    named("Ball").get<Rigidbody>()->set_velocity({0, -3, 0});
    t.seconds(1);
    std::vector<std::string> events = t.journal().take();
    for (const char* kind : {"enter", "exit", "trigger_enter", "trigger_stay", "trigger_exit"}) {
        long heard = std::count_if(events.begin(), events.end(), [&](const std::string& e) {
            // Searching backwards from position 0 tests for a prefix. The ball's own log is the
            // reference count here, because it overrides all five hooks.
            return e.rfind(std::string("ball:") + kind + ":", 0) == 0;
        });
        // Without this check, a kind that never occurred would pass the comparison below as 0
        // equal to 0.
        EXPECT_GT(heard, 0) << kind;
        EXPECT_EQ(count(events, std::string("one:") + kind), heard) << kind;
    }
}

TEST_F(PhysicsTest, TwoBodiesHearEnterAndExitOnBothSides) {
    t.load_inline(scene(R"(
        {"name": "Lower", "position": [0, 0.5, 0],
         "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"},
                        {"type": "ContactLog", "fields": {"label": "lower"}}]},
        {"name": "Upper", "position": [0, 2.5, 0],
         "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"},
                        {"type": "ContactLog", "fields": {"label": "upper"}}]})"));
    // The upper box starts with its bottom at y = 2 and falls 1 m onto the lower one, so two
    // seconds leave time to land and settle.
    t.seconds(2);
    auto events = t.journal().take();
    EXPECT_EQ(count(events, "lower:enter:Upper/Upper"), 1);
    EXPECT_EQ(count(events, "upper:enter:Lower/Lower"), 1);
    EXPECT_EQ(count(events, "lower:enter:Ground/Ground"), 1);
    EXPECT_EQ(count(events, "ground:enter:Lower/Lower"), 1);
    EXPECT_EQ(count(events, "lower:exit:Upper/Upper"), 0) << "resting is not leaving";
    EXPECT_EQ(count(events, "ground:enter:Upper/Upper"), 0);

    // Thrown at 6 m/s, the box is still rising after half a second, about 1.8 m up. It cannot land
    // again within the run, which is why the whole journal can be compared with just two lines.
    named("Upper").get<Rigidbody>()->set_velocity({0, 6, 0});
    t.seconds(0.5);
    events = t.journal().take();
    EXPECT_EQ(events,
              (std::vector<std::string>{"lower:exit:Upper/Upper", "upper:exit:Lower/Lower"}));
}

// Keeps the first collision a side hears.
class FirstHit : public Component {
  public:
    std::optional<Contact> hit;

  protected:
    void on_collision_enter(const Contact& c) override {
        // Later hits are ignored, since a small bounce would otherwise replace the landing speed
        // with a much lower one.
        if (!hit) {
            hit = c;
        }
    }
};

TEST_F(PhysicsTest, ALandingCarriesItsPointNormalAndSpeedToBothSides) {
    // A body of one collider, and one of two side by side (a compound, whose pairs are found
    // point by point), each dropped flat from 2.5 m onto the ground.
    t.engine().components().add<FirstHit>("FirstHit");
    // The collider sits either on the body itself or on its children; the two strings are pasted
    // into the scene text, and the unused one stays empty.
    struct Case {
        const char* name;
        const char* colliders;
        const char* children;
    };
    const Case cases[] = {
        {"Box", R"(, {"type": "BoxCollider"})", "[]"},
        {"Pair", "", R"([
            {"name": "Left", "position": [-0.6, 0, 0],
             "components": [{"type": "BoxCollider"}]},
            {"name": "Right", "position": [0.6, 0, 0],
             "components": [{"type": "BoxCollider"}]}])"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        t.load_inline(std::string(R"({"format": 1, "objects": [
            {"name": "Ground", "position": [0, -0.5, 0],
             "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}},
                            {"type": "FirstHit"}]},
            {"name": ")") +
                      c.name +
                      R"(", "position": [0, 3, 0],
             "components": [{"type": "Rigidbody"}, {"type": "FirstHit"})" +
                      c.colliders + R"(], "children": )" + c.children + "}]}");
        // Falling 2.5 m takes about 0.71 s, so the landing lies well inside this run.
        t.seconds(1.5);
        const std::optional<Contact>& body = named(c.name).get<FirstHit>()->hit;
        const std::optional<Contact>& ground = named("Ground").get<FirstHit>()->hit;
        // Stops before the optionals are read if either side heard no collision.
        ASSERT_TRUE(body && ground);
        EXPECT_EQ(body->other, &named("Ground"));
        EXPECT_EQ(ground->other, &named(c.name));
        // The normal points from the other side towards the one that hears.
        EXPECT_NEAR(body->normal.y, 1, 1e-3f);
        // Each side gets the normal seen from its own position, so the ground's is the body's
        // turned round.
        EXPECT_NEAR(ground->normal.y, -1, 1e-3f);
        EXPECT_EQ(body->point, ground->point);
        // At about 7 m/s a body moves 0.12 m in a sixtieth of a second, so the point may lie that
        // far from the surface when the contact is found.
        EXPECT_NEAR(body->point.y, 0, 0.15f) << "where the bottom meets the ground";
        // The pair's boxes are 1 m wide and centred at -0.6 and 0.6, so they reach out to 1.1; the
        // single box stays within 0.5.
        EXPECT_LE(std::fabs(body->point.x), 1.1f);
        EXPECT_LE(std::fabs(body->point.z), 0.5f);
        // Speed after a free fall is the square root of 2gh: 2 * 9.81 * 2.5 = 49.05, which gives
        // about 7.0 m/s. The tolerance covers falling in discrete steps.
        float fall = std::sqrt(2 * 9.81f * 2.5f);
        EXPECT_NEAR(body->relative_speed, fall, 0.5f);
        EXPECT_EQ(ground->relative_speed, body->relative_speed);
    }
}

TEST_F(PhysicsTest, AChildColliderTaggedOnItsOwnIsReportedAsItself) {
    t.load_inline(scene(std::string(kZone) + R"(,
        {"name": "Car", "tag": "Player", "position": [0, 6, 0],
         "components": [{"type": "Rigidbody"}, {"type": "ContactLog", "fields": {"label": "car"}}],
         "children": [
            {"name": "Chassis", "tag": "Chassis",
             "components": [{"type": "BoxCollider", "fields": {"size": [1, 0.5, 2]}},
                            {"type": "ContactLog", "fields": {"label": "chassis"}}]},
            {"name": "Roof", "position": [0, 0.5, 0],
             "components": [{"type": "BoxCollider", "fields": {"size": [0.8, 0.5, 1]}}]}]})"));
    // The chassis bottom starts at y = 5.75 and needs about 1.08 s to reach the ground, so the run
    // ends shortly after landing.
    t.seconds(1.2);
    auto events = t.journal().take();
    // The name before the slash is the object that carries the body, the one after it the object
    // that carries the collider.
    EXPECT_EQ(count(events, "zone:trigger_enter:Car/Chassis"), 1);
    EXPECT_EQ(count(events, "zone:trigger_enter:Car/Roof"), 1);
    EXPECT_EQ(count(events, "chassis:trigger_enter:Zone/Zone"), 1) << "the collider's object hears";
    // The car's log writes the same line for its chassis and its roof, because the line names the
    // other side and the zone has a single collider.
    EXPECT_EQ(count(events, "car:trigger_enter:Zone/Zone"), 2)
        << "so does the body's, per collider";
    EXPECT_EQ(count(events, "ground:enter:Car/Chassis"), 1);
    // The roof's underside is half a metre above the chassis bottom, so it stays clear when the
    // car lands flat.
    EXPECT_EQ(count(events, "ground:enter:Car/Roof"), 0);
}

TEST_F(PhysicsTest, ATriggerRidingOnABodyMovesWithIt) {
    t.load_inline(scene(R"(
        {"name": "Marker", "position": [0, 0.5, 6],
         "components": [{"type": "BoxCollider", "fields": {"size": [2, 1, 1]}},
                        {"type": "ContactLog", "fields": {"label": "marker"}}]},
        {"name": "Cart", "position": [0, 0.5, 0],
         "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "fields": {"friction": 0}}],
         "children": [{"name": "Nose", "position": [0, 0, 1.5],
             "components": [{"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.4}},
                            {"type": "ContactLog", "fields": {"label": "nose"}}]}]})"));
    t.seconds(0.5);
    t.journal().take();
    // Without friction the cart keeps its 3 m/s and covers 4.5 m in the run. The nose's front goes
    // from z = 1.9 to 6.4, past the marker's face at 5.5, while the cart's own front stops at 5.0
    // and does not hit it.
    named("Cart").get<Rigidbody>()->set_velocity({0, 0, 3});
    t.seconds(1.5);
    auto events = t.journal().take();
    EXPECT_EQ(count(events, "marker:trigger_enter:Cart/Nose"), 1);
    EXPECT_EQ(count(events, "nose:trigger_enter:Marker/Marker"), 1);
    EXPECT_EQ(count(events, "nose:trigger_enter:Cart/Cart"), 0) << "never with its own body";
}

// The reach box spans y = -0.5 to 1.5, so it overlaps the ground in both cases and the
// sensesStatic field alone decides whether that is reported.
TEST_F(PhysicsTest, ATriggerOnABodyMeetsStaticCollidersOnlyWhenItSensesThem) {
    struct Case {
        const char* senses;
        long ground_stays;
    };
    for (const Case& c : {Case{"true", 1}, Case{"false", 0}}) {
        SCOPED_TRACE(c.senses);
        t.load_inline(scene(std::string(R"(
            {"name": "Post", "position": [0, 0.5, 0],
             "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}},
                            {"type": "BoxCollider", "fields": {"size": [0.2, 1, 0.2]}}],
             "children": [{"name": "Reach", "position": [0, 0, 0],
                 "components": [{"type": "BoxCollider", "fields": {"isTrigger": true,
                                 "size": [4, 2, 4], "sensesStatic": )") +
                            c.senses + R"(}},
                                {"type": "ContactLog", "fields": {"label": "reach"}}]}]},
            {"name": "Ball", "position": [1, 0.3, 0],
             "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "fields": {"radius": 0.3}}]})"));
        t.seconds(0.5);
        // Discards the enter events and the stays of the settling phase, so the single frame that
        // follows yields at most one stay per pair.
        t.journal().take();
        t.frames(1);
        auto events = t.journal().take();
        EXPECT_EQ(count(events, "reach:trigger_stay:Ground/Ground"), c.ground_stays);
        // The ball lies inside the box in both cases; its stay shows that the trigger works even
        // where the ground is expected to be silent.
        EXPECT_EQ(count(events, "reach:trigger_stay:Ball/Ball"), 1) << "moving things always";
    }
}

TEST_F(PhysicsTest, APairEndsWhenOneSideGoesAway) {
    t.load_inline(scene(std::string(R"(
        {"name": "Zone", "position": [0, 0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 4]}},
                        {"type": "ContactLog", "fields": {"label": "zone"}}]},
        {"name": "Ball", "position": [0, 0.3, 0],
         "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "fields": {"radius": 0.3}},
                        {"type": "ContactLog", "fields": {"label": "ball"}}]},
        {"name": "Cube", "position": [1, 0.3, 0],
         "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "fields": {"radius": 0.3}},
                        {"type": "ContactLog", "fields": {"label": "cube"}}]})")));
    // Ball and cube come to rest inside the zone, 1 m apart with radius 0.3, so they do not touch
    // and each has separate pairs with the zone and the ground.
    t.seconds(0.5);
    t.journal().take();

    // Deactivated: the zone hears the exit; the ball, switched off, hears nothing.
    named("Ball").set_active(false);
    t.frames(1);
    auto events = t.journal().take();
    EXPECT_EQ(count(events, "zone:trigger_exit:Ball/Ball"), 1);
    // The frame that reports the exit must not also report a stay for the same pair.
    EXPECT_EQ(count(events, "zone:trigger_stay:Ball/Ball"), 0);
    EXPECT_EQ(count(events, "ground:exit:Ball/Ball"), 1);
    // The cube is left alone, so its stay shows that ending one pair does not disturb the zone's
    // others.
    EXPECT_EQ(count(events, "zone:trigger_stay:Cube/Cube"), 1);
    for (const std::string& e : events) {
        EXPECT_NE(e.rfind("ball:", 0), 0u) << e;
    }

    // Back again: a fresh enter. (An inactive object is not found by name.)
    for (Object* o : t.scene().objects()) {
        // Walks the full object list, which includes inactive objects.
        if (o->name() == "Ball") {
            o->set_active(true);
        }
    }
    t.frames(1);
    events = t.journal().take();
    EXPECT_EQ(count(events, "zone:trigger_enter:Ball/Ball"), 1);

    // Destroyed at the end of this frame: it is gone before the exit would go out, so nobody
    // hears of it again.
    t.scene().destroy_deferred(&named("Cube"));
    t.frames(1);
    EXPECT_EQ(count(t.journal().take(), "zone:trigger_stay:Cube/Cube"), 1) << "still there";
    t.frames(2);
    events = t.journal().take();
    EXPECT_EQ(count(events, "zone:trigger_exit:Cube/Cube"), 0);
    EXPECT_EQ(count(events, "zone:trigger_stay:Cube/Cube"), 0);
    // Two frames give two stays, so the zone is still reporting and the missing cube lines are not
    // just silence.
    EXPECT_EQ(count(events, "zone:trigger_stay:Ball/Ball"), 2);
}

// Switches its own object off when the car's collider touches it, as a boarding passenger does.
class VanishOnContact : public Component {
  protected:
    // Deactivates the object from inside the callback, while the events of that same contact are
    // still being handed out.
    void on_collision_enter(const Contact&) override { object().set_active(false); }
};

TEST_F(PhysicsTest, ASideThatLeavesDuringItsOwnEnterLeavesTheOtherAnExit) {
    t.engine().components().add<VanishOnContact>("VanishOnContact");
    t.load_inline(scene(R"(
        {"name": "Box", "position": [0, 3, 0],
         "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}, {"type": "VanishOnContact"},
                        {"type": "ContactLog", "fields": {"label": "box"}}]})"));
    t.seconds(2);
    auto events = t.journal().take();
    // The ground hears a normal enter even though the box disappears during the same contact, and
    // the exit then closes that pair on the ground's side.
    EXPECT_EQ(count(events, "ground:enter:Box/Box"), 1);
    EXPECT_EQ(count(events, "ground:exit:Box/Box"), 1);
    // VanishOnContact is listed ahead of the log on the box, so the object is already inactive
    // when the log would have been called.
    EXPECT_EQ(count(events, "box:enter:Ground/Ground"), 0) << "switched off before its turn";
}

TEST_F(PhysicsTest, ATriggerMovedOnAStandingBodyIsPlacedWhereItWasMoved) {
    // The trigger rides on a kinematic cart that stays put, or on a body that has no solid
    // collider (so no body in the world), there from the start or switched on later; code
    // slides each trigger onto a marker.
    struct Case {
        // Serves both as the object's name in the scene and as the first half of the name expected
        // in the marker's log.
        const char* body;
        const char* solid;
        bool switched_on;
    };
    for (const Case& c : {Case{"Cart", R"(, {"type": "BoxCollider"})", false},
                          Case{"Ghost", "", false}, Case{"Ghost", "", true}}) {
        SCOPED_TRACE(std::string(c.body) + (c.switched_on ? ", switched on" : ""));
        t.load_inline(scene(std::string(R"(
            {"name": "Marker", "position": [0, 3, 6],
             "components": [{"type": "BoxCollider"},
                            {"type": "ContactLog", "fields": {"label": "marker"}}]},
            {"name": ")") + c.body +
                            R"(", "position": [0, 3, 0],
             "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}})" +
                            c.solid + R"(],
             "children": [{"name": "Nose", "position": [0, 0, 1.5], "active": )" +
                            (c.switched_on ? "false" : "true") + R"(,
                 "components": [{"type": "SphereCollider",
                                 "fields": {"isTrigger": true, "radius": 0.4}}]}]})"));
        t.frames(3);
        // The last case starts with an inactive nose, and an earlier case uses the same name, so
        // the lookup has to see inactive objects and take the latest.
        Object* nose = newest_named("Nose");
        ASSERT_NE(nose, nullptr);
        if (c.switched_on) {
            // Switching on after three frames brings the trigger into a world that is already
            // running, instead of building it with the scene.
            nose->set_active(true);
            t.frames(3);
        }
        // The sphere reaches z = 1.9 at most and the marker begins at 5.5, so no enter is due yet.
        // Taking the journal here also clears it for the count after the move.
        EXPECT_EQ(
            count(t.journal().take(), std::string("marker:trigger_enter:") + c.body + "/Nose"), 0);
        // The parent stays at z = 0, so the sphere now spans z = 5.1 to 5.9 and overlaps the
        // marker. Nothing but the child's local position changes, so the trigger has to follow
        // that without any movement of the body.
        nose->set_local_position({0, 0, 5.5f});
        t.frames(3);
        EXPECT_EQ(
            count(t.journal().take(), std::string("marker:trigger_enter:") + c.body + "/Nose"), 1);
    }
}

}  // namespace
}  // namespace curbside::test
