/*
 * Follows steering from the player's fingers, keys and stick to the sideways push on the car. The
 * first half feeds raw input to a bare input handler and reads, as text, the events it publishes
 * on a bus. The second half publishes such events by hand to cars on the test track and measures
 * the velocity they gain. The events are the only link between the halves, so each can be tested
 * without the other. The last test covers the debug arrow, which needs neither.
 */
#include <string>
#include <vector>

#include <algorithm>

#include "platform/core/device.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "vehicle_fixture.hpp"
#include "vehicles/car_input_handler.hpp"
#include "vehicles/car_steering_handler.hpp"

namespace vehicles_test {
namespace {

using roadvex::platform::Device;
using roadvex::platform::Input;
using roadvex::platform::Vec2;

// Writes both kinds of event into one list, so a test can check their order as well as their
// values. Amounts are rounded to three decimals, so 0.0556 reads as "0.056".
struct SteeringLog {
  std::vector<std::string> entries;
  void OnState(const MovementStateChangedEvent& e) { entries.push_back(e.StartedMoving() ? "start" : "stop"); }
  void OnInput(const MoveInputEvent& e) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(e.MoveInput()));
    entries.push_back(buf);
  }
  void Listen(CarEvents& bus) {
    bus.Subscribe<&SteeringLog::OnState>(this);
    bus.Subscribe<&SteeringLog::OnInput>(this);
  }
};

class InputHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Input::reset();
    // The size is set before the bus is injected. The width test changes it after SetUp and still
    // finds 800, so the handler's width is settled by the time SetUp ends.
    Device::setScreenSize(Vec2{800, 600});
    bus = std::make_shared<CarEvents>();
    log.Listen(*bus);
    handler.InjectProperty(bus);
  }
  void TearDown() override { Input::reset(); }
  void Frame() {
    // Fed input becomes current only when the frame advances, so this comes before Tick.
    Input::advanceFrame();
    handler.Tick();
  }
  std::shared_ptr<CarEvents> bus;
  SteeringLog log;
  CarInputHandler handler;
};

TEST_F(InputHandlerTest, DragsBecomeSteeringAmountsOfTheScreenWidth) {
  Input::feedPointerDown(300, 200);
  Frame();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"start", "0.000"}));
  log.entries.clear();

  // An amount is the distance from the touch-down at 300, divided by the width 800, times 2: 500
  // gives 200 / 800 × 2 = 0.5. Results are limited to ±2, so 1500, which works out at 3, gives 2,
  // while 1100 reaches 2 exactly.
  const struct {
    float x;
    const char* amount;
  } drags[] = {{700, "1.000"}, {500, "0.500"}, {340, "0.100"}, {100, "-0.500"}, {-900, "-2.000"}, {1500, "2.000"}, {1100, "2.000"}};
  for (const auto& d : drags) {
    Input::feedPointerMove(d.x, 250);
    Frame();
    EXPECT_EQ(log.entries, (std::vector<std::string>{d.amount})) << "pointer at " << d.x;
    log.entries.clear();
  }
  // Holding still away from the start keeps steering.
  Frame();
  EXPECT_EQ(log.entries, (std::vector<std::string>{"2.000"}));
  log.entries.clear();

  Input::feedPointerUp(1100, 250);
  Frame();
  // Lifting publishes a stop and no final amount, and the idle frame after it publishes nothing.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"stop"}));
  log.entries.clear();
  Frame();
  EXPECT_TRUE(log.entries.empty());
}

TEST_F(InputHandlerTest, TheWidthIsReadOnceAndTheObjectiveEndsInput) {
  // The drag of 400 is half of the old width and gives 1.000. Measured against the new width of
  // 400 it would give 2.000.
  Device::setScreenSize(Vec2{400, 800});  // turned device: the old width stays
  Input::feedPointerDown(100, 100);
  Frame();
  Input::feedPointerMove(500, 100);
  Frame();
  EXPECT_EQ(log.entries.back(), "1.000");
  EXPECT_EQ(handler.ScreenWidth(), 800);

  // After this event neither the lift nor a new touch is published, so the drag that was under way
  // ends without a stop.
  bus->TriggerEvent(ObjectiveFinishedEvent());
  log.entries.clear();
  Input::feedPointerUp(500, 100);
  Frame();
  Input::feedPointerDown(100, 100);
  Frame();
  EXPECT_TRUE(log.entries.empty());
}

