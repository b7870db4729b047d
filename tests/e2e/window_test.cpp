#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/render/png_image.hpp"
#include "run_game.hpp"
#include "support/temp_dir.hpp"

using namespace roadvex::testing;
using roadvex::platform::readPng;
using roadvex::platform::RgbaImage;

namespace {
// Spread of the pixels' brightness: 0 for a blank picture.
double brightnessSpread(const RgbaImage& img) {
  double sum = 0, sq = 0;
  std::size_t n = 0;
  for (int y = 0; y < img.height; y += 4)
    for (int x = 0; x < img.width; x += 4) {
      auto p = img.at(x, y);
      double v = (p.r + p.g + p.b) / 3.0;
      sum += v;
      sq += v * v;
      ++n;
    }
  double mean = sum / static_cast<double>(n);
  return std::sqrt(std::max(0.0, sq / static_cast<double>(n) - mean * mean));
}
}  // namespace

// Each world, chosen through the saved level, shows its road from about a car's height: the bottom
// centre of the picture is road surface, darker and greyer than the sky at the top.
TEST(WindowTest, EachWorldShowsItsRoad) {
  struct Case { int level; int scene; };
  for (Case c : {Case{1, 2}, Case{6, 3}, Case{11, 4}}) {
    TempDir data;
    data.write("PlayerProgress.json", "{\"level\":" + std::to_string(c.level) + "}");
    std::string shot = (data / "shot.png").string();
    GameRun run = runGameInWindow({"--seconds", "1", "--trace", "--data-dir", data.path().string(), "--screenshot", shot});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    auto scenes = run.events("scene_loaded");
    ASSERT_FALSE(scenes.empty());
    EXPECT_EQ(scenes.back()["index"], c.scene);
    RgbaImage img = readPng(shot);
    ASSERT_GT(img.width, 0);
    EXPECT_GT(brightnessSpread(img), 10.0) << "level " << c.level << ": the picture is blank";
    auto road = img.at(img.width / 2 + 40, img.height - 40);
    auto sky = img.at(img.width / 2, 10);
    EXPECT_LT(road.r + road.g + road.b, 0.6 * (sky.r + sky.g + sky.b)) << "level " << c.level;
    EXPECT_LT(std::abs(int(road.r) - int(road.b)), 60) << "the road is grey-ish, level " << c.level;
  }
}

// The takedown, seen in a window with simulated frames (the same run as headless): shortly after the
// enemy's health reaches zero the camera has swung to the wreck, which fills a good part of the view.
TEST(WindowTest, TakedownShowsTheWreck) {
  TempDir data;
  GameRun headlessRun = runGame({"--headless", "--autoplay", "--levels", "1", "--trace", "--data-dir",
                                 data.path().string(), "--seconds", "70"});
  double killedAt = -1;
  for (auto& e : headlessRun.events("enemy_health"))
    if (e["value"] == 0.0) killedAt = e["t"];
  ASSERT_GT(killedAt, 0) << "the bot wrecks the level-1 enemy: " << headlessRun.out;

  TempDir windowData;
  std::string shot = (windowData / "takedown.png").string();
  GameRun run = runGameInWindow({"--fixed-frame", "--autoplay", "--levels", "1", "--trace", "--data-dir",
                                 windowData.path().string(), "--seconds", std::to_string(killedAt + 0.8),
                                 "--screenshot", shot});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  auto kills = run.events("enemy_health");
  ASSERT_FALSE(kills.empty());
  EXPECT_EQ(kills.back()["value"], 0.0) << "the windowed run is the headless run";
  RgbaImage img = readPng(shot);
  std::size_t red = 0, all = 0;
  for (int y = 0; y < img.height; y += 2)
    for (int x = 0; x < img.width; x += 2, ++all) {
      auto p = img.at(x, y);
      if (p.r > 150 && p.g < 90 && p.b < 90) ++red;
    }
  EXPECT_GT(static_cast<double>(red) / static_cast<double>(all), 0.01) << "the red enemy's wreck is in view";
}
