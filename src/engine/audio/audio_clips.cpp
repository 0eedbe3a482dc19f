// The game's sounds, synthesised when first needed, so the game ships no sound files.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "engine/audio/audio_mixer.h"

namespace curbside {

namespace {

constexpr double kTwoPi = 6.28318530717958647692;

// A small deterministic noise source, so every run makes the same sounds.
class Noise {
  public:
    // Xorshift never leaves a state of 0, and adding 1 keeps seed 0 away from it.
    explicit Noise(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        // The low 24 bits are scaled to run from -1 to about +1.
        return static_cast<float>(state_ & 0xFFFFFF) / static_cast<float>(0x7FFFFF) - 1.0f;
    }

  private:
    uint32_t state_;
};

// One-pole low-pass filter.
struct LowPass {
    // Share of the gap to the input closed at each sample. At 44100 Hz a 2600 Hz cutoff gives
    // about 0.31 and a 120 Hz cutoff about 0.017, so the lower cutoff follows far more slowly.
    float k;
    float y = 0;
    LowPass(float cutoff_hz, int rate)
        : k(1 - static_cast<float>(std::exp(-kTwoPi * cutoff_hz / rate))) {}
    // Carries y from call to call, so an instance serves one signal and must be fed its samples in
    // order.
    float operator()(float x) { return y += k * (x - y); }
};

// Silence of the given length, a fraction of a sample cut off: 0.25 s at 44100 Hz is 11025
// samples.
std::vector<float> blank(double seconds, int rate) {
    return std::vector<float>(static_cast<size_t>(seconds * rate), 0.0f);
}

double at(size_t i, int rate) {
    return static_cast<double>(i) / rate;
}

void normalize(std::vector<float>& s, float peak) {
    float m = 0;
    for (float v : s) {
        m = std::max(m, std::fabs(v));
    }
    if (m > 0) {
        for (float& v : s) {
            v *= peak / m;
        }
    }
}

// Makes noise-based material loop without a click: the tail beyond the loop is faded into
// its head.
std::vector<float> seamless(std::vector<float> s, size_t loop_length) {
    // The input must be at least loop_length long, and the excess no longer than the loop, or the
    // writes to out would run past its end.
    size_t fade = s.size() - loop_length;
    std::vector<float> out(s.begin(), s.begin() + static_cast<long>(loop_length));
    for (size_t i = 0; i < fade; ++i) {
        float w = static_cast<float>(i) / static_cast<float>(fade);
        // At i = 0 the weight is 0, so the output begins with s[loop_length], the very sample that
        // followed the loop's last one. By the end of the fade the head is almost wholly its own
        // material again.
        out[i] = s[i] * w + s[loop_length + i] * (1 - w);
    }
    return out;
}

// Every partial is a whole number of cycles per second, so a one-second loop has no seam.
std::vector<float> engine(int rate) {
    auto s = blank(1.0, rate);
    const double f0 = 55;
    const double harmonics[] = {1, 0.7, 0.45, 0.5, 0.25, 0.18, 0.12, 0.08};
    for (size_t i = 0; i < s.size(); ++i) {
        double t = at(i, rate);
        double v = 0;
        for (int h = 0; h < 8; ++h) {
            // Partials run from 55 Hz to 440 Hz. The phase term h * 0.7 keeps them from all
            // crossing zero at the same moment.
            v += harmonics[h] * std::sin(kTwoPi * f0 * (h + 1) * t + h * 0.7);
        }
        // Cylinder firings give the hum its pulse.
        double pulse = 0.75 + 0.25 * std::sin(kTwoPi * 27.5 * 2 * t);
        // The pulse swings between 0.5 and 1 at 55 Hz, also a whole number of cycles, so it does
        // not break the loop.
        s[i] = static_cast<float>(v * pulse);
    }
    normalize(s, 0.8f);
    return s;
}

// Makes a loop of noise between low_hz and high_hz, with `shape` giving the level at each time in
// the loop. For an unbroken loop the shape must itself end where it began.
std::vector<float> filtered_noise_loop(double seconds, uint32_t seed, float low_hz, float high_hz,
                                       int rate, const std::function<float(double)>& shape) {
    size_t loop = static_cast<size_t>(seconds * rate);
    // A tenth of a second extra, 4410 samples at 44100 Hz, is made for seamless() to fade into the
    // head.
    size_t fade = static_cast<size_t>(0.1 * rate);
    std::vector<float> s(loop + fade);
    Noise n(seed);
    LowPass lo(high_hz, rate), lo2(high_hz, rate), hi(low_hz, rate);
    for (size_t i = 0; i < s.size(); ++i) {
        float x = lo2(lo(n.next()));
        // Subtracting what lies below low_hz from the already low-passed signal leaves the band
        // between the two cutoffs.
        float band = x - hi(x);
        // The time wraps at the loop's length, so the tail has the same level as the head it is
        // blended with.
        s[i] = band * shape(at(i % loop, rate));
    }
    auto out = seamless(std::move(s), loop);
    // Done after the blend, which changes the head's samples and could move the peak.
    normalize(out, 0.7f);
    return out;
}

std::vector<float> skid(int rate) {
    auto s = filtered_noise_loop(1.0, 11, 700, 2600, rate, [](double) { return 1.0f; });
    for (size_t i = 0; i < s.size(); ++i) {
        double t = at(i, rate);
        // The inner sine sways the pitch by up to 3 x 6 = 18 Hz around 1100 Hz, six times a
        // second. Both rates are whole numbers, so the squeal closes over one second and can be
        // added after the noise was made seamless.
        double squeal = std::sin(kTwoPi * 1100 * t + 3 * std::sin(kTwoPi * 6 * t));
        s[i] = static_cast<float>(s[i] * 0.6 + squeal * 0.35);
    }
    normalize(s, 0.7f);
    return s;
}

std::vector<float> wind(int rate) {
    return filtered_noise_loop(2.0, 23, 90, 700, rate, [](double t) {
        // Half a cycle per second over two seconds is one full swell, between 0.4 and 1, so the
        // level meets itself at the seam.
        return static_cast<float>(0.7 + 0.3 * std::sin(kTwoPi * 0.5 * t));
    });
}

std::vector<float> brake(int rate) {
    auto s = blank(1.0, rate);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = at(i, rate);
        // Nine swells a second between 0.6 and 1. This rate and the three tones below are whole
        // numbers, as the one-second loop needs.
        double tremolo = 0.8 + 0.2 * std::sin(kTwoPi * 9 * t);
        s[i] = static_cast<float>((std::sin(kTwoPi * 2200 * t) * 0.6 +
                                   std::sin(kTwoPi * 3310 * t) * 0.25 +
                                   std::sin(kTwoPi * 4400 * t) * 0.1) *
                                  tremolo);
    }
    normalize(s, 0.5f);
    return s;
}

std::vector<float> gear(int rate) {
    auto s = blank(0.25, rate);
    Noise n(5);
    LowPass lp(1800, rate);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = at(i, rate);
        double thump = std::sin(kTwoPi * 85 * t) * std::exp(-t * 28);
        // The noise dies about twice as fast as the thump: after 0.05 s it is down to 5%, the
        // thump to 25%.
        double clack = lp(n.next()) * std::exp(-t * 60);
        s[i] = static_cast<float>(thump * 0.8 + clack * 0.9);
    }
    normalize(s, 0.8f);
    return s;
}