// Steering keys and stick at 60 frames a second: amounts in steering units (width fraction × 2).
class KeySteeringTest : public InputHandlerTest {
 protected:
  void SetUp() override {
    InputHandlerTest::SetUp();
    roadvex::platform::Time::reset();
  }
  void TearDown() override {
    roadvex::platform::Time::reset();
    InputHandlerTest::TearDown();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      // The ramp depends on frame time, so the clock has to start its 1/60 s frame before the
      // handler ticks.
      roadvex::platform::Time::beginFrame(1.0f / 60.0f);
      Frame();
    }
  }
};

// One frame is (1/60) / 0.15 = 0.111 of the ramp, and times the full 0.5 that is 0.056. Four
// frames give 0.222 and nine reach 0.5.
TEST_F(KeySteeringTest, AHeldKeyRampsToItsDragOverAboutAFifteenthOfASecondTimesTwo) {
  Input::feedKeyDown("Right");
  Frames(1);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"start", "0.056"})) << "one frame of 0.15 s of the ramp";
  Frames(3);
  EXPECT_EQ(log.entries.back(), "0.222");
  Frames(5);  // 9 frames = 0.15 s
  EXPECT_EQ(log.entries.back(), "0.500") << "a quarter of the width, times the sensitivity 2";
  Frames(30);
  EXPECT_EQ(log.entries.back(), "0.500") << "held: stays at the full drag";
  log.entries.clear();
  Input::feedKeyUp("Right");
  Frames(1);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"stop"})) << "letting go stops steering at once";
}

TEST_F(KeySteeringTest, ATapIsASmallCorrectionAndTurningBackStartsFromStraight) {
  Input::feedKeyDown("a");
  Frames(2);
  Input::feedKeyUp("a");
  Frames(1);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"start", "-0.056", "-0.111", "stop"}));
  log.entries.clear();

  Input::feedKeyDown("Left");
  Frames(9);
  EXPECT_EQ(log.entries.back(), "-0.500");
  // Both key changes fall between two frames, so the handler sees only a change of direction. The
  // ramp begins again at 0.056 instead of climbing back from -0.5.
  Input::feedKeyUp("Left");
  Input::feedKeyDown("D");
  Frames(1);
  EXPECT_EQ(log.entries.back(), "0.056") << "no stop and start between the two keys, no carried deflection";
  EXPECT_EQ(std::count(log.entries.begin(), log.entries.end(), "stop"), 0);
  // D is still held here, so the two directions cancel out and steering stops.
  Input::feedKeyDown("Left");  // both ways at once: straight
  Frames(1);
  EXPECT_EQ(log.entries.back(), "stop");
}

TEST_F(KeySteeringTest, TheStickSteersBeyondItsDeadZoneAndTheFingerWins) {
  Input::feedAxis("LeftX", 0.15f);  // resting drift
  Frames(3);
  EXPECT_TRUE(log.entries.empty());
  // Full deflection gives 0.7, more than a held key's 0.5. At 0.6 the stick is halfway between a
  // dead zone of 0.2 and its end, so it gives half of that, 0.35.
  Input::feedAxis("LeftX", -1.0f);
  Frames(1);
  EXPECT_EQ(log.entries, (std::vector<std::string>{"start", "-0.700"}));
  Input::feedAxis("LeftX", 0.6f);  // halfway past the dead zone
  Frames(1);
  EXPECT_EQ(log.entries.back(), "0.350");
  log.entries.clear();

  Input::feedPointerDown(300, 200);
  Frames(1);
  // There is no second start, because the stick was already steering when the finger came down.
  EXPECT_EQ(log.entries, (std::vector<std::string>{"0.000"})) << "the finger takes over from its touch-down point";
  Input::feedPointerMove(500, 200);
  Frames(1);
  EXPECT_EQ(log.entries.back(), "0.500");
  Input::feedPointerUp(500, 200);
  Frames(1);
  EXPECT_EQ(log.entries.back(), "0.350") << "the stick steers again once the finger lifts";
}

class SteeringTest : public VehicleWorld {
 protected:
  Car* SteeredCar(const Vec3& at) {
    if (!manager) manager = NewCarManager();
    Car* car = Build(manager, Vehicle({"CarSteeringHandler"}), CarType::Player, at);
    car->Body->setUseGravity(false);
    return car;
  }
  CarManager* manager = nullptr;
};

