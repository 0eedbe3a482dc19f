/*
 * Carries requests from the game to the windowed backend, and focus changes from the window to the
 * scene's components. URLs and captures are stored in lists before the backend gets them, and
 * without a backend the storing is all that happens. The folder for pictures is worked out from
 * environment variables and the desktop's own settings file, then remembered. `set_focus` is the
 * way in for focus changes: it finds the listeners in the scene, and `ApplicationFocus` answers by
 * running its bound operations.
 */
#include "engine/app/app.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <system_error>

#include "engine/core/bindings.h"

#include "engine/core/component.h"
#include "engine/core/component_dispatch.h"
#include "engine/core/object.h"

namespace curbside {

// The text passed last names the object, so messages about a binding can be traced to it.
void ApplicationFocus::on_application_focus(bool has_focus) {
    run_bindings(engine(), has_focus ? onFocusGained : onFocusLost,
                 "ApplicationFocus on " + object().name());
}

void UrlOpener::Open() {
    // An empty address is only logged; it never reaches the list of opened URLs.
    if (url.empty()) {
        log("UrlOpener on " + object().name() + ": no address");
        return;
    }
    engine().subsystem<App>().open_url(url);
}

void register_app_components(ComponentRegistry& registry) {
    registry.add<ApplicationFocus>("ApplicationFocus")
        .field("onFocusLost", &ApplicationFocus::onFocusLost)
        .field("onFocusGained", &ApplicationFocus::onFocusGained);
    registry.add<UrlOpener>("UrlOpener")
        .field("url", &UrlOpener::url)
        .operation("Open", &UrlOpener::Open);
}

std::string escape_url(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // As a signed char, a byte above 127 could be negative and `c >> 4` would index before the
        // digits. The two UTF-8 bytes of "é", C3 and A9, become "%C3%A9"; a literal "+" becomes
        // "%2B" and so stays distinct from a blank.
        auto c = static_cast<unsigned char>(ch);
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                     c == '-' || c == '_' || c == '.' || c == '*';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void App::open_url(std::string url) {
    // The list grows until `take_opened_urls` empties it.
    opened_.push_back(url);
    if (backend_) {
        backend_->open_url(url);
    }
}

bool App::capture_screen(std::string file, int factor) {
    if (factor < 1) {
        factor = 1;
    }
    if (backend_) {
        AppBackend::CaptureLimit limit = backend_->capture_limit();
        // At least 1 each way, so a window of size 0 cannot cause a division by zero.
        int w = std::max(1, screen_width()), h = std::max(1, screen_height());
        if (limit.width > 0 && limit.height > 0) {
            // The tighter direction decides: for a 1920 x 1080 window and a limit of 8192 each
            // way, 4 and 7 fit, so a factor of 6 is lowered to 4.
            int fits = std::min(limit.width / w, limit.height / h);
            if (fits < 1) {
                engine_.log().write(
                    "screen capture failed: the window is larger than the GPU "
                    "can draw off screen");
                return false;
            }
            if (fits < factor) {
                engine_.log().write("screen capture at " + std::to_string(fits) +
                                    " times the window: " + std::to_string(factor) +
                                    " is more than the GPU can draw");
                factor = fits;
            }
        }
    }
    // Holds the factor after lowering. A capture the backend then fails to make stays recorded,
    // while one refused above for its size was never added.
    captures_.push_back({file, factor});
    if (backend_ && !backend_->capture(file, factor)) {
        engine_.log().write("screen capture failed: " + file);
        return false;
    }
    return true;
}

namespace {

// An empty path stands for a variable that is unset, empty or relative, so callers need just one
// test before falling back.
std::filesystem::path absolute_env(const std::function<const char*(const char*)>& env,
                                   const char* name) {
    const char* value = env(name);
    // Relative values are invalid in the XDG layout and would depend on the working folder.
    if (!value || !*value || value[0] != '/') {
        return {};
    }
    return value;
}

// The pictures folder that user-dirs.dirs names: a line XDG_PICTURES_DIR="$HOME/Pictures" or
// ="/absolute/path"; a folder set to $HOME itself means the desktop has none.
std::filesystem::path named_pictures_folder(const std::filesystem::path& config,
                                            const std::filesystem::path& home) {
    // A missing file simply yields no lines, and the empty result tells the caller to look
    // elsewhere.
    std::ifstream in(config / "user-dirs.dirs");
    std::filesystem::path found;
    for (std::string line; std::getline(in, line);) {
        const std::string key = "XDG_PICTURES_DIR=\"";
        // The key ends in a quote itself, so the length test makes sure that the closing quote is
        // a second one.
        if (line.rfind(key, 0) != 0 || line.size() < key.size() + 1 || line.back() != '"') {
            continue;
        }
        std::string value = line.substr(key.size(), line.size() - key.size() - 1);
        if (value.rfind("$HOME", 0) == 0 && !home.empty()) {
            std::string rest = value.substr(5);
            // Clears what an earlier line set, because the last usable line wins.
            if (rest.empty() || rest == "/") {
                found.clear();
                continue;
            }
            // Something like "$HOMEWORK" is not the home folder; the line is skipped and an
            // earlier result kept.
            if (rest[0] != '/') {
                continue;
            }
            // The leading slash must go: joining a path with an absolute one would discard `home`.
            found = home / rest.substr(1);
        } else if (!value.empty() && value[0] == '/') {
            found = value;
        }
    }
    return found;
}

}  // namespace

std::filesystem::path default_pictures_folder(const std::function<const char*(const char*)>& env) {
    namespace fs = std::filesystem;
    fs::path home = absolute_env(env, "HOME");
    fs::path config = absolute_env(env, "XDG_CONFIG_HOME");
    if (config.empty() && !home.empty()) {
        config = home / ".config";
    }
    std::error_code error;
    if (!config.empty()) {
        fs::path pictures = named_pictures_folder(config, home);
        // Only a folder that already exists is accepted. The error code overload keeps a failed
        // check from throwing, so it just leads on to the data folder.
        if (!pictures.empty() && fs::is_directory(pictures, error)) {
            return pictures / "curbside";
        }
    }
    fs::path data = absolute_env(env, "XDG_DATA_HOME");
    if (data.empty() && !home.empty()) {
        data = home / ".local" / "share";
    }
    if (data.empty()) {
        data = fs::temp_directory_path(error);
    }
    return data / "curbside";
}

std::filesystem::path App::pictures_folder() {
    // Chosen once and then kept, so later changes to the environment have no effect; a folder set
    // by the caller takes precedence.
    if (pictures_.empty() && backend_) {
        pictures_ = default_pictures_folder([](const char* name) { return std::getenv(name); });
    }
    if (!pictures_.empty()) {
        std::error_code error;
        // Repeated on each call, which brings back a folder deleted in between. A failure is
        // ignored here and the path is returned all the same.
        std::filesystem::create_directories(pictures_, error);
    }
    return pictures_;
}

std::string App::device_model() const {
    return backend_ ? backend_->device_model() : "Headless";
}

std::string App::operating_system() const {
    return backend_ ? backend_->operating_system() : "Headless";
}

void App::set_focus(bool has_focus) {
    // Repeated reports of the same state stop here. Focus starts as true, so a first report of
    // gaining it calls no listener.
    if (has_focus == focus_) {
        return;
    }
    // Stored before the calls, so a listener that asks `has_focus` sees the new state.
    focus_ = has_focus;
    // Collected first: a listener may add components; destroys and loads wait for the end
    // of the frame, so the components stay alive through the calls.
    std::vector<FocusListener*> listeners;
    for (Object* o : engine_.scene().objects()) {
        if (!o->active()) {
            continue;
        }
        for (const auto& c : o->components()) {
            // The cast crosses from the component to its separate listener base and gives null for
            // components without one.
            if (auto* listener = dynamic_cast<FocusListener*>(c.get());
                listener && ComponentDispatch::receives_events(*c)) {
                listeners.push_back(listener);
            }
        }
    }
    for (FocusListener* l : listeners) {
        l->on_application_focus(has_focus);
    }
}

}  // namespace curbside
