#pragma once
// Lays out a nine-piece frame (four corners, four edges, a centre) for a size on the ground plane.
// The layout runs only while editing; Layout() does it on request (tools, scene builders).
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/core/transform.hpp"

namespace Kelvaro::Roadvex {

class NineSliceScript : public roadvex::platform::Component {
 public:
  // False while the game runs; the frame follows its size only while editing.
  static inline bool editing = false;

  roadvex::platform::Vec2 size{1, 1};
  roadvex::platform::Vec2 _size{0, 0};
  roadvex::platform::Transform *center = nullptr, *topLeft = nullptr, *top = nullptr, *topRight = nullptr,
                               *right = nullptr, *bottomRight = nullptr, *bottom = nullptr, *bottomLeft = nullptr,
                               *left = nullptr;
  float rotation = 0;

  void Layout();

 protected:
  void onUpdate() override;
};

}  // namespace Kelvaro::Roadvex
