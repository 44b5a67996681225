// Sound effects and music synthesised from a few oscillators with
// envelopes, a plucked string, a soft pad and a small reverb, encoded as
// Ogg Vorbis. Effects are mono at 22050 Hz, music stereo at 44100 Hz.
#include "engine/sound/SoundWriters.h"
#include "engine/core/MathConstants.h"
#include "tools/mkdemo/Build.h"
#include "tools/mkdemo/Canvas.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace Demo {

namespace {

using Engine::kPi;
// Effects at this rate can hold frequencies up to 11025 Hz. Tone leaves out steady partials at or
// above that limit, so a high pitch in an effect may sound with fewer partials than its weights
// list.
constexpr int kFxRate = 22050;
constexpr int kMusicRate = 44100;

// Equal temperament around note 69 at 440 Hz: twelve steps double the frequency, so 81 gives 880
// and 57 gives 220. Fractions of a note work too, as the argument is a double.
double NoteHz(double midi)
{
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Attack and release envelope with an exponential decay between.
double Envelope(double t, double length, double attack, double decay)
{
    // Outside the half-open span from 0 to length the result is silence. Since t is never negative
    // past this point, an attack of 0 goes straight to the decay and is never divided by.
    if (t < 0 || t >= length)
        return 0;
    double e = t < attack ? t / attack : std::exp(-(t - attack) * decay);
    // The release takes 20 ms, or a quarter of the sound when that is shorter: a 0.02 s click
    // fades over its last 5 ms, so the release cannot swallow the whole sound.
    const double release = std::min(0.02, length * 0.25);
    if (t > length - release)
        e *= (length - t) / release;
    return e;
}

// One channel of audio with its length fixed at construction. The generators add to what is
// already there, so sounds layer in any order and whatever runs past the end is dropped. Reverb
// works on the content so far and must come after the sounds it is to colour.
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
              const std::vector<double>& harmonics = {1.0})
    {
        // A start before the track is moved to 0, and the count is cut to the samples left, so a
        // tone starting past the end writes nothing. The subtraction is made only when the track
        // is longer than first, because the sizes are unsigned and would wrap.
        const size_t first = size_t(std::max(0.0, start) * m_rate);
        const size_t count = std::min(size_t(length * m_rate), m_samples.size() > first ? m_samples.size() - first : 0);
        if (count == 0)
            return;
        // The envelope: a linear attack, then a decay by a constant factor
        // per sample, and a short linear release at the end.
        const double fall = std::exp(-decay / m_rate);
        const double release = std::min(0.02, length * 0.25);
        const size_t attackEnd = std::min(count, size_t(attack * m_rate));
        // The release is placed by the requested length, not by the trimmed count. A tone cut off
        // by the end of the track may therefore never reach its release, and the closing fade in
        // Finish is what softens that cut.
        const size_t releaseStart = size_t(std::max(0.0, length - release) * m_rate);
        // Gives the envelope at sample i and moves the decay on through e, so it has to be called
        // exactly once per sample, in order, with an e that started at 1. During the attack e
        // stays at 1, which lets the decay begin at full level.
        auto shape = [&](size_t i, double& e) {
            double v = i < attackEnd ? double(i) / double(std::max<size_t>(attackEnd, 1)) : e;
            if (i >= attackEnd)
                e *= fall;
            if (i >= releaseStart)
                v *= std::max(0.0, (length - double(i) / m_rate) / release);
            return v * gain;
        };
        // A steady pitch takes the cheap route without a sine call per sample. Callers choose it
        // by passing the same value twice, so the comparison of doubles is exact on purpose.
        if (hzFrom == hzTo) {
            // Each partial turned by a fixed rotation per sample.
            int k = 1;
            for (double w : harmonics) {
                // The harmonic number goes up here, before a partial can be skipped, so a weight
                // of 0 still holds its place: {1, 0, 0.3} sounds the first and third harmonics.
                const double step = 2 * kPi * hzFrom * k++ / m_rate;
                // A step of pi or more per sample lies at or above half the sample rate and would
                // fold back as a wrong, lower pitch, so the partial is dropped.
                if (w == 0 || step >= kPi)
                    continue;
                const double c = std::cos(step), sn = std::sin(step);
                // The point (x, y) starts at angle 0 and is turned by one step per sample, y being
                // the sine that is heard. The decay e starts again at 1 for each partial, since
                // shape uses it up over the loop.
                double y = 0, x = 1, e = 1;
                for (size_t i = 0; i < count; ++i) {
                    // The new y is kept aside because the next line still needs the old one;
                    // overwriting it early would spoil the rotation and let the amplitude drift.
                    const double ny = y * c + x * sn;
                    x = x * c - y * sn;
                    y = ny;
                    m_samples[first + i] += w * shape(i, e) * y;
                }
            }
            return;
        }
        double phase = 0, e = 1;
        for (size_t i = 0; i < count; ++i) {
            const double t = double(i) / m_rate;
            const double hz = hzFrom + (hzTo - hzFrom) * (t / length);
            // The phase is summed from the current frequency rather than computed as frequency
            // times t, which would make the glide overshoot its target. A glide from 1900 to 1500
            // Hz over 0.06 s stands at 1700 Hz after 0.03 s. Harmonics are multiples of this one
            // phase and so glide together.
            phase += 2 * kPi * hz / m_rate;
            double v = 0;
            int k = 1;
            for (double w : harmonics)
                v += w * std::sin(phase * k++);
            m_samples[first + i] += shape(i, e) * v;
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
            // Turns the cut-off in Hz into the share of the way the filter moves towards its input
            // in one sample. At 22050 Hz a cut-off of 3000 gives about 0.57; a lower cut-off gives
            // a smaller share and a duller noise.
            const double a = 1 - std::exp(-2 * kPi * cut / m_rate);
            low += a * (random.Range(-1, 1) - low);
            // A second pass with the same coefficient follows the first, so the highs fall off
            // twice as steeply as with one pole. Only this second stage is heard.
            low2 += a * (low - low2);
            m_samples[first + i] += gain * 2.5 * Envelope(t, length, attack, decay) * low2;
        }
    }

