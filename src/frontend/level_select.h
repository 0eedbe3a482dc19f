// The level select: six pages of five level buttons, lock overlays over the levels not yet
// unlocked, an exit dialog, and on each level button the start of its level.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "state/progress_store.h"

namespace curbside {

class LevelSelection : public Component {
  public:
    // The page on show, 0 = p1 ... 5 = p6. Class-wide: it outlives the scene, though every
    // start of the scene sets it to 0.
    static int panelCounter;

    std::vector<ObjectRef> Unlock;  // the overlay at index i covers level i + 1
    ObjectRef levellockok;
    ObjectRef exit;
    ObjectRef p1, p2, p3, p4, p5, p6;
    ObjectRef nextButton;
    ObjectRef previousButton;
    // Per level, in level order like `Unlock`: the label with the level's best stars, and the
    // mark shown on the one course to play next.
    std::vector<ObjectRef> Stars;
    std::vector<ObjectRef> NextMark;

    void NextPanel();
    void PreviousPanel();
    void LevelLockOk();
    void backBtn();
    void BackButton();
    void exitYes();
    void exitNo();

  protected:
    void on_start() override;
    void on_update() override;

  private:
    void show_page(bool previous_arrow_on_first_page);
    void show_progress(const ProgressStore& store);
};

class GetButtonName : public Component {
  public:
    ObjectRef levellock;
    ObjectRef levellockText;  // the notice's text label, which names the level to complete
    ObjectRef Loading;

    void GetName();
    void LevelLockOk();
};

void register_level_select(ComponentRegistry& registry);

}  // namespace curbside
