// Contact bookkeeping of PhysicsWorld: which collider pairs touch after a step, and the enter /
// stay / exit and trigger callbacks that follow from comparing with the step before.
#include <btBulletDynamicsCommon.h>

#include <algorithm>

#include "platform/core/scene_object.hpp"
#include "platform/physics/body.hpp"
#include "platform/physics/bullet_convert.hpp"
#include "platform/physics/collider.hpp"
#include "platform/physics/contact_listener.hpp"
#include "platform/physics/physics_world.hpp"

namespace roadvex::platform {

using bullet::fromBt;

namespace {

// Solid colliders count as touching within this gap (Bullet keeps points a little apart).
constexpr float kTouchDistance = 0.01f;

enum EventKind { kEnter = 0, kStay = 1, kExit = 2 };

// A pair whose trigger flag changed counts as a new pair (the old one exits, the new one enters).
bool pairLess(const auto& x, const auto& y) {
  if (x.idA != y.idA) return x.idA < y.idA;
  if (x.idB != y.idB) return x.idB < y.idB;
  return x.trigger < y.trigger;
}

}  // namespace

Collider* PhysicsWorld::colliderOf(const btCollisionObject* object, int childIndex) const {
  if (!object) return nullptr;
  if (object->getUserIndex() == bullet::kColliderObject) return static_cast<Collider*>(object->getUserPointer());
  if (object->getUserIndex() != bullet::kBodyObject) return nullptr;
  const btCollisionShape* shape = object->getCollisionShape();
  if (!shape->isCompound()) return nullptr;
  auto* compound = static_cast<const btCompoundShape*>(shape);
  int n = compound->getNumChildShapes();
  if (n == 0) return nullptr;
  if (childIndex < 0 || childIndex >= n) childIndex = 0;
  return static_cast<Collider*>(compound->getChildShape(childIndex)->getUserPointer());
}

void PhysicsWorld::gatherPairs() {
  current_.clear();
  btDispatcher& dispatcher = *world_->getDispatcher();
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int n = m->getNumContacts();
    if (n == 0) continue;
    const btManifoldPoint& first = m->getContactPoint(0);
    Collider* c0 = colliderOf(m->getBody0(), first.m_index0);
    Collider* c1 = colliderOf(m->getBody1(), first.m_index1);
    if (!c0 || !c1 || c0 == c1 || !canCollide(*c0, *c1)) continue;
    const bool trigger = c0->isTrigger() || c1->isTrigger();
    const bool swap = c1->id_ < c0->id_;
    ActivePair pair{};
    pair.a = swap ? c1 : c0;
    pair.b = swap ? c0 : c1;
    pair.idA = pair.a->id_;
    pair.idB = pair.b->id_;
    pair.trigger = trigger;
    btVector3 impulse(0, 0, 0);
    for (int k = 0; k < n; ++k) {
      const btManifoldPoint& p = m->getContactPoint(k);
      if (p.getDistance() > (trigger ? 0.0f : kTouchDistance)) continue;
      // Bullet's normal points from body1 toward body0; store it pointing from b toward a.
      btVector3 normal = swap ? -p.m_normalWorldOnB : p.m_normalWorldOnB;
      impulse += normal * p.getAppliedImpulse();
      if (pair.pointCount < Contact::kMaxPoints)
        pair.points[pair.pointCount++] = {fromBt((p.getPositionWorldOnA() + p.getPositionWorldOnB()) * 0.5f),
                                          fromBt(normal), p.getDistance()};
    }
    if (pair.pointCount == 0) continue;
    pair.impulseOnA = fromBt(impulse);
    current_.push_back(pair);
  }
  std::sort(current_.begin(), current_.end(), pairLess<ActivePair, ActivePair>);
  // One record per collider pair (a pair can have several manifolds).
  std::size_t out = 0;
  for (std::size_t i = 0; i < current_.size(); ++i) {
    if (out > 0 && !pairLess(current_[out - 1], current_[i])) {
      ActivePair& into = current_[out - 1];
      for (int k = 0; k < current_[i].pointCount && into.pointCount < Contact::kMaxPoints; ++k)
        into.points[into.pointCount++] = current_[i].points[k];
      into.impulseOnA += current_[i].impulseOnA;
    } else {
      current_[out++] = current_[i];
    }
  }
  current_.resize(out);

