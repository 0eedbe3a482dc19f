// Keyframed animation clips as scene data: tracks of positions, rotations (Euler degrees)
// or scales of the animated object or of an object below it.
//
//   {"name": "DoorOpen", "wrap": "once", "tracks": [
//     {"path": "Leaf", "property": "rotation",
//      "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1.2, "value": [0, 90, 0]}]}]}
#pragma once

#include <string>
#include <vector>

#include "engine/core/math.h"

namespace curbside {

struct Keyframe {
    float time = 0;
    Vec3 value;
    bool operator==(const Keyframe&) const = default;
};

enum class TrackProperty { Position, Rotation, Scale };

struct AnimationTrack {
    std::string path;  // names below the animated object; "" is the object itself
    TrackProperty property = TrackProperty::Position;
    std::vector<Keyframe> keys;  // in ascending time
    bool operator==(const AnimationTrack&) const = default;
};

enum class ClipWrap {
    Once,      // stops at the end (or at the start, playing backward)
    Loop,      // starts over
    PingPong,  // turns round at each end
};

struct AnimationClip {
    std::string name;
    ClipWrap wrap = ClipWrap::Once;
    std::vector<AnimationTrack> tracks;
    bool operator==(const AnimationClip&) const = default;

    // The time of the last key of any track.
    float length() const;
};

}  // namespace curbside
