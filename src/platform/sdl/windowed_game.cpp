/*
 * Runs the game in an SDL window with an OpenGL ES 3.0 context and feeds the engine input, time
 * and a place to play sound. open() builds everything in order, from window and context to
 * renderer, app backend, audio device and tilt sensor, and returns an error text if a step the
 * game cannot do without fails. After that, each run_frame() drains SDL's events, polls the pad
 * and accelerometer, steps the engine, draws and paces itself. Input positions and the renderer
 * share one size in drawable pixels, refreshed when the window changes size. Teardown detaches
 * what the engine was given before SDL goes away.
 */
#include "platform/sdl/windowed_game.h"

#include <GLES3/gl3.h>
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "engine/app/app.h"
#include "engine/audio/audio.h"
#include "engine/core/input.h"
#include "platform/sdl/gl_renderer.h"

namespace curbside {

namespace {

constexpr double kLongestFrame = 0.1;  // a stall does not jump the game ahead further
// Fingers get ids from 1 up, so 0 cannot clash with a touch.
constexpr int kPointerMouse = 0;

// Sends mixed sound to the SDL device from the main thread, a little ahead of the player.
class SdlAudioOutput : public AudioOutput {
  public:
    // Takes over an open device, which the destructor closes. The rate must be the one the device
    // was opened with, as it turns queued bytes into seconds.
    explicit SdlAudioOutput(SDL_AudioDeviceID device, int rate) : device_(device), rate_(rate) {}
    ~SdlAudioOutput() override { SDL_CloseAudioDevice(device_); }

    void feed(Mixer& mixer, double frame_seconds) override {
        // One frame is a left and a right float, 8 bytes. At 48000 Hz, 19200 queued bytes are 2400
        // frames, or 0.05 s of sound.
        const size_t bytes_per_frame = 2 * sizeof(float);
        double queued = static_cast<double>(SDL_GetQueuedAudioSize(device_)) /
                        static_cast<double>(bytes_per_frame) / rate_;
        if (queued > 0.25) {
            // The device is not taking sound (a dummy driver, a stall): start afresh.
            SDL_ClearQueuedAudio(device_);
            // The queue was just emptied, so the sum below must see none left and refill the whole
            // 0.06 s cushion.
            queued = 0;
        }
        // Mixes what this frame plays plus whatever is missing from a 0.06 s cushion. With a frame
        // of 1/60 s and 0.04 s queued, that is 0.0367 s, or 1760 frames at 48000 Hz. With the
        // cushion full, only the frame's own length is added, so the queue does not grow while the
        // device keeps pace.
        double wanted = frame_seconds + std::max(0.0, 0.06 - queued);
        size_t frames = static_cast<size_t>(std::lround(wanted * rate_));
        buffer_.resize(frames * 2);
        mixer.mix(buffer_.data(), frames);
        SDL_QueueAudio(device_, buffer_.data(),
                       static_cast<Uint32>(buffer_.size() * sizeof(float)));
    }

