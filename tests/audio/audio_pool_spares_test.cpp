// The sources the set-up prepares for the pool: growing into them creates nothing, and past them
// the pool grows just as it did without them.
#include "audio_fixture.hpp"
#include "platform/core/allocation_counter.hpp"

namespace roadvex::testing_audio {
namespace {

constexpr std::size_t kReserved = AudioManager::kReservedSources;

std::vector<SceneObject*> children(SceneObject& o) {
  std::vector<SceneObject*> out;
  for (Transform* t : o.transform().children()) out.push_back(&t->object());
  return out;
}

TEST_F(AudioTest, SparesWaitInactiveOutsideThePoolAndGrowItWithoutAllocating) {
  EXPECT_TRUE(manager->audioSources.empty());
  ASSERT_EQ(manager->spareSourceCount(), kReserved);
  std::size_t inactive = 0;
  for (SceneObject* o : children(manager->object()))
    if (!o->activeSelf()) ++inactive;
  EXPECT_EQ(inactive, kReserved);
  EXPECT_EQ(engine->findObject("Looping Audio Source: 1"), nullptr);  // lookups see only active objects

  // Every play finds every source busy: the pool grows by one each time, from the spares.
  auto shot = std::make_shared<OneShotSoundEffect>();
  shot->clips = {clip("hit", 5)};
  AudioManager::PlaySoundEffect(shot.get(), nullptr);  // the event's and the first play's own storage
  const std::uint64_t before = AllocationCounter::count();
  for (std::size_t i = 1; i < kReserved; ++i) AudioManager::PlaySoundEffect(shot.get(), nullptr);
  EXPECT_EQ(AllocationCounter::count(), before);
  ASSERT_EQ(manager->audioSources.size(), kReserved);
  EXPECT_EQ(manager->spareSourceCount(), 0u);
  for (auto& s : manager->audioSources) {
    EXPECT_TRUE(s->isPlaying());
    EXPECT_TRUE(s->object().activeInHierarchy());
    EXPECT_EQ(s->object().name(), "One Shot Audio Source");
    EXPECT_EQ(s->transform().parent(), &manager->transform());
  }
}

TEST_F(AudioTest, PastTheSparesThePoolGrowsAsBeforeAndKeepsItsOrder) {
  std::vector<AudioSource*> added;
  for (std::size_t i = 0; i < kReserved + 3; ++i) {
    AudioManager::AddNewAudioSourceToPool();
    added.push_back(manager->audioSources.back().get());
  }
  ASSERT_EQ(manager->audioSources.size(), kReserved + 3);
  EXPECT_EQ(manager->spareSourceCount(), 0u);
  for (std::size_t i = 0; i < added.size(); ++i) {
    AudioSource* s = manager->audioSources[i].get();
    EXPECT_EQ(s, added[i]);
    EXPECT_EQ(s->object().name(), "Looping Audio Source: " + std::to_string(i + 1));
    EXPECT_TRUE(s->loop);
    EXPECT_FALSE(s->playOnAwake);
    EXPECT_FLOAT_EQ(s->volume, 0.8f);  // copied from the template when it joins
    EXPECT_TRUE(s->object().activeSelf());
    EXPECT_EQ(s->transform().parent(), &manager->transform());
  }

  // A play still takes the first idle source in creation order.
  auto shot = std::make_shared<OneShotSoundEffect>();
  shot->clips = {clip("hit", 1)};
  for (int i = 0; i < 2; ++i) AudioManager::PlaySoundEffect(shot.get(), nullptr);
  EXPECT_EQ(AudioManager::LastSource(), added[1]);
  EXPECT_EQ(manager->audioSources.size(), kReserved + 3);
}

// A spare someone destroyed is passed over; one prepared for a place the pool has since filled by
// other means is renamed for the place it takes.
TEST_F(AudioTest, ALostSpareIsSkippedAndAMisnamedOneRenamed) {
  SceneObject* first = nullptr;
  for (SceneObject* o : children(manager->object()))
    if (o->name() == "Looping Audio Source: 1") first = o;
  ASSERT_NE(first, nullptr);
  engine->destroyImmediately(first);
  for (const char* name : {"Outsider A", "Outsider B"})
    manager->audioSources.emplace_back(engine->createObject(name, &manager->transform())->addComponent<AudioSource>());

  AudioManager::AddNewAudioSourceToPool();
  ASSERT_EQ(manager->audioSources.size(), 3u);
  AudioSource* joined = manager->audioSources[2].get();
  EXPECT_EQ(joined->object().name(), "Looping Audio Source: 3");  // prepared as place 2
  EXPECT_TRUE(joined->object().activeSelf());
  EXPECT_EQ(manager->spareSourceCount(), kReserved - 2);
}

}  // namespace
}  // namespace roadvex::testing_audio
