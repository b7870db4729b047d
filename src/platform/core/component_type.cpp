#include "platform/core/component_type.hpp"

#include <memory>
#include <typeindex>
#include <unordered_map>

#include "platform/core/component.hpp"

namespace roadvex::platform {

std::size_t ComponentQuery::next() {
  static std::size_t count = 0;
  return count++;
}

const ComponentType& ComponentType::of(const Component& component) {
  static std::unordered_map<std::type_index, std::unique_ptr<ComponentType>> types;
  auto& record = types[std::type_index(typeid(component))];
  if (!record) {
    record = std::make_unique<ComponentType>();
    // Room for every kind of question a run asks, so that a new one in play does not allocate.
    record->answers_.reserve(kReservedQueries);
  }
  return *record;
}

}  // namespace roadvex::platform
