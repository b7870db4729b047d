/*
 * Declares three nested layers that hand values downwards. StartScreen refers to an UpgradePanel,
 * and the panel refers to one UpgradeView for speed and one for damage. The panel's Setup takes
 * raw costs and coins, while a view's Setup takes finished texts and a canBuy flag. The purchase
 * handlers sit on StartScreen, not on the views.
 */
#pragma once
// The start screen: level number, coin balance and the two car upgrades for sale.
#include <cstdint>
#include <string>

#include "platform/ui/button.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"
#include "ui/screen_script.hpp"

namespace Kelvaro::Roadvex {

// The texts arrive already formatted, so a view needs neither the price nor the balance as
// numbers.
struct UpgradeViewParameters {
  std::string costText;
  std::string levelText;
  bool canBuy = false;
};

// One upgrade for sale: price, level reached and a buy button that works only when affordable.
class UpgradeView : public ViewBase<UpgradeViewParameters> {
 public:
  using Parameters = UpgradeViewParameters;
  // One colour for each of the three button images: base, highlight and shadow.
  struct ButtonColors {
    roadvex::platform::Color baseColor = roadvex::platform::Color::white();
    roadvex::platform::Color highlightColor = roadvex::platform::Color::white();
    roadvex::platform::Color shadowColor = roadvex::platform::Color::white();
  };

  roadvex::platform::Ref<roadvex::platform::TextLabel> costLabel;
  roadvex::platform::Ref<roadvex::platform::TextLabel> levelLabel;
  roadvex::platform::Ref<roadvex::platform::Button> buyButton;
  std::string iconTag = "<sprite name=\"coin\">";
  roadvex::platform::Color canBuyTextColor = roadvex::platform::Color::white();
  roadvex::platform::Color cantBuyTextColor = roadvex::platform::Color::hex(0xFF6B6B);
  // Both sets start all white, so the two states differ in button colour only once other values
  // are assigned.
  ButtonColors canBuyButtonColors;
  ButtonColors cantBuyButtonColors;
  roadvex::platform::Ref<roadvex::platform::Image> buttonBase;
  roadvex::platform::Ref<roadvex::platform::Image> buttonHighlight;
  roadvex::platform::Ref<roadvex::platform::Image> buttonShadow;
  roadvex::platform::Ref<roadvex::platform::Image> swipeGlow;

  void Setup(const Parameters& newParameters) override;
};

class UpgradePanel : public roadvex::platform::Component {
 public:
  // Holds the balance beside both costs, enough to judge each upgrade: 50 coins cover a cost of 40
  // but not one of 60.
  struct Model {
    std::int32_t speedCost = 0;
    std::int32_t damageCost = 0;
    std::int32_t coins = 0;
  };
  roadvex::platform::Ref<UpgradeView> speedUpgradeView;
  roadvex::platform::Ref<UpgradeView> damageUpgradeView;

  void Setup(const Model& model);
};

class StartScreen : public ScreenScript<StartScreen> {
 public:
  roadvex::platform::Ref<UpgradePanel> upgradePanel;
  roadvex::platform::Ref<roadvex::platform::TextLabel> coinLabel;
  roadvex::platform::Ref<roadvex::platform::TextLabel> levelLabel;

  void Show() override;
  void UpdateUpgradePanel();
  void OnClickBuySpeedUpgrade();
  void OnClickBuyDamageUpgrade();
};

}  // namespace Kelvaro::Roadvex
