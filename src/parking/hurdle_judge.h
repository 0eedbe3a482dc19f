// The hurdle judge on the player's car: any contact with something not tagged "NotHurdle"
// freezes and silences the car; the completion object completes the level 2 s later, any
// other object is a hurdle that blinks red and white and fails the level 4 s later. A car
// that leaves the course (no ground left under it) fails at once. The first outcome of an
// attempt holds: once it is decided no contact changes anything. A course parked by the
// autopilot ("show me") pays and unlocks nothing. The judge announces the result to whoever
// listens (the HUD) and knows nothing of them.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/vehicle_interface.h"
#include "engine/physics/physics.h"

namespace curbside {

class CarController;
class ComponentRegistry;
class Rigidbody;

// Shown: the autopilot parked the car for the player, who now gets the course back.
enum class ParkingResult { Completed, Failed, OffCourse, Shown };

class DetectCarCollusion : public Component {
  public:
    using ResultListener = std::function<void(ParkingResult)>;

    static constexpr double kCompleteDelay = 2.0;
    static constexpr double kFailDelay = 4.0;
    // The car has left the course once nothing solid lies this far under its centre, or
    // once it is this far below where it started.
    static constexpr float kGroundSearch = 60.0f;
    static constexpr float kLowestDrop = 15.0f;

    float blinkTime = 0.5f;   // seconds between two blink steps
    std::string buzzerSound;  // played on a hurdle contact

    void carsoundOn();
    void carsound();
    void levelComplete();
    void levelFailed();
    void LevelComplete();
    void blinkingHurdle();
    void levelShown();
    void leftCourse();

    // The autopilot drives for the player from now on in this attempt: a completion pays
    // and unlocks nothing.
    void drivenByAutopilot() { shownByAutopilot = true; }
    bool driven_by_autopilot() const { return shownByAutopilot; }
    // The attempt's outcome is decided: a contact, or the car has left the course.
    bool decided() const { return isBlink || offCourse; }

    // Calls `listener` with each result the judge announces, for as long as the object of
    // `owner` lives.
    void on_result(const Component& owner, ResultListener listener);

    bool is_blinking() const { return isBlink && !isCompletedLevel; }
    bool completed() const { return isCompletedLevel; }
    // The object the deciding contact touched; null before it.
    Object* touched() const { return rend.get(); }

  protected:
    void on_create() override;
    void on_start() override;
    void on_update() override;
    void on_collision_enter(const Contact& contact) override;

  private:
    void announce(ParkingResult result);
    void freeze_car();
    void buzz();
    bool off_course();

    std::vector<std::pair<ObjectRef, ResultListener>> listeners;
    Rigidbody* car = nullptr;               // the car's own rigid body
    const CarController* wheels = nullptr;  // the car's wheels, when it drives on them
    double nextBlinkTime = 0;
    bool isBlink = false;
    bool isCompletedLevel = false;
    bool offCourse = false;
    bool shownByAutopilot = false;
    float startHeight = 0;
    ObjectRef rend;  // the object touched last, whose renderer blinks
    // The ground the car stood on at the last look, which is looked at first.
    PhysicsWorld::RayMemory ground_;
};

void register_detect_car_collusion(ComponentRegistry& registry);

}  // namespace curbside
