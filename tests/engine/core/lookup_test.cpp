// Lookups by tag and name see only active objects, in creation order, and stay right as
// objects are renamed, retagged, moved and switched on and off.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "support/test_engine.h"

namespace curbside::test {
namespace {

// Checks the scene's lookups and the object links and poses they go with. SetUp loads a small
// scene for each test, in which an inactive object and a nested one share tags or names with
// others, so a wrong order or a missed filter shows in the result. The first tests change names,
// tags, activity and parents and look again. Later ones compare world poses with values worked out
// from the parent, drain a MoveList to see which objects moved, and check component lookups and
// the object list through adds and destroys.
class LookupTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Hidden comes first and carries the same tag as the cars, so a lookup that forgot to skip
        // inactive objects would return it. The two Cones differ in parent, which tells them
        // apart.
        t.load_inline(R"({"format": 1, "objects": [
            {"name": "Hidden", "tag": "Player", "active": false},
            {"name": "Car", "tag": "Player"},
            {"name": "Folder", "children": [{"name": "Cone", "tag": "Hurdle"}]},
            {"name": "Car2", "tag": "Player"},
            {"name": "Cone", "tag": "Hurdle"}
        ]})");
    }
    // Keeps the order in which the scene returns the objects, so comparing the names checks order
    // as well as membership.
    std::vector<std::string> names_with_tag(std::string_view tag) {
        std::vector<std::string> out;
        for (Object* o : t.scene().find_all_with_tag(tag)) {
            out.push_back(o->name());
        }
        return out;
    }
    // Null when no active object has the name, so callers that use the result directly rely on the
    // object being there and switched on.
    Object* named(std::string_view name) { return t.scene().find_named(name); }
    TestEngine t;
};

TEST_F(LookupTest, InactiveObjectsAreNeverFoundAndOrderIsCreationOrder) {
    EXPECT_EQ(t.scene().find_with_tag("Player")->name(), "Car");
    EXPECT_EQ(names_with_tag("Player"), (std::vector<std::string>{"Car", "Car2"}));
    EXPECT_EQ(named("Hidden"), nullptr);
    EXPECT_EQ(named("Cone")->parent()->name(), "Folder") << "the first created of two names";
    EXPECT_EQ(t.scene().find_with_tag("player"), nullptr) << "tags are exact";
}

TEST_F(LookupTest, IndexesFollowRenameRetagAndActivation) {
    Object* car = named("Car");
    car->set_name("Racer");
    EXPECT_EQ(named("Car"), nullptr);
    EXPECT_EQ(named("Racer"), car);

    car->set_tag("Rival");
    EXPECT_EQ(t.scene().find_with_tag("Player")->name(), "Car2");
    EXPECT_EQ(t.scene().find_with_tag("Rival"), car);

    // Car left the Player tag and comes back after Car2. An index that simply appended it would
    // now answer Car2.
    car->set_tag("Player");
    EXPECT_EQ(t.scene().find_with_tag("Player"), car) << "creation order, not retag order";

    car->set_active(false);
    EXPECT_EQ(named("Racer"), nullptr);
    // The one left is Car2; Hidden has the tag as well but is inactive.
    EXPECT_EQ(t.scene().count_with_tag("Player"), 1u);
    car->set_active(true);
    EXPECT_EQ(t.scene().count_with_tag("Player"), 2u);
}

TEST_F(LookupTest, ChildrenFollowTheirParentsActivationAndReparenting) {
    Object* folder = named("Folder");
    Object* inner_cone = folder->children().front();
    folder->set_active(false);
    // Of the two Hurdle cones just the one outside the folder is left.
    EXPECT_EQ(names_with_tag("Hurdle").size(), 1u);
    // The cone's own switch is untouched; active() also takes the parents into account.
    EXPECT_TRUE(inner_cone->active_self());
    EXPECT_FALSE(inner_cone->active());

    // Moved out of the inactive folder, the cone is found again; moved under it, it is not.
    inner_cone->set_parent(nullptr);
    // Both cones are active now and share a name, so the one created first wins even though it was
    // the last to come back.
    EXPECT_EQ(named("Cone"), inner_cone);
    // The outer cone was created last and so stands at the back. It must be fetched before it
    // moves under the inactive folder, after which lookups no longer see it.
    Object* outer_cone = t.scene().find_all_with_tag("Hurdle").back();
    outer_cone->set_parent(folder);
    EXPECT_EQ(names_with_tag("Hurdle").size(), 1u);
    EXPECT_EQ(t.scene().find_with_tag("Hurdle"), inner_cone);
}

