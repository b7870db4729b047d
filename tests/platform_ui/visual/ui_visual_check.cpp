// Draws a sample interface (rounded buttons, icons, text in four scripts, a filled bar) into an
// window with a GL 3.3 core context, saves the frame as a PNG and checks a few pixels.
// Usage: ui_visual_check OUTPUT.png [WIDTH HEIGHT]   (run under xvfb-run where there is no display)
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/layout_group.hpp"
#include "platform/ui/rect_mask.hpp"
#include "platform/ui/ui.hpp"
#include "platform/render/png_image.hpp"
#include "platform/render/window.hpp"
#include "platform/ui/ui_renderer.hpp"
#include "support/offscreen_target.hpp"

using namespace roadvex::platform;
using roadvex::testing::OffscreenTarget;

namespace {

// Fills the engine with the sample screen, laid out in units of a 1080 by 1920 canvas; in a 540 by
// 960 window one unit is half a pixel. The background is created before everything that has to
// show over it. main later finds "Coins" and "PlayButton" by name, so those two names must stay as
// they are.
void buildScreen(Engine& engine, bool landscape) {
  // Portrait screens match the width; a landscape window matches the height so everything fits.
  Canvas* canvas = Ui::createCanvas(engine, "Canvas", {1080, 1920}, landscape ? 1.0f : 0.0f);
  Transform& root = canvas->transform();

  Image* bg = Ui::createImage("Background", root, "white", Color::hex(0x7EC8F2));
  bg->rectTransform()->stretchToParent();

  // Top bar: a coin counter in a pill.
  Image* pill = Ui::createImage("CoinPill", root, "pill", Color{0, 0, 0, 0.35f});
  UiRect* pr = pill->rectTransform();
  // Anchor and pivot both sit in the top right corner, so negative offsets move the pill inwards:
  // its right edge ends 40 units from the canvas edge and its top 60 below the upper one.
  pr->setAnchors({1, 1}, {1, 1});
  pr->setPivot({1, 1});
  pr->setAnchoredPosition({-40, -60});
  pr->setSizeDelta({360, 110});
  Image* coin = Ui::createImage("CoinIcon", pill->transform(), "coin");
  coin->rectTransform()->setAnchors({0, 0.5f}, {0, 0.5f});
  coin->rectTransform()->setAnchoredPosition({60, 0});
  coin->rectTransform()->setSizeDelta({90, 90});
  TextLabel* coins = Ui::createLabel("Coins", pill->transform(), "12,450", 56);
  coins->rectTransform()->stretchToParent();
  // The offsets shrink the stretched label: 110 on the left leaves room for the coin icon, 24 on
  // the right keeps the digits off the pill's rounded end.
  coins->rectTransform()->setOffsetMin({110, 0});
  coins->rectTransform()->setOffsetMax({-24, 0});
  coins->alignment = TextAnchor::MiddleRight;

  Image* gear = Ui::createImage("Settings", root, "gear", Color::white());
  gear->rectTransform()->setAnchors({0, 1}, {0, 1});
  gear->rectTransform()->setAnchoredPosition({100, -115});
  gear->rectTransform()->setSizeDelta({110, 110});

  // A masked strip: the label is larger than its board and must be cut at the board's edges.
  Image* board = Ui::createImage("MaskedBoard", root, "white", Color{0, 0, 0, 0.2f});
  board->rectTransform()->setAnchors({0, 1}, {0, 1});
  board->rectTransform()->setPivot({0, 1});
  board->rectTransform()->setAnchoredPosition({200, -70});
  board->rectTransform()->setSizeDelta({260, 90});
  board->object().addComponent<RectMask>();
  TextLabel* clipped = Ui::createLabel("Clipped", board->transform(), "MASKED", 110);
  // 500 by 140 inside a board of 260 by 90, so the text overruns on every side; with wrapping off
  // it stays on one line for the mask to cut.
  clipped->rectTransform()->setSizeDelta({500, 140});
  clipped->wrap = false;

  TextLabel* title = Ui::createLabel("Title", root, "LEVEL 12", 120);
  title->rectTransform()->setAnchors({0, 1}, {1, 1});
  title->rectTransform()->setPivot({0.5f, 1});
  title->rectTransform()->setAnchoredPosition({0, -260});
  // The anchors span the canvas width, so -80 is relative to it and gives 1000 of 1080 units,
  // while 160 is a plain height because both anchors share one y.
  title->rectTransform()->setSizeDelta({-80, 160});
  title->outlineWidth = 6;
  title->outlineColor = Color::hex(0x1D3557);

  // Four scripts in a column.
  UiRect* column = Ui::createWidget("Scripts", root);
  column->setAnchors({0, 0.5f}, {1, 0.5f});
  column->setAnchoredPosition({0, 260});
  column->setSizeDelta({-120, 520});
  auto* layout = column->object().addComponent<VerticalLayout>();
  layout->spacing = 12;
  // The layout sets the size of the lines, so they need none of their own. The 520 units less
  // three gaps of 12 leave about 121 for each of the four if split evenly.
  layout->controlChildWidth = layout->childForceExpandWidth = true;
  layout->controlChildHeight = true;
  layout->childForceExpandHeight = true;
  const char* lines[] = {"Ram the enemy car!", "Тарань машину врага!", "撞击敌人的车！", "적의 차를 들이받아라!"};
  for (const char* l : lines) {
    TextLabel* t = Ui::createLabel("Line", column->transform(), l, 64);
    t->shadow = true;
  }

  // Hearts, one half full, and a star and lock.
  const float heartX[] = {-170, 0, 170};
  for (int i = 0; i < 3; ++i) {
    Image* back = Ui::createImage("HeartBack", root, "heart", Color{0, 0, 0, 0.25f});
    back->rectTransform()->setAnchoredPosition({heartX[i], -120});
    back->rectTransform()->setSizeDelta({130, 130});
    // The red heart is a child stretched over the dark one, so whatever part is not filled shows
    // the dark heart behind it.
    Image* fill = Ui::createImage("Heart", back->transform(), "heart", Color::hex(0xE63946));
    fill->rectTransform()->stretchToParent();
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Vertical;
    // Only the third heart is half full.
    fill->setFillAmount(i == 2 ? 0.5f : 1.0f);
  }
  Image* star = Ui::createImage("Star", root, "star", Color::hex(0xFFD166));
  star->rectTransform()->setAnchoredPosition({-380, -120});
  star->rectTransform()->setSizeDelta({110, 110});
  Image* lock = Ui::createImage("Lock", root, "lock", Color::white());
  lock->rectTransform()->setAnchoredPosition({380, -120});
  lock->rectTransform()->setSizeDelta({110, 110});

  // Progress bar with a radial timer beside it.
  Image* barBack = Ui::createImage("BarBack", root, "rounded_rect_32", Color{0, 0, 0, 0.3f});
  barBack->rectTransform()->setAnchoredPosition({-60, -330});
  barBack->rectTransform()->setSizeDelta({700, 64});
  Image* bar = Ui::createImage("Bar", barBack->transform(), "rounded_rect_32", Color::hex(0xFFB703));
  bar->rectTransform()->stretchToParent();
  bar->type = ImageType::Filled;
  // 65% of the 700 wide bar is 455 units.
  bar->setFillAmount(0.65f);
  Image* timer = Ui::createImage("Timer", root, "circle", Color::hex(0xFB8500));
  timer->rectTransform()->setAnchoredPosition({380, -330});
  timer->rectTransform()->setSizeDelta({110, 110});
  timer->type = ImageType::Filled;
  timer->fillMethod = FillMethod::Radial360;
  timer->fillOrigin = 2;
  // With a full-circle fill, 0.7 covers 252 degrees.
  timer->setFillAmount(0.7f);

  // Big rounded buttons.
  Button* play = Ui::createButton("PlayButton", root, "PLAY", Color::hex(0x3BB273));
  play->object().getComponent<UiRect>()->setAnchoredPosition({0, -560});
  play->object().getComponent<UiRect>()->setSizeDelta({640, 180});
  // The caption carries a sprite tag, so this also shows an inline icon in a button's text.
  Button* upgrade = Ui::createButton("UpgradeButton", root, "<sprite name=\"coin\"> 1,000", Color::hex(0x4361EE));
  upgrade->object().getComponent<UiRect>()->setAnchoredPosition({0, -780});
  upgrade->object().getComponent<UiRect>()->setSizeDelta({520, 150});

  TextLabel* small = Ui::createLabel("Version", root, "Version 0.1.0 · Настройки · 设置 · 설정", 28);
  small->rectTransform()->setAnchors({0, 0}, {1, 0});
  small->rectTransform()->setPivot({0.5f, 0});
  small->rectTransform()->setAnchoredPosition({0, 30});
  small->rectTransform()->setSizeDelta({-40, 50});
  small->color = Color{1, 1, 1, 0.9f};

  Image* hand = Ui::createImage("Hand", root, "hand", Color::white());
  // The hand lies over the right part of the play button, so main takes its colour sample near the
  // button's left side.
  hand->rectTransform()->setAnchoredPosition({220, -640});
  hand->rectTransform()->setSizeDelta({150, 150});
  Image* arrow = Ui::createImage("Arrow", root, "arrow", Color::white());
  arrow->rectTransform()->setAnchoredPosition({-380, -560});
  arrow->rectTransform()->setSizeDelta({100, 100});
  Image* glow = Ui::createImage("Glow", root, "glow", Color{1, 1, 0.6f, 0.8f});
  glow->rectTransform()->setAnchoredPosition({380, -560});
  glow->rectTransform()->setSizeDelta({140, 140});
  Image* ring = Ui::createImage("Ring", root, "ring", Color::white());
  // Sits at the glow's position and is created after it; at 110 against 140 units the glow reaches
  // out beyond the ring.
  ring->rectTransform()->setAnchoredPosition({380, -560});
  ring->rectTransform()->setSizeDelta({110, 110});
}

}  // namespace

