/*
 * Computes the game's sounds from arithmetic, as vectors of float samples at SYNTH_RATE, and finds
 * them by name. synthesize asks plain, which searches the single names and then the numbered
 * families and runs the recipe it finds. A recipe starts with an empty Wave, lets addnote,
 * addbell, addhiss and addpluck lengthen it and add their layers into it, may filter it with
 * soften, and has its peak set by level at the end. Noise comes from fixed seeds and no state is
 * kept between sounds, so a name gives the same samples each time.
 */
#include "engine/synth.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <map>

namespace rg {

namespace {

using Wave = std::vector<float>;
constexpr double PI = 3.14159265358979323846;
constexpr double P = INSTRUMENT_PITCH;

enum class Shape { Sine, Triangle, Square, Pulse, Saw };

// Twelve semitones double a pitch: semis(12) is 2 and semis(7) about 1.498.
double semis(double n) {
    return std::pow(2.0, n / 12.0);
}

// Clamped at zero because turning a negative double into size_t is undefined.
size_t frames(double seconds) {
    return static_cast<size_t>(std::max(0.0, seconds) * SYNTH_RATE);
}

// Grows with silence and never shortens, so the layers of a sound can be added in any order.
void fit(Wave& w, double seconds) {
    if (w.size() < frames(seconds)) w.resize(frames(seconds), 0.0f);
}

double wave(Shape s, double phase) {
    const double x = phase - std::floor(phase);
    switch (s) {
    case Shape::Sine:
        return std::sin(2 * PI * x);
    case Shape::Triangle:
        return x < 0.5 ? 4 * x - 1 : 3 - 4 * x;
    case Shape::Square:
        return x < 0.5 ? 0.8 : -0.8;
    case Shape::Pulse:
        return x < 0.25 ? 0.8 : -0.8;
    case Shape::Saw:
        return 2 * x - 1;
    }
    return 0;
}

// The recipes fill this by position, and nearly all fields are doubles, so moving one would change
// sounds without a compile error. Times are in seconds and pitches in hertz; fields left off at
// the end keep these defaults. f0 must not be zero, as the glide divides by it.
struct Note {
    double start = 0, dur = 0.2;
    double f0 = 440, f1 = 440; // the pitch glides from f0 to f1 over the note
    double amp = 0.5;
    Shape shape = Shape::Sine;
    double attack = 0.003, decay = 0.1;
    double vibrato = 0, vibratorate = 5; // depth as a fraction of the pitch
};

// The envelope of a note, step by step: a straight rise over `attack`, then a fall with
// time constant `decay`, and a short fade at the end so that no note stops with a click.
class Envelope {
  public:
    // fall_ is the factor for one frame; over decay seconds it multiplies up to 1/e, about 0.37.
    // decay must be above zero.
    Envelope(double dur, double attack, double decay)
        : rise_(frames(attack)), end_(frames(dur)), fall_(std::exp(-1.0 / (decay * SYNTH_RATE))) {}
    // Call it once per frame, in order, as it keeps the position and the level. With no attack
    // rise_ is 0, and the division by it is not reached.
    double next() {
        const size_t i = i_++;
        double a = 0;
        if (i < rise_) {
            a = static_cast<double>(i) / static_cast<double>(rise_);
        } else {
            a = level_;
            level_ *= fall_;
        }
        // Held at zero, since an unsigned difference would wrap to a huge number; calls past the
        // end give 0. The fade multiplies whatever a is, so it also tapers a note that is still
        // rising.
        const size_t tail = end_ > i ? end_ - i : 0;
        if (tail < FADE) a *= static_cast<double>(tail) / FADE;
        return a;
    }

