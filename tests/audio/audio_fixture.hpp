/*
 * Builds a fresh engine and a ready audio manager for each test, with helpers to step time, make
 * synthetic clips and read the pool's names. Tests play effects through the manager, call run() to
 * let clips finish, then look at the manager's sources directly.
 */
#pragma once
// An engine with a set-up audio manager on the null back end, and assets from the source tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/audio_manager.hpp"
#include "platform/audio/audio_clip.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "support/temp_dir.hpp"

namespace roadvex::testing_audio {
using namespace roadvex::platform;
using namespace Kelvaro::Roadvex;

constexpr float kFrame = 1.0f / 60.0f;

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Resources::setRoot(roadvex::testing::sourceDir() / "assets");
    Time::reset();
    engine = std::make_unique<Engine>();
    SceneObject* o = engine->createObject("AudioManager");
    manager = o->addComponent<AudioManager>();
    auto* t = engine->createObject("Template", &o->transform())->addComponent<AudioSource>();
    t->volume = 0.8f;
    // Assigned before set-up, because sources that join the pool take this template's 0.8 volume
    // and keep it until an effect sets its own.
    manager->_audioSource.reset(t);
    manager->SetupManager();
  }
  void TearDown() override {
    engine->shutdown();
    engine.reset();
  }
  // Advances every source as the audio system does each frame.
  void run(float seconds) {
    // Steps whole frames, so run(kFrame) is exactly one frame and other lengths round up to the
    // next.
    for (float t = 0; t < seconds; t += kFrame) {
      engine->runFrame(kFrame);
      for (AudioSource* s : AudioSource::all()) s->advance(kFrame);
    }
  }
  static std::shared_ptr<AudioClip> clip(const std::string& name, float seconds) {
    // At 1000 samples a second on one channel, a 0.5 s clip is just 500 samples.
    return AudioClip::fromSamples(name, std::vector<float>(static_cast<std::size_t>(seconds * 1000), 0.1f), 1, 1000);
  }
  std::vector<std::string> poolNames() const {
    std::vector<std::string> names;
    for (auto& s : manager->audioSources) names.push_back(s->object().name());
    return names;
  }

  std::unique_ptr<Engine> engine;
  AudioManager* manager = nullptr;
};

}  // namespace roadvex::testing_audio
