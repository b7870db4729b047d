#pragma once
// Handler classes by full name ("Kelvaro.Roadvex." + class name) and injection by declared
// signature: each parameter of a handler's IInjectProperty is resolved by its exact type from the
// values of the car being built.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <unordered_map>
#include <utility>

#include "platform/core/failure.hpp"
#include "track/track_info.hpp"
#include "vehicles/car_events.hpp"
#include "vehicles/car_handler.hpp"
#include "vehicles/vehicle_settings.hpp"

namespace roadvex::platform {
class Body;
class MeshCollider;
class SceneObject;
class Transform;
}  // namespace roadvex::platform

namespace Kelvaro::Roadvex {

class Car;
class CarUIHealth;
class VehicleSettings;
class VialithController;

// The full name of a type, namespaces joined by '.' ("Kelvaro.Roadvex.CarType").
std::string FullTypeName(const std::type_info& type);

// What a car under construction offers to its handlers.
struct CarInjectionContext {
  Car* car = nullptr;
  // The player car's object, asked for lazily: null means no player car exists yet.
  std::function<roadvex::platform::SceneObject*()> playerCarObject;
  roadvex::platform::Body* body = nullptr;
  roadvex::platform::MeshCollider* collider = nullptr;
  std::shared_ptr<CarEvents> carEvents;
  std::int32_t startMidlineIndex = 0;
  Kelvaro::Roadvex::CarType carType = Kelvaro::Roadvex::CarType::NPC;
  CarUIHealth* uiHealth = nullptr;
  std::shared_ptr<TrackInfo> trackInfo;
  VialithController* vialithController = nullptr;
  roadvex::platform::Transform* rotationPivot = nullptr;
  const VehicleSettings* settings = nullptr;
};

namespace detail {

// Resolves one dependency kind: a value, nothing when it is absent, or a failure for a kind that
// has no supply.
template <class T>
std::optional<T> ResolveDependency(const CarInjectionContext& ctx) {
  using roadvex::platform::Body;
  using roadvex::platform::MeshCollider;
  using roadvex::platform::SceneObject;
  using roadvex::platform::Transform;
  auto present = [](auto* p) -> std::optional<T> { return p ? std::optional<T>(p) : std::nullopt; };
  if constexpr (std::is_same_v<T, Car*>) {
    return present(ctx.car);
  } else if constexpr (std::is_same_v<T, SceneObject*>) {
    SceneObject* player = ctx.playerCarObject ? ctx.playerCarObject() : nullptr;
    if (!player) throw roadvex::platform::Failure("The player car does not exist yet; build it before the cars that need it");
    return player;
  } else if constexpr (std::is_same_v<T, Body*>) {
    return present(ctx.body);
  } else if constexpr (std::is_same_v<T, MeshCollider*>) {
    return present(ctx.collider);
  } else if constexpr (std::is_same_v<T, std::shared_ptr<CarEvents>>) {
    return ctx.carEvents ? std::optional<T>(ctx.carEvents) : std::nullopt;
  } else if constexpr (std::is_same_v<T, bool>) {
    return ctx.carType == CarType::Player;
  } else if constexpr (std::is_same_v<T, std::int32_t>) {
    return ctx.startMidlineIndex;
  } else if constexpr (std::is_same_v<T, CarType>) {
    return ctx.carType;
  } else if constexpr (std::is_same_v<T, CarUIHealth*>) {
    return present(ctx.uiHealth);
  } else if constexpr (std::is_same_v<T, std::shared_ptr<TrackInfo>>) {
    return ctx.trackInfo ? std::optional<T>(ctx.trackInfo) : std::nullopt;
  } else if constexpr (std::is_same_v<T, VialithController*>) {
    return present(ctx.vialithController);
  } else if constexpr (std::is_same_v<T, Transform*>) {
    return present(ctx.rotationPivot);
  } else if constexpr (std::is_same_v<T, CarRotationHandler::Settings>) {
    return ctx.settings ? std::optional<T>(ctx.settings->RotationSettings) : std::nullopt;
  } else if constexpr (std::is_same_v<T, CarMovementHandler::Settings>) {
    return ctx.settings ? std::optional<T>(ctx.settings->MovementSettings) : std::nullopt;
  } else if constexpr (std::is_same_v<T, CarSteeringHandler::Settings>) {
    return ctx.settings ? std::optional<T>(ctx.settings->SteeringSettings) : std::nullopt;
  } else if constexpr (std::is_same_v<T, CarImpactController::Settings>) {
    return ctx.settings ? std::optional<T>(ctx.settings->ImpactSettings) : std::nullopt;
  } else if constexpr (std::is_same_v<T, CarAutoSteering::Settings>) {
    return ctx.settings ? std::optional<T>(ctx.settings->AutoSteeringSettings) : std::nullopt;
  } else if constexpr (std::is_same_v<T, CarSpeedController::Settings>) {
    return ctx.settings ? std::optional<T>(ctx.settings->SpeedControllerSettings) : std::nullopt;
  } else if constexpr (std::is_same_v<T, CarHealthHandler::Settings>) {
    return ctx.settings ? std::optional<T>(ctx.settings->HealthSettings) : std::nullopt;
  } else {
    throw roadvex::platform::Failure("No data set up for type {0}", FullTypeName(typeid(T)));
  }
}

template <class... Ts>
std::tuple<Ts...>* InjectArguments(IInjectProperty<Ts...>*);
std::nullptr_t InjectArguments(...);

template <class H, class... Ts, std::size_t... I>
bool InjectWith(H& handler, const CarInjectionContext& ctx, std::tuple<Ts...>*, std::index_sequence<I...>) {
  std::tuple<std::optional<Ts>...> values;
  // Left to right; the first absent value gives up on the interface.
  const bool complete = ((std::get<I>(values) = ResolveDependency<Ts>(ctx), std::get<I>(values).has_value()) && ...);
  if (!complete) return false;
  static_cast<IInjectProperty<Ts...>&>(handler).InjectProperty(std::move(*std::get<I>(values))...);
  return true;
}

}  // namespace detail

class CarHandlerRegistry {
 public:
  struct Entry {
    std::function<std::unique_ptr<CarHandler>()> create;
    // Injects the handler; false when a dependency was absent (the handler is left uninjected).
    std::function<bool(CarHandler&, const CarInjectionContext&)> inject;
  };

