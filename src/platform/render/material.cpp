/*
 * Routes named colours to either the public fields or a map, so "_Color" and the color field
 * cannot disagree; other names live only in the maps.
 */
#include "platform/render/material.hpp"

namespace roadvex::platform {

void Material::setColor(std::string_view property, const Color& c) {
  if (property == "_Color") color = c;
  else if (property == "_EmissionColor") emissionColor = c;
  else colors_[std::string(property)] = c;
}

Color Material::getColor(std::string_view property) const {
  if (property == "_Color") return color;
  if (property == "_EmissionColor") return emissionColor;
  auto it = colors_.find(property);
  // An unset colour reads as black, just like one set to black; unset floats and vectors have
  // hasFloat and hasVector to tell them apart.
  return it == colors_.end() ? Color::black() : it->second;
}

float Material::getFloat(std::string_view property) const {
  auto it = floats_.find(property);
  return it == floats_.end() ? 0.0f : it->second;
}

Vec4 Material::getVector(std::string_view property) const {
  auto it = vectors_.find(property);
  return it == vectors_.end() ? Vec4{} : it->second;
}

}  // namespace roadvex::platform
