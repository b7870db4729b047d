#pragma once
// The car's private event bus and the events its handlers exchange. Each event is a small object
// made by its publisher, handed to the subscribers for one publish and then dropped.
#include <cstdint>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/delegate.hpp"
#include "platform/core/math.hpp"
#include "platform/core/scratch_list.hpp"
#include "vehicles/car_type.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Vec3;

class GameScreen;

class EventBase {
 public:
  virtual ~EventBase() = default;

 protected:
  EventBase() = default;
};

class MoveInputEvent : public EventBase {
 public:
  explicit MoveInputEvent(float moveInput) : _moveInput(moveInput) {}
  float MoveInput() const { return _moveInput; }

 private:
  float _moveInput;
};

class MovementStateChangedEvent : public EventBase {
 public:
  explicit MovementStateChangedEvent(bool startedMoving) : _startedMoving(startedMoving) {}
  bool StartedMoving() const { return _startedMoving; }

 private:
  bool _startedMoving;
};

class StartMidlineIndexEvent : public EventBase {
 public:
  explicit StartMidlineIndexEvent(std::int32_t startMidlineIndex) : _startMidlineIndex(startMidlineIndex) {}
  std::int32_t StartMidlineIndex() const { return _startMidlineIndex; }

 private:
  std::int32_t _startMidlineIndex;
};

class MovementBonusInjectionEvent : public EventBase {
 public:
  explicit MovementBonusInjectionEvent(float speedBonus) : _speedBonus(speedBonus) {}
  float SpeedBonus() const { return _speedBonus; }

 private:
  float _speedBonus;
};

class MovementDecreaseEvent : public EventBase {
 public:
  explicit MovementDecreaseEvent(float speedDecrease) : _speedDecrease(speedDecrease) {}
  float SpeedDecrease() const { return _speedDecrease; }

 private:
  float _speedDecrease;
};

class HealthStatusChangedEvent : public EventBase {
 public:
  HealthStatusChangedEvent(float amount, const Vec3& impactDirection)
      : _amount(amount), _impactDirection(impactDirection) {}
  float Amount() const { return _amount; }
  Vec3 ImpactDirection() const { return _impactDirection; }

 private:
  float _amount;
  Vec3 _impactDirection;
};

class CarBumpedEvent : public EventBase {
 public:
  explicit CarBumpedEvent(const Vec3& impactDirection) : _impactDirection(impactDirection) {}
  Vec3 ImpactDirection() const { return _impactDirection; }

 private:
  Vec3 _impactDirection;
};

class CatchupEvent : public EventBase {
 public:
  explicit CatchupEvent(float catchupSpeed) : _catchupSpeed(catchupSpeed) {}
  float CatchupSpeed() const { return _catchupSpeed; }

 private:
  float _catchupSpeed;
};

class CarDestroyedEvent : public EventBase {
 public:
  explicit CarDestroyedEvent(Kelvaro::Roadvex::CarType carType) : _carType(carType) {}
  Kelvaro::Roadvex::CarType CarType() const { return _carType; }

 private:
  Kelvaro::Roadvex::CarType _carType;
};

class ObjectiveFinishedEvent : public EventBase {};

class MovementChangeDirectionEvent : public EventBase {};

class PoolVehicleEvent : public EventBase {
 public:
  explicit PoolVehicleEvent(std::int32_t currentMidlineIndex) : _currentMidlineIndex(currentMidlineIndex) {}
  std::int32_t CurrentMidlineIndex() const { return _currentMidlineIndex; }

 private:
  std::int32_t _currentMidlineIndex;
};

// A car that had lost the road was put back on the midline at `CurrentMidlineIndex`.
class CarResetEvent : public EventBase {
 public:
  CarResetEvent(Kelvaro::Roadvex::CarType carType, std::int32_t currentMidlineIndex)
      : _carType(carType), _currentMidlineIndex(currentMidlineIndex) {}
  Kelvaro::Roadvex::CarType CarType() const { return _carType; }
  std::int32_t CurrentMidlineIndex() const { return _currentMidlineIndex; }

 private:
  Kelvaro::Roadvex::CarType _carType;
  std::int32_t _currentMidlineIndex;
};

