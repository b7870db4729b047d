/*
 * Fills the start screen with the player's level, coins and two upgrade offers. UpdateUpgradePanel
 * gathers costs from the game manager and coins from the player data into a Model, UpgradePanel
 * turns that into one parameter record per view, and UpgradeView draws it. Showing the screen and
 * tapping either buy button all end in this refresh, so the widgets hold no totals of their own.
 */
#include "ui/start_screen.hpp"

#include "data/zel_player_data.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/text_format.hpp"
#include "ui/localized_text.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void UpgradeView::Setup(const Parameters& newParameters) {
  ViewBase::Setup(newParameters);
  const bool canBuy = parameters.canBuy;
  if (TextLabel* l = costLabel.get()) {
    l->setText(iconTag + " " + parameters.costText);
    l->color = canBuy ? canBuyTextColor : cantBuyTextColor;
  }
  if (TextLabel* l = levelLabel.get()) l->setText(parameters.levelText);
  // The same flag drives the colours and the glow, so a view that looks affordable is also the one
  // that can be pressed.
  if (Button* b = buyButton.get()) b->interactable = canBuy;
  const ButtonColors& colors = canBuy ? canBuyButtonColors : cantBuyButtonColors;
  if (Image* i = buttonBase.get()) i->color = colors.baseColor;
  if (Image* i = buttonHighlight.get()) i->color = colors.highlightColor;
  if (Image* i = buttonShadow.get()) i->color = colors.shadowColor;
  if (Image* i = swipeGlow.get()) i->object().setActive(canBuy);
}

void UpgradePanel::Setup(const Model& model) {
  const SaveData::PlayerProgress progress = ZelPlayerData::PlayerProgress();
  // Having exactly the price is enough: 100 coins buy a cost of 100, 99 do not. Cost and level are
  // both passed as strings, so swapping them would still compile.
  if (UpgradeView* v = speedUpgradeView.get())
    v->Setup({std::to_string(model.speedCost), std::to_string(progress.upgrades.speedLevel), model.coins >= model.speedCost});
  if (UpgradeView* v = damageUpgradeView.get())
    v->Setup({std::to_string(model.damageCost), std::to_string(progress.upgrades.damageLevel), model.coins >= model.damageCost});
}

void StartScreen::Show() {
  if (TextLabel* l = levelLabel.get()) l->setText(LocalizedFormat("LevelNumber", "Level {0}", std::to_string(ZelPlayerData::level())));
  ScreenScript::Show();
  UpdateUpgradePanel();
}

void StartScreen::UpdateUpgradePanel() {
  if (TextLabel* l = coinLabel.get()) l->setText(std::to_string(ZelPlayerData::coins()));
  if (TextLabel* l = levelLabel.get()) l->setText(LocalizedFormat("LevelNumber", "Level {0}", std::to_string(ZelPlayerData::level())));
  UpgradePanel* panel = upgradePanel.get();
  if (!panel) return;
  // Brings the panel back after level 1, where the last step of this method hides it.
  panel->object().setActive(true);
  // Without a game manager there are no costs to read, so the views keep their earlier contents.
  if (ZelGameManager* gm = ZelGameManager::Instance()) {
    UpgradePanel::Model model;
    model.speedCost = gm->GetSpeedUpgradeCost();
    model.damageCost = gm->GetDamageUpgradeCost();
    model.coins = ZelPlayerData::coins();
    panel->Setup(model);
  }
  if (ZelPlayerData::level() == 1) panel->object().setActive(false);
}

void StartScreen::OnClickBuySpeedUpgrade() {
  if (ZelGameManager* gm = ZelGameManager::Instance()) gm->BuySpeedUpgrade();
  // Redraws both views, since one coin balance decides whether either upgrade can be bought.
  UpdateUpgradePanel();
}

void StartScreen::OnClickBuyDamageUpgrade() {
  if (ZelGameManager* gm = ZelGameManager::Instance()) gm->BuyDamageUpgrade();
  UpdateUpgradePanel();
}

}  // namespace Kelvaro::Roadvex
