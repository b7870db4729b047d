#pragma once
// The game's sounds, made from code: small DSP building blocks (oscillators, envelopes, filters,
// seeded noise, a room reverb) and one recipe per sound. Everything is deterministic: the same
// build writes the same samples.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace roadvex::tools {

constexpr int kSynthRate = 44100;

// Interleaved float samples.
struct SoundBuffer {
  int channels = 1;
  int rate = kSynthRate;
  std::vector<float> samples;
  std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
  float seconds() const { return static_cast<float>(frames()) / static_cast<float>(rate); }
};

// Seeded white noise in -1..1 (xorshift).
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : state_(seed ? seed : 1u) {}
  float next();
  // Uniform in [lo, hi).
  float range(float lo, float hi) { return lo + (hi - lo) * (next() * 0.5f + 0.5f); }

 private:
  std::uint32_t state_;
};

// RBJ biquad.
class Biquad {
 public:
  static Biquad lowpass(float freq, float q, int rate = kSynthRate);
  static Biquad highpass(float freq, float q, int rate = kSynthRate);
  static Biquad bandpass(float freq, float q, int rate = kSynthRate);
  float process(float x);
  // Retunes a lowpass in place (for sweeping cut-offs), keeping its state.
  void setLowpass(float freq, float q, int rate = kSynthRate);

 private:
  float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  float x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Attack (linear, seconds) then exponential decay with time constant tau.
float attackDecay(float t, float attack, float tau);

// Scales so that the highest absolute sample is at `peakDb` dBFS.
void normalizePeak(SoundBuffer& b, float peakDb);
// Short fades at the ends of a one-shot, so it starts and stops without a click.
void fadeEnds(SoundBuffer& b, float inSeconds, float outSeconds);
// Soft saturation for punch: tanh(drive x) / tanh(drive).
void saturate(SoundBuffer& b, float drive);
// Makes a loop of `loopFrames` from a longer render: the frames past the loop end are cross-faded
// (equal power) into its start, so the end runs on into the beginning.
void crossfadeLoop(SoundBuffer& b, std::size_t loopFrames);
// A small room (Schroeder combs and all-passes) mixed in at `wet`; stereo in, stereo out.
void addReverb(SoundBuffer& b, float wet, float roomSeconds);

// Drops all but the last `frames` frames.
void keepLastFrames(SoundBuffer& b, std::size_t frames);

// Peak in dBFS and RMS in dBFS over the whole buffer.
float peakDb(const SoundBuffer& b);
float rmsDb(const SoundBuffer& b);
// Largest jump between the last frame and the first, relative to the largest jump between two
// neighbouring frames inside the clip (a loop point below 1 does not click).
float loopJumpRatio(const SoundBuffer& b);

struct SoundRecipe {
  std::string name;     // file name without extension
  bool loop = false;    // written as a seamless loop
  bool music = false;   // stereo, streamed by the game
  std::function<SoundBuffer()> make;
};

// Every sound the game plays; music needs the General MIDI sound font at `soundFont`.
std::vector<SoundRecipe> gameSoundRecipes(const std::string& soundFont);

// Renders note events through FluidSynth (see music_synth.cpp).
struct NoteEvent {
  double beat = 0;      // start, in beats
  double length = 1;    // in beats
  int channel = 0;      // 9 = drums
  int key = 60;
  int velocity = 100;
};
struct Arrangement {
  double bpm = 120;
  double beats = 64;                 // one loop
  std::vector<std::pair<int, int>> programs;  // channel, General MIDI program
  std::vector<std::pair<int, int>> volumes;   // channel, CC7 volume
  std::vector<std::pair<int, int>> pans;      // channel, CC10 pan (64 = centre)
  std::vector<NoteEvent> notes;
  // Pitch bends: beat, channel, value 0..16383 (8192 = none).
  std::vector<std::tuple<double, int, int>> bends;
};
// One-shot: renders the arrangement and `tailSeconds` after it. Loop: renders two loops back to
// back; the second, kept by the caller once effects have run over both, starts with the notes
// that rang over the end of the first, exactly as it does when it wraps.
SoundBuffer renderArrangement(const Arrangement& a, const std::string& soundFont, bool loop, double tailSeconds);

}  // namespace roadvex::tools
