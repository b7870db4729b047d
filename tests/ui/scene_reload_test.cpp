/*
 * Loads a scene, starts a level, goes home, which loads the scene again, and compares what was
 * replaced with what survived. Screens belong to the scene and must register anew, while the popup
 * canvas outlives it and must stay the only one. The builder runs again on each load, so the
 * second pass also meets a canvas that is already there.
 */
#include <memory>

#include "data/car_upgrade_settings.hpp"
#include "interface_fixture.hpp"
#include "ui/game_screen.hpp"
#include "ui/popups.hpp"
#include "ui/start_screen.hpp"

namespace roadvex::testing_ui {
namespace {
using namespace Kelvaro::Roadvex;

// The manager gets its settings and managers root before the interface is built on top of it.
void buildWorld(Engine& engine) {
  SceneObject* gmObject = engine.createObject("GameManager");
  auto* gm = gmObject->addComponent<ZelGameManager>();
  gm->carUpgradeSettings = std::make_shared<CarUpgradeSettings>();
  gm->managersRoot = engine.createObject("Managers", &gmObject->transform());
  roadvex::app::buildGameInterface(engine);
}

std::size_t popupCanvasCount(Engine& engine) {
  std::size_t n = 0;
  // Looks at root objects only, which is where a canvas that survives scene loads is found.
  for (SceneObject* root : engine.rootObjects())
    if (root->getComponent<PopupCanvas>()) ++n;
  return n;
}

TEST_F(EngineTest, ReloadingTheSceneRegistersTheNewScreensAndKeepsOnePopupCanvas) {
  engine().registerScene(2, "World2", buildWorld);
  engine().loadSceneNow(2);
  frame();
  // The reference turns null when its screen is destroyed, so it can be tested after the reload,
  // where a raw pointer would dangle. The canvas is kept raw because it is expected to live on.
  Ref<StartScreen> firstStart(StartScreen::Instance());
  PopupCanvas* canvas = PopupCanvas::Instance();
  ASSERT_NE(firstStart, nullptr);
  ASSERT_NE(canvas, nullptr);
  ASSERT_TRUE(click("StartButton"));
  ASSERT_TRUE(GameScreen::Instance()->timerWidget->IsRunning());

  ASSERT_TRUE(click("HomeButton"));  // back to the menu: the scene is reloaded
  // Gives the reload requested by the click time to happen before the new instances are read.
  frame();
  frame();
  StartScreen* secondStart = StartScreen::Instance();
  ASSERT_NE(secondStart, nullptr);
  EXPECT_FALSE(firstStart) << "the old scene's screen is gone";
  EXPECT_EQ(ZelGameManager::Instance()->State(), GameState::MainMenu);
  EXPECT_TRUE(activeInHierarchy("StartScreenContainer"));
  EXPECT_FALSE(GameScreen::Instance()->timerWidget->IsRunning());
  EXPECT_EQ(PopupCanvas::Instance(), canvas);
  EXPECT_EQ(PopupManager::Instance()->popupCanvas.get(), canvas);
  EXPECT_EQ(popupCanvasCount(engine()), 1u);
  // The new scene's buttons work.
  ASSERT_TRUE(click("StartButton"));
  EXPECT_EQ(ZelGameManager::Instance()->State(), GameState::Playing);
}

}  // namespace
}  // namespace roadvex::testing_ui
