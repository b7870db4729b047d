#include <gtest/gtest.h>

#include "camera/camera_script.hpp"
#include "camera/steering_link.hpp"
#include "camera_fixture.hpp"
#include "platform/core/device.hpp"
#include "platform/render/camera.hpp"
#include "vehicles/car_steering_handler.hpp"

namespace Kelvaro::Roadvex::testing {
namespace {

using roadvex::platform::Camera;

class CameraScriptTest : public CameraSceneTest {};

TEST_F(CameraScriptTest, PlayerSetupPutsTheRigTenUnitsBehindTheCarLookingAtIt) {
  CameraScript& cam = addRig();
  FakeSteering& player = addCar("player", {5, 1, 20}, 90.0f);  // facing +x
  setup(player, CarType::Player);

  EXPECT_TRUE(near(cam.transform().position(), {-5, 1, 20}));
  EXPECT_TRUE(near(cam.transform().forward(), {1, 0, 0}));
  EXPECT_EQ(cam.playerBody.get(), player.Body.get());
  EXPECT_EQ(cam.steeringHandler, player.handler());
}

TEST_F(CameraScriptTest, EnemyAndTrafficSetupsLeaveTheRigAlone) {
  CameraScript& cam = addRig();
  cam.transform().setPosition({1, 2, 3});
  FakeSteering& enemy = addCar("enemy", {0, 0, 40});
  FakeSteering& traffic = addCar("traffic", {0, 0, 60});
  setup(enemy, CarType::Enemy);
  setup(traffic, CarType::NPC);

  EXPECT_EQ(cam.enemyBody.get(), enemy.Body.get());
  EXPECT_EQ(cam.playerBody.get(), nullptr);
  EXPECT_EQ(cam.steeringHandler, nullptr);
  EXPECT_TRUE(near(cam.transform().position(), {1, 2, 3}));
}

TEST_F(CameraScriptTest, AbsentHandlerOrMissingLinkGivesNoBodyAndTheRigStays) {
  CameraScript& cam = addRig();
  cam.transform().setPosition({1, 2, 3});
  ZelGameManager::PlayerCarSetup.raise(nullptr, CarType::Player);
  EXPECT_EQ(cam.playerBody.get(), nullptr);

  FakeSteering& player = addCar("player", {0, 0, 50});
  SteeringLink::Uninstall();
  setup(player, CarType::Player);
  EXPECT_EQ(cam.playerBody.get(), nullptr);
  runFrames(10);
  EXPECT_TRUE(near(cam.transform().position(), {1, 2, 3}));
}

TEST_F(CameraScriptTest, FollowingCoversFiftyFivePercentPerStepAndTurnsWithTheRoad) {
  struct Case {
    Vec3 roadForward;
    bool turns;
  } cases[] = {{{0.5f, 0.0f, 0.0f}, true}, {{0.35f, 0.2f, 0.35f}, true}, {{0.0f, 0.0f, 0.0f}, false},
               {{0.0f, 0.5f, 0.0f}, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.roadForward.x) + "," + ::testing::PrintToString(c.roadForward.z));
    CameraScript& cam = addRig();
    FakeSteering& player = addCar("player", {0, 0, 0});
    setup(player, CarType::Player);  // rig at (0, 0, -10) looking along +z
    player.roadForward = c.roadForward;
    player.Body->transform().setPosition({4, 0, 10});

    const Vec3 before = cam.transform().position();
    const Quat rotationBefore = cam.transform().rotation();
    const float stepsBefore = Time::fixedTime();
    while (Time::fixedTime() == stepsBefore) engine.runFrame(kFrame);  // exactly one physics step
    ASSERT_NEAR(Time::fixedTime() - stepsBefore, 0.02f, 1e-5f);

    EXPECT_TRUE(near(cam.transform().position(), CameraScript::Blend(before, {4, 0, 10}, 0.55f), 1e-5f));
    const Vec3 flat = Vec3{c.roadForward.x, 0, c.roadForward.z};
    const Quat expected = c.turns ? Quat::slerp(rotationBefore, Quat::lookRotation(flat), 0.02f * 2.0f) : rotationBefore;
    EXPECT_LT(Quat::angle(cam.transform().rotation(), expected), 0.01f);
    if (c.turns) {
      EXPECT_GT(Quat::angle(cam.transform().rotation(), rotationBefore), 0.5f);
    }
    engine.destroy(&cam.object());
    engine.destroy(&player.Body->object());
    runFrames(1);
  }
}

TEST_F(CameraScriptTest, FollowingSettlesOnTheCarAndTheRoadDirection) {
  CameraScript& cam = addRig();
  FakeSteering& player = addCar("player", {0, 0, 0});
  setup(player, CarType::Player);
  player.roadForward = {0.5f, 0, 0};
  player.Body->transform().setPosition({30, 0, 5});
  runUntilReal(5.0f);
  EXPECT_TRUE(near(cam.transform().position(), {30, 0, 5}, 1e-3f));
  EXPECT_LT(Vec3::angle(cam.transform().forward(), {1, 0, 0}), 1.0f);
}

TEST_F(CameraScriptTest, TakedownRunsSlowMotionInRealTimeThenLetsGoThenReturns) {
  CameraScript& cam = addRig();
  FakeSteering& player = addCar("player", {0, 0, 0});
  FakeSteering& enemy = addCar("enemy", {20, 2, 30});  // a wreck in the air
  setup(player, CarType::Player);
  setup(enemy, CarType::Enemy);
  runUntilReal(0.5f);

  const float caught = Time::realtimeSinceStartup();
  ZelGameManager::OnEnemyCaught.raise(enemy.Body.get());
  EXPECT_EQ(cam.state, CameraState::FollowEnemy);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.4f);
  EXPECT_FLOAT_EQ(cam.enemyCaughtTime, caught);

