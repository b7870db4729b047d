#pragma once
// The game's car models, built from low-poly shapes: a sporty player car, an armoured muscle car
// for the enemy and five traffic cars. Each is a scene-object tree with one MeshRenderer (paint,
// fixed-colour parts and lights as sub-meshes with their own materials; the lights are emissive)
// and a convex MeshCollider, ready to sit under a car's CarSpawnPos.
//
// Model frame: the template's root faces its local +x with the wheels on y = 0 and the middle of
// the car on the origin, because the car assembly turns every visual model by -90 degrees about y
// (+90 for a car driving against the road) to face the car's heading. The meshes themselves are
// built facing +z (width along x) and turned by the "Mesh" child.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/component.hpp"
#include "platform/core/mesh_data.hpp"

namespace roadvex::platform {
class Engine;
class SceneObject;
class Transform;
class ParticleSystem;
}  // namespace roadvex::platform

namespace roadvex::app {

using platform::Color;
using platform::MeshData;
using platform::Vec3;

enum class CarModelKind { Player, Enemy, Hatchback, Sedan, Van, Pickup, Taxi };

// Sub-meshes of a car model mesh, one material each (few, because every one is a draw call).
enum CarModelSlot : std::size_t {
  kPaintSlot = 0,  // white vertex colours times the paint material's colour (the body colour)
  kFixedSlot = 1,  // tyres, bumpers, grilles, armour and glass in their vertex colours
  kLightSlot = 2,  // head lights (pale yellow), tail lights (red), the taxi sign: emissive
  kCarModelSlots = 3,
};

struct CarModelMesh {
  MeshData mesh;          // facing +z, wheels on y = 0, centred on x and z
  MeshData colliderHull;  // closed blocks whose vertices span the car's convex hull, same frame
  Vec3 size;              // extent: x width, y height, z length
};

// The geometry of one model (built anew on every call; the templates share one copy per kind).
CarModelMesh BuildCarModelMesh(CarModelKind kind);
const char* CarModelName(CarModelKind kind);
// The colour the template paints a model with when none is given (traffic cycles a palette).
Color DefaultCarBodyColor(CarModelKind kind);

// A model tree: root "<Name>" (facing +x) > "Mesh" with the MeshRenderer and the MeshCollider.
platform::SceneObject* CreateCarModel(platform::Engine& engine, platform::Transform* parent, CarModelKind kind,
                                      const Color& bodyColor);
// Repaints a model made by CreateCarModel (the renderer's own copy of the paint material).
void SetCarModelBodyColor(platform::SceneObject& model, const Color& bodyColor);
Color CarModelBodyColor(const platform::SceneObject& model);

// Short-lived bright orange and yellow sparks: each play() of the system throws one burst.
platform::SceneObject* CreateCollisionSparks(platform::Engine& engine, platform::Transform* parent);

// Turns every play() of the ParticleSystem on its object into one burst of `count` particles.
class ParticleBurst : public platform::Component {
 public:
  int count = 28;

 protected:
  void onUpdate() override;
};

// Template paths of the models, "Cars/Player", "Cars/Enemy", "Cars/Traffic1" ... "Cars/Traffic5".
inline constexpr const char* kPlayerCarModelPath = "Cars/Player";
inline constexpr const char* kEnemyCarModelPath = "Cars/Enemy";
inline constexpr const char* kCollisionSparksPath = "Effects/CollisionSparks";
std::vector<std::string> TrafficCarModelPaths();
std::string CarModelPath(CarModelKind kind);

// Registers the car model templates and "Effects/CollisionSparks" (safe to call again).
void registerCarModels();

}  // namespace roadvex::app
