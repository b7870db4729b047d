/*
 * Turns a JSON asset into a checked settings object. Load fetches the JSON and hands it to
 * FromJson, which opens a Reader on the root and a child Reader on each settings record. A getter
 * overwrites its target only when the key is present, so whatever the struct was built with serves
 * as the default. The first bad value throws, and since the object is filled as a local, a caller
 * never receives a half-read one.
 */
#include "vehicles/vehicle_settings.hpp"

#include <bit>
#include <limits>

#include "platform/core/engine_random.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/resources.hpp"

namespace Kelvaro::Roadvex {

using nlohmann::json;
using roadvex::platform::Failure;

namespace {

// Typed access to one JSON object. It keeps a reference, so the JSON must outlive the reader;
// where_ is the dotted path put into failure messages.
class Reader {
 public:
  Reader(const json& j, std::string where) : j_(j), where_(std::move(where)) {
    if (!j_.is_object()) throw Failure("{0} must be a JSON object", where_);
  }
  const json* find(const char* key) const {
    // An explicit null counts as absent and leaves the default in place.
    auto it = j_.find(key);
    return it == j_.end() || it->is_null() ? nullptr : &*it;
  }
  void number(const char* key, float& out) const {
    if (const json* v = find(key)) {
      if (!v->is_number()) fail(key, "a number");
      const double d = v->get<double>();
      // Written as a negated range test so that NaN fails too. It runs before the narrowing: 1e39
      // fits a double but not a float.
      if (!(d >= -std::numeric_limits<float>::max() && d <= std::numeric_limits<float>::max())) fail(key, "a finite number");
      out = static_cast<float>(d);
    }
  }
  void integer(const char* key, std::int32_t& out) const {
    if (const json* v = find(key)) {
      // A number written as 3.0 is stored as floating point and is refused here.
      if (!v->is_number_integer()) fail(key, "an integer");
      // Read at 64 bits so that a value such as 3000000000 meets the range test before it is
      // narrowed.
      const auto i = v->get<std::int64_t>();
      if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max())
        fail(key, "a 32-bit integer");
      out = static_cast<std::int32_t>(i);
    }
  }
  void mask(const char* key, std::uint32_t& out) const {
    if (const json* v = find(key)) {
      if (!v->is_number_integer()) fail(key, "a layer mask (integer)");
      const auto i = v->get<std::int64_t>();
      // Bit 31 is allowed, so 4294967295 selects all 32 layers; -1 is refused.
      if (i < 0 || i > 0xFFFFFFFFll) fail(key, "a layer mask of 32 bits");
      out = static_cast<std::uint32_t>(i);
    }
  }
  void boolean(const char* key, bool& out) const {
    if (const json* v = find(key)) {
      if (!v->is_boolean()) fail(key, "true or false");
      out = v->get<bool>();
    }
  }
  void text(const char* key, std::string& out) const {
    if (const json* v = find(key)) {
      if (!v->is_string()) fail(key, "a text");
      out = v->get<std::string>();
    }
  }
  void curve(const char* key, roadvex::platform::KeyedCurve& out) const {
    const json* v = find(key);
    if (!v) return;
    if (!v->is_array()) fail(key, "a list of keys [time, value, inTangent, outTangent]");
    std::vector<roadvex::platform::CurveKey> keys;
    for (const json& k : *v) {
      if (!k.is_array() || k.size() < 2 || k.size() > 4) fail(key, "a list of keys [time, value, inTangent, outTangent]");
      // Tangents left out stay 0: [1, 5] becomes the key (1, 5, 0, 0).
      float f[4] = {0, 0, 0, 0};
      for (std::size_t i = 0; i < k.size(); ++i) {
        if (!k[i].is_number()) fail(key, "a list of numeric keys");
        f[i] = k[i].get<float>();
      }
      keys.emplace_back(f[0], f[1], f[2], f[3]);
    }
    // Assigned after the whole list has passed, and it replaces the default curve instead of
    // adding keys to it.
    out = roadvex::platform::KeyedCurve(std::move(keys));
  }
  Reader child(const char* key) const {
    // Static because the returned Reader keeps a reference to it; a local object would be gone by
    // then. With no keys to find, every getter leaves its default.
    static const json empty = json::object();
    const json* v = find(key);
    return Reader(v ? *v : empty, where_ + "." + key);
  }
  // The getters go straight on to convert the value after calling this, so it must not return.
  [[noreturn]] void fail(const char* key, const char* expected) const {
    throw Failure("{0}: field {1} must be {2}", where_, key, expected);
  }
  const std::string& where() const { return where_; }

 private:
  const json& j_;
  std::string where_;
};

}  // namespace

std::string VehicleSettings::GetVehiclePrefab() const {
  if (carMeshes.empty()) return {};
  // The upper bound has to be exclusive because i is an index: three models give 0, 1 or 2. A path
  // listed twice is drawn twice as often.
  const int i = roadvex::platform::EngineRandom::range(0, static_cast<int>(carMeshes.size()));
  return carMeshes[static_cast<std::size_t>(i)];
}

