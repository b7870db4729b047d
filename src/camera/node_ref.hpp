#pragma once
// A weak reference to a scene object's transform: reads as null once the object is destroyed, so a
// follower never reads a car that the level already cleared.
#include <memory>

#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {

class NodeRef {
 public:
  NodeRef() = default;
  NodeRef(std::nullptr_t) {}
  NodeRef(roadvex::platform::Transform* node) { reset(node); }

  void reset(roadvex::platform::Transform* node = nullptr) {
    node_ = node;
    token_ = node ? node->object().aliveToken() : std::weak_ptr<bool>{};
  }
  // The token expires when the object is destroyed (see EngineObject).
  roadvex::platform::Transform* get() const { return node_ && !token_.expired() ? node_ : nullptr; }
  roadvex::platform::Transform* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const NodeRef& o) const { return get() == o.get(); }
  bool operator==(const roadvex::platform::Transform* o) const { return get() == o; }

 private:
  roadvex::platform::Transform* node_ = nullptr;
  std::weak_ptr<bool> token_;
};

}  // namespace Kelvaro::Roadvex