  // Swinging to the enemy: most of the way there, turning toward it and staying level.
  runUntilReal(caught + 1.5f);
  EXPECT_EQ(cam.state, CameraState::FollowEnemy);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.4f);
  EXPECT_LT(Vec3::distance(cam.transform().position(), {20, 2, 30}), 0.01f);
  EXPECT_GT(cam.transform().forward().x, 0.01f);
  EXPECT_NEAR(cam.transform().forward().y, 0.0f, 1e-4f);
  const float gameTimeAtSwing = Time::time();

  // 1.6 s of real time after the catch: normal speed, the wreck is let go.
  runUntilReal(caught + 1.65f);
  EXPECT_EQ(cam.state, CameraState::GameOver);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_LT(gameTimeAtSwing, caught + 0.4f * 1.5f + 0.1f);  // game time ran at 0.4 meanwhile

  // The wreck moves away; the rig drifts after it at 5 % per step.
  enemy.Body->transform().setPosition({20, 0, 60});
  const Vec3 before = cam.transform().position();
  const Quat turnedBefore = cam.transform().rotation();
  const float stepsBefore = Time::fixedTime();
  while (Time::fixedTime() == stepsBefore) engine.runFrame(kFrame);
  EXPECT_TRUE(near(cam.transform().position(), before * 0.95f + Vec3{20, 0, 60} * 0.05f, 1e-4f));
  EXPECT_LT(Quat::angle(cam.transform().rotation(), turnedBefore), 1e-3f);  // no turning now

  runUntilReal(caught + 5.9f);
  EXPECT_EQ(cam.state, CameraState::GameOver);
  runUntilReal(caught + 6.05f);
  EXPECT_EQ(cam.state, CameraState::FollowPlayer);
  // Back on the player: the rig closes in on the player's car again.
  runFrames(60);
  EXPECT_LT(Vec3::distance(cam.transform().position(), {0, 0, 0}), 0.01f);
}

TEST_F(CameraScriptTest, CatchOfAnotherBodyChangesNothingButNoBodyStartsTheTakedown) {
  CameraScript& cam = addRig();
  FakeSteering& enemy = addCar("enemy", {0, 0, 30});
  FakeSteering& traffic = addCar("traffic", {0, 0, 60});
  setup(enemy, CarType::Enemy);

  ZelGameManager::OnEnemyCaught.raise(traffic.Body.get());
  EXPECT_EQ(cam.state, CameraState::FollowPlayer);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);

  runFrames(3);
  ZelGameManager::OnEnemyCaught.raise(nullptr);
  EXPECT_EQ(cam.state, CameraState::FollowEnemy);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.4f);
  EXPECT_FLOAT_EQ(cam.enemyCaughtTime, Time::realtimeSinceStartup());
}

TEST_F(CameraScriptTest, WithoutAnEnemyBodyTheTakedownOnlyRunsItsTimers) {
  CameraScript& cam = addRig();
  cam.transform().setPosition({1, 2, 3});
  ZelGameManager::OnEnemyCaught.raise(nullptr);
  runUntilReal(1.7f);
  EXPECT_EQ(cam.state, CameraState::GameOver);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  runUntilReal(6.1f);
  EXPECT_EQ(cam.state, CameraState::FollowPlayer);
  EXPECT_TRUE(near(cam.transform().position(), {1, 2, 3}));
}

TEST_F(CameraScriptTest, TimeScaleResetElsewhereKeepsTheCameraOnTheEnemy) {
  CameraScript& cam = addRig();
  FakeSteering& enemy = addCar("enemy", {0, 0, 30});
  setup(enemy, CarType::Enemy);
  ZelGameManager::OnEnemyCaught.raise(enemy.Body.get());
  runUntilReal(0.5f);
  Time::setTimeScale(1.0f);
  runUntilReal(3.0f);
  EXPECT_EQ(cam.state, CameraState::FollowEnemy);
  enemy.Body->transform().setPosition({0, 0, 80});
  runFrames(3);
  EXPECT_LT(Vec3::distance(cam.transform().position(), {0, 0, 80}), 1.0f);
}

