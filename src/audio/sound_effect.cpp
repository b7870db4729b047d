/*
 * Loads sound effects from JSON, picks a clip, volume and pitch for each play, and sets them on
 * the source. LoadSoundEffect builds the right subclass and caches it, so callers using the same
 * name share one object, its play position and stored pitch included. The subclasses set the loop
 * flag and leave the rest to PlayBase. PreloadSoundEffects is a separate earlier step that hands
 * the clip files over for decoding.
 */
#include "audio/sound_effect.hpp"

#include <algorithm>
#include <filesystem>
#include <map>

#include "platform/core/engine.hpp"
#include "platform/core/engine_random.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
// Sounds draw from the engine's generator on a stream of their own, so that what plays (and
// whether a window plays it at all) never changes how the cars drive.
template <class T>
T soundRange(T min, T max) {
  // Seeded once, on the first draw, with the engine's own state put back afterwards. As a static
  // in a template it exists once for int draws and once for float draws, both from the same seed.
  static EngineRandom::State stream = [] {
    const EngineRandom::State saved = EngineRandom::state();
    EngineRandom::initState(0x50D5);
    const EngineRandom::State s = EngineRandom::state();
    EngineRandom::setState(saved);
    return s;
  }();
  // Swaps the sound stream in for one draw and saves where it got to; without the final restore
  // the game's own draws would continue from the sound stream.
  const EngineRandom::State saved = EngineRandom::state();
  EngineRandom::setState(stream);
  const T value = EngineRandom::range(min, max);
  stream = EngineRandom::state();
  EngineRandom::setState(saved);
  return value;
}
}  // namespace

std::shared_ptr<AudioClip> SoundEffect::GetAudioClip() {
  if (clips.empty()) return nullptr;
  const int count = static_cast<int>(clips.size());
  if (playOrder == PlayOrder::InOrder)
    playIndex = (playIndex + 1) % count;
  else
    playIndex = soundRange(0, count);
  previousIndex = playIndex;
  return clips[static_cast<std::size_t>(playIndex)];
}

AudioSource* SoundEffect::PlaySoundEffect(AudioSource* audioSource) { return PlayBase(audioSource); }

AudioSource* SoundEffect::PlayBase(AudioSource* audioSource) {
  if (!audioSource || clips.empty()) return nullptr;
  audioSource->clip = GetAudioClip();
  audioSource->pitch = overridePitch ? overridePitchValue : soundRange(minPitch, maxPitch);
  audioSource->volume = soundRange(minVolume, maxVolume);
  audioSource->soundName = name;
  audioSource->play();
  return audioSource;
}

// The magnitude is clamped: with pitches 0.8 to 1.6, a value of 0.5 gives 1.2 and 3 gives 1.6.
// Without a source the pitch is only stored, for the next play of an effect with overridePitch
// set.
void SoundEffect::OverridePitch(float aimingDirectionMagnitude, AudioSource* audioSource) {
  overridePitchValue = minPitch + std::clamp(aimingDirectionMagnitude, 0.0f, 1.0f) * (maxPitch - minPitch);
  if (audioSource) audioSource->pitch = overridePitchValue;
}

void SoundEffect::StopPlaySoundEffect(AudioSource* audioSource) {
  if (audioSource) audioSource->stop();
}

void SoundEffect::StopPreview() { StopPlaySoundEffect(previewer.get()); }

// The object is destroyed through the current engine; when none exists, only the reference is
// dropped.
void SoundEffect::OnDisable() {
  if (AudioSource* p = previewer.get(); p && Engine::exists()) Engine::current().destroyImmediately(&p->object());
  previewer.reset();
}

void LoopingSoundEffect::PlayPreview() {
  if (AudioSource* p = previewer.get()) p->loop = true;
  PlayBase(previewer.get());
}

// The flag is set on each play because a reused source may still carry the other kind's setting.
AudioSource* LoopingSoundEffect::PlaySoundEffect(AudioSource* audioSource) {
  if (audioSource) audioSource->loop = true;
  return PlayBase(audioSource);
}

void OneShotSoundEffect::PlayPreview() {
  if (AudioSource* p = previewer.get()) p->loop = false;
  PlayBase(previewer.get());
}

AudioSource* OneShotSoundEffect::PlaySoundEffect(AudioSource* audioSource) {
  if (audioSource) audioSource->loop = false;
  return PlayBase(audioSource);
}

