// The mixer: mute, the global pause and volume, one-shots over what is playing; audio
// sources record what they start; the car's sounds follow the car.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/vehicle_interface.h"
#include "engine/engine_setup.h"
#include "support/test_engine.h"

namespace curbside::test {
namespace {

// With all samples equal, a voice adds its level times its volume wherever it stands in the clip,
// so sums can be checked without tracking positions.
AudioClip constant(float level, int samples) {
    AudioClip c;
    c.name = "constant";
    c.samples.assign(static_cast<size_t>(samples), level);
    return c;
}

// The left channel's first sample after mixing `frames` frames.
float mixed(Mixer& m, size_t frames = 64) {
    // Frames are stereo, two floats each, left first. Mixing also moves the voices on, so each
    // call to this helper uses up some of their clips.
    std::vector<float> out(frames * 2);
    m.mix(out.data(), frames);
    return out[0];
}

// Voice a adds 0.25 and voice b 0.25 x 0.5 = 0.125. Voice a stays muted from then on, so the later
// sums are b alone: 0.125, then 0.0625 at half the master volume.
TEST(MixerTest, MuteSilencesOneVoiceAndPauseHoldsThemAll) {
    AudioClip clip = constant(0.25f, 44100);
    Mixer m;
    Mixer::VoiceId a = m.start(clip, 1, 1, false);
    Mixer::VoiceId b = m.start(clip, 0.5f, 1, false);
    EXPECT_FLOAT_EQ(mixed(m), 0.25f + 0.125f);
    m.set_muted(a, true);
    EXPECT_FLOAT_EQ(mixed(m), 0.125f);
    m.set_paused(true);
    // This is twice the length of the clip; if voices moved on while paused, b would have ended
    // here.
    EXPECT_EQ(mixed(m, 44100 * 2), 0);
    EXPECT_TRUE(m.playing(b)) << "a paused voice keeps its place";
    m.set_paused(false);
    m.set_master_volume(0.5f);
    EXPECT_FLOAT_EQ(mixed(m), 0.0625f);
    // With the short blocks mixed before the pause, this takes b past its 44100 samples.
    mixed(m, 44100);
    EXPECT_FALSE(m.playing(b)) << "a voice ends with its clip";
}

TEST(MixerTest, LoopWrapsAndPitchSetsTheRate) {
    AudioClip clip = constant(0.5f, 100);
    Mixer m;
    Mixer::VoiceId loop = m.start(clip, 1, 1, true);
    Mixer::VoiceId fast = m.start(clip, 1, 2, false);
    mixed(m, 60);
    EXPECT_FALSE(m.playing(fast)) << "twice the rate: 100 samples in 50 frames";
    // Ten more laps of the 100-sample clip, far past the point where a voice that does not loop
    // would have ended.
    mixed(m, 1000);
    EXPECT_TRUE(m.playing(loop));
    EXPECT_FLOAT_EQ(mixed(m), 0.5f);
}

// Without a device the voices only move on; they must end, wrap and hold as heard ones do.
TEST(MixerTest, WithoutAnOutputTheVoicesRunTheirCourseAsHeardOnesDo) {
    // Each sample of the ramp has its own value, from 0 to 0.495, so two voices sound the same
    // only if they stand at the same place.
    AudioClip ramp;
    ramp.name = "ramp";
    for (int i = 0; i < 100; ++i) {
        ramp.samples.push_back(static_cast<float>(i) / 200);
    }
    AudioClip long_clip = constant(0.25f, 250);
    Mixer heard, unheard;
    std::vector<Mixer::VoiceId> ids;
    for (Mixer* m : {&heard, &unheard}) {
        // The four voices cover a loop, a plain run to the end, double speed, and a standstill
        // that is also muted. Both mixers start them in the same order, and the test relies on
        // this giving the same ids, since ids keeps only the last set.
        ids = {m->start(ramp, 1, 1, true), m->start(long_clip, 1, 1, false),
               m->start(long_clip, 0.5f, 2, false), m->start(ramp, 1, 0, false)};
        m->set_muted(ids[3], true);
    }
    std::vector<float> out(2 * 64);
    for (int block = 0; block < 6; ++block) {
        heard.mix(out.data(), 64);
        // A null output asks the mixer to move its voices on without writing any sound.
        unheard.mix(nullptr, 64);
        // Checked after each block, because the voices end at different times: 250 samples last
        // 125 frames at pitch 2 and 250 at pitch 1, so they end in the second and fourth blocks.
        ASSERT_EQ(heard.voice_count(), unheard.voice_count()) << "after block " << block;
        for (Mixer::VoiceId id : ids) {
            EXPECT_EQ(heard.playing(id), unheard.playing(id))
                << "voice " << id << " after block " << block;
        }
    }
    EXPECT_FALSE(unheard.playing(ids[1])) << "250 samples end within 384 frames";
    EXPECT_TRUE(unheard.playing(ids[3])) << "a pitch of 0 holds a voice in place";
    // Both stand at the same place of the looping ramp, so both now sound the same.
    std::vector<float> from_heard(2 * 64), from_unheard(2 * 64);
    // After 384 frames the loop stands at sample 84 of 100, so this block also crosses the wrap.
    heard.mix(from_heard.data(), 64);
    unheard.mix(from_unheard.data(), 64);
    EXPECT_EQ(from_heard, from_unheard);
}

// A peak above 0.1 rules out a clip that is silent or nearly so, and one of at most 1 keeps it
// within the range of a sample.
TEST(SynthesisedClipsTest, EveryClipIsMadeAudibleAndInRange) {
    for (const std::string& name : synthesized_clip_names()) {
        AudioClip c = synthesize_clip(name, 22050);
        ASSERT_FALSE(c.samples.empty()) << name;
        float peak = 0;
        for (float s : c.samples) {
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_GT(peak, 0.1f) << name;
        EXPECT_LE(peak, 1.0f) << name;
    }
}

// The clips the game keeps are stored at 16 bits: mixed at a pitch between samples and with
// a loop's wrap, each sounds as its synthesised samples to within a 16-bit step.
TEST(SynthesisedClipsTest, AKeptClipMixesAsItsSynthesisedSamplesWithinA16BitStep) {
    for (const std::string& name : synthesized_clip_names()) {
        AudioClip made = synthesize_clip(name, 22050);
        const AudioClip& kept = shared_clip(name, 22050);
        ASSERT_EQ(kept.seconds(), made.seconds()) << name;
        // At 44100 Hz output, a 22050 Hz clip at pitch 1.3 advances 0.65 samples per frame, so the
        // mixer has to read between samples.
        Mixer a(44100);
        Mixer b(44100);
        a.start(made, 0.8f, 1.3f, true);
        b.start(kept, 0.8f, 1.3f, true);
        // One pass through the clip at this pitch, plus 500 frames to get past the loop's wrap.
        size_t frames = static_cast<size_t>(made.seconds() * 44100 / 1.3f) + 500;
        std::vector<float> out_a(frames * 2);
        std::vector<float> out_b(frames * 2);
        a.mix(out_a.data(), frames);
        b.mix(out_b.data(), frames);
        float worst = 0;
        for (size_t i = 0; i < out_a.size(); ++i) {
            worst = std::max(worst, std::fabs(out_a[i] - out_b[i]));
        }
        // The bound is one 16-bit step, 1/32767, scaled by the voices' volume of 0.8.
        EXPECT_LE(worst, 0.8f / 32767.0f) << name;
    }
}

// Menu's looping music starts by itself, while Car's looping engine waits for play(). The first
// frame has already run, so the music is on the record when a test begins.
class AudioSourceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        t.load_inline(R"({"format": 1, "objects": [
            {"name": "Menu", "components": [{"type": "AudioSource",
              "fields": {"clip": "music", "loop": true}}]},
            {"name": "Car", "components": [{"type": "AudioSource",
              "fields": {"clip": "engine", "loop": true, "playOnAwake": false}}]}]})");
        t.frames(1);
        audio = &t.engine().subsystem<AudioSystem>();
        car = t.scene().find_named("Car")->get<AudioSource>();
    }
    TestEngine t;
    AudioSystem* audio = nullptr;
    AudioSource* car = nullptr;
};

