/*
 * Plays keyframed clips by writing local positions, rotations and scales to an object and its
 * children. Animation keeps a time and speed for each clip and is started by name; Animator picks
 * its clip from boolean parameters. Both move their clock by the frame's delta time, turn it into
 * a time within the clip and pass that to the same track sampler. Animator hands the sampler
 * remembered targets and rotations, so that it can skip lookups and repeated writes.
 */
#include "engine/anim/animation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "engine/core/component_registry.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"

namespace curbside {

namespace {

// Needs at least one key, with the keys in time order. Outside their range the nearest end key
// holds; between two keys the value is linear: with 0 at 1 s and 10 at 3 s, time 1.5 gives f =
// 0.25 and the value 2.5.
Vec3 value_at(const AnimationTrack& track, float time) {
    const std::vector<Keyframe>& keys = track.keys;
    if (time <= keys.front().time) {
        return keys.front().value;
    }
    if (time >= keys.back().time) {
        return keys.back().value;
    }
    // Finds the first key later than `time`. The two checks above make sure that it and the key
    // before it exist, and since a.time <= time < b.time the division below is never by zero, even
    // where two keys share a time.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& b = *next;
    const Keyframe& a = *(next - 1);
    float f = (time - a.time) / (b.time - a.time);
    return a.value + (b.value - a.value) * f;
}

// Wraps a time of a looping or ping-pong clip into [0, length].
float wrapped(float time, float length, ClipWrap wrap) {
    // A clip of no length would make fmod divide by zero and give NaN.
    if (length <= 0) {
        return 0;
    }
    if (wrap == ClipWrap::Loop) {
        float t = std::fmod(time, length);
        // fmod keeps the sign of the time, so a clip played backwards needs the shift: length 2
        // and time -0.5 give 1.5.
        return t < 0 ? t + length : t;
    }
    // Ping-pong runs there and back in twice the length: with length 2, time 3 is on the way back
    // and gives 4 - 3 = 1.
    float period = 2 * length;
    float t = std::fmod(time, period);
    if (t < 0) {
        t += period;
    }
    return t <= length ? t : period - t;
}

}  // namespace

// The latest last key of the tracks, or 0 when no track has keys.
float AnimationClip::length() const {
    float end = 0;
    for (const AnimationTrack& t : tracks) {
        if (!t.keys.empty()) {
            end = std::max(end, t.keys.back().time);
        }
    }
    return end;
}

namespace {

// An empty path means the root itself.
Object* track_target(const AnimationTrack& track, Object& root) {
    return track.path.empty() ? &root : root.find_child(track.path);
}

// The rotation an object keeps for these angles: set_local_rotation's normalising of it.
Quat kept_euler_rotation(Vec3 degrees) {
    return Quat::from_euler_degrees(degrees).normalized();
}

// The sampler's default: it gives a rotation every time, so the target is written on each call.
std::optional<Quat> euler_rotation(size_t, Vec3 degrees, const Object&) {
    return kept_euler_rotation(degrees);
}

// Places the clip's tracks at `time`, on the objects that target_of(index, track) gives; a
// rotation track's angles turn into the rotation that rotation_of(index, angles, target)
// gives, as the object keeps it, or leave the object as it stands when that gives nothing.
template <class TargetOf, class RotationOf = decltype(&euler_rotation)>
void sample_tracks(const AnimationClip& clip, float time, TargetOf&& target_of,
                   RotationOf&& rotation_of = &euler_rotation) {
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        const AnimationTrack& track = clip.tracks[i];
        // `value_at` reads the first and last key, so a track without keys must not reach it.
        if (track.keys.empty()) {
            continue;
        }
        Object* target = target_of(i, track);
        // A missing object skips just its own track; the rest of the clip still plays.
        if (!target) {
            continue;
        }
        Vec3 v = value_at(track, time);
        switch (track.property) {
            case TrackProperty::Position:
                target->set_local_position(v);
                break;
            case TrackProperty::Rotation:
                // Euler angles are interpolated, so a key pair can turn more than half a turn.
                if (std::optional<Quat> rotation = rotation_of(i, v, *target)) {
                    // The rotation is already normalised, and Animator later compares the object's
                    // rotation with it bit for bit, so it is stored unchanged.
                    target->set_local_rotation_as_is(*rotation);
                }
                break;
            case TrackProperty::Scale:
                target->set_local_scale(v);
                break;
        }
    }
}

}  // namespace

// Looks each path up again on every call, which lets it follow changes among the children.
void sample_clip(const AnimationClip& clip, float time, Object& root) {
    sample_tracks(clip, time,
                  [&](size_t, const AnimationTrack& track) { return track_target(track, root); });
}

// Time is not wrapped here, so a looping clip passes 1: length 2 and time 5 give 2.5.
float AnimationState::normalized_time() const {
    float len = length();
    return len > 0 ? time / len : 0;
}

