#pragma once
// componentAs<T>(c): dynamic_cast<T*>(c) for components, with the "is it a T at all" answer kept
// per dynamic type. A failed dynamic_cast walks the class hierarchy comparing type names as
// strings; whether it succeeds depends only on the component's dynamic type, so lookups that scan
// many components (finding every car, the contact listeners of an object) pay that walk once per
// type instead of once per component. Main-thread state like the rest of the engine.
#include <typeinfo>
#include <unordered_map>

#include "platform/core/component.hpp"

namespace roadvex::platform {

template <class T>
T* componentAs(Component* component) {
  if (!component) return nullptr;
  static std::unordered_map<const std::type_info*, bool> isT;
  const std::type_info* type = &typeid(*component);
  auto known = isT.find(type);
  if (known == isT.end()) known = isT.emplace(type, dynamic_cast<T*>(component) != nullptr).first;
  return known->second ? dynamic_cast<T*>(component) : nullptr;
}

}  // namespace roadvex::platform