  private:
    SDL_AudioDeviceID device_;
    int rate_;
    // Kept between calls so that its memory is reused; two floats per frame.
    std::vector<float> buffer_;
};

// A file that is absent or cannot be read gives an empty string, which device_model() takes as
// unknown.
std::string read_first_line(const char* file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    return line;
}

// Whether the current GL context draws on the CPU (Mesa's llvmpipe or softpipe, SwiftShader).
bool software_rasteriser() {
    // glGetString returns null when no context is current, and the answer is then false. The
    // callers therefore check for a context first.
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    for (const char* soft : {"llvmpipe", "softpipe", "SwiftShader", "Software"}) {
        if (renderer.find(soft) != std::string::npos) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Holds the window's whole state. The handles start null and are tested before release, so
// destroying it is sound even when open() stopped halfway.
class WindowedGame::Impl {
  public:
    class Backend;

    Impl(Engine& engine, WindowOptions options) : engine_(engine), options_(std::move(options)) {}
    ~Impl();

    std::optional<std::string> open();
    bool run_frame();
    void handle(const SDL_Event& e);
    void poll_gamepad();
    void poll_accelerometer();
    void update_screen_size();
    void remember_size();
    std::optional<std::string> capture(const std::string& file, int factor) {
        // GL calls act on the context current on the calling thread, so it is set before the
        // renderer is used outside the frame loop.
        SDL_GL_MakeCurrent(window_, context_);
        return renderer_->capture(file, drawable_w_, drawable_h_, factor);
    }
    AppBackend::CaptureLimit capture_limit() {
        SDL_GL_MakeCurrent(window_, context_);
        auto [w, h] = renderer_->largest_capture();
        return {w, h};
    }

    Engine& engine_;
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    std::unique_ptr<GlRenderer> renderer_;
    SDL_GameController* pad_ = nullptr;
    SDL_Sensor* accelerometer_ = nullptr;
    // The drawing area in pixels, which on a high-density display is larger than the window's size
    // in SDL's units.
    int drawable_w_ = 0, drawable_h_ = 0;
    bool quit_ = false;
    // True when the buffer swap itself waits for the display; otherwise run_frame() sleeps to hold
    // the pace, unless the frame time is fixed.
    bool vsync_ = false;
    // The last polled state of Start or B, kept so that a held button sends one key press and not
    // one per frame.
    bool start_held_ = false;
    double last_draw_ms_ = 0;
    std::chrono::steady_clock::time_point last_frame_;
    std::thread clips_ahead_;  // makes the sounds while the window and GL start
    std::future<GlRenderer::BakedFont> font_ahead_;  // bakes the font meanwhile
};

// Answers the app's requests to the platform. It is attached after the renderer has started, so
// captures can rely on renderer_ being set.
class WindowedGame::Impl::Backend : public AppBackend {
  public:
    explicit Backend(Impl& impl) : impl_(impl) {}
    void open_url(const std::string& url) override {
        // SDL hands the address to the desktop's (or phone's) opener; no shell is involved.
        if (SDL_OpenURL(url.c_str()) != 0) {
            impl_.engine_.log().write(std::string("open url failed: ") + SDL_GetError());
        }
    }
    bool capture(const std::string& file, int factor) override {
        if (auto error = impl_.capture(file, factor)) {
            impl_.engine_.log().write("screen capture: " + *error);
            return false;
        }
        return true;
    }
    CaptureLimit capture_limit() const override { return impl_.capture_limit(); }
    std::string device_model() const override {
        std::string vendor = read_first_line("/sys/devices/virtual/dmi/id/sys_vendor");
        std::string product = read_first_line("/sys/devices/virtual/dmi/id/product_name");
        // Without a vendor the product stands alone, which avoids a leading space. If neither file
        // yields text, the generic name below is returned.
        std::string model = vendor.empty() ? product : vendor + " " + product;
        return model.empty() || model == " " ? "Desktop computer" : model;
    }
    std::string operating_system() const override {
        std::string name = SDL_GetPlatform();
        std::string pretty;
        std::ifstream in("/etc/os-release");
        for (std::string line; std::getline(in, line);) {
            // rfind with position 0 matches only at the start of the line, and 12 is the length of
            // that prefix. PRETTY_NAME="Some Linux 1" on Linux ends up as Linux (Some Linux 1).
            if (line.rfind("PRETTY_NAME=", 0) == 0) {
                pretty = line.substr(12);
                std::erase(pretty, '"');
            }
        }
        return pretty.empty() ? name : name + " (" + pretty + ")";
    }

  private:
    Impl& impl_;
};

WindowedGame::Impl::~Impl() {
    // Destroying a thread that is still joinable ends the program, so it is waited for even when
    // open() failed early.
    if (clips_ahead_.joinable()) {
        clips_ahead_.join();
    }
    // Reads the size from the window, so it must come before the window is destroyed.
    remember_size();
    // The engine lives on after the window: it must not keep pointers into it.
    engine_.subsystem<App>().attach_backend(nullptr);
    engine_.subsystem<AudioSystem>().attach_output(nullptr);
    // The renderer is destroyed next, and releasing GL objects needs their context current.
    if (context_) {
        SDL_GL_MakeCurrent(window_, context_);
    }
    renderer_.reset();
    if (pad_) {
        SDL_GameControllerClose(pad_);
    }
    if (accelerometer_) {
        SDL_SensorClose(accelerometer_);
    }
    if (context_) {
        SDL_GL_DeleteContext(context_);
    }
    if (window_) {
        SDL_DestroyWindow(window_);
    }
    // Comes last because the pad, the sensor, the context and the window are all closed through
    // SDL.
    SDL_Quit();
}

std::optional<std::string> WindowedGame::Impl::open() {
#ifndef __EMSCRIPTEN__
    // The browser build has no threads: there the sounds are made when first played, and the
    // font is baked when the renderer starts.
    clips_ahead_ = make_clips_ahead(Mixer().output_rate());
    // The task holds its own copy of the assets path and returns the atlas with any error, so it
    // shares no state with this object. The future is collected just before the renderer starts.
    font_ahead_ = std::async(std::launch::async, [assets = engine_.assets_dir()] {
        GlRenderer::BakedFont baked{std::make_unique<FontAtlas>(), std::nullopt};
        baked.error = baked.atlas->load_game_fonts(assets);
        return baked;
    });
#endif
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");  // touches arrive as touches only
    // Keeps the accelerometer from turning up as a joystick; it is read as a sensor in
    // poll_accelerometer() instead.
    SDL_SetHint(SDL_HINT_ACCELEROMETER_AS_JOYSTICK, "0");
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");  // the back key arrives as a key
    SDL_SetHint(SDL_HINT_ORIENTATIONS, "LandscapeLeft LandscapeRight");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return std::string("cannot start SDL's video: ") + SDL_GetError();
    }
    // The results of these two are not checked, as the game can run without a pad or a tilt
    // sensor.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
    SDL_InitSubSystem(SDL_INIT_SENSOR);

    int w = options_.width, h = options_.height;
    if (!options_.size_file.empty()) {
        std::ifstream in(options_.size_file);
        int sw = 0, sh = 0;
        // A missing, garbled or out-of-range file leaves the size from the options. A saved "1280
        // 720" is taken, while "100 100" is refused as too small.
        if (in >> sw >> sh && sw >= 320 && sh >= 240 && sw <= 16384 && sh <= 16384) {
            w = sw;
            h = sh;
        }
    }
    // SDL reads these attributes when it creates the window and context, so they must be set
    // before open_window runs.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // Smooth edges where the GPU offers them: 4 samples a pixel, else none. A software
    // rasteriser offers the samples but pays for each of them, in time (the frame at half the
    // speed) and in memory (the 4-sample picture, 30 MB at 1280 x 720), so the window opens
    // without them first and only a GPU's is opened again with them. A browser's canvas
    // asks for the samples first, as it may keep its first context's settings.
    auto open_window = [&](int samples) {
        // The sample count is fixed once the window exists, which is why changing it means closing
        // and opening the window again.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        window_ = SDL_CreateWindow(
            options_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
            SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        context_ = window_ ? SDL_GL_CreateContext(window_) : nullptr;
    };
    // Nulls both handles, so a later failure is seen by the checks below and nothing is freed
    // twice.
    auto close_window = [&] {
        if (context_) {
            SDL_GL_DeleteContext(context_);
            context_ = nullptr;
        }
        if (window_) {
            SDL_DestroyWindow(window_);
            window_ = nullptr;
        }
    };
#ifdef __EMSCRIPTEN__
    for (int samples : {4, 0}) {
        open_window(samples);
        // The last try is kept whatever it gave, so that the checks below can report its failure.
        if (samples == 0 || (context_ && !software_rasteriser())) {
            break;
        }
        close_window();
    }
#else
    open_window(0);
    if (context_ && !software_rasteriser()) {
        close_window();
        open_window(4);
        // The GPU may refuse 4 samples, or the new context may fall back to software. Either way
        // the plain window that worked before is opened again.
        if (!context_ || software_rasteriser()) {
            close_window();
            open_window(0);
        }
    }
#endif
    if (!window_) {
        return std::string("cannot open the window: ") + SDL_GetError();
    }
    SDL_SetWindowMinimumSize(window_, 480, 270);
    if (!context_) {
        return std::string("cannot get OpenGL ES 3.0: ") + SDL_GetError();
    }
    // SDL returns 0 when the swap interval was accepted. If it refuses, vsync_ stays false and
    // run_frame() keeps the pace by sleeping.
    vsync_ = options_.vsync && !options_.fixed_frame_seconds && SDL_GL_SetSwapInterval(1) == 0;
    // With a fixed step, swaps do not wait for the display, so frames run as fast as they can be
    // made.
    if (options_.fixed_frame_seconds) {
        SDL_GL_SetSwapInterval(0);
    }
    renderer_ = std::make_unique<GlRenderer>(engine_);
    std::optional<GlRenderer::BakedFont> font;
    // No task was started in the browser build, so the future is invalid there and init() bakes
    // the font itself. Elsewhere get() waits for the bake to finish.
    if (font_ahead_.valid()) {
        font = font_ahead_.get();
    }
    if (auto error = renderer_->init(std::move(font))) {
        return "the renderer cannot start: " + *error;
    }

    App& app = engine_.subsystem<App>();
    app.attach_backend(std::make_unique<Backend>(*this));
    update_screen_size();

    AudioSystem& audio = engine_.subsystem<AudioSystem>();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        // The zeroed spec leaves the callback null, which SDL_QueueAudio requires.
        SDL_AudioSpec want{}, have{};
        want.freq = audio.mixer().output_rate();
        want.format = AUDIO_F32SYS;
        want.channels = 2;
        want.samples = 1024;
        // Passing 0 for the allowed changes makes SDL convert if the hardware differs, so the
        // device accepts the stereo floats that feed() queues.
        SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device != 0) {
            audio.attach_output(std::make_unique<SdlAudioOutput>(device, have.freq));
            // SDL opens devices paused; nothing queued is heard until this call. With no device
            // the game goes on silently.
            SDL_PauseAudioDevice(device, 0);
        } else {
            engine_.log().write(std::string("no sound device: ") + SDL_GetError());
        }
    }
    for (int i = 0; i < SDL_NumSensors(); ++i) {
        if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
            accelerometer_ = SDL_SensorOpen(i);
            break;
        }
    }
    // Taken at the very end so that the loading time does not count towards the first frame.
    last_frame_ = std::chrono::steady_clock::now();
    return std::nullopt;
}