// Builds the screen, draws it twice into an offscreen target, saves the second picture and tests
// two of its pixels. Returns 0 on success, 1 when writing or a check fails, and 2 when the size is
// out of range or no window can be opened. The picture is written before the checks, so a failed
// check still leaves an image to look at.
int main(int argc, char** argv) {
  const std::string out = argc > 1 ? argv[1] : "ui_visual_check.png";
  // The size is used only when both numbers are given; a width alone is ignored. atoi turns text
  // that is not a number into 0, which the range check below rejects.
  const int width = argc > 3 ? std::atoi(argv[2]) : 540, height = argc > 3 ? std::atoi(argv[3]) : 960;
  if (width < 64 || height < 64 || width > 4096 || height > 4096) {
    std::fprintf(stderr, "window size out of range\n");
    return 2;
  }
  // Opened first because the renderer and the offscreen target need its GL context.
  std::unique_ptr<Window> window = roadvex::testing::openHiddenWindow("ui check", width, height);
  if (!window) return 2;
  // Set before the canvas is built and laid out, so the interface is scaled to the size that is
  // drawn.
  Device::setScreenSize({static_cast<float>(width), static_cast<float>(height)});
  int status = 0;
  {
    // The inner block makes the engine, renderer and target go away while the window, declared
    // outside it, still exists.
    Engine engine;
    UiSystem ui(engine);
    engine.addSystem(&ui);
    buildScreen(engine, width > height);
    for (int i = 0; i < 3; ++i) engine.runFrame(1.0f / 60);
    UiRenderer renderer(engine);
    OffscreenTarget target(width, height);
    target.clear(Color{0.1f, 0.1f, 0.1f, 1});
    renderer.drawOverlay(width, height);
    // A second frame with characters not seen before: they reach the atlas texture in part uploads.
    engine.findObject("Coins")->getComponent<TextLabel>()->text = "98,769";
    // Clearing removes the first picture, so only the new digits show. No engine frame runs after
    // the text change, so the draw itself has to pick it up.
    target.clear(Color{0.1f, 0.1f, 0.1f, 1});
    renderer.drawOverlay(width, height);
    const RgbaImage shot = target.read();
    // A failed write is reported and sets the status, but the colour checks below still run.
    try {
      writePng(out, shot);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      status = 1;
    }
    // The play button's centre is its green; the background sky blue shows at the left edge.
    // (x, y) with y counted from the bottom, as GL does.
    auto at = [&](int x, int y) {
      x = std::clamp(x, 0, width - 1);
      y = std::clamp(y, 0, height - 1);
      // The picture is stored top row first with four bytes a pixel, so y is turned round. In a
      // 540 by 960 window at(4, 480) reads row 479, byte (479 * 540 + 4) * 4 = 1034656.
      return &shot.pixels[static_cast<std::size_t>(((height - 1 - y) * width + x) * 4)];
    };
    const auto p = Ui::findClickablePoint(engine, "PlayButton");
    if (!p) {
      std::fprintf(stderr, "play button not found\n");
      status = 1;
    } else {
      // A third of the way in from the left edge: clear of the label and the hand.
      const auto corners = engine.findObject("PlayButton")->getComponent<UiRect>()->worldCorners();
      // Corners 0 and 2 are opposite ones, so their difference is the button's width. In the
      // default window that is 320 pixels, and a sixth of it is about 53 in from the left.
      const float x = corners[0].x + (corners[2].x - corners[0].x) / 6;
      // The clickable point counts y from the top, while at() counts from the bottom, so it is
      // converted first.
      const unsigned char* c = at(static_cast<int>(x), height - 1 - static_cast<int>(p->y));
      // The button's colour 0x3BB273 is red 59, green 178, so both limits leave some room for
      // blending.
      if (!(c[1] > 150 && c[0] < 120)) {
        std::fprintf(stderr, "play button colour wrong: %d %d %d\n", c[0], c[1], c[2]);
        status = 1;
      }
    }
    // The background 0x7EC8F2 has red 126 and blue 242. The clear colour of 0.1 is about 26 in
    // each channel, so a background that was not drawn fails here.
    const unsigned char* sky = at(4, height / 2);
    if (!(sky[2] > 200 && sky[0] < 160)) {
      std::fprintf(stderr, "background colour wrong: %d %d %d\n", sky[0], sky[1], sky[2]);
      status = 1;
    }
    // GL objects have to be released while the context is still there, and the interface system
    // leaves the engine before the engine shuts down.
    renderer.releaseGl();
    engine.removeSystem(&ui);
    engine.shutdown();
  }
  if (status == 0) std::printf("wrote %s\n", out.c_str());
  return status;
}
