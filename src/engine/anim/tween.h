// Tweens: Robert Penner's easing curves and the move of a (UI) object to a marker's place,
// run by an engine system after the every-frame hooks, in game time.
//
//   TweenToMarker(settings, settingspos, Ease::OutBounce, 0.8f, 0.3, TweenLoop::None);
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace curbside {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

// The curve's value at t in [0, 1]: 0 at t = 0 and 1 at t = 1; elastic and back curves
// overshoot between. t outside [0, 1] is clamped.
float ease(Ease curve, float t);
// "easeOutBounce", "outBounce" or "OutBounce" (any letter case); nothing for other names.
std::optional<Ease> ease_from_name(std::string_view name);
// Every curve, for tests and tools.
const std::vector<Ease>& all_eases();
std::string_view ease_name(Ease curve);

enum class TweenLoop {
    None,      // the object stays at the marker
    PingPong,  // the object swings between its start and the marker, one leg per duration
};

// Runs every move, each frame after the components' every-frame hooks.
class TweenSystem : public EngineSystem {
  public:
    explicit TweenSystem(Engine& engine) : engine_(engine) {}

    // Moves `object` to the world position `target` over `duration` seconds of game time,
    // after `delay` seconds. The start is where the object stands when the delay is over.
    // A new move of an object replaces the move it had.
    void move(Object& object, Vec3 target, float duration, Ease curve, double delay,
              TweenLoop loop);
    void cancel(const Object& object);
    // Moves that have not finished (a ping-pong move never does while its object lives).
    size_t running() const { return moves_.size(); }
    bool moving(const Object& object) const;

    void late_update() override;

  private:
    struct Move {
        ObjectRef object;
        Vec3 from;
        Vec3 target;
        float duration;
        Ease curve;
        double delay;
        TweenLoop loop;
        double elapsed = 0;  // game time since the call
        bool started = false;
    };
    // Places the object for its move; returns false once a move without loop has ended.
    static bool advance(Move& m, double dt);

    Engine& engine_;
    std::vector<Move> moves_;
};

// Moves a UI object from where it stands to the world position that `marker` has now, over
// `time` seconds, after `delay` seconds of game time given in any numeric type. Logs and
// does nothing when either object is missing.
template <class Number>
void TweenToMarker(Object* object, Object* marker, Ease curve, float time, Number delay,
                   TweenLoop loop = TweenLoop::None) {
    static_assert(std::is_arithmetic_v<Number>, "the delay is a number of seconds");
    if (!object || !marker) {
        if (object || marker) {
            (object ? object : marker)->engine().log().write("TweenToMarker: missing object");
        }
        return;
    }
    object->engine().subsystem<TweenSystem>().move(*object, marker->position(), time, curve,
                                                   static_cast<double>(delay), loop);
}

inline void TweenToMarker(Object* object, Object* marker, Ease curve, float time) {
    TweenToMarker(object, marker, curve, time, 0, TweenLoop::None);
}

// The same for the object fields of a component.
template <class Number = int>
void TweenToMarker(const ObjectRef& object, const ObjectRef& marker, Ease curve, float time,
                   Number delay = 0, TweenLoop loop = TweenLoop::None) {
    TweenToMarker(object.get(), marker.get(), curve, time, delay, loop);
}

}  // namespace curbside
