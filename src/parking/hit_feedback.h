// What the player sees and hears the moment the car touches a hurdle: a notice naming what
// was hit ("Hit: cone"), a crash, a short red flash over the screen and a few sparks where
// the car met the hurdle. It watches the hurdle judge on the player's car.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene_lookup.h"
#include "state/names.h"

namespace curbside {

class ComponentRegistry;
class DetectCarCollusion;
class Object;

// The kind of a touched hurdle as a player would name it, from the name of the layout's
// object that holds it: "Cone7" is a "cone", the body of "ParkedCar1" a "parked car".
std::string hurdle_kind(const Object& touched);

class HitFeedback : public Component {
  public:
    static constexpr float kFlashSeconds = 0.3f;
    static constexpr float kSparkSeconds = 0.5f;

    ObjectRef hitText;              // the notice, a text label; hidden until a hit
    ObjectRef flash;                // a full-screen image that fades out after a hit
    std::vector<ObjectRef> sparks;  // small meshes thrown out from the contact
    std::string crashSound = "crash";

    bool hit() const { return hit_; }

  protected:
    void on_start() override;
    void on_update() override;

  private:
    void on_hit(Object& touched, Object& car);

    TaggedComponentLookup<DetectCarCollusion> judge_{names::tags::kPlayer};  // on the car
    bool hit_ = false;
    float since_ = 0;  // game seconds since the hit
    Vec3 at_;          // where the sparks start
};

void register_hit_feedback(ComponentRegistry& registry);

}  // namespace curbside
