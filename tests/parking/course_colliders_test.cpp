// What is drawn is what collides: every mesh of every course and prop has a solid collider
// of its own shape and size, unless it is paint (a decal) lying flat on the surface under
// it. And course 18's lift and deck leave no state that only a restart gets out of.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/physics/physics.h"
#include "engine/render/render.h"
#include "engine/ui/driving_controls.h"
#include "game_registry.h"
#include "parking/autopilot.h"
#include "parking/hurdle_judge.h"
#include "parking/shipped_course.h"
#include "platform/headless/headless_app.h"
#include "props/lift.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

using Course = ShippedCourse;

struct Box {
    Vec3 lo, hi;
};

// A collider's extent in its object's own axes.
std::optional<Box> collider_box(const Component& c) {
    auto axis_box = [](Vec3 centre, float radius, float height, int direction) {
        Vec3 half{radius, radius, radius};
        (direction == 0 ? half.x : direction == 1 ? half.y : half.z) = height / 2;
        return Box{centre - half, centre + half};
    };
    if (auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        return Box{box->center - box->size * 0.5f, box->center + box->size * 0.5f};
    }
    if (auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        return axis_box(sphere->center, sphere->radius, sphere->radius * 2, 1);
    }
    if (auto* cyl = dynamic_cast<const CylinderCollider*>(&c)) {
        return axis_box(cyl->center, cyl->radius, cyl->height, cyl->direction);
    }
    if (auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        return axis_box(capsule->center, capsule->radius, capsule->height, capsule->direction);
    }
    return std::nullopt;
}

// Every mesh kind but the plane fills the unit box round its object's origin; a collider
// matches when each of its faces lies within 15 % of the mesh's size of the mesh's own
// (a cone's collider may be a little narrower than its round base).
bool matches_mesh(const Box& c) {
    constexpr float kSlack = 0.15f;
    for (int axis = 0; axis < 3; ++axis) {
        float lo = axis == 0 ? c.lo.x : axis == 1 ? c.lo.y : c.lo.z;
        float hi = axis == 0 ? c.hi.x : axis == 1 ? c.hi.y : c.hi.z;
        if (std::abs(lo + 0.5f) > kSlack || std::abs(hi - 0.5f) > kSlack) {
            return false;
        }
    }
    return true;
}

std::string path_of(const Object& o, const Object& root) {
    std::string path = o.name();
    for (const Object* p = o.parent(); p && &o != &root && p != root.parent(); p = p->parent()) {
        path = p->name() + "/" + path;
        if (p == &root) {
            break;
        }
    }
    return path;
}

// The faults of one template's copy: a mesh without its collider, or paint that floats.
void check_drawn_is_solid(Object& root, PhysicsWorld& physics, std::vector<std::string>& faults) {
    std::vector<Object*> stack{&root};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        for (Object* child : o->children()) {
            stack.push_back(child);
        }
        auto* mesh = o->get<MeshRenderer>();
        if (!mesh) {
            continue;
        }
        std::string where = path_of(*o, root);
        if (mesh->decal) {
            Vec3 up = o->rotation().rotate(Vec3::up());
            if (mesh->kind() != MeshKind::Plane || up.y < 0.999f) {
                faults.push_back(where + ": paint must be a plane lying flat");
                continue;
            }
            // Paint lies on the ground or a deck: within 3 cm above a solid surface.
            auto hit = physics.raycast(o->position() + Vec3{0, 0.05f, 0}, {0, -1, 0}, 0.08f);
            if (!hit) {
                std::ostringstream s;
                s << where << ": paint at height " << o->position().y << " has no surface under it";
                faults.push_back(s.str());
            }
            continue;
        }
        bool solid = false;
        for (const auto& c : o->components()) {
            auto* collider = dynamic_cast<const Collider*>(c.get());
            if (collider && !collider->isTrigger) {
                auto box = collider_box(*collider);
                solid = solid || (box && matches_mesh(*box));
            }
        }
        if (!solid) {
            faults.push_back(where + ": drawn (" + mesh->mesh + ") without a matching collider");
        }
    }
}

std::string join(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& line : lines) {
        all += "\n  " + line;
    }
    return all;
}

class CourseIsSolid : public ::testing::TestWithParam<int> {};

TEST_P(CourseIsSolid, EveryDrawnMeshCollidesOrIsPaintOnTheGround) {
    Course course(GetParam());
    ASSERT_EQ(course.error, "");
    Object* layout = course.named("levelPrefabs" + std::to_string(GetParam() - 1));
    ASSERT_NE(layout, nullptr);
    std::vector<std::string> faults;
    check_drawn_is_solid(*layout, course.engine->subsystem<PhysicsWorld>(), faults);
    EXPECT_TRUE(faults.empty()) << "course " << GetParam() << ":" << join(faults);
}