class SpeedLineReference : public EventBase {
 public:
  explicit SpeedLineReference(Kelvaro::Roadvex::GameScreen* gameScreen) : _gameScreen(gameScreen) {}
  Kelvaro::Roadvex::GameScreen* GameScreen() const { return _gameScreen; }

 private:
  Kelvaro::Roadvex::GameScreen* _gameScreen;
};

namespace detail {
template <class M>
struct EventOfMethod;
template <class C, class E>
struct EventOfMethod<void (C::*)(const E&)> {
  using type = E;
};
}  // namespace detail

// Publish-subscribe keyed by the exact event class: a subscriber of a base class hears nothing of
// a derived one. Handlers run in subscription order on the list as it stood when publishing
// began; a failure in one ends the publish and reaches the publisher.
class CarEvents {
 public:
  template <class T>
  using Handler = roadvex::platform::Delegate<void(const T&)>;

  template <class T>
  void Subscribe(const Handler<T>& handler) {
    static_assert(std::is_base_of_v<EventBase, T>);
    auto& handlers = list<T>(true)->handlers;
    handlers.push_back(handler);
    // The snapshot storage grows when cars are assembled, not at a first publish in play (twice
    // the list: a handler may publish the same event on another car).
    auto& buffer = snapshotBuffer<T>();
    if (buffer.capacity() < 2 * handlers.size()) buffer.reserve(2 * handlers.size());
  }
  template <class T>
  void Unsubscribe(const Handler<T>& handler) {
    auto* l = list<T>(false);
    if (!l) return;
    for (auto it = l->handlers.rbegin(); it != l->handlers.rend(); ++it)
      if (*it == handler) {
        l->handlers.erase(std::next(it).base());
        return;
      }
  }
  template <class T>
  void TriggerEvent(const T& eventArgs) {
    auto* l = list<T>(false);
    if (!l || l->handlers.empty()) return;
    roadvex::platform::ScratchList<Handler<T>> snapshot(snapshotBuffer<T>());
    for (const auto& h : l->handlers) snapshot.push_back(h);
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
      const Handler<T> h = snapshot[i];  // a copy to call: a handler that publishes may move the buffer
      h(eventArgs);
    }
  }

  // bus.Subscribe<&CarMovementHandler::CarBumped>(this): the event class is the method's parameter.
  template <auto Method, class C>
  void Subscribe(C* object) {
    using E = typename detail::EventOfMethod<decltype(Method)>::type;
    Subscribe<E>(Handler<E>::template bind<Method>(object));
  }
  template <auto Method, class C>
  void Unsubscribe(C* object) {
    using E = typename detail::EventOfMethod<decltype(Method)>::type;
    Unsubscribe<E>(Handler<E>::template bind<Method>(object));
  }

  // Handlers currently subscribed for exactly T (for diagnostics and tests).
  template <class T>
  std::size_t SubscriberCount() const {
    auto it = _subscribers.find(std::type_index(typeid(T)));
    return it == _subscribers.end() ? 0 : static_cast<const List<T>*>(it->second.get())->handlers.size();
  }
  // Whether the map holds an entry (possibly empty) for exactly T.
  template <class T>
  bool HasEntry() const {
    return _subscribers.count(std::type_index(typeid(T))) != 0;
  }

 private:
  struct ListBase {
    virtual ~ListBase() = default;
  };
  template <class T>
  struct List : ListBase {
    std::vector<Handler<T>> handlers;
  };
  template <class T>
  List<T>* list(bool create) {
    const std::type_index key(typeid(T));
    auto it = _subscribers.find(key);
    if (it == _subscribers.end()) {
      if (!create) return nullptr;
      it = _subscribers.emplace(key, std::make_unique<List<T>>()).first;
    }
    return static_cast<List<T>*>(it->second.get());
  }
  // The snapshots' storage of T's publishes, shared by every bus.
  template <class T>
  static std::vector<Handler<T>>& snapshotBuffer() {
    static std::vector<Handler<T>> buffer;
    return buffer;
  }

  std::unordered_map<std::type_index, std::unique_ptr<ListBase>> _subscribers;
};

}  // namespace Kelvaro::Roadvex
