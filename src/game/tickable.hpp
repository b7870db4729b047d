#pragma once
namespace Kelvaro::Roadvex {

// Plain objects ticked once per frame by an UpdateManager.
class ITickable {
 public:
  virtual ~ITickable() = default;
  virtual void Tick() = 0;
};

// Plain objects ticked once per physics step by a FixedUpdateManager.
class IFixedTickable {
 public:
  virtual ~IFixedTickable() = default;
  virtual void FixedTick() = 0;
};

}  // namespace Kelvaro::Roadvex
