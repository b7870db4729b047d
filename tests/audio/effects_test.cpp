/*
 * Exercises particle effects and the bursts of stars shown on the UI. The first fixture supplies
 * an engine with a fixed random seed, which is enough for the effect manager's keyed particle
 * systems; the second adds a game manager, a canvas and a star party. Star tests call Show, read
 * the stars it creates at once, and run frames when they need movement or expiry. Time scale is
 * global, so the pause test relies on TearDown to restore it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "audio/audio_scene.hpp"
#include "audio/effect_manager.hpp"
#include "leaderboard/leader_board_script.hpp"
#include "audio/star_particle.hpp"
#include "audio/star_party.hpp"
#include "game/zel_game_manager.hpp"
#include "game/zel_random.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"
#include "support/temp_dir.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/core/transform.hpp"
#include "platform/ui/ui.hpp"

namespace {
using namespace roadvex::platform;
using namespace Kelvaro::Roadvex;
constexpr float kFrame = 1.0f / 60.0f;

class EffectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::reset();
    // A fixed seed makes the random positions, directions and speeds repeat on each run.
    ZelRandom::SetSeed(12345);
    engine = std::make_unique<Engine>();
  }
  void TearDown() override {
    // A test may leave time stopped, and the scale outlives the engine, so it is put back for
    // whatever runs next.
    Time::setTimeScale(1);
    engine->shutdown();
    engine.reset();
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine->runFrame(kFrame);
  }
  std::unique_ptr<Engine> engine;
};

TEST_F(EffectsTest, TheEffectManagerKeysItsParticleSystemsByChildOrderAndMovesThemToEachEmission) {
  SceneObject* o = engine->createObject("EffectManager");
  auto* manager = o->addComponent<EffectManager>();
  // This child comes before the real systems but has no particle system. It must not use up a key,
  // or Splash and the rest would all shift by one.
  engine->createObject("NotASystem", &o->transform());
  BuildPartyEffectSystems(o->transform());
  manager->SetupManager();
  ASSERT_EQ(manager->_particleSystems.size(), 5u);
  EXPECT_EQ(manager->_particleSystems[PartyEffect::Splash]->object().name(), "Splash");
  EXPECT_EQ(manager->_particleSystems[PartyEffect::EnemyHit]->object().name(), "EnemyHit");

  ParticleSystem* metal = manager->_particleSystems[PartyEffect::Metal].get();
  EffectManager::PlayPartyAtPos(PartyEffect::Metal, {3, 1, -7}, 12, Quat::euler(-90, 0, 0));
  // No frame has run yet, so the particles exist as soon as the call returns and still sit at the
  // emission point.
  EXPECT_EQ(metal->particleCount(), 12);
  EXPECT_NEAR((metal->transform().position() - Vec3{3, 1, -7}).length(), 0, 1e-5f);
  for (const Particle& p : metal->particles()) EXPECT_LT((p.position - Vec3{3, 1, -7}).length(), 0.01f);

  auto quad = std::make_shared<MeshData>();
  // A flat square reaching 1 unit each way from its centre. Placed at x = 10, it can emit only
  // between x = 9 and x = 11, which the check below allows with 0.01 to spare.
  quad->vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
  quad->triangles() = {0, 2, 1, 0, 3, 2};
  quad->recalculateNormals();
  SceneObject* at = engine->createObject("At");
  at->transform().setPosition({10, 0, 0});
  EffectManager::PlayPartyAtMesh(PartyEffect::Pick, at->transform(), 8, quad);
  ParticleSystem* pick = manager->_particleSystems[PartyEffect::Pick].get();
  EXPECT_EQ(pick->shape, EmissionShape::Mesh);
  EXPECT_EQ(pick->particleCount(), 8);
  for (const Particle& p : pick->particles()) EXPECT_NEAR(p.position.x, 10, 1.01f);

  EXPECT_THROW(manager->SetupManager(), Failure) << "a second set-up meets the keys already entered";
  engine->destroyImmediately(o);
  EffectManager::PlayPartyAtPos(PartyEffect::Poof, {}, 5, Quat{});  // no manager: ignored
}

class StarPartyTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    // The qualified name runs the SingletonManager version directly, bypassing any override in
    // ZelGameManager. The instance has to exist, because Show creates no stars without it.
    engine->createObject("GameManager")->addComponent<ZelGameManager>()->SingletonManager<ZelGameManager>::SetupManager();
    Ui::createCanvas(*engine, "Canvas", {1000, 1000});
    canvas = engine->findObject("Canvas");
    UiRect* rect = Ui::createWidget("Rect", canvas->transform());
    // A 200 by 200 rectangle has its edges 100 from the centre and a perimeter of 800, the figures
    // the edge test relies on.
    rect->setSizeDelta({200, 200});
    party = Ui::createWidget("Party", canvas->transform())->object().addComponent<StarParty>();
    party->partyTRN.reset(rect);
    frames(1);
  }
  std::vector<StarParticle*> stars() const { return engine->findComponents<StarParticle>(); }
  SceneObject* canvas = nullptr;
  StarParty* party = nullptr;
};

TEST_F(StarPartyTest, TwentyStarsStartFiveOnEachEdgeClockwiseFromTheTopLeft) {
  party->Show();
  auto s = stars();
  ASSERT_EQ(s.size(), 20u);
  const Vec3 c = party->partyTRN->transform().position();
  for (int i = 0; i < 20; ++i) {
    Vec3 d = s[static_cast<std::size_t>(i)]->pos - c;
    const int edge = i / 5;  // top, right, bottom, left
    // Each star may run up to a tenth of the perimeter (80) past its share, round the next corner.
    auto onEdge = [&](int e) {
      switch (e % 4) {
        case 0: return std::fabs(d.y - 100) < 0.01f;
        case 1: return std::fabs(d.x - 100) < 0.01f;
        case 2: return std::fabs(d.y + 100) < 0.01f;
        default: return std::fabs(d.x + 100) < 0.01f;
      }
    };
    // With 800 / 20 = 40 units per star, star 4 has its share from 160 along the top edge. Up to
    // 80 more can take it to 240, which is 40 down the right edge, so the next edge is accepted
    // too. For stars 15 to 19 the next edge is 4, which wraps to the top.
    EXPECT_TRUE(onEdge(edge) || onEdge(edge + 1)) << "star " << i << " at " << d.x << "," << d.y;
    EXPECT_GT(s[static_cast<std::size_t>(i)]->move.length(), 0);
  }
}

TEST_F(StarPartyTest, OnlyUpStarsNeverStartDownwardAndShowTwoDoublesScaleAndSpeed) {
  party->particlePrefab = [](Transform& parent) {
    SceneObject* o = StarParty::DefaultStar(parent);
    // Set while the star is being made, so the flag is already in place when Show picks its
    // direction.
    o->getComponent<StarParticle>()->onlyUp = true;
    return o;
  };
  party->maxSpeed = 1;
  // The argument scales both the party and the speed bound: with maxSpeed 1, speeds may reach 2
  // while the lower limit checked stays at 0.5.
  party->Show(2);
  EXPECT_FLOAT_EQ(party->transform().localScale().x, 2);
  EXPECT_FLOAT_EQ(party->size, 2);
  float fastest = 0;
  for (StarParticle* s : stars()) {
    EXPECT_GE(s->move.y, 0);
    EXPECT_GE(s->speed, 0.5f - 1e-5f);
    EXPECT_LE(s->speed, 2.0f + 1e-5f);
    fastest = std::max(fastest, s->speed);
  }
  EXPECT_GT(fastest, 1.0f) << "the speed bound is doubled";
}

TEST_F(StarPartyTest, DuringAPauseStarsFlyAtFullSizeAndShrinkOnceTimeRuns) {
  // Stopped before Show, so the stars live their first 30 frames with no scaled time passing. They
  // must still move, while their shrinking waits for the scale to return to 1.
  Time::setTimeScale(0);
  party->Show();
  auto s = stars();
  ASSERT_FALSE(s.empty());
  StarParticle* star = s[0];
  const Vec3 start = star->pos;
  frames(30);
  EXPECT_GT((star->pos - start).length(), 1.0f);
  EXPECT_LT((star->rectTRN->transform().position() - star->pos).length(), 0.01f) << "the picture follows";
  EXPECT_FLOAT_EQ(star->star->transform().localScale().x, 1.0f) << "the shrink's first step sets full size";
  Time::setTimeScale(1);
  frames(10);
  EXPECT_LT(star->star->transform().localScale().x, 1.0f);
  // 240 frames are 4 s, longer than the longest life of 3 s.
  frames(60 * 4);
  EXPECT_TRUE(stars().empty()) << "every star is gone after 3 x its speed (at most 3 s)";
}

TEST_F(StarPartyTest, ALeaderboardClimbEndsInABurstAfterItsOwnCall) {
  Resources::setRoot(roadvex::testing::sourceDir() / "assets");
  UiRect* panel = Ui::createWidget("Board", canvas->transform());
  auto* board = panel->object().addComponent<LeaderBoardScript>();
  int before = 0;
  // Assigned before the wiring, which wraps the existing callback: one call must run this counter
  // and then start the 20 stars.
  board->starParty = [&before] { ++before; };
  WireLeaderboardBursts(*engine);
  ASSERT_TRUE(board->starParty);
  board->starParty();
  EXPECT_EQ(before, 1);
  EXPECT_EQ(stars().size(), 20u);
}

TEST_F(StarPartyTest, WithoutAGameManagerThereIsNoBurst) {
  // Only the game manager is removed; the party and its rectangle remain, so the missing instance
  // alone is what stops the burst.
  engine->destroyImmediately(&ZelGameManager::Instance()->object());
  party->Show();
  EXPECT_TRUE(stars().empty());
}

}  // namespace