    // A plucked string (Karplus-Strong) with a soft attack.
    void Pluck(double start, double length, double hz, double gain, uint32_t seed, double damping = 0.996)
    {
        CRandom random(seed);
        // The ring holds one period of the string, rounded to whole samples: 220 Hz at 44100 gives
        // 200. At least two cells are needed so that a cell and its neighbour are different ones.
        const int period = std::max(2, int(std::lround(m_rate / hz)));
        std::vector<double> ring(static_cast<size_t>(period));
        double smooth = 0;
        for (double& v : ring) {
            // The starting noise is smoothed by moving halfway to each new random value, which
            // takes the harsh edge off the pluck before the string loop begins.
            smooth += 0.5 * (random.Range(-1, 1) - smooth);
            v = smooth;
        }
        // The start is not clamped here as it is in Tone and Noise, so callers must pass 0 or
        // more; a negative value has no valid conversion to size_t.
        const size_t first = size_t(start * m_rate);
        const size_t count = size_t(length * m_rate);
        size_t at = 0;
        for (size_t i = 0; i < count && first + i < m_samples.size(); ++i) {
            const size_t next = (at + 1) % size_t(period);
            const double v = ring[at];
            // Each cell is replaced by the damped mean of itself and the next after it has been
            // read. The mean wears down high harmonics faster than low ones, as on a real string,
            // and damping below 1 makes the whole note die away.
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
            // The feedback is chosen so that the echo falls to a thousandth, or -60 dB, after
            // roomSeconds whatever the delay. For 0.0297 s and a room of 1.6 s each trip keeps
            // about 0.88 of the level.
            const double feedback = std::pow(0.001, c / roomSeconds);
            std::vector<double> line(delay, 0.0);
            size_t at = 0;
            for (size_t i = 0; i < m_samples.size(); ++i) {
                // The old value is read before the new one is stored in the same cell, which is
                // what makes the line delay by its full length. The four combs all read the dry
                // samples, so these must stay untouched until the final mix.
                const double out = line[at];
                line[at] = m_samples[i] + out * feedback;
                at = (at + 1) % delay;
                wet[i] += out * 0.25;
            }
        }
        // These two stages run one after the other and rewrite wet in place. Their short delays,
        // 220 and 74 samples at 44100 Hz, smear the separate comb echoes into a denser tail.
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
    // The tiny floor keeps a silent track from dividing by zero. The peak is taken over all
    // channels together, so one scale serves both sides and the stereo balance is kept.
    double peak = 1e-9;
    for (const auto* c : channels)
        for (double v : *c)
            peak = std::max(peak, std::fabs(v));
    const double scale = 0.891 / peak; // -1 dBFS
    // The first channel sets the length for all of them, so the list must not be empty and the
    // others must be at least as long.
    const size_t frames = channels[0]->size();
    const size_t fadeFrames = std::max<size_t>(1, size_t(fade * rate));
    std::vector<int16_t> pcm(frames * channels.size());
    for (size_t i = 0; i < frames; ++i) {
        double e = 1;
        if (i < fadeFrames)
            e = double(i) / double(fadeFrames);
        // Taking the smaller of the two fades keeps tracks shorter than both fades in order. The
        // first and the last frame come out as exactly 0, so a loop joins without a click.
        if (frames - 1 - i < fadeFrames)
            e = std::min(e, double(frames - 1 - i) / double(fadeFrames));
        // The loudest sample reaches about 0.891 * 32767 = 29195, so the conversion to 16 bits
        // cannot overflow. Channel c of frame i lands at i * channels + c.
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
    // An empty result is treated as failure and ends the build with the name of the file, instead
    // of adding a file of no bytes.
    if (bytes.empty())
        throw std::runtime_error("the Vorbis encoder refused '" + name + "'");
    content.AddFile(name, std::move(bytes));
}

// Makes one mono effect: a blank track is handed to make, then levelled, encoded and added. It can
// be left out by its short id or by its full path. As make runs before this returns, the callers'
// lambdas may capture local helpers by reference.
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

// Finish raises each effect to the same peak, so the gains below only balance the layers within
// one effect; doubling all gains of an effect changes nothing. How loud effects are against each
// other cannot be set here.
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
        // The glide from note 79 to 72 goes from about 784 to 523 Hz. Tone moves evenly in Hz and
        // not in semitones.
        t.Tone(0.05, 0.3, NoteHz(79), NoteHz(72), 0.2, 0.005, 10, {1, 0.3});
    });
    // The temple door: a stone rumble ending in a thud.
    AddEffect(content, "open_door", 0.6, [](CTrack& t) {
        t.Noise(0, 0.55, 180, 420, 0.8, 0.08, 2.5, 31);
        t.Tone(0, 0.55, 55, 62, 0.35, 0.08, 3, {1, 0.5});
    });
    AddEffect(content, "close_door", 0.6, [](CTrack& t) {
        t.Noise(0, 0.45, 400, 160, 0.7, 0.05, 2, 32);
        // The thud starts at 0.42 s while the rumble still runs until 0.45 s, so the overlap
        // leaves no gap before the door hits.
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
        // Each note starts 70 ms after the one before and is shorter by as much, so all five end
        // together at 0.6 s; the last starts at 0.28 and lasts 0.32.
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

namespace {

// One piece of music as Compose needs it. The callers fill it by position, so a change in the
// order of the fields must be made in BuildMusic and BuildLevelMusic too.
struct SPiece
{
    std::string name;
    int key; // MIDI note of the tonic (minor key)
    double bpm;
    bool majorTurn; // the second half turns to the relative major
    std::vector<double> lead; // harmonics of the melody's voice
    // The damping given to Pluck: the nearer to 1, the longer the arpeggio notes ring.
    double pluckDamping;
    // Starts the random choices of the melody and is the base of the seeds for the single plucks.
    uint32_t seed;
};

// A calm loop of 16 bars: a pad, a bass on beats one and three, a plucked
// arpeggio in eighths and a sparse pentatonic melody, with a little reverb.
void Compose(CContent& content, const SPiece& piece)
{
    if (content.Omitted(piece.name))
        return;
    // Four beats to the bar: at 80 beats a minute a beat lasts 0.75 s, a bar 3 s and the 16 bars
    // 48 s.
    const double beat = 60.0 / piece.bpm, bar = 4 * beat;
    const double seconds = 16 * bar;
    // What both sides share is made once.
    CTrack left(kMusicRate, seconds), right(kMusicRate, seconds), mid(kMusicRate, seconds);
    struct SChord
    {
        int root; // above the key
        int third;
    };
    // i - VI - III - VII, then iv - VI - V - i (or its major turn).
    const SChord minor[8] = {{0, 3}, {-4, 4}, {3, 4}, {-2, 4}, {5, 3}, {-4, 4}, {7, 4}, {0, 3}};
    // The second half starts on the chord 3 semitones above the key, its relative major, and
    // closes on the major chord at 7, which leads back to the tonic when the loop starts again.
    const SChord major[8] = {{0, 3}, {-4, 4}, {3, 4}, {-2, 4}, {3, 4}, {-2, 4}, {5, 3}, {7, 4}};
    const SChord* progression = piece.majorTurn ? major : minor;
    // Used by the melody alone, in a fixed order of draws. One more or one fewer draw changes the
    // melody from there on, while the plucks have seeds of their own and stay the same.
    CRandom random(piece.seed);
    // The minor pentatonic scale in semitones above the tonic.
    const int scale[5] = {0, 3, 5, 7, 10};
    for (int b = 0; b < 16; ++b) {
        const SChord& chord = progression[b % 8];
        const int root = piece.key + chord.root;
        const double t0 = b * bar;
        const int tones[3] = {root, root + chord.third, root + 7};
        for (int i = 0; i < 3; ++i) {
            // The pad sounds an octave above the chord. The sides are tuned 0.2 percent down and
            // up, 439.12 and 440.88 Hz for a 440 Hz note, which widens the sound, and the extra
            // 0.3 s carries each chord into the next bar.
            const double hz = NoteHz(tones[i] + 12);
            left.Tone(t0, bar + 0.3, hz * 0.998, hz * 0.998, 0.05, 0.6, 0.35, {1, 0, 0.11, 0, 0.04});
            right.Tone(t0, bar + 0.3, hz * 1.002, hz * 1.002, 0.05, 0.6, 0.35, {1, 0, 0.11, 0, 0.04});
        }
        for (int k = 0; k < 2; ++k) {
            // The bass plays the root an octave down on beat one and the fifth above it on beat
            // three.
            const double hz = NoteHz(root - 12 + (k == 1 ? 7 : 0));
            mid.Tone(t0 + k * 2 * beat, 2 * beat, hz, hz, 0.2, 0.01, 1.2, {1, 0.35, 0.1});
        }
        const int pattern[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e) {
            // The sixth eighth of the bar is lifted an octave, which breaks up the repeated
            // pattern.
            const int note = tones[pattern[e]] + 12 + (e == 5 ? 12 : 0);
            const double at = t0 + e * beat / 2;
            const double pan = e % 2 == 0 ? 0.65 : 0.35;
            // Within a piece b * 8 + e runs from 0 to 127, below the step of 131, so pieces with
            // neighbouring seeds do not share these values. The right side adds 1000 to start from
            // different noise than the left.
            const uint32_t seed = piece.seed * 131 + uint32_t(b * 8 + e);
            left.Pluck(at, beat * 1.5, NoteHz(note), 0.44 * (1 - pan), seed, piece.pluckDamping);
            right.Pluck(at, beat * 1.5, NoteHz(note), 0.44 * pan, seed + 1000, piece.pluckDamping);
        }
        // The first four bars stay without melody as an introduction.
        if (b >= 4) {
            for (int n = 0; n < 3; ++n) {
                if (random.Uniform() < 0.3)
                    continue;
                const int degree = scale[random.Next() % 5];
                // The three places are beats 0, 1.5 and 2.5; the last note holds for 1.5 beats and
                // so ends with the bar.
                const double at = t0 + (n == 0 ? 0 : n == 1 ? 1.5 : 2.5) * beat;
                const double len = n == 2 ? 1.5 * beat : beat;
                const double hz = NoteHz(piece.key + 12 + degree + 12 * (random.Uniform() < 0.3 ? 1 : 0));
                mid.Tone(at, len, hz, hz, 0.07, 0.02, 2.2, piece.lead);
            }
        }
    }
    // The shared part is added before the reverb, so bass and melody get the same room as the pad
    // and the plucks.
    for (size_t i = 0; i < mid.Size(); ++i) {
        left.Samples()[i] += mid.Samples()[i];
        right.Samples()[i] += mid.Samples()[i];
    }
    left.Reverb(0.25, 1.6);
    // The slightly longer room on this side makes the two tails differ, so the reverb is not a
    // plain copy in the middle.
    right.Reverb(0.25, 1.7);
    AddOgg(content, piece.name, kMusicRate, 2, Finish({&left.Samples(), &right.Samples()}, kMusicRate, 0.01));
}

} // namespace

void BuildBoardSounds(CContent& content)
{
    // Plays the notes one step apart, each for 0.35 s. Late notes may run past the track: in
    // "match" the third starts at 0.1 s and is cut at 0.4, where the fade of Finish closes it.
    auto chime = [](CTrack& t, double start, std::initializer_list<int> notes, double step, double gain) {
        int i = 0;
        for (int note : notes) {
            const double at = start + step * i++;
            t.Tone(at, 0.35, NoteHz(note), NoteHz(note), gain, 0.003, 9, {1, 0.3, 0.12});
        }
    };
    // The partials stand at uneven ratios, which gives a clang instead of a clear note, and higher
    // ones are weaker. A pitch above about 1234 Hz would push the top ratio past 11025 Hz, and
    // Tone would drop it.
    auto metal = [](CTrack& t, double start, double pitch, double gain) {
        for (double ratio : {1.0, 2.76, 5.4, 8.93})
            t.Tone(start, 0.3, pitch * ratio, pitch * ratio, gain / ratio, 0.001, 18);
    };
    auto voice = [](CTrack& t, double from, double to, double length) {
        // A sung vowel: a glide with the harmonics of an open "a".
        t.Tone(0, length, from, to, 0.6, 0.02, 3, {1, 0.9, 0.8, 0.5, 0.3, 0.15, 0.08});
    };
    AddEffect(content, "lattice", 0.35, [&](CTrack& t) {
        metal(t, 0, 420, 0.6);
        t.Noise(0, 0.1, 4000, 1500, 0.3, 0.001, 30, 101);
    });
    AddEffect(content, "match", 0.4, [&](CTrack& t) { chime(t, 0, {84, 88, 91}, 0.05, 0.3); });
    AddEffect(content, "mismatch", 0.28, [](CTrack& t) {
        t.Tone(0, 0.26, 220, 180, 0.4, 0.005, 6, {1, 0.5, 0.3});
        // The second tone lies about a semitone above the first; 220 against 233 Hz beats 13 times
        // a second and gives the rough sound.
        t.Tone(0, 0.26, 233, 190, 0.3, 0.005, 6, {1, 0.5});
    });
    AddEffect(content, "select", 0.12, [](CTrack& t) {
        t.Tone(0, 0.11, 1320, 1320, 0.4, 0.002, 35, {1, 0.3});
        t.Noise(0, 0.02, 6000, 3000, 0.2, 0.001, 150, 102);
    });
    AddEffect(content, "collision", 0.22, [](CTrack& t) {
        t.Tone(0, 0.2, 140, 80, 0.8, 0.002, 20, {1, 0.5, 0.2});
        t.Noise(0, 0.06, 1200, 300, 0.4, 0.001, 50, 103);
    });
    AddEffect(content, "amulet_piece_fly", 0.5, [](CTrack& t) {
        t.Noise(0, 0.48, 500, 4000, 0.5, 0.1, 4, 104);
        t.Tone(0.1, 0.38, 880, 1760, 0.15, 0.05, 5);
    });
    AddEffect(content, "amulet_piece_use", 0.6, [&](CTrack& t) { chime(t, 0, {76, 81, 85, 88}, 0.06, 0.22); });
    AddEffect(content, "bonus_cancel", 0.28, [&](CTrack& t) { chime(t, 0, {79, 72}, 0.1, 0.3); });
    AddEffect(content, "bonus_ham", 0.32, [&](CTrack& t) {
        t.Tone(0, 0.25, 110, 60, 0.8, 0.002, 14, {1, 0.6, 0.2});
        metal(t, 0, 600, 0.35);
    });
    AddEffect(content, "bonus_lightning", 0.5, [](CTrack& t) {
        t.Noise(0, 0.45, 9000, 2000, 0.7, 0.001, 6, 105);
        t.Tone(0, 0.3, 1800, 200, 0.25, 0.001, 8, {1, 0.5, 0.3});
    });
    AddEffect(content, "bonus_select", 0.22, [&](CTrack& t) { chime(t, 0, {91, 96}, 0.05, 0.25); });
    AddEffect(content, "match_unlock", 0.4, [&](CTrack& t) {
        metal(t, 0, 900, 0.3);
        chime(t, 0.06, {86, 93}, 0.06, 0.22);
    });
    AddEffect(content, "glass", 0.32, [&](CTrack& t) {
        for (double hz : {2100.0, 3350.0, 4710.0})
            t.Tone(0, 0.3, hz, hz, 0.18, 0.001, 16);
        t.Noise(0, 0.05, 9000, 5000, 0.3, 0.001, 60, 106);
    });
    AddEffect(content, "glass2", 0.5, [](CTrack& t) {
        t.Noise(0, 0.3, 10000, 4000, 0.6, 0.001, 9, 107);
        CRandom random(108);
        // Six splinters at random pitches. The latest start of 0.3 s plus 0.15 s still fits in the
        // track of 0.5 s. Pitch is drawn before start, and swapping the two draws would change the
        // sound.
        for (int i = 0; i < 6; ++i) {
            const double hz = random.Range(2500, 6000);
            t.Tone(random.Range(0.02, 0.3), 0.15, hz, hz, 0.12, 0.001, 30);
        }
    });
    AddEffect(content, "girl_go", 0.35, [&](CTrack& t) { voice(t, 420, 620, 0.32); });
    AddEffect(content, "girl_happy", 0.5, [&](CTrack& t) { voice(t, 500, 760, 0.46); });
    AddEffect(content, "boy_happy", 0.5, [&](CTrack& t) { voice(t, 240, 380, 0.46); });
    AddEffect(content, "girl_lever", 0.45, [&](CTrack& t) {
        t.Noise(0, 0.3, 700, 1400, 0.4, 0.05, 5, 109);
        // The clunk starts at 0.3 s, just as the noise of the moving lever ends.
        t.Tone(0.3, 0.14, 160, 110, 0.7, 0.002, 25, {1, 0.5});
    });
    AddEffect(content, "door_open", 0.6, [](CTrack& t) {
        t.Noise(0, 0.55, 300, 900, 0.6, 0.05, 2.5, 110);
        t.Tone(0, 0.5, 180, 260, 0.15, 0.05, 3, {1, 0.4, 0.3});
    });
    AddEffect(content, "spring", 0.45, [](CTrack& t) {
        // A boing: a tone whose pitch wobbles as it falls.
        for (int i = 0; i < 4; ++i)
            t.Tone(i * 0.1, 0.12, 520 - i * 60.0, 380 - i * 40.0, 0.4 - i * 0.07, 0.002, 10, {1, 0.3});
    });
    AddEffect(content, "stone_roll", 0.6, [](CTrack& t) {
        t.Noise(0, 0.58, 200, 350, 0.9, 0.05, 1.5, 111);
        t.Tone(0, 0.58, 50, 45, 0.3, 0.05, 2, {1, 0.5});
    });
    AddEffect(content, "stone_fly", 0.45, [](CTrack& t) { t.Noise(0, 0.42, 600, 2500, 0.6, 0.08, 4, 112); });
    AddEffect(content, "match_stick", 0.6, [](CTrack& t) {
        t.Noise(0, 0.58, 5000, 7000, 0.5, 0.02, 2, 113);
        t.Noise(0, 0.08, 2000, 800, 0.5, 0.001, 40, 114);
    });
    AddEffect(content, "shovel", 0.28, [](CTrack& t) {
        t.Noise(0, 0.25, 1500, 600, 0.8, 0.005, 10, 115);
        t.Tone(0, 0.12, 200, 120, 0.3, 0.002, 25);
    });
    AddEffect(content, "pickax", 0.3, [&](CTrack& t) {
        metal(t, 0, 1200, 0.4);
        t.Noise(0.02, 0.2, 2500, 700, 0.5, 0.002, 14, 116);
    });
    AddEffect(content, "dynamite_explosion", 0.6, [](CTrack& t) {
        t.Noise(0, 0.58, 900, 120, 1.0, 0.002, 4, 117);
        t.Tone(0, 0.45, 70, 35, 0.8, 0.002, 6, {1, 0.6, 0.3});
    });
    AddEffect(content, "bonus_fly", 0.4, [](CTrack& t) {
        t.Noise(0, 0.38, 800, 3500, 0.4, 0.08, 5, 118);
        t.Tone(0.05, 0.3, NoteHz(88), NoteHz(95), 0.1, 0.02, 6);
    });
    AddEffect(content, "amulet_portal", 0.6, [&](CTrack& t) {
        t.Noise(0, 0.58, 300, 2000, 0.3, 0.3, 2, 119);
        chime(t, 0.1, {69, 76, 81, 88}, 0.08, 0.18);
    });
    AddEffect(content, "hint", 0.32, [&](CTrack& t) { chime(t, 0, {81, 88}, 0.09, 0.25); });
    AddEffect(content, "hint_match", 0.4, [&](CTrack& t) { chime(t, 0, {81, 85, 88}, 0.07, 0.22); });
    AddEffect(content, "bonus_life", 0.55, [&](CTrack& t) { chime(t, 0, {72, 76, 79, 84, 88}, 0.06, 0.2); });
    // The level screen's own cues.
    AddEffect(content, "time_low", 0.3, [](CTrack& t) {
        t.Tone(0, 0.06, 1000, 1000, 0.5, 0.001, 40, {1, 0.4});
        t.Tone(0.15, 0.06, 800, 800, 0.5, 0.001, 40, {1, 0.4});
    });
    AddEffect(content, "level_end", 0.6, [&](CTrack& t) { chime(t, 0, {72, 76, 79, 84, 88, 91}, 0.05, 0.2); });
    AddEffect(content, "level_pack_end", 0.6, [&](CTrack& t) {
        chime(t, 0, {67, 72, 76, 79}, 0.07, 0.2);
        // A step of 0 starts all three notes at once, so the run closes on a chord at 0.3 s.
        chime(t, 0.3, {84, 88, 91}, 0.0, 0.16);
    });
    AddEffect(content, "get_ready", 0.4, [&](CTrack& t) { chime(t, 0, {72, 79}, 0.15, 0.25); });
    AddEffect(content, "go", 0.32, [&](CTrack& t) { chime(t, 0, {84, 91}, 0.04, 0.3); });
    AddEffect(content, "time_out", 0.6, [&](CTrack& t) { chime(t, 0, {79, 75, 72, 67}, 0.1, 0.25); });
    AddEffect(content, "amulet_fly", 0.5, [](CTrack& t) {
        t.Noise(0, 0.48, 600, 3000, 0.4, 0.1, 4, 120);
        t.Tone(0.05, 0.42, NoteHz(81), NoteHz(93), 0.15, 0.03, 4, {1, 0.3});
    });
}

void BuildMusic(CContent& content)
{
    if (content.Omitted("menu"))
        return;
    // 96 beats a minute: 16 bars last 40 s, in A minor.
    Compose(content, {"ogg/music/menu.ogg", 57, 96.0, false, {1, 0.5, 0.25, 0.12}, 0.996, 96});
}

// The level counts from 0 and must stay below 7, the size of the tables. The file name counts from
// 1, and BuildXml writes the same path into the level list, so the two must change together.
void BuildLevelMusic(CContent& content, int level)
{
    // Each level pack in its own key, tempo and colour of the lead.
    static const int keys[7] = {52, 55, 50, 57, 53, 48, 56};
    static const double tempos[7] = {90, 84, 100, 88, 92, 80, 104};
    const std::string name = "ogg/music/level" + std::to_string(level + 1) + ".ogg";
    const std::vector<double> leads[7] = {{1, 0.5, 0.25, 0.12}, {1, 0, 0.3, 0, 0.1}, {1, 0.7, 0.4, 0.2, 0.1}, {1, 0.2},
                                          {1, 0, 0.5, 0, 0.25}, {1, 0.4, 0.1},       {1, 0.6, 0.2, 0.3}};
    // Odd levels take the major turn. The damping grows from 0.994 at level 0 to 0.9988 at level
    // 6, staying below 1 so that the strings still die away.
    Compose(content,
            {name, keys[level], tempos[level], level % 2 == 1, leads[level], 0.994 + 0.0008 * level,
             uint32_t(200 + level)});
}

} // namespace Demo
