#pragma once
// Surface description of one sub-mesh: colour, vertex colours, lighting, emission, transparency,
// plus named properties and keywords for the code that addresses materials by property name
// ("_Color", "_EmissionColor", "_EMISSION", "_BendAmount", ...).
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/math.hpp"

namespace roadvex::platform {

enum class BlendMode { Opaque, Transparent, Additive };

class Material {
 public:
  Material() = default;
  explicit Material(const Color& color) : color(color) {}
  static std::shared_ptr<Material> create(const Color& color = Color::white()) {
    return std::make_shared<Material>(color);
  }
  std::shared_ptr<Material> clone() const { return std::make_shared<Material>(*this); }

  std::string name;
  Color color = Color::white();
  // Multiply the colour by the mesh's vertex colours when it has them.
  bool useVertexColors = true;
  // Unlit surfaces show their colour as it is (no light, no shadow), fog still applies.
  bool unlit = false;
  // Added after lighting while the "_EMISSION" keyword is on.
  Color emissionColor = Color::black();
  BlendMode blend = BlendMode::Opaque;
  // Draw both sides of every triangle.
  bool doubleSided = false;
  // Strength of the specular highlight (0 = matte).
  float smoothness = 0.25f;
  // Draw order (higher later): of transparent materials among themselves, and of opaque ones
  // among themselves before their near-to-far order.
  int renderQueue = 0;

  bool transparent() const { return blend != BlendMode::Opaque; }

  // Named properties. "_Color" and "_EmissionColor" are the colour fields above.
  void setColor(std::string_view property, const Color& c);
  Color getColor(std::string_view property) const;
  void setFloat(std::string_view property, float v) { floats_[std::string(property)] = v; }
  float getFloat(std::string_view property) const;
  bool hasFloat(std::string_view property) const { return floats_.find(property) != floats_.end(); }
  void setVector(std::string_view property, const Vec4& v) { vectors_[std::string(property)] = v; }
  Vec4 getVector(std::string_view property) const;
  bool hasVector(std::string_view property) const { return vectors_.find(property) != vectors_.end(); }
  void enableKeyword(std::string_view keyword) { keywords_.insert(std::string(keyword)); }
  void disableKeyword(std::string_view keyword) {
    auto it = keywords_.find(keyword);
    if (it != keywords_.end()) keywords_.erase(it);
  }
  bool isKeywordEnabled(std::string_view keyword) const { return keywords_.find(keyword) != keywords_.end(); }
  bool emissive() const { return isKeywordEnabled("_EMISSION"); }

 private:
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, Vec4, std::less<>> vectors_;
  std::map<std::string, Color, std::less<>> colors_;
  std::set<std::string, std::less<>> keywords_;
};

}  // namespace roadvex::platform
