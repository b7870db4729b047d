/*
 * Keeps the table from full class name to the functions that create and inject a handler, and
 * builds the dotted type names used in failure messages. Find goes through entries, which adds the
 * built-in classes on first use.
 */
#include "vehicles/car_handler_registry.hpp"

#include <cxxabi.h>

#include <cstdlib>
#include <unordered_map>

#include "platform/core/scene_object.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "track/vialith_controller.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_auto_steering.hpp"
#include "vehicles/car_health_handler.hpp"
#include "vehicles/car_impact_controller.hpp"
#include "vehicles/car_input_handler.hpp"
#include "vehicles/car_movement_handler.hpp"
#include "vehicles/car_rotation_handler.hpp"
#include "vehicles/car_speed_controller.hpp"
#include "vehicles/car_steering_handler.hpp"
#include "vehicles/car_ui_health.hpp"
#include "vehicles/vehicle_settings.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Failure;

std::string FullTypeName(const std::type_info& type) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  // Falls back to the raw name when demangling fails. The text is copied because the demangled
  // buffer comes from malloc and is freed next; freeing null is harmless.
  std::string name = status == 0 && demangled ? demangled : type.name();
  std::free(demangled);
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size(); ++i) {
    // Only a double colon becomes a dot, and the extra step skips its second half: A::B gives A.B.
    if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
      out += '.';
      ++i;
    } else {
      out += name[i];
    }
  }
  return out;
}


std::unordered_map<std::string, CarHandlerRegistry::Entry>& CarHandlerRegistry::table() {
  // Built on first call, so Register works even during static initialisation.
  static std::unordered_map<std::string, Entry> t;
  return t;
}

std::unordered_map<std::string, CarHandlerRegistry::Entry>& CarHandlerRegistry::entries() {
  static bool builtIns = false;
  if (!builtIns) {
    builtIns = true;
    // Register writes through table, not entries, so this does not recurse. A class registered
    // under one of these names before the first Find is replaced here; one registered later
    // replaces the built-in.
    Register<CarInputHandler>("CarInputHandler");
    Register<CarSteeringHandler>("CarSteeringHandler");
    Register<CarMovementHandler>("CarMovementHandler");
    Register<CarSpeedController>("CarSpeedController");
    Register<CarAutoSteering>("CarAutoSteering");
    Register<CarRotationHandler>("CarRotationHandler");
    Register<CarImpactController>("CarImpactController");
    Register<CarHealthHandler>("CarHealthHandler");
    Register<CarDestructionHandler>("CarDestructionHandler");
  }
  return table();
}

const CarHandlerRegistry::Entry* CarHandlerRegistry::Find(const std::string& fullName) {
  auto& t = entries();
  auto it = t.find(fullName);
  // The pointer survives later registrations, since map elements do not move, but not Unregister
  // of that name.
  return it == t.end() ? nullptr : &it->second;
}

}  // namespace Kelvaro::Roadvex
