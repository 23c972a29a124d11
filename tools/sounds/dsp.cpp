/*
 * Generates and shapes sample data for the synthesiser: random noise, pitch and pan maths,
 * envelopes, filters, wavetables, and echo and reverb effects. The filters, reverb and random
 * source carry state from one call to the next, so samples must be fed in order and each
 * independent signal needs its own instance. The reverb and the echo add their wet signal to the
 * output buffer, leaving what it already holds in place, while DC removal and scaling rewrite a
 * buffer directly.
 */
#include "tools/sounds/dsp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace synth {

// Adds only the overlapping part: a longer source is cut off at this buffer's end, which never
// grows.
void Buffer::mixIn(const Buffer& other, double gain)
{
    const std::size_t n = std::min(size(), other.size());
    for (std::size_t i = 0; i < n; ++i) {
        l[i] += static_cast<float>(other.l[i] * gain);
        r[i] += static_cast<float>(other.r[i] * gain);
    }
}

double Buffer::peak() const
{
    double p = 0.0;
    for (std::size_t i = 0; i < size(); ++i) {
        p = std::max(p, static_cast<double>(std::fabs(l[i])));
        p = std::max(p, static_cast<double>(std::fabs(r[i])));
    }
    return p;
}

void Buffer::scale(double gain)
{
    for (std::size_t i = 0; i < size(); ++i) {
        l[i] = static_cast<float>(l[i] * gain);
        r[i] = static_cast<float>(r[i] * gain);
    }
}

std::uint64_t Rng::next()
{
    // The state must never be zero, or the shifts would yield zero forever; the constructor
    // replaces a zero seed for this reason.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 0x2545F4914F6CDD1Dull;
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the largest
// result is still below 1.
double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::bipolar() { return uniform() * 2.0 - 1.0; }

// Note 69 gives 440 Hz and each 12 notes double it, so 81 gives 880 Hz.
double midiHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

std::size_t frames(double seconds)
{
    // Rounds to the nearest frame: 0.0005 s is 22.05, hence 22. Negative times become 0 instead of
    // wrapping to a huge unsigned count.
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::llround(seconds * kRate));
}

// The extra last entry lets interpolation read i + 1 from the final cell without a wrap test.
const std::array<double, kSineSize + 1> kSineTable = [] {
    std::array<double, kSineSize + 1> t{};
    for (int i = 0; i <= kSineSize; ++i) t[i] = std::sin(kTwoPi * i / kSineSize);
    return t;
}();

void panGains(double pan, double& gl, double& gr)
{
    // Maps pan to an angle from 0 to a quarter turn. Hard left gives gains of about 1.414 and 0,
    // so the squares sum to 2 at every position.
    const double a = (std::clamp(pan, -1.0, 1.0) + 1.0) * 0.25 * kPi;
    // Scaled so the centre keeps unit gain on both sides.
    gl = std::cos(a) * std::sqrt(2.0);
    gr = std::sin(a) * std::sqrt(2.0);
}

double smoothStep(double x)
{
    if (x <= 0.0) return 0.0;
    if (x >= 1.0) return 1.0;
    return 0.5 - 0.5 * std::cos(kPi * x);
}

double Adsr::held(double t) const
{
    if (t < attack) return smoothStep(t / attack);
    const double td = t - attack;
    if (decay <= 0.0 || td >= decay) return sustain;
    const double x = td / decay;
    // Dividing by the curve's value at x = 1 makes the decay land exactly on the sustain level,
    // with no step.
    const double shape = (1.0 - std::exp(-4.0 * x)) / (1.0 - std::exp(-4.0));
    return 1.0 + (sustain - 1.0) * shape;
}

double Adsr::at(double t, double gate) const
{
    if (t < 0.0) return 0.0;
    if (t < gate) return held(t);
    if (release <= 0.0) return 0.0;
    const double x = (t - gate) / release;
    if (x >= 1.0) return 0.0;
    const double tail = (std::exp(-5.0 * x) - std::exp(-5.0)) / (1.0 - std::exp(-5.0));
    // Release starts from the level reached at the gate, not from sustain: with a 0.01 s attack
    // and a 0.005 s gate, it fades from 0.5.
    return held(gate) * tail;
}

void OnePole::setLowpass(double hz) { a_ = 1.0 - std::exp(-kTwoPi * std::min(hz, 0.49 * kRate) / kRate); }

double OnePole::lowpass(double x)
{
    z_ += a_ * (x - z_);
    return z_;
}