void WindowedGame::Impl::update_screen_size() {
    SDL_GL_GetDrawableSize(window_, &drawable_w_, &drawable_h_);
    engine_.subsystem<App>().set_screen_size(drawable_w_, drawable_h_);
}

void WindowedGame::Impl::remember_size() {
    // A fullscreen or maximised size is not saved, so the file keeps the last ordinary one and the
    // next start opens a normal window.
    if (!window_ || options_.size_file.empty() ||
        (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED))) {
        return;
    }
    int w = 0, h = 0;
    // Saved in window units, not pixels, because open() passes the numbers back to
    // SDL_CreateWindow.
    SDL_GetWindowSize(window_, &w, &h);
    // With an error code the call does not throw. This also runs from the destructor, where an
    // exception would end the program.
    std::error_code ec;
    std::filesystem::create_directories(options_.size_file.parent_path(), ec);
    std::ofstream out(options_.size_file);
    out << w << " " << h << "\n";
}

void WindowedGame::Impl::handle(const SDL_Event& e) {
    Input& input = engine_.input();
    App& app = engine_.subsystem<App>();
    float scale_x = 1, scale_y = 1;
    {
        // Mouse events come in window units but the app works in pixels. In a window 1280 wide
        // with 2560 pixels the scale is 2, so x = 100 becomes 200. The max guards against dividing
        // by zero.
        int ww = 1, wh = 1;
        SDL_GetWindowSize(window_, &ww, &wh);
        scale_x = static_cast<float>(drawable_w_) / static_cast<float>(std::max(ww, 1));
        scale_y = static_cast<float>(drawable_h_) / static_cast<float>(std::max(wh, 1));
    }
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // SDL repeats key-down events while a key is held; dropping them leaves one press per
            // release.
            if (e.key.repeat) {
                break;
            }
            // The phone's back key is treated as Escape and the keypad's Enter as Return, so the
            // game sees one name for each pair.
            int code = e.key.keysym.sym == SDLK_AC_BACK ? keycode::kEscape : e.key.keysym.sym;
            if (code == SDLK_KP_ENTER) {
                code = keycode::kReturn;
            }
            std::string name = Input::name_of(code);
            if (name.empty()) {
                break;
            }
            if (e.type == SDL_KEYDOWN) {
                input.key_down(name);
                if (name == "f11") {
                    bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
                    if (!full) {
                        // Must run before the switch, since remember_size() skips a fullscreen
                        // window and quitting from fullscreen would otherwise lose the size.
                        remember_size();
                    }
                    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
            } else {
                input.key_up(name);
            }
            break;
        }
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT) {
                input.pointer(kPointerMouse,
                              e.type == SDL_MOUSEBUTTONDOWN ? Input::PointerPhase::Down
                                                            : Input::PointerPhase::Up,
                              static_cast<float>(e.button.x) * scale_x,
                              static_cast<float>(e.button.y) * scale_y);
            }
            break;
        case SDL_MOUSEMOTION:
            // Motion is passed on only while the left button is down, so the mouse acts like a
            // finger and hovering is not reported.
            if (e.motion.state & SDL_BUTTON_LMASK) {
                input.pointer(kPointerMouse, Input::PointerPhase::Move,
                              static_cast<float>(e.motion.x) * scale_x,
                              static_cast<float>(e.motion.y) * scale_y);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            Input::PointerPhase phase = e.type == SDL_FINGERDOWN ? Input::PointerPhase::Down
                                        : e.type == SDL_FINGERUP ? Input::PointerPhase::Up
                                                                 : Input::PointerPhase::Move;
            // The low 16 bits plus 1 give ids from 1 to 65536, leaving 0 to the mouse. Touch
            // positions arrive as fractions of the window, hence the scaling by the drawable size
            // and not by scale_x.
            int id = 1 + static_cast<int>(e.tfinger.fingerId & 0xFFFF);
            input.pointer(id, phase, e.tfinger.x * static_cast<float>(drawable_w_),
                          e.tfinger.y * static_cast<float>(drawable_h_));
            break;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // The first pad is kept and further ones are ignored while it is connected.
            if (!pad_) {
                pad_ = SDL_GameControllerOpen(e.cdevice.which);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Here the event carries an instance id, while the added event carries a device index,
            // so the open pad's own instance id is compared.
            if (pad_ &&
                SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad_)) == e.cdevice.which) {
                SDL_GameControllerClose(pad_);
                pad_ = nullptr;
                // Clears the state, or the last stick and trigger values would go on acting after
                // the pad is gone.
                input.set_gamepad({});
            }
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                update_screen_size();
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                app.set_focus(false);
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                app.set_focus(true);
            }
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            app.set_focus(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            app.set_focus(true);
            break;
        default:
            break;
    }
}

