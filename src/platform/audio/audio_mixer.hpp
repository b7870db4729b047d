#pragma once
// The audio mixer: named groups with volumes, and snapshots (a volume for each group) that the mixer
// moves to, at once or over a transition time of real seconds. Audio sources play through a group;
// their effective volume is source volume × group volume × master volume.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.hpp"

namespace roadvex::platform {

struct AudioMixerSnapshot {
  std::string name;
  std::map<std::string, float> groupVolumes;  // 0..1; a group not listed keeps volume 1
};

class AudioMixer {
 public:
  static constexpr const char* kMaster = "Master";
  static constexpr const char* kMusic = "Music";
  static constexpr const char* kSfx = "Sfx";

  // The game's mixer: groups Master, Music and Sfx, and the snapshots "AllOn", "AllOff",
  // "SoundOff" (effects silent) and "MusicOff" (music silent).
  static AudioMixer& main();

  AudioMixer();
  const AudioMixerSnapshot* snapshot(const std::string& name) const;
  AudioMixerSnapshot* addSnapshot(AudioMixerSnapshot snapshot);
  // Moves to the snapshot over `seconds` of real time (0: at once).
  void transitionTo(const AudioMixerSnapshot* target, float seconds);
  const AudioMixerSnapshot* currentSnapshot() const { return current_; }
  bool inTransition() const { return transitionLeft_ > 0; }

  float groupVolume(const std::string& group) const;
  // Volume of a group including the master group.
  float effectiveVolume(const std::string& group) const;

  // Advances a running transition.
  void update(float unscaledSeconds);

 private:
  std::vector<std::unique_ptr<AudioMixerSnapshot>> snapshots_;
  const AudioMixerSnapshot* current_ = nullptr;
  std::map<std::string, float> volumes_;
  std::map<std::string, float> from_;
  float transitionLength_ = 0, transitionLeft_ = 0;
};

// Drives AudioMixer::main() once per frame.
class AudioMixerSystem : public EngineSystem {
 public:
  void onFrameEnd() override;
};

}  // namespace roadvex::platform
