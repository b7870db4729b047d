#pragma once
// A headless engine with the interface system, a screen size and helpers to press the pointer.
#include <gtest/gtest.h>

#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "platform/input/input.hpp"
#include "platform/ui/event_system.hpp"
#include "platform/ui/tween.hpp"
#include "platform/ui/ui.hpp"

namespace roadvex::platform::testing_ui {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Time::reset();
    Input::reset();
    EventSystem::reset();
    Tweens::stopAll();
    Device::setScreenSize({540, 960});
    engine_ = std::make_unique<Engine>();
    system_ = std::make_unique<UiSystem>(*engine_);
    engine_->addSystem(system_.get());
  }
  void TearDown() override {
    engine_->removeSystem(system_.get());
    engine_->shutdown();
    system_.reset();
    engine_.reset();
    Tweens::stopAll();
    Input::reset();
    EventSystem::reset();
    Time::setTimeScale(1);
  }

  Engine& engine() { return *engine_; }
  void frame(float seconds = 1.0f / 60) { engine_->runFrame(seconds); }
  // Press in one frame and release in the next, at a point in screen pixels (origin bottom-left).
  void clickAt(Vec2 screen) {
    const Vec2 w = Input::screenToWindow(screen);
    Input::feedPointerDown(w.x, w.y);
    frame();
    Input::feedPointerUp(w.x, w.y);
    frame();
  }
  Canvas* canvas(int sortOrder = 0, const char* name = "Canvas") {
    return Ui::createCanvas(*engine_, name, {1080, 1920}, 0, sortOrder);
  }
  // An image widget anchored at the canvas's lower-left corner, in canvas units.
  Image* box(const char* name, Transform& parent, Vec2 lowerLeft, Vec2 size) {
    Image* img = Ui::createImage(name, parent, "white");
    UiRect* r = img->rectTransform();
    r->setAnchors({0, 0}, {0, 0});
    r->setPivot({0, 0});
    r->setAnchoredPosition(lowerLeft);
    r->setSizeDelta(size);
    return img;
  }

 private:
  std::unique_ptr<Engine> engine_;
  std::unique_ptr<UiSystem> system_;
};

}  // namespace roadvex::platform::testing_ui
