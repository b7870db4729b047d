/*
 * Checks how a car is put together from a list of handler names: which handlers are made, what
 * gets injected into them, and what happens when a name or a dependency cannot be resolved. Probe
 * handlers record the values they receive; they are registered by name before a test and removed
 * after it, and Build then creates them like real handlers. ExpectPrefix compares the recorded
 * values with the car they came from. The last test builds real handlers instead and counts their
 * subscriptions on the car's event bus before and after Dispose.
 */
#include <tuple>

#include "platform/core/failure.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "vehicle_fixture.hpp"
#include "vehicles/car_handler_registry.hpp"
#include "vehicles/car_auto_steering.hpp"
#include "vehicles/car_health_handler.hpp"
#include "vehicles/car_input_handler.hpp"
#include "vehicles/car_movement_handler.hpp"
#include "vehicles/car_rotation_handler.hpp"
#include "vehicles/car_speed_controller.hpp"
#include "vehicles/car_steering_handler.hpp"
#include "vehicles/car_ui_health.hpp"

namespace vehicles_test {
namespace {

using roadvex::platform::Transform;

// Receives a prefix of one fixed list of dependency kinds.
template <class... Ts>
struct Probe : CarHandler, IInjectProperty<Ts...> {
  static inline int injections = 0;
  std::tuple<Ts...> values;
  // Needed because the tuple starts out with zeros and nulls, which could also be injected values;
  // the flag tells the two apart.
  bool injected = false;
  void InjectProperty(Ts... v) override {
    values = std::tuple<Ts...>(v...);
    injected = true;
    ++injections;
  }
};
using P1 = Probe<std::shared_ptr<CarEvents>>;
using P2 = Probe<std::shared_ptr<CarEvents>, Car*>;
using P3 = Probe<std::shared_ptr<CarEvents>, Car*, Body*>;
using P4 = Probe<std::shared_ptr<CarEvents>, Car*, Body*, bool>;
using P5 = Probe<std::shared_ptr<CarEvents>, Car*, Body*, bool, std::int32_t>;
using P6 = Probe<std::shared_ptr<CarEvents>, Car*, Body*, bool, std::int32_t, CarType>;
using P7 = Probe<std::shared_ptr<CarEvents>, Car*, Body*, bool, std::int32_t, CarType, std::shared_ptr<TrackInfo>>;
using P8 = Probe<std::shared_ptr<CarEvents>, Car*, Body*, bool, std::int32_t, CarType, std::shared_ptr<TrackInfo>,
                 Transform*>;
using PFloat = Probe<std::shared_ptr<CarEvents>, float>;
using PCollider = Probe<roadvex::platform::MeshCollider*, std::shared_ptr<CarEvents>, float>;
using PPlayer = Probe<SceneObject*>;

// Counts its calls per instance, so two tickers in one car can show that both of them are driven.
struct Ticker : CarHandler, ITickable, IFixedTickable {
  int ticks = 0, fixedTicks = 0;
  void Tick() override { ++ticks; }
  void FixedTick() override { ++fixedTicks; }
};

class AssemblyTest : public VehicleWorld {
 protected:
  // The probes are registered after the base set-up and before any Build, because a vehicle refers
  // to its handlers by these strings and an unknown name would be skipped without an error.
  void SetUp() override {
    VehicleWorld::SetUp();
    CarHandlerRegistry::Register<P1>("Probe1");
    CarHandlerRegistry::Register<P2>("Probe2");
    CarHandlerRegistry::Register<P3>("Probe3");
    CarHandlerRegistry::Register<P4>("Probe4");
    CarHandlerRegistry::Register<P5>("Probe5");
    CarHandlerRegistry::Register<P6>("Probe6");
    CarHandlerRegistry::Register<P7>("Probe7");
    CarHandlerRegistry::Register<P8>("Probe8");
    CarHandlerRegistry::Register<PFloat>("ProbeFloat");
    CarHandlerRegistry::Register<PCollider>("ProbeCollider");
    CarHandlerRegistry::Register<PPlayer>("ProbePlayer");
    CarHandlerRegistry::Register<Ticker>("Ticker");
  }
  // The registry is reached through static calls and outlives the fixture, so the names are taken
  // out again. A probe added in SetUp has to be added to this list too.
  void TearDown() override {
    for (const char* n : {"Probe1", "Probe2", "Probe3", "Probe4", "Probe5", "Probe6", "Probe7", "Probe8", "ProbeFloat",
                          "ProbeCollider", "ProbePlayer", "Ticker"})
      CarHandlerRegistry::Unregister(n);
    VehicleWorld::TearDown();
  }
};

// Checks the first N injected values against the car. N cannot be deduced and has to match the
// number of types in P. The later checks sit behind if constexpr because std::get<1> on a
// one-element tuple would not compile; for P3 the checks for positions 0, 1 and 2 remain. The
// function returns void, as ASSERT_TRUE requires, and a failed assert leaves this helper but not
// the calling test.
template <class P, std::size_t N>
void ExpectPrefix(const P& p, Car* car, CarType type, std::int32_t index, const std::shared_ptr<TrackInfo>& track) {
  ASSERT_TRUE(p.injected);
  EXPECT_EQ(std::get<0>(p.values), car->Events());
  if constexpr (N >= 2) {
    EXPECT_EQ(std::get<1>(p.values), car);
  }
  if constexpr (N >= 3) {
    EXPECT_EQ(std::get<2>(p.values), car->Body.get());
  }
  if constexpr (N >= 4) {
    // The injected bool says whether this is the player's car, so it is true for Player and false
    // for NPC.
    EXPECT_EQ(std::get<3>(p.values), type == CarType::Player);
  }
  if constexpr (N >= 5) {
    EXPECT_EQ(std::get<4>(p.values), index);
  }
  if constexpr (N >= 6) {
    EXPECT_EQ(std::get<5>(p.values), type);
  }
  if constexpr (N >= 7) {
    EXPECT_EQ(std::get<6>(p.values), track);
  }
  if constexpr (N >= 8) {
    EXPECT_EQ(std::get<7>(p.values), car->RotationPivot);
  }
}

TEST_F(AssemblyTest, EveryArityFromOneToEightGetsItsDeclaredValuesInOrder) {
  CarManager* m = NewCarManager();
  for (CarType type : {CarType::Player, CarType::NPC}) {
    Car* car = Build(m, Vehicle({"Probe1", "Probe2", "Probe3", "Probe4", "Probe5", "Probe6", "Probe7", "Probe8"}), type,
                     Vec3{0.5f, 0.0f, 5.2f});
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(car->Handlers().size(), 8u);
    // The car is placed at z = 5.2 and half a unit beside the midline, which gives start index 5.
    const std::int32_t index = 5;
    ExpectPrefix<P1, 1>(*HandlersOf<P1>(*car).at(0), car, type, index, track);
    ExpectPrefix<P2, 2>(*HandlersOf<P2>(*car).at(0), car, type, index, track);
    ExpectPrefix<P3, 3>(*HandlersOf<P3>(*car).at(0), car, type, index, track);
    ExpectPrefix<P4, 4>(*HandlersOf<P4>(*car).at(0), car, type, index, track);
    ExpectPrefix<P5, 5>(*HandlersOf<P5>(*car).at(0), car, type, index, track);
    ExpectPrefix<P6, 6>(*HandlersOf<P6>(*car).at(0), car, type, index, track);
    ExpectPrefix<P7, 7>(*HandlersOf<P7>(*car).at(0), car, type, index, track);
    ExpectPrefix<P8, 8>(*HandlersOf<P8>(*car).at(0), car, type, index, track);
    EXPECT_EQ(car->object().name(), std::string("Vehicle ") + CarTypeName(type));
    EXPECT_TRUE(car->IsAlive);
    EXPECT_EQ(car->object().layer(), 9);
  }
}

TEST_F(AssemblyTest, AnUnlistedKindFailsTheBuildWithItsFullName) {
  CarManager* m = NewCarManager();
  try {
    Build(m, Vehicle({"Probe1", "ProbeFloat", "Probe2"}), CarType::NPC, Vec3{0, 0, 10});
    // FAIL() records the failure and returns from the test; it does not throw, so the catch below
    // cannot take it for the expected exception.
    FAIL() << "expected a failure";
  } catch (const roadvex::platform::Failure& f) {
    EXPECT_STREQ(f.what(), "No data set up for type float");
  }
  EXPECT_EQ(FullTypeName(typeid(CarMovementHandler::Settings)), "Kelvaro.Roadvex.CarMovementHandlerSettings");
}

TEST_F(AssemblyTest, AHalfBuiltCarNeverEndsTheLevel) {
  ZelGameManager* gm = GameManager(GameState::Playing);
  CarManager* m = NewCarManager();
  // The float has no entry, so Build throws after the car object already exists. That car stays in
  // the scene without having come alive, and the rest of the test watches it.
  EXPECT_THROW(Build(m, Vehicle({"ProbeFloat"}), CarType::Player, Vec3{0, 0, 10}), roadvex::platform::Failure);
  std::vector<Car*> cars = engine.findComponents<Car>();
  ASSERT_EQ(cars.size(), 1u);
  EXPECT_FALSE(cars[0]->IsAlive);
  cars[0]->Body->setUseGravity(false);
  // 150 steps of 0.02 s are 3 s, longer than the two seconds of standing still after which a
  // finished player car would end the level.
  Steps(150);
  EXPECT_EQ(gm->State(), GameState::Playing);
}

TEST_F(AssemblyTest, AnAbsentValueSkipsTheInjectionButTheHandlerStaysInTheCar) {
  CarManager* m = NewCarManager();
  // Without a model there is no mesh collider: the injection gives up before reaching the float.
  Car* car = Build(m, Vehicle({"ProbeCollider", "Probe1"}, {}), CarType::NPC, Vec3{0, 0, 10});
  ASSERT_EQ(HandlersOf<PCollider>(*car).size(), 1u);
  // Had the injection gone on to the float, the build would have thrown, as it does for
  // ProbeFloat. An absent value is therefore milder than an unlisted kind: it costs this handler
  // its injection, while the next handler in the list still gets its own.
  EXPECT_FALSE(HandlersOf<PCollider>(*car)[0]->injected);
  EXPECT_TRUE(HandlersOf<P1>(*car)[0]->injected);
}

TEST_F(AssemblyTest, EmptyAndUnknownNamesAreSkippedAndARepeatedNameMakesTwoHandlers) {
  CarManager* m = NewCarManager();
  Car* car = Build(m, Vehicle({"", "NoSuchHandler", "Ticker", "Ticker"}), CarType::NPC, Vec3{0, 0, 10});
  auto tickers = HandlersOf<Ticker>(*car);
  ASSERT_EQ(tickers.size(), 2u);
  ASSERT_NE(tickers[0], tickers[1]);
  // A step brings one Tick and one FixedTick to both copies. A count of 6 on one ticker and 0 on
  // the other would mean that the repeated name had been registered twice for a single object.
  Steps(3);
  for (Ticker* t : tickers) {
    EXPECT_EQ(t->ticks, 3);
    EXPECT_EQ(t->fixedTicks, 3);
  }
}

TEST_F(AssemblyTest, AnEmptyHandlerListStillMakesAnAnnouncedCar) {
  CarManager* m = NewCarManager();
  std::vector<CarType> announced;
  auto onSetup = roadvex::platform::Delegate<void(CarSteeringHandler*, CarType)>::callable(
      [&](CarSteeringHandler* s, CarType t) {
        EXPECT_EQ(s, nullptr);
        announced.push_back(t);
      });
  // The callback refers to a local vector and the event is static, so it has to be removed before
  // the test returns. Removal uses the same delegate object that was added.
  ZelGameManager::PlayerCarSetup += onSetup;
  Car* car = Build(m, Vehicle({}), CarType::Enemy, Vec3{0, 0, 10});
  ZelGameManager::PlayerCarSetup -= onSetup;
  EXPECT_TRUE(car->IsAlive);
  EXPECT_TRUE(car->Handlers().empty());
  EXPECT_EQ(announced, (std::vector<CarType>{CarType::Enemy}));
  // The car itself is registered for fixed updates, not just its handlers; without that an empty
  // car would receive no fixed steps.
  EXPECT_TRUE(m->FixedUpdateManager->fixedHashTickables.contains(car));
  // The enemy got its health bar.
  EXPECT_NE(car->object().getComponentInChildren<CarUIHealth>(), nullptr);
}

TEST_F(AssemblyTest, ThePlayerCarObjectMustExistBeforeACarAsksForIt) {
  CarManager* m = NewCarManager();
  // A missing player car is an error, unlike a missing mesh collider, which merely skips the
  // injection. The order of builds therefore matters: the same vehicle succeeds below once the
  // player exists.
  EXPECT_THROW(Build(m, Vehicle({"ProbePlayer"}), CarType::NPC, Vec3{0, 0, 10}), roadvex::platform::Failure);
  Car* player = Build(m, Vehicle({}), CarType::Player, Vec3{0, 0, 5});
  Car* npc = Build(m, Vehicle({"ProbePlayer"}), CarType::NPC, Vec3{0, 0, 10});
  EXPECT_EQ(m->PlayerCar.get(), player);
  EXPECT_EQ(std::get<0>(HandlersOf<PPlayer>(*npc)[0]->values), &player->object());
}

TEST_F(AssemblyTest, StartIndexHeadingAndWrongWayModel) {
  CarManager* m = NewCarManager();
  Recorder<MovementChangeDirectionEvent> turned;
  // Off the road the search scans past the end of the midline; an index at or past the point
  // count is brought back once.
  Car* nearStart = Build(m, Vehicle({"Probe5"}), CarType::NPC, Vec3{50, 0, 3});
  EXPECT_EQ(std::get<4>(HandlersOf<P5>(*nearStart)[0]->values), 3);

  // The last argument asks for a car that drives against the road.
  Car* wrong = Build(m, Vehicle({"CarMovementHandler"}), CarType::NPC, Vec3{0, 0, 30}, true);
  EXPECT_TRUE(HandlersOf<CarMovementHandler>(*wrong)[0]->MoveWrongWay());
  auto* model = wrong->CarSpawnPos->child(0);
  // The car faces against the road (-z) and its model faces the car's heading, like every model.
  EXPECT_NEAR(model->localEulerAngles().y, 270.0f, 1e-3f);
  EXPECT_NEAR(Vec3::dot(wrong->transform().forward(), Vec3{0, 0, -1}), 1.0f, 1e-5f);

  Car* right = Build(m, Vehicle({"CarMovementHandler"}), CarType::NPC, Vec3{0, 0, 60}, false);
  EXPECT_FALSE(HandlersOf<CarMovementHandler>(*right)[0]->MoveWrongWay());
  // The model has the same local yaw as in the wrong-way car. The half turn therefore belongs to
  // the car's own transform, and turning the model as well would make it face backwards.
  EXPECT_NEAR(right->CarSpawnPos->child(0)->localEulerAngles().y, 270.0f, 1e-3f);
}

}  // namespace
}  // namespace vehicles_test

