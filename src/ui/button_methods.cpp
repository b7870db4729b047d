/*
 * Passes interface button clicks on to the game manager. Each handler gives a small function to a
 * shared helper, which looks the manager up at the moment of the click and drops the click when
 * there is none.
 */
#include "ui/button_methods.hpp"

#include "game/zel_game_manager.hpp"

namespace Kelvaro::Roadvex {

namespace {
template <class F>
void withManager(F f) {
  if (ZelGameManager* gm = ZelGameManager::Instance()) f(*gm);
}
}  // namespace

void ButtonMethods::OnClickLoadMainMenu() { withManager([](ZelGameManager& gm) { gm.LoadMainMenu(); }); }
void ButtonMethods::OnClickSetupLevel() { withManager([](ZelGameManager& gm) { gm.LoadLevel(); }); }
void ButtonMethods::OnClickStartLevel() { withManager([](ZelGameManager& gm) { gm.StartLevel(); }); }
void ButtonMethods::OnClickResetLevel() { withManager([](ZelGameManager& gm) { gm.ResetLevel(); }); }
void ButtonMethods::OnClickOpenSettings() { withManager([](ZelGameManager& gm) { gm.OpenSettings(); }); }
void ButtonMethods::OnClickCloseSettings() { withManager([](ZelGameManager& gm) { gm.CloseSettings(); }); }
// The reset has to come first, and both calls go to the same manager within one click.
void ButtonMethods::OnClickInstantRestartLevel() {
  withManager([](ZelGameManager& gm) {
    gm.ResetLevel();
    gm.StartLevel();
  });
}

}  // namespace Kelvaro::Roadvex
