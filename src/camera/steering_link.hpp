#pragma once
// How the camera reads a car's steering handler: its body and the road direction under it. Two
// readers, installed at start-up for the game's CarSteeringHandler (InstallDefault) and replaceable
// so that tests can hand the camera stand-in handlers. Reading needs only the handler's header, not
// the vehicles library.
//
// Install works with any class that offers `Body` (a Body* or a Ref<Body>) and
// `GetCurrentRoadForward()`; without readers every handler reads as having no body.
#include "platform/core/engine_object.hpp"
#include "platform/core/math.hpp"
#include "platform/physics/body.hpp"

namespace Kelvaro::Roadvex {

class CarSteeringHandler;

class SteeringLink {
 public:
  using BodyReader = roadvex::platform::Body* (*)(CarSteeringHandler*);
  using RoadForwardReader = roadvex::platform::Vec3 (*)(CarSteeringHandler*);

  // The handler's body; null for an absent handler, a handler without a body, or no link.
  static roadvex::platform::Body* BodyOf(CarSteeringHandler* handler) {
    return handler && bodyReader_ ? bodyReader_(handler) : nullptr;
  }
  // The handler's `_roadForward` (length 0.5 along the road, zero off the road or without a link).
  static roadvex::platform::Vec3 RoadForwardOf(CarSteeringHandler* handler) {
    return handler && roadForwardReader_ ? roadForwardReader_(handler) : roadvex::platform::Vec3{};
  }

  // `Handler` is the class the pointers really point at (CarSteeringHandler in the game).
  template <class Handler>
  static void Install() {
    bodyReader_ = [](CarSteeringHandler* h) -> roadvex::platform::Body* {
      return ToBody(reinterpret_cast<Handler*>(h)->Body);
    };
    roadForwardReader_ = [](CarSteeringHandler* h) -> roadvex::platform::Vec3 {
      return reinterpret_cast<Handler*>(h)->GetCurrentRoadForward();
    };
  }
  static void Install(BodyReader body, RoadForwardReader roadForward) {
    bodyReader_ = body;
    roadForwardReader_ = roadForward;
  }
  // The readers for the game's CarSteeringHandler (in place from start-up).
  static void InstallDefault();
  static void Uninstall() { Install(nullptr, nullptr); }
  static bool Installed() { return bodyReader_ != nullptr; }

 private:
  static roadvex::platform::Body* ToBody(roadvex::platform::Body* body) { return body; }
  static roadvex::platform::Body* ToBody(const roadvex::platform::Ref<roadvex::platform::Body>& body) {
    return body.get();
  }

  static inline BodyReader bodyReader_ = nullptr;
  static inline RoadForwardReader roadForwardReader_ = nullptr;
};

}  // namespace Kelvaro::Roadvex
