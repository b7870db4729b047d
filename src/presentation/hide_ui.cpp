/*
 * At each level start this looks up the canvas group on its own object and sets its alpha from the
 * state of the admin button. Only the alpha changes, so the object stays active and keeps its
 * subscription.
 */
#include "presentation/hide_ui.hpp"

#include "game/zel_game_manager.hpp"
#include "platform/core/scene_object.hpp"
#include "presentation/admin_settings_screen.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

namespace {
Delegate<void()> setupDelegate(HideUI* self) { return Delegate<void()>::bind<&HideUI::SetupUI>(self); }
}  // namespace

void HideUI::onCreate() { ZelGameManager::OnLevelStart += setupDelegate(this); }
void HideUI::onDestroy() { ZelGameManager::OnLevelStart -= setupDelegate(this); }

void HideUI::SetupUI() {
  canvasGroup.reset(object().getComponent<CanvasGroup>());
  AdminSettingsScreen* admin = AdminSettingsScreen::Instance();
  CanvasGroup* group = canvasGroup.get();
  // Without the admin screen, its button or a canvas group, the alpha keeps its present value.
  if (!admin || !admin->UIButton || !group) return;
  group->alpha = admin->UIButton->Changed() ? 0.0f : 1.0f;
}

}  // namespace Kelvaro::Roadvex