  events_.clear();
  std::size_t i = 0, j = 0;
  while (i < current_.size() || j < active_.size()) {
    if (j == active_.size() || (i < current_.size() && pairLess(current_[i], active_[j]))) {
      events_.push_back({current_[i++], kEnter});
    } else if (i == current_.size() || pairLess(active_[j], current_[i])) {
      events_.push_back({active_[j++], kExit});
    } else {
      events_.push_back({current_[i++], kStay});
      ++j;
    }
  }
  active_.swap(current_);
}

void PhysicsWorld::deliverEvents() {
  // Listeners may disable colliders (which marks their remaining events as dropped) or destroy
  // objects (deferred by the engine, so every pointer here stays valid until the frame ends).
  for (std::size_t i = 0; i < events_.size(); ++i) {
    if (events_[i].kind < 0) continue;
    const ActivePair pair = events_[i].pair;
    const int kind = events_[i].kind;
    if (pair.trigger && kind == kStay) continue;
    deliver(*pair.a, *pair.b, pair, true, kind);
    if (events_[i].kind < 0) continue;
    deliver(*pair.b, *pair.a, pair, false, kind);
  }
  events_.clear();
}

void PhysicsWorld::deliver(Collider& self, Collider& other, const ActivePair& pair, bool selfIsA, int kind) {
  Body* selfBody = self.attachedBody();
  Body* otherBody = other.attachedBody();
  Contact contact;
  if (!pair.trigger) {
    contact.otherObject = &other.ownerObject();
    contact.otherCollider = &other;
    contact.otherBody = otherBody;
    contact.thisCollider = &self;
    contact.thisBody = selfBody;
    contact.pointCount = pair.pointCount;
    for (int k = 0; k < pair.pointCount; ++k) {
      contact.points[k] = pair.points[k];
      if (!selfIsA) contact.points[k].normal = -contact.points[k].normal;
    }
    contact.impulse = selfIsA ? pair.impulseOnA : -pair.impulseOnA;
    auto velocity = [](Body* b) {
      if (!b) return Vec3{};
      return b->isKinematic() ? b->velocity() : b->stepStartVelocity_;
    };
    contact.relativeVelocity = velocity(selfBody) - velocity(otherBody);
  }

  // One call of one listener; the guard's function holds a single pointer to it (no heap).
  struct Call {
    ContactListener* listener;
    Collider& other;
    const Contact& contact;
    bool trigger;
    int kind;
    void operator()() const {
      if (trigger) {
        if (kind == kEnter) listener->onTriggerEnter(other);
        else if (kind == kExit) listener->onTriggerExit(other);
      } else if (kind == kEnter) {
        listener->onContactEnter(contact);
      } else if (kind == kStay) {
        listener->onContactStay(contact);
      } else {
        listener->onContactExit(contact);
      }
    }
  };

  SceneObject* targets[2] = {&self.ownerObject(), &self.object()};
  const int targetCount = targets[0] == targets[1] ? 1 : 2;
  for (int t = 0; t < targetCount; ++t) {
    SceneObject* target = targets[t];
    if (target->isDestroyed()) continue;
    // The components present when delivery starts; a callback may add more (appended, so indices
    // stay valid) but removal waits for the end of the frame.
    const std::size_t count = target->components().size();
    for (std::size_t i = 0; i < count; ++i) {
      Component* c = target->components()[i].get();
      if (c->isDestroyed() || !c->isActiveAndEnabled()) continue;
      auto* l = componentAs<ContactListener>(c);
      if (!l) continue;
      const Call call{l, other, contact, pair.trigger, kind};
      Engine::guard("contact callback", [&call] { call(); });
    }
  }
}

}  // namespace roadvex::platform