TEST_F(LookupTest, DestroyedObjectsLeaveTheIndexesAndTheirHandlesGoEmpty) {
    Object* car = named("Car");
    // A handle, unlike the raw pointer beside it, can be asked after the destroy whether its
    // object still exists.
    ObjectRef ref = car;
    t.scene().destroy_deferred(car);
    t.frames(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(t.scene().find_with_tag("Player")->name(), "Car2");
    // A new object may reuse the slot; the old handle must not find it.
    t.scene().create_object("Car");
    EXPECT_FALSE(ref);
}

TEST_F(LookupTest, ReparentingKeepsTheWorldPlace) {
    Object* folder = named("Folder");
    folder->set_position({10, 0, 0});
    // The quarter turn makes the car's local place differ from its world place by more than an
    // offset, so the conversion has to use the parent's rotation too.
    folder->set_rotation(Quat::from_euler_degrees({0, 90, 0}));
    Object* car = named("Car");
    car->set_position({1, 2, 3});
    // Called without a second argument, set_parent keeps the world pose and works out a new local
    // one; the comparisons allow for rounding in that.
    car->set_parent(folder);
    Vec3 p = car->position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 2, 1e-4);
    EXPECT_NEAR(p.z, 3, 1e-4);
    // The folder has no parent, so this moves it along the world's z despite its turn: 3 + 5 = 8.
    folder->translate({0, 0, 5});
    EXPECT_NEAR(car->position().z, 8, 1e-4) << "a child moves with its parent";
}

TEST_F(LookupTest, ChildrenFollowEveryMoveOfTheirParentWhileOthersComeAndGo) {
    // Children whose poses were read since the parent's last move, and others not read,
    // while one leaves for another parent, one is destroyed and one joins each round.
    Object* folder = named("Folder");
    Object* elsewhere = named("Car2");
    std::vector<Object*> kids;
    for (int i = 0; i < 4; ++i) {
        Object& kid = t.scene().create_object("Kid");
        // Passing false skips keeping the world place, and the local position is then set
        // outright.
        kid.set_parent(folder, false);
        kid.set_local_position({static_cast<float>(i), 1, 0});
        kids.push_back(&kid);
    }
    // Each round takes two kids away and adds one, so the count goes 4, 3, 2, 1. Three rounds is
    // the limit: a fourth would take its second kid from an empty list.
    for (int round = 0; round < 3; ++round) {
        // Reads every second kid, so the move that follows meets children with a freshly read pose
        // next to ones without.
        for (size_t i = 0; i < kids.size(); i += 2) {
            (void)kids[i]->position();
        }
        folder->translate({0, 0, 2});
        Vec3 base = folder->position();
        for (Object* kid : kids) {
            Vec3 p = kid->position();
            // No scale enters the sum because nothing in this test scales the folder.
            Vec3 want = base + folder->rotation().rotate(kid->local_position());
            EXPECT_NEAR(p.x, want.x, 1e-4) << "round " << round;
            EXPECT_NEAR(p.z, want.z, 1e-4) << "round " << round;
        }
        Object* leaving = kids.front();
        kids.erase(kids.begin());
        leaving->set_parent(elsewhere);
        // Read after the change of parent and before the folder's next move, so the later
        // comparison shows whether the old parent still drags the child along.
        Vec3 left_at = leaving->position();
        Object* doomed = kids.front();
        kids.erase(kids.begin());
        t.scene().destroy_deferred(doomed);
        t.frames(1);
        Object& joining = t.scene().create_object("Kid");
        joining.set_parent(folder, false);
        joining.set_local_position({0, 0, -1});
        kids.push_back(&joining);
        // A second move after the list of children has changed: the newcomer must follow it and
        // the one that left must not.
        folder->translate({0, 0, 1});
        EXPECT_NEAR(leaving->position().z, left_at.z, 1e-4) << "a child that left stays put";
        for (Object* kid : kids) {
            // Adding the z values alone is enough while the folder is not turned.
            EXPECT_NEAR(kid->position().z, folder->position().z + kid->local_position().z, 1e-4)
                << "round " << round;
        }
    }
}