  static constexpr const char* kNamespacePrefix = "Kelvaro.Roadvex.";

  // Null when no handler class has that full name.
  static const Entry* Find(const std::string& fullName);

  // Makes H creatable under kNamespacePrefix + name (replacing an earlier class of that name).
  template <class H>
  static void Register(const std::string& name) {
    static_assert(std::is_base_of_v<CarHandler, H>);
    Entry e;
    e.create = [] { return std::make_unique<H>(); };
    e.inject = [](CarHandler& handler, const CarInjectionContext& ctx) -> bool {
      using Args = decltype(detail::InjectArguments(static_cast<H*>(nullptr)));
      if constexpr (std::is_same_v<Args, std::nullptr_t>) {
        return true;  // declares no injection
      } else {
        using Tuple = std::remove_pointer_t<Args>;
        return detail::InjectWith(static_cast<H&>(handler), ctx, static_cast<Args>(nullptr),
                                  std::make_index_sequence<std::tuple_size_v<Tuple>>{});
      }
    };
    table()[kNamespacePrefix + name] = std::move(e);
  }
  static void Unregister(const std::string& name) { table().erase(kNamespacePrefix + name); }

 private:
  static std::unordered_map<std::string, Entry>& table();
  // The table with the built-in handler classes in it.
  static std::unordered_map<std::string, Entry>& entries();
};

}  // namespace Kelvaro::Roadvex
