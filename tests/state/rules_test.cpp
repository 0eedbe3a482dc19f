// The game's rules in one place: coins and counters that never wrap, the level after the
// last one, the unlock rule and the steering choice.
#include "state/rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>

#include "state/keys.h"
#include "state/progress_store.h"

namespace curbside::test {
namespace {

// The two ends of what a stored value can hold; the cases below use them to push sums beyond
// either end.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

// The sum is held within 0..kMax. One past the top stays at the top: kMax - 10 plus 11 gives kMax.
// A balance below zero is added as it stands and then held: -20 plus 50 gives 30, not 50, while
// -20 plus 0 gives 0, so even an empty payment mends it.
TEST(RulesTest, PayingCoinsSaturatesWithinZeroAndTheLargest32BitValue) {
    struct Case {
        int32_t balance, coins, after;
    };
    const Case cases[] = {
        {0, 100, 100},         {150, 50, 200},     {500, -300, 200}, {kMax - 10, 10, kMax},
        {kMax - 10, 11, kMax}, {kMax, kMax, kMax}, {100, -101, 0},   {0, kMin, 0},
        {kMax, kMin, 0},       {-20, 50, 30},      {-20, 0, 0},      {kMin, kMax, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ProgressStore> store = ProgressStore::in_memory();
        store->write(keys::kEarning, c.balance);
        pay_coins(*store, c.coins);
        EXPECT_EQ(store->read(keys::kEarning), c.after) << c.balance << " + " << c.coins;
    }
}

// The key passed in chooses the counter, and the earnings of 7 written first must survive the
// additions to two other keys.
TEST(RulesTest, AnyCounterAddsAlikeAndOnlyItsOwnKey) {
    std::unique_ptr<ProgressStore> store = ProgressStore::in_memory();
    store->write(keys::kEarning, 7);
    add_to_counter(*store, keys::kScoresss, 50);
    add_to_counter(*store, keys::kScoresss, 50);
    // An absent key counts as 0, so this lands exactly on kMax, and the 1 added next would wrap if
    // the sum were kept in 32 bits.
    add_to_counter(*store, keys::kPassengerPic, kMax);
    add_to_counter(*store, keys::kPassengerPic, 1);
    EXPECT_EQ(store->read(keys::kScoresss), 100);
    EXPECT_EQ(store->read(keys::kPassengerPic), kMax);
    EXPECT_EQ(store->read(keys::kEarning), 7);
}

// The two runs end at different levels: after 12 comes 13 when parking but 1 with passengers, and
// parking wraps after 30. Numbers outside a run, such as 0 and 31, also lead to 1.
TEST(RulesTest, TheLevelAfterTheLastOfEachRunIsOne) {
    struct Case {
        int level, parking, passenger;
    };
    const Case cases[] = {{1, 2, 2},  {11, 12, 12}, {12, 13, 1}, {29, 30, 1},
                          {30, 1, 1}, {31, 1, 1},   {0, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(next_parking_level(c.level), c.parking) << c.level;
        EXPECT_EQ(next_passenger_level(c.level), c.passenger) << c.level;
    }
    EXPECT_FALSE(is_parking_level(0));
    EXPECT_TRUE(is_parking_level(1));
    EXPECT_TRUE(is_parking_level(kLastParkingLevel));
    EXPECT_FALSE(is_parking_level(kLastParkingLevel + 1));
}

// Completing a level offers level + 1 and the larger value stays: level 5 with 9 unlocked leaves
// 9, level 9 raises it to 10. Level 30 gives 31, one past the last course. For kMax the sum would
// overflow, so it stops at kMax and still counts as a rise.
TEST(RulesTest, UnlockRisesPastACompletedLevelAndNeverFalls) {
    struct Case {
        int level, unlock, unlock_after;
        bool rose;
    };
    const Case cases[] = {{1, 0, 2, true},      {1, 2, 2, false}, {5, 9, 9, false},
                          {9, 9, 10, true},     {3, 2, 4, true},  {30, 30, 31, true},
                          {kMax, 0, kMax, true}};
    for (const Case& c : cases) {
        std::unique_ptr<ProgressStore> store = ProgressStore::in_memory();
        store->write(keys::kUnlock, c.unlock);
        EXPECT_EQ(unlock_after_completion(*store, c.level), c.rose) << c.level;
        EXPECT_EQ(store->read(keys::kUnlock), c.unlock_after) << c.level;
    }
}

// Absent keys read as 0, which means sound and music on and the steering wheel. A controller value
// outside 0, 1 and 2 yields no mode at all, so callers must handle the empty optional.
TEST(RulesTest, SettingsReadTheMainMenusValues) {
    std::unique_ptr<ProgressStore> store = ProgressStore::in_memory();
    EXPECT_FALSE(music_off(*store));
    EXPECT_FALSE(sound_off(*store));
    EXPECT_EQ(chosen_steering(*store), SteeringMode::SteeringWheel) << "a fresh device";
    store->write(keys::kMusic, 1);
    store->write(keys::kSound, 2);
    EXPECT_TRUE(music_off(*store));
    EXPECT_FALSE(sound_off(*store)) << "only 1 silences the car";
    store->write(keys::kVehicleController, 1);
    EXPECT_EQ(chosen_steering(*store), SteeringMode::Buttons);
    store->write(keys::kVehicleController, 2);
    EXPECT_EQ(chosen_steering(*store), SteeringMode::Tilt);
    store->write(keys::kVehicleController, -1);
    EXPECT_EQ(chosen_steering(*store), std::nullopt);
}

// One stored level serves both runs, each with its own limit: 13 reads as 13 for parking and 12
// for passengers. Cars are held to 0..6 and levels start at 1.
TEST(RulesTest, StoredLevelsAndCarsAreHeldToWhatTheGameHas) {
    struct Case {
        int32_t levelno, vehicle;
        int parking, passenger, car;
    };
    const Case cases[] = {
        {0, 0, 1, 1, 0},         {1, 1, 1, 1, 1},       {12, 6, 12, 12, 6},   {13, 7, 13, 12, 6},
        {30, 3, 30, 12, 3},      {31, -1, 30, 12, 0},   {999, 99, 30, 12, 6}, {-7, -7, 1, 1, 0},
        {kMax, kMax, 30, 12, 6}, {kMin, kMin, 1, 1, 0},
    };
    for (const Case& c : cases) {
        std::unique_ptr<ProgressStore> store = ProgressStore::in_memory();
        store->write(keys::kLevelno, c.levelno);
        store->write(keys::kVehicle, c.vehicle);
        EXPECT_EQ(stored_parking_level(*store), c.parking) << c.levelno;
        EXPECT_EQ(stored_passenger_level(*store), c.passenger) << c.levelno;
        EXPECT_EQ(stored_vehicle(*store), c.car) << c.vehicle;
        EXPECT_EQ(store->read(keys::kLevelno), c.levelno) << "reading changes nothing stored";
    }
}

// Both limits count as inside: up to the par earns 3 stars, up to one and a half times the par 2,
// and anything slower 1. With a par of 10 the second limit is 15, so 12.5 earns 2. A par of zero
// or less gives 3 whatever the time.
TEST(RulesTest, StarsGoByTheTimeAgainstThePar) {
    struct Case {
        double seconds, par;
        int stars;
    };
    const Case cases[] = {
        {10, 30, 3},  {30, 30, 3}, {30.01, 30, 2}, {45, 30, 2}, {45.01, 30, 1},
        {600, 30, 1}, {0, 30, 3},  {99, 0, 3},     {99, -5, 3}, {12.5, 10, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(stars_for(c.seconds, c.par), c.stars) << c.seconds << " s against " << c.par;
    }
}

// record_stars returns the best after the run, not the run's own stars, so 1 after 2 returns 2.
TEST(RulesTest, ACoursesBestStarsNeverFall) {
    std::unique_ptr<ProgressStore> store = ProgressStore::in_memory();
    EXPECT_EQ(best_stars(*store, 4), 0);
    EXPECT_EQ(record_stars(*store, 4, 2), 2);
    EXPECT_EQ(record_stars(*store, 4, 1), 2);
    EXPECT_EQ(record_stars(*store, 4, 3), 3);
    EXPECT_EQ(record_stars(*store, 4, 2), 3);
    EXPECT_EQ(store->read("Stars4"), 3);
    EXPECT_EQ(best_stars(*store, 5), 0) << "each course keeps its own";
    // A value changed by hand reads within 0..3, and a better run still replaces it.
    store->write("Stars6", 9);
    EXPECT_EQ(best_stars(*store, 6), 3);
    store->write("Stars7", -2);
    // The stored -2 counts as 0 here, so a single star is already better and is written.
    EXPECT_EQ(record_stars(*store, 7, 1), 1);
    EXPECT_EQ(store->read("Stars7"), 1);
}

// An unlock of 0 still offers course 1. A result of 0 means there is no course left, which is what
// all_courses_done must agree with: 30 still offers 30, 31 offers none.
TEST(RulesTest, TheNextCourseIsTheFurthestUnlockedUntilAllAreDone) {
    const std::pair<int32_t, int> cases[] = {{0, 1}, {1, 1}, {2, 2}, {30, 30}, {31, 0}, {99, 0}};
    for (auto [unlock, next] : cases) {
        std::unique_ptr<ProgressStore> store = ProgressStore::in_memory();
        store->write(keys::kUnlock, unlock);
        EXPECT_EQ(next_course_to_play(*store), next) << unlock;
        EXPECT_EQ(all_courses_done(*store), next == 0) << unlock;
    }
}

}  // namespace
}  // namespace curbside::test
