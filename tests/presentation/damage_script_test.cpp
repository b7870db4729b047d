/*
 * Drives a health bar through simulated frames and checks its fill, pop-up, attack marker and
 * rotation. SetUp wires the bar to widgets under one canvas and runs a frame, so the tests begin
 * from the state that frame leaves. They then call Hit or Attack, advance time with run, and read
 * the widgets through the fixture's pointers.
 */
#include "presentation/damage_script.hpp"

#include "platform/core/scene_object.hpp"
#include "platform_ui/ui_fixture.hpp"

namespace {
using namespace roadvex::platform;
using Kelvaro::Roadvex::DamageScript;

// A bar (track with a fill) and its pop-up, built as the in-game screen builds them.
class DamageScriptTest : public testing_ui::UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    Canvas* c = canvas();
    Image* track = Ui::createImage("Track", c->transform());
    fill = Ui::createImage("Fill", track->transform());
    fill->type = ImageType::Filled;
    pop = Ui::createWidget("Pop", track->transform());
    group = pop->object().addComponent<CanvasGroup>();
    marker = Ui::createWidget("Attack", track->transform());
    bar = track->object().addComponent<DamageScript>();
    bar->fillImage.reset(fill);
    bar->bg.reset(pop);
    bar->canvas.reset(group);
    bar->attack.reset(marker);
    // The references are assigned before this first frame, so the bar's first update already finds
    // them.
    frame();
  }
  void run(float seconds) {
    // Counts 60 frames to a second and rounds to the nearest: 0.55 s gives 33. Without the added
    // half, a product just under a whole number would lose a frame.
    for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) frame();
  }

  Image* fill = nullptr;
  UiRect* pop = nullptr;
  UiRect* marker = nullptr;
  CanvasGroup* group = nullptr;
  DamageScript* bar = nullptr;
};

TEST_F(DamageScriptTest, StartsWithThePopUpAndMarkerHidden) {
  EXPECT_FALSE(pop->object().activeSelf());
  EXPECT_FALSE(marker->object().activeSelf());
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1);
}

TEST_F(DamageScriptTest, AHitEasesTheFillAfterAQuarterSecondAndThePopUpRisesThenFades) {
  bar->Hit(0.6f);
  EXPECT_TRUE(pop->object().activeSelf()) << "the pop-up shows for the hit";
  run(0.2f);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1) << "the fill waits a quarter second";
  EXPECT_FLOAT_EQ(group->alpha, 1);
  run(0.3f);
  // Half a second after the hit the ease is a quarter second old. Below 0.9 means over a quarter
  // of the drop from 1 to 0.6 is done.
  EXPECT_LT(fill->fillAmount(), 0.9f) << "an ease out: most of the change comes early";
  EXPECT_GT(fill->fillAmount(), 0.6f);
  run(0.3f);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.6f);
  EXPECT_FALSE(bar->isChanging);
  EXPECT_TRUE(bar->isMoving);
  run(0.8f);  // 1.6 s: risen
  EXPECT_FALSE(bar->isMoving);
  EXPECT_NEAR(pop->anchoredPosition().y, 40, 1e-3);
  EXPECT_NEAR(pop->transform().localScale().x, 1, 1e-3) << "the bounce is over";
  run(0.6f);
  EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST_F(DamageScriptTest, AHitDuringTheRiseKeepsItAndTheFadeWaitsForTheFill) {
  bar->Hit(0.8f);
  run(1.0f);
  bar->Hit(0.2f);  // during the rise: the rise goes on, a new fill starts from 0.8
  // This is 1.55 s after the first hit but only 0.3 s after the second fill's wait ended, so the
  // rise is over while the fill still runs.
  run(0.55f);
  EXPECT_FALSE(bar->isMoving) << "the first rise ends on its own time";
  EXPECT_TRUE(bar->isChanging);
  EXPECT_FLOAT_EQ(group->alpha, 1) << "no fade while the fill still moves";
  run(0.25f);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 0.2f);
  run(0.55f);
  EXPECT_FLOAT_EQ(group->alpha, 0);
}

TEST_F(DamageScriptTest, ANewHitDuringTheFadeRisesAgainFromTheStart) {
  bar->Hit(0.8f);
  run(1.9f);  // fading
  // Stops the test if the fade has not begun, since the next hit would then interrupt nothing.
  ASSERT_LT(group->alpha, 1);
  bar->Hit(0.5f);
  run(0.1f);
  EXPECT_FLOAT_EQ(group->alpha, 1) << "the old fade no longer pulls the new rise down";
  EXPECT_LT(pop->anchoredPosition().y, 40);
}

TEST_F(DamageScriptTest, TheAttackMarkerPulsesUntilTheAttackEnds) {
  bar->Attack(true);
  EXPECT_TRUE(marker->object().activeSelf());
  run(0.2f);
  EXPECT_GT(marker->transform().localScale().x, 1.05f);
  run(0.1f);
  EXPECT_LT(marker->transform().localScale().x, 1.05f) << "a new pulse from 1";
  bar->Attack(false);
  EXPECT_FALSE(marker->object().activeSelf());
}

TEST_F(DamageScriptTest, StaysUprightWhenTurned) {
  bar->transform().setLocalRotation(Quat::euler(0, 0, 30));
  frame();
  // Compares the world rotation, so the local turn of 30 degrees must be undone within one frame.
  EXPECT_EQ(bar->transform().rotation(), Quat::identity());
}

}  // namespace
