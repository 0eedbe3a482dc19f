// A test engine with the parking run's components, an in-memory progress store and a way
// to hand a component a contact as the physics would.
#pragma once

#include <memory>

#include "engine/core/component_dispatch.h"
#include "engine/core/object.h"
#include "engine/engine_setup.h"
#include "engine/physics/physics.h"
#include "parking/parking_components.h"
#include "state/progress_store.h"
#include "support/test_engine.h"

namespace curbside::test {

class ParkingEngine : public TestEngine {
  public:
    ParkingEngine() : store_(ProgressStore::in_memory()) {
        register_parking_components(engine().components());
        engine().provide<ProgressStore>(store_.get());
    }

    ProgressStore& store() { return *store_; }
    Object& named(std::string_view name) {
        Object* o = scene().find_named(name);
        EXPECT_NE(o, nullptr) << "no active object named " << name;
        return *o;
    }
    float height(std::string_view name) { return named(name).position().y; }

    // Tells every component of `receiver` that `other` entered (or left) its trigger.
    static void trigger_enter(Object& receiver, Object& other) {
        for_each_listener(receiver, [&](Component& c) {
            ComponentDispatch::trigger_enter(c, Contact{&other, &other, 0, {}, {}});
        });
    }
    static void trigger_exit(Object& receiver, Object& other) {
        for_each_listener(receiver, [&](Component& c) {
            ComponentDispatch::trigger_exit(c, Contact{&other, &other, 0, {}, {}});
        });
    }

    // Tells every component of `receiver` that it ran into `other`.
    static void collide(Object& receiver, Object& other) {
        for_each_listener(receiver, [&](Component& c) {
            ComponentDispatch::collision_enter(c, Contact{&other, &other, 1, {}, {}});
        });
    }

  private:
    std::unique_ptr<ProgressStore> store_;
};

}  // namespace curbside::test
