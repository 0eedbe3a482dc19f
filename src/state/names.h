// The game's vocabulary: scene names, tags, object names and animator parameters. Scenes and
// content refer to these texts, so letter case and spaces matter.
#pragma once

#include <string_view>

namespace curbside::names {

namespace scenes {
constexpr std::string_view kSplash = "splash";
// This name and the next differ only by a blank, yet they are two separate texts and neither
// matches the other. The same holds for the two vehicle selection names.
constexpr std::string_view kMainMenu = "MainMenu";
constexpr std::string_view kMainMenuSpaced = "Main Menu";
constexpr std::string_view kVehicleSelectionSpaced = "Vehicle Selection";
constexpr std::string_view kVehicleSelection = "VehicleSelection";
constexpr std::string_view kLevelSelection = "LevelSelection";
// These four differ in letter case or in their ending. GamePlay is also the start of GamePlayss
// and GamePlayseen, so compare whole names and not prefixes.
constexpr std::string_view kGameplayLower = "gameplay";
constexpr std::string_view kGamePlay = "GamePlay";
constexpr std::string_view kGamePlayss = "GamePlayss";
constexpr std::string_view kGamePlayseen = "GamePlayseen";
}  // namespace scenes

namespace tags {
constexpr std::string_view kPlayer = "Player";
constexpr std::string_view kNotHurdle = "NotHurdle";
constexpr std::string_view kLevelComplete = "LevelComplete";
// Barrier is also the tail of MovingBarrier and UpDownBarrier; only a comparison of the whole tag
// keeps the three apart.
constexpr std::string_view kBarrier = "Barrier";
constexpr std::string_view kMovingBarrier = "MovingBarrier";
constexpr std::string_view kUpDownBarrier = "UpDownBarrier";
constexpr std::string_view kCarStartingPoint = "CarStartingPoint";
constexpr std::string_view kLift = "Lift";
constexpr std::string_view kPlateform = "Plateform";
// Spelled with one f here and with two in TrafficCar; each has to match the content letter for
// letter.
constexpr std::string_view kTraficSpawner = "TraficSpawner";
// The text ends in a capital UI, unlike the constant's own name.
constexpr std::string_view kCanvasUi = "CanvasUI";
constexpr std::string_view kParkingPos = "ParkingPos";
constexpr std::string_view kCharactor = "Charactor";
constexpr std::string_view kPassenger = "Passenger";
constexpr std::string_view kMainCamera = "MainCamera";
constexpr std::string_view kTrafficCar = "TrafficCar";
constexpr std::string_view kEnemyVehicle = "EnemyVehicle";
constexpr std::string_view kDestionTarget = "DestionTarget";
constexpr std::string_view kChassis = "Chassis";
}  // namespace tags

namespace objects {
constexpr std::string_view kDrivingCanvas = "DrivingCanvas";
constexpr std::string_view kHealthbar = "Healthbar";
constexpr std::string_view kSpotPoint = "SpotPoint";
constexpr std::string_view kVorrik = "Vorrik";
constexpr std::string_view kTamsel = "Tamsel";
constexpr std::string_view kQuenbo = "Quenbo";
constexpr std::string_view kLurdin = "Lurdin";
}  // namespace objects

namespace params {
constexpr std::string_view kMove = "Move";
// Begins with Move but is a parameter name of its own.
constexpr std::string_view kMoveFalse = "MoveFalse";
}  // namespace params

}  // namespace curbside::names
