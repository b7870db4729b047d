#pragma once
// Bootstrap component: the first one to start survives scene loads and loads the world scene of
// the current level. Any later one (a bootstrap scene loaded again) does nothing.
#include "platform/core/component.hpp"
#include "platform/core/engine_object.hpp"

namespace Kelvaro::Roadvex {

class SceneWorldManager : public roadvex::platform::Component {
 public:
  static SceneWorldManager* instance() { return _instance.get(); }

 protected:
  void onStart() override;

 private:
  static inline roadvex::platform::Ref<SceneWorldManager> _instance;
};

}  // namespace Kelvaro::Roadvex
