/*
 * Keeps a list of playing voices, each a position in a clip plus its settings, and sums them into
 * stereo frames. Voices are named by ids that count up and are not reused, so an id kept after its
 * voice ended matches nothing and the setters ignore it. mix() drops voices that reach their end,
 * which is how playing() turns false. A voice only points at its clip, so the clip must outlive
 * it.
 */
#include "engine/audio/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace curbside {

Mixer::Voice* Mixer::find(VoiceId id) {
    for (Voice& v : voices_) {
        if (v.id == id) {
            return &v;
        }
    }
    return nullptr;
}

const Mixer::Voice* Mixer::find(VoiceId id) const {
    return const_cast<Mixer*>(this)->find(id);
}

Mixer::VoiceId Mixer::start(const AudioClip& clip, float volume, float pitch, bool loop) {
    // An empty clip would give the wrapping code a length of 0 to divide by.
    if (clip.length() == 0) {
        return 0;
    }
    Voice v{next_id_++, &clip};
    v.volume = volume;
    v.pitch = pitch;
    v.loop = loop;
    voices_.push_back(v);
    return v.id;
}

void Mixer::stop(VoiceId voice) {
    std::erase_if(voices_, [&](const Voice& v) { return v.id == voice; });
}

void Mixer::stop_all() {
    voices_.clear();
}

bool Mixer::playing(VoiceId voice) const {
    return find(voice) != nullptr;
}

void Mixer::set_volume(VoiceId voice, float volume) {
    if (Voice* v = find(voice)) {
        v->volume = volume;
    }
}

void Mixer::set_pitch(VoiceId voice, float pitch) {
    if (Voice* v = find(voice)) {
        v->pitch = pitch;
    }
}

// The false result lets a caller such as CarSound::loop() start the voice anew without a separate
// search.
bool Mixer::set_volume_and_pitch(VoiceId voice, float volume, float pitch) {
    Voice* v = find(voice);
    if (!v) {
        return false;
    }
    v->volume = volume;
    v->pitch = pitch;
    return true;
}

void Mixer::set_muted(VoiceId voice, bool muted) {
    if (Voice* v = find(voice)) {
        v->muted = muted;
    }
}

void Mixer::set_loop(VoiceId voice, bool loop) {
    if (Voice* v = find(voice)) {
        v->loop = loop;
    }
}

void Mixer::advance(size_t frames) {
    // As mix() moves a voice that is not heard, and drops it at its end in the same walk.
    size_t kept = 0;
    for (Voice& v : voices_) {
        const double length = static_cast<double>(v.clip->length());
        // Clip samples per output frame: a 22050 Hz clip at pitch 2 moves one sample per frame at
        // 44100 Hz. A negative pitch counts as 0.
        const double step = std::max(0.0f, v.pitch) * v.clip->sample_rate / output_rate_;
        v.position += step * static_cast<double>(frames);
        if (v.loop && v.position >= length) {
            v.position = std::fmod(v.position, length);
        }
        if (v.loop || !(v.position >= length)) {
            // Survivors are packed towards the front in order. kept never passes the voice being
            // read, so no unread voice is overwritten.
            voices_[kept++] = v;
        }
    }
    voices_.resize(kept);
}

void Mixer::mix(float* out, size_t frames) {
    if (out) {
        // Cleared before the pause check, so a paused mixer still hands back silence.
        std::fill(out, out + 2 * frames, 0.0f);
    }
    if (paused_) {
        return;
    }
    if (!out) {
        advance(frames);
        return;
    }
    for (Voice& v : voices_) {
        const std::vector<float>& s = v.clip->samples;
        const std::vector<int16_t>& pcm = v.clip->pcm;
        const bool wide = !s.empty();
        const size_t count = v.clip->length();
        const double length = static_cast<double>(count);
        auto at = [&](size_t k) { return wide ? s[k] : static_cast<float>(pcm[k]) / 32767.0f; };
        // A pitch of 0 holds the voice in place.
        const double step = std::max(0.0f, v.pitch) * v.clip->sample_rate / output_rate_;
        const float gain = v.muted ? 0.0f : v.volume * master_;
        // An unheard voice moves the whole block in one step, so it is in the right place when it
        // becomes audible again.
        if (gain == 0) {
            v.position += step * static_cast<double>(frames);
        } else {
            for (size_t i = 0; i < frames; ++i) {
                // Wrapped or ended before the read, so index a lies inside the clip.
                if (v.position >= length) {
                    if (!v.loop) {
                        break;
                    }
                    v.position = std::fmod(v.position, length);
                }
                size_t a = static_cast<size_t>(v.position);
                // After the last sample a loop blends towards its first one, while a single pass
                // holds the last.
                size_t b = a + 1 < count ? a + 1 : (v.loop ? 0 : a);
                float f = static_cast<float>(v.position - static_cast<double>(a));
                float sa = at(a);
                // Linear blend of two neighbours: position 10.25 takes 75% of sample 10 and 25% of
                // sample 11.
                float sample = (sa + (at(b) - sa) * f) * gain;
                out[2 * i] += sample;
                out[2 * i + 1] += sample;
                v.position += step;
            }
        }
        if (v.loop && v.position >= length) {
            v.position = std::fmod(v.position, length);
        }
    }
    std::erase_if(voices_, [](const Voice& v) {
        return !v.loop && v.position >= static_cast<double>(v.clip->length());
    });
    // Limited only after all voices are summed, so 0.8 + 0.5 - 0.4 comes out as 0.9 instead of
    // being cut midway.
    for (size_t i = 0; i < 2 * frames; ++i) {
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
}

}  // namespace curbside
