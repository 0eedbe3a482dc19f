/*
 * Turns component state into mixer voices. A source asks the audio system to start a clip by name;
 * the system looks the clip up, records the start and hands back a voice id, and the source keeps
 * that id to steer or stop the voice later. Once a frame present() pushes changed fields of the
 * listed sources to their voices and then moves the mixer on, through the output device or without
 * one. Car loops bypass that list and set their voices directly on each update. Id 0 stands for no
 * voice throughout.
 */
#include "engine/audio/audio.h"

#include <algorithm>
#include <cmath>

#include "engine/core/component_registry.h"
#include "engine/core/object.h"
#include "engine/core/vehicle_interface.h"

namespace curbside {

// --- AudioSource ----------------------------------------------------------------------------

void AudioSource::play() {
    AudioSystem& audio = engine().subsystem<AudioSystem>();
    // Stopped before the clip is checked, so a source whose clip was emptied falls silent too.
    // With main_ at 0 this stops nothing, since voice ids begin at 1.
    audio.mixer().stop(main_);
    main_ = 0;
    if (clip.empty()) {
        log("AudioSource on " + object().name() + ": no clip to play");
        return;
    }
    main_ = audio.start(clip, object().name(), volume, pitch, loop);
    // start() has no parameter for mute, so a muted source needs this sync before the next mix.
    sync();
}

void AudioSource::play_one_shot(std::string_view clip_name, float volume_scale) {
    AudioSystem& audio = engine().subsystem<AudioSystem>();
    // Voices that ran out are dropped by the mixer, not here, so their ids are cleared out before
    // a new one is added; otherwise the list would grow with each shot.
    std::erase_if(one_shots_, [&](const Voice& v) { return !audio.mixer().playing(v.id); });
    Mixer::VoiceId id =
        audio.start(clip_name, object().name(), volume * volume_scale, pitch, false);
    if (id) {
        // The scale is kept beside the id because sync() recomputes volume x scale: with volume
        // 0.5 and scale 0.4 the shot plays at 0.2, and at 0.4 once volume becomes 1.
        one_shots_.push_back({id, volume_scale});
        sync();
    }
}

void AudioSource::stop() {
    Mixer& mixer = engine().subsystem<AudioSystem>().mixer();
    mixer.stop(main_);
    main_ = 0;
    for (const Voice& v : one_shots_) {
        mixer.stop(v.id);
    }
    one_shots_.clear();
}

bool AudioSource::is_playing() const {
    const Mixer& mixer = engine().subsystem<AudioSystem>().mixer();
    if (mixer.playing(main_)) {
        return true;
    }
    return std::any_of(one_shots_.begin(), one_shots_.end(),
                       [&](const Voice& v) { return mixer.playing(v.id); });
}

// One-shots enter by count, not by id. That is enough because play_one_shot() syncs by itself
// after adding a voice, even when one dropped and one added leave the count as it was.
AudioSource::Synced AudioSource::synced_now() const {
    return {main_, one_shots_.size(), float_bits(volume), float_bits(pitch), mute, loop};
}

// The first call after construction does sync, because the stored count starts at the largest
// size_t, which no real list reaches.
void AudioSource::sync_if_changed() {
    if (!(synced_now() == synced_)) {
        sync();
    }
}

void AudioSource::sync() {
    synced_ = synced_now();
    Mixer& mixer = engine().subsystem<AudioSystem>().mixer();
    if (main_) {
        mixer.set_volume(main_, volume);
        mixer.set_pitch(main_, pitch);
        mixer.set_muted(main_, mute);
        mixer.set_loop(main_, loop);
    }
    // loop is left out here: a one-shot ends after one pass even when the source's own clip loops.
    for (const Voice& v : one_shots_) {
        mixer.set_volume(v.id, volume * v.scale);
        mixer.set_pitch(v.id, pitch);
        mixer.set_muted(v.id, mute);
    }
}

void AudioSource::on_enable() {
    engine().subsystem<AudioSystem>().add(*this);
    // Checked on each enabling, not just the first, so a source that is disabled and enabled again
    // starts its clip afresh.
    if (playOnAwake && !clip.empty()) {
        play();
    }
}

void AudioSource::on_disable() {
    stop();
    engine().subsystem<AudioSystem>().remove(*this);
}

void AudioSource::on_destroy() {
    engine().subsystem<AudioSystem>().remove(*this);
}

// --- AudioSystem ----------------------------------------------------------------------------

AudioSystem::AudioSystem(Engine& engine) : engine_(engine) {}

AudioSystem::~AudioSystem() = default;

const AudioClip* AudioSystem::clip(std::string_view name) {
    auto it = clips_.find(name);
    if (it != clips_.end()) {
        return it->second;
    }
    // Names are checked first because shared_clip() would make and keep an empty clip for an
    // unknown one.
    const auto& known = synthesized_clip_names();
    if (std::find(known.begin(), known.end(), name) == known.end()) {
        return nullptr;
    }
    // Made at the mixer's own rate, so at pitch 1 a voice steps exactly one clip sample per output
    // frame. The pointer can be cached because shared clips are never replaced or removed.
    const AudioClip* out = &shared_clip(std::string(name), mixer_.output_rate());
    clips_.emplace(std::string(name), out);
    return out;
}

Mixer::VoiceId AudioSystem::start(std::string_view clip_name, const std::string& object_name,
                                  float volume, float pitch, bool loop) {
    const AudioClip* c = clip(clip_name);
    if (!c) {
        engine_.log().write("sound: no clip named '" + std::string(clip_name) + "' for " +
                            object_name);
        return 0;
    }
    played_.push_back({std::string(clip_name), object_name});
    // The oldest go in one step once twice the kept number are held, so a start costs little.
    if (played_.size() >= 2 * kPlayedKept) {
        // At 2000 entries the older 1000 go, so the shifting happens once in a thousand starts
        // rather than on each.
        played_.erase(played_.begin(), played_.end() - static_cast<long>(kPlayedKept));
    }
    return mixer_.start(*c, volume, pitch, loop);
}

std::vector<AudioSystem::Played> AudioSystem::take_played() {
    std::vector<Played> out = std::exchange(played_, {});
    // Between trims up to 1999 entries can be held, so the limit is applied again here.
    if (out.size() > kPlayedKept) {
        out.erase(out.begin(), out.end() - static_cast<long>(kPlayedKept));
    }
    return out;
}

void AudioSystem::add(AudioSource& source) {
    if (std::find(sources_.begin(), sources_.end(), &source) == sources_.end()) {
        sources_.push_back(&source);
    }
}

// Removing a source that is not listed changes nothing, so on_disable() and on_destroy() may both
// call it.
void AudioSystem::remove(AudioSource& source) {
    std::erase(sources_, &source);
}

void AudioSystem::present() {
    // Fields are applied before any mixing, so a change made during the frame is heard in that
    // frame's sound.
    for (AudioSource* s : sources_) {
        s->sync_if_changed();
    }
    double seconds = engine_.clock().real_delta_time();
    if (output_) {
        output_->feed(mixer_, seconds);
        return;
    }
    // Without a device the voices still run their course in real time.
    mixer_.mix(nullptr, static_cast<size_t>(std::lround(seconds * mixer_.output_rate())));
}

// --- CarSound -------------------------------------------------------------------------------

void CarSound::loop(AudioSystem& audio, Mixer::VoiceId& voice, const std::string& clip_name,
                    float volume, float pitch) {
    if (volume <= 0) {
        if (voice != 0) {  // no voice is ever numbered 0: a silent loop has nothing to stop
            audio.mixer().stop(voice);
        }
        voice = 0;
        return;
    }
    // Fails for id 0 and for a voice no longer in the mixer, so one test covers both a first start
    // and a restart. A loop already running keeps its place and only changes volume and pitch.
    if (!audio.mixer().set_volume_and_pitch(voice, volume, pitch)) {
        voice = audio.start(clip_name, object().name(), volume, pitch, true);  // at both
    }
}

void CarSound::on_update() {
    const DrivenVehicle* car = object().get<DrivenVehicle>();
    if (!car) {
        return;
    }
    CarSoundState s = car->sound_state();
    AudioSystem& audio = engine().subsystem<AudioSystem>();
    loop(audio, engine_, engineClip, s.engine_volume, s.engine_pitch);
    loop(audio, skid_, skidClip, s.skid_volume, 1);
    loop(audio, wind_, windClip, s.wind_volume, 1);
    loop(audio, brake_, brakeClip, s.brake_volume, 1);
    loop(audio, reverse_, reverseClip, s.reverse_volume, 1);
    // The ids of gear and crash sounds are not kept: they play to their end, unaffected by later
    // updates or by on_disable().
    if (s.gear_shift_volume > 0) {
        audio.start(gearClip, object().name(), s.gear_shift_volume, 1, false);
    }
    if (s.crash_volume > 0) {
        audio.start(crashClip, object().name(), s.crash_volume, 1, false);
    }
}

void CarSound::on_disable() {
    Mixer& mixer = engine().subsystem<AudioSystem>().mixer();
    // Zeroed ids make the next update start new voices from the beginning of their clips.
    for (Mixer::VoiceId* v : {&engine_, &skid_, &wind_, &brake_, &reverse_}) {
        mixer.stop(*v);
        *v = 0;
    }
}

void register_audio_components(ComponentRegistry& registry) {
    registry.add<AudioSource>("AudioSource")
        .field("clip", &AudioSource::clip)
        .field("loop", &AudioSource::loop)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("mute", &AudioSource::mute)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .operation("Play", &AudioSource::play)
        .operation("Stop", &AudioSource::stop);
    registry.add<CarSound>("CarSound")
        .field("engineClip", &CarSound::engineClip)
        .field("gearClip", &CarSound::gearClip)
        .field("skidClip", &CarSound::skidClip)
        .field("crashClip", &CarSound::crashClip)
        .field("windClip", &CarSound::windClip)
        .field("brakeClip", &CarSound::brakeClip)
        .field("reverseClip", &CarSound::reverseClip);
}

}  // namespace curbside
