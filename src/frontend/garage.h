// The garage: browse the cars with two arrows, buy a locked one with earned coins, choose
// one for the runs. It shows the coin balance every frame.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"

namespace curbside {

class vehicleSelections : public Component {
  public:
    std::vector<ObjectRef> VehicleList;
    std::vector<ObjectRef> VehicleDetails;
    ObjectRef RighBtn;
    ObjectRef LeftBtn;
    std::vector<ObjectRef> vehiclePrice;  // text labels: the price of car n in decimal digits
    ObjectRef vehicleLock;                // the not-enough-coins notice
    ObjectRef vehicleUnlock;              // the purchase confirmation
    ObjectRef lockpic;
    ObjectRef totalEarning;  // a text label
    ObjectRef select_button;
    ObjectRef select_buttonpos;
    // Marks on the car on show: owned (bought, or the free car) and chosen for the runs.
    ObjectRef ownedMark;
    ObjectRef selectedMark;
    // Text labels in the purchase confirmation: the price and what the balance will be.
    ObjectRef buyPrice;
    ObjectRef buyBalanceAfter;

    void RightButton();
    void LeftButton();
    void SelectVehicle();
    void unlockVehicleYes();
    void unlockVehicleNo();
    void vehicleLockOk();
    void animatebtns();
    void backbtn();
    void BackButton();

    int shown_car() const { return vehicleCount; }

  protected:
    void on_start() override;
    void on_update() override;

  private:
    // Steps 2 to 7 of SelectVehicle; false when the price label cannot be read.
    bool select_locked_car(int n);
    void set_lock_picture(int n);
    void show_only(int n);
    void show_marks(int n);

    int vehicleCount = 0;
    bool btnbool = false;
    int earning = 0;
    int earningV = 0;
};

void register_garage(ComponentRegistry& registry);

}  // namespace curbside
