/*
 * Records the player's car from the start of a parking attempt to its first contact, and drives a
 * ghost car along the best stored track on the same clock. Starting binds the car, begins the
 * recording, subscribes to the judge's result and reads the stored track. Updates then pose the
 * ghost, sample the car and freeze the finish time at the contact. The judge's completed result
 * arrives later and relies on that frozen time to write the dialog line and decide whether the
 * track is saved.
 */
#include "parking/ghost_run.h"

#include <cmath>
#include <cstdio>
#include <variant>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/ui/ui.h"
#include "parking/autopilot.h"
#include "parking/ghost_car.h"
#include "parking/hurdle_judge.h"
#include "parking/level_manager.h"
#include "state/progress_access.h"
#include "state/rules.h"

namespace curbside {

namespace {

std::string seconds_text(double seconds, bool sign) {
    char text[32];
    std::snprintf(text, sizeof text, sign ? "%+.1f s" : "%.1f s", seconds);
    return text;
}

void set_text(const ObjectRef& ref, std::string value) {
    if (auto* text = ref ? ref.get()->get<Text>() : nullptr) {
        text->text = std::move(value);
    }
}

}  // namespace

std::string GhostRun::time_line(uint32_t time_ms, std::optional<uint32_t> best_ms) {
    std::string line = "Time " + seconds_text(time_ms / 1000.0, false);
    if (!best_ms) {
        return line + "   New best";
    }
    // Both rounded to tenths first, so the difference agrees with the two times shown.
    double now = std::round(time_ms / 100.0) / 10.0;
    // With 9640 ms against 11060 ms the line shows 9.6, 11.1 and -1.5; subtracting the raw times
    // would show -1.4 beside them.
    double best = std::round(*best_ms / 100.0) / 10.0;
    std::string difference = seconds_text(now - best, true);
    if (difference == "-0.0 s") {
        difference = "+0.0 s";
    }
    return line + "   Best " + seconds_text(best, false) + "   " + difference;
}

void GhostRun::on_start() {
    auto* manager = object().get<LevelManager>();
    Object* car = manager ? manager->car() : nullptr;
    if (!car) {
        return;  // no course was built
    }
    // car_pose() reads this reference, so it is set before the recorder asks for sample 0.
    car_ = car;
    for (Object* o : engine().scene().objects()) {
        if (o->active() && o->get<Autopilot>()) {
            autopilot_ = o;
            break;
        }
    }
    level_ = stored_parking_level(progress(*this));
    vehicle_ = stored_vehicle(progress(*this));
    start_ = game_time();
    recorder_.start(start_, car_pose());
    last_position_ = car->position();
    // Starting the recorder resets the poses and the rate but not these two, which are what the
    // loading check below compares in a later run.
    recorder_.track().level = level_;
    recorder_.track().car = vehicle_;
    recording_ = true;
    if (auto* judge = car->get<DetectCarCollusion>()) {
        // The judge drops listeners whose owning object is gone, so passing this component as
        // owner keeps the captured pointer from outliving it. Failed, shown and off-course results
        // are ignored.
        judge->on_result(*this, [this](ParkingResult result) {
            if (result == ParkingResult::Completed) {
                completed();
            }
        });
    }
    // Without a shelf, or with a file that is refused, best_ stays empty: no ghost appears and a
    // clean completion counts as the best.
    if (const GhostShelf* shelf = engine().service<GhostShelf>()) {
        std::filesystem::path file = ghost_file(shelf->folder, level_);
        std::error_code error;
        if (std::filesystem::exists(file, error)) {
            auto loaded = load_ghost(file);
            if (auto* why = std::get_if<std::string>(&loaded)) {
                log("ghost " + file.filename().string() + " ignored: " + *why);
            } else if (auto& track = std::get<GhostTrack>(loaded);
                       track.level != level_ ||
                       track.car >= static_cast<int>(manager->carsPrefabs.size())) {
                // show_ghost() indexes the car templates with the track's car, so an index past
                // the list has to be refused here.
                log("ghost " + file.filename().string() + " ignored: not of this course");
            } else {
                best_ = std::move(track);
            }
        }
    }
    // Comes after loading, because the ghost is built from best_.
    show_ghost(ghosts_shown(progress(*this)));
    label_switch();
}

GhostPose GhostRun::car_pose() const {
    Object* car = car_.get();
    return car ? GhostPose{car->position(), car->rotation()} : GhostPose{};
}

// Poses the ghost before any early return, so it goes on driving after the player's recording has
// ended.
void GhostRun::on_update() {
    double t = game_time() - start_;
    if (Object* ghost = ghost_.get(); ghost && best_) {
        GhostPose pose = best_->at(t);
        ghost->set_pose(pose.position, pose.rotation);
    }
    Object* car = car_.get();
    if (!recording_ || !car) {
        return;
    }
    if (auto* pilot = autopilot_ ? autopilot_.get()->get<Autopilot>() : nullptr;
        pilot && pilot->on) {
        // Nothing sets this back to true, so one frame with the autopilot on rules out saving the
        // whole attempt.
        players_drive_ = false;
    }
    auto* judge = car->get<DetectCarCollusion>();
    if (judge && (judge->completed() || judge->is_blinking())) {
        // The first contact ends the drive; only one with the completion object counts.
        recording_ = false;
        clean_finish_ = judge->completed();
        // Game time since the start, rounded to whole milliseconds: 9.6404 s becomes 9640. The
        // clamp keeps a negative time out of the unsigned conversion.
        finish_ms_ = static_cast<uint32_t>(std::lround(std::max(0.0, t) * 1000.0));
        recorder_.track().time_ms = finish_ms_;
        // Returns before sampling, so the contact frame adds no pose and the track may end
        // slightly before time_ms.
        return;
    }
    GhostPose pose = car_pose();
    if (distance(pose.position, last_position_) > kMostMetresPerFrame) {
        players_drive_ = false;
    }
    last_position_ = pose.position;
    recorder_.add(game_time(), pose);
}

// The result dialog is opening: the frame's work is done, so a better drive is written now.
void GhostRun::completed() {
    std::optional<uint32_t> best_ms;
    if (best_) {
        best_ms = best_->time_ms;
    }
    set_text(timeText, time_line(finish_ms_, best_ms));
    // A tie is not better, so an equal time leaves the stored file alone.
    bool better = !best_ || finish_ms_ < best_->time_ms;
    const GhostShelf* shelf = engine().service<GhostShelf>();
    if (!clean_finish_ || !players_drive_ || !better || !shelf) {
        return;
    }
    // Uses the course number read at the start, so a stored level that has changed since cannot
    // send the track to another course's file.
    std::string error = save_ghost(ghost_file(shelf->folder, level_), recorder_.track());
    if (!error.empty()) {
        log("ghost not kept: " + error);
    }
}

// Builds the ghost the first time it is wanted and there is a track; later calls only switch that
// object on or off.
void GhostRun::show_ghost(bool shown) {
    if (Object* ghost = ghost_.get()) {
        ghost->set_active(shown);
        return;
    }
    if (!shown || !best_) {
        return;
    }
    auto* manager = object().get<LevelManager>();
    if (!manager) {
        return;
    }
    ghost_ =
        build_ghost_car(engine(), manager->carsPrefabs[static_cast<size_t>(best_->car)], alpha);
    if (Object* ghost = ghost_.get()) {
        // Places a ghost switched on in mid-drive where the best drive is at this moment, not at
        // the start line.
        GhostPose pose = best_->at(game_time() - start_);
        ghost->set_position(pose.position);
        ghost->set_rotation(pose.rotation);
    }
}

void GhostRun::ToggleGhosts() {
    bool shown = !ghosts_shown(progress(*this));
    // Stored before the label is refreshed, since label_switch() reads the choice back from the
    // progress store.
    show_ghosts(progress(*this), shown);
    show_ghost(shown);
    label_switch();
}

void GhostRun::label_switch() {
    set_text(switchLabel, ghosts_shown(progress(*this)) ? "Ghost car: on" : "Ghost car: off");
}

void register_ghost_run(ComponentRegistry& registry) {
    registry.add<GhostRun>("GhostRun")
        .field("timeText", &GhostRun::timeText)
        .field("switchLabel", &GhostRun::switchLabel)
        .field("alpha", &GhostRun::alpha)
        .operation("ToggleGhosts", &GhostRun::ToggleGhosts);
}

}  // namespace curbside