void WindowedGame::Impl::poll_gamepad() {
    if (!pad_) {
        return;
    }
    auto axis = [&](SDL_GameControllerAxis a) {
        // The stick's range is -32768 to 32767, so full left comes out just below -1 and the clamp
        // below brings it back.
        return static_cast<float>(SDL_GameControllerGetAxis(pad_, a)) / 32767.0f;
    };
    Input::Gamepad state;
    state.connected = true;
    state.left_x = std::clamp(axis(SDL_CONTROLLER_AXIS_LEFTX), -1.0f, 1.0f);
    state.left_trigger = std::clamp(axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT), 0.0f, 1.0f);
    state.right_trigger = std::clamp(axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT), 0.0f, 1.0f);
    engine_.input().set_gamepad(state);
    // Start and B are the back key, as Escape is: they close the topmost dialog or pause.
    bool start = SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_START) ||
                 SDL_GameControllerGetButton(pad_, SDL_CONTROLLER_BUTTON_B);
    // Acts on changes only. Pressing B while Start is held sends nothing new, and the release goes
    // out once both are up.
    if (start != start_held_) {
        start ? engine_.input().key_down("escape") : engine_.input().key_up("escape");
        start_held_ = start;
    }
}

void WindowedGame::Impl::poll_accelerometer() {
    if (!accelerometer_) {
        return;
    }
    float data[3] = {0, 0, 0};
    // A failed read leaves the previous tilt in place. Readings are in m/s², so about 4.9 gives
    // 0.5, and the clamp cuts off shakes stronger than gravity.
    if (SDL_SensorGetData(accelerometer_, data, 3) == 0) {
        // Held in landscape, gravity runs along the device's long (y) axis as it turns.
        engine_.input().set_accelerometer_tilt(
            std::clamp(data[1] / SDL_STANDARD_GRAVITY, -1.0f, 1.0f));
    }
}

