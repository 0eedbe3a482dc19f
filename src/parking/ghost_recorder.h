// Samples the car's pose into a ghost track at the track's fixed rate of game time, whatever
// the length of the frames: a sample falling between two frames is interpolated.
#pragma once

#include "parking/ghost_track.h"

namespace curbside {

class GhostRecorder {
  public:
    // Starts a track at game time `start` with the car's pose then (sample 0).
    void start(double start, const GhostPose& pose);
    // The car stood at `pose` at game time `now`; adds every sample due since the last call.
    void add(double now, const GhostPose& pose);

    bool started() const { return started_; }
    const GhostTrack& track() const { return track_; }
    GhostTrack& track() { return track_; }

  private:
    GhostTrack track_;
    bool started_ = false;
    double start_ = 0;
    double last_time_ = 0;
    GhostPose last_pose_;
};

}  // namespace curbside
