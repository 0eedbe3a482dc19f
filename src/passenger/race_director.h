// The race itself: a 3-2-1 start that holds the player's car and every rival until "Go!",
// the player's live place on the HUD, and the result by finishing place in the race's own
// dialog ("Race won!" only for first). The finish line reports every car that crosses it;
// once every rival is over the line the player can only be last, and is told so. A race is
// not a level: it pays nothing and unlocks nothing.
#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object_ref.h"

namespace curbside {

class ComponentRegistry;
class Engine;

class RaceDirector : public Component {
  public:
    std::vector<ObjectRef> waypoints;  // the track's centre line, start to beyond the finish
    std::vector<ObjectRef> rivals;
    ObjectRef countdownLabel;  // a Text: "3", "2", "1", "Go!"
    ObjectRef positionLabel;   // a Text: the player's place, "2nd / 4"
    ObjectRef resultDialog;
    ObjectRef resultTitle;  // a Text in the dialog
    ObjectRef resultLine;   // a Text in the dialog
    float countdownSeconds = 3;
    float resultDelay = 1;  // the result shows this long after the deciding crossing

    // The finish line calls this for every car that enters it; a car counts once.
    void crossed(Object& car);
    bool started() const { return started_; }
    bool over() const { return shown_; }
    // The player's place now, 1 to rivals + 1: the finishing place once over the line.
    int player_place() const;
    // Where a point lies along the track, in metres from the first waypoint.
    float progress_of(Vec3 point) const;

    void show_result();

  protected:
    void on_start() override;
    void on_update() override;

  private:
    Sequence countdown();
    void hold_player(bool hold);
    Object* player() const;
    std::vector<ObjectRef> finishers_;  // in the order they crossed
    bool started_ = false;
    bool decided_ = false;
    bool shown_ = false;
    bool player_held_ = false;
};

// "1st", "2nd", "3rd", "4th".
std::string ordinal(int place);

// The race director of the scene, or null.
RaceDirector* race_director(Engine& engine);

void register_race_director(ComponentRegistry& registry);

}  // namespace curbside
