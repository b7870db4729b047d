#include <gtest/gtest.h>

#include <cstdio>

#include "platform/core/allocation_counter.hpp"
#include "ui_fixture.hpp"

using namespace roadvex::platform;
using roadvex::platform::testing_ui::UiTest;

namespace {

// A play screen's interface: a button, fixed labels, a rich-text coin count, a sliced bar whose fill
// moves and a timer whose text changes every frame; each frame is laid out and built into the mesh
// as the renderer does.
TEST_F(UiTest, SteadyInterfaceFramesAllocateNothing) {
  Canvas* cv = canvas();
  Ui::createButton("Back", cv->transform(), "BACK");
  TextLabel* title = Ui::createLabel("Title", cv->transform(), "ENEMY", 48);
  title->outlineWidth = 2;
  Ui::createLabel("Coins", cv->transform(), "<sprite=coin> <color=#FFD700>1,250</color>", 40);
  Image* bar = Ui::createImage("Health", cv->transform(), "rounded_rect");
  bar->type = ImageType::Filled;
  TextLabel* timer = Ui::createLabel("Timer", cv->transform(), "60.0", 96);
  timer->rectTransform()->setSizeDelta({360, 140});
  timer->shadow = true;

  UiMesh mesh;
  int tenths = 600;
  auto playFrame = [&] {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", --tenths / 10.0);
    timer->text.assign(text);
    bar->setFillAmount(static_cast<float>(tenths % 100) / 100);
    frame();
    Ui::buildMesh(engine(), mesh);
  };
  for (int i = 0; i < 10; ++i) playFrame();  // warm-up: buffers reach their size
  const std::uint64_t titleLayouts = title->layoutCount(), timerLayouts = timer->layoutCount();
  const std::uint64_t before = AllocationCounter::count();
  for (int i = 0; i < 120; ++i) playFrame();
  EXPECT_EQ(AllocationCounter::count() - before, 0u);
  EXPECT_EQ(title->layoutCount(), titleLayouts) << "an unchanged label keeps its layout";
  EXPECT_EQ(timer->layoutCount(), timerLayouts + 120) << "the timer is laid out again for each new text";
  EXPECT_GT(mesh.vertices.size(), 0u);
}

}  // namespace
