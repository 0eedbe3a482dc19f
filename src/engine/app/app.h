// Application services: opening URLs, URL escaping, the device's model and system, screen
// captures, the screen's size, focus changes and quitting. Every URL opened and every capture
// asked for is recorded, so headless runs and tests can see them; a windowed run also hands
// them to its backend.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/component_registry.h"
#include "engine/core/engine.h"

namespace curbside {

// What the windowed backend does for the application services.
class AppBackend {
  public:
    virtual ~AppBackend() = default;
    virtual void open_url(const std::string& url) = 0;
    // Saves what is on screen, drawn again at `factor` times the window's size, after the
    // current frame. Returns false when the picture cannot be made.
    virtual bool capture(const std::string& file, int factor) = 0;
    // The largest picture, in pixels each way, that the GPU can draw off screen; 0 when
    // not known.
    struct CaptureLimit {
        int width = 0;
        int height = 0;
    };
    virtual CaptureLimit capture_limit() const { return {}; }
    virtual std::string device_model() const = 0;
    virtual std::string operating_system() const = 0;
};

// Components that react to the window losing or regaining the focus (on phones: the app
// going to the background and coming back), as a pause button would.
class FocusListener {
  public:
    virtual ~FocusListener() = default;
    virtual void on_application_focus(bool has_focus) = 0;
};

// Runs operations bound in scene data when the window loses or regains the focus: a driving
// scene binds its pause operation to onFocusLost.
class ApplicationFocus : public Component, public FocusListener {
  public:
    std::vector<OperationBinding> onFocusLost;
    std::vector<OperationBinding> onFocusGained;
    void on_application_focus(bool has_focus) override;
};

// Opens its address when its Open operation runs: a button in scene data can link to a page.
class UrlOpener : public Component {
  public:
    std::string url;
    void Open();
};

// Escapes a text for use in a URL: UTF-8 bytes, form style. Letters, digits and "-_.*" stay;
// a blank becomes "+"; every other byte becomes %XX with upper-case hex digits.
std::string escape_url(std::string_view text);

// The folder for the player's pictures: "curbside" in the desktop's pictures folder (as
// $XDG_CONFIG_HOME/user-dirs.dirs, or ~/.config/user-dirs.dirs, names it), else the game's
// data folder ($XDG_DATA_HOME/curbside, or ~/.local/share/curbside); never the current
// folder. `env` reads an environment variable (null when unset).
std::filesystem::path default_pictures_folder(const std::function<const char*(const char*)>& env);

class App : public EngineSystem {
  public:
    explicit App(Engine& engine) : engine_(engine) {}

    // Hands a URL to the device (browser, mail program). Never goes through a shell.
    void open_url(std::string url);
    std::vector<std::string> take_opened_urls() { return std::exchange(opened_, {}); }

    struct Capture {
        std::string file;
        int factor = 1;
    };
    // Captures the screen to a PNG file at an integer size factor (1 or more): the frame is
    // drawn again off screen at that many times the window's size, or at the largest factor
    // the GPU can draw when that is less. Returns false when the picture could not be saved;
    // a headless run only records the request.
    bool capture_screen(std::string file, int factor);
    // Where pictures taken in the game go: the folder set, else in a windowed run the
    // player's pictures folder (default_pictures_folder). Empty in a headless run, which
    // writes no pictures.
    std::filesystem::path pictures_folder();
    void set_pictures_folder(std::filesystem::path folder) { pictures_ = std::move(folder); }
    std::vector<Capture> take_captures() { return std::exchange(captures_, {}); }

    std::string device_model() const;
    std::string operating_system() const;

    void quit() { engine_.request_quit(); }

    // The drawing surface in pixels (the window, or 1280 x 720 in a headless run).
    int screen_width() const { return engine_.screen().width(); }
    int screen_height() const { return engine_.screen().height(); }
    void set_screen_size(int width, int height) { engine_.screen().set_size(width, height); }

    bool has_focus() const { return focus_; }
    // Tells every running FocusListener component of the scene about a change.
    void set_focus(bool has_focus);

    void attach_backend(std::unique_ptr<AppBackend> backend) { backend_ = std::move(backend); }
    AppBackend* backend() const { return backend_.get(); }

  private:
    Engine& engine_;
    std::unique_ptr<AppBackend> backend_;
    std::vector<std::string> opened_;
    std::vector<Capture> captures_;
    std::filesystem::path pictures_;
    bool focus_ = true;
};

void register_app_components(ComponentRegistry& registry);

}  // namespace curbside