TEST_F(CameraScriptTest, CatchDuringGameOverRestartsTheSequence) {
  CameraScript& cam = addRig();
  FakeSteering& enemy = addCar("enemy", {0, 0, 30});
  setup(enemy, CarType::Enemy);
  ZelGameManager::OnEnemyCaught.raise(enemy.Body.get());
  runUntilReal(2.0f);
  ASSERT_EQ(cam.state, CameraState::GameOver);

  ZelGameManager::OnEnemyCaught.raise(enemy.Body.get());
  const float second = Time::realtimeSinceStartup();
  EXPECT_EQ(cam.state, CameraState::FollowEnemy);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.4f);
  runUntilReal(second + 1.5f);
  EXPECT_EQ(cam.state, CameraState::FollowEnemy);
  runUntilReal(second + 5.5f);  // past 6 s after the first catch, not after the second
  EXPECT_EQ(cam.state, CameraState::GameOver);
}

TEST_F(CameraScriptTest, PlayerSetupDuringGameOverMovesTheRigButFollowsOnlyAfterwards) {
  CameraScript& cam = addRig();
  FakeSteering& enemy = addCar("enemy", {0, 0, 30});
  setup(enemy, CarType::Enemy);
  ZelGameManager::OnEnemyCaught.raise(enemy.Body.get());
  runUntilReal(2.0f);
  ASSERT_EQ(cam.state, CameraState::GameOver);

  FakeSteering& player = addCar("player", {100, 0, 0});
  setup(player, CarType::Player);
  EXPECT_TRUE(near(cam.transform().position(), {100, 0, -10}));
  runFrames(6);
  // Still drifting toward the wreck, not closing in on the player.
  EXPECT_GT(Vec3::distance(cam.transform().position(), {100, 0, 0}), 10.0f);
  runUntilReal(6.05f);
  ASSERT_EQ(cam.state, CameraState::FollowPlayer);
  runFrames(60);
  EXPECT_LT(Vec3::distance(cam.transform().position(), {100, 0, 0}), 0.01f);
}

TEST_F(CameraScriptTest, DisablingMidTakedownRestoresNormalSpeedAndUnsubscribes) {
  CameraScript& cam = addRig();
  FakeSteering& enemy = addCar("enemy", {0, 0, 30});
  setup(enemy, CarType::Enemy);
  ZelGameManager::OnEnemyCaught.raise(enemy.Body.get());
  runFrames(5);
  cam.setEnabled(false);
  EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
  EXPECT_EQ(cam.state, CameraState::FollowEnemy);

  // No longer listening.
  cam.transform().setPosition({1, 2, 3});
  FakeSteering& player = addCar("player", {50, 0, 0});
  setup(player, CarType::Player);
  EXPECT_EQ(cam.playerBody.get(), nullptr);
  EXPECT_TRUE(near(cam.transform().position(), {1, 2, 3}));
}

TEST_F(CameraScriptTest, DisablingOutsideTheSlowMotionLeavesTheTimeScaleAlone) {
  CameraScript& cam = addRig();
  ZelGameManager::OnEnemyCaught.raise(nullptr);
  runUntilReal(1.7f);
  ASSERT_EQ(cam.state, CameraState::GameOver);
  Time::setTimeScale(0.7f);  // somebody else's slow motion
  cam.setEnabled(false);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.7f);
}

TEST_F(CameraScriptTest, ThePlayerCarGoingAwayLeavesTheRigWhereItIs) {
  CameraScript& cam = addRig();
  FakeSteering& player = addCar("player", {0, 0, 0});
  setup(player, CarType::Player);
  runFrames(30);
  const Vec3 at = cam.transform().position();
  engine.destroy(&player.Body->object());
  runFrames(30);
  EXPECT_EQ(cam.playerBody.get(), nullptr);
  EXPECT_TRUE(near(cam.transform().position(), at));
}

