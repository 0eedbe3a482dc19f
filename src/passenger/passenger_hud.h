// The passenger run's HUD: the delivery countdown, the delivered passenger, the completion,
// pause and game-over dialogs, and the buttons that leave or reload the scene.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;
class Engine;

class UIManager : public Component {
  public:
    ObjectRef CompleteDialog;
    ObjectRef Timer;          // a Text: whole seconds left, or empty while the countdown is off
    ObjectRef CompletedTime;  // a Text in the completed dialog: passengers delivered
    ObjectRef Scorecount;     // a Text in the completed dialog: the run's score
    ObjectRef PauseDialog;
    ObjectRef Loading;
    ObjectRef GameOver;  // the timeout screen
    TemplateRef Charactor1;
    TemplateRef Charactor2;
    TemplateRef Charactor3;
    TemplateRef Charactor4;
    ObjectRef ScoreAnimation;
    ObjectRef GameOverDialog;  // the damage screen
    // The damage screen's two reasons, one shown: too many knocks, or a passenger hit.
    ObjectRef KnocksReason;
    ObjectRef HitReason;
    ObjectRef OffRoadReason;

    // Class-wide: they outlive scene loads. The waiting passenger sets them when the car
    // stops beside it, the car clears timercheck at the drop-off.
    static inline std::string charactorname;
    static inline float leveltime = 0;
    static inline bool timercheck = false;

    void ChacterDrop();
    // The car is wrecked by knocks (GameOverDialogss) or by hitting a passenger.
    void GameOverDialogss();
    void PassengerHit();
    // The car left the road and fell far below its start: the ride ends as a wreck.
    void LeftTheRoad();
    void GameOvers();
    void scoreanimationOn();
    void ScoreanimationOFF();
    void CompletedDia();
    void Next();
    void Restart();
    void Reply();
    void pause();
    void Resume();
    void MainMenu();
    void Gerage();

    // The whole seconds the timer showed last.
    int shown_seconds() const { return timers; }

    // How the ride ended. The first outcome is final: nothing after a wreck or a timeout
    // completes, pays or unlocks, and nothing after a completion wrecks the car.
    enum class Outcome { None, Completed, TimedOut, Wrecked };
    Outcome outcome() const { return outcome_; }
    bool ride_over() const { return outcome_ != Outcome::None; }

  protected:
    void on_start() override;
    void on_update() override;

  private:
    void show_loading_and_load(const char* scene);
    void wreck(const ObjectRef& reason);
    void time_out();
    // Freezes the player's car where it stands: no key, control or driver moves it again.
    void stop_the_car();
    int timers = 0;
    Outcome outcome_ = Outcome::None;
};

// The whole number the countdown shows for `seconds` left: the nearest integer, an exact
// half going to the even neighbour (2.5 shows 2, 3.5 shows 4).
int countdown_display(float seconds);

// The HUD of the first active object tagged "CanvasUI", or null.
UIManager* passenger_hud(Engine& engine);

void register_passenger_hud(ComponentRegistry& registry);

}  // namespace curbside
