// Sound: audio sources on objects, the engine's audio system with its global pause and
// volume, and the car's sounds. Every sound started is recorded ("played CLIP on NAME"),
// in a windowed run as in a headless one, where nothing reaches a device.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/audio/audio_mixer.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"

namespace curbside {

class ComponentRegistry;

// Where the mixed sound goes: the SDL audio device in a windowed run.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    // Takes as much mixed sound as the device needs to keep playing until the next frame.
    virtual void feed(Mixer& mixer, double frame_seconds) = 0;
};

class AudioSource : public Component {
  public:
    std::string clip;
    bool loop = false;
    float volume = 1;
    float pitch = 1;
    bool mute = false;
    bool playOnAwake = true;

    // Plays `clip` from its start, ending what this source played before (its one-shots
    // go on).
    void play();
    // Plays a clip once over whatever the source is playing, at volume x `volume_scale`.
    void play_one_shot(std::string_view clip_name, float volume_scale = 1);
    void stop();
    bool is_playing() const;

    // Applies the fields to the source's voices.
    void sync();
    // As sync, unless nothing has changed since the last: the audio system calls it every
    // frame.
    void sync_if_changed();

  protected:
    void on_enable() override;
    void on_disable() override;
    void on_destroy() override;

  private:
    struct Voice {
        Mixer::VoiceId id;
        float scale;
    };
    Mixer::VoiceId main_ = 0;
    std::vector<Voice> one_shots_;
    // What the last sync applied to which voices (the volume and pitch bit for bit); only
    // this source sets its voices.
    struct Synced {
        Mixer::VoiceId main = 0;
        size_t one_shots = ~size_t{0};
        uint32_t volume = 0, pitch = 0;
        bool mute = false, loop = false;
        bool operator==(const Synced&) const = default;
    };
    Synced synced_now() const;
    Synced synced_;
};

// The engine's sound: clips by name, the mixer, the global pause and volume.
class AudioSystem : public EngineSystem {
  public:
    explicit AudioSystem(Engine& engine);
    ~AudioSystem() override;

    Mixer& mixer() { return mixer_; }
    // A clip by name (made on first use); null for a name the game has no sound for.
    const AudioClip* clip(std::string_view name);

    bool paused() const { return mixer_.paused(); }
    void set_paused(bool paused) { mixer_.set_paused(paused); }
    float volume() const { return mixer_.master_volume(); }
    void set_volume(float volume) { mixer_.set_master_volume(volume); }

    // Starts a clip and records it as played on `object_name`; 0 (and a log line) for an
    // unknown clip.
    Mixer::VoiceId start(std::string_view clip_name, const std::string& object_name, float volume,
                         float pitch, bool loop);

    struct Played {
        std::string clip;
        std::string object;
    };
    // The newest sounds started since the last call, kPlayedKept at most: a session that
    // never asks keeps only these.
    static constexpr size_t kPlayedKept = 1000;
    std::vector<Played> take_played();

    void attach_output(std::unique_ptr<AudioOutput> output) { output_ = std::move(output); }
    bool has_output() const { return output_ != nullptr; }

    void add(AudioSource& source);
    void remove(AudioSource& source);

    void present() override;

  private:
    Engine& engine_;
    Mixer mixer_;
    std::map<std::string, const AudioClip*, std::less<>> clips_;  // made once per process
    std::vector<Played> played_;
    std::vector<AudioSource*> sources_;
    std::unique_ptr<AudioOutput> output_;
};

// The car's sounds, from the DrivenVehicle on the same object: engine, skid, wind, brake and
// reversing-beep loops that follow it, and gear-shift and crash one-shots.
class CarSound : public Component {
  public:
    std::string engineClip = "engine";
    std::string gearClip = "gear";
    std::string skidClip = "skid";
    std::string crashClip = "crash";
    std::string windClip = "wind";
    std::string brakeClip = "brake";
    std::string reverseClip = "reverse";

  protected:
    void on_update() override;
    void on_disable() override;

  private:
    // A loop runs while its volume is above zero, so a silent car starts no sounds.
    void loop(AudioSystem& audio, Mixer::VoiceId& voice, const std::string& clip_name, float volume,
              float pitch);
    Mixer::VoiceId engine_ = 0, skid_ = 0, wind_ = 0, brake_ = 0, reverse_ = 0;
};

void register_audio_components(ComponentRegistry& registry);

}  // namespace curbside