TEST_F(SteeringTest, SidewaysAccelerationAcrossTheRoadNeverExceedsTheSpeed) {
  // The sideways acceleration is the input limited to the car's speed: input 2 at speed 1 gives 1,
  // and a standing car gets 0. One step of 0.02 s turns an acceleration of 2 into a velocity of
  // 0.04.
  const struct {
    float speed, input, sideways;
  } cases[] = {{10, 2, 2}, {1, 2, 1}, {10, -1, -1}, {0, 2, 0}, {10, 0, 0}};
  float z = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "speed " << c.speed << " input " << c.input);
    Car* car = SteeredCar(Vec3{0, 0.5f, z});
    z += 50;
    car->Body->setVelocity(Vec3{0, 0, c.speed});
    car->Events()->TriggerEvent(MovementStateChangedEvent(true));
    car->Events()->TriggerEvent(MoveInputEvent(c.input));
    Steps(1);
    EXPECT_NEAR(car->Body->velocity().x, c.sideways * 0.02f, 1e-5f);
    EXPECT_NEAR(car->Body->velocity().y, 0.0f, 1e-6f);
  }
}

TEST_F(SteeringTest, NoForceOffTheRoadOrAfterSteeringStops) {
  // At x = 100 the car is far from the track along x = 0, so no road is found, its forward
  // direction stays zero and the input produces no force.
  Car* off = SteeredCar(Vec3{100, 0.5f, 20});
  off->Body->setVelocity(Vec3{0, 0, 10});
  off->Events()->TriggerEvent(MovementStateChangedEvent(true));
  off->Events()->TriggerEvent(MoveInputEvent(2));
  Steps(3);
  auto* h = HandlersOf<CarSteeringHandler>(*off).at(0);
  EXPECT_FALSE(h->FoundRoad());
  EXPECT_EQ(h->GetCurrentRoadForward(), Vec3{});
  EXPECT_NEAR(off->Body->velocity().x, 0.0f, 1e-6f);

  Car* on = SteeredCar(Vec3{0, 0.5f, 20});
  auto* s = HandlersOf<CarSteeringHandler>(*on).at(0);
  on->Body->setVelocity(Vec3{0, 0, 10});
  on->Events()->TriggerEvent(MovementStateChangedEvent(true));
  on->Events()->TriggerEvent(MoveInputEvent(1.5f));
  Steps(1);
  EXPECT_EQ(s->SteerDirection(), (Vec3{1.5f, 0, 0}));
  on->Events()->TriggerEvent(MovementStateChangedEvent(false));
  // The stop event clears the direction at once, without waiting for a step, but the last input
  // stays readable.
  EXPECT_EQ(s->SteerDirection(), Vec3{});
  EXPECT_FLOAT_EQ(s->SteerInput(), 1.5f);
  const float vx = on->Body->velocity().x;
  Steps(2);
  EXPECT_FLOAT_EQ(on->Body->velocity().x, vx);
  EXPECT_EQ(s->GetCurrentRoadForward(), (Vec3{0, 0, 0.5f}));
  // The track's points lie one unit apart along z, so a point's index is also its z. Looking 6
  // points ahead must give the current index plus 6.
  EXPECT_EQ(s->GetCurrentPosition(6), (Vec3{0, 0, static_cast<float>(s->CurrentMidlineIndex() + 6)}));
  EXPECT_EQ(s->Body.get(), on->Body.get());
}

TEST_F(SteeringTest, TheDebugArrowIsAShaftAndAHeadInItsColour) {
  const roadvex::platform::Color cyan{0, 1, 1, 1};
  SceneObject* arrow = CarSteeringHandler::NewDebugArrow(Vec3{1, 2, 3}, cyan);
  EXPECT_EQ(arrow->name(), "DebugArrow");
  EXPECT_EQ(arrow->transform().position(), (Vec3{1, 2, 3}));
  ASSERT_EQ(arrow->transform().childCount(), 2);
  auto* shaft = arrow->transform().child(0);
  auto* head = arrow->transform().child(1);
  EXPECT_EQ(shaft->localScale(), (Vec3{0.5f, 0.5f, 1.5f}));
  // The head is a flat square turned by 45 degrees, so one of its corners points forward as the
  // tip.
  EXPECT_EQ(head->localScale(), (Vec3{1, 0.5f, 1}));
  EXPECT_EQ(head->localPosition(), (Vec3{0, 0, 1}));
  EXPECT_NEAR(head->localEulerAngles().y, 45.0f, 1e-3f);
  for (auto* part : {shaft, head}) {
    auto* r = part->object().getComponent<roadvex::platform::MeshRenderer>();
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->sharedMaterial()->color, cyan);
    // Neither part may keep a collider, or the arrow would take part in the physics it is meant to
    // show.
    EXPECT_EQ(part->object().getComponent<roadvex::platform::Collider>(), nullptr);
  }
}

}  // namespace
}  // namespace vehicles_test