// A child that only turns keeps its world place from the last time it was worked out; every
// other change that moves it must still be seen, whichever comes after a run of turns.
TEST_F(LookupTest, ATurningChildFollowsEveryChangeThatMovesIt) {
    struct Case {
        const char* what;
        // Plain function pointers, so the lambdas capture nothing and get all four objects,
        // leaving unnamed the ones they don't use.
        void (*change)(Object& grandparent, Object& parent, Object& other, Object& child);
    };
    const Case cases[] = {
        {"the parent moves",
         [](Object&, Object& p, Object&, Object&) {
             p.translate({0, 0, 2});
         }},
        {"the parent turns",
         [](Object&, Object& p, Object&, Object&) {
             p.set_local_rotation(Quat::from_euler_degrees({0, 30, 0}));
         }},
        {"the parent grows",
         [](Object&, Object& p, Object&, Object&) {
             p.set_local_scale({2, 1, 3});
         }},
        {"the grandparent moves",
         [](Object& g, Object&, Object&, Object&) {
             g.set_local_position({5, 0, -4});
         }},
        {"the child moves itself",
         [](Object&, Object&, Object&, Object& c) {
             c.set_local_position({0, 2, 1});
         }},
        {"the child takes a pose",
         [](Object&, Object&, Object&, Object& c) {
             c.set_local_pose({-1, 0, 3}, Quat::from_euler_degrees({0, 10, 0}));
         }},
        {"the child grows",
         [](Object&, Object&, Object&, Object& c) {
             c.set_local_scale({1, 4, 1});
         }},
        {"the child changes parent",
         [](Object&, Object&, Object& o, Object& c) { c.set_parent(&o, false); }},
    };
    for (const Case& k : cases) {
        Object& grandparent = t.scene().create_object("Grandparent");
        Object& parent = t.scene().create_object("Parent");
        Object& other = t.scene().create_object("Other");
        Object& child = t.scene().create_object("Child");
        parent.set_parent(&grandparent, false);
        parent.set_local_position({1, 0, 0});
        other.set_local_position({0, 7, 0});
        child.set_parent(&parent, false);
        child.set_local_position({0, 0, 3});
        const Quat step = Quat::from_euler_degrees({0, 1, 0});
        // Turns the child by one more degree and reads its position at once, so that a world place
        // exists for the next turn to keep.
        auto turn = [&] {
            child.set_local_rotation(child.local_rotation() * step);
            (void)child.position();
        };
        // Two turns before the change build up the run in which the place is kept; the one after
        // it checks that a further turn does not hide the change.
        turn();
        turn();
        k.change(grandparent, parent, other, child);
        turn();
        // Asked for after the change, so in the last case this is the other parent and the child
        // belongs at (0, 7, 0) + (0, 0, 3) = (0, 7, 3).
        const Object& p = *child.parent();
        // Scale first, then rotation, then offset. When the parent grows to (2, 1, 3), the child's
        // local (0, 0, 3) becomes (0, 0, 9), and with the parent at (1, 0, 0) it ends at (1, 0,
        // 9).
        Vec3 want =
            p.position() + p.rotation().rotate(child.local_position().scaled(p.lossy_scale()));
        Vec3 want_scale = p.lossy_scale().scaled(child.local_scale());
        // Compared exactly, not within a tolerance, so a kept place must equal a freshly computed
        // one to the last bit.
        EXPECT_EQ(child.position(), want) << k.what;
        EXPECT_EQ(child.lossy_scale(), want_scale) << k.what;
        t.scene().destroy_deferred(&grandparent);
        // Children go with their parent, so these two destroys also remove parent and child,
        // whichever of the two trees the child ended in.
        t.scene().destroy_deferred(&other);
        t.frames(1);
    }
}