VehicleSettings VehicleSettings::FromJson(const json& j, const std::string& origin) {
  VehicleSettings s;
  Reader r(j, origin);
  r.mask("CarLayerMask", s.CarLayerMask);
  // 512 passes (one bit), while 0 and 768 (two bits) throw. An absent mask keeps its default of 1
  // and passes.
  if (!std::has_single_bit(s.CarLayerMask)) throw Failure("{0}: CarLayerMask must name exactly one layer", origin);
  r.text("CarPrefab", s.CarPrefab);
  if (s.CarPrefab.empty()) throw Failure("{0}: CarPrefab is missing", origin);

  {
    Reader c = r.child("RotationSettings");
    auto& o = s.RotationSettings;
    c.number("rotationSpeed", o.rotationSpeed);
    c.number("overSteerAngle", o.overSteerAngle);
    c.number("oversteerRecoverySpeed", o.oversteerRecoverySpeed);
  }
  {
    Reader c = r.child("MovementSettings");
    auto& o = s.MovementSettings;
    c.number("manualDrag", o.manualDrag);
    c.number("movementSpeed", o.movementSpeed);
    c.number("bumpedSpeedBoost", o.bumpedSpeedBoost);
    c.number("speedBoostFallofSpeed", o.speedBoostFallofSpeed);
    c.number("catchupFallofSpeed", o.catchupFallofSpeed);
    c.number("speedAcceleration", o.speedAcceleration);
    c.integer("maxSearchIndex", o.maxSearchIndex);
    c.number("offRoadThreshold", o.offRoadThreshold);
    c.number("playerAutoSteeringStrength", o.playerAutoSteeringStrength);
    c.boolean("autoCorrectToRoad", o.autoCorrectToRoad);
    c.curve("speedLineCurve", o.speedLineCurve);
    c.number("maxSpeed", o.maxSpeed);
    c.number("distanceFromMidLine", o.distanceFromMidLine);
  }
  {
    Reader c = r.child("SteeringSettings");
    auto& o = s.SteeringSettings;
    c.number("steeringResponsiveness", o.steeringResponsiveness);
    // Movement, steering, auto steering and speed control each read a maxSearchIndex of their own;
    // setting one leaves the other three alone.
    c.integer("maxSearchIndex", o.maxSearchIndex);
    c.number("maxSpeed", o.maxSpeed);
  }
  {
    Reader c = r.child("ImpactSettings");
    auto& o = s.ImpactSettings;
    // Unlike CarLayerMask, this mask may name several layers or none.
    c.mask("collisionLayers", o.collisionLayers);
    c.number("impactForce", o.impactForce);
    c.number("upwardsForce", o.upwardsForce);
    c.number("torqueForce", o.torqueForce);
    c.number("carImpactForce", o.carImpactForce);
    c.number("carUpwardsForce", o.carUpwardsForce);
    c.number("carTorqueForce", o.carTorqueForce);
    c.number("enemyBumpForce", o.enemyBumpForce);
    c.number("vfxImpactOffset", o.vfxImpactOffset);
    c.number("impactDamage", o.impactDamage);
    c.number("speedDecreasePerCollision", o.speedDecreasePerCollision);
    c.number("speedDecreasePerTrigger", o.speedDecreasePerTrigger);
  }
  {
    Reader c = r.child("AutoSteeringSettings");
    auto& o = s.AutoSteeringSettings;
    c.number("collisionDistance", o.collisionDistance);
    c.number("minSteeringForce", o.minSteeringForce);
    c.number("maxSteeringForce", o.maxSteeringForce);
    c.number("rayOriginOffset", o.rayOriginOffset);
    c.number("raySpacing", o.raySpacing);
    c.mask("carLayerMask", o.carLayerMask);
    c.number("minRandomSteeringDelay", o.minRandomSteeringDelay);
    c.number("maxRandomSteeringDelay", o.maxRandomSteeringDelay);
    c.number("minRandomSteeringTime", o.minRandomSteeringTime);
    c.number("maxRandomSteeringTime", o.maxRandomSteeringTime);
    c.integer("maxSearchIndex", o.maxSearchIndex);
  }
  {
    Reader c = r.child("SpeedControllerSettings");
    auto& o = s.SpeedControllerSettings;
    c.number("minCatchupSpeedBoost", o.minCatchupSpeedBoost);
    c.number("maxCatchupSpeedBoost", o.maxCatchupSpeedBoost);
    c.integer("maxSearchIndex", o.maxSearchIndex);
  }
  {
    Reader c = r.child("HealthSettings");
    auto& o = s.HealthSettings;
    c.integer("health", o.health);
    c.integer("healthIncreasePerLevel", o.healthIncreasePerLevel);
  }

  if (const json* meshes = r.find("carMeshes")) {
    if (!meshes->is_array()) r.fail("carMeshes", "a list of template paths");
    for (const json& m : *meshes) {
      // A null inside the list is an error, although a null in place of the list counts as absent.
      if (!m.is_string()) r.fail("carMeshes", "a list of template paths");
      s.carMeshes.push_back(m.get<std::string>());
    }
  }
  if (const json* list = r.find("CarComponents")) {
    if (!list->is_array()) r.fail("CarComponents", "a list of handler entries");
    for (const json& e : *list) {
      // A plain text and an object with that text as its name give the same entry. List order is
      // kept.
      if (e.is_string()) {
        s.CarComponents.push_back({e.get<std::string>()});
      } else if (e.is_object()) {
        CarComponentEntry entry;
        Reader(e, origin + ".CarComponents").text("name", entry.name);
        s.CarComponents.push_back(std::move(entry));
      } else {
        r.fail("CarComponents", "a list of names or {\"name\": ...} entries");
      }
    }
  }
  return s;
}

std::shared_ptr<VehicleSettings> VehicleSettings::Load(const std::string& resourcePath) {
  auto j = roadvex::platform::Resources::loadJson(resourcePath);
  if (!j) throw Failure("No vehicle settings at {0}", resourcePath);
  // The path doubles as the origin, so a failure names the asset it came from.
  return std::make_shared<VehicleSettings>(FromJson(*j, resourcePath));
}

}  // namespace Kelvaro::Roadvex
