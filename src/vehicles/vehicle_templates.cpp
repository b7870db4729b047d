#include "vehicles/vehicle_templates.hpp"

#include <memory>

#include "platform/core/engine.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/transform.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/mesh_collider.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/render/particle_system.hpp"
#include "vehicles/car.hpp"
#include "vehicles/car_ui_health.hpp"
#include "vehicles/primitive_meshes.hpp"

namespace Kelvaro::Roadvex {

using roadvex::platform::Color;
using roadvex::platform::Engine;
using roadvex::platform::Material;
using roadvex::platform::MeshData;
using roadvex::platform::MeshRenderer;
using roadvex::platform::Resources;
using roadvex::platform::SceneObject;
using roadvex::platform::Transform;
using roadvex::platform::Vec3;

namespace {

SceneObject* buildCar(Engine& engine, Transform* parent, float mass) {
  SceneObject* root = engine.createObject("Car", parent);
  auto* body = root->addComponent<roadvex::platform::Body>();
  // Heavy enough that the enemy's bump impulse (hit direction × enemyBumpForce) is a shove, not
  // a launch; the movement and steering pushes ignore mass. The rotation lock keeps contacts from
  // spinning a driving car; a wreck loses it.
  body->setMass(mass);
  body->setDrag(0.0f);
  body->setAngularDrag(0.05f);
  body->setFreezeRotation(true);
  SceneObject* pivot = engine.createObject("RotationPivot", &root->transform());
  SceneObject* spawnPos = engine.createObject("CarSpawnPos", &pivot->transform());
  // The sparks effect when the game has registered one; a plain particle system otherwise.
  SceneObject* sparks = Resources::hasTemplate(kCollisionSparksTemplate)
                            ? Resources::instantiate(kCollisionSparksTemplate, &root->transform())
                            : nullptr;
  roadvex::platform::ParticleSystem* particles =
      sparks ? sparks->getComponentInChildren<roadvex::platform::ParticleSystem>(true) : nullptr;
  if (!particles) {
    sparks = engine.createObject("CollisionParticles", &root->transform());
    particles = sparks->addComponent<roadvex::platform::ParticleSystem>();
  }
  auto* car = root->addComponent<Car>();
  car->Body.reset(body);
  car->RotationPivot = &pivot->transform();
  car->CarSpawnPos = &spawnPos->transform();
  car->CollisionParticles.reset(particles);
  car->respawnZoneLayer = roadvex::platform::layerBit(kRespawnZoneLayer);
  return root;
}

// A box model lying along local x (the initializer turns it by ±90° to face the car's heading).
roadvex::platform::Resources::Factory model(Vec3 size, Color color) {
  return [size, color](Engine& engine, Transform* parent) {
    SceneObject* m = engine.createObject("Model", parent);
    auto mesh = std::make_shared<MeshData>(BoxMesh(size, Vec3{0.0f, size.y * 0.5f, 0.0f}));
    m->addComponent<MeshRenderer>(mesh, Material::create(color));
    auto* collider = m->addComponent<roadvex::platform::MeshCollider>();
    collider->setConvex(true);
    collider->setMesh(*mesh);
    // The handlers do all the driving; ground friction would only fight their pushes.
    collider->setFriction(0.0f);
    return m;
  };
}

SceneObject* buildHealthBar(Engine& engine, Transform* parent) {
  SceneObject* root = engine.createObject("CarHealthBar", parent);
  root->transform().setLocalPosition(Vec3{0.0f, 2.5f, 0.0f});
  SceneObject* container = engine.createObject("Container", &root->transform());
  SceneObject* back = engine.createObject("Background", &container->transform());
  back->transform().setLocalScale(Vec3{2.0f, 0.25f, 0.05f});
  back->addComponent<MeshRenderer>(UnitCubeMesh(), Material::create(Color{0.1f, 0.1f, 0.1f, 1.0f}));
  SceneObject* fill = engine.createObject("Fill", &container->transform());
  fill->transform().setLocalPosition(Vec3{0.0f, 0.0f, -0.03f});
  SceneObject* fillMesh = engine.createObject("FillMesh", &fill->transform());
  fillMesh->transform().setLocalScale(Vec3{2.0f, 0.2f, 0.05f});
  fillMesh->addComponent<MeshRenderer>(UnitCubeMesh(), Material::create(Color{0.9f, 0.15f, 0.1f, 1.0f}));
  auto* bar = root->addComponent<CarUIHealth>();
  bar->healthBarContainer.reset(container);
  bar->healthBarRect.reset(fill);
  return root;
}

SceneObject* buildMarker(Engine& engine, Transform* parent) {
  SceneObject* m = engine.createObject("SpawnMarker", parent);
  m->transform().setLocalScale(Vec3{1.5f, 0.5f, 3.0f});
  m->addComponent<MeshRenderer>(UnitCubeMesh(), Material::create(Color{1.0f, 1.0f, 1.0f, 1.0f}));
  return m;
}

}  // namespace

void RegisterVehicleTemplates() {
  Resources::registerTemplate("Vehicles/Car", [](Engine& e, Transform* p) { return buildCar(e, p, 200.0f); });
  // The chase cars outweigh traffic, so ramming a traffic car does not throw them off course.
  Resources::registerTemplate("Vehicles/ChaseCar", [](Engine& e, Transform* p) { return buildCar(e, p, 900.0f); });
  Resources::registerTemplate("Vehicles/Models/Sedan", model(Vec3{4.2f, 1.4f, 1.9f}, Color{0.85f, 0.2f, 0.2f, 1.0f}));
  Resources::registerTemplate("Vehicles/Models/Van", model(Vec3{5.0f, 2.2f, 2.1f}, Color{0.9f, 0.9f, 0.85f, 1.0f}));
  Resources::registerTemplate("Vehicles/Models/Sports", model(Vec3{4.4f, 1.1f, 2.0f}, Color{0.15f, 0.35f, 0.9f, 1.0f}));
  Resources::registerTemplate("Vehicles/CarHealthBar", buildHealthBar);
  Resources::registerTemplate("Vehicles/SpawnMarker", buildMarker);
}

}  // namespace Kelvaro::Roadvex