void Svf::set(double hz, double q)
{
    // The clamp keeps the tangent finite, as it blows up at half the sample rate. The integrator
    // states are left alone, so the cutoff can change mid-sound.
    g_ = std::tan(kPi * std::clamp(hz, 10.0, 0.45 * kRate) / kRate);
    k_ = 1.0 / std::max(q, 0.05);
    a1_ = 1.0 / (1.0 + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

void Svf::process(double x)
{
    const double v3 = x - ic2_;
    const double v1 = a1_ * ic1_ + a2_ * v3;
    const double v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    // Both outputs are computed from the old states before either state is advanced.
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    low = v2;
    band = v1;
    high = x - k_ * v1 - v2;
}

namespace {
constexpr int kTableSize = Wavetable::kSize;
}

Wavetable::Wavetable(const std::vector<double>& harmonics, double fundamentalHz, double maxHz)
    : table_(kTableSize + 1, 0.0f)
{
    const double limit = std::min(maxHz, 0.45 * kRate);
    std::vector<double> acc(kTableSize, 0.0);
    for (std::size_t h = 0; h < harmonics.size(); ++h) {
        const double n = static_cast<double>(h + 1);
        // Entry 0 is the fundamental. At 1000 Hz with a 16000 Hz limit, harmonic 15 stays and
        // harmonic 16 is dropped.
        if (harmonics[h] == 0.0 || n * fundamentalHz >= limit) continue;
        for (int i = 0; i < kTableSize; ++i) acc[i] += harmonics[h] * std::sin(kTwoPi * n * i / kTableSize);
    }
    for (int i = 0; i < kTableSize; ++i) table_[i] = static_cast<float>(acc[i]);
    table_[kTableSize] = table_[0];
}

namespace {
constexpr int kCombTuning[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
constexpr int kAllpassTuning[] = {556, 441, 341, 225};
constexpr int kStereoSpread = 23;
}  // namespace

Reverb::Reverb(double size, double damping, double width)
    : feedback_(0.7 + 0.28 * std::clamp(size, 0.0, 1.0)),
      damp_(0.4 * std::clamp(damping, 0.0, 1.0)),
      width_(std::clamp(width, 0.0, 1.0))
{
    for (int side = 0; side < 2; ++side) {
        for (int len : kCombTuning) {
            Comb c;
            c.buf.assign(len + side * kStereoSpread, 0.0f);
            combs_[side].push_back(std::move(c));
        }
        for (int len : kAllpassTuning) {
            Allpass a;
            a.buf.assign(len + side * kStereoSpread, 0.0f);
            allpasses_[side].push_back(std::move(a));
        }
    }
}

void Reverb::process(const Buffer& in, Buffer& out, double wet)
{
    // Width 1 keeps the sides separate; width 0 gives both outputs the same half-and-half blend.
    const double wet1 = wet * (width_ * 0.5 + 0.5);
    const double wet2 = wet * ((1.0 - width_) * 0.5);
    const std::size_t n = std::min(in.size(), out.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double input = (in.l[i] + in.r[i]) * 0.015;
        double side[2];
        for (int s = 0; s < 2; ++s) {
            double acc = 0.0;
            for (Comb& c : combs_[s]) {
                // Reading the slot before overwriting it makes the delay exactly the buffer's
                // length.
                const double y = c.buf[c.pos];
                c.store = y * (1.0 - damp_) + c.store * damp_;
                c.buf[c.pos] = static_cast<float>(input + c.store * feedback_);
                if (++c.pos == c.buf.size()) c.pos = 0;
                acc += y;
            }
            for (Allpass& a : allpasses_[s]) {
                const double b = a.buf[a.pos];
                a.buf[a.pos] = static_cast<float>(acc + b * 0.5);
                if (++a.pos == a.buf.size()) a.pos = 0;
                acc = b - acc;
            }
            side[s] = acc;
        }
        out.l[i] += static_cast<float>(side[0] * wet1 + side[1] * wet2);
        out.r[i] += static_cast<float>(side[1] * wet1 + side[0] * wet2);
    }
}

void pingPongDelay(const Buffer& in, Buffer& out, double seconds, double feedback, double toneHz, double wet)
{
    // At least one slot, so a zero delay time still has a valid index.
    const std::size_t len = std::max<std::size_t>(1, frames(seconds));
    std::vector<float> dl(len, 0.0f), dr(len, 0.0f);
    OnePole toneL, toneR;
    toneL.setLowpass(toneHz);
    toneR.setLowpass(toneHz);
    std::size_t pos = 0;
    const std::size_t n = std::min(in.size(), out.size());
    for (std::size_t i = 0; i < n; ++i) {
        const double yl = dl[pos];
        const double yr = dr[pos];
        const double mono = 0.5 * (in.l[i] + in.r[i]);
        // The left line takes the input, the right line repeats the left:
        // echoes alternate sides.
        dl[pos] = static_cast<float>(mono + toneL.lowpass(yr) * feedback);
        // An impulse is heard left after len samples, right after 2 * len scaled by feedback, then
        // left again at 3 * len scaled by feedback squared, each pass filtered once more.
        dr[pos] = static_cast<float>(toneR.lowpass(yl) * feedback);
        if (++pos == len) pos = 0;
        out.l[i] += static_cast<float>(yl * wet);
        out.r[i] += static_cast<float>(yr * wet);
    }
}

void dcBlock(Buffer& b)
{
    const double r = 1.0 - kTwoPi * 15.0 / kRate;
    for (auto* ch : {&b.l, &b.r}) {
        // History restarts for each channel, so the left one cannot leak into the right.
        double x1 = 0.0, y1 = 0.0;
        for (float& s : *ch) {
            const double y = s - x1 + r * y1;
            // Must save the input before s is overwritten with the output, since the next step
            // needs the unfiltered difference.
            x1 = s;
            y1 = y;
            s = static_cast<float>(y);
        }
    }
}

}  // namespace synth
