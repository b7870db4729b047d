/*
 * Checks how OptimizeFPS chooses a quality level, applies it to the engine and lights, adjusts it
 * to the measured frame rate and stores it. SetUp builds the lights and the admin screen but no
 * governor, because renderer name, stored preferences and forced quality must be in place before
 * the governor's first frame. Tests therefore set these first, call startGovernor, then run frames
 * or call the governor directly.
 */
#include "presentation_fixture.hpp"

#include "data/preference_keys.hpp"
#include "platform/render/light.hpp"
#include "platform/render/quality.hpp"
#include "platform/render/shader_globals.hpp"
#include "presentation/optimize_fps.hpp"

namespace roadvex::testing_presentation {
namespace {

class GovernorTest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    // A static value outlives a test, so it is cleared here and again in TearDown; otherwise a
    // forced High would decide the quality in later tests.
    OptimizeFPS::forcedQuality.reset();
    // This local hides the fixture's frame() for the rest of the function.
    SceneObject* frame = engine->createObject("BoardFrame");
    SceneObject* camera = engine->createObject("Main Camera", &frame->transform());
    spot = engine->createObject("Spotlight", &camera->transform());
    spot->addComponent<Light>()->type = LightType::Spot;
    sun = engine->createObject("Directional Light")->addComponent<Light>();
    admin = makeAdminScreen();
  }
  void TearDown() override {
    OptimizeFPS::forcedQuality.reset();
    PresentationTest::TearDown();
  }
  void useRenderer(const std::string& name) {
    // Replaces the None interface and empty name set by the base fixture. Call it before
    // startGovernor: a name with llvmpipe leads to Low at the start, the made-up hardware name to
    // High.
    Device::setGraphicsInterface(GraphicsInterface::OpenGL);
    Device::setGraphicsDeviceName(name);
  }
  OptimizeFPS* startGovernor() {
    auto* g = engine->createObject("Governor")->addComponent<OptimizeFPS>();
    // The starting quality is chosen during this frame, so callers can read it as soon as the
    // governor is returned.
    frame();
    return g;
  }

  SceneObject* spot = nullptr;
  Light* sun = nullptr;
  AdminSettingsScreen* admin = nullptr;
};

TEST_F(GovernorTest, QualityLevelsSetTheEngineTheLodLimitTheSpotlightAndTheShadows) {
  OptimizeFPS* g = startGovernor();
  struct Case {
    Quality q;
    int lod;
    bool spotOn;
    LightShadows shadows;
  };
  // High comes first and last, so the final case proves that the spotlight and shadows come back
  // after Low has switched them off.
  for (const Case& c : {Case{Quality::High, 2147483647, true, LightShadows::Hard}, Case{Quality::Medium, 500, true, LightShadows::None},
                        Case{Quality::Low, 200, false, LightShadows::None}, Case{Quality::High, 2147483647, true, LightShadows::Hard}}) {
    g->UpdateForQuality(c.q);
    EXPECT_EQ(QualitySettings::level(), static_cast<int>(c.q));
    EXPECT_EQ(ShaderGlobals::maximumLOD(), c.lod);
    EXPECT_EQ(spot->activeSelf(), c.spotOn) << QualityName(c.q);
    EXPECT_EQ(sun->shadows, c.shadows) << QualityName(c.q);
  }
}

TEST_F(GovernorTest, HardwareRendererAt50FpsStepsDownOnceAtFrame300AndRemembersIt) {
  useRenderer("Fake GPU 9000");
  OptimizeFPS* g = startGovernor();
  EXPECT_EQ(g->quality, Quality::High);
  while (g->counter < 299) frame(0.02f);
  // Frames of 0.02 s are 50 per second, under the limit of 55, yet nothing is decided or stored
  // before the counter reaches 300.
  EXPECT_EQ(g->quality, Quality::High);
  EXPECT_FALSE(Preferences::hasKey(PreferenceKeys::quality));
  frame(0.02f);
  EXPECT_EQ(g->counter, 300);
  EXPECT_LT(g->fps, 55.0f);
  EXPECT_EQ(g->quality, Quality::Medium);
  EXPECT_EQ(Preferences::getInt(PreferenceKeys::quality, -1), 1);
  // Only once per governor.
  run(400 * 0.02f, 0.02f);
  // Some 400 more frames at 50 fps outlast the first 300, so a second check would have gone from
  // Medium to Low.
  EXPECT_EQ(g->quality, Quality::Medium);
}

TEST_F(GovernorTest, TheNextRunStartsFromTheStoredQuality) {
  useRenderer("Fake GPU 9000");
  Preferences::setInt(PreferenceKeys::quality, 1);
  EXPECT_EQ(startGovernor()->quality, Quality::Medium);
}

TEST_F(GovernorTest, RatesAtTheThresholdsChangeNothingButAreStored) {
  useRenderer("Fake GPU 9000");
  OptimizeFPS* g = startGovernor();
  struct Case {
    Quality from;
    float fps;
    Quality to;
  };
  // Both limits are strict: below 55 steps down and above 59 steps up, so 55 and 59 themselves
  // change nothing. Low at 20 and High at 70 have no further level to go to.
  for (const Case& c : {Case{Quality::Medium, 55, Quality::Medium}, Case{Quality::Medium, 59, Quality::Medium},
                        Case{Quality::Medium, 54.9f, Quality::Low}, Case{Quality::Medium, 59.1f, Quality::High},
                        Case{Quality::Low, 20, Quality::Low}, Case{Quality::High, 70, Quality::High}}) {
    g->UpdateForQuality(c.from);
    // Removes any earlier entry, so the value read below must have been written by Tune, even
    // where the quality stays the same.
    Preferences::deleteKey(PreferenceKeys::quality);
    g->fps = c.fps;
    g->Tune();
    EXPECT_EQ(g->quality, c.to) << c.fps;
    EXPECT_EQ(Preferences::getInt(PreferenceKeys::quality, -1), static_cast<int>(c.to)) << c.fps;
  }
}

