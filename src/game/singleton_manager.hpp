#pragma once
// Long-lived services of a level scene. Each manager class has at most one registered instance,
// reached through T::Instance(); the game manager sets the managers up by calling SetupManager.
#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/engine_object.hpp"

namespace Kelvaro::Roadvex {

class ManagerBase : public roadvex::platform::Component {
 public:
  virtual void SetupManager() = 0;
};

// T is the concrete manager (class AudioManager : public SingletonManager<AudioManager>).
// Overrides of SetupManager call SingletonManager<T>::SetupManager() first; overrides of
// onDestroy / onApplicationQuit call the inherited ones.
template <class T>
class SingletonManager : public ManagerBase {
 public:
  // The registered manager, or null before set-up and after it is gone.
  static T* Instance() { return _instance.get(); }

  // Registers this manager. When another manager of this class is already registered, this one's
  // whole scene object is scheduled for destruction and the registration stays as it was.
  void SetupManager() override {
    T* registered = _instance.get();
    if (registered == self()) return;
    if (registered) {
      engine().destroy(&object());
      return;
    }
    _instance.reset(self());
  }

  void onApplicationQuit() override { Clear(); }

  void Clear() {
    if (_instance.get() == self()) _instance.reset();
  }

 protected:
  void onDestroy() override { Clear(); }

 private:
  T* self() { return static_cast<T*>(this); }
  static inline roadvex::platform::Ref<T> _instance;
};

}  // namespace Kelvaro::Roadvex
