/*
 * Turns a curve and a fraction of time into an eased value, and uses that value to slide objects
 * to their targets frame by frame. A move is queued once, replacing the one its object had;
 * `late_update` then adds the frame's time to each queued move and erases those that report they
 * are done. The curve formulas work in double on a time that `ease` has already clamped to 0 to 1.
 * A single name table serves the lookup by name, the naming and the listing of curves.
 */
#include "engine/anim/tween.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace curbside {

namespace {

constexpr double kPiD = 3.14159265358979323846;

// Four parabolas of equal steepness, each meeting the next at 1. 7.5625 is 2.75 squared, so the
// first arc gives 1 at t = 1 / 2.75. The second is centred on 1.5 / 2.75 and dips to 0.75; its
// edges lie 0.5 / 2.75 away, which adds 0.25 and gives 1 again. Changing one constant alone opens
// a jump between arcs.
double out_bounce(double t) {
    if (t < 1 / 2.75) {
        return 7.5625 * t * t;
    }
    if (t < 2 / 2.75) {
        t -= 1.5 / 2.75;
        return 7.5625 * t * t + 0.75;
    }
    if (t < 2.5 / 2.75) {
        t -= 2.25 / 2.75;
        return 7.5625 * t * t + 0.9375;
    }
    t -= 2.625 / 2.75;
    return 7.5625 * t * t + 0.984375;
}

// Mirrors both time and value of the out curve, so the small bounces come first.
double in_bounce(double t) {
    return 1 - out_bounce(1 - t);
}

// Penner's elastic curves with amplitude 1 and period 0.3 (0.45 for the in-out curve).
double in_elastic(double t) {
    // The ends are returned outright because the formula misses 0 slightly: at t = 0 it would give
    // about -0.0005.
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0 : 1;
    }
    // The quarter-period shift puts the sine at -1 when t reaches 1, so the negated product
    // arrives at 1.
    const double p = 0.3, s = p / 4;
    t -= 1;
    return -(std::pow(2, 10 * t) * std::sin((t - s) * 2 * kPiD / p));
}

double out_elastic(double t) {
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0 : 1;
    }
    const double p = 0.3, s = p / 4;
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPiD / p) + 1;
}

double in_out_elastic(double t) {
    if (t <= 0 || t >= 1) {
        return t <= 0 ? 0 : 1;
    }
    const double p = 0.3 * 1.5, s = p / 4;
    // Time now runs from -1 to 1. At 0 the shifted sine is -1 and both branches give 0.5, so the
    // halves join.
    t = t * 2 - 1;
    if (t < 0) {
        return -0.5 * std::pow(2, 10 * t) * std::sin((t - s) * 2 * kPiD / p);
    }
    return std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPiD / p) * 0.5 + 1;
}

double power_in(double t, int n) {
    return std::pow(t, n);
}
double power_out(double t, int n) {
    return 1 - std::pow(1 - t, n);
}
// Both halves give 0.5 in the middle. For n = 2, t = 0.75 gives 1 - 0.5 * 0.5 / 2 = 0.875, the
// mirror of 0.125 at t = 0.25.
double power_in_out(double t, int n) {
    return t < 0.5 ? std::pow(2 * t, n) / 2 : 1 - std::pow(2 - 2 * t, n) / 2;
}

