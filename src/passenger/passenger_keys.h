// The keyboard's way to the passenger HUD: Escape (the phone's back key) pauses and resumes,
// R starts the level again. Neither does anything while a result screen is up.
#pragma once

#include "engine/core/component.h"
#include "passenger/run_support.h"

namespace curbside {

class ComponentRegistry;
class UiSystem;

class PassengerKeys : public Component {
  protected:
    void on_start() override;
    void on_update() override;

  private:
    KeptSystem<UiSystem> ui_;
};

void register_passenger_keys(ComponentRegistry& registry);

}  // namespace curbside
