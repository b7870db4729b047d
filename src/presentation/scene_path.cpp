/*
 * Splits the path at slashes, matches the first part against the root objects and then descends
 * one child per remaining part.
 */
#include "presentation/scene_path.hpp"

#include <sstream>
#include <vector>

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

SceneObject* FindScenePath(Engine& engine, const std::string& path) {
  std::vector<std::string> parts;
  std::stringstream in(path);
  for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
  if (parts.empty()) return nullptr;
  // Roots may share a name, so a root whose branch fails is passed over and the next one tried.
  for (SceneObject* root : engine.rootObjects()) {
    if (root->isDestroyed() || root->name() != parts[0]) continue;
    SceneObject* at = root;
    for (std::size_t i = 1; at && i < parts.size(); ++i) {
      SceneObject* next = nullptr;
      for (Transform* child : at->transform().children())
        if (!child->object().isDestroyed() && child->object().name() == parts[i]) {
          next = &child->object();
          // Only the first live child with the name is followed, so a later sibling of the same
          // name is not searched.
          break;
        }
      at = next;
    }
    if (at) return at;
  }
  return nullptr;
}

}  // namespace Kelvaro::Roadvex