TEST_F(AudioSourceTest, OneShotsPlayOverTheSourcesOwnSoundAndAreRecorded) {
    auto played = audio->take_played();
    ASSERT_EQ(played.size(), 1u) << "only the music plays on awake";
    EXPECT_EQ(played[0].clip, "music");
    EXPECT_EQ(played[0].object, "Menu");

    car->play();
    car->play_one_shot("buzzer");
    car->play_one_shot("buzzer");
    t.frames(1);
    // One-shots get voices of their own and do not replace the engine loop, nor does the second
    // buzzer cut off the first.
    EXPECT_EQ(audio->mixer().voice_count(), 4u) << "music, engine and two buzzers at once";
    played = audio->take_played();
    // The music was handed over by the earlier take_played(), so only the engine and the two
    // buzzers are new.
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[1].clip, "buzzer");
    t.seconds(1);
    EXPECT_EQ(audio->mixer().voice_count(), 2u) << "the buzzers ended, the loops go on";
    EXPECT_TRUE(car->is_playing());
}

TEST_F(AudioSourceTest, SourceAddedAtRunTimeAndUnknownClipsAreLoggedNotPlayed) {
    AudioSource& added = t.scene().find_named("Car")->add<AudioSource>();
    // Clears what the scene has started so far, so that the list below holds only the added
    // source's sounds.
    audio->take_played();
    added.play_one_shot("thunder2");
    added.play_one_shot("no-such-sound");
    auto played = audio->take_played();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].clip, "thunder2");
    bool logged = false;
    // The lines are searched for the name and not counted, so other messages in the log do no
    // harm.
    for (const std::string& line : t.engine().log().take_new()) {
        logged |= line.find("no-such-sound") != std::string::npos;
    }
    EXPECT_TRUE(logged);
}