INSTANTIATE_TEST_SUITE_P(Courses, CourseIsSolid, ::testing::Range(1, 31),
                         [](const auto& case_info) {
                             return "Level" + std::to_string(case_info.param);
                         });

std::vector<std::string> prop_names() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(
             std::filesystem::path(CURBSIDE_ASSETS_DIR) / "templates" / "props")) {
        if (entry.path().extension() == ".json") {
            names.push_back(entry.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

class PropIsSolid : public ::testing::TestWithParam<std::string> {};

// Each prop stands alone on the open ground behind course 1's start, with every part of it
// switched on (the completion marker and the lightning bolt show only now and then).
TEST_P(PropIsSolid, EveryDrawnMeshCollidesOrIsPaintOnTheGround) {
    Course course(1);
    ASSERT_EQ(course.error, "");
    auto def = course.engine->library().template_def("props/" + GetParam());
    ASSERT_TRUE(std::holds_alternative<const TemplateDef*>(def)) << std::get<std::string>(def);
    Object* prop = course.engine->instantiate(TemplateRef(std::get<const TemplateDef*>(def)));
    ASSERT_NE(prop, nullptr);
    Vec3 spot{20, prop->position().y, -14};
    prop->set_position(spot);
    std::vector<Object*> stack{prop};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->set_active(true);
        for (Object* child : o->children()) {
            stack.push_back(child);
        }
    }
    course.app->run_frame();
    std::vector<std::string> faults;
    check_drawn_is_solid(*prop, course.engine->subsystem<PhysicsWorld>(), faults);
    EXPECT_TRUE(faults.empty()) << GetParam() << ":" << join(faults);
}

INSTANTIATE_TEST_SUITE_P(Props, PropIsSolid, ::testing::ValuesIn(prop_names()),
                         [](const auto& case_info) { return case_info.param; });

// Course 18: the lift up to the deck.
class LiftCourse : public ::testing::Test {
  protected:
    LiftCourse() : course(18) {}
    void hold_w(long frames, float top_kmh) {
        Input& input = course.engine->input();
        for (long i = 0; i < frames && !judge()->is_blinking() && !judge()->completed(); ++i) {
            bool fast = driven_vehicle_of(*course.car())->speed_kmh() >= top_kmh;
            fast ? input.key_up("w") : input.key_down("w");
            course.app->run_frame();
            Vec3 p = course.car()->position();
            under_deck = under_deck || (p.y < 2 && p.z > 18.6f && p.z < 32.5f && std::abs(p.x) < 6);
        }
        input.key_up("w");
    }
    DetectCarCollusion* judge() { return course.car()->get<DetectCarCollusion>(); }
    float lift_height() { return course.engine->scene().find_with_tag("Lift")->position().y; }

    Course course;
    bool under_deck = false;
};

TEST_F(LiftCourse, DrivingStraightOnAtThirtyNeverPassesUnderTheDeck) {
    ASSERT_EQ(course.error, "");
    hold_w(60 * 12, 30);
    EXPECT_FALSE(under_deck) << "the car passed under the deck";
    // It meets the deck's base: it crashes into it, or it comes to rest against it on the
    // lift and rides up. Either way the attempt ends, on the deck's bay or in a failure.
    EXPECT_TRUE(judge()->is_blinking() || judge()->completed())
        << "the car stands at " << course.car()->position().z;
}

TEST_F(LiftCourse, ALiftTheCarLeftComesBackDownAndTheCourseCanStillBeFinished) {
    ASSERT_EQ(course.error, "");
    // On the lift long enough to start it, then back to the start before it is up.
    course.car()->set_position({0, 0.05f, 14});
    course.app->run_frames(30);
    ASSERT_GT(lift_height(), 0.1f) << "the lift started with the car on it";
    course.car()->set_position({0, 0.05f, 0});
    course.car()->set_rotation(Quat::look_rotation({0, 0, 1}));
    double wait = 3.0 / LiftPlateform::kSpeed + LiftPlateform::kReturnDelay + 3.0 / 1.5 + 0.5;
    course.app->run_frames(static_cast<long>(wait * 60));
    EXPECT_FLOAT_EQ(lift_height(), 0) << "the empty lift is back at the bottom";
    EXPECT_FALSE(judge()->is_blinking());

    auto* pilot = course.named("Autopilot")->get<Autopilot>();
    pilot->TurnOn();
    for (long i = 0; i < 60 * 90 && !judge()->completed() && !judge()->is_blinking(); ++i) {
        course.app->run_frame();
    }
    EXPECT_TRUE(judge()->completed() && !judge()->is_blinking())
        << "the car stands at " << course.car()->position().z << ", next point "
        << pilot->next_point();
}

}  // namespace
}  // namespace curbside::test