// A follower learns of every move of what it follows once per take, whether the object was
// read between its moves or not, and a moved object's children are never left where they were.
TEST_F(LookupTest, AFollowerHearsOfEachMoveOnceAndChildrenFollowRootMoves) {
    struct Case {
        const char* what;
        bool read_between;  // the poses are read after each of two moves
        void (*move)(Object& root, float by);
    };
    const Case cases[] = {
        {"a root moves twice, unread", false,
         [](Object& r, float by) {
             r.set_position({by, 0, 0});
         }},
        {"a root moves twice, read between", true,
         [](Object& r, float by) {
             r.set_position({by, 0, 0});
         }},
        {"a root turns and moves", true,
         [](Object& r, float by) {
             r.set_pose({0, by, 0}, Quat::from_euler_degrees({0, 10 * by, 0}));
         }},
        {"a root grows", true,
         [](Object& r, float by) {
             r.set_local_scale({by, 1, 1});
         }},
    };
    for (const Case& k : cases) {
        Object& root = t.scene().create_object("Root");
        Object& child = t.scene().create_object("Child");
        child.set_parent(&root, false);
        child.set_local_position({0, 0, 2});
        MoveList list;
        std::vector<Object*> taken;
        root.follow_moves(list, nullptr);
        child.follow_moves(list, nullptr);
        // Empties the list of whatever setting up put there, so the next take shows the two moves
        // alone.
        list.take(taken);
        (void)root.position();
        (void)child.position();
        // Two moves before a single take: each object must still be listed once. The child is
        // never moved itself and gets on the list through its root.
        for (float by : {1.0f, 2.0f}) {
            k.move(root, by);
            if (k.read_between) {
                (void)root.position();
                (void)child.position();
            }
        }
        list.take(taken);
        // Sorted by address on both sides, since this test asks which objects moved and not in
        // what order.
        std::sort(taken.begin(), taken.end());
        std::vector<Object*> want{&root, &child};
        std::sort(want.begin(), want.end());
        EXPECT_EQ(taken, want) << k.what;
        // The root has no parent, so its world pose must equal its local one.
        EXPECT_EQ(root.position(), root.local_position()) << k.what;
        EXPECT_EQ(root.rotation(), root.local_rotation()) << k.what;
        // In the unread case the last move puts the root at (2, 0, 0), so the child with local (0,
        // 0, 2) belongs at (2, 0, 2).
        Vec3 at = root.position() +
                  root.rotation().rotate(child.local_position().scaled(root.lossy_scale()));
        EXPECT_EQ(child.position(), at) << k.what;
        // The vector still holds the two objects from before, so finding it empty also shows that
        // take replaces its contents.
        list.take(taken);
        EXPECT_TRUE(taken.empty()) << k.what << ": nothing moved since";
        // The list is local to this pass of the loop, so both objects let go of it before it ends.
        root.stop_following_moves();
        child.stop_following_moves();
        t.scene().destroy_deferred(&root);
        t.frames(1);
    }
}

// One that stops following while it is on the list leaves it, wherever it stands on it, and
// the rest are taken in the order they moved; the list after a take starts afresh.
TEST_F(LookupTest, AnObjectThatStopsFollowingLeavesTheListOfMoves) {
    // Objects move in the order 3, 2, 1, 0, so leaving 3 removes the head of the list, leaving 0
    // its tail, and 1 and 2 come out of the middle.
    for (size_t leaving = 0; leaving < 4; ++leaving) {
        MoveList list;
        std::vector<Object*> objects;
        for (int i = 0; i < 4; ++i) {
            Object& o = t.scene().create_object("Mover");
            o.follow_moves(list, nullptr);
            objects.push_back(&o);
        }
        std::vector<Object*> taken;
        list.take(taken);
        std::vector<Object*> want;
        for (size_t i = 0; i < objects.size(); ++i) {
            Object* o = objects[objects.size() - 1 - i];  // moved last to first
            o->set_position({static_cast<float>(i), 0, 0});
            if (o != objects[leaving]) {
                want.push_back(o);
            }
        }
        objects[leaving]->stop_following_moves();
        // A move after it has stopped following must not put it back on the list.
        objects[leaving]->translate({0, 1, 0});
        list.take(taken);
        EXPECT_EQ(taken, want) << "object " << leaving << " left";
        EXPECT_TRUE(list.empty());
        // Moves the next object round, with 3 wrapping to 0, to show that the links still work
        // after the removal and the take.
        objects[(leaving + 1) % objects.size()]->translate({0, 0, 1});
        list.take(taken);
        EXPECT_EQ(taken, std::vector<Object*>{objects[(leaving + 1) % objects.size()]});
        for (Object* o : objects) {
            t.scene().destroy_deferred(o);
        }
        // The other three still follow the list when they are destroyed, so the frame runs while
        // the list is in scope.
        t.frames(1);
    }
}

