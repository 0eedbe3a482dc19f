// Delayed calls and timed sequences count game time: they stand still at time scale 0, and
// a switched-off component keeps its delayed calls but loses its sequences with its object.
#include <gtest/gtest.h>

#include "support/test_engine.h"

namespace curbside::test {
namespace {

class ScheduleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t.load_inline(R"({"format": 1, "objects": [
            {"name": "P", "components": [{"type": "Probe", "fields": {"label": "p"}}]}]})");
        t.frames(1);
        probe = t.scene().find_named("P")->get<Probe>();
    }
    TestEngine t;
    Probe* probe = nullptr;
};

TEST_F(ScheduleTest, DelayedCallRunsAfterItsGameTimeAndWaitsOutAPause) {
    probe->invoke("Ping", 4.0);
    t.frames(239);
    EXPECT_EQ(probe->pings, 0) << "not before 4 s";
    t.engine().clock().set_time_scale(0);
    t.frames(600);
    EXPECT_EQ(probe->pings, 0) << "game time stands still";
    t.engine().clock().set_time_scale(1);
    t.frames(1);
    EXPECT_EQ(probe->pings, 1);
    t.frames(600);
    EXPECT_EQ(probe->pings, 1);
}

TEST_F(ScheduleTest, DelayedCallRunsWhileTheComponentIsSwitchedOffButNotAfterDestroy) {
    probe->invoke("Ping", 0.5);
    probe->set_enabled(false);
    t.frames(31);
    EXPECT_EQ(probe->pings, 1);

    probe->invoke("Ping", 0.5);
    t.scene().destroy_deferred(&probe->object());
    t.frames(1);
    EXPECT_EQ(t.engine().scheduler().pending_invokes(), 0u);
}

TEST_F(ScheduleTest, SequenceWaitsInGameTimeAndStopsWithItsObject) {
    probe->start_sequence(probe->count_every(0.5));
    t.frames(30);
    EXPECT_EQ(probe->pings, 1);
    t.engine().clock().set_time_scale(0);
    t.frames(120);
    EXPECT_EQ(probe->pings, 1);
    t.engine().clock().set_time_scale(2);
    t.frames(15);
    EXPECT_EQ(probe->pings, 2) << "twice as fast at time scale 2";

    // Switching the component off leaves the sequence running ...
    t.engine().clock().set_time_scale(1);
    probe->set_enabled(false);
    t.frames(30);
    EXPECT_EQ(probe->pings, 3);
    // ... deactivating the object ends it, and it does not come back with the object.
    probe->object().set_active(false);
    probe->object().set_active(true);
    t.frames(120);
    EXPECT_EQ(probe->pings, 3);
    EXPECT_EQ(t.engine().scheduler().running_sequences(), 0u);
}

TEST_F(ScheduleTest, StopAllEndsEverySequenceOfTheComponentOnly) {
    Object& other = t.scene().create_object("Other");
    auto& second = other.add<Probe>();
    probe->start_sequence(probe->count_every(0.25));
    probe->start_sequence(probe->count_every(0.25));
    second.start_sequence(second.count_every(0.25));
    t.frames(15);
    EXPECT_EQ(probe->pings, 2);
    probe->stop_all_sequences();
    t.frames(60);
    EXPECT_EQ(probe->pings, 2);
    EXPECT_EQ(second.pings, 5);
}

}  // namespace
}  // namespace curbside::test