bool WindowedGame::Impl::run_frame() {
    SDL_Event e;
    // All waiting events are handled before the engine steps, so this frame already sees them and
    // a quit stops it before another step.
    while (SDL_PollEvent(&e)) {
        handle(e);
    }
    poll_gamepad();
    poll_accelerometer();
    if (quit_ || engine_.quit_requested()) {
        return false;
    }

    auto now = std::chrono::steady_clock::now();
    double real = std::chrono::duration<double>(now - last_frame_).count();
    last_frame_ = now;
    // A fixed step ignores the clock, giving the same times on every run. Otherwise a stall of 2 s
    // advances the game by 0.1 s.
    double dt = options_.fixed_frame_seconds ? *options_.fixed_frame_seconds
                                             : std::clamp(real, 0.0, kLongestFrame);
    engine_.frame(dt);

    auto draw_start = std::chrono::steady_clock::now();
    // No swap happens here, so vsync cannot hold the loop back; the short sleep does, at roughly
    // 60 rounds a second.
    if (SDL_GetWindowFlags(window_) & SDL_WINDOW_MINIMIZED) {
        // Nothing to see: the sound goes on, the drawing waits.
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
        return !engine_.quit_requested();
    }
    renderer_->draw(drawable_w_, drawable_h_);
    // Waits for the GPU to finish, so that the time measured covers the real drawing and not just
    // the issuing of commands. The swap comes after, which keeps any wait for the display out of
    // the figure.
    glFinish();
    last_draw_ms_ =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - draw_start)
            .count();
    SDL_GL_SwapWindow(window_);

    // Without vsync (a virtual display) the loop keeps to 60 frames a second itself.
    if (!vsync_ && !options_.fixed_frame_seconds) {
        // Counted from the start of the frame, engine step included: after 6 ms of work the sleep
        // is about 10.7 ms. A frame over 16.667 ms does not sleep.
        auto spent = std::chrono::steady_clock::now() - now;
        auto frame = std::chrono::microseconds(16667);
        if (spent < frame) {
            std::this_thread::sleep_for(frame - spent);
        }
    }
    return !engine_.quit_requested();
}

WindowedGame::WindowedGame(Engine& engine, WindowOptions options)
    : impl_(std::make_unique<Impl>(engine, std::move(options))) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
WindowedGame::~WindowedGame() = default;

std::optional<std::string> WindowedGame::open() {
    return impl_->open();
}

bool WindowedGame::run_frame() {
    return impl_->run_frame();
}

// Needs a successful open() first, as the frame loop uses the window and the renderer without
// checking them.
void WindowedGame::run() {
    while (impl_->run_frame()) {
    }
}

// In milliseconds; 0 until a frame has been drawn, and unchanged while the window is minimised.
double WindowedGame::last_draw_ms() const {
    return impl_->last_draw_ms_;
}

int WindowedGame::last_draw_calls() const {
    // The renderer does not exist until open() has got a GL context, so 0 is given before that.
    return impl_->renderer_ ? impl_->renderer_->stats().draw_calls : 0;
}

}  // namespace curbside
