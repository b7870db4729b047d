/*
 * Blends group volumes from where they stand towards those of a snapshot. transitionTo copies the
 * current volumes as the origin and sets the time left; update, called at each frame end for the
 * main mixer, counts it down and sets the volumes between origin and goal. Audio sources read the
 * result through effectiveVolume.
 */
#include "platform/audio/audio_mixer.hpp"

#include <algorithm>

#include "platform/core/time.hpp"

namespace roadvex::platform {

AudioMixer& AudioMixer::main() {
  static AudioMixer mixer = [] {
    AudioMixer m;
    m.addSnapshot({"AllOn", {{kMusic, 1.0f}, {kSfx, 1.0f}}});
    m.addSnapshot({"AllOff", {{kMusic, 0.0f}, {kSfx, 0.0f}}});
    m.addSnapshot({"SoundOff", {{kMusic, 1.0f}, {kSfx, 0.0f}}});
    m.addSnapshot({"MusicOff", {{kMusic, 0.0f}, {kSfx, 1.0f}}});
    m.transitionTo(m.snapshot("AllOn"), 0.0f);
    return m;
  }();
  return mixer;
}

AudioMixer::AudioMixer() { volumes_ = {{kMaster, 1.0f}, {kMusic, 1.0f}, {kSfx, 1.0f}}; }

const AudioMixerSnapshot* AudioMixer::snapshot(const std::string& name) const {
  for (auto& s : snapshots_)
    if (s->name == name) return s.get();
  return nullptr;
}

AudioMixerSnapshot* AudioMixer::addSnapshot(AudioMixerSnapshot snapshot) {
  // Held by pointer, so the returned address and current_ stay valid when the vector grows or the
  // mixer is moved.
  snapshots_.push_back(std::make_unique<AudioMixerSnapshot>(std::move(snapshot)));
  for (auto& [group, v] : snapshots_.back()->groupVolumes) volumes_.try_emplace(group, 1.0f);
  return snapshots_.back().get();
}

void AudioMixer::transitionTo(const AudioMixerSnapshot* target, float seconds) {
  if (!target) return;
  current_ = target;
  // Taken from the volumes as they are now, so a new target in mid-transition causes no jump.
  from_ = volumes_;
  transitionLength_ = std::max(seconds, 0.0f);
  transitionLeft_ = transitionLength_;
  if (transitionLeft_ <= 0) update(0);
}

float AudioMixer::groupVolume(const std::string& group) const {
  auto it = volumes_.find(group);
  return it == volumes_.end() ? 1.0f : it->second;
}

float AudioMixer::effectiveVolume(const std::string& group) const {
  // Master is not multiplied by itself: at 0.5 it gives 0.5, not 0.25.
  return group == kMaster ? groupVolume(kMaster) : groupVolume(kMaster) * groupVolume(group);
}

void AudioMixer::update(float unscaledSeconds) {
  if (!current_) return;
  if (transitionLeft_ > 0) transitionLeft_ = std::max(0.0f, transitionLeft_ - unscaledSeconds);
  // With 2 seconds in all and 1.5 left, t is 0.25, and a group going from 1 to 0 stands at 0.75.
  float t = transitionLength_ > 0 ? 1.0f - transitionLeft_ / transitionLength_ : 1.0f;
  for (auto& [group, volume] : volumes_) {
    auto target = current_->groupVolumes.find(group);
    float goal = target == current_->groupVolumes.end() ? 1.0f : target->second;
    auto start = from_.find(group);
    float origin = start == from_.end() ? volume : start->second;
    volume = origin + (goal - origin) * t;
  }
}

void AudioMixerSystem::onFrameEnd() { AudioMixer::main().update(Time::unscaledDeltaTime()); }

}  // namespace roadvex::platform