double evaluate(Ease curve, double t) {
    // Sets how far the back curves swing past their ends; with this value InBack and OutBack
    // overshoot by about a tenth.
    constexpr double kBack = 1.70158;
    switch (curve) {
        case Ease::Linear:
            return t;
        case Ease::InQuad:
            return power_in(t, 2);
        case Ease::OutQuad:
            return power_out(t, 2);
        case Ease::InOutQuad:
            return power_in_out(t, 2);
        case Ease::InCubic:
            return power_in(t, 3);
        case Ease::OutCubic:
            return power_out(t, 3);
        case Ease::InOutCubic:
            return power_in_out(t, 3);
        case Ease::InQuart:
            return power_in(t, 4);
        case Ease::OutQuart:
            return power_out(t, 4);
        case Ease::InOutQuart:
            return power_in_out(t, 4);
        case Ease::InQuint:
            return power_in(t, 5);
        case Ease::OutQuint:
            return power_out(t, 5);
        case Ease::InOutQuint:
            return power_in_out(t, 5);
        case Ease::InSine:
            return 1 - std::cos(t * kPiD / 2);
        case Ease::OutSine:
            return std::sin(t * kPiD / 2);
        case Ease::InOutSine:
            return -0.5 * (std::cos(kPiD * t) - 1);
        case Ease::InExpo:
            // 2 to the power -10 is about 0.001 rather than 0, so the start needs its own case;
            // the other two expo curves guard their ends for the same reason.
            return t <= 0 ? 0 : std::pow(2, 10 * (t - 1));
        case Ease::OutExpo:
            return t >= 1 ? 1 : 1 - std::pow(2, -10 * t);
        case Ease::InOutExpo:
            if (t <= 0 || t >= 1) {
                return t <= 0 ? 0 : 1;
            }
            return t < 0.5 ? 0.5 * std::pow(2, 10 * (2 * t - 1))
                           : 0.5 * (2 - std::pow(2, -10 * (2 * t - 1)));
        case Ease::InCirc:
            return 1 - std::sqrt(1 - t * t);
        case Ease::OutCirc:
            return std::sqrt(1 - (t - 1) * (t - 1));
        case Ease::InOutCirc:
            if (t < 0.5) {
                return 0.5 * (1 - std::sqrt(1 - 4 * t * t));
            }
            return 0.5 * (std::sqrt(1 - (2 * t - 2) * (2 * t - 2)) + 1);
        case Ease::InBack:
            return t * t * ((kBack + 1) * t - kBack);
        case Ease::OutBack: {
            double u = t - 1;
            return u * u * ((kBack + 1) * u + kBack) + 1;
        }
        case Ease::InOutBack: {
            const double s = kBack * 1.525;
            double u = t * 2;
            if (u < 1) {
                return 0.5 * (u * u * ((s + 1) * u - s));
            }
            u -= 2;
            return 0.5 * (u * u * ((s + 1) * u + s) + 2);
        }
        case Ease::InElastic:
            return in_elastic(t);
        case Ease::OutElastic:
            return out_elastic(t);
        case Ease::InOutElastic:
            return in_out_elastic(t);
        case Ease::InBounce:
            return in_bounce(t);
        case Ease::OutBounce:
            return out_bounce(t);
        case Ease::InOutBounce:
            return t < 0.5 ? in_bounce(t * 2) * 0.5 : out_bounce(t * 2 - 1) * 0.5 + 0.5;
    }
    // Reached only by a value that is none of the enumerators; it is treated as linear.
    return t;
}

struct Named {
    Ease curve;
    std::string_view name;
};

// A new curve needs a row here as well as a case in `evaluate`: without the row `ease_name`
// answers "?" and neither the name lookup nor `all_eases` finds it. The row order is the order
// `all_eases` returns.
constexpr Named kNames[] = {
    {Ease::Linear, "Linear"},           {Ease::InQuad, "InQuad"},
    {Ease::OutQuad, "OutQuad"},         {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},         {Ease::OutCubic, "OutCubic"},
    {Ease::InOutCubic, "InOutCubic"},   {Ease::InQuart, "InQuart"},
    {Ease::OutQuart, "OutQuart"},       {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},         {Ease::OutQuint, "OutQuint"},
    {Ease::InOutQuint, "InOutQuint"},   {Ease::InSine, "InSine"},
    {Ease::OutSine, "OutSine"},         {Ease::InOutSine, "InOutSine"},
    {Ease::InExpo, "InExpo"},           {Ease::OutExpo, "OutExpo"},
    {Ease::InOutExpo, "InOutExpo"},     {Ease::InCirc, "InCirc"},
    {Ease::OutCirc, "OutCirc"},         {Ease::InOutCirc, "InOutCirc"},
    {Ease::InBack, "InBack"},           {Ease::OutBack, "OutBack"},
    {Ease::InOutBack, "InOutBack"},     {Ease::InElastic, "InElastic"},
    {Ease::OutElastic, "OutElastic"},   {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBounce, "InBounce"},       {Ease::OutBounce, "OutBounce"},
    {Ease::InOutBounce, "InOutBounce"},
};

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        // `tolower` is undefined for negative values other than EOF, which a plain char can hold,
        // hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

}  // namespace

