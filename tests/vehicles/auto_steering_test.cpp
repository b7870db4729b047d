/*
 * Drives cars that carry just the auto-steering handler and checks the start, input and stop
 * events it publishes. Two behaviours are covered: avoiding something found ahead, which sends an
 * input on each step, and random weaving, which sends one input per episode. A test builds a car
 * with AutoCar, lets an Episode listen on its bus, places obstacles and advances the world in
 * steps of 0.02 s. Avoiding() switches weaving off in practice, so the two can be tested apart or
 * mixed on purpose.
 */
#include <string>
#include <vector>

#include "platform/physics/box_collider.hpp"
#include "vehicle_fixture.hpp"
#include "vehicles/car_auto_steering.hpp"

namespace vehicles_test {
namespace {

// Keeps one ordered list of event names, so the tests can check sequence as well as number, and
// the input amounts beside it. The bus is given this object's address, so an Episode must stay in
// place while its car publishes.
struct Episode {
  std::vector<std::string> events;
  std::vector<float> amounts;
  // Negative means that no start has been seen; later starts leave the first time untouched.
  float firstStart = -1;
  void OnState(const MovementStateChangedEvent& e) {
    events.push_back(e.StartedMoving() ? "start" : "stop");
    if (e.StartedMoving() && firstStart < 0) firstStart = Time::time();
  }
  void OnInput(const MoveInputEvent& e) {
    events.push_back("input");
    amounts.push_back(e.MoveInput());
  }
  void Listen(CarEvents& bus) {
    bus.Subscribe<&Episode::OnState>(this);
    bus.Subscribe<&Episode::OnInput>(this);
  }
};

class AutoSteeringTest : public VehicleWorld {
 protected:
  // The settings go into the vehicle before Build, because the handlers receive their values
  // during the build. Gravity is off so that the car keeps its height while the steps run.
  Car* AutoCar(const Vec3& at, CarAutoSteering::Settings s) {
    if (!manager) manager = NewCarManager();
    auto vehicle = Vehicle({"CarAutoSteering"});
    vehicle->AutoSteeringSettings = s;
    Car* car = Build(manager, vehicle, CarType::NPC, at);
    car->Body->setUseGravity(false);
    return car;
  }
  static CarAutoSteering::Settings Avoiding() {
    CarAutoSteering::Settings s;
    s.collisionDistance = 20;
    s.minSteeringForce = 0.5f;
    s.maxSteeringForce = 2.0f;
    s.raySpacing = 1.0f;
    // The mask holds the one layer that Obstacle() puts its boxes on; a box on another layer would
    // go unseen.
    s.carLayerMask = 1u << kTrafficCarLayer;
    s.minRandomSteeringDelay = s.maxRandomSteeringDelay = 100;  // no weaving
    return s;
  }
  SceneObject* Obstacle(const Vec3& at) {
    SceneObject* o = engine.createObject("Obstacle");
    o->setLayer(kTrafficCarLayer);
    o->transform().setPosition(at);
    o->addComponent<roadvex::platform::BoxCollider>();
    return o;
  }
  CarManager* manager = nullptr;
};

TEST_F(AutoSteeringTest, TheNearestHitDecidesTheSideByWorldX) {
  // The car stands at x = 10, so the hits at x = 8 and x = 12 are both on the positive side of the
  // world. The signs come out right only if a hit is compared with the car's own x and not with
  // zero. The far obstacle lies on the opposite side in both cases, so choosing the wrong hit
  // would flip the sign.
  const struct {
    Vec3 nearObstacle, farObstacle;
    float sign;
  } cases[] = {
      {Vec3{12, 0.5f, 15}, Vec3{8, 0.5f, 25}, -1.0f},  // hit right of the car: steer left
      {Vec3{8, 0.5f, 15}, Vec3{12, 0.5f, 25}, 1.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sign);
    Car* car = AutoCar(Vec3{10, 0.5f, 10}, Avoiding());
    Episode log;
    log.Listen(*car->Events());
    SceneObject* a = Obstacle(c.nearObstacle);
    SceneObject* b = Obstacle(c.farObstacle);
    Steps(3);
    ASSERT_GE(log.events.size(), 2u);
    EXPECT_EQ(log.events[0], "start");
    EXPECT_EQ(log.amounts.size(), 3u);  // every step while something is in front
    for (float amount : log.amounts) {
      EXPECT_EQ(amount > 0 ? 1.0f : -1.0f, c.sign);
      EXPECT_GE(std::abs(amount), 0.5f);
      EXPECT_LE(std::abs(amount), 2.0f);
    }
    EXPECT_TRUE(HandlersOf<CarAutoSteering>(*car)[0]->IsAvoidingCar());

    engine.destroy(a);
    engine.destroy(b);
    Steps(2);
    EXPECT_EQ(log.events.back(), "stop");
    EXPECT_FALSE(HandlersOf<CarAutoSteering>(*car)[0]->IsAvoidingCar());
    // The next case puts its car on the same spot, so this one has to be gone first.
    engine.destroy(&car->object());
    Steps(1);
  }
}

TEST_F(AutoSteeringTest, TheAmountGrowsWithTheDistanceOfTheNearestHit) {
  Episode nearLog, farLog;
  Car* nearCar = AutoCar(Vec3{10, 0.5f, 10}, Avoiding());
  nearLog.Listen(*nearCar->Events());
  // This obstacle is 4 units ahead of its car and the other pair's is 15 ahead. The pairs stand
  // 100 units apart, well beyond the sweep distance of 20, so neither car sees the other's
  // obstacle.
  Obstacle(Vec3{12, 0.5f, 14});
  Car* farCar = AutoCar(Vec3{10, 0.5f, 110}, Avoiding());
  farLog.Listen(*farCar->Events());
  Obstacle(Vec3{12, 0.5f, 125});
  Steps(1);
  ASSERT_EQ(nearLog.amounts.size(), 1u);
  ASSERT_EQ(farLog.amounts.size(), 1u);
  // Farther hits steer harder: closer to −maxSteeringForce.
  EXPECT_LT(farLog.amounts[0], nearLog.amounts[0]);
  EXPECT_LT(nearLog.amounts[0], -0.5f);
}

TEST_F(AutoSteeringTest, TheSweepsFollowTheCarWheneverItsPlacementChanges) {
  CarAutoSteering::Settings s = Avoiding();
  s.rayOriginOffset = 2.0f;
  Car* car = AutoCar(Vec3{10, 0.5f, 10}, s);
  CarAutoSteering& steering = *HandlersOf<CarAutoSteering>(*car)[0];
  roadvex::platform::Transform& t = car->transform();
  auto forecast = [&] {
    roadvex::platform::SweepRequest r;
    EXPECT_TRUE(steering.forecastSweeps(r));
    return r;
  };
  // Derives the three lanes from the transform as it is now, in the order left, middle, right. At
  // (10, 0.5, 10) facing +z, with spacing 1 and offset 2, they start at x = 9, 10 and 11 with z =
  // 12. Lanes kept from an earlier placement would fail the exact comparison.
  auto expectLanes = [&](const roadvex::platform::SweepRequest& r) {
    const Vec3 f = t.forward(), right = t.right(), p = t.position();
    ASSERT_EQ(r.centerCount, 3);
    EXPECT_EQ(r.direction, f);
    EXPECT_EQ(r.centers[0], p - right + f * 2.0f);
    EXPECT_EQ(r.centers[1], p + f * 2.0f);
    EXPECT_EQ(r.centers[2], p + right + f * 2.0f);
  };
  expectLanes(forecast());
  expectLanes(forecast());  // the same placement: the same lanes
  t.setPosition(Vec3{14, 0.5f, 30});
  expectLanes(forecast());
  t.setRotation(roadvex::platform::Quat::euler(0.0f, 90.0f, 0.0f));
  expectLanes(forecast());
  // A car ahead of the new placement only: the step's sweeps see it.
  Episode log;
  log.Listen(*car->Events());
  // After the turn the car at (14, 0.5, 30) faces +x, so this obstacle is 10 units ahead. It is
  // not ahead of the first placement, and a stale sweep would miss it.
  Obstacle(Vec3{24, 0.5f, 30});
  steering.CheckForVehicles();
  EXPECT_TRUE(steering.HitDetected());
}

TEST_F(AutoSteeringTest, WeavingStartsAfterTheRandomDelayAndSteersTowardTheMidline) {
  for (float x : {-5.0f, 5.0f}) {
    SCOPED_TRACE(x);
    CarAutoSteering::Settings s;  // default delays
    s.minSteeringForce = s.maxSteeringForce = 1.0f;
    const float t0 = Time::time();
    // z becomes 100 for the first car and 500 for the second, which keeps them far apart although
    // the first is still in the scene.
    Car* car = AutoCar(Vec3{x, 0.5f, 300 + x * 40}, s);
    Episode log;
    log.Listen(*car->Events());
    Steps(110);
    ASSERT_GE(log.events.size(), 3u);
    EXPECT_EQ(log.events[0], "start");
    EXPECT_EQ(log.events[1], "input");
    EXPECT_EQ(log.events[2], "stop");
    EXPECT_GE(log.firstStart - t0, 0.25f);
    // A start can happen only on a step, so it may come up to one step of 0.02 s after the longest
    // delay.
    EXPECT_LE(log.firstStart - t0, 2.0f + 0.02f);
    // Left of the midline the point ahead lies to the right: a positive amount.
    EXPECT_FLOAT_EQ(log.amounts[0], x < 0 ? 1.0f : -1.0f);
    auto* h = HandlersOf<CarAutoSteering>(*car)[0];
    EXPECT_GE(h->RandomSteeringTime(), 0.2f);
    EXPECT_LE(h->RandomSteeringTime(), 0.6f);
  }
}

TEST_F(AutoSteeringTest, WeavingAndAvoidingExcludeEachOther) {
  CarAutoSteering::Settings s = Avoiding();
  s.minRandomSteeringDelay = s.maxRandomSteeringDelay = 0.3f;
  s.minRandomSteeringTime = s.maxRandomSteeringTime = 1.0f;
  Car* car = AutoCar(Vec3{0, 0.5f, 10}, s);
  auto* h = HandlersOf<CarAutoSteering>(*car)[0];
  Episode log;
  log.Listen(*car->Events());
  Steps(20);  // 0.4 s: weaving
  ASSERT_TRUE(h->IsRandomlySteering());
  // Put in front of the car in the middle of a weave, to show that the running episode is finished
  // before avoidance takes over.
  SceneObject* o = Obstacle(Vec3{2, 0.5f, 20});
  Steps(20);  // still weaving: no sweeps, no avoidance
  EXPECT_FALSE(h->IsAvoidingCar());
  EXPECT_EQ(log.events, (std::vector<std::string>{"start", "input"}));
  Steps(30);  // the episode (1 s from about 0.32 s) ends; the obstacle is seen at the next step
  EXPECT_TRUE(h->IsAvoidingCar());
  EXPECT_FALSE(h->IsRandomlySteering());
  log.events.clear();
  // The weaving delay of 0.3 s would run out three times in this second, so a start event would
  // show up if avoidance did not hold weaving back.
  Steps(50);  // one second with something in front: no weaving
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "start"), 0);
  EXPECT_EQ(std::count(log.events.begin(), log.events.end(), "input"), 50);
  engine.destroy(o);

  car->ObjectiveFinished();
  log.events.clear();
  Steps(100);
  EXPECT_TRUE(log.events.empty());  // stopped for good, without a closing stop event
}

}  // namespace
}  // namespace vehicles_test
