/*
 * Watches the hurdle judge on the player's car and, at the first hit it reports, shows a notice, a
 * red flash and sparks and plays a crash. Starting hides the effects; each update then polls the
 * judge until a hit is found. From the next update on, the time since the hit alone drives the
 * fade and the sparks' flight. The hit flag is never cleared, so the effects run once per
 * component.
 */
#include "parking/hit_feedback.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "engine/audio/audio.h"
#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "parking/hurdle_judge.h"
#include "state/names.h"
#include "state/progress_access.h"
#include "state/rules.h"

namespace curbside {

namespace {

constexpr std::string_view kLayoutRootPrefix = "levelPrefabs";
constexpr float kSparkSpeed = 3.2f;
constexpr float kGravity = 9.8f;

// Names whose words read poorly as a kind.
constexpr std::pair<std::string_view, std::string_view> kPlainerKinds[] = {
    {"UpDownBarrier", "road blocker"},
    {"MovingBarrier", "sweeping barrier"},
    {"Spinner", "spinning sign"},
    {"Plateform", "lift"},
    {"LiftShaft", "lift"},
};

// "ParkedCar12" -> "parked car".
std::string words_of(std::string_view name) {
    // Trailing digits go first, so a numbered name such as "Spinner3" still matches the table. The
    // casts matter because these character functions are undefined for negative values.
    while (!name.empty() && std::isdigit(static_cast<unsigned char>(name.back()))) {
        name.remove_suffix(1);
    }
    for (auto [from, to] : kPlainerKinds) {
        if (name == from) {
            return std::string(to);
        }
    }
    std::string out;
    for (char c : name) {
        if (std::isupper(static_cast<unsigned char>(c)) && !out.empty()) {
            out += ' ';
        }
        out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// Accepts any name beginning with the prefix, and answers false for null, which is what the parent
// of a top-level object gives.
bool is_layout_root(const Object* o) {
    return o && std::string_view(o->name()).starts_with(kLayoutRootPrefix);
}

}  // namespace

std::string hurdle_kind(const Object& touched) {
    // The object a layout places is the child of the layout's root; its parts (a parked
    // car's body) are named for what they are within it.
    const Object* placed = &touched;
    // Climbs until the parent is a layout root. Outside any layout the touched object's own name
    // is used, and a name made only of digits ends up as "something".
    for (const Object* o = &touched; o; o = o->parent()) {
        if (is_layout_root(o->parent())) {
            placed = o;
            break;
        }
    }
    std::string kind = words_of(placed->name());
    return kind.empty() ? "something" : kind;
}

void HitFeedback::on_start() {
    set_shown(hitText, false);
    set_shown(flash, false);
    for (const ObjectRef& spark : sparks) {
        set_shown(spark, false);
    }
}

void HitFeedback::on_update() {
    if (!hit_) {
        DetectCarCollusion* judge = judge_.find(*this);
        Object* touched = judge && judge->is_blinking() ? judge->touched() : nullptr;
        if (touched) {
            on_hit(*touched, judge->object());
        }
        return;
    }
    since_ += delta_time();
    if (Object* f = flash.get()) {
        // Falls from 1 to 0 over the flash's 0.3 s: at 0.15 s it is 0.5 and the alpha is 0.225.
        float left = 1 - since_ / kFlashSeconds;
        if (left <= 0) {
            f->set_active(false);
        } else if (auto* image = f->get<Image>()) {
            image->color.a = 0.45f * left;
        }
    }
    // The sparks fly out in a fan and fall, shrinking until they are gone.
    float t = since_;
    size_t count = sparks.size();
    for (size_t i = 0; i < count; ++i) {
        Object* spark = sparks[i].get();
        if (!spark) {
            continue;
        }
        if (t >= kSparkSeconds) {
            spark->set_active(false);
            continue;
        }
        // Spreads the sparks evenly round a circle, 45 degrees apart for eight, while the upward
        // speed cycles through 1.6, 2.1 and 2.6 so they do not rise as one ring.
        float angle = 2 * kPi * static_cast<float>(i) / static_cast<float>(count);
        float up = 1.6f + 0.5f * static_cast<float>(i % 3);
        Vec3 velocity{std::cos(angle) * kSparkSpeed, up, std::sin(angle) * kSparkSpeed};
        // Worked out from the starting point each time instead of added up, so frame length does
        // not bend the path. At 0.25 s a spark is 0.8 m out and has fallen about 0.31 m below its
        // straight line.
        spark->set_position(at_ + velocity * t + Vec3{0, -0.5f * kGravity * t * t, 0});
        float size = 0.16f * (1 - t / kSparkSeconds);
        spark->set_local_scale({size, size, size});
    }
}

void HitFeedback::on_hit(Object& touched, Object& car) {
    hit_ = true;
    since_ = 0;
    std::string kind = hurdle_kind(touched);
    if (Object* label = hitText.get()) {
        if (auto* text = label->get<Text>()) {
            text->text = "Hit: " + kind;
        }
    }
    set_shown(hitText, true);
    set_shown(flash, true);
    // Towards the hurdle's centre from the car's, at most a car's half length out (a long
    // wall's centre may lie far away), near bumper height.
    Vec3 to = touched.position() - car.position();
    // Flattened so that the reach is measured along the ground, whatever the hurdle's height.
    to.y = 0;
    // A centre 5 m away gives 1.6 m, one 0.9 m away gives 0.9 m. Under a centimetre there is no
    // usable direction, so the sparks start above the car's own position.
    float reach = std::min(to.length(), 1.6f);
    at_ = car.position() + (to.length() > 0.01f ? to.normalized() * reach : Vec3{});
    at_.y = car.position().y + 0.5f;
    for (const ObjectRef& spark : sparks) {
        if (Object* s = spark.get()) {
            s->set_position(at_);
            s->set_active(true);
        }
    }
    // With sound switched off the notice, flash and sparks still appear; only the crash is left
    // out.
    if (!sound_off(progress(*this))) {
        object().add<AudioSource>();
        if (auto* speaker = object().get<AudioSource>()) {
            speaker->play_one_shot(crashSound);
        }
    }
}

void register_hit_feedback(ComponentRegistry& registry) {
    registry.add<HitFeedback>("HitFeedback")
        .field("hitText", &HitFeedback::hitText)
        .field("flash", &HitFeedback::flash)
        .field("sparks", &HitFeedback::sparks)
        .field("crashSound", &HitFeedback::crashSound);
}

}  // namespace curbside
