// sounddemo: composes the demo game's sounds: four short looping pieces of
// music, the interface sounds and two system-voice chimes.
//
//   sounddemo SYSTEM_FOLDER GAME_FOLDER
//
// Writes the interface sounds the settings name ("決定SE" and the others) as
// WAVE files below SYSTEM_FOLDER/se/ (packed into the "system" archive), and
// below GAME_FOLDER the music as Ogg Vorbis (bgm/kiri_theme.ogg, the theme the
// opening script and the title play; bgm/library.ogg, bgm/garden.ogg for the
// music room; bgm/album.ogg for the album) and the chimes
// sysv/aoi_menu_save.ogg and sysv/aoi_save_done.ogg (and sysv/say_*.ogg for the
// second system-voice speaker).
//
// Everything is synthesised here: struck notes of a few decaying partials,
// slow pads, a small room reverberation.  Each piece is rendered twice over
// and the second pass kept, so that the tails of its end sound under its
// start and the loop has no seam.  The same program always gives the same
// files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "media/sound/SoundWrite.h"

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kRate = 44100;

double Hz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

struct Stereo {
    explicit Stereo(double seconds) : l(static_cast<size_t>(seconds * kRate) + 1), r(l.size()) {}
    std::vector<float> l, r;
    size_t Size() const { return l.size(); }
};

// A struck sound: partials (frequency ratio, amplitude, decay factor), an
// attack and a decay time; it sounds for `length` seconds and fades out over
// the last 30 ms.
struct Timbre {
    std::vector<std::pair<double, double>> partials;  // ratio, amplitude
    double attack;
    double decay;
    double length;
};

const Timbre kBell{{{1.0, 1.0}, {2.0, 0.32}, {3.01, 0.12}, {4.17, 0.05}}, 0.004, 1.5, 4.0};
const Timbre kPluck{{{1.0, 1.0}, {2.0, 0.22}, {3.0, 0.07}}, 0.003, 0.6, 2.2};
const Timbre kBass{{{1.0, 1.0}, {2.0, 0.15}}, 0.01, 1.4, 3.5};

// A sine by rotation: one complex multiplication a sample instead of a sine.
struct Osc {
    Osc(double hz, double phase)
        : c(std::cos(phase)),
          s(std::sin(phase)),
          dc(std::cos(2 * M_PI * hz / kRate)),
          ds(std::sin(2 * M_PI * hz / kRate)) {}
    double Next() {
        const double v = s, nc = c * dc - s * ds;
        s = s * dc + c * ds;
        c = nc;
        return v;
    }
    double c, s, dc, ds;
};

// Adds one struck note at start (seconds), panned -1 (left) to 1 (right).
void Strike(Stereo& out, double start, double midi, double gain, double pan, const Timbre& t) {
    const double f = Hz(midi);
    const size_t s0 = static_cast<size_t>(start * kRate);
    const size_t n = std::min(static_cast<size_t>(t.length * kRate), s0 < out.Size() ? out.Size() - s0 : 0);
    const double gl = gain * std::sqrt((1 - pan) / 2), gr = gain * std::sqrt((1 + pan) / 2);
    for (size_t k = 0; k < t.partials.size(); ++k) {
        const auto [ratio, amp] = t.partials[k];
        Osc osc(f * ratio, 0.0);
        // Higher partials die away sooner, as on a struck string.
        const double fall = std::exp(-(1.0 + 0.8 * static_cast<double>(k)) / (t.decay * kRate));
        double level = amp;
        for (size_t i = 0; i < n; ++i) {
            const double x = static_cast<double>(i) / kRate;
            const double env = std::min(x / t.attack, 1.0) * std::min((t.length - x) / 0.03, 1.0);
            const double v = level * env * osc.Next();
            level *= fall;
            out.l[s0 + i] += static_cast<float>(v * gl);
            out.r[s0 + i] += static_cast<float>(v * gr);
        }
    }
}

