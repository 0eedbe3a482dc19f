/*
 * Runs a race from the held start to its result. A countdown sequence waits second by second while
 * updates keep the player's car kinematic, then frees it and sends the rivals off. During the
 * race, places come from the order in finishers_ for cars over the line and from the distance
 * along the waypoints for the others. Crossings are recorded until one settles the player's place;
 * that one schedules the result, which stops the clock and opens the dialog unless the HUD's ride
 * is already over.
 */
#include "passenger/race_director.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "passenger/passenger_hud.h"
#include "passenger/rival_racer.h"
#include "passenger/run_support.h"
#include "state/names.h"

namespace curbside {

namespace {

// Drops the height, so slopes and jumps do not change distances along the track.
Vec3 flat(Vec3 v) {
    return {v.x, 0, v.z};
}

}  // namespace

// The last digit picks the suffix, except where the last two are 11 to 13: 21 gives "21st", but 11
// and 111 give "11th" and "111th".
std::string ordinal(int place) {
    const char* suffix = "th";
    if (place % 100 < 11 || place % 100 > 13) {
        switch (place % 10) {
            case 1:
                suffix = "st";
                break;
            case 2:
                suffix = "nd";
                break;
            case 3:
                suffix = "rd";
                break;
            default:
                break;
        }
    }
    return std::to_string(place) + suffix;
}

RaceDirector* race_director(Engine& engine) {
    for (Object* o : engine.scene().objects()) {
        if (auto* director = o->active() ? o->get<RaceDirector>() : nullptr) {
            return director;
        }
    }
    return nullptr;
}

Object* RaceDirector::player() const {
    return find_with_tag(names::tags::kPlayer);
}

void RaceDirector::on_start() {
    set_shown(resultDialog, false);
    start_sequence(countdown());
}

// A fractional length is rounded up: 2.3 shows 3, 2, 1 and waits three seconds. Zero or less goes
// straight to the start.
Sequence RaceDirector::countdown() {
    // Whole seconds down to "Go!", which stays a moment once everyone is off.
    for (int n = static_cast<int>(std::ceil(countdownSeconds)); n > 0; --n) {
        set_label(countdownLabel, std::to_string(n));
        co_await wait(1);
    }
    // Must be set before the car is freed, or the next update would hold it again.
    started_ = true;
    hold_player(false);
    for (const ObjectRef& r : rivals) {
        if (auto* rival = r ? r->get<RivalRacer>() : nullptr) {
            rival->go();
        }
    }
    set_label(countdownLabel, "Go!");
    co_await wait(1);
    set_label(countdownLabel, "");
}

// player_held_ records that the hold was made here. A body already kinematic for another reason is
// neither claimed nor released, and repeated holds change nothing.
void RaceDirector::hold_player(bool hold) {
    Object* car = player();
    auto* body = car ? car->get<Rigidbody>() : nullptr;
    if (!body) {
        return;
    }
    if (hold && !body->is_kinematic()) {
        body->set_kinematic(true);
        player_held_ = true;
    } else if (!hold && player_held_) {
        body->set_kinematic(false);
        player_held_ = false;
    }
}

void RaceDirector::on_update() {
    if (!started_) {
        // The car may be placed after this component starts: it is held whenever it is there.
        hold_player(true);
    }
    set_label(positionLabel, ordinal(player_place()) + " / " + std::to_string(rivals.size() + 1));
}

// Finds the track segment nearest to the point and returns the track length up to the closest spot
// on it. With waypoints at x = 0, 10 and 20, the point x = 14, z = 3 is 5 away from the first
// segment's end but 3 from the second, 4 along it, so the result is 10 + 4 = 14.
float RaceDirector::progress_of(Vec3 point) const {
    float best_distance = std::numeric_limits<float>::infinity();
    float best = 0;
    float along = 0;
    for (size_t k = 1; k < waypoints.size(); ++k) {
        Object* a = waypoints[k - 1].get();
        Object* b = waypoints[k].get();
        if (!a || !b) {
            // An empty waypoint drops both segments that touch it, and their length is not
            // counted.
            continue;
        }
        Vec3 ab = flat(b->position() - a->position());
        float len = ab.length();
        // Two waypoints in nearly the same spot give no direction, and dividing by their distance
        // could divide by zero.
        if (len < 1e-3f) {
            continue;
        }
        Vec3 dir = ab / len;
        // A length along the segment, not a fraction of it, so it can be added to the track length
        // so far.
        float t = flat(point - a->position()).dot(dir);
        // Before the first waypoint counts as negative progress; past the last, beyond it.
        float clamped =
            std::clamp(t, k == 1 ? -1e9f : 0.0f, k + 1 == waypoints.size() ? 1e9f : len);
        float d = distance(flat(point), flat(a->position()) + dir * clamped);
        // On a tie the earlier segment is kept. At a shared waypoint without a gap this makes no
        // difference, since one segment's end and the next one's start give the same progress.
        if (d < best_distance) {
            best_distance = d;
            best = along + clamped;
        }
        along += len;
    }
    return best;
}

// A player over the line has a fixed place, the car's position in finishers_. Otherwise the place
// is one more than the number of rivals ahead, and can change at each call.
int RaceDirector::player_place() const {
    const Object* car = player();
    auto finished = [&](const Object* o) {
        return std::any_of(finishers_.begin(), finishers_.end(),
                           [&](const ObjectRef& f) { return f.get() == o; });
    };
    if (car && finished(car)) {
        int place = 1;
        for (const ObjectRef& f : finishers_) {
            if (f.get() == car) {
                return place;
            }
            ++place;
        }
    }
    // Every rival over the line is ahead; of the others, those further along the track.
    float mine = car ? progress_of(car->position()) : -1e9f;
    int place = 1;
    for (const ObjectRef& r : rivals) {
        Object* rival = r.get();
        if (!rival) {
            continue;
        }
        // Only greater progress puts a rival ahead, so a tie favours the player. A finished rival
        // counts as ahead wherever it has driven since.
        if (finished(rival) || progress_of(rival->position()) > mine) {
            ++place;
        }
    }
    return place;
}

void RaceDirector::crossed(Object& car) {
    // Once the place is settled finishers_ no longer changes, so crossings during the result delay
    // cannot alter the outcome.
    if (decided_) {
        return;
    }
    bool is_player = car.compare_tag(names::tags::kPlayer);
    bool is_rival = std::any_of(rivals.begin(), rivals.end(),
                                [&](const ObjectRef& r) { return r.get() == &car; });
    if (!is_player && !is_rival) {
        return;
    }
    // A car may meet the line more than once. A second entry would push later cars down and count
    // one rival twice.
    if (std::any_of(finishers_.begin(), finishers_.end(),
                    [&](const ObjectRef& f) { return f.get() == &car; })) {
        return;
    }
    finishers_.emplace_back(&car);
    // When a rival crosses, the player cannot be in the list, since that crossing would have
    // settled the race. With three rivals, the third one's arrival gives 3 and decides it.
    size_t rivals_in = finishers_.size() - (is_player ? 1 : 0);
    // The player's crossing decides the place; so does the last rival's, the player then
    // being last whatever comes.
    if (is_player || rivals_in == rivals.size()) {
        decided_ = true;
        // The name is the one registered as an operation below; the two strings have to stay the
        // same.
        invoke("show_result", resultDelay);
    }
}

void RaceDirector::show_result() {
    if (shown_) {
        return;
    }
    // Set before the check for a wreck, so a later call cannot bring up the result over the
    // wreck's dialog.
    shown_ = true;
    // A car wrecked (off the road) has already ended its race: its dialog stays the one shown.
    if (UIManager* hud = passenger_hud(engine()); hud && hud->ride_over()) {
        return;
    }
    int place = player_place();
    int field = static_cast<int>(rivals.size()) + 1;
    Object* car = player();
    // Tells a player who finished behind from one still driving when the last rival came in.
    // Second among three rivals reads "You finished 2nd of 4."
    bool crossed_line = car && std::any_of(finishers_.begin(), finishers_.end(),
                                           [&](const ObjectRef& f) { return f.get() == car; });
    if (place == 1) {
        set_label(resultTitle, "Race won!");
        set_label(resultLine, "You crossed the line first.");
    } else {
        set_label(resultTitle, "Race lost");
        set_label(resultLine, crossed_line ? "You finished " + ordinal(place) + " of " +
                                                 std::to_string(field) + "."
                                           : "Every rival crossed the line before you.");
    }
    set_label(positionLabel, ordinal(place) + " / " + std::to_string(field));
    engine().clock().set_time_scale(0);
    pause_all_audio(*this);
    set_shown(resultDialog, true);
    log("race over: " + ordinal(place) + " of " + std::to_string(field));
}

void register_race_director(ComponentRegistry& registry) {
    registry.add<RaceDirector>("RaceDirector")
        .field("waypoints", &RaceDirector::waypoints)
        .field("rivals", &RaceDirector::rivals)
        .field("countdownLabel", &RaceDirector::countdownLabel)
        .field("positionLabel", &RaceDirector::positionLabel)
        .field("resultDialog", &RaceDirector::resultDialog)
        .field("resultTitle", &RaceDirector::resultTitle)
        .field("resultLine", &RaceDirector::resultLine)
        .field("countdownSeconds", &RaceDirector::countdownSeconds)
        .field("resultDelay", &RaceDirector::resultDelay)
        .operation("show_result", &RaceDirector::show_result);
}

}  // namespace curbside