void AnimationState::set_normalized_time(float value) {
    time = value * length();
}

// --- Animation ------------------------------------------------------------------------------

void Animation::build_states() {
    // Each state refers to its clip by address, so a different count or address in `clips` calls
    // for new states. Pointers that `state` gave out earlier do not outlive a rebuild.
    bool same = states_.size() == clips.size();
    for (size_t i = 0; same && i < clips.size(); ++i) {
        same = states_[i].clip_ == &clips[i];
    }
    if (same) {
        return;
    }
    std::vector<AnimationState> old = std::move(states_);
    states_.clear();
    for (const AnimationClip& c : clips) {
        AnimationState s(c);
        for (const AnimationState& o : old) {
            if (o.name() == c.name) {
                s.speed = o.speed;
                s.time = o.time;
                s.playing = o.playing;
            }
        }
        states_.push_back(s);
    }
}

// Problems found here are only logged; tracks without an object are skipped when the clip plays.
void Animation::on_create() {
    build_states();
    for (const AnimationClip& c : clips) {
        for (const AnimationTrack& t : c.tracks) {
            if (!t.path.empty() && !object().find_child(t.path)) {
                log("Animation on " + object().name() + ": clip " + c.name + " has no object '" +
                    t.path + "'");
            }
        }
    }
    if (!clip.empty() && !state(clip)) {
        log("Animation on " + object().name() + ": no clip named " + clip);
    }
}

void Animation::on_start() {
    if (playAutomatically) {
        play();
    }
}

const std::string& Animation::default_clip_name() const {
    // Gives the returned reference something lasting to name when there are no clips.
    static const std::string none;
    if (!clip.empty()) {
        return clip;
    }
    return clips.empty() ? none : clips.front().name;
}

// Returns the first state of that name, or null. The pointer leads into `states_` and holds only
// until the states are rebuilt.
AnimationState* Animation::state(std::string_view clip_name) {
    build_states();
    for (AnimationState& s : states_) {
        if (s.name() == clip_name) {
            return &s;
        }
    }
    return nullptr;
}

AnimationState* Animation::default_state() {
    return state(default_clip_name());
}

bool Animation::play() {
    return play(default_clip_name());
}

bool Animation::play(std::string_view clip_name) {
    AnimationState* s = state(clip_name);
    if (!s) {
        return false;
    }
    // One clip at a time: starting one stops the others where they are.
    for (AnimationState& other : states_) {
        if (&other != s) {
            other.playing = false;
        }
    }
    // The time is left alone: a clip that another one interrupted goes on from where it was, while
    // one that ended or was stopped begins at 0.
    s->playing = true;
    return true;
}

// Rewinds the clocks only; the objects stay in the pose last sampled.
void Animation::stop() {
    build_states();
    for (AnimationState& s : states_) {
        s.playing = false;
        s.time = 0;
    }
}

bool Animation::is_playing() const {
    return std::any_of(states_.begin(), states_.end(),
                       [](const AnimationState& s) { return s.playing; });
}

void Animation::advance(float seconds) {
    build_states();
    for (AnimationState& s : states_) {
        if (!s.playing) {
            continue;
        }
        float len = s.length();
        s.time += seconds * s.speed;
        if (s.clip().wrap == ClipWrap::Once) {
            // A frame usually oversteps the end, so the clip is placed exactly at its length
            // before it stops: with length 1, a time of 1.03 still shows the last keys. The time
            // then returns to 0 for the next play.
            if (s.time >= len && s.speed >= 0) {
                sample_clip(s.clip(), len, object());
                s.playing = false;
                s.time = 0;
                continue;
            }
            // Playing backwards ends at 0, so from time 0 it would end in its first frame; set the
            // time first, for example with `set_normalized_time(1)`.
            if (s.time <= 0 && s.speed < 0) {
                sample_clip(s.clip(), 0, object());
                s.playing = false;
                s.time = 0;
                continue;
            }
            // The clamp matters when the time was set outside the clip, such as past the end with
            // a negative speed.
            sample_clip(s.clip(), std::clamp(s.time, 0.0f, len), object());
        } else {
            sample_clip(s.clip(), wrapped(s.time, len, s.clip().wrap), object());
        }
    }
}

void Animation::on_update() {
    advance(delta_time());
}

// --- Animator -------------------------------------------------------------------------------

void Animator::on_create() {
    // All parameters start false, and `raised_` counts the true ones so that `advance` can pass
    // over the conditions when it is 0.
    values_.assign(parameters.size(), false);
    raised_ = 0;
    if (conditions.size() > clips.size()) {
        log("Animator on " + object().name() + ": more conditions than clips");
    }
    for (const std::string& c : conditions) {
        if (!c.empty() && find_parameter(c) < 0) {
            log("Animator on " + object().name() + ": condition " + c + " is not a parameter");
        }
    }
}

