/*
 * Gives each test its own engine, tween system and colour manager, after putting process-wide
 * state such as time, tweens and device values back to a known start. Time moves only when a test
 * calls frame or run, which makes timing repeatable. Fixtures built on this one call its SetUp
 * before adding objects and its TearDown after their own clean-up.
 */
#pragma once
// An engine in a fresh data folder with the source assets, a colour manager, and helpers to run
// frames and to build the admin screen's rows without the game's interface.
#include <gtest/gtest.h>

#include <algorithm>

#include <memory>
#include <string>

#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/preferences.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_input.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/tween.hpp"
#include "platform/ui/ui.hpp"
#include "presentation/admin_settings_screen.hpp"
#include "presentation/color_manager.hpp"
#include "support/temp_dir.hpp"

namespace roadvex::testing_presentation {

using namespace roadvex::platform;
using namespace Kelvaro::Roadvex;

constexpr float kFrame = 1.0f / 60.0f;

class PresentationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes before the engine and managers are built, so what they store or load goes to this
    // test's folder.
    dir.useAsDataFolder();
    Resources::setRoot(roadvex::testing::sourceDir() / "assets");
    Time::reset();
    Tweens::stopAll();
    // Device values are static, so a renderer name set by one test would otherwise reach the next.
    Device::setGraphicsInterface(GraphicsInterface::None);
    Device::setGraphicsDeviceName("");
    engine = std::make_unique<Engine>();
    tweens = std::make_unique<TweenSystem>();
    // The engine gets a plain pointer while the fixture keeps ownership, so the system must be
    // removed before it is destroyed.
    engine->addSystem(tweens.get());
    colors = engine->createObject("ColorManager")->addComponent<ColorManager>();
    colors->SetupManager();
  }
  void TearDown() override {
    // Shutdown runs with the tween system still registered. The engine is then reset explicitly
    // because member destruction would free tweens first, being declared later.
    engine->shutdown();
    engine->removeSystem(tweens.get());
    engine.reset();
  }

  void frame(float dt = kFrame) { engine->runFrame(dt); }
  void run(float seconds, float dt = kFrame) {
    // Takes whole steps, rounding a part step up: 0.01 s still runs one frame. The small tolerance
    // keeps rounding in the sum from adding a frame, so 0.2 s is 12 frames and not 13.
    for (float t = 0; t < seconds - 1e-4f; t += dt) frame(dt);
  }

  AdminButtonScript* makeRow(Transform& parent, const std::string& name, bool colour) {
    SceneObject* o = engine->createObject(name, &parent);
    auto* row = o->addComponent<AdminButtonScript>();
    row->settingName = name;
    row->label.reset(Ui::createLabel(name + "Label", o->transform(), "", 20));
    row->overrideIcon.reset(engine->createObject(name + "Icon", &o->transform()));
    // Only colour rows get a swatch and a text field; in the others both references stay unset.
    if (colour) {
      row->fieldImage.reset(Ui::createImage(name + "Swatch", o->transform()));
      SceneObject* fieldObject = engine->createObject(name + "Field", &o->transform());
      row->field.reset(fieldObject->addComponent<TextInput>());
    }
    return row;
  }

  // An admin screen with all twelve rows, set up as the game manager would.
  AdminSettingsScreen* makeAdminScreen() {
    SceneObject* o = engine->createObject("AdminSettingsScreen");
    Transform& t = o->transform();
    auto* s = o->addComponent<AdminSettingsScreen>();
    s->sandImage.reset(Ui::createImage("ThemePicture", t));
    s->themeButton.reset(makeRow(t, "Theme", false));
    s->coldButton.reset(makeRow(t, "Cold", false));
    s->sandColorButton.reset(makeRow(t, "SandColor", true));
    s->topColorButton.reset(makeRow(t, "TopColor", true));
    s->bottomColorButton.reset(makeRow(t, "BottomColor", true));
    s->frameColorButton.reset(makeRow(t, "FrameColor", true));
    s->playerColorButton.reset(makeRow(t, "PlayerColor", true));
    s->enemyColorButton.reset(makeRow(t, "EnemyColor", true));
    s->skinButton.reset(makeRow(t, "Skin", false));
    s->UIButton.reset(makeRow(t, "UI", false));
    s->tutorialButton.reset(makeRow(t, "Tutorial", false));
    s->qualityButton.reset(makeRow(t, "Quality", false));
    // Comes last, so setup finds the picture and the rows already assigned.
    s->SetupScreen();
    return s;
  }

  // Declared first and so destroyed last: the folder outlives the tween system and the engine.
  roadvex::testing::TempDir dir;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<TweenSystem> tweens;
  ColorManager* colors = nullptr;
};

}  // namespace roadvex::testing_presentation