std::vector<float> crash(int rate) {
    auto s = blank(1.3, rate);
    Noise n(7);
    LowPass lp(3000, rate);
    const double rings[] = {420, 1130, 2050, 2930};
    for (size_t i = 0; i < s.size(); ++i) {
        double t = at(i, rate);
        double burst = lp(n.next()) * std::exp(-t * 7);
        double thump = std::sin(kTwoPi * 52 * t) * std::exp(-t * 9);
        double ring = 0;
        for (int k = 0; k < 4; ++k) {
            // Higher rings start weaker and fade sooner: the first has strength 1 and decay 4, the
            // fourth strength 1/4 and decay 10.
            ring += std::sin(kTwoPi * rings[k] * t) * std::exp(-t * (4 + 2 * k)) / (k + 1);
        }
        s[i] = static_cast<float>(burst * 0.9 + thump * 0.8 + ring * 0.3);
    }
    normalize(s, 0.9f);
    return s;
}

std::vector<float> buzzer(int rate) {
    auto s = blank(0.8, rate);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = at(i, rate);
        double square = std::sin(kTwoPi * 160 * t) >= 0 ? 1 : -1;
        double square2 = std::sin(kTwoPi * 241 * t) >= 0 ? 1 : -1;
        // The smallest of the three wins: a 10 ms rise, full level, then a 50 ms fall. At t =
        // 0.005 and at t = 0.775 it is 0.5, so the square waves neither start nor stop with a
        // jump.
        double env = std::min({1.0, t / 0.01, (0.8 - t) / 0.05});
        s[i] = static_cast<float>((square * 0.6 + square2 * 0.4) * env);
    }
    normalize(s, 0.6f);
    return s;
}

// The reversing beep: a soft 1 kHz tone for 0.3 s, then 0.4 s of silence, as a loop.
std::vector<float> reverse_beep(int rate) {
    auto s = blank(0.7, rate);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = at(i, rate);
        if (t < 0.3) {
            // Ramps of 10 ms at both ends keep the tone from clicking at its start and where the
            // silence begins.
            double env = std::min({1.0, t / 0.01, (0.3 - t) / 0.01});
            s[i] = static_cast<float>(std::sin(kTwoPi * 1000 * t) * env);
        }
    }
    normalize(s, 0.5f);
    return s;
}

