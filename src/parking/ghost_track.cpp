/*
 * Interpolates recorded poses for playback and converts tracks to and from a compact, checksummed
 * byte form. The encoder rounds each pose to integers, predicts each channel from the two samples
 * before it and stores only the prediction errors; the decoder runs the same prediction to rebuild
 * the integers, so the two must change together. Saving encodes and then replaces the file by a
 * rename, while loading reads all bytes and leaves every check to the decoder.
 */
#include "parking/ghost_track.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace curbside {

namespace {

constexpr std::array<uint8_t, 4> kMark = {'C', 'B', 'G', 'H'};
// The decoder refuses any other number, so a change to the byte layout needs a new one here.
constexpr uint8_t kVersion = 1;
// Four mark bytes, one each for version, course, car and rate, then four each for time and sample
// count.
constexpr size_t kHeaderBytes = 16;
constexpr size_t kChecksumBytes = 4;
// Seven channels fit the one-byte mask and leave its top bit clear, which the decoder checks.
constexpr int kChannels = 7;  // x, y, z in millimetres; the quaternion's four in 1/32767
constexpr float kQuatScale = 32767.0f;
// Half an hour at the highest rate: a longer count is a damaged header, not a drive.
constexpr uint32_t kMostSamples = 30 * 60 * 240;

uint32_t checksum(const uint8_t* data, size_t size) {
    uint32_t h = 2166136261u;  // FNV-1a
    for (size_t i = 0; i < size; ++i) {
        h = (h ^ data[i]) * 16777619u;
    }
    return h;
}

// Lowest byte first whatever the machine's own order: 300 is written as 2C 01 00 00. get_u32()
// reads the same order and needs four readable bytes.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
}

uint32_t get_u32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

void put_varint(std::vector<uint8_t>& out, int64_t v) {
    // Folds the sign into the lowest bit so small negatives stay short: 0, -1, 1, -2 become 0, 1,
    // 2, 3. Values from -64 to 63 take one byte; -100 becomes 199 and is written as C7 01.
    uint64_t z = (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63);  // zigzag
    while (z >= 0x80) {
        out.push_back(static_cast<uint8_t>(z | 0x80));
        z >>= 7;
    }
    out.push_back(static_cast<uint8_t>(z));
}

// Moves p past the bytes it reads. Fails when the data ends inside a number or when ten bytes all
// carry the continuation bit; v is then left as it was.
bool get_varint(const uint8_t*& p, const uint8_t* end, int64_t& v) {
    uint64_t z = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        if (p == end) {
            return false;
        }
        uint8_t b = *p++;
        z |= uint64_t{b & 0x7fu} << shift;
        if (!(b & 0x80)) {
            v = static_cast<int64_t>(z >> 1) ^ -static_cast<int64_t>(z & 1);
            return true;
        }
    }
    return false;
}

// Rounds the pose itself, not its differences, so rounding errors do not add up along the track. A
// position of 1.25 m becomes 1250 and a quaternion part of 0.5 becomes 16384.
std::array<int64_t, kChannels> quantise(const GhostPose& pose) {
    auto mm = [](float m) { return static_cast<int64_t>(std::lround(m * 1000.0f)); };
    auto q = [](float c) { return static_cast<int64_t>(std::lround(c * kQuatScale)); };
    const Quat& r = pose.rotation;
    return {mm(pose.position.x),
            mm(pose.position.y),
            mm(pose.position.z),
            q(r.x),
            q(r.y),
            q(r.z),
            q(r.w)};
}

float dot(const Quat& a, const Quat& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

Quat nlerp(Quat a, Quat b, float t) {
    // Opposite signs can describe the same turn. Flipping one takes the shorter way round and
    // avoids a blend that passes near zero length, which could not be normalised.
    if (dot(a, b) < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
    }
    Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
           a.w + (b.w - a.w) * t};
    return q.normalized();
}

}  // namespace

GhostPose GhostTrack::at(double seconds) const {
    if (poses.empty()) {
        return {};
    }
    double index = seconds * rate;
    // Handled before the cast, since converting a negative number to size_t is undefined.
    if (index <= 0) {
        return poses.front();
    }
    // At 30 samples a second, 1.25 s gives index 37.5, halfway between poses 37 and 38.
    size_t i = static_cast<size_t>(index);
    if (i + 1 >= poses.size()) {
        return poses.back();
    }
    return blend(poses[i], poses[i + 1], static_cast<float>(index - static_cast<double>(i)));
}

// Does not clamp t; the caller keeps it between 0 and 1.
GhostPose blend(const GhostPose& a, const GhostPose& b, float t) {
    return {a.position + (b.position - a.position) * t, nlerp(a.rotation, b.rotation, t)};
}

std::filesystem::path ghost_file(const std::filesystem::path& folder, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "ghost_%02d.bin", level);
    return folder / name;
}

