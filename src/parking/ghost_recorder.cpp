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
    double span = now - last_time_;
    for (;;) {
        double due = start_ + static_cast<double>(track_.poses.size()) / track_.rate;
        // A hair of slack, so a sample due exactly on this frame is not left to float error.
        if (due > now + 1e-9) {
            break;
        }
        // Between the last frame's pose and this one's, held at either end.
        double share = (due - last_time_) / span;
        track_.poses.push_back(share <= 0   ? last_pose_
                               : share >= 1 ? pose
                                            : blend(last_pose_, pose, static_cast<float>(share)));
    }
    last_time_ = now;
    last_pose_ = pose;
}

}  // namespace curbside
