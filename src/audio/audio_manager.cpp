/*
 * Runs the pool through static calls that reach the manager held in _staticInstance; without one
 * they play and stop nothing. SetupManager installs that instance, fills the spares and subscribes
 * to the level events, and onDisable takes the subscriptions back. A play looks for an idle
 * source, and growing the pool uses up spares before it creates an object. Sources are held
 * through Refs, so each use checks for null first.
 */
#include "audio/audio_manager.hpp"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "game/zel_game_manager.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/scene_object.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
constexpr std::string_view kPoolName = "Looping Audio Source: ";

// The name of pool place `place` (from 1), in a buffer of the caller's: no heap.
struct PoolName {
  // The digits are written straight after the prefix and no terminator is added, so the text must
  // be read through view(), which carries the length. The 24 spare characters exceed the 20 digits
  // of the largest 64-bit number.
  explicit PoolName(std::size_t place) {
    std::copy(kPoolName.begin(), kPoolName.end(), text);
    length = static_cast<std::size_t>(std::to_chars(text + kPoolName.size(), std::end(text), place).ptr - text);
  }
  std::string_view view() const { return {text, length}; }
  char text[kPoolName.size() + 24];
  std::size_t length;
};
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
  prepareSpareSources();
  // A repeated set-up refills the spares but must not add the handlers a second time.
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

void AudioManager::prepareSpareSources() {
  audioSources.reserve(kReservedSources);
  _spareSources.reserve(kReservedSources);
  // Dead spares go first; they would otherwise count towards the reserve and leave fewer usable
  // sources than intended.
  std::erase_if(_spareSources, [](const Ref<AudioSource>& s) { return !s; });
  while (audioSources.size() + _spareSources.size() < kReservedSources) {
    // Numbering continues after pool and spares together: with 3 pooled and 4 spare, the next is
    // named for place 8.
    const PoolName name(audioSources.size() + _spareSources.size() + 1);
    SceneObject* o = engine().createObject(std::string(name.view()), &transform());
    // Inactive, its source wakes only when it joins the pool, as a new one would.
    o->setActive(false);
    _spareSources.emplace_back(o->addComponent<AudioSource>());
  }
}

AudioSource* AudioManager::takeSpareSource() {
  while (!_spareSources.empty()) {
    AudioSource* source = _spareSources.front().get();
    // Taking from the front keeps the prepared names in step with the pool places they fill.
    _spareSources.erase(_spareSources.begin());
    if (!source) continue;
    source->object().setActive(true);
    return source;
  }
  return nullptr;
}

void AudioManager::AddNewAudioSourceToPool() {
  AudioManager* m = instance();
  if (!m) return;
  AudioSource* source = m->takeSpareSource();
  if (!source) source = m->engine().createObject(std::string(kPoolName), &m->transform())->addComponent<AudioSource>();
  if (AudioSource* t = m->_audioSource.get()) source->copySettingsFrom(*t);
  // Set after the template's settings are copied, which could otherwise overwrite them.
  source->playOnAwake = false;
  source->loop = true;
  m->audioSources.emplace_back(source);
  // A spare already carries its name unless the pool changed size under it.
  const PoolName name(m->audioSources.size());
  if (source->object().name() != name.view()) source->object().setName(name.view());
}

void AudioManager::PlaySoundEffect(SoundEffect* soundEffect, Transform*) {
  // Cleared before the checks, so a play that chooses nothing does not leave LastSource() on an
  // earlier sound.
  _lastSource.reset();
  AudioManager* m = instance();
  if (!m || !soundEffect || !soundEffect->GetAudioClip()) return;
  // The search loop would not run at all on an empty pool.
  if (m->audioSources.empty()) AddNewAudioSourceToPool();
  AudioSource* chosen = nullptr;
  for (std::size_t i = 0; i < m->audioSources.size(); ++i) {
    AudioSource* s = m->audioSources[i].get();
    if (s && !s->isPlaying()) {
      chosen = s;
      break;
    }
    // At the last place with nothing idle, the pool grows and the loop goes on to the new source.
    // With 3 busy sources, i = 2 adds a fourth and i = 3 takes it. The loop uses an index because
    // growing the vector may move its elements.
    if (i + 1 == m->audioSources.size()) AddNewAudioSourceToPool();
  }
  if (!chosen) return;
  // Renamed only when the kind changes (into the name's own storage: no heap).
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
    // The source is matched by its clip, as no record is kept of which effect started which
    // source.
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
