#pragma once
// A sprite drawn in a widget's rectangle: stretched, sliced (corners kept at their size, for
// rounded buttons) or partly filled (progress bars, hearts, radial timers).
#include <memory>
#include <string>

#include "platform/ui/graphic.hpp"
#include "platform/ui/sprites.hpp"

namespace roadvex::platform {

enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::shared_ptr<const Sprite> sprite;
  ImageType type = ImageType::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial: 0 bottom, 1 right, 2 top, 3 left.
  int fillOrigin = 0;
  bool fillClockwise = true;
  bool preserveAspect = false;
  // Scales a sliced sprite's borders (larger values make the corners larger).
  float pixelsPerUnitMultiplier = 1;

  float fillAmount() const { return fillAmount_; }
  void setFillAmount(float amount) { fillAmount_ = fmath::clamp01(amount); }
  // Sets the sprite by library name; an unknown name leaves no sprite (drawn as a plain rectangle).
  void setSprite(const std::string& name);

  void populate(UiMesh& mesh, float alpha) override;

 private:
  Rect drawArea() const;
  void simple(UiMesh& mesh, Rect r, Color c);
  // Axis-aligned pieces in local space with their uv corners.
  struct Piece {
    Vec2 min, max, uvMin, uvMax;
  };
  // Up to nine, in a fixed buffer (drawn every frame, so nothing is allocated).
  struct Pieces {
    Piece items[9];
    int count = 0;
    const Piece* begin() const { return items; }
    const Piece* end() const { return items + count; }
  };
  Pieces slicedPieces(Rect r) const;
  void emit(UiMesh& mesh, const Piece& piece, Color c);
  void sliced(UiMesh& mesh, Rect r, Color c);
  void filled(UiMesh& mesh, Rect r, Color c);

  float fillAmount_ = 1;
};

}  // namespace roadvex::platform
