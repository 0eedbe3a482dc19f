// The game's rules, each in one place, so every screen and both runs apply them alike.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/physics/vehicle.h"
#include "state/progress_store.h"

namespace curbside {

class Component;

// The parking run's last course; its next button goes back to level 1 after it.
inline constexpr int kLastParkingLevel = 30;
// The passenger run's last level; its next button goes back to level 1 after it.
inline constexpr int kLastPassengerLevel = 12;

// The parking level after `level`: the next one, and level 1 after the last.
int next_parking_level(int level);
// The passenger level after `level`: the next one, and level 1 after the last.
int next_passenger_level(int level);
// True for the number of one of the parking run's courses, 1 to 30.
bool is_parking_level(int level);

// The highest garage index: the garage has cars 0 to 6.
inline constexpr int kLastVehicle = 6;

// Values read for a run, each held to its valid range, so a file changed by hand still gives a
// playable game: a value beyond the range reads as the nearest end of it. The forms taking a
// component read its store and log a held value.
// The parking course to build from "Levelno", 1 to 30.
int stored_parking_level(const ProgressStore& store);
int stored_parking_level(const Component& asker);
// The passenger level to play from "Levelno", 1 to 12.
int stored_passenger_level(const ProgressStore& store);
int stored_passenger_level(const Component& asker);
// The garage index of the car to drive from "vehicle", 0 to 6.
int stored_vehicle(const ProgressStore& store);
int stored_vehicle(const Component& asker);

// True when the player switched the music off in the main menu.
bool music_off(const ProgressStore& store);
// True when the player switched the car sounds off in the main menu.
bool sound_off(const ProgressStore& store);
// The progress key of the pause dialog's ghost switch: 1 hides the ghost car, anything else
// (never written included) shows it.
inline constexpr std::string_view kGhostOffKey = "ghostOff";
// True unless the player switched the ghost car off in the pause dialog.
bool ghosts_shown(const ProgressStore& store);
// Keeps the player's choice of the ghost car.
void show_ghosts(ProgressStore& store, bool shown);
// Mutes the audio source on the asker's own object, its scene's music, when music is off.
void mute_own_music_if_off(const Component& asker);

// The steering the main menu chose (0 the on-screen wheel, 1 the arrow buttons, 2 tilting
// the device), the same in every run; nothing for another value, which keeps the car as built.
std::optional<SteeringMode> chosen_steering(const ProgressStore& store);
// Sets the car's steering switches to the mode the main menu chose.
void steer_as_chosen(const ProgressStore& store, CarController& car);

// `value + amount` held within 0..2147483647, so a counter neither wraps nor goes negative.
int32_t saturating_sum(int32_t value, int32_t amount);
// Adds `amount` to the counter under `key`, the sum held within 0..2147483647.
void add_to_counter(ProgressStore& store, std::string_view key, int32_t amount);
// Adds `coins` to the player's balance, the sum held within 0..2147483647.
void pay_coins(ProgressStore& store, int32_t coins);

// Coins paid when a parking completion's dialog opens, whatever the level.
inline constexpr int32_t kParkingCompletionCoins = 100;
// Coins paid at the contact of a parking completion that raises "unlock".
inline constexpr int32_t kParkingUnlockCoins = 100;
// The unlock rule of both runs at a completion of `level`: "unlock" rises to level + 1 when
// the level is at least "unlock", and never falls; true when it rose.
bool unlock_after_completion(ProgressStore& store, int level);

// Stars of a parking completion, 1 to 3, by the time against the course's par: 3 in par or
// better, 2 within half as long again, 1 for any slower completion. A completion is always
// without a touch, since a touch fails the course. A par of 0 or less (a course without one)
// gives 3 stars for any time.
inline constexpr int kMostStars = 3;
int stars_for(double seconds, double par_seconds);
// The stars as the screens draw them: filled ones first, "★★☆" for 2 of 3.
std::string star_row(int stars);
// The best stars the player has on parking course `level`, 0 to 3.
int best_stars(const ProgressStore& store, int level);
// Keeps `stars` for `level` when they beat the best so far, so a course's stars never fall;
// returns the best after.
int record_stars(ProgressStore& store, int level, int stars);
// The course the level select marks as next to play: the furthest one "unlock" opens (course
// 1 on a fresh store), and 0 once all thirty are completed.
int next_course_to_play(const ProgressStore& store);
// True once the last course has been completed.
bool all_courses_done(const ProgressStore& store);

}  // namespace curbside
