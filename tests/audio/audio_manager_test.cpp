/*
 * Checks how sound effects choose a clip, pitch and volume, and how the audio manager spreads them
 * over a pool of sources that grows only when none is idle. Effects are played mostly through the
 * manager's static calls and sometimes directly on a source, because the two paths step through
 * ordered clips differently. Later tests cover stopping, a missing or duplicate manager, and
 * loading effects from JSON. Sources, the asset root and the effect cache are shared state, so the
 * order of plays and cache clears matters.
 */
#include <algorithm>

#include "audio/sound_effect.hpp"
#include "audio_fixture.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/failure.hpp"

namespace roadvex::testing_audio {
namespace {

// Plays receive only the raw pointer, so a test keeps the returned shared_ptr alive while it uses
// the effect.
std::shared_ptr<OneShotSoundEffect> oneShot(std::vector<std::shared_ptr<AudioClip>> clips, PlayOrder order) {
  auto e = std::make_shared<OneShotSoundEffect>();
  e->name = "Test";
  e->clips = std::move(clips);
  e->playOrder = order;
  return e;
}

TEST_F(AudioTest, ThePoolGrowsWhileEverySourceIsBusyAndReusesTheFirstIdleOne) {
  auto shot = oneShot({clip("a", 0.5f)}, PlayOrder::Random);
  AudioManager::PlaySoundEffect(shot.get(), nullptr);
  ASSERT_EQ(manager->audioSources.size(), 1u);
  EXPECT_EQ(poolNames(), (std::vector<std::string>{"One Shot Audio Source"}));
  AudioSource* first = manager->audioSources[0].get();
  EXPECT_FALSE(first->loop);
  EXPECT_FLOAT_EQ(first->volume, 1.0f);  // the effect's volume, not the template's

  // No time has passed since the first play, so its 0.5 s clip is still busy and each further play
  // has to add a source: 1, then 2, then 3.
  AudioManager::PlaySoundEffect(shot.get(), nullptr);
  AudioManager::PlaySoundEffect(shot.get(), nullptr);
  ASSERT_EQ(manager->audioSources.size(), 3u);
  // A source made while walking keeps its creation name until it plays.
  EXPECT_TRUE(std::all_of(manager->audioSources.begin(), manager->audioSources.end(), [](auto& s) { return s->isPlaying(); }));

  // 0.6 s outlasts the 0.5 s clips, so all three sources are idle. The next play must take index 0
  // and leave index 1 silent.
  run(0.6f);
  AudioManager::PlaySoundEffect(shot.get(), nullptr);
  EXPECT_EQ(manager->audioSources.size(), 3u);
  EXPECT_EQ(AudioManager::LastSource(), first);
  EXPECT_TRUE(first->isPlaying());
  EXPECT_FALSE(manager->audioSources[1]->isPlaying());
}

TEST_F(AudioTest, NewSourcesAreNamedByPoolSizeAndLoop) {
  AudioManager::AddNewAudioSourceToPool();
  AudioManager::AddNewAudioSourceToPool();
  // The number is the pool's size once the source has joined. Playing an effect later replaces the
  // name with one that has no number.
  EXPECT_EQ(poolNames(), (std::vector<std::string>{"Looping Audio Source: 1", "Looping Audio Source: 2"}));
  EXPECT_TRUE(manager->audioSources[1]->loop);
  EXPECT_FLOAT_EQ(manager->audioSources[1]->volume, 0.8f);
  auto looping = std::make_shared<LoopingSoundEffect>();
  looping->clips = {clip("loop", 1)};
  AudioManager::PlaySoundEffect(looping.get(), nullptr);
  EXPECT_EQ(poolNames()[0], "Looping Audio Source");
}

TEST_F(AudioTest, AnInOrderEffectPlayedThroughTheManagerSkipsEveryOtherClip) {
  auto a = clip("A", 1), b = clip("B", 1), c = clip("C", 1);
  auto shot = oneShot({a, b, c}, PlayOrder::InOrder);
  std::vector<std::string> played;
  for (int i = 0; i < 3; ++i) {
    AudioManager::PlaySoundEffect(shot.get(), nullptr);
    played.push_back(AudioManager::LastSource()->clip->name());
  }
  // Each play through the manager moves the index two places round the three clips: 0 to 2 (C), 2
  // to 4, which wraps to 1 (B), then 1 to 3, which wraps to 0 (A).
  EXPECT_EQ(played, (std::vector<std::string>{"C", "B", "A"}));
  EXPECT_EQ(shot->previousIndex, shot->playIndex);

  // Played directly, the order is plain: clip 1 first.
  auto direct = oneShot({a, b, c}, PlayOrder::InOrder);
  auto* s = engine->createObject("S")->addComponent<AudioSource>();
  direct->PlaySoundEffect(s);
  // A direct play moves the index only one place, from 0 to 1, which is B.
  EXPECT_EQ(s->clip, b);
  auto single = oneShot({a}, PlayOrder::InOrder);
  EXPECT_EQ(single->GetAudioClip(), a);
}

TEST_F(AudioTest, PitchVolumeAndOverriddenPitch) {
  auto shot = oneShot({clip("a", 1)}, PlayOrder::Random);
  shot->minPitch = 0.8f;
  shot->maxPitch = 1.6f;
  shot->minVolume = 0.2f;
  shot->maxVolume = 0.4f;
  auto* s = engine->createObject("S")->addComponent<AudioSource>();
  for (int i = 0; i < 20; ++i) {
    shot->PlaySoundEffect(s);
    EXPECT_GE(s->pitch, 0.8f);
    EXPECT_LE(s->pitch, 1.6f);
    EXPECT_GE(s->volume, 0.2f);
    EXPECT_LE(s->volume, 0.4f);
  }
  // The magnitude is clamped to 0..1 and then interpolated between the pitch bounds: 1.7 counts as
  // 1 and gives 1.6, -0.2 counts as 0 and gives 0.8, and 0.5 gives 0.8 + 0.5 x 0.8 = 1.2.
  for (auto [magnitude, pitch] : std::vector<std::pair<float, float>>{{1.7f, 1.6f}, {-0.2f, 0.8f}, {0.5f, 1.2f}}) {
    shot->OverridePitch(magnitude, s);
    EXPECT_FLOAT_EQ(s->pitch, pitch) << magnitude;
    EXPECT_FLOAT_EQ(shot->overridePitchValue, pitch);
  }
  // OverridePitch stores the value without switching the flag on. Once the flag is set, a play
  // uses the last stored value, 1.2, in place of a random pitch.
  EXPECT_FALSE(shot->overridePitch);
  shot->overridePitch = true;
  shot->PlaySoundEffect(s);
  EXPECT_FLOAT_EQ(s->pitch, 1.2f);
  // With no source, or with no clips to choose from, a play returns null.
  EXPECT_EQ(shot->PlaySoundEffect(nullptr), nullptr);
  EXPECT_EQ(oneShot({}, PlayOrder::Random)->PlaySoundEffect(s), nullptr);
}

TEST_F(AudioTest, ResettingTheLevelStopsEverySourceAndStopLoopingStopsTheLoop) {
  auto looping = std::make_shared<LoopingSoundEffect>();
  looping->clips = {clip("engine", 1)};
  auto shot = oneShot({clip("hit", 5)}, PlayOrder::Random);
  AudioManager::PlaySoundEffect(looping.get(), nullptr);
  AudioManager::PlaySoundEffect(shot.get(), nullptr);
  AudioManager::PlaySoundEffect(looping.get(), nullptr);
  // After 2 s the 1 s loop has wrapped and the 5 s hit is still sounding, so all three sources
  // remain busy.
  run(2);
  ASSERT_EQ(manager->audioSources.size(), 3u);
  EXPECT_TRUE(manager->audioSources[0]->isPlaying()) << "a loop keeps playing";

  // Sources 0 and 2 both play this effect, yet one stop call silences only the first of them in
  // pool order.
  AudioManager::StopLoopingSoundEffect(looping.get());
  EXPECT_FALSE(manager->audioSources[0]->isPlaying());
  EXPECT_TRUE(manager->audioSources[2]->isPlaying());

  // Raising the reset event reaches the manager without a direct call and ends loops and one-shots
  // alike.
  ZelGameManager::OnResetLevel.raise();
  for (auto& s : manager->audioSources) EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, WithoutAManagerOrClipsNothingPlays) {
  auto empty = oneShot({}, PlayOrder::Random);
  AudioManager::PlaySoundEffect(empty.get(), nullptr);
  // An effect without clips must not cost a pool source.
  EXPECT_TRUE(manager->audioSources.empty());
  // Once the manager is gone, the static calls do nothing and LastSource gives null.
  engine->destroyImmediately(&manager->object());
  auto shot = oneShot({clip("a", 1)}, PlayOrder::Random);
  AudioManager::PlaySoundEffect(shot.get(), nullptr);
  AudioManager::StopAllSfx();
  EXPECT_EQ(AudioManager::LastSource(), nullptr);
}

TEST_F(AudioTest, ADuplicateManagerLeavesTheFirstOneInCharge) {
  SceneObject* o = engine->createObject("Second");
  auto* second = o->addComponent<AudioManager>();
  second->SetupManager();
  run(kFrame);  // the duplicate's object goes at the end of the frame
  EXPECT_EQ(AudioManager::instance(), manager);
  auto shot = oneShot({clip("a", 1)}, PlayOrder::Random);
  // The play lands in the first manager's pool, which shows that the duplicate did not take over
  // the static calls.
  AudioManager::PlaySoundEffect(shot.get(), nullptr);
  EXPECT_EQ(manager->audioSources.size(), 1u);
}

TEST_F(AudioTest, EveryShippedEffectLoadsAndBrokenAssetsSayWhatIsWrong) {
  for (const char* name : {"EngineLoop", "HitEnemy", "Wreck", "TrafficWreck", "TrafficBump", "ObstacleKnock",
                           "CountdownTick", "LevelCompleted", "LevelFailed", "ButtonClick", "Coin", "StarBurst"}) {
    auto e = LoadSoundEffect(name);
    EXPECT_FALSE(e->clips.empty()) << name;
    EXPECT_LE(e->minPitch, e->maxPitch) << name;
  }
  // The effect's JSON kind decides which class is built, and a loop needs the looping one.
  EXPECT_NE(dynamic_cast<LoopingSoundEffect*>(LoadSoundEffect("EngineLoop").get()), nullptr);

  roadvex::testing::TempDir dir;
  std::filesystem::create_directories(dir.path() / "audio");
  dir.write("audio/Kind.json", R"({"kind": "Loud", "clips": []})");
  dir.write("audio/Clip.json", R"({"kind": "OneShot", "clips": ["../secret"]})");
  dir.write("audio/Gone.json", R"({"kind": "OneShot", "clips": ["nowhere"]})");
  dir.write("audio/Shape.json", R"({"kind": "OneShot", "clips": 3})");
  // The root moves to the temporary directory before both caches are cleared, so the loads below
  // read the broken files and not assets held from earlier.
  Resources::setRoot(dir.path());
  Resources::clearCache();
  ClearSoundEffectCache();
  // Each pair is an effect name and a fragment its error message must contain. No file is written
  // for "Missing", so that case covers an absent effect.
  for (auto [name, text] : std::vector<std::pair<std::string, std::string>>{
           {"Kind", "unknown kind"}, {"Clip", "not a plain file name"}, {"Gone", "nowhere"},
           {"Shape", "malformed"}, {"Missing", "missing"}}) {
    try {
      LoadSoundEffect(name);
      // Reached only if the load did not throw, which turns a silent success into a failure.
      ADD_FAILURE() << name << " loaded";
    } catch (const Failure& e) {
      EXPECT_NE(std::string(e.what()).find(text), std::string::npos) << e.what();
    }
  }
  // SetUp resets the root but not these caches, so they are emptied here to keep the temporary
  // assets out of later tests.
  Resources::clearCache();
  ClearSoundEffectCache();
}

}  // namespace
}  // namespace roadvex::testing_audio
