/*
 * Keeps a counter of the car on show and lets the player buy and choose cars by it. The arrows
 * move vehicleCount, and show_only then swaps the objects and marks to match. SelectVehicle runs
 * select_locked_car, which stores an owned car and leaves for the level selection, or, for a car
 * not yet owned whose price can be read, opens one of two dialogs. A yes in the confirmation sets
 * btnbool and runs the same method again, which this time can go on to the purchase. Ownership,
 * balance and choice live in the progress store.
 */
#include "frontend/garage.h"

#include "engine/anim/tween.h"
#include "engine/audio/audio.h"
#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/ui/ui.h"
#include "engine/ui/ui_system.h"
#include "frontend/screen_steps.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_access.h"
#include "state/rules.h"

namespace curbside {

using front_end::hide;
using front_end::parse_decimal;
using front_end::set_balance_text;
using front_end::set_label;
using front_end::set_shown;
using front_end::show;

namespace {

// The range of cars that have an ownership flag. Car 0 is free and needs none; a car 7 would never
// count as owned, so a longer list needs a higher bound here.
constexpr int kFirstLockedCar = 1;
constexpr int kLastLockedCar = 6;

bool lockable(int n) {
    return n >= kFirstLockedCar && n <= kLastLockedCar;
}

// Callers test lockable first, so the store is asked only for cars 1 to 6.
bool owned(const Component& asker, int n) {
    return progress(asker).read(keys::unlock_vehicle_key(n)) == 1;
}

}  // namespace

void vehicleSelections::on_start() {
    // A passenger-run dialog may have left the audio paused.
    engine().subsystem<AudioSystem>().set_paused(false);
    animatebtns();
    mute_own_music_if_off(*this);
    // vehicleCount starts at 0, so there is nothing to the left. Only the marks are set below; the
    // scene itself has to open with car 0 on show.
    hide(LeftBtn);
    show_marks(vehicleCount);
}

// Shows at most one of the two marks, as a chosen car must also be owned. With cars 1 and 3 bought
// and 1 stored, car 3 gets ownedMark and car 1 selectedMark; a car not owned gets neither.
void vehicleSelections::show_marks(int n) {
    bool is_owned = n == 0 || (lockable(n) && owned(*this, n));
    bool chosen = is_owned && stored_vehicle(progress(*this)) == n;
    set_shown(selectedMark, chosen);
    set_shown(ownedMark, is_owned && !chosen);
}

void vehicleSelections::on_update() {
    // Read from the store every frame, so a purchase reaches the label without a call of its own.
    earningV = progress(*this).read(keys::kEarning);
    set_balance_text(totalEarning, earningV);
    // The open dialogs take the back key first.
    if (engine().subsystem<UiSystem>().back_pressed()) {
        backbtn();
    }
}

void vehicleSelections::animatebtns() {
    TweenToMarker(select_button.get(), select_buttonpos.get(), Ease::InCirc, 0.5f, 0,
                  TweenLoop::PingPong);
}

void vehicleSelections::set_lock_picture(int n) {
    set_shown(lockpic, !owned(*this, n));
}

void vehicleSelections::show_only(int n) {
    // Everything is hidden before the index is checked, so a bad index leaves no earlier car
    // standing. VehicleDetails may be shorter than VehicleList, hence its own bound.
    for (size_t i = 0; i < VehicleList.size(); ++i) {
        hide(VehicleList[i]);
        if (i < VehicleDetails.size()) {
            hide(VehicleDetails[i]);
        }
    }
    // The arrows never lead past the ends of the list; should a scene's arrows disagree
    // with its list, nothing is shown rather than a car that is not there.
    if (n < 0 || static_cast<size_t>(n) >= VehicleList.size()) {
        log("no car " + std::to_string(n) + " in the garage");
        return;
    }
    show(VehicleList[n]);
    if (static_cast<size_t>(n) < VehicleDetails.size()) {
        show(VehicleDetails[n]);
    }
    show_marks(n);
}

void vehicleSelections::RightButton() {
    show(LeftBtn);
    int n = ++vehicleCount;
    if (lockable(n)) {
        set_lock_picture(n);
    }
    // True from the last index on: with 7 cars, 6 > 5 hides the arrow. The cast keeps the
    // subtraction signed, since an unsigned size below 2 would wrap to a huge number.
    if (n > static_cast<int>(VehicleList.size()) - 2) {
        hide(RighBtn);
    }
    show_only(n);
}

void vehicleSelections::LeftButton() {
    int n = --vehicleCount;
    log(std::to_string(n));
    if (n == 0) {
        hide(lockpic);
    } else if (lockable(n)) {
        set_lock_picture(n);
    }
    show(RighBtn);
    if (n == 0) {
        hide(LeftBtn);
    }
    show_only(n);
}

void vehicleSelections::SelectVehicle() {
    select_locked_car(vehicleCount);
}

bool vehicleSelections::select_locked_car(int n) {
    ProgressStore& store = progress(*this);
    if (n == 0) {
        store.write(keys::kVehicle, 0);
        load_scene(names::scenes::kLevelSelection);
        return true;
    }
    earning = store.read(keys::kEarning);
    // Checked before any price is read, so a car already bought is chosen at once and not charged
    // again.
    if (lockable(n) && owned(*this, n)) {
        store.write(keys::kVehicle, n);
        load_scene(names::scenes::kLevelSelection);
        return true;
    }
    Object* label = n >= 0 && static_cast<size_t>(n) < vehiclePrice.size()
                        ? vehiclePrice[static_cast<size_t>(n)].get()
                        : nullptr;
    Text* text = label ? label->get<Text>() : nullptr;
    // The label's text is the price itself: "350" can be read, "350 coins" cannot, and changing
    // the label changes what the car costs.
    std::optional<int32_t> price = text ? parse_decimal(text->text) : std::nullopt;
    // A price below zero is no price: buying would pay coins (and could run the balance
    // past its top).
    if (!price || *price < 0) {
        log("car " + std::to_string(n) + ": no price to read");
        return false;
    }
    // A balance equal to the price is enough: 350 coins buy a car at 350 and leave 0.
    if (earning < *price) {
        show(vehicleLock);
        return true;
    }
    show(vehicleUnlock);
    set_label(buyPrice, "Price: " + std::to_string(*price) + " coins");
    // Negating the price cannot overflow, because negative prices were turned away above.
    set_label(buyBalanceAfter,
              "Balance after: " + std::to_string(saturating_sum(earning, -*price)) + " coins");
    // The first pass ends here with the confirmation filled in; only a pass started by
    // unlockVehicleYes goes on to pay.
    if (!btnbool) {
        return true;
    }
    // Buying sets the flag and lowers the balance, say from 500 to 150 at a price of 350, but
    // leaves kVehicle alone: the car must be selected once more to be used.
    if (lockable(n)) {
        store.write(keys::unlock_vehicle_key(n), 1);
        store.write(keys::kEarning, saturating_sum(earning, -*price));
        hide(lockpic);
        show_marks(n);
    }
    btnbool = false;
    return true;
}

void vehicleSelections::unlockVehicleYes() {
    btnbool = true;
    if (!select_locked_car(vehicleCount)) {
        return;  // the confirmation stays up
    }
    // Hidden after the call, not before, because select_locked_car shows the confirmation again on
    // its way to the purchase.
    hide(vehicleUnlock);
}

void vehicleSelections::unlockVehicleNo() {
    hide(vehicleUnlock);
}

void vehicleSelections::vehicleLockOk() {
    hide(vehicleLock);
}

void vehicleSelections::backbtn() {
    load_scene(names::scenes::kMainMenu);
}

void vehicleSelections::BackButton() {
    load_scene(names::scenes::kMainMenuSpaced);
}

void register_garage(ComponentRegistry& registry) {
    registry.add<vehicleSelections>("vehicleSelections")
        .field("VehicleList", &vehicleSelections::VehicleList)
        .field("VehicleDetails", &vehicleSelections::VehicleDetails)
        .field("RighBtn", &vehicleSelections::RighBtn)
        .field("LeftBtn", &vehicleSelections::LeftBtn)
        .field("vehiclePrice", &vehicleSelections::vehiclePrice)
        .field("vehicleLock", &vehicleSelections::vehicleLock)
        .field("vehicleUnlock", &vehicleSelections::vehicleUnlock)
        .field("lockpic", &vehicleSelections::lockpic)
        .field("totalEarning", &vehicleSelections::totalEarning)
        .field("select_button", &vehicleSelections::select_button)
        .field("select_buttonpos", &vehicleSelections::select_buttonpos)
        .field("ownedMark", &vehicleSelections::ownedMark)
        .field("selectedMark", &vehicleSelections::selectedMark)
        .field("buyPrice", &vehicleSelections::buyPrice)
        .field("buyBalanceAfter", &vehicleSelections::buyBalanceAfter)
        .operation("RightButton", &vehicleSelections::RightButton)
        .operation("LeftButton", &vehicleSelections::LeftButton)
        .operation("SelectVehicle", &vehicleSelections::SelectVehicle)
        .operation("unlockVehicleYes", &vehicleSelections::unlockVehicleYes)
        .operation("unlockVehicleNo", &vehicleSelections::unlockVehicleNo)
        .operation("vehicleLockOk", &vehicleSelections::vehicleLockOk)
        .operation("animatebtns", &vehicleSelections::animatebtns)
        .operation("backbtn", &vehicleSelections::backbtn)
        .operation("BackButton", &vehicleSelections::BackButton);
}

}  // namespace curbside