// The designer defaults frame a portrait screen: the player's car in the lower half, the road and
// an enemy 25-40 m ahead above it, all inside the picture.
TEST_F(CameraScriptTest, DefaultViewFramesThePlayerAndTheEnemyAheadOnAPortraitScreen) {
  roadvex::platform::Device::setScreenSize({540, 960});
  CameraScript& cam = addRig();
  Camera* view = cam.viewCamera.get();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->object().tag(), "MainCamera");
  EXPECT_TRUE(near(view->transform().localPosition(), cam.cameraOffset));
  EXPECT_FLOAT_EQ(view->fieldOfView, cam.fieldOfView);

  FakeSteering& player = addCar("player", {0, 0, 0});
  setup(player, CarType::Player);
  runUntilReal(3.0f);  // settled on the car
  ASSERT_TRUE(near(cam.transform().position(), {0, 0, 0}, 1e-3f));

  auto inView = [](const Vec3& v) { return v.x > 0.05f && v.x < 0.95f && v.y > 0.05f && v.y < 0.95f && v.z > 0; };
  const Vec3 carRoof = view->worldToViewportPoint({0, 1.4f, 0});
  const Vec3 carBottom = view->worldToViewportPoint({0, 0, -2.2f});
  EXPECT_TRUE(inView(carRoof));
  EXPECT_TRUE(inView(carBottom));
  EXPECT_LT(carRoof.y, 0.5f);
  for (float ahead : {25.0f, 40.0f}) {
    for (float side : {-4.5f, 4.5f}) {  // an enemy on the outer lanes of a 12 m road
      const Vec3 enemy = view->worldToViewportPoint({side, 0.7f, ahead});
      EXPECT_TRUE(inView(enemy)) << ahead << " " << side;
      EXPECT_GT(enemy.y, carRoof.y);
    }
  }
  // The road edges are in the picture a little ahead of the car.
  EXPECT_TRUE(inView(view->worldToViewportPoint({-6, 0, 20})));
  EXPECT_TRUE(inView(view->worldToViewportPoint({6, 0, 20})));
  // The horizon stays below the top of the screen, so the road ahead fills the picture.
  EXPECT_LT(view->worldToViewportPoint({0, 0, 400}).y, 0.95f);
}

// An enemy right behind the player's car lifts the camera over it, so that its body never covers
// the bottom of the screen; ahead of the car it leaves the camera where the designer put it.
TEST_F(CameraScriptTest, TheCameraRisesOverAnEnemyRightBehindThePlayer) {
  roadvex::platform::Device::setScreenSize({540, 960});
  CameraScript& cam = addRig();
  Camera* view = cam.viewCamera.get();
  FakeSteering& player = addCar("player", {0, 0, 0});
  FakeSteering& enemy = addCar("enemy", {0, 0, 30});
  setup(enemy, CarType::Enemy);
  setup(player, CarType::Player);
  player.roadForward = {0, 0, 0.5f};
  runUntilReal(2.0f);
  EXPECT_TRUE(near(view->transform().localPosition(), cam.cameraOffset, 1e-3f)) << "enemy ahead";

  enemy.Body->transform().setPosition({1.5f, 0, -5});
  const Vec3 roofBefore = view->worldToViewportPoint({1.5f, 1.4f, -5 + 2.2f});
  runUntilReal(4.0f);
  EXPECT_GT(cam.LookOver(), 0.95f);
  EXPECT_GT(view->transform().localPosition().y, cam.cameraOffset.y + 0.9f * cam.lookOverOffset.y);
  // The enemy's front (its nearest part to the player) drops to the bottom edge or out of view.
  const Vec3 roofAfter = view->worldToViewportPoint({1.5f, 1.4f, -5 + 2.2f});
  EXPECT_LT(roofAfter.y, roofBefore.y);
  EXPECT_LT(roofAfter.y, 0.12f);
  // The player's car stays in the picture.
  const Vec3 car = view->worldToViewportPoint({0, 1.4f, 0});
  EXPECT_GT(car.y, 0.05f);
  EXPECT_LT(car.y, 0.6f);

  enemy.Body->transform().setPosition({0, 0, 30});
  runUntilReal(7.0f);
  EXPECT_LT(cam.LookOver(), 0.01f);
}

// The readers in place from start-up take the game's CarSteeringHandler as it is.
TEST_F(CameraScriptTest, TheGamesSteeringHandlerIsReadWithoutWiring) {
  SteeringLink::InstallDefault();
  CameraScript& cam = addRig();
  SceneObject* car = engine.createObject("player");
  car->transform().setPosition({3, 0, 7});
  car->transform().setRotation(Quat::yaw(-90.0f));  // facing -x
  CarSteeringHandler handler;
  handler.Body = car->addComponent<Body>();
  handler.Body->setUseGravity(false);
  ZelGameManager::PlayerCarSetup.raise(&handler, CarType::Player);
  EXPECT_EQ(cam.playerBody.get(), handler.Body.get());
  EXPECT_TRUE(near(cam.transform().position(), {13, 0, 7}));
  // Off the road (no road direction yet) the rig keeps its rotation while it follows.
  const Quat before = cam.transform().rotation();
  runFrames(6);
  EXPECT_LT(Quat::angle(cam.transform().rotation(), before), 1e-3f);
  EXPECT_LT(Vec3::distance(cam.transform().position(), {3, 0, 7}), 1.0f);
}

}  // namespace
}  // namespace Kelvaro::Roadvex::testing