std::vector<uint8_t> encode_ghost(const GhostTrack& track) {
    std::vector<uint8_t> out(kMark.begin(), kMark.end());
    out.push_back(kVersion);
    // Course, car and rate are cut to one byte each, so only values from 0 to 255 come back
    // unchanged.
    out.push_back(static_cast<uint8_t>(track.level));
    out.push_back(static_cast<uint8_t>(track.car));
    out.push_back(static_cast<uint8_t>(track.rate));
    put_u32(out, track.time_ms);
    put_u32(out, static_cast<uint32_t>(track.poses.size()));
    // Smooth motion changes its speed little from one sample to the next, so the second
    // difference of each channel mostly fits a byte.
    std::array<int64_t, kChannels> before{}, last{};
    Quat previous = Quat::identity();
    // Taken by value, so flipping the sign below does not alter the caller's track.
    for (GhostPose pose : track.poses) {
        // q and -q are the same turn; keeping the sign of the last one keeps the steps small.
        if (dot(pose.rotation, previous) < 0) {
            const Quat& r = pose.rotation;
            pose.rotation = {-r.x, -r.y, -r.z, -r.w};
        }
        previous = pose.rotation;
        auto now = quantise(pose);
        // A byte marks the channels whose second difference is not zero; only those follow.
        size_t mask_at = out.size();
        // Reserves the mask's place ahead of its numbers; the loop fills in the bits as it finds
        // changes.
        out.push_back(0);
        for (int c = 0; c < kChannels; ++c) {
            // Both earlier samples start at zero. A channel reading 1000, 1010, 1020, 1031 gives
            // 1000, -990, 0, 1, so steady motion costs nothing beyond the mask.
            if (int64_t d = now[c] - 2 * last[c] + before[c]; d != 0) {
                out[mask_at] = static_cast<uint8_t>(out[mask_at] | 1u << c);
                put_varint(out, d);
            }
        }
        before = last;
        last = now;
    }
    // The sum is computed before its own bytes are appended, so it covers the header and every
    // sample but not itself.
    put_u32(out, checksum(out.data(), out.size()));
    return out;
}

std::variant<GhostTrack, std::string> decode_ghost(const std::vector<uint8_t>& bytes) {
    // The size comes first because the checks after it read fixed offsets. Mark and version
    // precede the checksum, so a foreign file or another version gets its own message instead of
    // being called damaged.
    if (bytes.size() < kHeaderBytes + kChecksumBytes) {
        return std::string("too short for a ghost (" + std::to_string(bytes.size()) + " bytes)");
    }
    if (!std::equal(kMark.begin(), kMark.end(), bytes.begin())) {
        return std::string("not a ghost file");
    }
    if (bytes[4] != kVersion) {
        return "ghost version " + std::to_string(bytes[4]) + ", this game reads " +
               std::to_string(kVersion);
    }
    size_t body = bytes.size() - kChecksumBytes;
    if (checksum(bytes.data(), body) != get_u32(bytes.data() + body)) {
        return std::string("damaged ghost (checksum)");
    }
    GhostTrack track;
    track.level = bytes[5];
    track.car = bytes[6];
    track.rate = bytes[7];
    track.time_ms = get_u32(bytes.data() + 8);
    uint32_t count = get_u32(bytes.data() + 12);
    // Limits the count before memory is reserved for it, and ensures a decoded track has at least
    // one pose.
    if (track.rate < 1 || track.rate > 240 || count == 0 || count > kMostSamples) {
        return std::string("damaged ghost (header)");
    }
    const uint8_t* p = bytes.data() + kHeaderBytes;
    const uint8_t* end = bytes.data() + body;
    std::array<int64_t, kChannels> before{}, last{};
    track.poses.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        std::array<int64_t, kChannels> now{};
        if (p == end) {
            return "damaged ghost (ends at sample " + std::to_string(i) + " of " +
                   std::to_string(count) + ")";
        }
        if ((*p >> kChannels) != 0) {
            return "damaged ghost (sample " + std::to_string(i) + ")";
        }
        uint8_t mask = *p++;
        for (int c = 0; c < kChannels; ++c) {
            int64_t d = 0;
            // A clear bit leaves d at zero, meaning the channel kept the speed it had.
            if ((mask >> c & 1) && !get_varint(p, end, d)) {
                return "damaged ghost (ends at sample " + std::to_string(i) + " of " +
                       std::to_string(count) + ")";
            }
            // The encoder's difference solved for the current value.
            now[c] = d + 2 * last[c] - before[c];
        }
        before = last;
        last = now;
        Quat q{now[3] / kQuatScale, now[4] / kQuatScale, now[5] / kQuatScale, now[6] / kQuatScale};
        // Accepts lengths from 0.5 to 2, leaving ample room for rounding; a quaternion near zero
        // has no direction to normalise.
        if (dot(q, q) < 0.25f || dot(q, q) > 4.0f) {
            return "damaged ghost (rotation at sample " + std::to_string(i) + ")";
        }
        track.poses.push_back(
            {{now[0] / 1000.0f, now[1] / 1000.0f, now[2] / 1000.0f}, q.normalized()});
    }
    if (p != end) {
        return std::string("damaged ghost (bytes after the last sample)");
    }
    return track;
}

std::variant<GhostTrack, std::string> load_ghost(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::string("cannot read");
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    return decode_ghost(bytes);
}

std::string save_ghost(const std::filesystem::path& file, const GhostTrack& track) {
    std::vector<uint8_t> bytes = encode_ghost(track);
    std::filesystem::path temp = file;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closed before the test, so a failure while flushing the last bytes is noticed too.
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temp, ignored);
            return "cannot write " + temp.string();
        }
    }
    std::error_code error;
    // The temporary file lies in the same folder as its target. If the rename fails, the temporary
    // file is removed and the target keeps its earlier content.
    std::filesystem::rename(temp, file, error);
    if (error) {
        std::filesystem::remove(temp, error);
        return "cannot replace " + file.string();
    }
    return {};
}

}  // namespace curbside
