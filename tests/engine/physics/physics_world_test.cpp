// The physics world: bodies come to rest where they should, compound bodies move as one,
// objects moved by code move their bodies, the kinematic switch freezes, and a time scale of 0
// stops everything.
#include <gtest/gtest.h>

#include "engine/physics/physics_fixture.h"

namespace curbside::test {
namespace {

// Scenes written as JSON text are loaded into a running engine, advanced by frames or seconds at
// 60 frames a second, and then judged by object positions, ray casts, the world's counters or the
// contact journal. Each test loads its own scene, so none depends on another's leftovers. Moves
// made by code generally need a frame before the world is asked about them. scene() puts kGround
// first and a comma after it, so its argument must name at least one object and must not begin
// with a comma.
std::string scene(const std::string& objects) {
    return std::string(R"({"format": 1, "objects": [)") + kGround + "," + objects + "]}";
}

TEST_F(PhysicsTest, ADroppedBoxComesToRestOnTheGround) {
    t.load_inline(scene(R"(
        {"name": "Box", "position": [0, 3, 0], "rotation": [0, 30, 0],
         "components": [{"type": "Rigidbody", "fields": {"mass": 2}},
                        {"type": "BoxCollider", "fields": {"size": [1, 1, 1]}}]},
        {"name": "Ball", "position": [3, 2, 0],
         "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "fields": {"radius": 0.25}}]},
        {"name": "Post", "position": [-3, 4, 0],
         "components": [{"type": "Rigidbody"},
                        {"type": "CapsuleCollider", "fields": {"radius": 0.3, "height": 2, "direction": 0}}]},
        {"name": "Drum", "position": [6, 4, 0], "scale": [2, 2, 2],
         "components": [{"type": "Rigidbody"},
                        {"type": "CylinderCollider", "fields": {"radius": 0.5, "height": 1}}]}
    )"));
    // Every object starts above the ground, so this must cover the fall and the settling; the
    // heights below hold only at rest.
    t.seconds(3);
    EXPECT_NEAR(named("Box").position().y, 0.5f, 0.02f);
    EXPECT_NEAR(named("Box").rotation().yaw_degrees(), 30.0f, 1.0f) << "it fell straight";
    EXPECT_NEAR(named("Ball").position().y, 0.25f, 0.02f);
    // The resting height tells the capsule's axis: lying along X its centre is one radius up, 0.3,
    // while standing on end it would be half its height up, 1.0.
    EXPECT_NEAR(named("Post").position().y, 0.3f, 0.02f) << "a capsule lying along X";
    // Height 1 times scale 2 gives a drum 2 m tall, so its centre rests at 1.0; an unscaled shape
    // would rest at 0.5.
    EXPECT_NEAR(named("Drum").position().y, 1.0f, 0.02f) << "scale doubles the drum";
    EXPECT_NEAR(named("Box").get<Rigidbody>()->velocity().length(), 0.0f, 0.01f);
}

TEST_F(PhysicsTest, CollidersOnChildrenFormOneBody) {
    // A dumbbell: two balls on child objects, one body at the parent.
    t.load_inline(scene(R"(
        {"name": "Dumbbell", "position": [0, 2, 0],
         "components": [{"type": "Rigidbody"}],
         "children": [
            {"name": "Left", "position": [-1, 0, 0],
             "components": [{"type": "SphereCollider", "fields": {"radius": 0.3}}]},
            {"name": "Right", "position": [1, 0, 0],
             "components": [{"type": "SphereCollider", "fields": {"radius": 0.3}}]}]}
    )"));
    t.seconds(2);
    Object& bell = named("Dumbbell");
    // Both balls sit level with the parent, so the parent's own origin comes to rest one ball
    // radius above the ground.
    EXPECT_NEAR(bell.position().y, 0.3f, 0.02f);
    // The tolerance is tight because the children are rigidly placed at -1 and +1 in one body;
    // balls simulated separately could roll apart.
    EXPECT_NEAR(distance(named("Left").position(), named("Right").position()), 2.0f, 1e-3f);
    EXPECT_EQ(named("Left").get<SphereCollider>()->attached_rigidbody(), bell.get<Rigidbody>());
    // Had each ball become a body of its own, the count would be 3.
    EXPECT_EQ(world().bullet_object_count(), 2u) << "the ground and one body";
}

TEST_F(PhysicsTest, AStaticObjectMovedByCodeCarriesWhatRestsOnIt) {
    t.load_inline(scene(R"(
        {"name": "Lift", "position": [5, 0.25, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [3, 0.5, 3]}}]},
        {"name": "Crate", "position": [5, 1, 0],
         "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}
    )"));
    t.seconds(1);
    // The lift's top is at 0.25 + 0.25 = 0.5 and the crate's half height is 0.5, so it must stand
    // at 1.0 before the ride means anything.
    ASSERT_NEAR(named("Crate").position().y, 1.0f, 0.02f);
    Object& lift = named("Lift");
    for (int frame = 0; frame < 120; ++frame) {  // up 2 m in 2 s
        // The lift has no Rigidbody, so this call alone moves it: 120 frames of 1/60 m take the
        // crate from 1 to 3.
        lift.translate({0, 1.0f / 60, 0});
        t.frames(1);
    }
    t.seconds(0.5);
    EXPECT_NEAR(named("Crate").position().y, 3.0f, 0.05f);
    // The crate must ride up without being pushed off sideways by a collider that jumps a little
    // each frame.
    EXPECT_NEAR(named("Crate").position().x, 5.0f, 0.05f);
}

// The world hears of a collider's moves through its object: a parent moved twice in a frame,
// with nothing reading the child in between, still moves the child's collider, and an object
// that keeps one of its two colliders keeps being followed.
TEST_F(PhysicsTest, StaticCollidersFollowEveryMoveOfTheirParents) {
    t.load_inline(scene(R"(
        {"name": "Rig", "position": [5, 0, 0],
         "children": [{"name": "Deck", "position": [0, 0.25, 0],
                       "components": [{"type": "BoxCollider", "fields": {"size": [3, 0.5, 3]}},
                                      {"type": "SphereCollider", "fields": {"radius": 0.1}}]}]},
        {"name": "Crate", "position": [5, 1, 0],
         "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}
    )"));
    t.seconds(1);
    ASSERT_NEAR(named("Crate").position().y, 1.0f, 0.02f);
    Object& rig = named("Rig");
    for (int frame = 0; frame < 60; ++frame) {  // up 1 m in 1 s, in two moves a frame
        rig.translate({0, 0.5f / 60, 0});
        // The second move must count as well: 60 frames of 2 x 0.5/60 m lift the crate from 1 to
        // 2, whereas losing one move a frame would leave it at 1.5.
        rig.translate({0, 0.5f / 60, 0});
        t.frames(1);
    }
    t.seconds(0.5);
    EXPECT_NEAR(named("Crate").position().y, 2.0f, 0.05f);
    // The small sphere lies wholly inside the box, so it never carried the crate; switching it off
    // only tests that the object is still followed for its other collider.
    named("Deck").get<SphereCollider>()->set_enabled(false);
    for (int frame = 0; frame < 60; ++frame) {
        rig.translate({0, 1.0f / 60, 0});
        t.frames(1);
    }
    t.seconds(0.5);
    EXPECT_NEAR(named("Crate").position().y, 3.0f, 0.05f) << "the box collider still follows";
}

// A ray cast again and again, with its memory of the ground it met, answers as raycast()
// does while the ground under it moves, goes away and comes back.
TEST_F(PhysicsTest, ARememberedGroundRayAnswersAsARaycast) {
    t.load_inline(scene(R"(
        {"name": "Slab", "position": [30, 0, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [10, 1, 10]}}]},
        {"name": "Zone", "position": [60, 0, 0],
         "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 4, 4]}}]}
    )"));
    t.frames(1);
    // One memory serves all the casts below, so each starts from whatever the previous one left in
    // it. That makes the order of the checks part of the test.
    PhysicsWorld::RayMemory memory;
    auto agrees = [&](Vec3 from, const char* where) {
        bool hit = world().ray_hits_solid(from, {0, -1, 0}, 60, memory);
        // Comparing with raycast() catches a stale memory, and the returned answer is checked
        // again by the caller, so both calls being wrong in the same way would still fail.
        EXPECT_EQ(hit, world().raycast(from, {0, -1, 0}, 60).has_value()) << where;
        return hit;
    };
    EXPECT_TRUE(agrees({0, 2, 0}, "over the ground"));
    EXPECT_TRUE(agrees({10, 2, 0}, "on the same ground further on"));
    // The ground does not reach out to x = 30, so only the slab can answer here; the misses
    // further down rely on that.
    EXPECT_TRUE(agrees({30, 2, 0}, "over the slab"));
    EXPECT_FALSE(agrees({60, 2, 0}, "over a trigger only"));
    EXPECT_TRUE(agrees({30, 2, 0}, "back over the slab"));
    // The slab is 10 m deep, so 20 m along z takes it to 15..25, well clear of a ray at z = 0.
    named("Slab").translate({0, 0, 20});
    t.frames(1);
    EXPECT_FALSE(agrees({30, 2, 0}, "the slab moved away"));
    named("Slab").translate({0, 0, -20});
    t.frames(1);
    EXPECT_TRUE(agrees({30, 2, 0}, "the slab back"));
    named("Slab").set_active(false);
    // No frame runs after the switch, here or for the ground below: turning an object off or on
    // must reach the remembered ray at once.
    EXPECT_FALSE(agrees({30, 2, 0}, "the slab gone"));
    Object& ground = named("Ground");
    ground.set_active(false);
    EXPECT_FALSE(agrees({0, 2, 0}, "the ground gone"));
    ground.set_active(true);
    EXPECT_TRUE(agrees({0, 2, 0}, "the ground back"));
    // The ground was just remembered, but it now lies behind the ray's start, so the memory must
    // not count it as a hit.
    EXPECT_FALSE(agrees({0, -2, 0}, "under the ground"));
}

TEST_F(PhysicsTest, ADynamicObjectPlacedByCodeJumpsThere) {
    t.load_inline(scene(R"(
        {"name": "Box", "position": [0, 0.5, 0],
         "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}
    )"));
    t.seconds(1);
    named("Box").set_position({4, 2.5f, -3});
    t.frames(1);
    // Only x and z are checked closely, because the box is already falling again and its height
    // has begun to change.
    EXPECT_NEAR(named("Box").position().x, 4.0f, 1e-3f);
    EXPECT_NEAR(named("Box").position().z, -3.0f, 1e-3f);
    t.seconds(2);
    EXPECT_NEAR(named("Box").position().y, 0.5f, 0.02f) << "it falls from where it was put";
}

TEST_F(PhysicsTest, TheKinematicSwitchFreezesABodyWhereItStands) {
    t.load_inline(scene(R"(
        {"name": "Puck", "position": [0, 0.5, 0],
         "components": [{"type": "Rigidbody"}, {"type": "BoxCollider", "fields": {"friction": 0}}]}
    )"));
    t.seconds(0.5);
    Rigidbody& puck = *named("Puck").get<Rigidbody>();
    // With friction 0 the puck keeps its speed: 5 m/s for half a second is about 2.5 m, well past
    // the 1 m asked for below.
    puck.set_velocity({5, 0, 0});
    t.seconds(0.5);
    ASSERT_GT(named("Puck").position().x, 1.0f);

    puck.set_kinematic(true);
    Vec3 frozen = named("Puck").position();
    // The force must be dropped, not saved up: the last check of the test would also show it if it
    // were released when the body turns dynamic again.
    puck.add_force({1000, 0, 0});
    t.seconds(2);
    // Exact equality is meant, since a frozen body is not simulated and should not drift even by
    // rounding.
    EXPECT_EQ(named("Puck").position(), frozen);
    EXPECT_EQ(puck.velocity(), Vec3{});
    EXPECT_TRUE(puck.is_kinematic());

    // Code may still move a frozen body, and a dynamic one moves again from rest.
    named("Puck").set_position({0, 3, 0});
    t.frames(1);
    EXPECT_EQ(named("Puck").position(), (Vec3{0, 3, 0}));
    // Speed left from before the freeze would show clearly: 5 m/s for the 2 s below would carry
    // the puck some 10 m from x = 0.
    puck.set_kinematic(false);
    t.seconds(2);
    EXPECT_NEAR(named("Puck").position().y, 0.5f, 0.02f);
    EXPECT_NEAR(named("Puck").position().x, 0.0f, 0.01f) << "no speed is left from before";
}

TEST_F(PhysicsTest, TimeScaleZeroStopsMotionAndContacts) {
    t.load_inline(scene(R"(
        {"name": "Zone", "position": [0, 0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [4, 1, 4]}},
                        {"type": "ContactLog", "fields": {"label": "zone"}}]},
        {"name": "Ball", "position": [0, 4, 0],
         "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "fields": {"radius": 0.25}}]},
        {"name": "Box", "position": [3, 0.5, 0],
         "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}]}
    )"));
    // The ball must still be above the zone, whose top is at y = 1, so that its entry falls after
    // the pause.
    t.seconds(0.5);
    named("Box").get<Rigidbody>()->set_velocity({0, 0, 3});
    // Emptying the journal here makes the later take() hold only what happened during the pause.
    t.journal().take();
    t.engine().clock().set_time_scale(0);
    Vec3 ball = named("Ball").position();
    Vec3 box = named("Box").position();
    uint64_t steps = world().step_count();
    // Frames still run during this second; only game time stands still, so any motion or event
    // would come from the world itself.
    t.seconds(1);
    EXPECT_EQ(named("Ball").position(), ball);
    EXPECT_EQ(named("Box").position(), box);
    EXPECT_EQ(world().step_count(), steps);
    EXPECT_TRUE(t.journal().take().empty());

    t.engine().clock().set_time_scale(1);
    t.seconds(1);
    auto events = t.journal().take();
    // The ball enters once the clock runs again. The box spans x 2.5 to 3.5, outside the zone's
    // edge at 2, so it adds no events of its own.
    EXPECT_EQ(count(events, "zone:trigger_enter:Ball/Ball"), 1);
    EXPECT_GT(named("Box").position().z, box.z + 0.5f) << "it kept its speed through the pause";
}

TEST_F(PhysicsTest, HalfTimeScaleStepsEveryOtherFrameAndDrawsInBetween) {
    t.load_inline(scene(R"(
        {"name": "Box", "position": [0, 10, 0],
         "components": [{"type": "Rigidbody", "fields": {"useGravity": false}}, {"type": "BoxCollider"}]}
    )"));
    named("Box").get<Rigidbody>()->set_velocity({6, 0, 0});
    t.engine().clock().set_time_scale(0.5f);
    // Steps are counted from here because the world may already have stepped before this point.
    uint64_t steps = world().step_count();
    t.frames(60);
    // Each frame adds half a step of game time, so 60 frames make 30 steps, and 6 m/s x 30/60 s
    // gives the 3 m checked next.
    EXPECT_EQ(world().step_count() - steps, 30u);
    EXPECT_NEAR(named("Box").position().x, 3.0f, 0.01f) << "half a second of game time";
    t.frames(1);
    // The odd frame adds 1/120 s, too little for a step, yet the position read moves on by 6/120 =
    // 0.05 m. Positions read between steps are therefore smoothed and not the last stepped ones.
    EXPECT_NEAR(named("Box").position().x, 3.05f, 0.01f) << "drawn half-way to the next step";
}

TEST_F(PhysicsTest, ASceneLoadLeavesNothingInTheWorld) {
    t.load_inline(scene(R"(
        {"name": "Box", "position": [0, 2, 0],
         "components": [{"type": "Rigidbody"}, {"type": "BoxCollider"}],
         "children": [{"name": "Sensor", "components": [{"type": "SphereCollider", "fields": {"isTrigger": true}}]}]}
    )"));
    t.frames(2);
    // The ground, the box's body and the sensor: a trigger on a child is an object of its own in
    // the world and not part of the parent's solid shape.
    EXPECT_EQ(world().bullet_object_count(), 3u);
    // This scene is written out without scene(), since the ground it adds would keep the count
    // above 0.
    t.load_inline(R"({"format": 1, "objects": [{"name": "Empty"}]})");
    t.frames(1);
    EXPECT_EQ(world().bullet_object_count(), 0u);
}

TEST_F(PhysicsTest, RaycastsSeeSolidsAndSkipTriggersUnlessAsked) {
    t.load_inline(scene(R"(
        {"name": "Zone", "position": [0, 2, 0],
         "components": [{"type": "BoxCollider", "fields": {"isTrigger": true, "size": [2, 1, 2]}}]},
        {"name": "Car", "position": [0, 5, 0], "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}}],
         "children": [{"name": "Chassis", "components": [{"type": "BoxCollider"}]}]}
    )"));
    t.frames(1);
    auto hit = world().raycast({0, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &named("Car"));
    // The hit names two objects: the one that owns the body, and the child that carries the
    // collider.
    EXPECT_EQ(hit->collider, &named("Chassis"));
    // The chassis is 1 m tall around y = 5, so its top is at 5.5, and 10 - 5.5 = 4.5.
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    // Starting at y = 4, under the chassis, the ray passes through the zone at 1.5 to 2.5 before
    // it reaches the ground.
    hit = world().raycast({0, 4, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &named("Ground"));
    hit = world().raycast({0, 4, 0}, {0, -1, 0}, 20, true);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &named("Zone"));
    // The ray ends at 4 + 0.5 = 4.5, exactly the height of the chassis's underside, and this is
    // expected to count as a miss.
    EXPECT_FALSE(world().raycast({0, 4, 0}, {0, 1, 0}, 0.5f));
}

TEST_F(PhysicsTest, ACentreChangedByCodeOnABodysOwnObjectCountsAtItsNextMove) {
    // A kinematic car with its solid box and a trigger on its own object; code shifts both
    // centres without a refresh, then moves the car: its shape and its trigger go along.
    t.load_inline(scene(R"(
        {"name": "Car", "position": [0, 5, 0],
         "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}},
                        {"type": "BoxCollider"},
                        {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.5}}]},
        {"name": "Ball", "position": [4, 5, 0],
         "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}},
                        {"type": "SphereCollider", "fields": {"radius": 0.2}},
                        {"type": "ContactLog", "fields": {"label": "ball"}}]}
    )"));
    t.frames(2);
    Object& car = named("Car");
    car.get<BoxCollider>()->center = {-3, 0, 0};
    // The trigger now reaches from 3.1 to 4.1 along x and overlaps the ball, which begins at 3.8;
    // before the shift the two were far apart.
    car.get<SphereCollider>()->center = {3.6f, 0, 0};
    // A move of 1 cm is enough: it is the move, not its size, that makes the world take up the new
    // centres.
    car.set_position({0, 5.01f, 0});
    t.frames(2);
    auto hit = world().raycast({-3, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &car) << "the box moved with its centre";
    hit = world().raycast({0, 10, 0}, {0, -1, 0}, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object, &named("Ground")) << "nothing is left where the box was";
    EXPECT_EQ(count(t.journal().events, "ball:trigger_enter:Car/Car"), 1)
        << "the trigger reached the ball";
}

TEST_F(PhysicsTest, AKinematicBodyMovedEveryFrameFollowsItsTurnCentreAndScale) {
    // A long kinematic board driven along x a little every frame, as traffic is; then code
    // turns it, shifts its box's centre without a refresh, and scales it, each in a frame of
    // its own: each change shows in where rays meet it.
    t.load_inline(scene(R"(
        {"name": "Board", "position": [0, 5, 0],
         "components": [{"type": "Rigidbody", "fields": {"isKinematic": true}},
                        {"type": "BoxCollider", "fields": {"size": [4, 1, 0.4]}}]}
    )"));
    Object& board = named("Board");
    float x = 0;
    auto drive = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            x += 0.01f;
            // Setting the position every frame, even by 1 cm, keeps the body on the path for
            // moving bodies, where a change of turn, centre or scale could be missed.
            board.set_position({x, 5, 0});
            t.frames(1);
        }
    };
    auto meets = [&](Vec3 from) {
        auto hit = world().raycast(from, {0, -1, 0}, 20);
        // A hit alone proves nothing, as the ground lies below; the ray must meet the board
        // itself.
        return hit && hit->object == &board;
    };
    drive(5);
    // The board reaches 2 m each way along x but only 0.2 m along z, so these two rays tell its
    // direction.
    EXPECT_TRUE(meets({x + 1.8f, 10, 0}));
    EXPECT_FALSE(meets({x, 10, 1.5f}));

    board.set_rotation(Quat::from_axis_angle(Vec3::up(), 1.5707964f));
    drive(3);
    EXPECT_TRUE(meets({x, 10, 1.8f})) << "the board lies along z once turned";
    EXPECT_FALSE(meets({x + 1.5f, 10, 0}));

    // A quarter turn about up sends local +x to world -z, so the box now spans z from -5 to -1 and
    // leaves z = 0 empty.
    board.get<BoxCollider>()->center = {3, 0, 0};  // along the board, now world -z
    drive(1);
    EXPECT_TRUE(meets({x, 10, -3})) << "the box moved with its centre";
    EXPECT_FALSE(meets({x, 10, 0}));

    board.set_local_scale({2, 1, 1});
    drive(1);
    // Scale 2 stretches the centre's offset as well as the size: centre -6, half length 4, so the
    // box spans z from -10 to -2. Unscaled it ended at -5.
    EXPECT_TRUE(meets({x, 10, -9.5f})) << "the scaled box reaches twice as far";
}

}  // namespace
}  // namespace curbside::test
