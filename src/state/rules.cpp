/*
 * Turns the raw integers of the progress store into values a run can use, and applies the changes
 * a run makes to them. Levels, the vehicle and stars are clamped as they are read, which leaves
 * the stored number as it was, while writes go through ProgressStore::write and so are saved at
 * once. Nothing is kept here between calls, so a result follows from what was stored last.
 * Completions tie the parts together: unlock_after_completion raises kUnlock, and all_courses_done
 * and next_course_to_play read it back.
 */
#include "state/rules.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/audio/audio.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "state/keys.h"
#include "state/progress_access.h"

namespace curbside {

namespace {

int next_level(int level, int last) {
    // A level at or past `last` goes back to 1: with last 30, 29 gives 30, and both 30 and 31 give
    // 1.
    return level < last ? level + 1 : 1;
}

int held_key(const ProgressStore& store, std::string_view key, int low, int high) {
    return std::clamp<int>(store.read(key), low, high);
}

// Reads `key` held to low..high, and logs when the stored value was beyond that.
int held_key_logged(const Component& asker, std::string_view key, int low, int high) {
    // A key never written reads 0, so with a low end of 1 a fresh store gives 1 and logs that too.
    int stored = progress(asker).read(key);
    int held = std::clamp(stored, low, high);
    if (held != stored) {
        asker.engine().log().write("\"" + std::string(key) + "\" " + std::to_string(stored) +
                                   " is read as " + std::to_string(held));
    }
    return held;
}

}  // namespace

int next_parking_level(int level) {
    return next_level(level, kLastParkingLevel);
}

int next_passenger_level(int level) {
    return next_level(level, kLastPassengerLevel);
}

bool is_parking_level(int level) {
    return level >= 1 && level <= kLastParkingLevel;
}

int stored_parking_level(const ProgressStore& store) {
    return held_key(store, keys::kLevelno, 1, kLastParkingLevel);
}

int stored_parking_level(const Component& asker) {
    return held_key_logged(asker, keys::kLevelno, 1, kLastParkingLevel);
}

int stored_passenger_level(const ProgressStore& store) {
    // Both runs share this key, so a parking level of 20 left in it is played as passenger level
    // 12.
    return held_key(store, keys::kLevelno, 1, kLastPassengerLevel);
}

int stored_passenger_level(const Component& asker) {
    return held_key_logged(asker, keys::kLevelno, 1, kLastPassengerLevel);
}

int stored_vehicle(const ProgressStore& store) {
    return held_key(store, keys::kVehicle, 0, kLastVehicle);
}

int stored_vehicle(const Component& asker) {
    return held_key_logged(asker, keys::kVehicle, 0, kLastVehicle);
}

bool music_off(const ProgressStore& store) {
    return store.read(keys::kMusic) == 1;
}

bool ghosts_shown(const ProgressStore& store) {
    return store.read(kGhostOffKey) != 1;
}

void show_ghosts(ProgressStore& store, bool shown) {
    store.write(kGhostOffKey, shown ? 0 : 1);
}

bool sound_off(const ProgressStore& store) {
    return store.read(keys::kSound) == 1;
}

void mute_own_music_if_off(const Component& asker) {
    if (!music_off(progress(asker))) {
        return;
    }
    if (auto* music = asker.object().get<AudioSource>()) {
        music->mute = true;
    }
}

std::optional<SteeringMode> chosen_steering(const ProgressStore& store) {
    switch (store.read(keys::kVehicleController)) {
        // A key never written reads 0 too, so a fresh store steers by the wheel.
        case 0:
            return SteeringMode::SteeringWheel;
        case 1:
            return SteeringMode::Buttons;
        case 2:
            return SteeringMode::Tilt;
        default:
            return std::nullopt;
    }
}

void steer_as_chosen(const ProgressStore& store, CarController& car) {
    std::optional<SteeringMode> mode = chosen_steering(store);
    if (mode) {
        // Buttons mode is both switches off; tilt passes true, false and the wheel false, true.
        car.set_steering_switches(*mode == SteeringMode::Tilt,
                                  *mode == SteeringMode::SteeringWheel);
    }
}

int32_t saturating_sum(int32_t value, int32_t amount) {
    // Summed in 64 bits, where two 32-bit values cannot overflow, then held to the range.
    int64_t sum = int64_t{value} + int64_t{amount};
    // A balance of 2147483600 plus 100 stays at 2147483647, and 50 plus -80 gives 0.
    return static_cast<int32_t>(std::clamp<int64_t>(sum, 0, std::numeric_limits<int32_t>::max()));
}

void add_to_counter(ProgressStore& store, std::string_view key, int32_t amount) {
    store.write(key, saturating_sum(store.read(key), amount));
}

void pay_coins(ProgressStore& store, int32_t coins) {
    add_to_counter(store, keys::kEarning, coins);
}

bool unlock_after_completion(ProgressStore& store, int level) {
    // Replaying a lower level changes nothing: with "unlock" at 5, level 4 returns false, while
    // level 5 stores 6.
    if (level < store.read(keys::kUnlock)) {
        return false;
    }
    store.write(keys::kUnlock, saturating_sum(level, 1));
    return true;
}

int stars_for(double seconds, double par_seconds) {
    // With a par of 40 s, 40 s gives 3 stars, 60 s gives 2 and 60.1 s gives 1.
    if (par_seconds <= 0 || seconds <= par_seconds) {
        return kMostStars;
    }
    return seconds <= par_seconds * 1.5 ? 2 : 1;
}

std::string star_row(int stars) {
    std::string row;
    for (int i = 0; i < kMostStars; ++i) {
        row += i < stars ? "\u2605" : "\u2606";
    }
    return row;
}

int best_stars(const ProgressStore& store, int level) {
    return held_key(store, keys::stars_key(level), 0, kMostStars);
}

int record_stars(ProgressStore& store, int level, int stars) {
    int best = best_stars(store, level);
    // Clamped before the comparison, so a count of 5 is stored as 3; an equal count writes nothing
    // and spares a save.
    stars = std::clamp(stars, 0, kMostStars);
    if (stars > best) {
        store.write(keys::stars_key(level), stars);
        best = stars;
    }
    return best;
}

int next_course_to_play(const ProgressStore& store) {
    // Completing course 30 stores 31, which is no course, so this check must come before the value
    // is returned.
    if (all_courses_done(store)) {
        return 0;
    }
    return std::max(1, store.read(keys::kUnlock));
}

bool all_courses_done(const ProgressStore& store) {
    return store.read(keys::kUnlock) > kLastParkingLevel;
}

}  // namespace curbside
