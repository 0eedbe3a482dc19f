// Our small mixer: voices of mono clips mixed to interleaved stereo floats, each with its own
// volume, pitch (playback rate), mute and loop, under a global pause and volume.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace curbside {

struct AudioClip {
    std::string name;
    int sample_rate = 44100;
    std::vector<float> samples;  // mono, -1..1
    // The same sound kept at 16 bits, at half the room, for a clip held to the end of the
    // process: a clip has its samples in one of the two. A sample s is pcm / 32767.
    std::vector<int16_t> pcm;
    size_t length() const { return samples.empty() ? pcm.size() : samples.size(); }
    float seconds() const { return static_cast<float>(length()) / static_cast<float>(sample_rate); }
};

class Mixer {
  public:
    using VoiceId = uint64_t;  // 0 is no voice

    explicit Mixer(int output_rate = 44100) : output_rate_(output_rate) {}

    int output_rate() const { return output_rate_; }

    VoiceId start(const AudioClip& clip, float volume, float pitch, bool loop);
    void stop(VoiceId voice);
    void stop_all();
    bool playing(VoiceId voice) const;
    void set_volume(VoiceId voice, float volume);
    void set_pitch(VoiceId voice, float pitch);
    // Both at once, with one search; false when the voice is not playing.
    bool set_volume_and_pitch(VoiceId voice, float volume, float pitch);
    void set_muted(VoiceId voice, bool muted);
    void set_loop(VoiceId voice, bool loop);

    // While paused every voice holds its place and the output is silent.
    void set_paused(bool paused) { paused_ = paused; }
    bool paused() const { return paused_; }
    void set_master_volume(float volume) { master_ = volume < 0 ? 0 : volume; }
    float master_volume() const { return master_; }

    // Mixes `frames` stereo frames into `out` (2 * frames floats, overwritten). With a null
    // `out` the voices only advance, as a run without a sound device needs.
    void mix(float* out, size_t frames);
    size_t voice_count() const { return voices_.size(); }

  private:
    struct Voice {
        VoiceId id;
        const AudioClip* clip;
        double position = 0;  // in clip samples
        float volume = 1;
        float pitch = 1;
        bool muted = false;
        bool loop = false;
    };
    Voice* find(VoiceId id);
    const Voice* find(VoiceId id) const;
    // mix() without an output: every voice moves on, and those that ended are dropped.
    void advance(size_t frames);

    int output_rate_;
    std::vector<Voice> voices_;
    VoiceId next_id_ = 1;
    bool paused_ = false;
    float master_ = 1;
};

// The game's sounds, made in code: "engine", "gear", "skid", "crash", "wind", "brake",
// "buzzer", "thunder1", "thunder2", "thunder3", "click" and "music". Engine, skid, wind,
// brake and music loop without a seam.
AudioClip synthesize_clip(const std::string& name, int sample_rate = 44100);
// The same clip, made once per process and kept to its end: every engine of the process
// (a test run makes many) shares it.
const AudioClip& shared_clip(const std::string& name, int sample_rate);
// Makes every clip on a thread of its own, so a window's start need not wait for them; the
// caller joins the thread before the process ends.
std::thread make_clips_ahead(int sample_rate);
const std::vector<std::string>& synthesized_clip_names();

}  // namespace curbside
