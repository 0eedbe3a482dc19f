#include "engine/app/app.h"

#include "engine/core/bindings.h"

#include "engine/core/component.h"
#include "engine/core/component_dispatch.h"
#include "engine/core/object.h"

namespace curbside {

void ApplicationFocus::on_application_focus(bool has_focus) {
    run_bindings(engine(), has_focus ? onFocusGained : onFocusLost,
                 "ApplicationFocus on " + object().name());
}

void UrlOpener::Open() {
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
    opened_.push_back(url);
    if (backend_) {
        backend_->open_url(url);
    }
}

bool App::capture_screen(std::string file, int factor) {
    if (factor < 1) {
        factor = 1;
    }
    captures_.push_back({file, factor});
    if (backend_ && !backend_->capture(file, factor)) {
        engine_.log().write("screen capture failed: " + file);
        return false;
    }
    return true;
}

std::string App::device_model() const {
    return backend_ ? backend_->device_model() : "Headless";
}

std::string App::operating_system() const {
    return backend_ ? backend_->operating_system() : "Headless";
}

void App::set_focus(bool has_focus) {
    if (has_focus == focus_) {
        return;
    }
    focus_ = has_focus;
    // Collected first: a listener may add components; destroys and loads wait for the end
    // of the frame, so the components stay alive through the calls.
    std::vector<FocusListener*> listeners;
    for (Object* o : engine_.scene().objects()) {
        if (!o->active()) {
            continue;
        }
        for (const auto& c : o->components()) {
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