float ease(Ease curve, float t) {
    return static_cast<float>(evaluate(curve, std::clamp(static_cast<double>(t), 0.0, 1.0)));
}

std::optional<Ease> ease_from_name(std::string_view name) {
    std::string wanted = lower(name);
    // "easeOutBounce" is "easeoutbounce" by now and becomes "outbounce", which equals the lowered
    // table name. A bare "ease" becomes empty and matches no row.
    if (wanted.rfind("ease", 0) == 0) {
        wanted = wanted.substr(4);
    }
    for (const Named& n : kNames) {
        if (lower(n.name) == wanted) {
            return n.curve;
        }
    }
    return std::nullopt;
}

const std::vector<Ease>& all_eases() {
    static const std::vector<Ease> curves = [] {
        std::vector<Ease> out;
        for (const Named& n : kNames) {
            out.push_back(n.curve);
        }
        return out;
    }();
    return curves;
}

std::string_view ease_name(Ease curve) {
    for (const Named& n : kNames) {
        if (n.curve == curve) {
            return n.name;
        }
    }
    return "?";
}

void TweenSystem::move(Object& object, Vec3 target, float duration, Ease curve, double delay,
                       TweenLoop loop) {
    // Cancelling first keeps at most one move per object, so two moves never fight over its
    // position. The start stored below is provisional: `advance` reads it again when the delay is
    // over.
    cancel(object);
    Move m{object.ref(), object.position(),    target, std::max(duration, 0.0f),
           curve,        std::max(delay, 0.0), loop};
    moves_.push_back(m);
}

void TweenSystem::cancel(const Object& object) {
    std::erase_if(moves_, [&](const Move& m) { return m.object.get() == &object; });
}

bool TweenSystem::moving(const Object& object) const {
    return std::any_of(moves_.begin(), moves_.end(),
                       [&](const Move& m) { return m.object.get() == &object; });
}

bool TweenSystem::advance(Move& m, double dt) {
    Object* o = m.object.get();
    if (!o) {
        return false;
    }
    m.elapsed += dt;
    // Time past the delay is not lost: with a delay of 0.3 and frames of 0.2, the second frame has
    // 0.4 elapsed and already places the object for 0.1 seconds of motion.
    double motion = m.elapsed - m.delay;
    if (motion < 0) {
        return true;
    }
    if (!m.started) {
        m.started = true;
        m.from = o->position();
    }
    auto place = [&](double leg_fraction) {
        // Elastic and back curves can give a factor below 0 or above 1, which carries the object
        // beyond either end of the line.
        float k = ease(m.curve, static_cast<float>(leg_fraction));
        o->set_position(m.from + (m.target - m.from) * k);
    };
    // Handled before the division below. A ping-pong move without duration stays queued and holds
    // its object at the target.
    if (m.duration <= 0) {
        o->set_position(m.target);
        return m.loop == TweenLoop::PingPong;
    }
    double legs = motion / m.duration;
    if (m.loop == TweenLoop::None) {
        if (legs >= 1) {
            // Setting the target itself avoids a rounding remainder and skips the part of the
            // frame beyond the end.
            o->set_position(m.target);
            return false;
        }
        place(legs);
        return true;
    }
    // Odd legs run the forward leg backwards in time, so the way back retraces the way out.
    double whole = std::floor(legs);
    // With a duration of 0.8 and 1.0 seconds of motion, legs is 1.25: whole is 1 and within 0.25,
    // so the object is on its way back and is placed as at 0.75 of the way out.
    double within = legs - whole;
    bool back = std::fmod(whole, 2.0) >= 1.0;
    place(back ? 1 - within : within);
    return true;
}

void TweenSystem::late_update() {
    double dt = engine_.clock().delta_time();
    // A move may not add moves, but index-based iteration keeps this safe if one day it does.
    for (size_t i = 0; i < moves_.size();) {
        if (advance(moves_[i], dt)) {
            ++i;
        } else {
            // The next move slides into slot i, so the index must stay put or that move would miss
            // a frame.
            moves_.erase(moves_.begin() + static_cast<long>(i));
        }
    }
}

}  // namespace curbside
