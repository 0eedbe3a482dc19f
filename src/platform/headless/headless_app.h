// The backend for tests and scripted runs: no window and no sound device, fixed frames.
#pragma once

#include "engine/core/engine.h"

namespace curbside {

class HeadlessApp {
  public:
    static constexpr double kFrameSeconds = 1.0 / 60.0;

    explicit HeadlessApp(Engine& engine, double frame_seconds = kFrameSeconds)
        : engine_(engine), frame_seconds_(frame_seconds) {}

    void run_frame() { engine_.frame(frame_seconds_); }
    void run_frames(long count) {
        for (long i = 0; i < count && !engine_.quit_requested(); ++i) {
            run_frame();
        }
    }
    double frame_seconds() const { return frame_seconds_; }

  private:
    Engine& engine_;
    double frame_seconds_;
};

}  // namespace curbside
