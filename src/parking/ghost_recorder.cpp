#include "parking/ghost_recorder.h"

namespace curbside {

void GhostRecorder::start(double start, const GhostPose& pose) {
    track_.poses.assign(1, pose);
    track_.rate = GhostTrack::kSampleRate;
    started_ = true;
    start_ = start;
    last_time_ = start;
    last_pose_ = pose;
}

void GhostRecorder::add(double now, const GhostPose& pose) {
    if (!started_ || now <= last_time_) {
        return;  // a paused frame adds nothing
    }
    GhostTrack between;
    between.poses = {last_pose_, pose};
    double span = now - last_time_;
    for (;;) {
        double due = start_ + static_cast<double>(track_.poses.size()) / track_.rate;
        // A hair of slack, so a sample due exactly on this frame is not left to float error.
        if (due > now + 1e-9) {
            break;
        }
        between.rate = 1;
        track_.poses.push_back(between.at((due - last_time_) / span));
    }
    last_time_ = now;
    last_pose_ = pose;
}

}  // namespace curbside
