#pragma once
// The screens after a level: completed (reward breakdown; paying the reward) and failed
// (consolation reward), and the plain title-loading screen.
#include <cstdint>
#include <string>

#include "platform/ui/text_label.hpp"
#include "platform/ui/widget_animator.hpp"
#include "ui/screen_script.hpp"

namespace Kelvaro::Roadvex {

class LevelCompletedScreen : public ScreenScript<LevelCompletedScreen> {
 public:
  static inline const std::string LevelCompleted = "LevelCompleted";
  static inline const std::string Reset = "Reset";

  roadvex::platform::Ref<roadvex::platform::SceneObject> tapLabel;
  roadvex::platform::Ref<roadvex::platform::TextLabel> collectedMoneyAmountLabel;
  roadvex::platform::Ref<roadvex::platform::TextLabel> totalRewardAmountLabel;
  roadvex::platform::Ref<roadvex::platform::TextLabel> timeMultiplierLabel;
  roadvex::platform::Ref<roadvex::platform::WidgetAnimator> animator;
  std::int32_t timeLeft = 0;

  void Show() override;
  // Writes the breakdown and pays 400 + 10 per second left.
  void Setup();
  void ShowLabel();
  void UpdateTimeLeft(std::int32_t t);
  void OnClickResetAnimation();

  roadvex::platform::Routine ShowLabelLater();

 protected:
  void onCreate() override;
  void onDestroy() override;

 private:
  bool subscribed_ = false;
  roadvex::platform::RoutineId showLabel_ = 0;
};

class LevelFailedScreen : public ScreenScript<LevelFailedScreen> {
 public:
  static inline const std::string LevelFailed = "LevelFailed";
  static inline const std::string Reset = "Reset";

  roadvex::platform::Ref<roadvex::platform::TextLabel> rewardAmountLabel;
  roadvex::platform::Ref<roadvex::platform::WidgetAnimator> animator;

  // The reward itself was paid by the game manager.
  void Show() override;
  void OnClickResetAnimation();
};

class TitleLoadingScreen : public ScreenScript<TitleLoadingScreen> {};

}  // namespace Kelvaro::Roadvex
