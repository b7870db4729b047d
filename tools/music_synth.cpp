// Renders our own note arrangements through FluidSynth with a General MIDI sound font.
#include <fluidsynth.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "sound_synth.hpp"

namespace roadvex::tools {
namespace {
// Turns an arrangement timed in beats into interleaved stereo samples. Each note and pitch bend
// becomes an action stamped with an absolute frame; the actions are sorted by frame, then run one
// by one against the synth while audio is rendered in the stretches between them. Splitting the
// rendering at action frames makes events land on the exact sample rather than on a block
// boundary. For a loop the arrangement is laid out twice, so the second half starts with the first
// half's notes still ringing, and a caller that wants the seamless loop keeps just that half.
struct Action {
  std::int64_t frame;
  int order;  // note-offs before note-ons at the same frame
  std::function<void(fluid_synth_t*)> run;
};

// Owns the FluidSynth settings and the synth built from them. The settings must be filled in
// before new_fluid_synth reads them and must outlive the synth, hence the order of the two
// deletes.
struct Synth {
  explicit Synth(const std::string& soundFont) {
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
    settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", kSynthRate);
    // The reverb and chorus run on their own clocks; our reverb keeps loops exact.
    fluid_settings_setint(settings, "synth.reverb.active", 0);
    fluid_settings_setint(settings, "synth.chorus.active", 0);
    fluid_settings_setint(settings, "synth.polyphony", 128);
    synth = new_fluid_synth(settings);
    // A constructor that throws never gets its destructor run, so both objects are freed by hand
    // before the exception leaves.
    if (fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
      delete_fluid_synth(synth);
      delete_fluid_settings(settings);
      throw std::runtime_error("cannot load the sound font " + soundFont);
    }
    fluid_synth_set_gain(synth, 0.5f);
  }
  ~Synth() {
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
  }
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
};
}  // namespace

SoundBuffer renderArrangement(const Arrangement& a, const std::string& soundFont, bool loop, double tailSeconds) {
  Synth s(soundFont);
  for (auto [channel, program] : a.programs) fluid_synth_program_change(s.synth, channel, program);
  // Controllers 7 and 10 are MIDI channel volume and pan. They are sent with the programs before
  // the first frame is rendered, so the opening notes already use them.
  for (auto [channel, volume] : a.volumes) fluid_synth_cc(s.synth, channel, 7, volume);
  for (auto [channel, pan] : a.pans) fluid_synth_cc(s.synth, channel, 10, pan);

  const double framesPerBeat = 60.0 / a.bpm * kSynthRate;
  const int copies = loop ? 2 : 1;
  // Rounds the absolute beat position, not a running sum of steps, so rounding errors don't build
  // up over a long piece.
  auto at = [&](double beat) { return static_cast<std::int64_t>(std::llround(beat * framesPerBeat)); };
  std::vector<Action> actions;
  for (int copy = 0; copy < copies; ++copy) {
    const double offset = copy * a.beats;
    for (const NoteEvent& n : a.notes) {
      actions.push_back({at(offset + n.beat), 1, [n](fluid_synth_t* f) { fluid_synth_noteon(f, n.channel, n.key, n.velocity); }});
      actions.push_back({at(offset + n.beat + n.length), 0, [n](fluid_synth_t* f) { fluid_synth_noteoff(f, n.channel, n.key); }});
    }
    for (auto [beat, channel, value] : a.bends)
      actions.push_back({at(offset + beat), 0, [channel, value](fluid_synth_t* f) { fluid_synth_pitch_bend(f, channel, value); }});
  }
  std::stable_sort(actions.begin(), actions.end(),
                   [](const Action& x, const Action& y) { return std::tie(x.frame, x.order) < std::tie(y.frame, y.order); });

  const std::int64_t loopFrames = at(a.beats);
  // A loop gets no tail, so tailSeconds has no effect there. Actions stamped at or after total are
  // not run.
  const std::int64_t total = loop ? loopFrames * copies : loopFrames + static_cast<std::int64_t>(tailSeconds * kSynthRate);
  SoundBuffer out;
  out.channels = 2;
  out.samples.resize(static_cast<std::size_t>(total) * 2);
  std::vector<float> left, right;
  std::int64_t pos = 0;
  std::size_t next = 0;
  // Runs the actions that are due, then renders up to the next one, at most 4096 frames at a time.
  // With pos 0 and the next action at frame 10000 the blocks are 4096, 4096 and 1808 frames, after
  // which that action is due exactly.
  while (pos < total) {
    while (next < actions.size() && actions[next].frame <= pos) actions[next++].run(s.synth);
    std::int64_t until = next < actions.size() ? std::min(actions[next].frame, total) : total;
    std::int64_t len = std::min<std::int64_t>(until - pos, 4096);
    if (len <= 0) continue;
    left.assign(static_cast<std::size_t>(len), 0.0f);
    right.assign(static_cast<std::size_t>(len), 0.0f);
    fluid_synth_write_float(s.synth, static_cast<int>(len), left.data(), 0, 1, right.data(), 0, 1);
    for (std::int64_t i = 0; i < len; ++i) {
      out.samples[static_cast<std::size_t>((pos + i) * 2)] = left[static_cast<std::size_t>(i)];
      out.samples[static_cast<std::size_t>((pos + i) * 2 + 1)] = right[static_cast<std::size_t>(i)];
    }
    pos += len;
  }
  return out;
}

}  // namespace roadvex::tools
