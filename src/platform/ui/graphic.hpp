#pragma once
// Base of drawn widgets (images, text labels): a colour, a tint that buttons drive, and whether the
// widget catches the pointer.
#include "platform/core/component.hpp"
#include "platform/core/math.hpp"
#include "platform/ui/ui_mesh.hpp"
#include "platform/ui/ui_rect.hpp"

namespace roadvex::platform {

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  // A second colour multiplied in, set by buttons for their highlight and pressed looks, so the
  // authored colour stays as the game set it.
  Color tint() const { return tint_; }
  void setTint(Color c) { tint_ = c; }

  UiRect* rectTransform() const;
  // Appends this widget's triangles, with `alpha` (canvas groups) multiplied into every colour.
  virtual void populate(UiMesh& mesh, float alpha) = 0;

 protected:
  Vec2 toScreen(Vec2 local) const;
  Color finalColor(float alpha) const;

 private:
  Color tint_ = Color::white();
};

}  // namespace roadvex::platform
