/*
 * Arranges the frame pieces around a local origin in the x-z plane and stretches the edges and
 * centre to fit. The last size laid out is kept in _size, so an unchanged size costs only the
 * rotation update.
 */
#include "presentation/nine_slice_script.hpp"

#include <algorithm>

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void NineSliceScript::onUpdate() {
  if (editing) Layout();
}

void NineSliceScript::Layout() {
  transform().setEulerAngles({0, rotation, 0});
  const Vec2 d = size - _size;
  // Rotation is applied before this test, so it takes effect even when the size is unchanged.
  if (d.x * d.x + d.y * d.y < 1e-10f) return;
  size = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
  _size = size;
  const float w = size.x, h = size.y;
  auto put = [](Transform* t, Vec3 p) {
    if (t) t->setLocalPosition(p);
  };
  // A size of 4 by 2 puts this corner at (-2, 0, 1).
  put(topLeft, {-w / 2, 0, h / 2});
  put(topRight, {w / 2, 0, h / 2});
  put(bottomLeft, {-w / 2, 0, -h / 2});
  put(bottomRight, {w / 2, 0, -h / 2});
  put(left, {-w / 2, 0, 0});
  put(top, {0, 0, h / 2});
  put(right, {w / 2, 0, 0});
  put(bottom, {0, 0, -h / 2});
  // The side pieces also stretch along their own x axis, though they run along the frame's z.
  for (Transform* t : {left, right})
    if (t) t->setLocalScale({h, 1, 1});
  for (Transform* t : {top, bottom})
    if (t) t->setLocalScale({w, 1, 1});
  if (center) center->setLocalScale({w, 1, h});
}

}  // namespace Kelvaro::Roadvex
