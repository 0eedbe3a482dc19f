/*
 * Carries out the front end's requests for tweens, sound, URLs and device details through the
 * platform's services. Whether platform/tween.h can be found decides at compile time which of two
 * sets of the same functions is built. The second set gets by with the engine's log and quit
 * request, empty bodies and fixed answers, so callers need no condition of their own.
 */
#include "frontend/front_end_services.h"

#include "platform/component.h"
#include "platform/engine.h"
#include "platform/object.h"

#if __has_include("platform/tween.h")
#define CURBSIDE_HAS_PRESENTATION 1
#include "platform/app.h"
#include "platform/audio.h"
#include "platform/tween.h"
#else
#define CURBSIDE_HAS_PRESENTATION 0
#endif

namespace curbside::front_end {

#if CURBSIDE_HAS_PRESENTATION

namespace {
Ease ease_of(Curve curve) {
    switch (curve) {
        case Curve::InBounce:
            return Ease::InBounce;
        case Curve::OutBounce:
            return Ease::OutBounce;
        case Curve::InCirc:
            return Ease::InCirc;
    }
    // Reached only by a value outside the three cases above; the tween then runs evenly.
    return Ease::Linear;
}
}  // namespace

void tween_to_marker(Object* object, Object* marker, Curve curve, float seconds, double delay,
                     Loop loop) {
    TweenToMarker(object, marker, ease_of(curve), seconds, delay,
                  loop == Loop::PingPong ? TweenLoop::PingPong : TweenLoop::None);
}

void mute_own_music(Component& owner, bool muted) {
    // An owner without an AudioSource is left alone.
    if (auto* source = owner.object().get<AudioSource>()) {
        source->mute = muted;
    }
}

void resume_global_audio(Engine& engine, bool full_volume) {
    AudioSystem& audio = engine.subsystem<AudioSystem>();
    audio.set_paused(false);
    // Without full_volume the volume stays as it was and only the pause ends.
    if (full_volume) {
        audio.set_volume(1);
    }
}

void open_url(Engine& engine, const std::string& url) {
    engine.subsystem<App>().open_url(url);
}

std::string escape_url(Engine& /*engine*/, std::string_view text) {
    // The qualified name is needed: plain escape_url would find this two-argument function first.
    return curbside::escape_url(text);
}

std::string device_model(Engine& engine) {
    return engine.subsystem<App>().device_model();
}

std::string operating_system(Engine& engine) {
    return engine.subsystem<App>().operating_system();
}

void quit(Engine& engine) {
    engine.subsystem<App>().quit();
}

#else

// Until the presentation's services are in this build, the front end runs without its tweens,
// music and URLs, and says so in the log.
void tween_to_marker(Object* object, Object*, Curve, float, double, Loop) {
    // A null object is passed over without a log line.
    if (object) {
        object->engine().log().write("front end: no tweens in this build");
    }
}
void mute_own_music(Component&, bool) {}
void resume_global_audio(Engine&, bool) {}
void open_url(Engine& engine, const std::string& url) {
    engine.log().write("open url: " + url);
}
std::string escape_url(Engine& engine, std::string_view text) {
    engine.log().write("front end: no URL escaping in this build");
    return std::string(text);
}
std::string device_model(Engine&) {
    return "Headless";
}
std::string operating_system(Engine&) {
    return "Headless";
}
void quit(Engine& engine) {
    engine.request_quit();
}

#endif

}  // namespace curbside::front_end
