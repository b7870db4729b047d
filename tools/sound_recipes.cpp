// One recipe per sound of the game. Effects are synthesised sample by sample; the jingles and the
// two music loops are our own arrangements played through FluidSynth.
#include <cmath>
#include <numbers>
#include <tuple>

#include "sound_synth.hpp"

namespace roadvex::tools {
namespace {
// Effect builders add layers into a silent mono buffer, then a shared last step shapes and levels
// the sum. Jingles and music instead collect beat-timed notes in an Arrangement, have it rendered
// through the sound font and add reverb. Each builder ends by normalizing to the same peak, since
// the steps before it change the level. The noise seeds are fixed, so repeated runs draw the same
// noise. The table at the end pairs each sound's name with its builder, which runs when the entry
// is called.
constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// About 0.708 of full scale.
constexpr float kEffectPeakDb = -3.0f;

// Sets just the samples; channel count and rate stay at SoundBuffer's defaults, which the helpers
// below take to be one channel at kSynthRate.
SoundBuffer mono(float seconds) {
  SoundBuffer b;
  b.samples.assign(static_cast<std::size_t>(seconds * kSynthRate), 0.0f);
  return b;
}
float timeOf(std::size_t i) { return static_cast<float>(i) / kSynthRate; }

// A one-shot's last steps: punch, level, no clicks at either end.
SoundBuffer finish(SoundBuffer b, float drive) {
  // A drive of 0 means no saturation, and must skip the call because saturate would divide by
  // tanh(0).
  if (drive > 0) saturate(b, drive);
  fadeEnds(b, 0.001f, 0.02f);
  // Last, because saturation and fades both change the peak.
  normalizePeak(b, kEffectPeakDb);
  return b;
}

// A falling sine: the body of every impact.
void addThump(SoundBuffer& b, float start, float endFreq, float sweep, float sweepTau, float tau, float gain) {
  // The phase is summed step by step because the frequency moves; sin(2 * pi * f * t) with a
  // changing f would bend the pitch wrongly. In wreck the tone starts at 34 + 95 = 129 Hz and is
  // near 69 Hz after 0.06 s.
  float phase = 0;
  for (std::size_t i = 0; i < b.frames(); ++i) {
    float t = timeOf(i) - start;
    if (t < 0) continue;
    float f = endFreq + sweep * std::exp(-t / sweepTau);
    phase += kTwoPi * f / kSynthRate;
    b.samples[i] += gain * std::sin(phase) * attackDecay(t, 0.0015f, tau);
  }
}

// Band-passed noise burst: the crack of a contact.
void addNoiseBurst(SoundBuffer& b, std::uint32_t seed, float start, float freq, float q, float tau, float gain) {
  Noise n(seed);
  Biquad f = Biquad::bandpass(freq, q);
  for (std::size_t i = 0; i < b.frames(); ++i) {
    float t = timeOf(i) - start;
    // Noise is drawn from the start time on, so a seed gives the same burst wherever it is placed.
    // The filter runs over the silence before it too.
    float x = t >= 0 ? n.next() * attackDecay(t, 0.0005f, tau) : 0.0f;
    b.samples[i] += gain * f.process(x);
  }
}

// Inharmonic partials ringing down: metal.
void addPartials(SoundBuffer& b, float start, const std::vector<float>& freqs, float tau, float gain) {
  for (std::size_t k = 0; k < freqs.size(); ++k) {
    // Higher partials are shorter and quieter: for k = 2, tau is divided by 2.2 and the gain by 2.
    float partialTau = tau / (1.0f + 0.6f * static_cast<float>(k));
    float amp = gain / (1.0f + 0.5f * static_cast<float>(k));
    for (std::size_t i = 0; i < b.frames(); ++i) {
      float t = timeOf(i) - start;
      if (t < 0) continue;
      // Adding k radians staggers the partials, so they don't all start at the same point of their
      // cycle.
      b.samples[i] += amp * std::sin(kTwoPi * freqs[k] * t + static_cast<float>(k)) * attackDecay(t, 0.0008f, partialTau);
    }
  }
}

// A bell-like ping (sine, octave and a 2.76 partial): coins, stars, beeps.
void addPing(SoundBuffer& b, float start, float freq, float tau, float gain, float bright) {
  for (std::size_t i = 0; i < b.frames(); ++i) {
    float t = timeOf(i) - start;
    if (t < 0) continue;
    float env = attackDecay(t, 0.002f, tau);
    // The 2.76 partial has a second decay on top of env, over 0.3 of tau, so the sharp edge fades
    // first and leaves the sine with its octave.
    float s = std::sin(kTwoPi * freq * t) + bright * std::sin(kTwoPi * 2.76f * freq * t) * std::exp(-t / (tau * 0.3f)) +
              0.3f * bright * std::sin(kTwoPi * 2.0f * freq * t);
    b.samples[i] += gain * env * s;
  }
}

// The seed, partials and thump pitch are the parts that differ between the hit sounds; lengths and
// gains are shared.
SoundBuffer hitEnemy(std::uint32_t seed, std::vector<float> metal, float thumpFreq) {
  SoundBuffer b = mono(0.6f);
  addThump(b, 0, thumpFreq, 120, 0.035f, 0.16f, 1.0f);
  addNoiseBurst(b, seed, 0, 2600, 0.8f, 0.025f, 1.6f);
  // Begins 2 ms late, so the thump and the crack lead the ring.
  addPartials(b, 0.002f, metal, 0.28f, 0.35f);
  return finish(std::move(b), 1.8f);
}

// pitch scales the tone, noise and partial frequencies but not the 70 Hz sweep: 1.12 gives a thump
// ending near 69 Hz and noise around 1456 Hz.
SoundBuffer trafficBump(std::uint32_t seed, float pitch) {
  SoundBuffer b = mono(0.4f);
  addThump(b, 0, 62 * pitch, 70, 0.03f, 0.09f, 1.0f);
  addNoiseBurst(b, seed, 0, 1300 * pitch, 0.9f, 0.02f, 1.2f);
  addPartials(b, 0.001f, {310 * pitch, 777 * pitch, 1290 * pitch, 1910 * pitch}, 0.13f, 0.3f);
  return finish(std::move(b), 1.5f);
}

SoundBuffer wreck() {
  SoundBuffer b = mono(1.5f);
  addThump(b, 0, 34, 95, 0.06f, 0.32f, 1.0f);
  // The crunch: noise under a closing low-pass, broken into grains.
  Noise n(77), grain(78);
  Biquad lp = Biquad::lowpass(6000, 0.7f);
  float gate = 1;
  for (std::size_t i = 0; i < b.frames(); ++i) {
    float t = timeOf(i);
    // A new grain level every 220 frames. The noise is mapped from -1..1 to 0..1, so the gate lies
    // between 0.35 and 1 and never shuts fully.
    if (i % 220 == 0) gate = 0.35f + 0.65f * (grain.next() * 0.5f + 0.5f);
    // The cutoff falls from 6300 Hz towards 300 Hz. Retuning the same filter for each frame keeps
    // its history, where a new filter would click.
    lp.setLowpass(300 + 6000 * std::exp(-t / 0.22f), 0.7f);
    b.samples[i] += 0.9f * gate * lp.process(n.next()) * attackDecay(t, 0.001f, 0.34f);
  }
  // Debris: small metal clinks and glass, scattered over the first second.
  Noise place(79);
  for (int k = 0; k < 14; ++k) {
    // All debris draws come from one generator, so adding or reordering a draw moves every clink
    // after it.
    float at = place.range(0.08f, 1.05f), f = place.range(900, 2400);
    // Later clinks are quieter: the gain is 0.22 at 0.1 s and 0.011 at 1.05 s. Times past 1.1 s
    // would turn it negative.
    addPartials(b, at, {f, f * 1.47f, f * 2.09f}, 0.06f, 0.22f * (1.1f - at));
  }
  for (int k = 0; k < 10; ++k) {
    float at = place.range(0.04f, 0.7f);
    addPing(b, at, place.range(3200, 6800), 0.045f, 0.12f, 0.4f);
  }
  return finish(std::move(b), 1.6f);
}

SoundBuffer obstacleKnock(float pitch) {
  SoundBuffer b = mono(0.4f);
  // A knock and its bounce: the second comes 0.15 s later at 0.35 of the level, with another seed
  // so that its noise isn't a copy.
  for (float at : {0.0f, 0.15f}) {
    float g = at > 0 ? 0.35f : 1.0f;
    addThump(b, at, 300 * pitch, 140 * pitch, 0.02f, 0.055f, g);
    addNoiseBurst(b, at > 0 ? 5u : 4u, at, 880 * pitch, 4.0f, 0.04f, 2.2f * g);
  }
  return finish(std::move(b), 1.2f);
}

SoundBuffer countdownTick() {
  SoundBuffer b = mono(0.2f);
  addPing(b, 0, 988, 0.07f, 1.0f, 0.15f);
  return finish(std::move(b), 0);
}

SoundBuffer buttonClick() {
  SoundBuffer b = mono(0.07f);
  float phase = 0;
  for (std::size_t i = 0; i < b.frames(); ++i) {
    float t = timeOf(i);
    // Falls from 1900 Hz to 1200 Hz within a few hundredths of a second, with the phase summed for
    // the same reason as in addThump.
    phase += kTwoPi * (1200 + 700 * std::exp(-t / 0.006f)) / kSynthRate;
    b.samples[i] += std::sin(phase) * attackDecay(t, 0.0008f, 0.012f);
  }
  addNoiseBurst(b, 11, 0, 5000, 0.7f, 0.003f, 0.8f);
  return finish(std::move(b), 0);
}

SoundBuffer coin() {
  SoundBuffer b = mono(0.5f);
  addPing(b, 0, 988, 0.05f, 0.8f, 0.35f);
  // The second, higher ping starts when the first has dropped to about 0.23 of its level, so the
  // two overlap a little.
  addPing(b, 0.075f, 1319, 0.16f, 1.0f, 0.35f);
  return finish(std::move(b), 0);
}

SoundBuffer starBurst() {
  SoundBuffer b = mono(1.4f);
  const float notes[] = {1047, 1175, 1319, 1568, 1760, 2093, 2349};
  // The pings start 55 ms apart, the last at 0.33 s, and ring on over each other.
  for (int k = 0; k < 7; ++k) addPing(b, 0.055f * static_cast<float>(k), notes[k], 0.32f, 0.55f, 0.5f);
  Noise n(21);
  Biquad hp = Biquad::highpass(6500, 0.7f);
  for (std::size_t i = 0; i < b.frames(); ++i) {
    float t = timeOf(i);
    // The attack of 0.08 s is far slower than the pings', so the hiss swells under them rather
    // than adding a click.
    b.samples[i] += 0.08f * hp.process(n.next()) * attackDecay(t, 0.08f, 0.3f);
  }
  return finish(std::move(b), 0);
}

// The player's engine: a 55 Hz firing note with its harmonics shaped by three exhaust
// resonances, a firing-order wobble at 11 Hz and a little intake hiss. Every partial repeats
// exactly over the second the loop lasts; the hiss is cross-faded over the loop point.
SoundBuffer engineLoop() {
  // The extra 0.12 s is what crossfadeLoop blends into the start; it is cut off afterwards.
  const float loopSeconds = 1.0f, extra = 0.12f;
  SoundBuffer b = mono(loopSeconds + extra);
  const float f0 = 55;
  auto formant = [](float f) {
    auto peak = [f](float centre, float width, float gain) {
      // Distance from the centre in octaves, measured in widths. For the 165 Hz peak, 330 Hz is
      // one octave away, so d = 2 and the peak adds only exp(-4), about 0.018.
      float d = std::log2(f / centre) / width;
      return gain * std::exp(-d * d);
    };
    // The 0.15 floor keeps harmonics audible between and above the peaks.
    return 0.15f + peak(165, 0.5f, 1.0f) + peak(440, 0.6f, 0.6f) + peak(1100, 0.5f, 0.25f);
  };
  Noise phases(31);
  // The harmonics run from 55 to 1980 Hz. For the loop to close, each frequency times loopSeconds
  // must be a whole number, so f0 and the 11 Hz wobble can't be changed freely.
  for (int k = 1; k <= 36; ++k) {
    float f = f0 * static_cast<float>(k);
    float amp = formant(f) / std::pow(static_cast<float>(k), 0.7f);
    // Scattered phases keep the harmonics from peaking together, which would give a spiky wave
    // that normalizing then makes quiet.
    float phase = phases.range(0, kTwoPi);
    for (std::size_t i = 0; i < b.frames(); ++i) b.samples[i] += amp * std::sin(kTwoPi * f * timeOf(i) + phase);
  }
  Noise hiss(32);
  Biquad lp = Biquad::lowpass(1800, 0.7f);
  for (std::size_t i = 0; i < b.frames(); ++i) {
    float t = timeOf(i);
    // The wobble moves the level between 0.6 and 1. It is applied before the hiss is added, so the
    // hiss stays steady.
    b.samples[i] *= 0.8f + 0.2f * std::sin(kTwoPi * 11 * t);
    b.samples[i] += 0.25f * lp.process(hiss.next());
  }
  // Trims the buffer to the loop length. There is no fadeEnds here, since a dip at the ends would
  // be heard on each repeat.
  crossfadeLoop(b, static_cast<std::size_t>(loopSeconds * kSynthRate));
  normalizePeak(b, kEffectPeakDb);
  return b;
}

// ---- arrangements (channel 9 is the drum kit)
void note(Arrangement& a, double beat, double length, int channel, int key, int velocity) {
  a.notes.push_back({beat, length, channel, key, velocity});
}
void chord(Arrangement& a, double beat, double length, int channel, std::initializer_list<int> keys, int velocity) {
  for (int k : keys) note(a, beat, length, channel, k, velocity);
}
// Root, third and fifth in semitones: root 60 gives 60, 63, 67 when minor and 60, 64, 67
// otherwise.
std::vector<int> triad(int root, bool minor) { return {root, root + (minor ? 3 : 4), root + 7}; }

SoundBuffer finishJingle(SoundBuffer b) {
  // Reverb comes before the fade, so that the reverb's own tail also reaches zero at the end.
  addReverb(b, 0.25f, 1.6f);
  fadeEnds(b, 0.001f, 0.3f);
  normalizePeak(b, kEffectPeakDb);
  return b;
}

SoundBuffer levelCompleted(const std::string& font) {
  Arrangement a;
  a.bpm = 140;
  // 5 beats at 140 bpm last about 2.14 s, and the 1.2 s tail brings the jingle to about 3.34 s.
  // The last note ends at beat 4.8.
  a.beats = 5;
  // General MIDI programs counted from 0: brass section, strings and glockenspiel.
  a.programs = {{0, 61}, {1, 48}, {2, 9}};
  a.volumes = {{0, 110}, {1, 80}, {2, 90}, {9, 100}};
  // Start beat, length and key: five quick notes lead up to the held one at beat 2, where the
  // chords, bells and cymbal join in.
  const std::tuple<double, double, int> run[] = {{0, 0.3, 67}, {0.33, 0.3, 72}, {0.67, 0.3, 76},
                                                 {1, 0.6, 79}, {1.67, 0.3, 76}, {2, 2.6, 79}};
  for (auto [beat, len, key] : run) note(a, beat, len, 0, key, 110);
  chord(a, 2, 2.6, 0, {60, 64, 67}, 95);
  chord(a, 2, 2.8, 1, {48, 55, 64, 72}, 80);
  const int bells[] = {84, 88, 91, 96};
  for (int k = 0; k < 4; ++k) note(a, 2 + 0.25 * k, 1.5, 2, bells[k], 90);
  // On the drum channel the key picks the instrument: 36 is the bass drum and 49 a crash cymbal.
  note(a, 0, 0.5, 9, 36, 100);
  note(a, 2, 0.5, 9, 36, 120);
  note(a, 2, 2, 9, 49, 110);
  return finishJingle(renderArrangement(a, font, false, 1.2));
}

SoundBuffer levelFailed(const std::string& font) {
  Arrangement a;
  a.bpm = 100;
  a.beats = 6.2;
  // Trombone and tuba in General MIDI, counted from 0.
  a.programs = {{0, 57}, {1, 58}};
  a.volumes = {{0, 115}, {1, 80}};
  // Falls by semitones towards the 52 held at the end; channel 1 plays the same line an octave
  // lower.
  const int keys[] = {55, 54, 53};
  for (int k = 0; k < 3; ++k) {
    note(a, k, 0.85, 0, keys[k], 105);
    note(a, k, 0.85, 1, keys[k] - 12, 85);
  }
  note(a, 3, 3, 0, 52, 110);
  note(a, 3, 3, 1, 40, 90);
  // The last note sags and wobbles.
  for (int step = 0; step < 16; ++step)
    a.bends.emplace_back(3.5 + 0.15 * step, 0, 8192 - 300 - (step % 2 ? 500 : 0) - step * 40);
  // 8192 is the centre of the bend range, meaning no bend. The steps before go from 7892 at beat
  // 3.5 down to 6792 at beat 5.75, on channel 0 alone, and this one resets the channel after the
  // held note has ended.
  a.bends.emplace_back(6.1, 0, 8192);
  return finishJingle(renderArrangement(a, font, false, 1.0));
}

// Menu music: 16 bars at 120 bpm (32 s), C G Am F: electric piano, bass, vibraphone tune, pad, kit.
SoundBuffer musicMenu(const std::string& font) {
  Arrangement a;
  a.bpm = 120;
  a.beats = 64;
  a.programs = {{0, 4}, {1, 33}, {2, 11}, {3, 89}};
  a.volumes = {{0, 85}, {1, 105}, {2, 95}, {3, 60}, {9, 90}};
  a.pans = {{0, 44}, {2, 84}, {3, 64}};
  // Bass-register roots C, G, A and F; minor marks the chord with the small third. Both tables are
  // indexed by bar % 4, like tune.
  const int roots[] = {48, 43, 45, 41};
  const bool minor[] = {false, false, true, false};
  using Line = std::vector<std::tuple<double, double, int>>;
  const Line tune[] = {
      {{0, 1, 76}, {1, 0.5, 79}, {1.5, 0.5, 81}, {2, 1.5, 79}},
      {{0, 1, 74}, {1, 0.5, 71}, {1.5, 0.5, 74}, {2, 1.5, 79}},
      {{0, 1, 72}, {1, 0.5, 76}, {1.5, 0.5, 81}, {2, 1, 79}, {3, 1, 76}},
      {{0, 1.5, 77}, {1.5, 0.5, 76}, {2, 0.5, 74}, {2.5, 1.5, 72}},
  };
  for (int bar = 0; bar < 16; ++bar) {
    const double b0 = bar * 4.0;
    const int r = roots[bar % 4];
    // An octave above the root: 60, 64, 67 in the first bar.
    std::vector<int> t = triad(r + 12, minor[bar % 4]);
    for (double at : {0.0, 2.5}) chord(a, b0 + at, 1.4, 0, {t[0], t[1], t[2]}, 70);
    // Lasts the full bar, so its notes end on the frame where the next bar's begin. The A minor
    // and F pads share keys 45 and 48, which is why note-offs must run first there.
    chord(a, b0, 4, 3, {t[0] - 12, t[1] - 12, t[2] - 12}, 50);
    int bass = r - 12;
    note(a, b0, 0.9, 1, bass, 100);
    note(a, b0 + 1.5, 0.4, 1, bass, 80);
    // A fifth above the bass, followed by the octave at beat 3.5.
    note(a, b0 + 2, 0.9, 1, bass + 7, 95);
    note(a, b0 + 3.5, 0.4, 1, bass + 12, 80);
    // The first four bars are accompaniment alone. From bar 12 the tune moves up an octave and is
    // played softer, 80 instead of 95.
    if (bar >= 4)
      for (auto [beat, len, key] : tune[bar % 4]) note(a, b0 + beat, len, 2, key + (bar >= 12 ? 12 : 0), bar >= 12 ? 80 : 95);
    // Closed hi-hat on the half beats, with the notes on the beat louder.
    for (int e = 0; e < 8; ++e) note(a, b0 + 0.5 * e, 0.25, 9, 42, e % 2 ? 40 : 60);
    note(a, b0, 0.5, 9, 36, 100);
    note(a, b0 + 2, 0.5, 9, 36, 95);
    if (bar % 2) note(a, b0 + 2.5, 0.5, 9, 36, 70);
    note(a, b0 + 1, 0.5, 9, 38, 80);
    note(a, b0 + 3, 0.5, 9, 38, 85);
    // A crash opens bars 0 and 8, the two halves of the piece.
    if (bar % 8 == 0) note(a, b0, 2, 9, 49, 80);
  }
  // The loop flag gives two passes, 64 s in all.
  SoundBuffer b = renderArrangement(a, font, true, 0);
  addReverb(b, 0.2f, 1.4f);
  // Must follow the reverb: the second pass then begins with the notes and echoes of the first, as
  // it will when the loop repeats. Cutting first would leave a dry start.
  keepLastFrames(b, b.frames() / 2);
  normalizePeak(b, kEffectPeakDb);
  return b;
}

// Play music: 20 bars at 150 bpm (32 s), Am F C G: driving synth bass, saw lead, guitar, kit.
SoundBuffer musicPlay(const std::string& font) {
  Arrangement a;
  a.bpm = 150;
  // 20 bars of 4 beats; a new bar count needs a matching value here, since this sets the loop
  // length.
  a.beats = 80;
  a.programs = {{0, 38}, {1, 81}, {2, 30}, {3, 48}};
  a.volumes = {{0, 110}, {1, 78}, {2, 62}, {3, 75}, {9, 100}};
  a.pans = {{1, 80}, {2, 46}, {3, 64}};
  const int roots[] = {45, 41, 48, 43};
  const bool minor[] = {true, false, false, false};
  for (int bar = 0; bar < 20; ++bar) {
    const double b0 = bar * 4.0;
    const int r = roots[bar % 4];
    // Two octaves above the root: 69, 72, 76 for the opening A minor.
    std::vector<int> t = triad(r + 24, minor[bar % 4]);
    // The lead plays in bars 4 to 11 and 16 to 19; the breakdown fills the gap in bars 12 to 15.
    const bool lead = (bar >= 4 && bar < 12) || bar >= 16;
    const bool breakdown = bar >= 12 && bar < 16;
    for (int e = 0; e < 8; ++e) {
      // The bass jumps up an octave on beats 1 and 3.
      int oct = (e == 2 || e == 6) ? 12 : 0;
      note(a, b0 + 0.5 * e, 0.45, 0, r - 12 + oct, e % 2 ? 85 : 105);
    }
    if (lead) {
      // Indexes into the chord, where 3 means the root an octave up. In bar 4 this plays 69, 72,
      // 76, 81, 76, 72, 69, 76.
      const int pattern[] = {0, 1, 2, 3, 2, 1, 0, 2};
      for (int e = 0; e < 8; ++e) {
        int idx = pattern[e];
        int key = idx == 3 ? t[0] + 12 : t[static_cast<std::size_t>(idx)];
        if (bar >= 16) key += 12;
        note(a, b0 + 0.5 * e, 0.45, 1, key, 80 + (e == 0 ? 20 : 0));
      }
    }
    // Root, fifth and octave without a third, so the same shape fits major and minor bars. In the
    // breakdown the strings take over.
    if (bar >= 4 && !breakdown) chord(a, b0, 3.9, 2, {r, r + 7, r + 12}, 70);
    if (breakdown) chord(a, b0, 4, 3, {t[0] - 12, t[1] - 12, t[2] - 12}, 75);
    for (int beat = 0; beat < 4; ++beat) {
      // A kick on each beat, thinned to beats 0 and 2 in the breakdown.
      if (!breakdown || beat % 2 == 0) note(a, b0 + beat, 0.5, 9, 36, 110);
      // The last off-beat of the bar uses the open hi-hat, key 46.
      note(a, b0 + beat + 0.5, 0.25, 9, beat == 3 ? 46 : 42, 70);
      note(a, b0 + beat + 0.25, 0.2, 9, 42, 40);
      note(a, b0 + beat + 0.75, 0.2, 9, 42, 40);
    }
    note(a, b0 + 1, 0.5, 9, 38, 105);
    note(a, b0 + 3, 0.5, 9, 38, 105);
    if (bar % 4 == 0) note(a, b0, 2, 9, 49, 95);
    // Every fourth bar ends in a snare fill whose velocity climbs from 70 to 100.
    if (bar % 4 == 3)
      for (int s = 0; s < 4; ++s) note(a, b0 + 3 + 0.25 * s, 0.2, 9, 38, 70 + 10 * s);
  }
  SoundBuffer b = renderArrangement(a, font, true, 0);
  addReverb(b, 0.15f, 1.1f);
  // Keeps the second pass, as in musicMenu, so the loop starts with the previous pass still
  // ringing.
  keepLastFrames(b, b.frames() / 2);
  normalizePeak(b, kEffectPeakDb);
  return b;
}
}  // namespace

// The first flag is true for the three loops, the second for the four entries that use the sound
// font. Those capture font by value, so the recipes stay valid after the caller's string is gone.
std::vector<SoundRecipe> gameSoundRecipes(const std::string& font) {
  return {
      {"engine_loop", true, false, engineLoop},
      {"hit_enemy_1", false, false, [] { return hitEnemy(1, {523, 1187, 1790, 2610}, 48); }},
      {"hit_enemy_2", false, false, [] { return hitEnemy(2, {587, 1340, 1955, 2870}, 52); }},
      {"wreck", false, false, wreck},
      {"traffic_bump_1", false, false, [] { return trafficBump(3, 1.0f); }},
      {"traffic_bump_2", false, false, [] { return trafficBump(4, 1.12f); }},
      {"obstacle_knock_1", false, false, [] { return obstacleKnock(1.0f); }},
      {"obstacle_knock_2", false, false, [] { return obstacleKnock(1.18f); }},
      {"countdown_tick", false, false, countdownTick},
      {"button_click", false, false, buttonClick},
      {"coin", false, false, coin},
      {"star_burst", false, false, starBurst},
      {"level_completed", false, true, [font] { return levelCompleted(font); }},
      {"level_failed", false, true, [font] { return levelFailed(font); }},
      {"music_menu", true, true, [font] { return musicMenu(font); }},
      {"music_play", true, true, [font] { return musicPlay(font); }},
  };
}

}  // namespace roadvex::tools