// Rumbling brown noise; `claps` are the rolls of the thunder (start, strength, decay).
std::vector<float> thunder(int rate, uint32_t seed, double seconds,
                           std::vector<std::array<double, 3>> claps) {
    // `claps` must hold at least one entry, since the crack below takes its strength from the
    // first.
    auto s = blank(seconds, rate);
    Noise n(seed);
    LowPass lp(260, rate), lp2(120, rate);
    double brown = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        double t = at(i, rate);
        // A running sum of noise that loses 0.5% at each sample, so it wanders slowly but cannot
        // drift beyond 10 either way.
        brown = brown * 0.995 + n.next() * 0.05;
        double env = 0;
        for (const auto& c : claps) {
            if (t >= c[0]) {
                double u = t - c[0];
                // Each clap rises over 30 ms and then decays, and overlapping claps add up. For
                // {0.9, 0.9, 1.0} the share at t = 0.93 is 0.9 x 1 x exp(-0.03), about 0.87.
                env += c[1] * std::min(1.0, u / 0.03) * std::exp(-u * c[2]);
            }
        }
        // Noise is drawn here only in the first quarter second, from the same generator as the
        // rumble. Changing that span or the order of the draws changes the rumble after it as
        // well.
        double crack = t < 0.25 ? n.next() * std::exp(-t * 30) * claps.front()[1] : 0;
        s[i] = static_cast<float>(lp2(lp(static_cast<float>(brown))) * env * 6 + crack * 0.3);
    }
    normalize(s, 0.9f);
    return s;
}

std::vector<float> click(int rate) {
    auto s = blank(0.035, rate);
    for (size_t i = 0; i < s.size(); ++i) {
        double t = at(i, rate);
        // The decay leaves about 0.4% of the level after 35 ms, so the cut at the end is not heard
        // as a second click.
        s[i] = static_cast<float>(std::sin(kTwoPi * 1900 * t) * std::exp(-t * 160));
    }
    normalize(s, 0.7f);
    return s;
}

// Note 69 is 440 Hz and twelve notes double the frequency, so 57 gives 220 Hz.
double note_hz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

// An eight-second loop at 120 beats a minute: bass, plucked chords and a light hi-hat over
// C, G, A minor and F. Note tails run on past the end into the start of the loop.
std::vector<float> music(int rate) {
    const double beat = 0.5;
    auto s = blank(8.0, rate);
    const size_t n = s.size();
    auto add_note = [&](double start, double length, double hz, double level, double decay,
                        bool soft) {
        size_t first = static_cast<size_t>(start * rate);
        // The extra 0.4 s holds the release: past `length` a second decay brings the note to about
        // exp(-8) of its level there.
        size_t count = static_cast<size_t>((length + 0.4) * rate);
        for (size_t k = 0; k < count; ++k) {
            double t = at(k, rate);
            double env = std::min(1.0, t / 0.005) * std::exp(-t * decay);
            if (t > length) {
                env *= std::exp(-(t - length) * 20);
            }
            double wave = std::sin(kTwoPi * hz * t);
            if (!soft) {
                wave += 0.3 * std::sin(kTwoPi * hz * 2 * t) + 0.12 * std::sin(kTwoPi * hz * 3 * t);
            }
            // Wraps round the clip's end. The last bass note starts at 7.5 s and runs to 8.35 s,
            // so its final 0.35 s is added to the loop's start.
            s[(first + k) % n] += static_cast<float>(wave * env * level);
        }
    };
    const int roots[] = {48, 43, 45, 41};  // C, G, A, F
    const int thirds[] = {4, 4, 3, 4};
    for (int bar = 0; bar < 4; ++bar) {
        double bar_start = bar * 4 * beat;
        int root = roots[bar];
        for (int b = 0; b < 4; ++b) {
            // The bass plays the root an octave down, with the fifth on the third beat: notes 36,
            // 36, 43, 36 in the first bar.
            add_note(bar_start + b * beat, beat * 0.9, note_hz(root - 12 + (b == 2 ? 7 : 0)), 0.5,
                     3, true);
        }
        int chord[] = {root + 12, root + 12 + thirds[bar], root + 19, root + 24};
        for (int step = 0; step < 8; ++step) {
            // Picks the chord's notes in the order 0, 3, 2, 1, twice a bar. The first bar has
            // chord notes 60, 64, 67, 72, so it plays 60, 72, 67, 64.
            int pick = (step * 3) % 4;
            add_note(bar_start + step * beat / 2, beat / 2, note_hz(chord[pick]), 0.22, 6, false);
        }
    }
    Noise noise(3);
    for (int step = 0; step < 16; ++step) {
        // The hi-hat falls halfway between beats, at 0.25 s, 0.75 s and so on up to 7.75 s.
        size_t first = static_cast<size_t>((step * beat + beat / 2) * rate);
        for (size_t k = 0; k < static_cast<size_t>(0.05 * rate); ++k) {
            double t = at(k, rate);
            s[(first + k) % n] += static_cast<float>(noise.next() * 0.06 * std::exp(-t * 90));
        }
    }
    normalize(s, 0.6f);
    return s;
}

}  // namespace

