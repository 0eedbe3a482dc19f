// The names under which the game keeps its progress. They are stored on players' disks, so a
// spelling here must never change, however odd it looks.
#pragma once

#include <string>
#include <string_view>

namespace curbside::keys {

constexpr std::string_view kLevelno = "Levelno";
constexpr std::string_view kUnlock = "unlock";
constexpr std::string_view kVehicle = "vehicle";
constexpr std::string_view kEarning = "earning";
constexpr std::string_view kUnlockVehicleNo1 = "UnlockVehicleNo1";
constexpr std::string_view kUnlockVehicleNo2 = "UnlockVehicleNo2";
constexpr std::string_view kUnlockVehicleNo3 = "UnlockVehicleNo3";
constexpr std::string_view kUnlockVehicleNo4 = "UnlockVehicleNo4";
constexpr std::string_view kUnlockVehicleNo5 = "UnlockVehicleNo5";
constexpr std::string_view kUnlockVehicleNo6 = "UnlockVehicleNo6";
constexpr std::string_view kMusic = "music";
constexpr std::string_view kSound = "sound";
constexpr std::string_view kVehicleController = "vehicleController";
constexpr std::string_view kReward = "reward";
constexpr std::string_view kScoresss = "Scoresss";
constexpr std::string_view kPassengerPic = "PassengerPic";
constexpr std::string_view kLevelskin = "levelskin";
constexpr std::string_view kScreen = "Screen";

constexpr std::string_view kUnlockVehicleNoPrefix = "UnlockVehicleNo";
constexpr std::string_view kStarsPrefix = "Stars";

// "UnlockVehicleNo" followed by `n` in decimal, e.g. "UnlockVehicleNo3".
inline std::string unlock_vehicle_key(int n) {
    return std::string(kUnlockVehicleNoPrefix) + std::to_string(n);
}

// "Stars" followed by the parking course `level` in decimal, e.g. "Stars12": the best stars
// the player has earned on that course, 0 while it was never completed.
inline std::string stars_key(int level) {
    return std::string(kStarsPrefix) + std::to_string(level);
}

}  // namespace curbside::keys
