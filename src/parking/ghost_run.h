// The ghost run, beside the level manager in the parking scene: records the player's drive
// through the course, keeps it when it is the fastest completion so far, and lets a
// see-through ghost car drive the best one in step with game time. A drive in which the
// autopilot took the wheel, or the car was moved by hand, is never kept.
#pragma once

#include <optional>
#include <string>

#include "engine/core/component.h"
#include "parking/ghost_recorder.h"
#include "parking/ghost_track.h"

namespace curbside {

class ComponentRegistry;

class GhostRun : public Component {
  public:
    // A car moving further than this within one frame was placed there, not driven.
    static constexpr float kMostMetresPerFrame = 3.0f;

    ObjectRef timeText;     // the completion dialog's line of time, best and difference
    ObjectRef switchLabel;  // the label of the pause dialog's ghost switch
    float alpha = 0.38f;    // how much of the ghost car shows

    // Shows or hides the ghost car, and keeps the choice.
    void ToggleGhosts();

    // The best track of this course as read at the start; nothing without one.
    const std::optional<GhostTrack>& best() const { return best_; }
    const GhostRecorder& recorder() const { return recorder_; }
    Object* ghost() const { return ghost_.get(); }
    // The completion dialog's line, e.g. "Time 9.6 s   Best 11.0 s   -1.4 s".
    static std::string time_line(uint32_t time_ms, std::optional<uint32_t> best_ms);

  protected:
    void on_start() override;
    void on_update() override;

  private:
    void completed();
    void show_ghost(bool shown);
    void label_switch();
    GhostPose car_pose() const;

    ObjectRef car_;
    ObjectRef autopilot_;
    ObjectRef ghost_;
    GhostRecorder recorder_;
    std::optional<GhostTrack> best_;
    double start_ = 0;
    int level_ = 0;
    int vehicle_ = 0;
    bool recording_ = false;
    bool players_drive_ = true;  // no autopilot, no jump
    bool clean_finish_ = false;  // the drive's first contact was the completion object
    uint32_t finish_ms_ = 0;
    Vec3 last_position_;
};

void register_ghost_run(ComponentRegistry& registry);

}  // namespace curbside
