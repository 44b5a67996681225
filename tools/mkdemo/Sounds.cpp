// Sound effects and music synthesised from a few oscillators with
// envelopes, a plucked string, a soft pad and a small reverb, encoded as
// Ogg Vorbis. Effects are mono at 22050 Hz, music stereo at 44100 Hz.
#include "engine/sound/SoundWriters.h"
#include "tools/mkdemo/Build.h"
#include "tools/mkdemo/Canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <vector>

namespace Demo {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kFxRate = 22050;
constexpr int kMusicRate = 44100;

double NoteHz(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Attack and release envelope with an exponential decay between.
double Envelope(double t, double length, double attack, double decay)
{
    if (t < 0 || t >= length)
        return 0;
    double e = t < attack ? t / attack : std::exp(-(t - attack) * decay);
    const double release = std::min(0.02, length * 0.25);
    if (t > length - release)
        e *= (length - t) / release;
    return e;
}

class CTrack
{
public:
    CTrack(int rate, double seconds) : m_rate(rate), m_samples(size_t(rate * seconds), 0.0) {}

    int Rate() const { return m_rate; }
    size_t Size() const { return m_samples.size(); }
    std::vector<double>& Samples() { return m_samples; }

    // A tone of partials: a sine with a few harmonics of given weights,
    // optionally gliding from one frequency to another.
    void Tone(double start, double length, double hzFrom, double hzTo, double gain, double attack, double decay,
              std::initializer_list<double> harmonics = {1.0})
    {
        const size_t first = size_t(std::max(0.0, start) * m_rate);
        const size_t count = size_t(length * m_rate);
        double phase = 0;
        for (size_t i = 0; i < count && first + i < m_samples.size(); ++i) {
            const double t = double(i) / m_rate;
            const double hz = hzFrom + (hzTo - hzFrom) * (t / length);
            phase += 2 * kPi * hz / m_rate;
            double v = 0;
            int k = 1;
            for (double w : harmonics)
                v += w * std::sin(phase * k++);
            m_samples[first + i] += gain * Envelope(t, length, attack, decay) * v;
        }
    }

    // Filtered noise: a one-pole low-pass whose cut-off glides.
    void Noise(double start, double length, double cutFrom, double cutTo, double gain, double attack, double decay,
               uint32_t seed)
    {
        CRandom random(seed);
        const size_t first = size_t(std::max(0.0, start) * m_rate);
        const size_t count = size_t(length * m_rate);
        double low = 0, low2 = 0;
        for (size_t i = 0; i < count && first + i < m_samples.size(); ++i) {
            const double t = double(i) / m_rate;
            const double cut = cutFrom + (cutTo - cutFrom) * (t / length);
            const double a = 1 - std::exp(-2 * kPi * cut / m_rate);
            low += a * (random.Range(-1, 1) - low);
            low2 += a * (low - low2);
            m_samples[first + i] += gain * 2.5 * Envelope(t, length, attack, decay) * low2;
        }
    }

    // A plucked string (Karplus-Strong) with a soft attack.
    void Pluck(double start, double length, double hz, double gain, uint32_t seed, double damping = 0.996)
    {
        CRandom random(seed);
        const int period = std::max(2, int(std::lround(m_rate / hz)));
        std::vector<double> ring(static_cast<size_t>(period));
        double smooth = 0;
        for (double& v : ring) {
            smooth += 0.5 * (random.Range(-1, 1) - smooth);
            v = smooth;
        }
        const size_t first = size_t(start * m_rate);
        const size_t count = size_t(length * m_rate);
        size_t at = 0;
        for (size_t i = 0; i < count && first + i < m_samples.size(); ++i) {
            const size_t next = (at + 1) % size_t(period);
            const double v = ring[at];
            ring[at] = damping * 0.5 * (ring[at] + ring[next]);
            at = next;
            const double t = double(i) / m_rate;
            double e = std::min(1.0, t / 0.004);
            if (t > length - 0.05)
                e *= std::max(0.0, (length - t) / 0.05);
            m_samples[first + i] += gain * e * v;
        }
    }

    // Schroeder reverb mixed in at the given level.
    void Reverb(double mix, double roomSeconds)
    {
        const double combs[4] = {0.0297, 0.0371, 0.0411, 0.0437};
        std::vector<double> wet(m_samples.size(), 0.0);
        for (double c : combs) {
            const size_t delay = size_t(c * m_rate);
            const double feedback = std::pow(0.001, c / roomSeconds);
            std::vector<double> line(delay, 0.0);
            size_t at = 0;
            for (size_t i = 0; i < m_samples.size(); ++i) {
                const double out = line[at];
                line[at] = m_samples[i] + out * feedback;
                at = (at + 1) % delay;
                wet[i] += out * 0.25;
            }
        }
        for (double ap : {0.005, 0.0017}) {
            const size_t delay = size_t(ap * m_rate);
            std::vector<double> line(delay, 0.0);
            size_t at = 0;
            for (double& v : wet) {
                const double buffered = line[at];
                const double out = -v + buffered;
                line[at] = v + buffered * 0.5;
                at = (at + 1) % delay;
                v = out;
            }
        }
        for (size_t i = 0; i < m_samples.size(); ++i)
            m_samples[i] += mix * wet[i];
    }

private:
    int m_rate;
    std::vector<double> m_samples;
};

// Peak at -1 dBFS and short fades at both ends, as 16-bit samples of the
// given channels (stereo tracks interleave left and right).
std::vector<int16_t> Finish(const std::vector<const std::vector<double>*>& channels, int rate, double fade)
{
    double peak = 1e-9;
    for (const auto* c : channels)
        for (double v : *c)
            peak = std::max(peak, std::fabs(v));
    const double scale = 0.891 / peak; // -1 dBFS
    const size_t frames = channels[0]->size();
    const size_t fadeFrames = std::max<size_t>(1, size_t(fade * rate));
    std::vector<int16_t> pcm(frames * channels.size());
    for (size_t i = 0; i < frames; ++i) {
        double e = 1;
        if (i < fadeFrames)
            e = double(i) / double(fadeFrames);
        if (frames - 1 - i < fadeFrames)
            e = std::min(e, double(frames - 1 - i) / double(fadeFrames));
        for (size_t c = 0; c < channels.size(); ++c)
            pcm[i * channels.size() + c] = int16_t(std::lround((*channels[c])[i] * scale * e * 32767.0));
    }
    return pcm;
}

void AddOgg(CContent& content, const std::string& name, int rate, int channels, const std::vector<int16_t>& pcm)
{
    if (content.Omitted(name))
        return;
    std::vector<uint8_t> bytes =
        Engine::Sound::EncodeOggVorbis(rate, channels, pcm.data(), uint32_t(pcm.size() / size_t(channels)), 0.3f);
    if (bytes.empty())
        throw std::runtime_error("the Vorbis encoder refused '" + name + "'");
    content.AddFile(name, std::move(bytes));
}

void AddEffect(CContent& content, const std::string& id, double seconds, const std::function<void(CTrack&)>& make)
{
    const std::string name = "ogg/fx/" + id + ".ogg";
    if (content.Omitted(id) || content.Omitted(name))
        return;
    CTrack track(kFxRate, seconds);
    make(track);
    AddOgg(content, name, kFxRate, 1, Finish({&track.Samples()}, kFxRate, 0.004));
}

} // namespace

void BuildSounds(CContent& content)
{
    // Interface: soft clicks and pops.
    AddEffect(content, "button1", 0.07, [](CTrack& t) {
        t.Tone(0, 0.06, 1900, 1500, 0.5, 0.002, 60, {1, 0.3});
        t.Noise(0, 0.02, 6000, 3000, 0.25, 0.001, 150, 11);
    });
    AddEffect(content, "button2", 0.12, [](CTrack& t) {
        t.Tone(0, 0.11, 700, 380, 0.8, 0.002, 35, {1, 0.4, 0.15});
        t.Noise(0, 0.03, 5000, 2000, 0.3, 0.001, 120, 12);
    });
    AddEffect(content, "name", 0.06, [](CTrack& t) {
        t.Tone(0, 0.05, 2600, 2300, 0.4, 0.001, 80, {1, 0.2});
        t.Noise(0, 0.015, 8000, 4000, 0.3, 0.001, 200, 13);
    });
    // Dialogs: a rising and a falling whoosh with a chime.
    AddEffect(content, "window_open", 0.45, [](CTrack& t) {
        t.Noise(0, 0.4, 400, 3000, 0.5, 0.15, 6, 21);
        t.Tone(0.12, 0.3, NoteHz(76), NoteHz(76), 0.25, 0.005, 9, {1, 0.3, 0.1});
        t.Tone(0.2, 0.25, NoteHz(83), NoteHz(83), 0.2, 0.005, 10, {1, 0.3});
    });
    AddEffect(content, "window_close", 0.4, [](CTrack& t) {
        t.Noise(0, 0.36, 2600, 300, 0.5, 0.03, 7, 22);
        t.Tone(0.05, 0.3, NoteHz(79), NoteHz(72), 0.2, 0.005, 10, {1, 0.3});
    });
    // The temple door: a stone rumble ending in a thud.
    AddEffect(content, "open_door", 0.6, [](CTrack& t) {
        t.Noise(0, 0.55, 180, 420, 0.8, 0.08, 2.5, 31);
        t.Tone(0, 0.55, 55, 62, 0.35, 0.08, 3, {1, 0.5});
    });
    AddEffect(content, "close_door", 0.6, [](CTrack& t) {
        t.Noise(0, 0.45, 400, 160, 0.7, 0.05, 2, 32);
        t.Tone(0.42, 0.18, 70, 45, 0.9, 0.003, 18, {1, 0.6, 0.2});
        t.Noise(0.42, 0.15, 900, 200, 0.6, 0.002, 25, 33);
    });
    // The statistics counter: a bright tick.
    AddEffect(content, "scores", 0.09, [](CTrack& t) {
        t.Tone(0, 0.085, NoteHz(88), NoteHz(88), 0.5, 0.001, 45, {1, 0.35, 0.1});
    });
    // The wheel screen: a magic shimmer, the grinding wheel and the staff.
    AddEffect(content, "amulet_use", 0.6, [](CTrack& t) {
        const int notes[5] = {69, 73, 76, 81, 85};
        for (int i = 0; i < 5; ++i)
            t.Tone(i * 0.07, 0.6 - i * 0.07, NoteHz(notes[i]), NoteHz(notes[i]), 0.22, 0.004, 6, {1, 0.25, 0.1});
        t.Noise(0, 0.5, 3000, 7000, 0.12, 0.1, 5, 41);
    });
    AddEffect(content, "wheel", 0.6, [](CTrack& t) {
        t.Noise(0, 0.58, 250, 600, 0.8, 0.05, 1.5, 42);
        for (int i = 0; i < 6; ++i)
            t.Tone(i * 0.09, 0.05, 160, 120, 0.25, 0.002, 60, {1, 0.5});
    });
    AddEffect(content, "staff", 0.5, [](CTrack& t) {
        t.Tone(0, 0.2, 90, 55, 0.9, 0.002, 16, {1, 0.5, 0.25});
        t.Noise(0, 0.08, 1500, 300, 0.5, 0.001, 40, 43);
        t.Tone(0.05, 0.44, NoteHz(81), NoteHz(81), 0.22, 0.004, 7, {1, 0.3, 0.12});
    });
}

void BuildMusic(CContent& content)
{
    const std::string name = "ogg/music/menu.ogg";
    if (content.Omitted("menu") || content.Omitted(name))
        return;
    // 96 beats a minute, 16 bars of four beats: 40 s, a calm loop in A minor.
    const double beat = 60.0 / 96.0, bar = 4 * beat;
    const double seconds = 16 * bar;
    CTrack left(kMusicRate, seconds), right(kMusicRate, seconds);
    // Chord roots and qualities (minor third 3, major 4).
    struct SChord
    {
        int root;
        int third;
    };
    const SChord progression[8] = {{57, 3}, {53, 4}, {48, 4}, {55, 4}, {50, 3}, {53, 4}, {52, 4}, {57, 3}};
    CRandom random(96);
    const int scale[5] = {0, 3, 5, 7, 10}; // A minor pentatonic
    for (int b = 0; b < 16; ++b) {
        const SChord& chord = progression[b % 8];
        const double t0 = b * bar;
        const int tones[3] = {chord.root, chord.root + chord.third, chord.root + 7};
        // Soft pad: detuned triangles, slow attack, a little wider in stereo.
        for (int i = 0; i < 3; ++i) {
            const double hz = NoteHz(tones[i] + 12);
            left.Tone(t0, bar + 0.3, hz * 0.998, hz * 0.998, 0.05, 0.6, 0.35, {1, 0, 0.11, 0, 0.04});
            right.Tone(t0, bar + 0.3, hz * 1.002, hz * 1.002, 0.05, 0.6, 0.35, {1, 0, 0.11, 0, 0.04});
        }
        // Bass on beats one and three.
        for (int k = 0; k < 2; ++k) {
            const double hz = NoteHz(chord.root - 12 + (k == 1 ? 7 : 0));
            left.Tone(t0 + k * 2 * beat, 2 * beat, hz, hz, 0.2, 0.01, 1.2, {1, 0.35, 0.1});
            right.Tone(t0 + k * 2 * beat, 2 * beat, hz, hz, 0.2, 0.01, 1.2, {1, 0.35, 0.1});
        }
        // Plucked arpeggio in eighths, panned gently left and right.
        const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e) {
            const int note = tones[pattern[e]] + 12 + (e == 5 ? 12 : 0);
            const double at = t0 + e * beat / 2;
            const double pan = e % 2 == 0 ? 0.65 : 0.35;
            left.Pluck(at, beat * 1.5, NoteHz(note), 0.22 * (1 - pan) * 2, uint32_t(b * 8 + e));
            right.Pluck(at, beat * 1.5, NoteHz(note), 0.22 * pan * 2, uint32_t(b * 8 + e + 1000));
        }
        // A sparse melody from the second half of the first round on.
        if (b >= 4) {
            for (int n = 0; n < 3; ++n) {
                if (random.Uniform() < 0.3)
                    continue;
                const int degree = scale[random.Next() % 5];
                const double at = t0 + (n == 0 ? 0 : n == 1 ? 1.5 : 2.5) * beat;
                const double len = n == 2 ? 1.5 * beat : beat;
                const double hz = NoteHz(69 + degree + 12 * (random.Uniform() < 0.3 ? 1 : 0));
                left.Tone(at, len, hz, hz, 0.07, 0.02, 2.2, {1, 0.5, 0.25, 0.12});
                right.Tone(at, len, hz, hz, 0.07, 0.02, 2.2, {1, 0.5, 0.25, 0.12});
            }
        }
    }
    left.Reverb(0.25, 1.6);
    right.Reverb(0.25, 1.7);
    AddOgg(content, name, kMusicRate, 2, Finish({&left.Samples(), &right.Samples()}, kMusicRate, 0.01));
}

} // namespace Demo
