// The keys of a parking level: Escape (and the phone's back key) pauses and resumes, R
// restarts; losing the window's focus pauses as the pause button would.
#pragma once

#include "engine/core/component.h"

namespace curbside {

class ComponentRegistry;
class UIManage;

class ParkingKeys : public Component {
  public:
    ObjectRef hud;  // the canvas with the level's HUD

    // Pauses only while the pause button is there to press: a result dialog is never paused.
    void pauseIfDriving();

  protected:
    void on_start() override;
    void on_update() override;

  private:
    UIManage* level_hud() const;
};

void register_parking_keys(ComponentRegistry& registry);

}  // namespace curbside