// The music is muted as well, since the mixer adds up all voices and only silence from both
// sources gives a block of zeros.
TEST_F(AudioSourceTest, MutedSourceKeepsPlayingSilently) {
    car->play();
    car->mute = true;
    t.frames(1);
    std::vector<float> out(256);
    audio->set_paused(false);
    t.scene().find_named("Menu")->get<AudioSource>()->mute = true;
    // The mute fields are plain values that the sources pass on to their voices as frames run, so
    // a frame has to pass before the block is mixed.
    t.frames(1);
    audio->mixer().mix(out.data(), 128);
    for (float s : out) {
        ASSERT_EQ(s, 0);
    }
    // Muting silences the voice but does not stop it, so the source still counts as playing.
    EXPECT_TRUE(car->is_playing());
}

// A car whose sounds the test sets.
class SoundingCar : public Component, public DrivenVehicle {
  public:
    // The test writes this directly, and sound_state() returns a copy of it, so a change is heard
    // when the car is next asked.
    CarSoundState sound;
    void set_input(const DrivingInput&) override {}
    bool tilt_steering() const override { return false; }
    bool steering_wheel() const override { return true; }
    float speed_kmh() const override { return 0; }
    CarSoundState sound_state() const override { return sound; }
};

TEST(CarSoundTest, LoopsFollowTheCarAndASilentCarStartsNothing) {
    TestEngine t;
    // The type must be registered before the scene is loaded, because the scene names it.
    t.engine().components().add<SoundingCar>("SoundingCar");
    t.load_inline(R"({"format": 1, "objects": [{"name": "Car",
        "components": [{"type": "SoundingCar"}, {"type": "CarSound"}]}]})");
    auto* car = t.scene().find_named("Car")->get<SoundingCar>();
    AudioSystem& audio = t.engine().subsystem<AudioSystem>();
    t.frames(5);
    EXPECT_TRUE(audio.take_played().empty()) << "all nine limits at 0: no sound at all";

    // The gear shift's volume is up for a single frame and must start one sound. The engine's
    // volume stays up through all 31 frames, and its loop must start once and not again on each
    // frame.
    car->sound.engine_volume = 0.3f;
    car->sound.engine_pitch = 1.2f;
    car->sound.gear_shift_volume = 0.3f;
    t.frames(1);
    car->sound.gear_shift_volume = 0;
    t.frames(30);
    auto played = audio.take_played();
    ASSERT_EQ(played.size(), 2u) << "the engine loop once, one gear shift";
    EXPECT_EQ(played[0].clip, "engine");
    EXPECT_EQ(played[1].clip, "gear");

    // Resetting the whole state brings the volumes back to 0, where the test began, and the loop
    // must give up its voice and not play on unheard.
    car->sound = {};
    t.frames(1);
    EXPECT_EQ(audio.mixer().voice_count(), 0u) << "silenced, the engine loop stops";
}

}  // namespace
}  // namespace curbside::test
