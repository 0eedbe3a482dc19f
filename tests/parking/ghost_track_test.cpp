// The ghost file and the sampling: a track comes back from its file as it was recorded, and
// a file that is cut short, damaged or not the game's is refused with the reason.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <variant>

#include "parking/ghost_recorder.h"
#include "parking/ghost_track.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// A drive with everything a real one has: speed building up, a turn through more than half a
// circle (so the quaternion changes sign), a climb and a tilt, places far from the origin.
GhostPose drive_at(double t) {
    float s = static_cast<float>(t);
    Vec3 p{120.0f + 6.0f * std::sin(s * 0.7f), 0.02f * s * s, -250.0f + 3.0f * s * s};
    Quat yaw = Quat::from_axis_angle(Vec3::up(), s * 0.9f);
    Quat tilt = Quat::from_axis_angle({1, 0, 0}, 0.05f * std::sin(s * 3));
    return {p, (yaw * tilt).normalized()};
}

GhostTrack recorded_drive(double seconds, int level = 12, int car = 4) {
    GhostRecorder recorder;
    recorder.start(5.0, drive_at(0));
    // Frames of uneven length, as a real device gives.
    double t = 0;
    for (int i = 0; t < seconds; ++i) {
        t += (i % 3 == 0) ? 1.0 / 45 : 1.0 / 72;
        recorder.add(5.0 + t, drive_at(t));
    }
    GhostTrack track = recorder.track();
    track.level = level;
    track.car = car;
    track.time_ms = static_cast<uint32_t>(std::lround(seconds * 1000));
    return track;
}

float turn_between(Quat a, Quat b) {
    float d = std::fabs(a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w);
    return 2.0f * std::acos(std::min(1.0f, d));
}

void expect_same_pose(const GhostPose& a, const GhostPose& b, float metres, const char* what) {
    EXPECT_LT(distance(a.position, b.position), metres) << what;
    EXPECT_LT(turn_between(a.rotation, b.rotation), 0.002f) << what;
}

TEST(GhostTrackTest, TheRecorderSamplesAtThirtyASecondOfGameTimeWhateverTheFrames) {
    GhostTrack track = recorded_drive(10);
    ASSERT_EQ(track.poses.size(), 301u);  // 0 s to 10 s inclusive
    for (size_t i : {size_t{0}, size_t{1}, size_t{77}, size_t{300}}) {
        // A sample between two frames is interpolated from them, a few millimetres off the
        // curve at most.
        expect_same_pose(track.poses[i], drive_at(i / 30.0), 0.01f, "sample");
    }
    // Between samples the replay interpolates, and it holds the ends outside the drive.
    expect_same_pose(track.at(3.35), drive_at(3.35), 0.01f, "between samples");
    expect_same_pose(track.at(-1), track.poses.front(), 1e-6f, "before the start");
    expect_same_pose(track.at(99), track.poses.back(), 1e-6f, "after the end");

    // A paused frame (no game time passed) adds nothing.
    GhostRecorder recorder;
    recorder.start(0, drive_at(0));
    recorder.add(0, drive_at(1));
    recorder.add(1.0 / 60, drive_at(1.0 / 60));
    EXPECT_EQ(recorder.track().poses.size(), 1u);
    recorder.add(2.0 / 60, drive_at(2.0 / 60));
    EXPECT_EQ(recorder.track().poses.size(), 2u);
}

TEST(GhostTrackTest, ATrackComesBackFromItsFileAsRecordedAndSmall) {
    GhostTrack track = recorded_drive(30);
    TempDir dir;
    std::filesystem::path file = ghost_file(dir.path(), track.level);
    EXPECT_EQ(file.filename(), "ghost_12.bin");
    ASSERT_EQ(save_ghost(file, track), "");
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));
    // 901 samples of a drive that turns, climbs and tilts all the way: a few kilobytes.
    EXPECT_LT(std::filesystem::file_size(file), 8000u);

    auto loaded = load_ghost(file);
    ASSERT_TRUE(std::holds_alternative<GhostTrack>(loaded)) << std::get<std::string>(loaded);
    const GhostTrack& back = std::get<GhostTrack>(loaded);
    EXPECT_EQ(back.level, 12);
    EXPECT_EQ(back.car, 4);
    EXPECT_EQ(back.rate, 30);
    EXPECT_EQ(back.time_ms, 30000u);
    ASSERT_EQ(back.poses.size(), track.poses.size());
    for (size_t i = 0; i < back.poses.size(); ++i) {
        // Millimetres: half a millimetre off on each axis at most, however far from the origin.
        expect_same_pose(back.poses[i], track.poses[i], 0.0012f, "round trip");
    }

    // A track at rest (every difference zero) and a single sample come back too.
    GhostTrack still;
    still.level = 1;
    still.poses.assign(90, GhostPose{{1, 2, 3}, Quat::identity()});
    auto decoded = decode_ghost(encode_ghost(still));
    ASSERT_TRUE(std::holds_alternative<GhostTrack>(decoded));
    EXPECT_EQ(std::get<GhostTrack>(decoded).poses.size(), 90u);
    expect_same_pose(std::get<GhostTrack>(decoded).poses[89], still.poses[0], 1e-6f, "at rest");
}

TEST(GhostTrackTest, ACutDamagedOrForeignFileIsRefusedWithTheReason) {
    std::vector<uint8_t> good = encode_ghost(recorded_drive(4));
    auto with = [&](auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"empty", {}, "too short"},
        {"header only", with([](auto& b) { b.resize(16); }), "too short"},
        {"cut in the samples", with([](auto& b) { b.resize(b.size() / 2); }), "checksum"},
        {"last byte missing", with([](auto& b) { b.pop_back(); }), "checksum"},
        {"one byte flipped", with([](auto& b) { b[40] ^= 0x10; }), "checksum"},
        {"another file", with([](auto& b) { b[0] = 'P'; }), "not a ghost file"},
        {"a newer version", with([](auto& b) { b[4] = 2; }), "version 2"},
        {"text",
         {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l',
          'd', '!', '!', '!', '!', '!', '!', '!', '!', '!'},
         "not a ghost file"},
    };
    for (const Case& c : cases) {
        auto result = decode_ghost(c.bytes);
        ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.what;
        EXPECT_NE(std::get<std::string>(result).find(c.reason), std::string::npos)
            << c.what << ": " << std::get<std::string>(result);
    }
    // A file cut short whose checksum still matched (a count raised by hand) is caught by
    // the samples running out.
    GhostTrack short_track = recorded_drive(1);
    std::vector<uint8_t> raised = encode_ghost(short_track);
    raised[12] = static_cast<uint8_t>(raised[12] + 5);
    raised.resize(raised.size() - 4);
    uint32_t h = 2166136261u;
    for (uint8_t b : raised) {
        h = (h ^ b) * 16777619u;
    }
    for (int i = 0; i < 4; ++i) {
        raised.push_back(static_cast<uint8_t>(h >> (8 * i)));
    }
    auto result = decode_ghost(raised);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_NE(std::get<std::string>(result).find("ends at sample"), std::string::npos)
        << std::get<std::string>(result);

    TempDir dir;
    EXPECT_EQ(std::get<std::string>(load_ghost(dir.path() / "missing.bin")), "cannot read");
}

}  // namespace
}  // namespace curbside::test
