// DSP building blocks of the sound generator.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound_synth.hpp"

namespace roadvex::tools {
namespace {
// Supplies the signal steps that the sound recipes chain together: noise, a second-order filter,
// an envelope, level measurements and passes over whole buffers. Buffers are interleaved, so
// channel c of frame i is at i * channels + c, and lengths are given in frames. The passes work in
// place and change the level, so normalizing belongs after them. Noise, filters and delay lines
// carry state from one sample to the next, so each signal needs its own object, fed in time order.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
}

// A xorshift generator: the same start state gives the same sequence. State 2147483648 maps to 0,
// and the output runs from -1 to 1. A state of zero would stay zero and return -1 each time.
float Noise::next() {
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

namespace {
struct Coefficients {
  float b0, b1, b2, a0, a1, a2;
};
// Audio EQ cookbook formulas: kind 0 is low-pass, 1 high-pass and other values band-pass with
// unity gain at the centre. q is a divisor and must not be 0.
Coefficients rbj(int kind, float freq, float q, int rate) {
  // The upper limit keeps the frequency below half the sample rate, where the formulas break down;
  // at 44100 Hz it is 19845 Hz.
  float w = kTwoPi * std::clamp(freq, 10.0f, rate * 0.45f) / static_cast<float>(rate);
  float alpha = std::sin(w) / (2.0f * q);
  float c = std::cos(w);
  switch (kind) {
    case 0: return {(1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha};
    case 1: return {(1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha};
    default: return {alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha};
  }
}
}  // namespace

// Divides by a0 once, so that process needs no division per sample.
static void assign(float& b0, float& b1, float& b2, float& a1, float& a2, const Coefficients& k) {
  b0 = k.b0 / k.a0;
  b1 = k.b1 / k.a0;
  b2 = k.b2 / k.a0;
  a1 = k.a1 / k.a0;
  a2 = k.a2 / k.a0;
}

Biquad Biquad::lowpass(float freq, float q, int rate) {
  Biquad f;
  assign(f.b0_, f.b1_, f.b2_, f.a1_, f.a2_, rbj(0, freq, q, rate));
  return f;
}
Biquad Biquad::highpass(float freq, float q, int rate) {
  Biquad f;
  assign(f.b0_, f.b1_, f.b2_, f.a1_, f.a2_, rbj(1, freq, q, rate));
  return f;
}
Biquad Biquad::bandpass(float freq, float q, int rate) {
  Biquad f;
  assign(f.b0_, f.b1_, f.b2_, f.a1_, f.a2_, rbj(2, freq, q, rate));
  return f;
}
// Replaces the coefficients but keeps the past inputs and outputs, so the cutoff can move during a
// sound without restarting the filter.
void Biquad::setLowpass(float freq, float q, int rate) { assign(b0_, b1_, b2_, a1_, a2_, rbj(0, freq, q, rate)); }

float Biquad::process(float x) {
  float y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  // The older value is moved first; swapping these lines would overwrite x1_ before it is saved.
  // The same goes for the outputs.
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

// Rises linearly to 1 over attack, then falls to 1/e after each further tau. With attack 0.002 and
// tau 0.07, t = 0.001 gives 0.5 and t = 0.072 about 0.37. An attack of 0 skips the ramp and its
// division.
float attackDecay(float t, float attack, float tau) {
  if (t < 0) return 0;
  if (t < attack) return t / attack;
  return std::exp(-(t - attack) / tau);
}

float peakDb(const SoundBuffer& b) {
  float peak = 0;
  for (float s : b.samples) peak = std::max(peak, std::fabs(s));
  // A peak of 0.5 gives about -6 dB. Silence and an empty buffer give -200, as log10(0) is not
  // finite.
  return peak > 0 ? 20.0f * std::log10(peak) : -200.0f;
}

float rmsDb(const SoundBuffer& b) {
  double sum = 0;
  for (float s : b.samples) sum += static_cast<double>(s) * s;
  double rms = b.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(b.samples.size()));
  return rms > 0 ? static_cast<float>(20.0 * std::log10(rms)) : -200.0f;
}

void normalizePeak(SoundBuffer& b, float db) {
  float peak = 0;
  for (float s : b.samples) peak = std::max(peak, std::fabs(s));
  // Silence has no peak to scale from and is left alone. Otherwise -3 dB means a target of 0.708,
  // so a peak of 0.5 gets a gain of about 1.42.
  if (peak <= 0) return;
  float gain = std::pow(10.0f, db / 20.0f) / peak;
  for (float& s : b.samples) s *= gain;
}

void fadeEnds(SoundBuffer& b, float inSeconds, float outSeconds) {
  std::size_t n = b.frames();
  auto in = static_cast<std::size_t>(inSeconds * static_cast<float>(b.rate));
  auto out = static_cast<std::size_t>(outSeconds * static_cast<float>(b.rate));
  for (std::size_t i = 0; i < n; ++i) {
    float g = 1;
    if (i < in) g = static_cast<float>(i) / static_cast<float>(in);
    // The last frame gets exactly 0: with 100 frames and out = 4, frames 96 to 99 get 0.75, 0.5,
    // 0.25 and 0. Where both fades overlap, the smaller gain wins.
    if (i + out >= n && out > 0) g = std::min(g, static_cast<float>(n - 1 - i) / static_cast<float>(out));
    for (int c = 0; c < b.channels; ++c) b.samples[i * b.channels + c] *= g;
  }
}

// Dividing by tanh(drive) keeps 1 at 1 while lifting quieter samples: with drive 1.8, 0.5 becomes
// about 0.76. drive must not be 0, as that divides by zero.
void saturate(SoundBuffer& b, float drive) {
  float norm = std::tanh(drive);
  for (float& s : b.samples) s = std::tanh(drive * s) / norm;
}

// Blends the material after loopFrames into the start of the loop and then cuts it off. The first
// frame is then almost the one that followed the loop's last frame, so the wrap continues
// smoothly. The buffer must hold at least loopFrames frames, because the subtraction is unsigned.
void crossfadeLoop(SoundBuffer& b, std::size_t loopFrames) {
  std::size_t total = b.frames();
  std::size_t fade = std::min(total - loopFrames, loopFrames / 2);
  for (std::size_t i = 0; i < fade; ++i) {
    float x = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade);
    float gIn = std::sin(x * std::numbers::pi_v<float> / 2);
    float gOut = std::cos(x * std::numbers::pi_v<float> / 2);
    for (int c = 0; c < b.channels; ++c) {
      std::size_t head = i * b.channels + c, tail = (loopFrames + i) * b.channels + c;
      b.samples[head] = b.samples[head] * gIn + b.samples[tail] * gOut;
    }
  }
  b.samples.resize(loopFrames * b.channels);
}

void keepLastFrames(SoundBuffer& b, std::size_t frames) {
  // The min keeps the subtraction from wrapping: asking for more frames than there are drops
  // nothing.
  std::size_t drop = (b.frames() - std::min(frames, b.frames())) * b.channels;
  b.samples.erase(b.samples.begin(), b.samples.begin() + static_cast<std::ptrdiff_t>(drop));
}

namespace {
// A feedback delay: the oldest sample is read before its slot is overwritten, giving a delay of
// exactly length samples. The low-pass in store_ makes high tones die away sooner.
class Comb {
 public:
  Comb(std::size_t length, float feedback, float damp) : line_(length), feedback_(feedback), damp_(damp) {}
  float process(float x) {
    float y = line_[pos_];
    store_ = y * (1 - damp_) + store_ * damp_;
    line_[pos_] = x + store_ * feedback_;
    pos_ = (pos_ + 1) % line_.size();
    return y;
  }

 private:
  std::vector<float> line_;
  std::size_t pos_ = 0;
  float feedback_, damp_, store_ = 0;
};
class AllPass {
 public:
  explicit AllPass(std::size_t length) : line_(length) {}
  float process(float x) {
    float b = line_[pos_];
    line_[pos_] = x + b * 0.5f;
    pos_ = (pos_ + 1) % line_.size();
    return b - x;
  }

 private:
  std::vector<float> line_;
  std::size_t pos_ = 0;
};
}  // namespace

void addReverb(SoundBuffer& b, float wet, float roomSeconds) {
  // Lengths in frames, chosen unequal so that the echoes of the combs don't fall together.
  const std::size_t combLengths[] = {1116, 1188, 1277, 1356, 1422, 1491};
  const std::size_t allPassLengths[] = {556, 441};
  // Feedback for a decay of -60 dB over roomSeconds at the mean comb length.
  float feedback = std::pow(10.0f, -3.0f * 1300.0f / (roomSeconds * static_cast<float>(b.rate)));
  for (int c = 0; c < b.channels; ++c) {
    std::vector<Comb> combs;
    std::vector<AllPass> passes;
    // The second channel's delays are 23 frames longer, so left and right echoes differ and the
    // reverb sounds wide.
    const std::size_t spread = static_cast<std::size_t>(c) * 23;
    // With roomSeconds 1.6 at 44100 Hz, feedback is about 0.88.
    for (std::size_t l : combLengths) combs.emplace_back(l + spread, feedback, 0.3f);
    for (std::size_t l : allPassLengths) passes.emplace_back(l + spread);
    for (std::size_t i = 0; i < b.frames(); ++i) {
      float& s = b.samples[i * b.channels + c];
      float in = s * 0.12f, acc = 0;
      // The combs run side by side on the same input and are summed; the all-passes then run one
      // after another. The buffer doesn't grow, so room for the tail must already be there.
      for (auto& comb : combs) acc += comb.process(in);
      for (auto& p : passes) acc = p.process(acc);
      s = s * (1 - wet * 0.5f) + acc * wet;
    }
  }
}

float loopJumpRatio(const SoundBuffer& b) {
  std::size_t n = b.frames();
  if (n < 2) return 0;
  float inside = 0, wrap = 0;
  for (int c = 0; c < b.channels; ++c) {
    for (std::size_t i = 1; i < n; ++i)
      inside = std::max(inside, std::fabs(b.samples[i * b.channels + c] - b.samples[(i - 1) * b.channels + c]));
    wrap = std::max(wrap, std::fabs(b.samples[c] - b.samples[(n - 1) * b.channels + c]));
  }
  // A ratio up to 1 means the step from last to first frame is no bigger than steps inside the
  // sound. If no inside step exists, first and last samples are equal too, so 0 is right.
  return inside > 0 ? wrap / inside : 0;
}

}  // namespace roadvex::tools
