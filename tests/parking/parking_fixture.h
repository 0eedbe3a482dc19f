// A test engine with the parking run's components and an in-memory progress store; contacts
// come from support/contacts.h.
#pragma once

#include <memory>

#include "engine/core/object.h"
#include "engine/engine_setup.h"
#include "engine/physics/physics.h"
#include "parking/parking_components.h"
#include "state/progress_store.h"
#include "support/contacts.h"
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

  private:
    std::unique_ptr<ProgressStore> store_;
};

}  // namespace curbside::test
