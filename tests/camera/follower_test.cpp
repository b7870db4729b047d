/*
 * Places camera followers in an engine scene and checks where they stand once frames have run. The
 * usual path is to create a target or a car, give the follower its offsets, advance the scene with
 * runFrames and compare positions. Followers move only while frames run, so a change to a target
 * shows after the next frame and not before. The last test needs no frames: it checks how
 * SteeringLink reads a body and a road direction through an installed steering type.
 */
#include <gtest/gtest.h>

#include "camera/camera_follower.hpp"
#include "camera/follow_script.hpp"
#include "camera_fixture.hpp"

namespace Kelvaro::Roadvex::testing {
namespace {

class FollowerTest : public CameraSceneTest {
 protected:
  // The follower is configured before it wakes, the way a scene sets it up.
  CameraFollower& addFollower(Vec3 at, Vec3 offsets, roadvex::platform::Transform* target = nullptr) {
    // The scope lasts until the return, so the offsets and the target are in place when it closes.
    Engine::ConstructionScope scope(engine);
    SceneObject* o = engine.createObject("follower");
    o->transform().setPosition(at);
    auto* f = o->addComponent<CameraFollower>();
    f->xOffset = offsets.x;
    f->yOffset = offsets.y;
    f->zOffset = offsets.z;
    f->followTarget = target;
    return *f;
  }
};

TEST_F(FollowerTest, TargetSetOnTheComponentIsFollowedWithItsOffset) {
  SceneObject* target = engine.createObject("target");
  target->transform().setPosition({3, 1, 7});
  CameraFollower& f = addFollower({0, 0, 0}, {0, 10, -2}, &target->transform());
  runFrames(1);
  EXPECT_TRUE(near(f.transform().position(), {3, 11, 5}));
  target->transform().setPosition({-4, 0, 50});
  runFrames(1);
  EXPECT_TRUE(near(f.transform().position(), {-4, 10, 48}));  // pinned, no smoothing
  EXPECT_TRUE(near(f.targetPos, {-4, 10, 48}));
}

TEST_F(FollowerTest, FollowerWithoutTargetTakesThePlayerCarWithZeroOffset) {
  // The offset given here must be dropped once the player's car is taken: the car at {2, 0, 4} is
  // expected at exactly that point, not at {2, 10, 2}.
  CameraFollower& f = addFollower({9, 9, 9}, {0, 10, -2});
  runFrames(1);
  EXPECT_TRUE(near(f.transform().position(), {9, 9, 9}));  // nothing to follow yet

  // Enemy and traffic cars are set up first, to show that the type decides and not the order of
  // arrival.
  FakeSteering& enemy = addCar("enemy", {50, 0, 50});
  setup(enemy, CarType::Enemy);
  FakeSteering& traffic = addCar("traffic", {60, 0, 60});
  setup(traffic, CarType::NPC);
  runFrames(1);
  EXPECT_TRUE(near(f.transform().position(), {9, 9, 9}));

  FakeSteering& player = addCar("player", {2, 0, 4});
  setup(player, CarType::Player);
  runFrames(1);
  EXPECT_TRUE(near(f.transform().position(), {2, 0, 4}));
}

TEST_F(FollowerTest, AxesSwitchedOffKeepTheFollowersOwnCoordinate) {
  struct Case {
    bool x, y, z;
    Vec3 expected;
  } cases[] = {
      {true, false, true, {10, 5, 30}},    // a shadow catcher keeps its height
      {false, true, true, {1, 20, 30}},
      {true, true, false, {10, 20, 3}},
      {false, false, false, {1, 5, 3}},
  };
  SceneObject* target = engine.createObject("target");
  target->transform().setPosition({10, 20, 30});
  for (const Case& c : cases) {
    // With a zero offset each coordinate is either the target's (10, 20, 30) or the follower's own
    // (1, 5, 3), so one look at a wrong result tells which axis failed.
    CameraFollower& f = addFollower({1, 5, 3}, {0, 0, 0}, &target->transform());
    f.useXAxis = c.x;
    f.useYAxis = c.y;
    f.useZAxis = c.z;
    runFrames(1);
    EXPECT_TRUE(near(f.transform().position(), c.expected)) << c.x << c.y << c.z;
    // Each case starts with a new follower, so the last one goes before the next is added.
    engine.destroy(&f.object());
  }
}

TEST_F(FollowerTest, AssignTargetTakesTheOffsetAndPlayerSetupKeepsIt) {
  CameraFollower& f = addFollower({0, 0, 0}, {0, 0, 0});
  SceneObject* target = engine.createObject("target");
  target->transform().setPosition({1, 2, 3});
  // The follower was created with zero offsets. Expecting {2, 17, -2} from a target at {1, 2, 3}
  // means that AssignTarget picks up the fields as they are at the call.
  f.xOffset = 1;
  f.yOffset = 15;
  f.zOffset = -5;
  f.AssignTarget(&target->transform());
  runFrames(1);
  EXPECT_TRUE(near(f.transform().position(), {2, 17, -2}));

  // The player's car replaces the target; the offset stays what it was.
  f.yOffset = 99;
  FakeSteering& player = addCar("player", {40, 0, 0});
  setup(player, CarType::Player);
  runFrames(1);
  // The 99 written after AssignTarget has no effect: {40, 0, 0} plus the offset taken earlier, {1,
  // 15, -5}, gives this point.
  EXPECT_TRUE(near(f.transform().position(), {41, 15, -5}));
}

TEST_F(FollowerTest, FollowersStayPutWhenTheirTargetIsDestroyed) {
  SceneObject* target = engine.createObject("target");
  target->transform().setPosition({3, 0, 3});
  CameraFollower& f = addFollower({0, 0, 0}, {0, 1, 0}, &target->transform());
  auto* simple = engine.createObject("simple")->addComponent<FollowScript>();
  simple->target = &target->transform();
  runFrames(1);
  engine.destroy(target);
  // Several frames run with the target gone, so both followers have to cope with a dead target on
  // every update, not just on the first.
  runFrames(3);
  // Nothing in the test clears followTarget; it has to read as empty by itself once the object is
  // destroyed.
  EXPECT_FALSE(f.followTarget);
  EXPECT_TRUE(near(f.transform().position(), {3, 1, 3}));
  EXPECT_TRUE(near(simple->transform().position(), {3, 0, 3}));
}

TEST_F(FollowerTest, FollowScriptMovesOntoItsTargetEveryFrame) {
  SceneObject* target = engine.createObject("target");
  auto* simple = engine.createObject("simple")->addComponent<FollowScript>();
  simple->transform().setPosition({7, 7, 7});
  runFrames(1);
  EXPECT_TRUE(near(simple->transform().position(), {7, 7, 7}));  // no target: stays
  simple->target = &target->transform();
  for (Vec3 p : {Vec3{1, 2, 3}, Vec3{-5, 0, 12}}) {
    target->transform().setPosition(p);
    runFrames(1);
    EXPECT_TRUE(near(simple->transform().position(), p));
  }
}

TEST_F(FollowerTest, SteeringLinkReadsBodyPointersAndReferences) {
  struct RawBodySteering {
    roadvex::platform::Body* Body = nullptr;
    Vec3 GetCurrentRoadForward() const { return {0.5f, 0, 0}; }
  };
  SceneObject* o = engine.createObject("car");
  RawBodySteering raw{o->addComponent<Body>()};
  SteeringLink::Install<RawBodySteering>();
  // The handle says nothing about the type behind it, so the installed type must be the real type
  // of the object passed here.
  auto* h = reinterpret_cast<CarSteeringHandler*>(&raw);
  EXPECT_EQ(SteeringLink::BodyOf(h), raw.Body);
  EXPECT_TRUE(near(SteeringLink::RoadForwardOf(h), {0.5f, 0, 0}));
  EXPECT_EQ(SteeringLink::BodyOf(nullptr), nullptr);
  EXPECT_TRUE(near(SteeringLink::RoadForwardOf(nullptr), {0, 0, 0}));
  // The link is set through static calls and would outlast this test. Once it is removed, even a
  // valid handle gives no body.
  SteeringLink::Uninstall();
  EXPECT_EQ(SteeringLink::BodyOf(h), nullptr);
}

}  // namespace
}  // namespace Kelvaro::Roadvex::testing