// A held chord: each tone two slightly detuned sines, rising over 1.2 s and
// dying away over 1.6 s after `length`.
void Pad(Stereo& out, double start, double length, const std::vector<int>& chord, double gain) {
    const double attack = 1.2, release = 1.6;
    const size_t s0 = static_cast<size_t>(start * kRate);
    const size_t n = static_cast<size_t>((length + release) * kRate);
    for (size_t c = 0; c < chord.size(); ++c) {
        const double f = Hz(chord[c]);
        const double pan = chord.size() > 1 ? -0.5 + static_cast<double>(c) / (chord.size() - 1) : 0.0;
        Osc low(f * 0.9985, 0.0), high(f * 1.0015, 1.0);
        for (size_t i = 0; i < n && s0 + i < out.Size(); ++i) {
            const double x = static_cast<double>(i) / kRate;
            double env = x < attack ? std::sin(M_PI / 2 * x / attack) : 1.0;
            if (x > length) env *= std::cos(M_PI / 2 * std::min((x - length) / release, 1.0));
            const double v = low.Next() + high.Next();
            const double g = gain * env * env / chord.size();
            out.l[s0 + i] += static_cast<float>(v * g * (1 - pan) / 2);
            out.r[s0 + i] += static_cast<float>(v * g * (1 + pan) / 2);
        }
    }
}

// A small room: four feedback combs and two all-passes per side (the right
// side's delays a little longer, for width), mixed under the dry sound.
void Reverb(Stereo& s, double wet) {
    auto run = [&](std::vector<float>& x, double spread) {
        const double combs[4] = {0.0297, 0.0371, 0.0411, 0.0437};
        std::vector<float> sum(x.size(), 0.0f);
        for (double d : combs) {
            const size_t delay = static_cast<size_t>(d * spread * kRate);
            std::vector<float> y(x.size(), 0.0f);
            float low = 0;  // damping: the echoes lose their highs
            for (size_t i = 0; i < x.size(); ++i) {
                const float back = i >= delay ? y[i - delay] : 0.0f;
                low = 0.7f * back + 0.3f * low;
                y[i] = x[i] + 0.82f * low;
                sum[i] += y[i];
            }
        }
        for (double d : {0.005, 0.0017}) {
            const size_t delay = static_cast<size_t>(d * spread * kRate);
            std::vector<float> y(sum.size(), 0.0f);
            for (size_t i = 0; i < sum.size(); ++i) {
                const float back = i >= delay ? y[i - delay] : 0.0f;
                const float in = i >= delay ? sum[i - delay] : 0.0f;
                y[i] = -0.7f * sum[i] + in + 0.7f * back;
            }
            sum.swap(y);
        }
        for (size_t i = 0; i < x.size(); ++i) x[i] += static_cast<float>(wet * sum[i] / 4);
    };
    run(s.l, 1.0);
    run(s.r, 1.07);
}

// Interleaved 16-bit samples, the loudest at -3 dBFS.
std::vector<int16_t> ToPcm(const Stereo& s, size_t from, size_t count, int channels) {
    float peak = 1e-6f;
    for (size_t i = from; i < from + count; ++i) peak = std::max({peak, std::abs(s.l[i]), std::abs(s.r[i])});
    const double scale = 32767.0 * 0.708 / peak;
    std::vector<int16_t> out;
    out.reserve(count * channels);
    for (size_t i = from; i < from + count; ++i) {
        if (channels == 1) {
            out.push_back(static_cast<int16_t>(std::lround((s.l[i] + s.r[i]) / 2 * scale)));
        } else {
            out.push_back(static_cast<int16_t>(std::lround(s.l[i] * scale)));
            out.push_back(static_cast<int16_t>(std::lround(s.r[i] * scale)));
        }
    }
    return out;
}

// ---- the music ----
struct MelodyNote {
    double beat, midi, gain;
};

struct Tune {
    const char* file;
    double bpm;
    std::vector<std::vector<int>> bars;  // one chord per bar of four beats: the bass first
    std::vector<int> arpeggio;           // chord tones (index above the bass) per eighth, -1 rest
    std::vector<MelodyNote> melody;      // beats from the start of the piece
    double arpeggioGain;
};

// The theme of the mansion, A minor: Am F C G Am F Dm E.
Tune Theme() {
    Tune t{"kiri_theme.ogg",
           70,
           {{45, 57, 60, 64},
            {41, 57, 60, 65},
            {48, 55, 60, 64},
            {43, 55, 59, 62},
            {45, 57, 60, 64},
            {41, 57, 60, 65},
            {38, 57, 62, 65},
            {40, 56, 59, 64}},
           {0, 1, 2, 1, 0, 2, 1, 2},
           {},
           0.16};
    const double notes[][2] = {{0, 76},  {2, 74},  {3, 72},  {4, 69},    {7, 72},  {8, 76},  {10, 79},
                               {11, 76}, {12, 74}, {16, 72}, {17.5, 71}, {18, 69}, {20, 77}, {22, 76},
                               {23, 72}, {24, 74}, {26, 77}, {27, 81},   {28, 80}, {30, 76}};
    for (const auto& n : notes) t.melody.push_back({n[0], n[1], 0.30});
    return t;
}

