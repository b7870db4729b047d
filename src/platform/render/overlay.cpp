/*
 * Keeps the process-wide list of overlay passes, which the render system copies and draws in order
 * after the scene.
 */
#include "platform/render/overlay.hpp"

#include <algorithm>
#include <vector>

#include "platform/render/overlay_registry.hpp"

namespace roadvex::platform {

std::vector<OverlayPass*>& overlayPasses() {
  static std::vector<OverlayPass*> passes;
  return passes;
}

void registerOverlayPass(OverlayPass* pass) {
  auto& p = overlayPasses();
  // Null and already listed passes are ignored, so registering twice does not draw twice.
  if (pass && std::find(p.begin(), p.end(), pass) == p.end()) p.push_back(pass);
}

void unregisterOverlayPass(OverlayPass* pass) {
  auto& p = overlayPasses();
  p.erase(std::remove(p.begin(), p.end(), pass), p.end());
}

}  // namespace roadvex::platform
