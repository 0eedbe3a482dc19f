/*
 * Shows the player's progress over the level pages and starts a level from its button. On start
 * LevelSelection takes the locks off the unlocked levels and fills in stars and the next-course
 * mark from the progress store; the two arrows then move panelCounter, and show_page brings pages
 * and arrows in line with it. GetButtonName sits on a level button and uses its object's name as
 * the level number. It checks that number against the same kUnlock value, then either stores it
 * and loads the gameplay scene or explains the lock.
 */
#include "frontend/level_select.h"

#include "ads/ad_manager.h"
#include "engine/app/app.h"
#include "engine/core/engine.h"
#include "engine/ui/ui_system.h"
#include "frontend/screen_steps.h"
#include "state/keys.h"
#include "state/names.h"
#include "state/progress_access.h"
#include "state/rules.h"

namespace curbside {

using front_end::hide;
using front_end::parse_decimal;
using front_end::set_label;
using front_end::set_shown;
using front_end::show;

namespace {

// The index of the last page, not the number of pages. The array in show_page must hold one entry
// more than this, as its loop runs up to and including it.
constexpr int kLastPage = 5;

}  // namespace

int LevelSelection::panelCounter = 0;

void LevelSelection::on_start() {
    if (AdManager::_Instance) {
        AdManager::_Instance->ShowInterstitial();
    } else {
        log("no ad manager");
    }
    hide(previousButton);
    // show_page is not called here, so the scene itself must open with p1 on show to agree with
    // the counter.
    panelCounter = 0;
    ProgressStore& store = progress(*this);
    mute_own_music_if_off(*this);
    int unlock = store.read(keys::kUnlock);
    log("unlock: " + std::to_string(unlock));
    // An unlock value of 3 hides the overlays at 0, 1 and 2, which are levels 1 to 3. A value
    // beyond the list stops at its end, and 0 hides none.
    for (int i = 0; i < static_cast<int>(Unlock.size()) && i < unlock; ++i) {
        hide(Unlock[static_cast<size_t>(i)]);
    }
    show_progress(store);
}

void LevelSelection::show_progress(const ProgressStore& store) {
    // Stars show on every level that may be started, empty ones on a level not yet
    // completed; a locked level shows its lock instead.
    for (size_t i = 0; i < Stars.size(); ++i) {
        int level = static_cast<int>(i) + 1;
        // The same rule as in GetName; change both together, or stars would show on levels that do
        // not start.
        bool playable = level == 1 || store.read(keys::kUnlock) >= level;
        set_shown(Stars[i], playable);
        set_label(Stars[i], star_row(best_stars(store, level)));
    }
    int next = next_course_to_play(store);
    // The indices count from 0 and courses from 1. If no mark matches the course number, none is
    // shown.
    for (size_t i = 0; i < NextMark.size(); ++i) {
        set_shown(NextMark[i], static_cast<int>(i) + 1 == next);
    }
}

void LevelSelection::on_update() {
    // With no dialog open the back key asks before the game closes; pressed again, the
    // question (a dialog) takes it and closes.
    if (engine().subsystem<UiSystem>().back_pressed()) {
        show(exit);
    }
}

void LevelSelection::NextPanel() {
    // Wraps round: 4 becomes 5, and 5 becomes 0. The true passed below keeps the previous arrow
    // shown even on page 0.
    panelCounter = panelCounter < kLastPage ? panelCounter + 1 : 0;
    show_page(true);
}

void LevelSelection::PreviousPanel() {
    // From page 1 this gives 0, and the false below hides the previous arrow there. From page 0 it
    // gives -1, which show_page turns away; NextPanel then leads from -1 back to 0.
    panelCounter = panelCounter < kLastPage + 1 ? panelCounter - 1 : 0;
    show_page(false);
}

void LevelSelection::show_page(bool previous_arrow_on_first_page) {
    if (panelCounter < 0 || panelCounter > kLastPage) {
        return;  // off the pages: the screen stays as it is
    }
    const ObjectRef* pages[] = {&p1, &p2, &p3, &p4, &p5, &p6};
    for (int i = 0; i <= kLastPage; ++i) {
        set_shown(*pages[i], i == panelCounter);
    }
    set_shown(previousButton, panelCounter > 0 || previous_arrow_on_first_page);
    set_shown(nextButton, panelCounter < kLastPage);
}

void LevelSelection::LevelLockOk() {
    hide(levellockok);
}

void LevelSelection::backBtn() {
    load_scene(names::scenes::kVehicleSelection);
}

void LevelSelection::BackButton() {
    load_scene(names::scenes::kVehicleSelectionSpaced);
}

void LevelSelection::exitYes() {
    engine().subsystem<App>().quit();
}

void LevelSelection::exitNo() {
    hide(exit);
}

void GetButtonName::GetName() {
    // Button objects must be named with the bare number: "7" starts level 7, while "Level 7" only
    // logs and starts nothing.
    std::optional<int32_t> n = parse_decimal(object().name());
    if (!n) {
        log("level button '" + object().name() + "': its name is not a level number");
        return;
    }
    ProgressStore& store = progress(*this);
    if (*n == 1 || store.read(keys::kUnlock) >= *n) {
        // Stored before the load, because load_scene is given only the scene's name and the level
        // number travels through the store.
        store.write(keys::kLevelno, *n);
        show(Loading);
        load_scene(names::scenes::kGameplayLower);
        return;
    }
    // A locked level says why it does not start: the level before it is still to complete.
    set_label(levellockText, "Complete level " + std::to_string(*n - 1) + " to play level " +
                                 std::to_string(*n) + ".");
    show(levellock);
}

// Closes the notice in this button's own field; the LevelSelection method of the same name closes
// levellockok instead.
void GetButtonName::LevelLockOk() {
    hide(levellock);
}

void register_level_select(ComponentRegistry& registry) {
    registry.add<LevelSelection>("LevelSelection")
        .field("Unlock", &LevelSelection::Unlock)
        .field("levellockok", &LevelSelection::levellockok)
        .field("exit", &LevelSelection::exit)
        .field("p1", &LevelSelection::p1)
        .field("p2", &LevelSelection::p2)
        .field("p3", &LevelSelection::p3)
        .field("p4", &LevelSelection::p4)
        .field("p5", &LevelSelection::p5)
        .field("p6", &LevelSelection::p6)
        .field("nextButton", &LevelSelection::nextButton)
        .field("previousButton", &LevelSelection::previousButton)
        .field("Stars", &LevelSelection::Stars)
        .field("NextMark", &LevelSelection::NextMark)
        .operation("NextPanel", &LevelSelection::NextPanel)
        .operation("PreviousPanel", &LevelSelection::PreviousPanel)
        .operation("LevelLockOk", &LevelSelection::LevelLockOk)
        .operation("backBtn", &LevelSelection::backBtn)
        .operation("BackButton", &LevelSelection::BackButton)
        .operation("exitYes", &LevelSelection::exitYes)
        .operation("exitNo", &LevelSelection::exitNo);
    registry.add<GetButtonName>("GetButtonName")
        .field("levellock", &GetButtonName::levellock)
        .field("levellockText", &GetButtonName::levellockText)
        .field("Loading", &GetButtonName::Loading)
        .operation("GetName", &GetButtonName::GetName)
        .operation("LevelLockOk", &GetButtonName::LevelLockOk);
}

}  // namespace curbside