// A fixed little generator, so the generated melodies never change.
uint32_t Next(uint32_t& state) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7FFF;
}

// A quieter piece: its melody picks chord tones an octave up, two a bar.
Tune Quiet(const char* file, double bpm, std::vector<std::vector<int>> bars, std::vector<int> arpeggio, uint32_t seed) {
    Tune t{file, bpm, std::move(bars), std::move(arpeggio), {}, 0.14};
    for (size_t bar = 0; bar < t.bars.size(); ++bar) {
        const std::vector<int>& chord = t.bars[bar];
        for (int half = 0; half < 2; ++half) {
            if (Next(seed) % 4 == 0) continue;  // now and then a rest
            const int tone = chord[1 + Next(seed) % (chord.size() - 1)] + 12;
            t.melody.push_back({bar * 4.0 + half * 2.0, static_cast<double>(tone), 0.24});
        }
    }
    return t;
}

std::vector<int16_t> Render(const Tune& t) {
    const double beat = 60.0 / t.bpm;
    const double loop = t.bars.size() * 4 * beat;
    Stereo s(2 * loop + 1.0);
    for (int pass = 0; pass < 2; ++pass) {
        const double at = pass * loop;
        for (size_t bar = 0; bar < t.bars.size(); ++bar) {
            const std::vector<int>& chord = t.bars[bar];
            const double start = at + bar * 4 * beat;
            Strike(s, start, chord[0], 0.30, 0.0, kBass);
            Pad(s, start, 4 * beat - 0.2, std::vector<int>(chord.begin() + 1, chord.end()), 0.20);
            for (size_t e = 0; e < 8; ++e) {
                const int k = t.arpeggio[e % t.arpeggio.size()];
                if (k < 0) continue;
                const int tone = chord[1 + k % (chord.size() - 1)] + 12;
                const double pan = (static_cast<double>(e) - 3.5) / 7.0;
                Strike(s, start + e * beat / 2, tone, t.arpeggioGain, pan, kPluck);
            }
        }
        for (const MelodyNote& n : t.melody) Strike(s, at + n.beat * beat, n.midi, n.gain, 0.15, kBell);
    }
    Reverb(s, 0.55);
    const size_t from = static_cast<size_t>(loop * kRate);
    return ToPcm(s, from, static_cast<size_t>(loop * kRate), 2);
}

// ---- short sounds ----
// Notes struck one after another (seconds apart), rendered with a touch of room.
std::vector<int16_t> Chime(const std::vector<std::pair<double, double>>& notes, const Timbre& timbre, double seconds,
                           double wet) {
    Stereo s(seconds);
    for (const auto& [at, midi] : notes) Strike(s, at, midi, 0.5, 0.0, timbre);
    Reverb(s, wet);
    // The last 10 ms fade to silence.
    const size_t n = s.Size(), fade = kRate / 100;
    for (size_t i = 0; i < fade && i < n; ++i) {
        const float g = static_cast<float>(i) / fade;
        s.l[n - 1 - i] *= g;
        s.r[n - 1 - i] *= g;
    }
    return ToPcm(s, 0, n, 1);
}

// A soft tick: a falling sine of a few milliseconds.
std::vector<int16_t> Tick(double hz, double seconds, int pulses) {
    Stereo s(seconds);
    const double each = seconds / pulses;
    for (int p = 0; p < pulses; ++p) {
        const size_t s0 = static_cast<size_t>(p * each * kRate), n = static_cast<size_t>(each * kRate);
        double phase = 0;
        for (size_t i = 0; i < n && s0 + i < s.Size(); ++i) {
            const double x = static_cast<double>(i) / kRate;
            phase += 2 * M_PI * hz * (1.0 - 0.3 * x / each) / kRate;
            const float v = static_cast<float>(std::sin(phase) * std::exp(-x / (each / 5)) * std::min(x / 0.001, 1.0) *
                                               (p == 0 ? 1.0 : 0.7));
            s.l[s0 + i] += v;
            s.r[s0 + i] += v;
        }
    }
    return ToPcm(s, 0, s.Size(), 1);
}

