// A ghost track: the poses of the player's car through one attempt of a parking course,
// sampled at a fixed rate of game time, and the small file that keeps a course's best one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/math.h"

namespace curbside {

struct GhostPose {
    Vec3 position;
    Quat rotation;
};

struct GhostTrack {
    static constexpr int kSampleRate = 30;  // samples per second of game time

    int level = 0;  // the course, 1 to 30
    int car = 0;    // the garage index of the car that drove it
    int rate = kSampleRate;
    uint32_t time_ms = 0;          // from the attempt's start to the completion contact
    std::vector<GhostPose> poses;  // pose i was the car's at i / rate seconds

    // The pose at `seconds` into the attempt, between the two nearest samples; the first
    // before the start and the last after the end.
    GhostPose at(double seconds) const;
    double seconds() const { return time_ms / 1000.0; }
};

// The pose a share `t` (0 to 1) of the way from `a` to `b`, as GhostTrack::at blends two
// samples.
GhostPose blend(const GhostPose& a, const GhostPose& b, float t);

// The folder the ghost files live in: the one of the progress store the game was started
// with. The game provides it to the engine; without it no ghost is read or kept.
struct GhostShelf {
    std::filesystem::path folder;
};

// The file of a course's best track in `folder`: "ghost_07.bin" for course 7.
std::filesystem::path ghost_file(const std::filesystem::path& folder, int level);

// The compact form: a header (mark, version, course, car, rate, time, count) and the poses
// as second differences of millimetres and quaternion steps (a byte marking the channels
// that changed, then those), a few bytes a sample, closed by a checksum.
std::vector<uint8_t> encode_ghost(const GhostTrack& track);
// The track of `bytes`, or why they are not a ghost track this game can read.
std::variant<GhostTrack, std::string> decode_ghost(const std::vector<uint8_t>& bytes);

// Reads a ghost file; the error says why it cannot be used (missing, damaged, foreign).
std::variant<GhostTrack, std::string> load_ghost(const std::filesystem::path& file);
// Writes a ghost file through a temporary file renamed over it, so a reader never sees
// half a file; returns an error text, or an empty one.
std::string save_ghost(const std::filesystem::path& file, const GhostTrack& track);

}  // namespace curbside
