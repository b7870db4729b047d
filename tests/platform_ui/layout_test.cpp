/*
 * Checks how the row and column layout groups place and size their children. Small widget trees
 * are built on the fixture's canvas, laid out, and compared with corners and sizes worked out by
 * hand. Later expectations in a test rely on the flags and sizes set by its earlier steps, so the
 * order of statements matters. The last test runs whole frames instead of calling the layout
 * directly, which shows that changes are picked up without being announced.
 */
#include <gtest/gtest.h>

#include "platform/core/scene_object.hpp"
#include "platform/ui/layout_group.hpp"
#include "ui_fixture.hpp"

using namespace roadvex::platform;
using roadvex::platform::testing_ui::UiTest;

namespace {

// Lower-left corner of a child in its parent's space, with the parent's rectangle starting at 0.
Vec2 lowerLeft(UiRect* parent, UiRect* child) {
  const Vec3 p = child->transform().localPosition();
  // The local position runs from pivot to pivot, and each rectangle's min is measured from its own
  // pivot. With centred pivots, a 100x50 child at (-190, 45) in a 500x200 parent gives (-190 - 50
  // + 250, 45 - 25 + 100) = (10, 120).
  return Vec2{p.x, p.y} + child->rect().min() - parent->rect().min();
}

class LayoutTest : public UiTest {
 protected:
  UiRect* row(Vec2 size) {
    UiRect* r = Ui::createWidget("row", canvas()->transform());
    r->setSizeDelta(size);
    return r;
  }
  UiRect* child(UiRect* parent, Vec2 size, const char* name = "c") {
    UiRect* c = Ui::createWidget(name, parent->transform());
    c->setSizeDelta(size);
    return c;
  }
};

TEST_F(LayoutTest, HorizontalPlacesChildrenWithSpacingPaddingAndAlignment) {
  UiRect* parent = row({500, 200});
  auto* h = parent->object().addComponent<HorizontalLayout>();
  h->padding = {10, 20, 30, 40};
  h->spacing = 5;
  UiRect* a = child(parent, {100, 50});
  UiRect* b = child(parent, {60, 80});
  // An inactive child must take neither width nor spacing; if it counted, its 999 units would
  // shift both visible children in every case.
  UiRect* hidden = child(parent, {999, 999});
  hidden->object().setActive(false);
  struct Case {
    TextAnchor align;
    Vec2 a, b;
  };
  // Inner area: x 10..480, y 40..170 (130 high); the row is 165 wide.
  const Case cases[] = {
      {TextAnchor::UpperLeft, {10, 120}, {115, 90}},
      {TextAnchor::MiddleCenter, {10 + 152.5f, 40 + 40}, {10 + 152.5f + 105, 40 + 25}},
      {TextAnchor::LowerRight, {480 - 165, 40}, {480 - 60, 40}},
  };
  for (const Case& c : cases) {
    h->childAlignment = c.align;
    Ui::updateLayout(engine());
    EXPECT_EQ(lowerLeft(parent, a), c.a) << static_cast<int>(c.align);
    EXPECT_EQ(lowerLeft(parent, b), c.b) << static_cast<int>(c.align);
  }
  EXPECT_EQ(a->size(), Vec2(100, 50)) << "sizes stay unless the group controls them";
}

TEST_F(LayoutTest, VerticalControlsChildSizesAndCanExpand) {
  UiRect* parent = row({300, 400});
  auto* v = parent->object().addComponent<VerticalLayout>();
  v->spacing = 10;
  v->padding = {10, 10, 10, 10};
  v->controlChildWidth = true;
  v->childForceExpandWidth = true;
  UiRect* a = child(parent, {50, 100});
  UiRect* b = child(parent, {50, 60});
  Ui::updateLayout(engine());
  // The inner width is 300 - 10 - 10 = 280 and replaces the child's own 50, while the height stays
  // 100 because it is not controlled yet.
  EXPECT_EQ(a->size(), Vec2(280, 100));
  EXPECT_EQ(lowerLeft(parent, a), Vec2(10, 390 - 100));
  EXPECT_EQ(lowerLeft(parent, b), Vec2(10, 390 - 100 - 10 - 60));

  v->controlChildHeight = true;
  v->childForceExpandHeight = true;
  Ui::updateLayout(engine());
  EXPECT_EQ(a->size(), Vec2(280, 185));  // (380 - 10) / 2
  EXPECT_EQ(lowerLeft(parent, b), Vec2(10, 10));

  // A child may opt out; a disabled group leaves everything where it was.
  b->object().addComponent<LayoutElement>()->ignoreLayout = true;
  // Puts b at a known place, so that the next pass would be caught if it still moved an ignored
  // child. With b out, a gets the full inner height of 380 and no spacing is taken off.
  b->setAnchoredPosition({0, 0});
  Ui::updateLayout(engine());
  EXPECT_EQ(a->size(), Vec2(280, 380));
  EXPECT_EQ(b->anchoredPosition(), Vec2(0, 0));
  v->setEnabled(false);
  a->setSizeDelta({10, 10});
  Ui::updateLayout(engine());
  EXPECT_EQ(a->size(), Vec2(10, 10));
}

TEST_F(LayoutTest, ControlledSizesFollowLabelsAndLayoutElements) {
  UiRect* parent = row({1000, 100});
  auto* h = parent->object().addComponent<HorizontalLayout>();
  h->controlChildWidth = true;
  h->spacing = 0;
  TextLabel* label = Ui::createLabel("label", parent->transform(), "Hello", 40);
  UiRect* fixed = child(parent, {10, 10});
  auto* e = fixed->object().addComponent<LayoutElement>();
  e->preferredWidth = 77;
  Ui::updateLayout(engine());
  EXPECT_GT(label->rectTransform()->size().x, 40);
  EXPECT_FLOAT_EQ(label->rectTransform()->size().x, label->preferredWidth());
  EXPECT_FLOAT_EQ(fixed->size().x, 77);
  // The label was created first, so it comes first in the row; with no spacing, the fixed child
  // starts exactly where the label ends.
  EXPECT_FLOAT_EQ(lowerLeft(parent, fixed).x, label->preferredWidth());
}

}  // namespace

