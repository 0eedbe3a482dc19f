// What the player sees of the car and its way: the guidance arrow over the bay, the chase
// camera fitted to the car's length, and the rear lamps as the car brakes and backs.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/object.h"
#include "engine/physics/vehicle.h"
#include "engine/render/render.h"
#include "game_registry.h"
#include "parking/car_lamps.h"
#include "parking/shipped_course.h"
#include "platform/headless/headless_app.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

using Course = ShippedCourse;

float flat(Vec3 a, Vec3 b) {
    return distance(Vec3{a.x, 0, a.z}, Vec3{b.x, 0, b.z});
}

TEST(GuidanceArrow, StandsStillOverTheBayWhereverTheCarIsInIt) {
    Course course(1, 0);
    ASSERT_EQ(course.error, "");
    Object* arrow = course.named("GuidanceArrow");
    Vec3 bay = course.bay()->position();
    // Far off, it floats over the car.
    EXPECT_LT(flat(arrow->position(), course.car()->position()), 0.01f);
    Vec3 first_way{};
    for (Vec3 offset :
         {Vec3{0, 0, -1.5f}, Vec3{0.4f, 0, 0.3f}, Vec3{-0.5f, 0, 1.9f}, Vec3{0.05f, 0, 2.5f}}) {
        course.car()->set_position(bay + offset + Vec3{0, 0.05f, 0});
        course.app->run_frame();
        Vec3 way = arrow->forward();
        EXPECT_LT(flat(arrow->position(), bay), 0.01f) << "car at " << offset.x << ", " << offset.z;
        EXPECT_LT(way.y, -0.999f) << "the arrow points down into the bay";
        if (first_way.y == 0) {
            first_way = arrow->rotation().rotate(Vec3::up());
        }
        // No turning about its own axis either: the same heading for every spot in the bay.
        EXPECT_GT(arrow->rotation().rotate(Vec3::up()).dot(first_way), 0.999f);
    }
}

TEST(ChaseCamera, StandsFurtherBackForTheLongVanThanForTheCityCar) {
    auto behind = [](int car) {
        Course course(1, car);
        course.app->run_frames(120);
        return flat(course.named("Main Camera")->position(), course.car()->position());
    };
    float city = behind(0), van = behind(6);
    EXPECT_NEAR(city, 7.5f, 0.6f);
    EXPECT_GT(van, city + 1.0f) << "5.8 m of van pulls the camera back";
}

TEST(ChaseCamera, TheTopViewHoldsTheCarAndTheBay) {
    Course course(1, 6);
    course.named("Main Camera")->get<ChaseCamera>()->ToggleView();
    course.app->run_frames(240);
    Vec3 eye = course.named("Main Camera")->position();
    Vec3 car = course.car()->position(), bay = course.bay()->position();
    // Each within the picture's height at 60 degrees: half of it is 0.577 of the height.
    for (Vec3 p : {car, bay}) {
        EXPECT_LT(flat(eye, p), (eye.y - p.y) * 0.5f);
    }
}

TEST(CarLamps, BrakeLampsShowWhileBrakingAndReversingLampsWhileBacking) {
    Course course(1, 2);
    Input& input = course.engine->input();
    auto* lamps = course.car()->get<CarLamps>();
    ASSERT_NE(lamps, nullptr);
    auto glowing = [&](const char* name) {
        for (Object* o : course.car()->children()) {
            if (o->name() == name) {
                return o->get<MeshRenderer>()->emissive;
            }
        }
        return false;
    };
    course.app->run_frames(30);
    EXPECT_FALSE(glowing("BrakeLampL"));
    input.key_down("w");
    course.app->run_frames(90);
    input.key_up("w");
    EXPECT_FALSE(glowing("BrakeLampL"));
    input.key_down("s");
    course.app->run_frame();
    course.app->run_frame();
    EXPECT_TRUE(glowing("BrakeLampL")) << "braking from speed";
    EXPECT_FALSE(glowing("ReverseLampR"));
    input.key_up("s");
    // Backing: a negative throttle, given to the car straight (the keys here only brake).
    course.named("DrivingControls")->set_active(false);
    auto* car = course.car()->get<CarController>();
    for (int i = 0; i < 240; ++i) {
        car->set_input({.throttle = -1});
        course.app->run_frame();
    }
    EXPECT_LT(car->speed_kmh(), -1);
    EXPECT_TRUE(lamps->reversing());
    EXPECT_TRUE(glowing("ReverseLampR"));
    EXPECT_FALSE(glowing("BrakeLampL"));
}

}  // namespace
}  // namespace curbside::test
