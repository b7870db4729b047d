#pragma once
// A strip at the top of the screen, over every scene, that says progress cannot be saved and where,
// while SaveStatus reports a problem. Kept across scene loads: one per run.
#include "platform/core/component.hpp"
#include "platform/core/engine.hpp"

namespace roadvex::platform {
class TextLabel;
}

namespace roadvex::app {

class SaveProblemBanner : public platform::Component {
 public:
  static SaveProblemBanner& Create(platform::Engine& engine);

  void onEnable() override;
  void onDisable() override;
  // Shows the current problem, or hides the strip when there is none.
  void Refresh();

 private:
  platform::SceneObject* strip_ = nullptr;
  platform::TextLabel* text_ = nullptr;
};

}  // namespace roadvex::app