TEST_F(GovernorTest, SoftwareRendererIsLowAtEveryStartAndStoresNothing) {
  useRenderer("llvmpipe (LLVM 15.0.6, 256 bits)");
  Preferences::setInt(PreferenceKeys::quality, 0);
  OptimizeFPS* g = startGovernor();
  EXPECT_EQ(g->quality, Quality::Low);
  EXPECT_FALSE(spot->activeSelf());
  // Runs past frame 300, where a hardware renderer would have its quality tuned and stored; the
  // preference must keep the value set above.
  run(320 * 0.02f, 0.02f);
  EXPECT_EQ(g->quality, Quality::Low);
  EXPECT_EQ(Preferences::getInt(PreferenceKeys::quality, -1), 0);
}

TEST_F(GovernorTest, AQualityChosenByHandStopsTheTuningAndShowsInTheReadout) {
  useRenderer("Fake GPU 9000");
  OptimizeFPS* g = startGovernor();
  g->ToggleShowFPS();
  admin->NextQualityButtonTapped();  // High -> Low
  EXPECT_EQ(g->quality, Quality::Low);
  run(320 * 0.02f, 0.02f);
  EXPECT_EQ(g->quality, Quality::Low);
  // The missing key is the real proof that no tuning ran. At 50 fps Low would stay Low anyway, but
  // Tune would have stored it.
  EXPECT_FALSE(Preferences::hasKey(PreferenceKeys::quality));
  ASSERT_TRUE(g->debugText);
  // The ending has nine characters; the measured number before it is left out of the comparison.
  EXPECT_EQ(g->debugText->text.substr(g->debugText->text.size() - 9), " fps. Low");
  EXPECT_LT(g->fps, 51.0f);
}

TEST_F(GovernorTest, ForcedQualityWinsOverTheRendererAndShowsAsNnFpsHigh) {
  useRenderer("llvmpipe (LLVM 15.0.6, 256 bits)");
  OptimizeFPS::forcedQuality = Quality::High;
  Preferences::setInt(PreferenceKeys::showFps, 1);
  OptimizeFPS* g = startGovernor();
  EXPECT_EQ(g->quality, Quality::High);
  EXPECT_TRUE(spot->activeSelf());
  EXPECT_EQ(sun->shadows, LightShadows::Hard);
  run(1);
  ASSERT_TRUE(g->debugText);
  EXPECT_EQ(g->debugText->text, "60.0 fps. High");
}

TEST_F(GovernorTest, ToggleShowFpsTwiceRemovesTheReadout) {
  OptimizeFPS* g = startGovernor();
  g->ToggleShowFPS();
  ASSERT_TRUE(g->debugText);
  EXPECT_EQ(g->debugText->object().name(), "fps");
  EXPECT_EQ(Preferences::getInt(PreferenceKeys::showFps, -1), 1);
  g->ToggleShowFPS();
  // Gives the removal a frame to take effect before the scene is searched.
  frame();
  EXPECT_FALSE(g->debugText);
  EXPECT_EQ(Preferences::getInt(PreferenceKeys::showFps, -1), 0);
  EXPECT_EQ(engine->findObject("fps"), nullptr);
}

TEST_F(GovernorTest, TheMiniLogKeepsTheLastFiveLines) {
  auto* g = engine->createObject("Governor")->addComponent<OptimizeFPS>();
  // Must be set before the first frame, which is why startGovernor, which runs that frame itself,
  // is not used here.
  g->miniLogVisible = true;
  frame();
  ASSERT_TRUE(g->miniLogText);
  for (int i = 1; i <= 6; ++i) g->AddToMiniLog("line " + std::to_string(i));
  EXPECT_EQ(g->miniLogText->text, "line 2\nline 3\nline 4\nline 5\nline 6");
}

TEST_F(GovernorTest, ASecondGovernorRemovesItself) {
  OptimizeFPS* first = startGovernor();
  engine->createObject("Governor2")->addComponent<OptimizeFPS>();
  frame();
  // The first governor stays the instance. The second removes only its component, so its scene
  // object can still be found.
  EXPECT_EQ(OptimizeFPS::Instance(), first);
  ASSERT_NE(engine->findObject("Governor2"), nullptr);
  EXPECT_EQ(engine->findObject("Governor2")->getComponent<OptimizeFPS>(), nullptr);
}

}  // namespace
}  // namespace roadvex::testing_presentation

namespace roadvex::testing_presentation {
namespace {

TEST_F(GovernorTest, AQualityChosenByHandInAnEarlierRunAppliesAtTheNextStart) {
  OptimizeFPS* g = startGovernor();
  admin->PreviousQualityButtonTapped();  // High -> Medium
  // Flush comes before reload so that the choice is read back from storage rather than from
  // memory.
  Preferences::flush();
  Preferences::reload();
  // Moves the governor off Medium, so the last check passes only if setting up the new screen
  // applies the stored choice.
  g->UpdateForQuality(Quality::High);
  engine->destroyImmediately(&admin->object());
  AdminSettingsScreen* again = makeAdminScreen();
  EXPECT_EQ(again->qualityButton->label->text, "QUALITY: Medium");
  EXPECT_EQ(g->quality, Quality::Medium);
}

}  // namespace
}  // namespace roadvex::testing_presentation
