/*
 * Builds small widget trees on a canvas, drives them with simulated frames, presses and keys, and
 * checks the resulting state or the generated mesh. The canvas runs at half scale, so a width of
 * 400 units covers 200 pixels; sizes are set in units, while mesh positions and presses are in
 * pixels. Animation, typing and key tests change state and then step frames, since the widgets
 * react to time or fed input. Drawing tests instead run the layout and read vertices straight from
 * the mesh, with no frame in between. The sprite test at the end needs no canvas.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/scene_object.hpp"
#include "platform/ui/rect_mask.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/sprites.hpp"
#include "platform/ui/text_input.hpp"
#include "platform/ui/widget_animator.hpp"
#include "ui_fixture.hpp"

using namespace roadvex::platform;
using roadvex::platform::testing_ui::UiTest;

namespace {

// Accepts null, so a ray that hits nothing shows up as "none" in the failure message instead of
// crashing the test.
std::string nameOf(Graphic* g) { return g ? g->object().name() : "none"; }

TEST_F(UiTest, AnimatorTriggersPlayFromTheRestPoseAndReturnToIt) {
  Canvas* cv = canvas();
  Image* img = box("Cell", cv->transform(), {0, 0}, {100, 100});
  auto* anim = img->object().addComponent<WidgetAnimator>();
  frame();
  EXPECT_FALSE(anim->setTrigger("NoSuchTrigger"));
  ASSERT_TRUE(anim->setTrigger("Bounce"));
  // No frame has run since the trigger, so the first pose must be applied inside setTrigger
  // itself.
  EXPECT_NEAR(img->transform().localScale().x, 1.2f, 1e-4);
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_NEAR(img->transform().localScale().x, 1, 1e-4);

  // Hide works through the alpha of a CanvasGroup that the test never adds by hand. The ASSERT
  // stops the test before the pointer is used if the group is missing.
  ASSERT_TRUE(anim->setTrigger("Hide"));
  for (int i = 0; i < 20; ++i) frame();
  ASSERT_NE(img->object().getComponent<CanvasGroup>(), nullptr);
  EXPECT_NEAR(img->object().getComponent<CanvasGroup>()->alpha, 0, 1e-4);
  // Reset must take effect at once: alpha and scale are read back with no frame between.
  anim->setTrigger("Reset");
  EXPECT_NEAR(img->object().getComponent<CanvasGroup>()->alpha, 1, 1e-4);
  EXPECT_EQ(img->transform().localScale(), Vec3(1, 1, 1));

  for (const char* name : {"OnPressed", "OnReleased", "Show", "LevelCompleted", "Idle", "Alert", "AlertShow"})
    EXPECT_TRUE(anim->hasAnimation(name)) << name;

  // Own animations take precedence over the shared registry.
  anim->addAnimation("Bounce", {0.0f, false, true, [](const WidgetPose& r, float) {
                                  // The pose is computed from the rest pose and ignores the time,
                                  // so the scale is 3 at any moment. A result of 1.2 would mean
                                  // that the shared Bounce had played instead.
                                  WidgetPose p = r;
                                  p.scale = r.scale * 3;
                                  return p;
                                }});
  anim->setTrigger("Bounce");
  EXPECT_NEAR(img->transform().localScale().x, 3, 1e-4);
}

TEST_F(UiTest, AnimatorRestPoseIsTakenAfterTheWidgetIsPlaced) {
  Canvas* cv = canvas();
  Image* img = box("Popup", cv->transform(), {0, 0}, {100, 100});
  auto* anim = img->object().addComponent<WidgetAnimator>();
  // No frame separates adding the animator from moving the widget. A rest pose stored when the
  // component was added would hold the old position and pull the popup back to it when the
  // animation ends.
  img->rectTransform()->setAnchoredPosition({300, 400});  // placed after the animator was added
  ASSERT_TRUE(anim->setTrigger("LevelCompleted"));
  for (int i = 0; i < 60; ++i) frame();
  EXPECT_EQ(img->rectTransform()->anchoredPosition(), Vec2(300, 400));
  EXPECT_NEAR(img->transform().localScale().x, 1, 1e-4);
}

TEST_F(UiTest, LoopingAnimationKeepsPlayingUntilTheWidgetIsHidden) {
  Canvas* cv = canvas();
  Image* img = box("Edit", cv->transform(), {0, 0}, {100, 100});
  auto* anim = img->object().addComponent<WidgetAnimator>();
  frame();
  anim->setTrigger("Alert");
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_TRUE(anim->isPlaying());
  // Hiding stops the loop and puts the rest scale back immediately. Otherwise the widget could
  // reappear frozen in the middle of a pulse.
  img->object().setActive(false);
  EXPECT_FALSE(anim->isPlaying());
  EXPECT_EQ(img->transform().localScale(), Vec3(1, 1, 1));
}

TEST_F(UiTest, TextInputTakesTypedTextWithinItsLimitAndEndsOnReturn) {
  Canvas* cv = canvas();
  Image* bg = box("NameField", cv->transform(), {0, 0}, {600, 120});
  auto* field = bg->object().addComponent<TextInput>();
  TextLabel* label = Ui::createLabel("Text", bg->transform(), "", 40);
  label->rectTransform()->stretchToParent();
  // The field shows its text through a label linked by hand; the checks below compare both,
  // because text and label must stay in step.
  field->textComponent.reset(label);
  field->characterLimit = 5;
  std::vector<std::string> ended;
  field->onEndEdit += Delegate<void(const std::string&)>::callable([&](const std::string& t) { ended.push_back(t); });

  clickAt({50, 30});
  ASSERT_TRUE(field->isFocused());
  // The limit counts characters and not bytes: this text has three characters but takes four bytes
  // in UTF-8.
  Input::feedText("Zoë");
  frame();
  EXPECT_EQ(field->text(), "Zoë");
  EXPECT_EQ(label->text, "Zoë");
  // Two of the four characters fit, 3 + 2 = 5. The line break is dropped and does not end the
  // edit, as the Backspace that follows still changes the text.
  Input::feedText("李明\n!");
  frame();
  EXPECT_EQ(field->text(), "Zoë李明") << "cut at five characters, no line breaks";
  // Removes one whole character, which is three bytes in UTF-8. The key is released after the
  // frame, so that the frame sees it held.
  Input::feedKeyDown("Backspace");
  frame();
  Input::feedKeyUp("Backspace");
  EXPECT_EQ(field->text(), "Zoë李");
  Input::feedKeyDown("Return");
  frame();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(ended, (std::vector<std::string>{"Zoë李"}));
  // An index of -1 means that no caret is drawn once the focus is gone.
  EXPECT_EQ(label->caretIndex, -1);

  // Escape restores the text from before the edit; a press elsewhere ends an edit too.
  Input::feedKeyUp("Return");
  clickAt({50, 30});
  Input::feedText("xy");
  frame();
  Input::feedKeyDown("Escape");
  frame();
  EXPECT_EQ(field->text(), "Zoë李");
  clickAt({50, 30});
  // This point lies outside the field, which covers 300x60 pixels from the corner.
  clickAt({500, 900});
  EXPECT_FALSE(field->isFocused());
  // One call each for Return, Escape and the press elsewhere: a cancelled or unchanged edit is
  // reported as well.
  EXPECT_EQ(ended.size(), 3u);
}

TEST_F(UiTest, FilledImagesDrawOnlyTheirFilledPart) {
  Canvas* cv = canvas();
  Image* bar = box("Bar", cv->transform(), {0, 0}, {400, 100});  // 200x50 pixels from the corner
  bar->type = ImageType::Filled;
  bar->setFillAmount(0.25f);
  // Vertex positions come from the computed rectangle, so the layout has to run before populate.
  Ui::updateLayout(engine());
  UiMesh mesh;
  bar->populate(mesh, 1);
  ASSERT_EQ(mesh.vertices.size(), 4u);
  // A quarter of 200 pixels is 50. The texture coordinate stops at 0.25 too, so the picture is
  // cropped and not squeezed into the smaller quad.
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.x, 50);
  EXPECT_FLOAT_EQ(mesh.vertices[2].uv.x, 0.25f);
  // Origin 1 fills from the right: the left edge moves to 200 - 50 = 150. The mesh is cleared
  // first so that vertex 0 belongs to the new quad.
  bar->fillOrigin = 1;
  mesh.clear();
  bar->populate(mesh, 1);
  EXPECT_FLOAT_EQ(mesh.vertices[0].position.x, 150);

  bar->fillMethod = FillMethod::Radial360;
  bar->fillOrigin = 0;  // from the bottom, clockwise: the left half
  bar->setFillAmount(0.5f);
  mesh.clear();
  bar->populate(mesh, 1);
  ASSERT_FALSE(mesh.vertices.empty());
  // The number and order of vertices in a radial fill are left open; the test measures only their
  // horizontal extent.
  float minX = 1e9f, maxX = -1e9f;
  for (const UiVertex& v : mesh.vertices) {
    minX = std::min(minX, v.position.x);
    maxX = std::max(maxX, v.position.x);
  }
  EXPECT_NEAR(maxX - minX, 100, 0.5f) << "half a turn covers half the width";
  bar->setFillAmount(0);
  mesh.clear();
  bar->populate(mesh, 1);
  EXPECT_TRUE(mesh.vertices.empty());
  // Amounts above 1 are clamped when they are set, so the getter already returns the clamped
  // value.
  bar->setFillAmount(7);
  EXPECT_EQ(bar->fillAmount(), 1);
}

TEST_F(UiTest, PreservedAspectFitsTheSpriteInsideTheRectangleAtThePivot) {
  Canvas* cv = canvas();
  Image* icon = Ui::createImage("Coin", cv->transform(), "coin");  // a square sprite
  icon->rectTransform()->setSizeDelta({400, 100});  // centred: 200x50 pixels around (270, 480)
  icon->preserveAspect = true;
  Ui::updateLayout(engine());
  UiMesh mesh;
  icon->populate(mesh, 1);
  ASSERT_EQ(mesh.vertices.size(), 4u);
  // The largest square inside 200x50 pixels has a side of 50, and a central pivot centres it: x
  // runs from 245 to 295.
  EXPECT_FLOAT_EQ(mesh.vertices[0].position.x, 270 - 25);
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.x, 270 + 25);
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.y, 480 + 25);
  // Pivot at the left: the rectangle now spans x 270..470 and the square sits at its left edge.
  icon->rectTransform()->setPivot({0, 0.5f});
  Ui::updateLayout(engine());
  mesh.clear();
  icon->populate(mesh, 1);
  EXPECT_FLOAT_EQ(mesh.vertices[0].position.x, 270);
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.x, 320);
}

TEST_F(UiTest, SlicedImagesKeepCornersAndShrinkThemWhenTooSmall) {
  Canvas* cv = canvas();
  Image* b = box("Button", cv->transform(), {0, 0}, {600, 200});
  b->sprite = SpriteLibrary::get("rounded_rect");  // 50 px borders
  b->type = ImageType::Sliced;
  Ui::updateLayout(engine());
  UiMesh mesh;
  b->populate(mesh, 1);
  // Nine patches with four vertices each, none of them shared.
  ASSERT_EQ(mesh.vertices.size(), 36u);
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.x - mesh.vertices[0].position.x, 25) << "50 units at half scale";
  // 60 units are 30 pixels, too narrow for two borders of 25. Both shrink in proportion to 15, so
  // that they meet and do not overlap.
  b->rectTransform()->setSizeDelta({60, 200});
  mesh.clear();
  b->populate(mesh, 1);
  EXPECT_FLOAT_EQ(mesh.vertices[2].position.x - mesh.vertices[0].position.x, 15);
}

TEST_F(UiTest, SliderStretchesItsFillAndTakesPresses) {
  Canvas* cv = canvas();
  Image* back = box("Progress", cv->transform(), {0, 0}, {400, 40});
  auto* slider = back->object().addComponent<Slider>();
  UiRect* fill = Ui::createWidget("Fill", back->transform());
  slider->fillRect.reset(fill);
  slider->setRange(0, 10);
  std::vector<float> changes;
  slider->onValueChanged += Delegate<void(float)>::callable([&](float v) { changes.push_back(v); });
  // 2.5 in the range 0 to 10 is a quarter, and the fill shows it through its anchors, so it
  // follows the bar when the bar is resized.
  slider->setValue(2.5f);
  EXPECT_EQ(fill->anchorMin(), Vec2(0, 0));
  EXPECT_EQ(fill->anchorMax(), Vec2(0.25f, 1));
  slider->setValue(99);
  EXPECT_EQ(slider->value(), 10);
  // Setting the current value again must not notify. The list therefore holds 2.5 and the clamped
  // 10, once each.
  slider->setValue(10);
  EXPECT_EQ(changes, (std::vector<float>{2.5f, 10}));
  slider->direction = SliderDirection::RightToLeft;
  // The anchors are refreshed by setting a value after the direction has changed. From the right,
  // a quarter spans 0.75 to 1.
  slider->setValueWithoutNotify(2.5f);
  EXPECT_EQ(fill->anchorMin(), Vec2(0.75f, 0));
  EXPECT_EQ(fill->anchorMax(), Vec2(1, 1));

  // A progress bar ignores presses; an interactable slider follows them.
  slider->direction = SliderDirection::LeftToRight;
  clickAt({150, 10});  // three quarters along the 200-pixel bar
  EXPECT_EQ(slider->value(), 2.5f);
  slider->interactable = true;
  slider->wholeNumbers = true;
  clickAt({150, 10});
  EXPECT_EQ(slider->value(), 8);  // 7.5 rounded
}

TEST_F(UiTest, MasksClipDrawingAndThePointer) {
  Canvas* cv = canvas();
  Image* board = box("Board", cv->transform(), {0, 0}, {400, 400});  // 200x200 pixels
  board->object().addComponent<RectMask>();
  // In pixels the row spans y 150 to 250 and the mask ends at 200. The ray at 180 lies inside
  // both, the one at 220 only in the clipped part of the row.
  Image* row = box("Row", board->transform(), {0, 300}, {400, 200});  // sticks out above the board
  Ui::updateLayout(engine());
  UiMesh mesh;
  Ui::buildMesh(engine(), mesh);
  // Board and row share one draw command.
  ASSERT_EQ(mesh.commands.size(), 1u);
  EXPECT_TRUE(mesh.commands[0].clipped);
  EXPECT_FLOAT_EQ(mesh.commands[0].clip[3], 200);
  EXPECT_EQ(nameOf(EventSystem::raycast(engine(), {50, 180})), "Row");
  EXPECT_EQ(EventSystem::raycast(engine(), {50, 220}), nullptr) << "the part outside the mask is not there";
  // A row moved wholly outside a nested, smaller mask draws nothing.
  UiRect* inner = Ui::createWidget("Inner", board->transform());
  inner->setSizeDelta({0, 0});
  inner->object().addComponent<RectMask>();
  row->transform().setParent(&inner->transform(), false);
  // The mesh is reused without a clear, yet the count covers this build alone: buildMesh starts
  // from an empty mesh.
  Ui::buildMesh(engine(), mesh);
  EXPECT_EQ(mesh.vertices.size(), 4u) << "only the board itself";
}

TEST(Sprites, EveryBuiltInShapeHasOpaqueAndClearPixels) {
  for (const std::string& name : SpriteLibrary::builtInNames()) {
    auto s = SpriteLibrary::get(name);
    ASSERT_NE(s, nullptr) << name;
    const UiTexture& t = *s->texture;
    ASSERT_EQ(t.pixels.size(), static_cast<std::size_t>(t.width * t.height * 4)) << name;
    int opaque = 0, clear = 0;
    // Pixels take four bytes with alpha last, so the loop starts at 3 and steps by 4.
    for (std::size_t i = 3; i < t.pixels.size(); i += 4) {
      opaque += t.pixels[i] > 240;
      clear += t.pixels[i] < 5;
    }
    EXPECT_GT(opaque, 0) << name;
    // The plain white sprite is exempt because it may be opaque throughout.
    if (name != "white") {
      EXPECT_GT(clear, 0) << name;
    }
  }
  // The number in the name chooses the shape, and the border comes out two larger than that
  // number. A suffix that is not a number yields null.
  EXPECT_EQ(SpriteLibrary::get("rounded_rect_20")->border.x, 22);
  EXPECT_EQ(SpriteLibrary::get("rounded_rect_x"), nullptr);
  EXPECT_EQ(SpriteLibrary::get("nothing"), nullptr);
  EXPECT_EQ(SpriteLibrary::get("coin"), SpriteLibrary::get("coin")) << "made once";
}

}  // namespace