  private:
    // Six milliseconds in frames. The product comes first, as 6 / 1000 alone is 0 in whole
    // numbers.
    static constexpr size_t FADE = SYNTH_RATE * 6 / 1000;
    size_t rise_, end_, i_ = 0;
    double fall_, level_ = 1;
};

void addnote(Wave& w, const Note& n) {
    fit(w, n.start + n.dur);
    const size_t first = frames(n.start), count = frames(n.dur);
    // Applied once per frame, this factor leads from f0 to f1 in equal musical steps: going from
    // 400 to 100, the middle of the note is at 200. The max keeps a note of no frames from
    // dividing by zero.
    const double glide = std::pow(n.f1 / n.f0, 1.0 / std::max<size_t>(1, count));
    Envelope env(n.dur, n.attack, n.decay);
    double phase = 0, f = n.f0;
    // Start and length are cut to whole frames apart from their sum, so the size check covers a
    // rounding difference.
    for (size_t i = 0; i < count && first + i < w.size(); ++i) {
        double now = f;
        if (n.vibrato > 0) {
            const double t = static_cast<double>(i) / SYNTH_RATE;
            now *= 1 + n.vibrato * std::sin(2 * PI * n.vibratorate * t);
        }
        f *= glide;
        // Adding up the phase frame by frame keeps the wave unbroken while the pitch moves;
        // working it out from the time and the current pitch would make it jump.
        phase += now / SYNTH_RATE;
        if (phase >= 1) phase -= 1;
        w[first + i] += static_cast<float>(n.amp * env.next() * wave(n.shape, phase));
    }
}

// A struck bell or chime: a few inharmonic partials, the high ones dying first.
void addbell(Wave& w, double start, double f, double amp, double decay, double attack = 0.002) {
    static const double ratios[] = {1.0, 2.0, 2.76, 5.4};
    static const double amps[] = {1.0, 0.45, 0.35, 0.12};
    // Five time constants leave about 0.7% of the lowest partial, so little is cut off. The fourth
    // partial falls with a quarter of the decay.
    for (int p = 0; p < 4; ++p)
        addnote(w, {start, decay * 5, f * ratios[p], f * ratios[p], amp * amps[p], Shape::Sine,
                    attack, decay / (1 + p)});
}

// Noise through a band-pass filter whose centre glides from c0 to c1.
struct Hiss {
    // Filled by position like Note, so the order of the fields matters. c0 must not be zero, as
    // the glide divides by it.
    double start = 0, dur = 0.2;
    double c0 = 1000, c1 = 1000;
    double amp = 0.5;
    double attack = 0.002, decay = 0.1;
    double q = 0.7; // lower: narrower band
    uint32_t seed = 1;
};

void addhiss(Wave& w, const Hiss& h) {
    fit(w, h.start + h.dur);
    const size_t first = frames(h.start), count = frames(h.dur);
    uint32_t s = h.seed * 2654435761u + 12345u;
    const double glide = std::pow(h.c1 / h.c0, 1.0 / std::max<size_t>(1, count));
    Envelope env(h.dur, h.attack, h.decay);
    double low = 0, band = 0, c = h.c0;
    for (size_t i = 0; i < count && first + i < w.size(); ++i) {
        s = s * 1664525u + 1013904223u;
        // Scales the top 24 bits to run from -1 to just under 1. The low bits of such a generator
        // repeat too soon to make good noise.
        const double noise = static_cast<double>(s >> 8) / 8388608.0 - 1.0;
        // The filter's coefficient, 2 sin(pi c / rate), is near 2 pi c / rate this low.
        const double f = 2 * PI * std::min(c, SYNTH_RATE / 8.0) / SYNTH_RATE;
        // The glide itself goes on unclamped. Above an eighth of the rate the coefficient stays at
        // 2 pi / 8, about 0.785, where the filter is stable for the q values used here.
        c *= glide;
        // The steps feed each other: low takes the last band, high the new low, and band the new
        // high. Another order would be another filter.
        low += f * band;
        const double high = noise - low - h.q * band;
        band += f * high;
        w[first + i] += static_cast<float>(h.amp * env.next() * band);
    }
}

// A plucked string (Karplus-Strong): a burst of noise circling a delay line of one period.
void addpluck(Wave& w, double start, double f, double amp, double dur, uint32_t seed = 7) {
    fit(w, start + dur);
    const size_t period = std::max<size_t>(2, static_cast<size_t>(SYNTH_RATE / f));
    std::vector<double> line(period);
    uint32_t s = seed;
    for (double& v : line) {
        s = s * 1664525u + 1013904223u;
        v = static_cast<double>(s >> 8) / 8388608.0 - 1.0;
    }
    const size_t first = frames(start), count = frames(dur);
    Envelope env(dur, 0.001, dur);
    for (size_t i = 0; i < count && first + i < w.size(); ++i) {
        const size_t k = i % period;
        const double out = line[k];
        // Averaging neighbours wears off the high partials first, as on a real string, and 0.996
        // takes a little more on each lap. The old value went to out before this replaces it.
        line[k] = 0.996 * 0.5 * (line[k] + line[(k + 1) % period]);
        w[first + i] += static_cast<float>(amp * out * env.next());
    }
}

// A one-pole low-pass over the whole sound.
void soften(Wave& w, double cutoff) {
    // The share of the way y moves towards the input at each sample; a higher cutoff brings it
    // nearer to 1. Recipes filter before they call level, because filtering changes the peak.
    const double a = 1 - std::exp(-2 * PI * cutoff / SYNTH_RATE);
    double y = 0;
    for (float& v : w) {
        y += a * (v - y);
        v = static_cast<float>(y);
    }
}

// Every sound ends at the same loudness, so families mix evenly and nothing clips.
Wave level(Wave w, double peak) {
    // Scaling by the largest sample means that the amplitudes inside a recipe count just in
    // proportion to one another: with top at 1.5 and peak at 0.45, all is multiplied by 0.3. A
    // silent or empty wave comes back as it is, which avoids a division by zero.
    float top = 0;
    for (float v : w)
        top = std::max(top, std::abs(v));
    if (top > 0)
        for (float& v : w)
            v = static_cast<float>(v * peak / top);
    return w;
}

constexpr double LOUD = 0.55, NORMAL = 0.45, SOFT = 0.3, QUIET = 0.16;

// ---- The turn's sounds --------------------------------------------------------------------

Wave movesound(int k) {
    // k runs from 1, so 4 picks 7 semitones and p is about 449. It also seeds the hiss, so the
    // variants differ in their noise too.
    static const double steps[] = {0, 2, 4, 7, 9};
    const double p = 300 * semis(steps[(k - 1) % 5]);
    Wave w;
    addnote(w, {0, 0.08, p * 1.3, p, 0.5, Shape::Triangle, 0.002, 0.025});
    addhiss(w, {0, 0.03, 2200, 1400, 0.25, 0.001, 0.01, 0.7, static_cast<uint32_t>(k)});
    return level(w, SOFT);
}

Wave pushsound(int k) {
    static const double steps[] = {0, 3, -2, 5, 7};
    const double p = 95 * semis(steps[(k - 1) % 5]);
    Wave w;
    addnote(w, {0, 0.16, p * 1.7, p, 0.6, Shape::Sine, 0.002, 0.06});
    addhiss(w, {0, 0.15, 900 * semis(steps[(k - 1) % 5]), 300, 0.5, 0.004, 0.05, 0.5,
                static_cast<uint32_t>(k)});
    return level(w, NORMAL);
}

// The table holds plain factors, not semitones: k = 2 starts the noise at 2100 and the tone at
// 112.5. Both end at fixed pitches.
Wave destroysound(int k) {
    static const double colour[] = {1, 0.75, 1.3, 0.6, 1.6};
    const double c = colour[(k - 1) % 5];
    Wave w;
    addhiss(w, {0, 0.4, 2800 * c, 180, 0.8, 0.001, 0.09, 0.9, static_cast<uint32_t>(10 + k)});
    addnote(w, {0, 0.25, 150 * c, 40, 0.6, Shape::Sine, 0.001, 0.07});
    return level(w, NORMAL);
}

Wave vanishsound(int k) {
    const double p = 600 * semis(3.0 * (k - 1));
    Wave w;
    addnote(w, {0, 0.35, p, p * 3, 0.4, Shape::Sine, 0.01, 0.15, 0.03, 18});
    for (int i = 0; i < 4; ++i)
        addbell(w, 0.05 + 0.06 * i, p * 2 * semis(4.0 * i), 0.15, 0.05);
    return level(w, NORMAL);
}

Wave sinksound(int k) {
    static const double steps[] = {0, -3, 2, -5};
    const double p = 520 * semis(steps[(k - 1) % 4]);
    Wave w;
    addnote(w, {0, 0.45, p, 110, 0.6, Shape::Sine, 0.005, 0.2});
    for (int i = 0; i < 3; ++i)
        addnote(w, {0.1 + 0.09 * i, 0.06, 300 * semis(2.0 * i + k), 700, 0.3, Shape::Sine, 0.002,
                    0.03});
    return level(w, NORMAL);
}

Wave telesound(int k) {
    const double p = 700 * semis(4.0 * (k - 1));
    Wave w;
    // The pitch swings by 30% 25 times a second, and the layer below wobbles at 31, so the two
    // drift against each other.
    addnote(w, {0, 0.32, p, p * 1.5, 0.5, Shape::Triangle, 0.01, 0.12, 0.3, 25});
    addnote(w, {0.04, 0.28, p * 2, p, 0.2, Shape::Sine, 0.01, 0.1, 0.1, 31});
    return level(w, NORMAL);
}

Wave opensound(int k) {
    static const double steps[] = {0, 2, 4, 5};
    const double p = 500 * semis(steps[(k - 1) % 4]);
    Wave w;
    addnote(w, {0, 0.04, p, p, 0.5, Shape::Square, 0.001, 0.015});
    addnote(w, {0.07, 0.06, p * 1.5, p * 1.5, 0.5, Shape::Square, 0.001, 0.02});
    addhiss(w, {0.07, 0.02, 4000, 4000, 0.4, 0.001, 0.005, 0.7, static_cast<uint32_t>(k)});
    soften(w, 5000);
    return level(w, NORMAL);
}

Wave meltsound(int k) {
    static const double steps[] = {0, 3, -2};
    const double p = 400 * semis(steps[(k - 1) % 3]);
    Wave w;
    addhiss(w, {0, 0.55, 6000, 2500, 0.6, 0.02, 0.2, 0.6, static_cast<uint32_t>(20 + k)});
    addnote(w, {0, 0.4, p, p * 0.4, 0.4, Shape::Sine, 0.01, 0.15});
    return level(w, NORMAL);
}

Wave donesound(int k) {
    static const double steps[] = {0, 2, 4, 5};
    const double p = 523 * semis(steps[(k - 1) % 4]);
    Wave w;
    for (int i = 0; i < 3; ++i)
        addbell(w, 0.07 * i, p * semis(i == 0 ? 0 : i == 1 ? 4 : 7), 0.35, 0.12);
    return level(w, NORMAL);
}

Wave rulesound(int k) {
    static const double steps[] = {0, 2, 4, 7, 9};
    const double p = 784 * semis(steps[(k - 1) % 5]);
    Wave w;
    addbell(w, 0, p, 0.5, 0.12);
    addbell(w, 0.05, p * 2, 0.2, 0.06);
    return level(w, NORMAL);
}

// ---- Wins and the level's ends ------------------------------------------------------------

Wave arpeggio(double base, const std::vector<double>& steps, double gap, double decay) {
    // Left unlevelled, so that a caller can add more layers before its one call to level.
    Wave w;
    for (size_t i = 0; i < steps.size(); ++i)
        addbell(w, gap * static_cast<double>(i), base * semis(steps[i]), 0.4, decay);
    return w;
}

Wave winsound() {
    Wave w = arpeggio(392, {0, 5, 9, 12}, 0.09, 0.1);
    // Enters at 0.36, which is 4 steps of 0.09: the beat after the last bell.
    addnote(w, {0.36, 0.6, 523 * 2, 523 * 2, 0.25, Shape::Triangle, 0.01, 0.25, 0.01, 6});
    addbell(w, 0.36, 523, 0.4, 0.25);
    return level(w, LOUD);
}

Wave winneryfast() {
    Wave w = arpeggio(523, {0, 2, 4, 7, 9, 12, 14, 16}, 0.045, 0.08);
    addbell(w, 0.36, 523 * 4, 0.2, 0.2);
    addnote(w, {0.36, 0.5, 1046, 1046, 0.2, Shape::Sine, 0.02, 0.2, 0.02, 9});
    return level(w, LOUD);
}

Wave clearsound() {
    Wave w;
    for (double s : {0.0, 4.0, 7.0})
        addnote(w, {0, 0.6, 349 * semis(s), 349 * semis(s), 0.3, Shape::Triangle, 0.02, 0.3});
    for (double s : {0.0, 4.0, 7.0, 12.0}) {
        addnote(w, {0.5, 1.3, 523 * semis(s), 523 * semis(s), 0.3, Shape::Triangle, 0.02, 0.5, 0.01,
                    5});
        // The second chord starts at 0.5, while the first still has 0.1 to go. Its bells are
        // spread by their step: 12 gives 0.5 + 0.15 = 0.65.
        addbell(w, 0.5 + 0.05 * s / 4, 523 * semis(s), 0.3, 0.3);
    }
    return level(w, LOUD);
}

Wave doneall() {
    Wave w = arpeggio(523, {0, 4, 7, 12, 16}, 0.1, 0.3);
    return level(w, LOUD);
}

Wave bonussound() {
    Wave w;
    static const double steps[] = {0, 4, 7, 12};
    for (int i = 0; i < 4; ++i)
        addnote(w, {0.05 * i, 0.1, 660 * semis(steps[i]), 660 * semis(steps[i]), 0.4, Shape::Square,
                    0.002, 0.05});
    soften(w, 6000);
    return level(w, NORMAL);
}

Wave infinitysound() {
    Wave w;
    addnote(w, {0, 1.4, 400, 80, 0.4, Shape::Saw, 0.02, 0.7, 0.04, 7});
    addnote(w, {0, 1.4, 404, 81, 0.4, Shape::Saw, 0.02, 0.7});
    soften(w, 1800);
    return level(w, NORMAL);
}

// ---- The map's sounds ----------------------------------------------------------------------

Wave popsound() {
    Wave w;
    addnote(w, {0, 0.08, 900, 180, 0.6, Shape::Sine, 0.001, 0.03});
    addhiss(w, {0, 0.015, 3000, 3000, 0.3, 0.001, 0.005});
    return level(w, NORMAL);
}

// A snare roll growing louder; the map stops it when the prize appears.
Wave rollsound() {
    Wave w;
    const int hits = 80;
    for (int i = 0; i < hits; ++i) {
        // 0.55 * i comes first and is a double, so the share is not cut to 0. The amplitude climbs
        // from 0.15 to about 0.69, and level keeps that ratio, so the roll starts at some 22% of
        // its final strength.
        const double amp = 0.15 + 0.55 * i / hits;
        addhiss(w, {0.04 * i, 0.05, 3500, 2500, amp, 0.001, 0.015, 0.8,
                    static_cast<uint32_t>(100 + i)});
    }
    return level(w, SOFT);
}

Wave gatesound() {
    Wave w;
    addbell(w, 0, 196, 0.5, 0.25);
    addbell(w, 0.12, 294, 0.35, 0.2);
    return level(w, NORMAL);
}

// A rush of air: noise swelling and fading while its band rises.
Wave whoosh(double dur, double c0, double c1, double peak, uint32_t seed) {
    // The noise rises for half the time; two time constants of fall then leave about 14% for the
    // envelope's final fade.
    Wave w;
    addhiss(w, {0, dur, c0, c1, 0.6, dur * 0.5, dur * 0.25, 0.4, seed});
    return level(w, peak);
}

// ---- The cutscenes' sounds -----------------------------------------------------------------

constexpr double PENTATONIC[] = {0, 2, 4, 7, 9, 12, 14};

Wave flowersound(int k) {
    Wave w;
    addbell(w, 0, 523 * semis(PENTATONIC[(k - 1) % 7]), 0.5, 0.2, 0.01);
    return level(w, SOFT);
}

Wave revealsound(int k) {
    const double p = 300 * semis(3.0 * k);
    Wave w;
    // The slow attack peaks at 0.3, which is when the first bell comes in.
    addnote(w, {0, 0.7, p, p * 4, 0.35, Shape::Sine, 0.3, 0.2, 0.02, 7});
    for (int i = 0; i < 4; ++i)
        addbell(w, 0.3 + 0.08 * i, p * 2 * semis(PENTATONIC[i + 1]), 0.15, 0.08);
    return level(w, SOFT);
}

Wave disappearsound(int k) {
    const double p = 1500 * semis(2.0 * k);
    Wave w;
    for (int i = 0; i < 5; ++i)
        addbell(w, 0.06 * i, p * semis(-3.0 * i), 0.3, 0.07);
    return level(w, SOFT);
}

// Turns a bell's sharp start and long fall into a swell that stops short.
Wave reversed(Wave w) {
    std::reverse(w.begin(), w.end());
    return w;
}

// Returned unlevelled, which its callers in singles make up for. Steps 0, 7 and 16 spread a major
// chord wide, and the low-pass takes the edge off the saws.
Wave pad(double dur, double attack, double decay, double base) {
    Wave w;
    for (double s : {0.0, 7.0, 16.0})
        addnote(w, {0, dur, base * semis(s), base * semis(s), 0.3, Shape::Saw, attack, decay, 0.004,
                    4});
    soften(w, 1200);
    return w;
}

Wave didididi() {
    Wave w;
    for (int i = 0; i < 3; ++i)
        addnote(w, {0.12 * i, 0.08, 880, 880, 0.4, Shape::Square, 0.002, 0.05});
    soften(w, 5000);
    return level(w, NORMAL);
}

Wave themetune() {
    // The game's little signature tune: up, a turn, and home again.
    static const double melody[] = {0, 4, 7, 9, 7, 4, 2, 4, 0, -3, 0, 7, 12};
    Wave w;
    double t = 0;
    for (size_t i = 0; i < std::size(melody); ++i) {
        const double f = 523 * semis(melody[i]);
        const double len = i + 1 == std::size(melody) ? 1.0 : 0.22;
        addnote(w, {t, len, f, f, 0.3, Shape::Triangle, 0.01, len * 0.6});
        addbell(w, t, f, 0.2, 0.1);
        // A bass note two octaves down falls on notes 0, 4, 8 and 12.
        if (i % 4 == 0) addnote(w, {t, 0.4, f / 4, f / 4, 0.3, Shape::Sine, 0.01, 0.2});
        t += 0.22;
    }
    return level(w, NORMAL);
}

Wave burnsound(int k) {
    Wave w;
    addhiss(w, {0, 0.6, 400, 250, 0.4, 0.05, 0.3, 0.8, static_cast<uint32_t>(200 + k)});
    uint32_t s = static_cast<uint32_t>(k) * 97u;
    for (int i = 0; i < 9; ++i) {
        s = s * 1664525u + 1013904223u;
        // Uses the high bits, which vary better than the low ones, and places each crackle between
        // 0 and 0.499, inside the hiss of 0.6.
        const double at = (s >> 16) % 500 / 1000.0;
        addhiss(w, {at, 0.015, 3000, 3000, 0.5, 0.001, 0.004, 0.8, s});
    }
    addnote(w, {0, 0.3, P, P * 0.8, 0.2, Shape::Sine, 0.005, 0.1});
    return level(w, NORMAL);
}

Wave rumble(double dur) {
    Wave w;
    addhiss(w, {0, dur, 90, 60, 0.8, dur * 0.3, dur * 0.4, 0.5, 77});
    return level(w, QUIET);
}

// ---- PLAY's instruments, all at INSTRUMENT_PITCH -------------------------------------------

Wave beep(Shape shape) {
    Wave w;
    addnote(w, {0, 0.2, P, P, 0.5, shape, 0.003, 0.12});
    soften(w, 6000);
    return level(w, NORMAL);
}

Wave kick() {
    Wave w;
    addnote(w, {0, 0.2, P * 0.6, P * 0.2, 0.8, Shape::Sine, 0.001, 0.08});
    return level(w, NORMAL);
}

Wave snare() {
    Wave w;
    addhiss(w, {0, 0.18, 3000, 2000, 0.7, 0.001, 0.05, 0.9, 5});
    addnote(w, {0, 0.1, P * 0.5, P * 0.45, 0.4, Shape::Triangle, 0.001, 0.04});
    return level(w, NORMAL);
}

Wave hat() {
    Wave w;
    addhiss(w, {0, 0.06, 9000, 9000, 0.7, 0.001, 0.015, 0.4, 9});
    return level(w, SOFT);
}

Wave piano() {
    Wave w;
    // Each partial is a little sharper than a whole multiple, as on a stiff string: the sixth is
    // at 6 * 1.0144, about 6.086 times P. Higher ones are weaker and die sooner, the sixth with a
    // decay of 0.1.
    for (int h = 1; h <= 6; ++h)
        addnote(w, {0, 1.2, P * h * (1 + 0.0004 * h * h), P * h * (1 + 0.0004 * h * h),
                    0.5 / std::pow(h, 1.3), Shape::Sine, 0.002, 0.6 / h});
    return level(w, NORMAL);
}

Wave brass(double vibrato, double cutoff) {
    Wave w;
    addnote(w, {0, 0.55, P, P, 0.5, Shape::Saw, 0.04, 0.5, vibrato, 5});
    soften(w, cutoff);
    return level(w, NORMAL);
}

Wave frog() {
    Wave w;
    // Each pulse lasts 0.03 and the next starts after 0.035, so gaps of 0.005 make the rattle.
    for (int i = 0; i < 6; ++i)
        addnote(w, {0.035 * i, 0.03, P, P * 0.9, 0.5, Shape::Square, 0.002, 0.015});
    soften(w, 2000);
    return level(w, NORMAL);
}

Wave honk() {
    Wave w;
    addnote(w, {0, 0.35, P, P, 0.4, Shape::Square, 0.01, 0.3});
    addnote(w, {0, 0.35, P * semis(4), P * semis(4), 0.3, Shape::Square, 0.01, 0.3});
    soften(w, 2500);
    return level(w, NORMAL);
}

Wave splash() {
    Wave w;
    addhiss(w, {0, 0.35, 3000, 600, 0.6, 0.003, 0.12, 0.6, 33});
    addnote(w, {0, 0.15, P * 0.7, P, 0.4, Shape::Sine, 0.002, 0.06});
    return level(w, NORMAL);
}

Wave boing() {
    Wave w;
    addnote(w, {0, 0.5, P, P, 0.6, Shape::Sine, 0.002, 0.25, 0.06, 12});
    return level(w, NORMAL);
}

Wave blop() {
    Wave w;
    addnote(w, {0, 0.15, P * 0.7, P, 0.6, Shape::Sine, 0.002, 0.08});
    return level(w, NORMAL);
}

Wave shortpluck() {
    Wave w;
    addnote(w, {0, 0.15, P, P, 0.6, Shape::Triangle, 0.002, 0.06});
    return level(w, NORMAL);
}

Wave guitar() {
    Wave w;
    addpluck(w, 0, P, 0.7, 1.0);
    return level(w, NORMAL);
}

Wave clink() {
    Wave w;
    addbell(w, 0, P, 0.5, 0.08);
    return level(w, NORMAL);
}

// ---- The menus' sounds --------------------------------------------------------------------

Wave blips(std::initializer_list<double> pitches, double gap, double peak) {
    // With a gap of 0.045 the notes overlap by 0.005; a gap of 0 would sound several pitches at
    // once.
    Wave w;
    double at = 0;
    for (double p : pitches) {
        addnote(w, {at, 0.05, p, p, 0.5, Shape::Triangle, 0.002, 0.02});
        at += gap;
    }
    return level(w, peak);
}

// ---- The book of recipes -------------------------------------------------------------------

using Recipe = std::function<Wave()>;
using FamilyRecipe = std::function<Wave(int)>;

// Built at the first call and kept until the program ends, so the reference stays valid. The book
// holds recipes, not samples: a sound is made anew at each request. silent gives an empty wave,
// which still counts as found.
const std::map<std::string, Recipe>& singles() {
    static const std::map<std::string, Recipe> book{
        {"silent", [] { return Wave{}; }},
        {"win", winsound},
        {"winnery_fast", winneryfast},
        {"clear", clearsound},
        {"doneall_c", doneall},
        {"bonus", bonussound},
        {"infinity", infinitysound},
        {"rule", [] { return rulesound(1); }},
        {"roll", rollsound},
        {"gate", gatesound},
        {"whoooooosh", [] { return whoosh(1.2, 200, 2500, SOFT, 3); }},
        {"whoooooosh_loud", [] { return whoosh(1.0, 300, 3500, LOUD, 4); }},
        {"intro_reverse_tovi",
         [] {
             Wave w;
             addbell(w, 0, 330, 0.5, 0.25);
             return level(reversed(w), SOFT);
         }},
        {"ending_reverse_tovi_loop_start", [] { return level(pad(2.5, 2.0, 1.0, 131), SOFT); }},
        {"ending_reverse_tovi_loop_end", [] { return level(pad(3.0, 0.05, 0.9, 175), SOFT); }},
        {"ending_rumble_quiet", [] { return rumble(2.5); }},
        {"dididi", didididi},
        {"themetune", themetune},
        {"beep", [] { return beep(Shape::Square); }},
        {"drum_kick", kick},
        {"drum_snare", snare},
        {"drum_hat", hat},
        {"tune_blop", blop},
        {"tune_short2", shortpluck},
        {"piano2", piano},
        {"guitar2", guitar},
        {"sax2", [] { return brass(0.006, 2500); }},
        {"trumpet", [] { return brass(0, 4000); }},
        {"frog", frog},
        {"clink", clink},
        {"honk", honk},
        {"splash", splash},
        {"boing", boing},
        {"menu_move", [] { return blips({1320}, 0, QUIET); }},
        {"menu_slider", [] { return blips({990}, 0, QUIET); }},
        {"menu_select",
         [] {
             return blips({880, 1320}, 0.045, SOFT);
         }},
        {"menu_back",
         [] {
             return blips({1175, 784}, 0.045, SOFT);
         }},
    };
    return book;
}

// Numbered families: the name is the prefix, a number 1..count and the tail.
struct Family {
    const char* prefix;
    // At most 9, since plain reads a single digit.
    int count;
    const char* tail;
    FamilyRecipe make;
};

const std::vector<Family>& families() {
    static const std::vector<Family> book{
        {"move", 5, "", movesound},
        {"push", 5, "", pushsound},
        {"destroy", 5, "", destroysound},
        {"vanish", 3, "", vanishsound},
        {"sink", 4, "", sinksound},
        {"tele", 3, "", telesound},
        {"open", 4, "", opensound},
        {"melt", 3, "", meltsound},
        {"done", 4, "", donesound},
        {"rule", 5, "", rulesound},
        {"pop", 3, "", [](int) { return popsound(); }},
        {"burn", 6, "", burnsound},
        {"beep", 9, "", [](int k) { return beep(k % 2 ? Shape::Pulse : Shape::Square); }},
        {"whoosh_alt", 5, "",
         [](int k) {
             return whoosh(0.4 + 0.06 * k, 300 + 60 * k, 2200 + 300 * k, SOFT,
                           static_cast<uint32_t>(40 + k));
         }},
        {"whoosh_quiet", 5, "",
         [](int k) {
             return whoosh(0.3 + 0.05 * k, 400 + 80 * k, 1800 + 250 * k, QUIET,
                           static_cast<uint32_t>(50 + k));
         }},
        {"intro_flower_", 7, "", flowersound},
        {"intro_reveal_", 4, "f", revealsound},
        {"intro_disappear_", 4, "", disappearsound},
    };
    return book;
}

std::optional<Wave> plain(const std::string& name) {
    // This book goes first. beep and rule stand in both, but a family name needs a digit, so they
    // do not clash.
    if (auto it = singles().find(name); it != singles().end()) return it->second();
    for (const Family& f : families()) {
        const std::string prefix = f.prefix, tail = f.tail;
        if (name.size() <= prefix.size() + tail.size() || name.compare(0, prefix.size(), prefix))
            continue;
        if (name.compare(name.size() - tail.size(), tail.size(), tail)) continue;
        const std::string digits =
            name.substr(prefix.size(), name.size() - prefix.size() - tail.size());
        // intro_reveal_3f leaves the digit 3, which is within 4, and becomes revealsound(3); move6
        // fails on the range and move12 on the length. A miss goes on to the next family.
        if (digits.size() != 1 || digits[0] < '1' || digits[0] > '0' + f.count) continue;
        return f.make(digits[0] - '0');
    }
    return std::nullopt;
}

// The damped repeat: the sound's start, softer, faded out.
Wave shortened(Wave w) {
    // Keeps 45%, but at least 0.05 seconds: a sound of 1 second keeps 0.45 and one of 0.1 keeps
    // 0.05. A sound already shorter than that is not padded.
    const size_t keep = std::max(frames(0.05), w.size() * 45 / 100);
    if (w.size() > keep) w.resize(keep);
    const size_t fade = std::min(w.size(), frames(0.02));
    for (size_t i = 0; i < w.size(); ++i) {
        double g = 0.6;
        // The fade starts at full gain, where the distance to the end equals its length, and comes
        // down to 1 / fade of it on the last sample, so there is no step at the seam.
        if (i + fade >= w.size()) g *= static_cast<double>(w.size() - i) / fade;
        w[i] = static_cast<float>(w[i] * g);
    }
    return w;
}

} // namespace

std::optional<std::vector<float>> synthesize(const std::string& name) {
    if (auto w = plain(name)) return w;
    const std::string tail = "_short";
    // The name must be longer than the ending, so _short alone is refused. The rest goes to plain
    // and not back here, so move3_short works and move3_short_short does not.
    if (name.size() > tail.size() &&
        name.compare(name.size() - tail.size(), tail.size(), tail) == 0)
        if (auto w = plain(name.substr(0, name.size() - tail.size()))) return shortened(*w);
    return std::nullopt;
}

} // namespace rg
