// The hurdle judge on the player's car: any contact with something not tagged "NotHurdle"
// freezes and silences the car; the completion object completes the level 2 s later, any
// other object is a hurdle that blinks red and white and fails the level 4 s later. It
// announces the result to whoever listens (the HUD) and knows nothing of them.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/vehicle_interface.h"

namespace curbside {

class ComponentRegistry;
class Rigidbody;

enum class ParkingResult { Completed, Failed };

class DetectCarCollusion : public Component {
  public:
    using ResultListener = std::function<void(ParkingResult)>;

    static constexpr double kCompleteDelay = 2.0;
    static constexpr double kFailDelay = 4.0;

    float blinkTime = 0.5f;   // seconds between two blink steps
    std::string buzzerSound;  // played on a hurdle contact

    void carsoundOn();
    void carsound();
    void levelComplete();
    void levelFailed();
    void LevelComplete();
    void blinkingHurdle();

    // Calls `listener` with each result the judge announces, for as long as the object of
    // `owner` lives.
    void on_result(const Component& owner, ResultListener listener);

    bool is_blinking() const { return isBlink && !isCompletedLevel; }
    bool completed() const { return isCompletedLevel; }

  protected:
    void on_create() override;
    void on_start() override;
    void on_update() override;
    void on_collision_enter(const Contact& contact) override;

  private:
    void announce(ParkingResult result);

    std::vector<std::pair<ObjectRef, ResultListener>> listeners;
    Rigidbody* car = nullptr;  // the car's own rigid body
    double nextBlinkTime = 0;
    bool isBlink = false;
    bool isCompletedLevel = false;
    ObjectRef rend;  // the object touched last, whose renderer blinks
};

void register_detect_car_collusion(ComponentRegistry& registry);

}  // namespace curbside
