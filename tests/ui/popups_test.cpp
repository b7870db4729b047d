/*
 * Opens popups through the manager, presses their buttons by object name and steps time to see
 * when they fade, call back and disappear. A popup shown this way becomes a child of the one popup
 * canvas, so counting that canvas's living children tells whether it has really closed. Closing
 * takes time when there is something to fade, which is why a run of frames usually stands between
 * a press and the final count. The last two tests leave the manager out and use a bare popup and a
 * scene with no popup canvas.
 */
#include <string>
#include <vector>

#include "interface_fixture.hpp"
#include "platform/core/failure.hpp"
#include "ui/popup_types.hpp"
#include "ui/popups.hpp"

namespace roadvex::testing_ui {
namespace {
using namespace Kelvaro::Roadvex;

class PopupTest : public InterfaceTest {
 protected:
  PopupManager* manager() { return PopupManager::Instance(); }
  // A destroyed popup is left out even while it is still listed among the children, so the count
  // is right without waiting for another frame. The popup canvas must exist.
  std::size_t popupCount() {
    PopupCanvas* c = PopupCanvas::Instance();
    std::size_t n = 0;
    for (Transform* t : c->Canvas->transform().children())
      if (!t->object().isDestroyed()) ++n;
    return n;
  }
};

TEST_F(PopupTest, ManagerIsSetUpUnderTheManagersRootWithOneCanvas) {
  ASSERT_NE(manager(), nullptr);
  EXPECT_EQ(manager()->object().transform().parent(), &gm->managersRoot->transform());
  ASSERT_NE(PopupCanvas::Instance(), nullptr);
  EXPECT_EQ(manager()->popupCanvas.get(), PopupCanvas::Instance());
  EXPECT_TRUE(PopupCanvas::Instance()->object().survivesSceneLoads());
  EXPECT_EQ(popupCount(), 0u);
  EXPECT_NE(manager()->GetPopup<PurchaseConfirmPopup>(), nullptr);
  EXPECT_NE(manager()->GetPopup<NewAreaPopup>(), nullptr);
}

TEST_F(PopupTest, AskingForAMissingTypeFails) {
  // A type local to this test, so no template can have been registered for it.
  struct OtherPopup : PopupBase {};
  try {
    manager()->GetPopup<OtherPopup>();
    FAIL() << "no failure";
  } catch (const Failure& f) {
    // The text is compared exactly, including its spelling and the space at the end.
    EXPECT_STREQ(f.what(), "Cant fint popup of type ");
  }
}

TEST_F(PopupTest, PurchaseConfirmationStartsClosingBeforeItsActionRuns) {
  std::vector<std::string> order;
  // Declared ahead of the call because the action captures it by reference. The action reads it
  // only on the click, when the returned popup has long been assigned; running it inside ShowPopup
  // would dereference null.
  PurchaseConfirmPopup* popup = nullptr;
  popup = manager()->GetPopup<PurchaseConfirmPopup>()->ShowPopup(
      {"BUY?", "A faster car", "1000", [&] { order.push_back(popup->active ? "action while open" : "action"); }});
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popupCount(), 1u);
  EXPECT_EQ(popup->titleLabel->text, "BUY?");
  EXPECT_EQ(popup->bodyLabel->text, "A faster car");
  EXPECT_EQ(popup->cashLabel->text, "1000");
  // Set after showing, which is early enough because the callback runs only when closing has
  // finished.
  popup->OnHide = [&] { order.push_back("closed"); };
  // Longer than the half-second opening, so the group is fully opaque before the click.
  run(0.6f);
  EXPECT_FLOAT_EQ(popup->canvasGroup->alpha, 1.0f);
  ASSERT_TRUE(click("PurchaseConfirmButton"));
  // Right after the click only the action has run, and it found the popup already inactive;
  // "closed" follows once the fade has ended.
  EXPECT_EQ(order, std::vector<std::string>{"action"});
  run(0.6f);
  EXPECT_EQ(order, (std::vector<std::string>{"action", "closed"}));
  EXPECT_EQ(popupCount(), 0u);
}

TEST_F(PopupTest, CancelClosesWithoutTheAction) {
  bool bought = false;
  manager()->GetPopup<PurchaseConfirmPopup>()->ShowPopup({"BUY?", "", "1000", [&] { bought = true; }});
  run(0.6f);
  ASSERT_TRUE(click("PurchaseCancelButton"));
  run(0.6f);
  EXPECT_FALSE(bought);
  EXPECT_EQ(popupCount(), 0u);
}

TEST_F(PopupTest, GroupOpensLinearlyAndClosesWithAnEaseOut) {
  PurchaseConfirmPopup* popup = manager()->GetPopup<PurchaseConfirmPopup>()->ShowPopup({"T", "B", "C", {}});
  CanvasGroup* group = popup->canvasGroup.get();
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);
  run(0.25f);  // half of the default 0.5 s
  // 0.25 s of 0.5 s gives 0.5 when linear. The tolerance covers the step of a frame or two.
  EXPECT_NEAR(group->alpha, 0.5f, 0.05f);
  run(0.3f);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  // Half way through closing, (1 - 0.5)^3 = 0.125 of the opacity is left; a linear close would
  // still be at 0.5 and fail.
  popup->Hide();
  run(0.25f);
  // Cubic ease-out: 1 - (1 - (0.5 - 1)^3 - 1)... seven eighths of the change in the first half.
  EXPECT_NEAR(group->alpha, 0.125f, 0.05f);
  run(0.3f);
  EXPECT_EQ(popupCount(), 0u);
}