int Animator::find_parameter(std::string_view parameter) const {
    for (size_t i = 0; i < parameters.size(); ++i) {
        if (parameters[i] == parameter) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

void Animator::set_bool(std::string_view parameter, bool value) {
    int i = find_parameter(parameter);
    if (i < 0) {
        log("Animator on " + object().name() + ": no parameter " + std::string(parameter));
        return;
    }
    // `parameters` may have changed size since `on_create`. Resizing can also drop true values, so
    // `raised_` is counted afresh below instead of being adjusted by one.
    values_.resize(parameters.size(), false);
    values_[static_cast<size_t>(i)] = value;
    raised_ = static_cast<size_t>(std::count(values_.begin(), values_.end(), true));
}

bool Animator::get_bool(std::string_view parameter) const {
    int i = find_parameter(parameter);
    // A parameter added since the last `set_bool` has no value yet and reads as false.
    return i >= 0 && static_cast<size_t>(i) < values_.size() && values_[static_cast<size_t>(i)];
}

const std::string& Animator::current_state() const {
    static const std::string none;
    return current_ < clips.size() ? clips[current_].name : none;
}

void Animator::advance(float seconds) {
    if (clips.empty()) {
        return;
    }
    // With every parameter false no condition holds.
    for (size_t i = 0; raised_ > 0 && i < clips.size() && i < conditions.size(); ++i) {
        if (!conditions[i].empty() && get_bool(conditions[i])) {
            // A condition picks the clip of the same index, and the first that holds wins: with 0
            // and 2 both true, clip 0 plays. The clock restarts only when the clip changes, so a
            // condition that stays true does not hold it at the start. When none holds, the
            // current clip goes on.
            if (i != current_) {
                current_ = i;
                time_ = 0;
            }
            break;
        }
    }
    const AnimationClip& c = clips[current_];
    time_ += seconds * speed;
    float len = c.length();
    // The objects its tracks name are looked up again only when the clip or the scene's
    // objects change.
    uint64_t structure = engine().scene().structure_revision();
    if (targets_clip_ != &c || targets_structure_ != structure ||
        targets_.size() != c.tracks.size()) {
        targets_.clear();
        for (const AnimationTrack& track : c.tracks) {
            // Null is stored for a missing object too, as the targets are read by track index.
            targets_.push_back(track_target(track, object()));
        }
        targets_clip_ = &c;
        targets_structure_ = structure;
        // Forgetting the kept rotations makes each rotation track write its object once more after
        // a change of clip or scene.
        rotations_.assign(c.tracks.size(), KeptRotation{});
    }
    auto target_of = [&](size_t i, const AnimationTrack&) { return targets_[i]; };
    // A track often holds its angles over many frames (a clip at its end, a key held): the
    // rotation of the same angles, bit for bit, is the one worked out last time, and an
    // object that still keeps it is not moved again. Its first placing always moves it, as
    // the physics counts from then on a collider on it as moved by code.
    auto rotation_of = [&](size_t i, Vec3 degrees, const Object& target) -> std::optional<Quat> {
        KeptRotation& kept = rotations_[i];
        if (!kept.valid || std::memcmp(&kept.degrees, &degrees, sizeof degrees) != 0) {
            kept = {degrees, kept_euler_rotation(degrees), true};
            return kept.rotation;
        }
        // Something else may have turned the object since; then the kept rotation is written
        // again.
        Quat now = target.local_rotation();
        if (std::memcmp(&now, &kept.rotation, sizeof now) == 0) {
            return std::nullopt;
        }
        return kept.rotation;
    };
    if (c.wrap == ClipWrap::Once) {
        // The clock itself is clamped, so a finished clip holds its last pose, and a speed turned
        // negative takes effect at once instead of first working off the time past the end.
        time_ = std::clamp(time_, 0.0f, len);
        sample_tracks(c, time_, target_of, rotation_of);
    } else {
        sample_tracks(c, wrapped(time_, len, c.wrap), target_of, rotation_of);
    }
}

void Animator::on_update() {
    advance(delta_time());
}

// Only the set-up is registered as fields; clip times and parameter values are made at run time,
// beginning in `on_create`.
void register_animation_components(ComponentRegistry& registry) {
    registry.add<Animation>("Animation")
        .field("clips", &Animation::clips)
        .field("clip", &Animation::clip)
        .field("playAutomatically", &Animation::playAutomatically);
    registry.add<Animator>("Animator")
        .field("clips", &Animator::clips)
        .field("conditions", &Animator::conditions)
        .field("parameters", &Animator::parameters)
        .field("speed", &Animator::speed);
}

}  // namespace curbside