namespace vehicles_test {
namespace {

// Adds up the subscriber counts of the listed event classes. A fold over + needs at least one
// type, and a class left out of the list is simply not counted.
template <class... E>
std::size_t Subscribers(const CarEvents& bus) {
  return (bus.SubscriberCount<E>() + ...);
}

TEST_F(VehicleWorld, DisposeTakesEveryHandlerOffTheBus) {
  CarManager* m = NewCarManager();
  Car* car = Build(m, Vehicle({"CarInputHandler", "CarSteeringHandler", "CarMovementHandler", "CarSpeedController",
                               "CarAutoSteering", "CarRotationHandler", "CarHealthHandler"}),
                   CarType::Player, Vec3{0, 0.5f, 10});
  const CarEvents& bus = *car->Events();
  auto all = [&] {
    return Subscribers<MoveInputEvent, MovementStateChangedEvent, StartMidlineIndexEvent, MovementBonusInjectionEvent,
                       MovementDecreaseEvent, HealthStatusChangedEvent, CarBumpedEvent, CatchupEvent,
                       CarDestroyedEvent, ObjectiveFinishedEvent, MovementChangeDirectionEvent, PoolVehicleEvent,
                       SpeedLineReference>(bus);
  };
  // input 1, steering 4, movement 10, speed 2, auto 2, rotation 5 (the player has no health bar)
  EXPECT_EQ(all(), 24u);
  HandlersOf<CarInputHandler>(*car)[0]->Dispose();
  HandlersOf<CarSteeringHandler>(*car)[0]->Dispose();
  HandlersOf<CarMovementHandler>(*car)[0]->Dispose();
  HandlersOf<CarSpeedController>(*car)[0]->Dispose();
  HandlersOf<CarAutoSteering>(*car)[0]->Dispose();
  HandlersOf<CarRotationHandler>(*car)[0]->Dispose();
  HandlersOf<CarHealthHandler>(*car)[0]->Dispose();
  // The handlers are disposed while the car still exists, so the zero comes from their own
  // unsubscribing and not from the bus going away.
  EXPECT_EQ(all(), 0u);
}

}  // namespace
}  // namespace vehicles_test