TEST_F(LookupTest, AComponentAddedAtRunTimeIsFoundWhereItWasMissedBefore) {
    Object* car = named("Car");
    // Asking before the add matters: a miss that was remembered must not outlast the component's
    // arrival. The base type is asked for too, as it must match whichever component was added
    // first.
    EXPECT_EQ(car->get<Probe>(), nullptr);
    EXPECT_EQ(car->get<Component>(), nullptr);
    auto& first = car->add<Probe>();
    auto& second = car->add<Probe>();
    EXPECT_EQ(car->get<Probe>(), &first);
    EXPECT_EQ(car->get<Component>(), &first);
    EXPECT_NE(&first, &second);
    EXPECT_EQ(named("Car2")->get<Probe>(), nullptr);
}

TEST_F(LookupTest, TheFirstObjectWithAComponentFollowsAddsActivationAndDestroys) {
    SceneGraph& scene = t.scene();
    EXPECT_EQ(scene.first_with<Probe>(), nullptr);
    Object* car2 = named("Car2");
    Object* car = named("Car");
    // The component on the later object is added first, so order of adding and order of creation
    // give different answers.
    auto& later = car2->add<Probe>();
    EXPECT_EQ(scene.first_with<Probe>(), &later);
    auto& earlier = car->add<Probe>();
    EXPECT_EQ(scene.first_with<Probe>(), &earlier) << "creation order of the objects";
    // Searches the full list because lookups by name skip inactive objects. Hidden was created
    // before Car, so it would win if activity were ignored.
    auto hidden = std::find_if(scene.objects().begin(), scene.objects().end(),
                               [](Object* o) { return o->name() == "Hidden"; });
    ASSERT_NE(hidden, scene.objects().end());
    (*hidden)->add<Probe>();
    EXPECT_EQ(scene.first_with<Probe>(), &earlier) << "an inactive object is not found";
    car->set_active(false);
    EXPECT_EQ(scene.first_with<Probe>(), &later);
    car->set_active(true);
    EXPECT_EQ(scene.first_with<Probe>(), &earlier);
    scene.destroy_deferred(car);
    // Carries out the destroys at once, without running a frame.
    scene.apply_pending_destroys();
    EXPECT_EQ(scene.first_with<Probe>(), &later);
    scene.destroy_deferred(car2);
    scene.apply_pending_destroys();
    EXPECT_EQ(scene.first_with<Probe>(), nullptr);
}

TEST_F(LookupTest, DestroysKeepTheListInCreationOrderThroughManyMakesAndDestroys) {
    SceneGraph& scene = t.scene();
    size_t before = scene.size();
    std::vector<ObjectRef> kept;
    for (int i = 0; i < 300; ++i) {
        Object& o = scene.create_object("Spark" + std::to_string(i));
        // Keeps 0, 3, 6 and so on up to 297, which makes 100. The other 200 are destroyed straight
        // after they are made, so removals keep happening at the end of the list.
        if (i % 3 == 0) {
            kept.push_back(o.ref());
        } else {
            scene.destroy_deferred(&o);
            scene.apply_pending_destroys();
        }
    }
    // Car is an old object, so this removal opens a gap near the front with many younger ones
    // behind it.
    scene.destroy_deferred(named("Car"));
    scene.apply_pending_destroys();
    // One fewer for Car and 100 more for the kept sparks: 99 above the starting size.
    EXPECT_EQ(scene.size(), before - 1 + kept.size());
    const std::vector<Object*>& all = scene.objects();
    ASSERT_EQ(all.size(), scene.size());
    // Strictly rising order also rules out an object being listed twice.
    for (size_t i = 1; i < all.size(); ++i) {
        EXPECT_LT(all[i - 1]->creation_order(), all[i]->creation_order());
    }
    // Sparks 298 and 299 were destroyed, so the last one in the list is 297.
    EXPECT_EQ(all.back(), kept.back().get());
    EXPECT_EQ(std::count(all.begin(), all.end(), nullptr), 0);
}

}  // namespace
}  // namespace curbside::test
