/*
 * Runs cars for a few physics frames and checks which way the handler leaves their pivots facing.
 * A test builds a car on the shared manager, publishes state and input events on that car's own
 * bus, gives its body a velocity and then runs a frame. Events and velocity have to be in place
 * before the frame, because the angles read afterwards are the result of that frame.
 */
#include "vehicle_fixture.hpp"
#include "vehicles/car_rotation_handler.hpp"

namespace vehicles_test {
namespace {

class RotationTest : public VehicleWorld {
 protected:
  // The first call makes the manager and later calls in the same test reuse it, so several cars
  // share one pair of dispatchers.
  Car* TurningCar(const Vec3& at, CarRotationHandler::Settings s) {
    if (!manager) manager = NewCarManager();
    auto vehicle = Vehicle({"CarRotationHandler"});
    vehicle->RotationSettings = s;
    Car* car = Build(manager, vehicle, CarType::NPC, at);
    car->Body->setUseGravity(false);
    return car;
  }
  static float PivotYaw(Car* car) { return car->RotationPivot->eulerAngles().y; }
  CarManager* manager = nullptr;
};

TEST_F(RotationTest, ThePivotTurnsToTheMotionPlusTheOversteer) {
  // rotationSpeed 50 turns all the way within one 0.02 s frame.
  const struct {
    // The expected yaw is 90 + input × 20: input 2 gives 130, -2 gives 50 and 0.31 gives 96.2. An
    // input of exactly 0.3 does not count as steering, so it stays at 90.
    float input, expectedYaw;
  } cases[] = {{0.0f, 90.0f}, {2.0f, 130.0f}, {-2.0f, 50.0f}, {0.3f, 90.0f}, {0.31f, 96.2f}};
  float z = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    CarRotationHandler::Settings s;
    s.rotationSpeed = 50;
    s.overSteerAngle = 20;
    Car* car = TurningCar(Vec3{0, 0.5f, z}, s);
    // Cars from earlier cases stay in the world and keep moving, so each new one starts 40 units
    // further on.
    z += 40;
    car->Events()->TriggerEvent(MovementStateChangedEvent(true));
    car->Events()->TriggerEvent(MoveInputEvent(c.input));
    car->Body->setVelocity(Vec3{5, 0, 0});  // moving along +x: yaw 90
    engine.runFrame(0.02f);
    EXPECT_NEAR(PivotYaw(car), c.expectedYaw, 1e-2f);
    auto* h = HandlersOf<CarRotationHandler>(*car)[0];
    // Refreshed to 1 above 0.3, then reduced by frame time × recovery (0.02 × 10).
    EXPECT_NEAR(h->OverSteerFactor(), std::abs(c.input) > 0.3f ? 0.8f : 0.0f, 1e-5f);
  }
}

TEST_F(RotationTest, AStandingCarKeepsItsPivotAndARisingOneIsLevelledOnly) {
  CarRotationHandler::Settings s;
  s.rotationSpeed = 50;
  s.overSteerAngle = 20;
  Car* standing = TurningCar(Vec3{0, 0.5f, 20}, s);
  standing->RotationPivot->setLocalRotation(Quat::euler(0, 30, 0));
  // At speed 0.1 the pivot must hold its 30 degrees even though a full steering input is waiting.
  standing->Body->setVelocity(Vec3{0.1f, 0, 0});
  standing->Events()->TriggerEvent(MoveInputEvent(2));
  engine.runFrame(0.02f);
  EXPECT_NEAR(standing->RotationPivot->localEulerAngles().y, 30.0f, 1e-3f);

  Car* rising = TurningCar(Vec3{0, 0.5f, 80}, s);
  rising->transform().setRotation(Quat::euler(20, 0, 10));
  rising->RotationPivot->setLocalRotation(Quat::euler(15, 30, 5));
  rising->Body->setVelocity(Vec3{5, 5, 0});
  engine.runFrame(0.02f);
  const Vec3 root = rising->transform().localEulerAngles();
  EXPECT_NEAR(root.x, 0.0f, 1e-3f);
  EXPECT_NEAR(root.z, 0.0f, 1e-3f);
  const Vec3 pivot = rising->RotationPivot->localEulerAngles();
  EXPECT_NEAR(pivot.x, 0.0f, 1e-3f);
  EXPECT_NEAR(pivot.z, 0.0f, 1e-3f);
  EXPECT_NEAR(pivot.y, 30.0f, 0.5f);  // levelled, not turned toward +x
}

TEST_F(RotationTest, WithoutRotationSpeedThePivotNeverTurnsAndStopsWhenDestroyed) {
  CarRotationHandler::Settings still;
  // The default rotationSpeed is 0, so ten frames of motion along +x leave the yaw at 0.
  Car* car = TurningCar(Vec3{0, 0.5f, 20}, still);
  car->Body->setVelocity(Vec3{5, 0, 0});
  for (int i = 0; i < 10; ++i) engine.runFrame(0.02f);
  EXPECT_NEAR(PivotYaw(car), 0.0f, 1e-3f);

  CarRotationHandler::Settings fast;
  fast.rotationSpeed = 50;
  Car* wreck = TurningCar(Vec3{0, 0.5f, 80}, fast);
  wreck->TriggerDestruction(Vec3{}, Vec3{});
  wreck->Body->setVelocity(Vec3{5, 0, 0});
  engine.runFrame(0.02f);
  EXPECT_NEAR(PivotYaw(wreck), 0.0f, 1e-3f);
  // The pool event puts the same car back into use: the velocity that turned nothing while it was
  // destroyed now gives yaw 90 in one frame.
  wreck->Events()->TriggerEvent(PoolVehicleEvent(100));
  wreck->Body->setVelocity(Vec3{5, 0, 0});
  engine.runFrame(0.02f);
  EXPECT_NEAR(PivotYaw(wreck), 90.0f, 1e-2f);
}

}  // namespace
}  // namespace vehicles_test