TEST_F(PopupTest, NewAreaPopupShowsTheAreaInUpperCaseAndFadesItsBackdropIn) {
  NewAreaPopup* popup = manager()->GetPopup<NewAreaPopup>()->ShowPopup({1, "Desert Road"});
  EXPECT_EQ(popup->areaTitleLabel->text, "DESERT ROAD");
  EXPECT_EQ(popup->titleLabel->text, "NEW AREA UNLOCKED");
  EXPECT_EQ(popup->buttonLabel->text, "CONTINUE");
  // Compares sprite pointers, so the library has to hand out the same object for the same name.
  // World index 1 picks the second picture.
  EXPECT_EQ(popup->worldImage->sprite.get(), SpriteLibrary::get(popup->worldSprites[1]).get());
  EXPECT_EQ(popup->animator->current(), "Bounce");
  EXPECT_FLOAT_EQ(popup->fade->color.a, 0.0f);
  run(0.55f);
  EXPECT_FLOAT_EQ(popup->fade->color.a, 1.0f);
  EXPECT_TRUE(popup->active);
  // A world index outside the pictures keeps the picture it has.
  NewAreaPopup* second = manager()->GetPopup<NewAreaPopup>()->ShowPopup({7, "Nowhere"});
  EXPECT_NE(second->worldImage->sprite, nullptr);
  ASSERT_TRUE(click("NewAreaContinueButton"));
  run(0.6f);
  // Two popups were open and the click reached one of them, so one remains.
  EXPECT_EQ(popupCount(), 1u);
}

// With nothing to fade there is no tween to wait for: Hide calls back and destroys the object
// before it returns, so no frame is run here.
TEST_F(InterfaceTest, PopupWithoutBackdropOrGroupClosesAtOnce) {
  Canvas* canvas = Ui::createCanvas(engine(), "Bare");
  auto* popup = canvas->object().addComponent<PopupBase>();
  bool closed = false;
  popup->OnHide = [&] { closed = true; };
  popup->Show();
  popup->Hide();
  EXPECT_TRUE(closed);
  EXPECT_TRUE(popup->object().isDestroyed());
}

TEST_F(EngineTest, ShowingWithoutACanvasFailsAndAStrayPopupRemovesItself) {
  ASSERT_EQ(PopupCanvas::Instance(), nullptr);
  // This fixture builds no interface, so the templates have to be registered by hand before they
  // can be instantiated.
  RegisterPopupTemplates();
  SceneObject* holder = engine().createObject("Templates");
  // Under an inactive parent the copy stays dormant and survives to be used as a prototype. The
  // stray one further down is created active at the root and destroys itself at once.
  holder->setActive(false);
  SceneObject* proto = Resources::instantiate(PurchaseConfirmPopup::kTemplatePath, &holder->transform());
  auto* popup = proto->getComponent<PurchaseConfirmPopup>();
  try {
    popup->ShowPopup({"T", "B", "C", {}});
    FAIL() << "no failure";
  } catch (const Failure& f) {
    EXPECT_STREQ(f.what(), "There's no PopupCanvas in the scene");
  }
  SceneObject* stray = Resources::instantiate(PurchaseConfirmPopup::kTemplatePath, nullptr);
  EXPECT_TRUE(stray->isDestroyed());
}

}  // namespace
}  // namespace roadvex::testing_ui
