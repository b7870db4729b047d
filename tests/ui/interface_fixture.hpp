#pragma once
// A headless world scene with the game manager, its managers root and the whole interface, in a
// fresh data folder; helpers to run game time and to click buttons by name.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/scenes/game_interface.hpp"
#include "data/car_upgrade_settings.hpp"
#include "data/zel_player_data.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/audio/audio_mixer.hpp"
#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/tween.hpp"
#include "platform/ui/ui.hpp"
#include "support/temp_dir.hpp"
#include "ui/tutorial_hand_script.hpp"

namespace roadvex::testing_ui {

using namespace roadvex::platform;
using Kelvaro::Roadvex::ZelGameManager;

constexpr float kFrame = 1.0f / 60.0f;

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.useAsDataFolder();
    Resources::setRoot(roadvex::testing::sourceDir() / "assets");
    Time::reset();
    Input::reset();
    EventSystem::reset();
    Tweens::stopAll();
    Device::setScreenSize({540, 960});
    AudioMixer::main().transitionTo(AudioMixer::main().snapshot("AllOn"), 0);
    Kelvaro::Roadvex::TutorialHandScript::tutorialOn = false;
    engine_ = std::make_unique<Engine>();
    ui_ = std::make_unique<UiSystem>(*engine_);
    engine_->addSystem(ui_.get());
  }
  void TearDown() override {
    engine_->removeSystem(ui_.get());
    engine_->shutdown();
    ui_.reset();
    engine_.reset();
    Tweens::stopAll();
    Input::reset();
    EventSystem::reset();
    Time::setTimeScale(1);
  }

  Engine& engine() { return *engine_; }
  void frame(float seconds = kFrame) { engine_->runFrame(seconds); }
  // Runs whole frames for about `seconds` of real time.
  void run(float seconds) {
    const int frames = static_cast<int>(seconds / kFrame + 0.5f);
    for (int i = 0; i < frames; ++i) frame();
  }
  // Presses and releases on the named button's centre; false when no interactable button has it.
  bool click(const std::string& name) {
    std::optional<Vec2> p = Ui::findClickablePoint(engine(), name);
    if (!p) return false;
    Input::feedPointerDown(p->x, p->y);
    frame();
    Input::feedPointerUp(p->x, p->y);
    frame();
    return true;
  }
  // The named object, active or not.
  SceneObject* find(const std::string& name) {
    for (SceneObject* root : engine().rootObjects())
      if (SceneObject* o = findUnder(*root, name)) return o;
    return nullptr;
  }
  static SceneObject* findUnder(SceneObject& o, const std::string& name) {
    if (o.name() == name && !o.isDestroyed()) return &o;
    for (Transform* c : o.transform().children())
      if (SceneObject* found = findUnder(c->object(), name)) return found;
    return nullptr;
  }
  bool activeInHierarchy(const std::string& name) {
    SceneObject* o = find(name);
    return o && o->activeInHierarchy();
  }
  std::string text(const std::string& name) {
    SceneObject* o = find(name);
    TextLabel* l = o ? o->getComponent<TextLabel>() : nullptr;
    return l ? l->text : "<no label " + name + ">";
  }

  roadvex::testing::TempDir dir;

 private:
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<UiSystem> ui_;
};

// The interface of a world scene under a live game manager, started up to MainMenu.
class InterfaceTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SceneObject* gmObject = engine().createObject("GameManager");
    gm = gmObject->addComponent<ZelGameManager>();
    gm->carUpgradeSettings = std::make_shared<Kelvaro::Roadvex::CarUpgradeSettings>();
    gm->managersRoot = engine().createObject("Managers", &gmObject->transform());
    roadvex::app::buildGameInterface(engine());
    frame();
  }

  ZelGameManager* gm = nullptr;
};

}  // namespace roadvex::testing_ui