// AudioSystem::clip() accepts only these names, so a new sound needs both an entry here and a
// branch in synthesize_clip(). With the entry alone its clip would be empty and the mixer would
// start no voice.
const std::vector<std::string>& synthesized_clip_names() {
    static const std::vector<std::string> names{
        "engine",   "gear",     "skid",     "crash", "wind",  "brake",  "buzzer",
        "thunder1", "thunder2", "thunder3", "click", "music", "reverse"};
    return names;
}

// A name without a branch gives a clip with no samples rather than an error.
AudioClip synthesize_clip(const std::string& name, int rate) {
    AudioClip clip;
    clip.name = name;
    clip.sample_rate = rate;
    if (name == "engine") {
        clip.samples = engine(rate);
    } else if (name == "gear") {
        clip.samples = gear(rate);
    } else if (name == "skid") {
        clip.samples = skid(rate);
    } else if (name == "crash") {
        clip.samples = crash(rate);
    } else if (name == "wind") {
        clip.samples = wind(rate);
    } else if (name == "brake") {
        clip.samples = brake(rate);
    } else if (name == "buzzer") {
        clip.samples = buzzer(rate);
    } else if (name == "thunder1") {
        clip.samples = thunder(rate, 101, 4.0, {{0.0, 1.0, 1.2}, {0.6, 0.6, 1.5}});
    } else if (name == "thunder2") {
        clip.samples = thunder(rate, 202, 5.0, {{0.0, 0.5, 0.8}, {0.9, 0.9, 1.0}, {2.2, 0.5, 1.4}});
    } else if (name == "thunder3") {
        clip.samples = thunder(rate, 303, 3.0, {{0.0, 1.0, 2.2}});
    } else if (name == "click") {
        clip.samples = click(rate);
    } else if (name == "music") {
        clip.samples = music(rate);
    } else if (name == "reverse") {
        clip.samples = reverse_beep(rate);
    }
    return clip;
}

namespace {

// A clip as the process keeps it: at 16 bits, each sample rounded to the nearest step.
AudioClip kept(AudioClip clip) {
    clip.pcm.resize(clip.samples.size());
    for (size_t i = 0; i < clip.samples.size(); ++i) {
        // Without the clamp a sample beyond full scale would not fit 16 bits. Scaling by 32767
        // maps -1 to -32767, and 0.5 becomes 16384.
        float s = std::clamp(clip.samples[i], -1.0f, 1.0f);
        clip.pcm[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
    }
    std::vector<float>().swap(clip.samples);  // its room too: `= {}` would keep it
    return clip;
}

}  // namespace

const AudioClip& shared_clip(const std::string& name, int sample_rate) {
    // The table is locked only to find a clip's entry; a clip is made once, outside the
    // lock, so a clip made ahead on another thread keeps no one from the others.
    struct Entry {
        std::once_flag made;
        std::unique_ptr<const AudioClip> clip;
    };
    static std::mutex guard;
    // Keyed by rate as well as name, so one sound at two rates is two clips. Entries are never
    // erased, which is why the pointer taken under the lock and the returned reference stay good
    // after it is released.
    static std::map<std::pair<std::string, int>, std::unique_ptr<Entry>> table;
    Entry* entry = nullptr;
    {
        std::lock_guard<std::mutex> lock(guard);
        auto& slot = table[{name, sample_rate}];
        if (!slot) {
            slot = std::make_unique<Entry>();
        }
        entry = slot.get();
    }
    // Two threads asking for the same clip meet here: one makes it, the other waits until it is
    // done.
    std::call_once(entry->made, [&] {
        entry->clip = std::make_unique<const AudioClip>(kept(synthesize_clip(name, sample_rate)));
    });
    return *entry->clip;
}

std::thread make_clips_ahead(int sample_rate) {
    // The rate is captured by value because the thread runs on after this call returns. It has to
    // equal the mixer's rate for the work to be of use, as another rate fills other entries.
    return std::thread([sample_rate] {
        for (const std::string& name : synthesized_clip_names()) {
            shared_clip(name, sample_rate);
        }
#ifdef __GLIBC__
        // The clips were made at full width and let go; the allocator keeps such room for
        // reuse, so the process would hold both sizes. Hand what is free back.
        malloc_trim(0);
#endif
    });
}

}  // namespace curbside
