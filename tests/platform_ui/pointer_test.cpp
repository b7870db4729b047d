/*
 * Checks which widget a screen point hits, the order in which widgets are drawn, and how presses,
 * drags and clicks reach buttons and other handlers. Boxes are placed in canvas units, while hit
 * tests take screen pixels, two units to the pixel, and simulated input takes window coordinates
 * with y counted from the top. Input is only queued by the feed calls; the following frame turns
 * it into events, so how feeds and frames are interleaved decides what a test exercises. The last
 * test counts heap allocations over many steady frames.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/allocation_counter.hpp"
#include "platform/core/scene_object.hpp"
#include "ui_fixture.hpp"

using namespace roadvex::platform;
using roadvex::platform::testing_ui::UiTest;

namespace {

// Logs pointer events in the order they arrive, so one comparison checks both which events came
// and their sequence. Drags also record the horizontal step, cut to a whole number.
class Recorder : public Component, public PointerHandler {
 public:
  std::vector<std::string> calls;
  void onPointerDown(const PointerData&) override { calls.push_back("down"); }
  void onPointerUp(const PointerData&) override { calls.push_back("up"); }
  void onPointerClick(const PointerData&) override { calls.push_back("click"); }
  void onBeginDrag(const PointerData&) override { calls.push_back("begin"); }
  void onDrag(const PointerData& d) override { calls.push_back("drag " + std::to_string(static_cast<int>(d.delta.x))); }
  void onEndDrag(const PointerData&) override { calls.push_back("end"); }
};

// Turns a miss into the text "none", so hits and misses compare the same way and a failure prints
// a readable name.
std::string nameOf(Graphic* g) { return g ? g->object().name() : "none"; }

TEST_F(UiTest, HitTestsTakeTheTopMostWidget) {
  // Canvas sort order beats creation order; within a canvas later siblings and children are on top.
  Canvas* front = canvas(5, "Front");
  Canvas* back = canvas(0, "Back");
  Image* backBox = box("backBox", back->transform(), {0, 0}, {400, 400});
  Image* frontBox = box("frontBox", front->transform(), {200, 200}, {400, 400});
  Image* child = box("child", backBox->transform(), {0, 0}, {100, 100});
  Image* sibling = box("sibling", back->transform(), {0, 0}, {50, 50});
  Ui::updateLayout(engine());
  // Canvas units to screen pixels: halve.
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {120, 120})), "frontBox");
  // (40, 40) is (80, 80) in canvas units: inside the 100-unit child but outside the 50-unit
  // sibling. (10, 10) lies in both, and the sibling wins because it comes after the child's
  // parent.
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {40, 40})), "child");
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {10, 10})), "sibling");
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {90, 90})), "backBox");
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {400, 400})), "none");

  frontBox->raycastTarget = false;
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {120, 120})), "backBox");
  child->object().setActive(false);
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {40, 40})), "backBox");
  sibling->setEnabled(false);
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {10, 10})), "backBox");
  front->sortOrder = -1;  // now under the back canvas, but still caught where nothing covers it
  frontBox->raycastTarget = true;
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {120, 120})), "backBox");
  // (250, 250) is (500, 500) in canvas units, beyond the back box's edge at 400 but within the
  // front box, which spans 200 to 600.
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {250, 250})), "frontBox");
}

TEST_F(UiTest, NestedCanvasOverridingSortingDrawsAndCatchesAboveItsSiblings) {
  Canvas* cv = canvas();
  Image* heart = box("heart", cv->transform(), {0, 0}, {200, 200});
  Image* later = box("later", cv->transform(), {0, 0}, {200, 200});
  Ui::updateLayout(engine());
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {50, 50})), "later");
  // Both boxes cover the same area, so only the sorting can change the answer. The new canvas
  // lifts heart above its later sibling, and a negative order then sinks it below.
  auto* layer = heart->object().addComponent<Canvas>();
  layer->overrideSorting = true;
  layer->sortOrder = 10;
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {50, 50})), "heart");
  const auto order = Ui::drawOrder(engine());
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order.back(), heart);
  layer->sortOrder = -1;
  EXPECT_EQ(Ui::drawOrder(engine()).back(), later);
  EXPECT_EQ(heart->rectTransform()->size(), Vec2(200, 200)) << "a nested canvas keeps its own rectangle";
}

TEST_F(UiTest, DrawOrderFollowsEveryChangeOfTheTree) {
  // The order is kept between frames: each change below must still reach it.
  Canvas* cv = canvas();
  Canvas* other = canvas(0, "Other");
  Image* a = box("a", cv->transform(), {0, 0}, {200, 200});
  Image* b = box("b", cv->transform(), {0, 0}, {200, 200});
  // Joins the names in drawing order, back to front. It asks for the order directly, without a
  // frame or layout pass in between, so each change has to show at once.
  auto names = [&] {
    std::string s;
    for (Graphic* g : Ui::drawOrder(engine())) s += g->object().name() + " ";
    return s;
  };
  EXPECT_EQ(names(), "a b ");
  a->transform().setAsLastSibling();
  EXPECT_EQ(names(), "b a ");
  b->transform().setParent(&other->transform(), false);
  EXPECT_EQ(names(), "a b ");
  Image* c = box("c", cv->transform(), {0, 0}, {200, 200});
  EXPECT_EQ(names(), "a c b ");
  other->sortOrder = -1;
  EXPECT_EQ(names(), "b a c ");
  // The destroyed object must leave the order right away, although no frame has run since the
  // call.
  engine().destroy(&c->object());
  EXPECT_EQ(names(), "b a ");
  auto* layer = a->object().addComponent<Canvas>();
  layer->sortOrder = -2;
  EXPECT_EQ(names(), "b a ") << "a nested canvas sorts only when it overrides sorting";
  layer->overrideSorting = true;
  EXPECT_EQ(names(), "a b ");
  // Without its own sorting canvas, a falls back to its place in the first canvas, which draws
  // after the other one at -1.
  layer->setEnabled(false);
  EXPECT_EQ(names(), "b a ");
  other->object().setActive(false);
  EXPECT_EQ(names(), "a ");
}

TEST_F(UiTest, CanvasGroupsBlockRaycastsAndMultiplyAlpha) {
  Canvas* cv = canvas();
  Image* under = box("under", cv->transform(), {0, 0}, {400, 400});
  UiRect* panel = Ui::createWidget("panel", cv->transform());
  panel->stretchToParent();
  Image* over = box("over", panel->transform(), {0, 0}, {400, 400});
  auto* group = panel->object().addComponent<CanvasGroup>();
  Ui::updateLayout(engine());
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {50, 50})), "over");
  // The panel still draws, but the pointer passes through its whole subtree to the box below. The
  // point still counts as over the interface, because that box catches it.
  group->blocksRaycasts = false;
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {50, 50})), "under");
  EXPECT_TRUE(EventSystem::isPointerOverUi(engine(), {50, 50}));
  EXPECT_FALSE(EventSystem::isPointerOverUi(engine(), {500, 900}));

  group->alpha = 0.5f;
  auto* inner = over->object().addComponent<CanvasGroup>();
  inner->alpha = 0.5f;
  // Group alphas multiply up the tree, 0.5 * 0.5 = 0.25; ignoring the parent groups leaves only
  // the inner 0.5.
  EXPECT_FLOAT_EQ(CanvasGroup::alphaFor(over->object()), 0.25f);
  inner->ignoreParentGroups = true;
  EXPECT_FLOAT_EQ(CanvasGroup::alphaFor(over->object()), 0.5f);
  inner->ignoreParentGroups = false;

  // The alpha reaches the drawn vertices; a group at zero draws nothing of its subtree.
  over->color = Color{1, 1, 1, 0.8f};
  UiMesh mesh;
  Ui::buildMesh(engine(), mesh);
  // Each box adds four vertices and the lower box is drawn first, so index 4 is the first vertex
  // of the upper one. Its alpha is 0.8 * 0.25 = 0.2.
  ASSERT_EQ(mesh.vertices.size(), 8u);
  EXPECT_FLOAT_EQ(mesh.vertices[4].color.a, 0.8f * 0.25f);
  group->alpha = 0;
  Ui::buildMesh(engine(), mesh);
  EXPECT_EQ(mesh.vertices.size(), 4u);
  (void)under;
}

TEST_F(UiTest, ClickNeedsPressAndReleaseOnTheSameButton) {
  Canvas* cv = canvas();
  Image* a = box("ButtonA", cv->transform(), {0, 0}, {200, 200});
  Image* b = box("ButtonB", cv->transform(), {400, 0}, {200, 200});
  auto* buttonA = a->object().addComponent<Button>();
  auto* buttonB = b->object().addComponent<Button>();
  int clicksA = 0, clicksB = 0;
  std::vector<std::string> traced;
  buttonA->onClick += Delegate<void()>::callable([&] { ++clicksA; });
  buttonB->onClick += Delegate<void()>::callable([&] { ++clicksB; });
  // Kept in a variable because the same delegate is needed again to unsubscribe.
  auto trace = Delegate<void(const std::string&)>::callable([&](const std::string& n) { traced.push_back(n); });
  Button::onAnyClick += trace;

  clickAt({50, 50});
  EXPECT_EQ(clicksA, 1);
  // Pressed on A, released on B: neither clicks.
  Vec2 w = Input::screenToWindow({50, 50});
  Input::feedPointerDown(w.x, w.y);
  frame();
  EXPECT_TRUE(buttonA->isPressed());
  w = Input::screenToWindow({250, 50});
  Input::feedPointerMove(w.x, w.y);
  // Move and release are fed in the same frame, so the release must be judged at the new position
  // over B and not where the press began.
  Input::feedPointerUp(w.x, w.y);
  frame();
  EXPECT_FALSE(buttonA->isPressed());
  EXPECT_EQ(clicksA, 1);
  EXPECT_EQ(clicksB, 0);
  // A tap inside one frame is a click too.
  w = Input::screenToWindow({250, 50});
  Input::feedPointerDown(w.x, w.y);
  Input::feedPointerUp(w.x, w.y);
  frame();
  EXPECT_EQ(clicksB, 1);
  // The trace holds one entry for each completed click; the press on A released over B adds none.
  EXPECT_EQ(traced, (std::vector<std::string>{"ButtonA", "ButtonB"}));
  // The mouse resting over B highlights it (after the colour fade); A is back to its normal colour.
  for (int i = 0; i < 8; ++i) frame();
  EXPECT_EQ(EventSystem::hoveredObject(), &b->object());
  EXPECT_EQ(b->tint(), buttonB->colors.highlighted);
  EXPECT_EQ(a->tint(), buttonA->colors.normal);
  // The event belongs to the class and outlives this test, while the delegate refers to the local
  // list. Left subscribed, a click in a later test would write to a vector that no longer exists.
  Button::onAnyClick -= trace;
}

TEST_F(UiTest, NonInteractableButtonsGetNoClick) {
  Canvas* cv = canvas();
  Image* img = box("Play", cv->transform(), {0, 0}, {200, 200});
  auto* button = img->object().addComponent<Button>();
  int clicks = 0;
  button->onClick += Delegate<void()>::callable([&] { ++clicks; });
  button->interactable = false;
  clickAt({50, 50});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(img->tint(), button->colors.disabled);
  button->interactable = true;
  // The button itself is interactable again here, so only the group on the canvas above it can
  // stop the second click. The third click shows that nothing stays blocked.
  auto* group = cv->object().addComponent<CanvasGroup>();
  group->interactable = false;
  clickAt({50, 50});
  EXPECT_EQ(clicks, 0);
  group->interactable = true;
  clickAt({50, 50});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, DragsBeginPastTheThresholdAndReachTheHandlerAboveTheHit) {
  Canvas* cv = canvas();
  UiRect* area = Ui::createWidget("SwipeArea", cv->transform());
  area->stretchToParent();
  auto* rec = area->object().addComponent<Recorder>();
  Image* face = box("face", area->transform(), {0, 0}, {1080, 1920});  // the hit lands on a child
  (void)face;
  Vec2 w = Input::screenToWindow({100, 100});
  Input::feedPointerDown(w.x, w.y);
  frame();
  w = Input::screenToWindow({105, 100});
  Input::feedPointerMove(w.x, w.y);  // below the threshold
  frame();
  w = Input::screenToWindow({125, 100});
  Input::feedPointerMove(w.x, w.y);
  frame();
  Input::feedPointerUp(w.x, w.y);
  frame();
  // The 5-pixel move logs nothing. The drag reports 20, the step from 105 to 125 since the
  // previous frame, not the 25 pixels since the press. A release over the same handler still
  // clicks after a drag, and the click comes last.
  EXPECT_EQ(rec->calls, (std::vector<std::string>{"down", "begin", "drag 20", "up", "end", "click"}));
  EXPECT_EQ(EventSystem::pressedObject(), nullptr);
}

TEST_F(UiTest, FindClickablePointGivesTheCentreOfAnActiveInteractableButton) {
  Canvas* cv = canvas();
  Button* play = Ui::createButton("PlayButton", cv->transform(), "PLAY");
  play->object().getComponent<UiRect>()->setAnchoredPosition({0, -400});  // 560x160 units
  auto p = Ui::findClickablePoint(engine(), "PlayButton");
  ASSERT_TRUE(p.has_value());
  // Screen centre (270, 480) moved down 200 pixels; window y counts from the top.
  EXPECT_NEAR(p->x, 270, 1e-3);
  EXPECT_NEAR(p->y, 960 - 280, 1e-3);
  EXPECT_FALSE(Ui::findClickablePoint(engine(), "Missing").has_value());

  int clicks = 0;
  play->onClick += Delegate<void()>::callable([&] { ++clicks; });
  // The point is already in window coordinates, so it is fed without the conversion used
  // elsewhere.
  Input::feedPointerDown(p->x, p->y);
  frame();
  Input::feedPointerUp();
  frame();
  EXPECT_EQ(clicks, 1);

  play->interactable = false;
  EXPECT_FALSE(Ui::findClickablePoint(engine(), "PlayButton").has_value());
  play->interactable = true;
  cv->object().setActive(false);
  EXPECT_FALSE(Ui::findClickablePoint(engine(), "PlayButton").has_value());
}

TEST_F(UiTest, ATextOnlyButtonCatchesThePointer) {
  Canvas* cv = canvas();
  TextLabel* skip = Ui::createLabel("SkipButton", cv->transform(), "SKIP", 40);
  // The label is the only graphic on this object, so the press can land only on its text
  // rectangle. That is 200x80 units around the screen centre, where the click goes.
  skip->rectTransform()->setSizeDelta({200, 80});
  auto* button = skip->object().addComponent<Button>();
  int clicks = 0;
  button->onClick += Delegate<void()>::callable([&] { ++clicks; });
  clickAt({270, 480});
  EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, FindClickablePointPrefersTheUncoveredOfTwoSameNamedButtons) {
  Canvas* cv = canvas();
  Image* first = box("Next", cv->transform(), {0, 0}, {200, 200});
  first->object().addComponent<Button>();
  // Covers the first button exactly, so its centre would hit this box. The second button spans 600
  // to 800 units, which puts its centre at 700 units, or 350 pixels.
  box("cover", cv->transform(), {0, 0}, {200, 200});
  Image* second = box("Next", cv->transform(), {600, 600}, {200, 200});
  second->object().addComponent<Button>();
  auto p = Ui::findClickablePoint(engine(), "Next");
  ASSERT_TRUE(p.has_value());
  EXPECT_NEAR(p->x, 350, 1e-3);
  EXPECT_NEAR(p->y, 960 - 350, 1e-3);
}

}  // namespace

namespace {
// Moves its own widget on every drag event, so the layout has fresh work in each dragged frame.
class Knob : public Component, public PointerHandler {
 public:
  int drags = 0;
  void onDrag(const PointerData& d) override {
    ++drags;
    if (auto* r = object().getComponent<UiRect>()) r->setAnchoredPosition(r->anchoredPosition() + d.delta);
  }
};
}  // namespace

// Steady frames of an interface (layout, hit tests, a drag moving a widget, labels, a tween) build
// nothing on the heap.
TEST_F(UiTest, SteadyFramesWithADragAllocateNothing) {
  Canvas* cv = canvas();
  Canvas* over = canvas(3, "Over");
  for (int i = 0; i < 12; ++i) box(("box" + std::to_string(i)).c_str(), cv->transform(), {i * 40.0f, 0}, {30, 30});
  Ui::createLabel("Timer", over->transform(), "00:59", 40);
  Image* area = box("area", cv->transform(), {0, 0}, {1080, 1920});
  // Fully transparent, yet it still has to catch the press: the drag count at the end depends on
  // it.
  area->color.a = 0;
  Knob* knob = area->object().addComponent<Knob>();
  Image* spinner = box("spinner", over->transform(), {500, 500}, {50, 50});
  // The tween lasts far longer than the frames below, so it is active during the whole count; the
  // last check confirms it.
  Tweens::moveAxis(spinner->transform(), Axis::X, 900, 100, false);

  const Vec2 start = Input::screenToWindow({100, 700});
  Input::feedPointerDown(start.x, start.y);
  frame();
  float x = start.x;
  auto dragFrame = [&] {
    // Either branch changes x, so no frame repeats the previous pointer position and the drag
    // never idles.
    x += (static_cast<int>(x) % 2) ? 3.0f : -2.0f;
    Input::feedPointerMove(x, start.y);
    frame();
  };
  for (int i = 0; i < 10; ++i) dragFrame();  // warm-up: buffers reach their size
  const std::uint64_t before = AllocationCounter::count();
  for (int i = 0; i < 100; ++i) dragFrame();
  EXPECT_EQ(AllocationCounter::count() - before, 0u);
  // 110 moves are fed in all, which leaves room for the first few that stay within the drag
  // threshold.
  EXPECT_GE(knob->drags, 100);
  EXPECT_TRUE(Tweens::activeCount() > 0) << "the tween was still running";
}