namespace {
std::map<std::string, std::shared_ptr<SoundEffect>>& effectCache() {
  static std::map<std::string, std::shared_ptr<SoundEffect>> c;
  return c;
}
std::map<std::string, std::shared_ptr<AudioClip>>& clipCache() {
  static std::map<std::string, std::shared_ptr<AudioClip>> c;
  return c;
}

// Keeps clips directly inside audio/clips: a slash or two dots anywhere is refused, so even "a..b"
// fails.
std::filesystem::path clipFile(const std::string& clipName) {
  if (clipName.empty() || clipName.find('/') != std::string::npos || clipName.find("..") != std::string::npos)
    throw Failure("Sound clip name '{0}' is not a plain file name", clipName);
  return Resources::root() / "audio" / "clips" / (clipName + ".ogg");
}

// Effects naming the same clip share one object, and GameSounds relies on comparing clip pointers
// to recognise its engine loop.
std::shared_ptr<AudioClip> loadClip(const std::string& clipName) {
  auto& cache = clipCache();
  if (auto it = cache.find(clipName); it != cache.end()) return it->second;
  auto clip = AudioClip::preloaded(clipFile(clipName));
  cache[clipName] = clip;
  return clip;
}
}  // namespace

std::shared_ptr<SoundEffect> LoadSoundEffect(const std::string& name) {
  auto& cache = effectCache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;
  auto json = Resources::loadJson("audio/" + name);
  if (!json) throw Failure("Sound effect {0} is missing", name);
  std::shared_ptr<SoundEffect> effect;
  try {
    const std::string kind = json->at("kind").get<std::string>();
    if (kind == "Looping")
      effect = std::make_shared<LoopingSoundEffect>();
    else if (kind == "OneShot")
      effect = std::make_shared<OneShotSoundEffect>();
    else
      throw Failure("Sound effect {0}: unknown kind '{1}'", name, kind);
    effect->name = name;
    for (const auto& c : json->at("clips")) effect->clips.push_back(loadClip(c.get<std::string>()));
    effect->minVolume = json->value("minVolume", 1.0f);
    effect->maxVolume = json->value("maxVolume", 1.0f);
    effect->minPitch = json->value("minPitch", 1.0f);
    effect->maxPitch = json->value("maxPitch", 1.0f);
    effect->overridePitch = json->value("overridePitch", false);
    effect->overridePitchValue = json->value("overridePitchValue", 0.0f);
    const std::string order = json->value("playOrder", std::string("Random"));
    if (order != "InOrder" && order != "Random") throw Failure("Sound effect {0}: unknown play order '{1}'", name, order);
    effect->playOrder = order == "InOrder" ? PlayOrder::InOrder : PlayOrder::Random;
  } catch (const nlohmann::json::exception& e) {
    // A missing "kind" or "clips" and a value of the wrong type land here; an absent optional key
    // just takes its default.
    throw Failure("Sound effect {0} is malformed: {1}", name, std::string(e.what()));
  }
  // Cached only when complete, so a failed load leaves no half-filled effect and the next call
  // tries again; clips it had already loaded stay cached.
  cache[name] = effect;
  return effect;
}

void PreloadSoundEffects() {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // The error_code forms end the loop instead of throwing when the directory is missing or
  // unreadable.
  for (std::filesystem::directory_iterator it(Resources::root() / "audio", error), end; !error && it != end;
       it.increment(error)) {
    if (it->path().extension() != ".json") continue;
    try {
      auto json = Resources::loadJson("audio/" + it->path().stem().string());
      if (!json) continue;
      for (const auto& c : json->at("clips")) {
        const std::string name = c.get<std::string>();
        if (!clipCache().count(name)) files.push_back(clipFile(name));
      }
    } catch (const std::exception&) {
      // Not an effect, or a malformed one: loading it reports that.
    }
  }
  // Several effects may name one clip; sorting brings equal paths together so that unique can drop
  // the repeats.
  std::sort(files.begin(), files.end());
  files.erase(std::unique(files.begin(), files.end()), files.end());
  AudioClip::preload(std::move(files));
}

// Effects still held elsewhere live on, but the next load makes new objects that no longer compare
// equal to them.
void ClearSoundEffectCache() {
  effectCache().clear();
  clipCache().clear();
}

}  // namespace Kelvaro::Roadvex
