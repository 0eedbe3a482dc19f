// A test engine with the physics components and a component that writes down every contact
// it hears: "label:event:Other/OtherCollider".
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_setup.h"
#include "engine/physics/physics.h"
#include "support/test_engine.h"

namespace curbside::test {

class ContactLog : public Component {
  public:
    std::string label;

  protected:
    void on_collision_enter(const Contact& c) override { note("enter", c); }
    void on_collision_exit(const Contact& c) override { note("exit", c); }
    void on_trigger_enter(const Contact& c) override { note("trigger_enter", c); }
    void on_trigger_stay(const Contact& c) override { note("trigger_stay", c); }
    void on_trigger_exit(const Contact& c) override { note("trigger_exit", c); }

  private:
    void note(const char* what, const Contact& c) {
        if (auto* journal = engine().service<Journal>()) {
            journal->events.push_back(label + ":" + what + ":" + (c.other ? c.other->name() : "?") +
                                      "/" + (c.other_collider ? c.other_collider->name() : "?"));
        }
    }
};

class PhysicsTest : public ::testing::Test {
  protected:
    PhysicsTest() {
        t.engine().components().add<ContactLog>("ContactLog").field("label", &ContactLog::label);
    }

    Object& named(const char* name) {
        Object* o = t.scene().find_named(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    // The object of that name made last, switched on or not (find_named sees only active
    // ones; a table's cases each load one more); null if there is none.
    Object* newest_named(std::string_view name) {
        Object* found = nullptr;
        for (Object* o : t.scene().objects()) {
            found = o->name() == name ? o : found;
        }
        return found;
    }
    PhysicsWorld& world() { return t.engine().subsystem<PhysicsWorld>(); }

    // How many journal lines equal `line`.
    static long count(const std::vector<std::string>& events, const std::string& line) {
        return std::count(events.begin(), events.end(), line);
    }

    TestEngine t;
};

// A static ground whose top face is at y = 0.
constexpr const char* kGround = R"(
    {"name": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "fields": {"size": [40, 1, 40]}},
                    {"type": "ContactLog", "fields": {"label": "ground"}}]})";

}  // namespace curbside::test
