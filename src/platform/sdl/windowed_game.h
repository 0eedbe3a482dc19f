// The desktop (and phone) backend: an SDL2 window drawn with OpenGL ES 3.0, the SDL audio
// device, keyboard, mouse, touch, gamepad and accelerometer input, and the application
// services (URLs, captures, device texts). The window is resizable, F11 toggles full
// screen, and its size is remembered between runs.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/engine.h"

namespace curbside {

struct WindowOptions {
    std::string title = "Curbside";
    int width = 1280;
    int height = 720;
    // Where the window's size is kept between runs; empty: not kept.
    std::filesystem::path size_file;
    // Frames of fixed length (scripted runs) instead of the measured real time.
    std::optional<double> fixed_frame_seconds;
    bool vsync = true;
};

class WindowedGame {
  public:
    WindowedGame(Engine& engine, WindowOptions options);
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Opens the window, the GL context, the renderer and the sound; an error text when the
    // window cannot be made.
    std::optional<std::string> open();

    // One frame: events, the engine's frame, drawing, presenting. False once the player
    // has closed the window or the game has asked to quit.
    bool run_frame();
    // Frames until the player quits.
    void run();

    // The last frame's drawing time in milliseconds, and its draw calls.
    double last_draw_ms() const;
    int last_draw_calls() const;

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace curbside
