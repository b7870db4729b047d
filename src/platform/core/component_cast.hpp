#pragma once
// componentAs<T>(c): dynamic_cast<T*>(c) for components, answered from the record of the
// component's dynamic type (component_type.hpp), so that lookups scanning many components pay
// the class-hierarchy walk once per dynamic type instead of once per component.
#include "platform/core/component.hpp"
#include "platform/core/component_type.hpp"

namespace roadvex::platform {

template <class T>
T* componentAs(Component* component) {
  if (!component) return nullptr;
  return component->type().template cast<T>(component);
}

}  // namespace roadvex::platform
