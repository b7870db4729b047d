/*
 * Pins down the delivery rules of the car's event bus: order, exact class matching, duplicates,
 * changes during a publish, and exceptions. Listeners write short strings into one shared log, and
 * a test subscribes them, triggers events and compares the log, so both the order and the number
 * of calls are checked. Some listener methods change the subscriptions or throw while they are
 * being called, which exercises the snapshot that a publish works on.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/allocation_counter.hpp"
#include "vehicles/car_events.hpp"

using namespace Kelvaro::Roadvex;

namespace {

// The log is shared so that calls to different listeners appear in one sequence. The bus pointer
// is needed only by the two methods that change subscriptions from inside a call; the others work
// with it null.
struct Listener {
  std::vector<std::string>* log;
  std::string name;
  CarEvents* bus = nullptr;
  void OnMove(const MoveInputEvent& e) { log->push_back(name + ":" + std::to_string(static_cast<int>(e.MoveInput()))); }
  void OnStart(const StartMidlineIndexEvent& e) { log->push_back(name + ":start" + std::to_string(e.StartMidlineIndex())); }
  void OnBase(const EventBase&) { log->push_back(name + ":base"); }
  // Logs first and then removes itself while the bus is still delivering the event.
  void OnMoveLeave(const MoveInputEvent&) {
    log->push_back(name + ":leave");
    bus->Unsubscribe<&Listener::OnMoveLeave>(this);
  }
  // Adds one more OnMove on each call, so the number of added handlers grows with every publish.
  void OnMoveAddOther(const MoveInputEvent&) {
    log->push_back(name + ":adder");
    bus->Subscribe<&Listener::OnMove>(this);
  }
  void OnMoveFail(const MoveInputEvent&) { throw std::runtime_error("handler failed"); }
};

}  // namespace

TEST(CarEventsTest, HandlersRunInSubscriptionOrderAndOnlyForTheirExactClass) {
  std::vector<std::string> log;
  CarEvents bus;
  Listener a{&log, "a"}, b{&log, "b"};
  bus.Subscribe<&Listener::OnMove>(&a);
  bus.Subscribe<&Listener::OnStart>(&b);
  bus.Subscribe<&Listener::OnMove>(&b);
  // The base class is named explicitly as the key. No derived event may reach this handler, so its
  // ":base" line has to be missing from the log below.
  bus.Subscribe<EventBase>(CarEvents::Handler<EventBase>::bind<&Listener::OnBase>(&a));

  bus.TriggerEvent(MoveInputEvent(3));
  bus.TriggerEvent(StartMidlineIndexEvent(42));
  bus.TriggerEvent(CatchupEvent(1));  // nobody listens
  EXPECT_EQ(log, (std::vector<std::string>{"a:3", "b:3", "b:start42"}));
  // The base-class subscriber heard nothing of the derived events.
  EXPECT_FALSE(bus.HasEntry<CatchupEvent>());
}

TEST(CarEventsTest, DuplicatesRunTwiceAndUnsubscribeRemovesTheLastEqualOne) {
  std::vector<std::string> log;
  CarEvents bus;
  Listener a{&log, "a"}, b{&log, "b"};
  bus.Subscribe<&Listener::OnMove>(&a);
  bus.Subscribe<&Listener::OnMove>(&b);
  bus.Subscribe<&Listener::OnMove>(&a);
  bus.TriggerEvent(MoveInputEvent(1));
  EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "a:1"}));

  log.clear();
  // The list a, b, a becomes a, b. Removing the first match instead would leave b, a, which the
  // log would show.
  bus.Unsubscribe<&Listener::OnMove>(&a);
  bus.TriggerEvent(MoveInputEvent(2));
  EXPECT_EQ(log, (std::vector<std::string>{"a:2", "b:2"}));

  // Unsubscribing something never subscribed, or from a class without an entry, changes nothing.
  bus.Unsubscribe<&Listener::OnStart>(&a);
  // Moves have an entry, but this method is not in it. If the call removed some other handler, the
  // next publish would lose a line.
  bus.Unsubscribe<&Listener::OnMoveFail>(&a);
  log.clear();
  bus.TriggerEvent(MoveInputEvent(3));
  EXPECT_EQ(log, (std::vector<std::string>{"a:3", "b:3"}));

  // The entry stays once emptied.
  bus.Unsubscribe<&Listener::OnMove>(&a);
  bus.Unsubscribe<&Listener::OnMove>(&b);
  EXPECT_TRUE(bus.HasEntry<MoveInputEvent>());
  EXPECT_EQ(bus.SubscriberCount<MoveInputEvent>(), 0u);
}

TEST(CarEventsTest, ChangesDuringAPublishTakeEffectForTheNextOne) {
  std::vector<std::string> log;
  CarEvents bus;
  Listener leaver{&log, "l", &bus}, adder{&log, "x", &bus};
  bus.Subscribe<&Listener::OnMoveLeave>(&leaver);
  bus.Subscribe<&Listener::OnMoveAddOther>(&adder);
  // Two handlers are in the snapshot. The leaver removing itself must not make the bus skip the
  // adder, and the OnMove appended meanwhile has to wait.
  bus.TriggerEvent(MoveInputEvent(5));
  EXPECT_EQ(log, (std::vector<std::string>{"l:leave", "x:adder"}));
  log.clear();
  bus.TriggerEvent(MoveInputEvent(6));
  // The leaver is gone; the handler added during the first publish now runs.
  EXPECT_EQ(log, (std::vector<std::string>{"x:adder", "x:6"}));
}

TEST(CarEventsTest, AFailingHandlerEndsThePublishAndReachesThePublisher) {
  std::vector<std::string> log;
  CarEvents bus;
  Listener a{&log, "a"}, b{&log, "b"};
  bus.Subscribe<&Listener::OnMove>(&a);
  bus.Subscribe<&Listener::OnMoveFail>(&b);
  // Comes after the throwing handler and is therefore not reached; its missing line shows that the
  // publish stopped.
  bus.Subscribe<&Listener::OnMove>(&b);
  EXPECT_THROW(bus.TriggerEvent(MoveInputEvent(1)), std::runtime_error);
  EXPECT_EQ(log, (std::vector<std::string>{"a:1"}));
}

TEST(CarEventsTest, EventsCarryTheirFields) {
  const HealthStatusChangedEvent h(-10.0f, Vec3{1, 2, 3});
  EXPECT_FLOAT_EQ(h.Amount(), -10.0f);
  EXPECT_EQ(h.ImpactDirection(), (Vec3{1, 2, 3}));
  EXPECT_EQ(CarDestroyedEvent(CarType::Enemy).CarType(), CarType::Enemy);
  EXPECT_EQ(PoolVehicleEvent(600).CurrentMidlineIndex(), 600);
  EXPECT_TRUE(MovementStateChangedEvent(true).StartedMoving());
  EXPECT_FLOAT_EQ(MovementDecreaseEvent(2.0f).SpeedDecrease(), 2.0f);
  EXPECT_STREQ(CarTypeName(CarType::NPC), "NPC");
  // A value outside the enumeration gives its number as text.
  EXPECT_STREQ(CarTypeName(static_cast<CarType>(7)), "7");
}

TEST(CarEventsTest, LongListsAreSnapshotTooAndShortOnesPublishWithoutAllocating) {
  std::vector<std::string> log;
  // Room for 64 entries, and clear() keeps the capacity, so growth of the log itself cannot add to
  // the allocation count at the end.
  log.reserve(64);
  CarEvents bus;
  std::vector<Listener> many(20, Listener{&log, "m", &bus});
  // Subscribed by address, so the vector must not grow afterwards. It is created at its full size
  // of 20 for that reason, and the loop takes references because copies would leave dangling
  // pointers.
  for (auto& l : many) bus.Subscribe<&Listener::OnMove>(&l);
  Listener leaver{&log, "l", &bus};
  bus.Subscribe<&Listener::OnMoveLeave>(&leaver);
  bus.TriggerEvent(MoveInputEvent(1));
  EXPECT_EQ(log.size(), 21u);
  EXPECT_EQ(log.back(), "l:leave");
  log.clear();
  bus.TriggerEvent(MoveInputEvent(2));
  // 21 calls in the first publish, the leaver included, and 20 in the second.
  EXPECT_EQ(log.size(), 20u);

  CarEvents small;
  Listener a{&log, "a"};
  for (int i = 0; i < 3; ++i) small.Subscribe<&Listener::OnStart>(&a);
  small.TriggerEvent(StartMidlineIndexEvent(0));  // the first publish sizes the snapshot buffer
  log.clear();
  const std::uint64_t before = roadvex::platform::AllocationCounter::count();
  small.TriggerEvent(StartMidlineIndexEvent(1));
  EXPECT_EQ(roadvex::platform::AllocationCounter::count(), before);  // short log strings live inline
  EXPECT_EQ(log.size(), 3u);
}