// A page turned: noise, band-limited, swelling and dying away.
std::vector<int16_t> Rustle(double seconds) {
    Stereo s(seconds);
    uint32_t state = 7;
    float low = 0, lower = 0;
    for (size_t i = 0; i < s.Size(); ++i) {
        const double x = static_cast<double>(i) / kRate;
        const float noise = static_cast<float>(Next(state)) / 16384.0f - 1.0f;
        low += 0.35f * (noise - low);    // a low-pass ...
        lower += 0.04f * (low - lower);  // ... minus a lower one: a band
        const double env = std::sin(M_PI * std::min(x / seconds, 1.0)) * std::exp(-x / (seconds / 2));
        s.l[i] = s.r[i] = static_cast<float>((low - lower) * env);
    }
    return ToPcm(s, 0, s.Size(), 1);
}

bool Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = !bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: sounddemo SYSTEM_FOLDER GAME_FOLDER\n");
        return 2;
    }
    const fs::path se = fs::path(argv[1]) / "se";
    const fs::path game = argv[2];

    std::vector<std::pair<fs::path, std::vector<uint8_t>>> files;
    auto wave = [&](const char* name, const std::vector<int16_t>& pcm) {
        files.emplace_back(se / name, EncodeWave(pcm, 1, kRate));
    };
    wave("decide.wav", Chime({{0.0, 88}, {0.07, 95}}, kBell, 0.45, 0.25));
    wave("cancel.wav", Chime({{0.0, 83}, {0.07, 76}}, kBell, 0.40, 0.25));
    wave("cursor.wav", Tick(1800, 0.05, 1));
    wave("switch.wav", Tick(1200, 0.09, 2));
    wave("page.wav", Rustle(0.25));

    const Tune tunes[] = {
        Theme(),
        Quiet("library.ogg", 60,
              {{38, 57, 60, 65},
               {40, 59, 62, 67},
               {41, 57, 60, 64},
               {40, 59, 62, 67},
               {38, 57, 60, 65},
               {43, 59, 62, 65},
               {41, 57, 60, 64},
               {45, 57, 61, 64}},
              {0, -1, 2, -1, 1, -1, 2, -1}, 11),
        Quiet("garden.ogg", 84,
              {{41, 57, 60, 65},
               {40, 55, 60, 64},
               {38, 57, 62, 65},
               {46, 58, 62, 65},
               {41, 57, 60, 65},
               {48, 55, 60, 64},
               {46, 58, 62, 65},
               {48, 55, 58, 64}},
              {0, 1, 2, 1, 2, 1, 0, 1}, 23),
        Quiet("album.ogg", 66,
              {{48, 55, 60, 64},
               {45, 57, 60, 64},
               {41, 57, 60, 65},
               {43, 55, 59, 62},
               {48, 55, 60, 64},
               {45, 57, 60, 64},
               {41, 57, 60, 65},
               {43, 55, 59, 65}},
              {0, 2, 1, 2, 0, 2, 1, 2}, 37),
    };
    for (const Tune& t : tunes) files.emplace_back(game / "bgm" / t.file, EncodeOgg(Render(t), 2, kRate, 0.2f));

    auto chime = [&](const char* name, const std::vector<std::pair<double, double>>& notes, double seconds) {
        files.emplace_back(game / "sysv" / name, EncodeOgg(Chime(notes, kBell, seconds, 0.4), 1, kRate, 0.3f));
    };
    chime("aoi_menu_save.ogg", {{0.0, 79}, {0.12, 84}, {0.24, 88}}, 1.2);
    chime("aoi_save_done.ogg", {{0.0, 84}, {0.1, 88}, {0.2, 91}, {0.3, 96}}, 1.6);
    // The second speaker the configuration offers for the system voices.
    chime("say_logo.ogg", {{0.0, 72}, {0.2, 76}, {0.4, 79}}, 1.6);
    chime("say_menu_save.ogg", {{0.0, 74}, {0.12, 79}, {0.24, 83}}, 1.2);
    chime("say_save_done.ogg", {{0.0, 79}, {0.1, 83}, {0.2, 86}, {0.3, 91}}, 1.6);
    // The maid's voiced greeting in the hall (a stand-in chime).
    files.emplace_back(game / "voice" / "say_001.ogg",
                       EncodeOgg(Chime({{0.0, 76}, {0.15, 81}, {0.3, 79}}, kBell, 1.4, 0.4), 1, kRate, 0.3f));

    for (const auto& [path, bytes] : files) {
        if (!Write(path, bytes)) {
            std::fprintf(stderr, "sounddemo: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
