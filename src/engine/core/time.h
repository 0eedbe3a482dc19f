// Game time, real time and the global time scale.
#pragma once

namespace curbside {

class Clock {
  public:
    // Starts a frame that lasted `real_seconds` of real time.
    void begin_frame(double real_seconds);

    // Game time: advances by each frame's duration times the time scale.
    double game_time() const { return game_time_; }
    float delta_time() const { return static_cast<float>(delta_); }
    // Real (unscaled) time, for the few things that count it.
    double real_time() const { return real_time_; }
    float real_delta_time() const { return static_cast<float>(real_delta_); }
    unsigned long long frame_count() const { return frames_; }

    float time_scale() const { return time_scale_; }
    void set_time_scale(float scale) { time_scale_ = scale < 0 ? 0 : scale; }

  private:
    double game_time_ = 0;
    double delta_ = 0;
    double real_time_ = 0;
    double real_delta_ = 0;
    float time_scale_ = 1;
    unsigned long long frames_ = 0;
};

}  // namespace curbside
