#include "audio/audio_manager.hpp"

#include <string>

#include "game/zel_game_manager.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/scene_object.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
constexpr const char* kPoolName = "Looping Audio Source: ";
Delegate<void()> stopAllDelegate() { return Delegate<void()>::function<&AudioManager::StopAllSfx>(); }
Delegate<void(bool)> levelEndDelegate(AudioManager* m) {
  return Delegate<void(bool)>::bind<&AudioManager::LevelCompleted>(m);
}
}  // namespace

void AudioManager::SetupManager() {
  SingletonManager<AudioManager>::SetupManager();
  // A duplicate removes itself: taking over the static operations would leave them with a manager
  // that is about to go, and every sound would stop.
  if (Instance() != this) return;
  _staticInstance.reset(this);
  if (_subscribed) return;
  ZelGameManager::OnResetLevel += stopAllDelegate();
  ZelGameManager::OnLevelEnd += levelEndDelegate(this);
  _subscribed = true;
}

void AudioManager::unsubscribe() {
  if (!_subscribed) return;
  ZelGameManager::OnResetLevel -= stopAllDelegate();
  ZelGameManager::OnLevelEnd -= levelEndDelegate(this);
  _subscribed = false;
}

void AudioManager::onDisable() { unsubscribe(); }

void AudioManager::LevelCompleted(bool) {}

void AudioManager::AddNewAudioSourceToPool() {
  AudioManager* m = instance();
  if (!m) return;
  SceneObject* o = m->engine().createObject(kPoolName, &m->transform());
  auto* source = o->addComponent<AudioSource>();
  if (AudioSource* t = m->_audioSource.get()) source->copySettingsFrom(*t);
  source->playOnAwake = false;
  source->loop = true;
  m->audioSources.emplace_back(source);
  o->setName(kPoolName + std::to_string(m->audioSources.size()));
}

void AudioManager::PlaySoundEffect(SoundEffect* soundEffect, Transform*) {
  _lastSource.reset();
  AudioManager* m = instance();
  if (!m || !soundEffect || !soundEffect->GetAudioClip()) return;
  if (m->audioSources.empty()) AddNewAudioSourceToPool();
  AudioSource* chosen = nullptr;
  for (std::size_t i = 0; i < m->audioSources.size(); ++i) {
    AudioSource* s = m->audioSources[i].get();
    if (s && !s->isPlaying()) {
      chosen = s;
      break;
    }
    if (i + 1 == m->audioSources.size()) AddNewAudioSourceToPool();
  }
  if (!chosen) return;
  // Renamed only when the kind changes: building the name's string for every sound allocates.
  const char* name = dynamic_cast<LoopingSoundEffect*>(soundEffect)   ? "Looping Audio Source"
                     : dynamic_cast<OneShotSoundEffect*>(soundEffect) ? "One Shot Audio Source"
                                                                      : nullptr;
  if (name && chosen->object().name() != name) chosen->object().setName(name);
  _lastSource.reset(soundEffect->PlaySoundEffect(chosen));
}

void AudioManager::StopLoopingSoundEffect(SoundEffect* soundEffectToStop) {
  AudioManager* m = instance();
  if (!m || !soundEffectToStop || !soundEffectToStop->GetAudioClip()) return;
  for (auto& ref : m->audioSources) {
    AudioSource* s = ref.get();
    if (s && s->clip == soundEffectToStop->GetAudioClip()) {
      s->stop();
      return;
    }
  }
}

void AudioManager::StopAllSfx() {
  AudioManager* m = instance();
  if (!m) return;
  for (auto& ref : m->audioSources)
    if (AudioSource* s = ref.get(); s && s->isPlaying()) s->stop();
}

}  // namespace Kelvaro::Roadvex
