#pragma once
// One row of the admin screen: a caption, an optional colour field with its swatch and an
// "overridden" flag shown by an icon. The row keeps its flag, its index and its colour in the
// preferences under settingName + "Changed", "Index" and "Color".
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_input.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui_rect.hpp"

namespace Kelvaro::Roadvex {

class AdminButtonScript : public roadvex::platform::Component {
 public:
  roadvex::platform::Ref<roadvex::platform::SceneObject> overrideIcon;
  roadvex::platform::Ref<roadvex::platform::TextInput> field;
  roadvex::platform::Ref<roadvex::platform::Image> fieldImage;
  std::string settingName;
  roadvex::platform::Ref<roadvex::platform::TextLabel> label;
  roadvex::platform::Ref<roadvex::platform::UiRect> textRect;
  float maxX = 0;
  float minX = 0;
  roadvex::platform::Color color = roadvex::platform::Color::clear();
  float value = 0;
  bool changed = false;
  int index = 0;
  std::string colorString;

  void Init();
  bool Changed() const { return changed; }
  void SetChanged(bool on);
  int Index() const { return index; }
  void SetIndex(int v);
  const std::string& ColorString() const { return colorString; }
  void SetColorString(const std::string& text);
  roadvex::platform::Color Color() const { return color; }
  // Parses "#" + colorString; on success the row and its swatch take the colour and it is returned,
  // otherwise (0, 0, 0, 0) and nothing changes.
  roadvex::platform::Color GetColor();
  void SetColor(const std::string& text);
  void SetColor(const roadvex::platform::Color& c);

  void ButtonTapped();
  void ResetButtonTapped();
  void InputFieldChanged();

  std::string ChangedKey() const;
  std::string IndexKey() const;
  std::string ColorKey() const;
};

}  // namespace Kelvaro::Roadvex
