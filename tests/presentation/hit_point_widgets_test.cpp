/*
 * Checks how a row of hearts follows the stored number of lives, and how a danger image flashes
 * when that number changes. Tests mostly write the lives through ZelPlayerData, run frames and
 * read the widgets, so the update path from data to screen is covered as a whole. SetUp starts
 * with no lives and three empty hearts, which makes setting 3 lives a change for each heart.
 */
#include "presentation_fixture.hpp"

#include "data/zel_player_data.hpp"
#include "platform/ui/canvas.hpp"
#include "presentation/health_script.hpp"
#include "presentation/zel_danger_script.hpp"

namespace roadvex::testing_presentation {
namespace {

class HeartsTest : public PresentationTest {
 protected:
  void SetUp() override {
    PresentationTest::SetUp();
    // Set before the widgets exist, and matched by the zero health and endHealth below, so data
    // and hearts agree at the first frame.
    ZelPlayerData::setLives(0);
    SceneObject* row = engine->createObject("Hearts");
    health = row->addComponent<HealthScript>();
    for (int i = 0; i < 3; ++i) {
      SceneObject* o = engine->createObject("Heart" + std::to_string(i), &row->transform());
      UiRect* rect = o->addComponent<UiRect>();
      auto* heart = o->addComponent<HeartScript>();
      heart->fillImage.reset(Ui::createImage("Fill", o->transform(), "heart"));
      heart->bg.reset(rect);
      // Holds the heart's sort order: 10 while it bounces, back to 0 when the bounce is over.
      heart->sort.reset(o->addComponent<Canvas>());
      heart->health = heart->endHealth = 0;
      hearts.push_back(heart);
      health->hearts.emplace_back(heart);
    }
    SceneObject* flashObject = engine->createObject("Flash");
    group = flashObject->addComponent<CanvasGroup>();
    // The flash starts from this alpha, so the fade test uses 0.6 as its upper bound.
    group->alpha = 0.6f;
    danger = flashObject->addComponent<ZelDangerScript>();
    danger->canvasGroup.reset(group);
    danger->danger.reset(Ui::createImage("Danger", flashObject->transform()));
    frame();
  }
  std::vector<float> fills() const {
    std::vector<float> out;
    for (HeartScript* h : hearts) out.push_back(h->fillImage->fillAmount());
    return out;
  }
  HealthScript* health = nullptr;
  std::vector<HeartScript*> hearts;
  CanvasGroup* group = nullptr;
  ZelDangerScript* danger = nullptr;
};

TEST_F(HeartsTest, ALevelStartFillsEveryHeartAfterAQuarterSecondWithABounce) {
  ZelPlayerData::setLives(3);
  run(0.2f);
  EXPECT_EQ(fills(), (std::vector<float>{0, 0, 0}));
  EXPECT_GT(hearts[0]->bg->transform().localScale().x, 1.0f);
  EXPECT_EQ(hearts[0]->sort->sortOrder, 10);
  run(0.6f);
  EXPECT_EQ(fills(), (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(hearts[2]->bg->transform().localScale().x, 1.0f);
  EXPECT_EQ(hearts[2]->sort->sortOrder, 0);
  EXPECT_EQ(health->lives, 3.0f);
}

TEST_F(HeartsTest, LosingLivesToOneAndAHalfEmptiesTheTopHeartAndHalvesTheMiddleOne) {
  ZelPlayerData::setLives(3);
  run(1);
  // Lives are shared out from the first heart: 1.5 gives 1, 0.5 and 0. Half a second later the
  // middle heart is still on its way from 1 to 0.5.
  ZelPlayerData::setLives(1.5f);
  run(0.5f);
  const std::vector<float> midway = fills();
  EXPECT_EQ(midway[0], 1.0f);
  EXPECT_GT(midway[1], 0.5f);
  EXPECT_LT(midway[1], 1.0f);
  run(0.5f);
  EXPECT_EQ(fills(), (std::vector<float>{1, 0.5f, 0}));
}

TEST_F(HeartsTest, ChangingToTheSameValueDoesNotBounce) {
  // The hearts were built with health 0, so this asks for the value already held.
  hearts[0]->Change(0);
  frame();
  EXPECT_EQ(hearts[0]->bg->transform().localScale().x, 1.0f);
  EXPECT_EQ(hearts[0]->sort->sortOrder, 0);
}

TEST_F(HeartsTest, TheDangerFlashFadesFromTheGroupAlphaToNothingOverOneAndAHalfSeconds) {
  ZelPlayerData::setLives(3);
  frame();
  const float early = danger->danger->color.a;
  EXPECT_GT(early, 0.5f);
  EXPECT_LE(early, 0.6f);
  EXPECT_EQ(danger->danger->color.r, colors->dangerColor.r);
  run(0.75f);
  EXPECT_GT(danger->danger->color.a, 0.0f);
  EXPECT_LT(danger->danger->color.a, early);
  // With the first frame and the 0.75 s before, this passes 1.5 s, when the alpha must be exactly
  // 0.
  run(0.8f);
  EXPECT_EQ(danger->danger->color.a, 0.0f);
}

}  // namespace
}  // namespace roadvex::testing_presentation
