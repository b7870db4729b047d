#pragma once
// What car handlers are: plain objects owned by their car, given their dependencies through one
// IInjectProperty interface, talking to the rest of the car only through its event bus.
#include <tuple>

namespace roadvex::platform {
class Collider;
struct Contact;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

// Base of every handler class that a vehicle settings asset can name; the car owns them.
class CarHandler {
 public:
  virtual ~CarHandler() = default;
};

// Declared-dependency injection of one to eight values, resolved by type by the car assembly.
template <class... Ts>
class IInjectProperty {
  static_assert(sizeof...(Ts) >= 1 && sizeof...(Ts) <= 8, "IInjectProperty takes one to eight values");

 public:
  using Arguments = std::tuple<Ts...>;
  virtual ~IInjectProperty() = default;
  virtual void InjectProperty(Ts... values) = 0;
};

// Told of every collision of the car (the engine's contact record, seen from the car).
class ICollisionListener {
 public:
  virtual ~ICollisionListener() = default;
  virtual void CollisionEnter(const roadvex::platform::Contact& collision) = 0;
};

// Told of every trigger volume the car enters.
class ITriggerListener {
 public:
  virtual ~ITriggerListener() = default;
  virtual void TriggerEnter(roadvex::platform::Collider& other) = 0;
};

}  // namespace Kelvaro::Roadvex