// Frames lay out only when something changed; every kind of change must still show in the next
// frame's placement.
TEST_F(LayoutTest, EveryKindOfChangeReachesTheNextFramesLayout) {
  UiRect* parent = row({600, 200});
  auto* h = parent->object().addComponent<HorizontalLayout>();
  h->controlChildWidth = true;
  UiRect* a = child(parent, {50, 50}, "a");
  auto* label = a->object().addComponent<TextLabel>();
  label->text = "ab";
  UiRect* b = child(parent, {40, 40}, "b");
  UiRect* free = child(parent, {10, 10}, "free");
  free->object().addComponent<LayoutElement>()->ignoreLayout = true;
  UiRect* inner = Ui::createWidget("inner", free->transform());
  // Anchored to the upper-right corner of its parent, whose pivot is at the centre, so its local x
  // is half the parent's width: 5 at first, 15 once the parent is 30 wide.
  inner->setAnchors({1, 1}, {1, 1});
  auto bX = [&] { return lowerLeft(parent, b).x; };
  frame();
  EXPECT_EQ(a->size().x, label->preferredWidth());
  EXPECT_EQ(bX(), label->preferredWidth());

  label->text = "a much longer text";
  frame();
  EXPECT_EQ(bX(), label->preferredWidth()) << "a text change";
  h->spacing = 7;
  frame();
  EXPECT_EQ(bX(), label->preferredWidth() + 7) << "a layout group's field";
  // Removing a also removes the gap after it, so b lands at 0 and not at 7.
  a->object().setActive(false);
  frame();
  EXPECT_EQ(bX(), 0) << "an object's activation";
  b->transform().setLocalPosition({123, 45, 0});
  frame();
  EXPECT_EQ(bX(), 0) << "a moved child goes back to its place";
  free->setSizeDelta({30, 20});
  frame();
  EXPECT_EQ(inner->transform().localPosition().x, 15) << "a parent's size moves children anchored to it";
  const float before = parent->transform().position().x;
  Device::setScreenSize({1080, 1920});
  frame();
  EXPECT_NE(parent->transform().position().x, before) << "a screen size change";
}
