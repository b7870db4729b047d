/*
 * Covers the helpers for time text, directions, colours and theme data with plain checks, then the
 * components that move objects over time. Those tests create an object in the engine, advance
 * simulated time in fixed steps and read the transform. Looping components begin when their object
 * is constructed, so their settings are made inside a construction scope that delays this. Their
 * motion runs on tweens, whose global count shows whether a loop is still alive.
 */
#include "presentation_fixture.hpp"

#include "platform/core/failure.hpp"
#include "platform/core/html_color.hpp"
#include "platform/physics/body.hpp"
#include "presentation/looping_movement.hpp"
#include "presentation/looping_vehicle.hpp"
#include "presentation/theme_pack.hpp"
#include "presentation/zel_curve_anim.hpp"
#include "presentation/zel_extensions.hpp"

namespace roadvex::testing_presentation {
namespace {

TEST(ZelExtensionsTest, TimeLeftTextAndTwoDigits) {
  // 3661 is 3600 + 60 + 1. The largest value shown as a clock is 73 * 3600 + 59 * 60 + 59 =
  // 266399.
  EXPECT_EQ(ZelExtensions::ToTimeLeft(3661), "01:01:01");
  EXPECT_EQ(ZelExtensions::ToTimeLeft(266399), "73:59:59");
  EXPECT_EQ(ZelExtensions::ToTimeLeft(0), "00:00:00");
  EXPECT_EQ(ZelExtensions::ToTimeLeft(266400).find(':'), std::string::npos);  // a date from 74 hours on
  EXPECT_EQ(ZelExtensions::TwoDigit(7), "07");
  EXPECT_EQ(ZelExtensions::TwoDigit(12), "12");
  // Padding looks only at whether the number is below ten, so a negative one gets its zero before
  // the sign.
  EXPECT_EQ(ZelExtensions::TwoDigit(-5), "0-5");
}

TEST(DirectionUtilityTest, UnitDirectionOrZero) {
  // Equal points have no direction; normalising their difference would divide by zero, so the
  // result is the zero vector.
  EXPECT_EQ(DirectionUtility::GetDirection({1, 2, 3}, {1, 2, 3}), Vec3{});
  EXPECT_EQ(DirectionUtility::GetDirection({0, 0, 0}, {0, 0, 5}), (Vec3{0, 0, 1}));
}

TEST(HtmlColorTest, ParsesTheHtmlFormsAndRejectsTheRest) {
  EXPECT_EQ(parseHtmlColor("#ff0000"), Color(1, 0, 0, 1));
  EXPECT_EQ(parseHtmlColor("#F00"), Color(1, 0, 0, 1));
  // The last two digits are alpha: hex 80 is 128 of 255.
  EXPECT_EQ(parseHtmlColor("#00FF0080"), Color(0, 1, 0, 128.0f / 255.0f));
  EXPECT_EQ(parseHtmlColor("navy"), Color::hex(0x000080));
  // Rejected are a missing hash, digits that are not hex, and five or seven digits.
  for (const char* bad : {"", "#", "#12345", "#GG0000", "ff0000", "#ff00001"}) EXPECT_FALSE(parseHtmlColor(bad)) << bad;
  // 0.5 * 255 = 127.5 rounds up to 128, which is 80 in hex. Alpha is dropped.
  EXPECT_EQ(toHtmlRGB(Color(1, 0.5f, 0, 0.3f)), "FF8000");
}

TEST(ThemePackTest, MalformedDataNamesTheField) {
  auto parse = [](const char* text) { return ThemePack::Parse(nlohmann::json::parse(text)); };
  EXPECT_THROW(parse("[]"), Failure);
  EXPECT_THROW(parse(R"({"themeList": 3})"), Failure);
  try {
    // The first theme is valid, so the reported index must be 1: the message has to point at the
    // faulty entry and not just at the list.
    parse(R"({"themeList": [{"title": "A"}, {"sandColor": "sand"}]})");
    FAIL();
  } catch (const Failure& f) {
    EXPECT_NE(std::string(f.what()).find("themeList[1].sandColor"), std::string::npos) << f.what();
  }
  // Fields left out take default colours instead of failing.
  ThemePack defaults = parse(R"({"themeList": [{"title": "A"}]})");
  EXPECT_EQ(defaults.themeList[0].backgroundColor1, Rgb255(177, 221, 254));
  EXPECT_EQ(defaults.themeList[0].fogColor, Color::black());
}

class CurveAnimTest : public PresentationTest {
 protected:
  // Starts a one-second animation with two tracks, one moving the object and one switching another
  // object on. The start position 5, 6, 7 differs from the curve values, so a track that should
  // leave an axis alone is caught if it writes to it.
  ZelCurveAnim* makeAnim(bool looping) {
    SceneObject* o = engine->createObject("Animated");
    o->transform().setLocalPosition({5, 6, 7});
    auto* anim = o->addComponent<ZelCurveAnim>();
    anim->duration = 1;
    anim->looping = looping;
    ZelCurveAnimData move;
    move.type = ZelCurveAnimType::localPos;
    move.posCurveX = KeyedCurve({{0, 9}});  // one key: x stays
    // Height runs from 0 to 10 in one second, so y is ten times the elapsed time.
    move.posCurveY = KeyedCurve::linear(0, 0, 1, 10);
    toggled = engine->createObject("Toggled");
    ZelCurveAnimData toggle;
    toggle.type = ZelCurveAnimType::activeState;
    toggle.toggleObject.reset(toggled);
    toggle.toggleCurve = KeyedCurve::linear(0, 0, 1, 1);
    anim->curveAnims = {move, toggle};
    anim->Play();
    return anim;
  }
  // Set by makeAnim and owned by the engine; null until then.
  SceneObject* toggled = nullptr;
};

TEST_F(CurveAnimTest, PlaysOnceAndStopsAtTheEndValues) {
  ZelCurveAnim* anim = makeAnim(false);
  run(0.5f, 0.1f);
  EXPECT_NEAR(anim->transform().localPosition().y, 5, 1e-3);
  EXPECT_EQ(anim->transform().localPosition().x, 5.0f);
  // Halfway through, the toggle curve has reached about 0.5, which does not yet switch the object
  // on.
  EXPECT_FALSE(toggled->activeSelf());
  // This runs past the end, to 1.1 seconds in total. The curve is held at its last value, so y is
  // 10 and not 11.
  run(0.6f, 0.1f);
  EXPECT_FALSE(anim->isPlaying);
  EXPECT_NEAR(anim->transform().localPosition().y, 10, 1e-4);
  // No curve was given for z, so it keeps its start value.
  EXPECT_EQ(anim->transform().localPosition().z, 7.0f);
  EXPECT_TRUE(toggled->activeSelf());
}

TEST_F(CurveAnimTest, LoopingRestartsInTheFrameAfterTheEnd) {
  ZelCurveAnim* anim = makeAnim(true);
  run(1.0f, 0.1f);
  EXPECT_TRUE(anim->isPlaying);
  // The time is already back at zero while the object still shows the end pose. The end is thus
  // visible for one frame, and the next step of 0.1 gives y = 1.
  EXPECT_EQ(anim->elapsedTime, 0.0f);
  EXPECT_NEAR(anim->transform().localPosition().y, 10, 1e-4);
  frame(0.1f);
  EXPECT_NEAR(anim->transform().localPosition().y, 1, 1e-3);
}

TEST_F(CurveAnimTest, DestroyingALoopingObjectStopsEveryTween) {
  SceneObject* mover = nullptr;
  {
    Engine::ConstructionScope scope(*engine);  // the loop starts at creation, with its settings
    mover = engine->createObject("Mover");
    mover->addComponent<LoopingMovement>()->enableLoopX = true;
  }
  bool other = false;
  // A tween unrelated to the mover, long enough to be running still when the mover is destroyed.
  // It is expected to stop as well.
  Tweens::value(0, 1, 10, [&](float) { other = true; });
  frame();
  EXPECT_EQ(Tweens::activeCount(), 2u);
  run(1);
  EXPECT_GT(mover->transform().position().x, 0.0f);
  engine->destroy(mover);
  // Destruction is requested above and checked after a frame has passed.
  frame();
  EXPECT_EQ(Tweens::activeCount(), 0u);
  EXPECT_TRUE(other);
}

TEST_F(CurveAnimTest, LoopingMovementGoesToTheEndAndBack) {
  SceneObject* mover = nullptr;
  {
    Engine::ConstructionScope scope(*engine);
    mover = engine->createObject("Mover");
    auto* loop = mover->addComponent<LoopingMovement>();
    loop->enableLoopY = true;
    loop->moveDistanceY = 2;
    // The duration covers the way there and back, so the far end is reached after one second. A
    // variation of zero keeps the timing exact.
    loop->loopDurationY = 2;
    loop->durationVariationY = {0, 0};
  }
  run(1.0f);
  EXPECT_NEAR(mover->transform().position().y, 2, 0.01);
  run(1.0f);
  EXPECT_NEAR(mover->transform().position().y, 0, 0.01);
}

}  // namespace
}  // namespace roadvex::testing_presentation

namespace roadvex::testing_presentation {
namespace {

TEST_F(CurveAnimTest, ALoopingVehicleDropsOutOfItsLoopOnlyWhenSomethingOutsideItsLayersHitsIt) {
  SceneObject* car = nullptr;
  LoopingVehicle* loop = nullptr;
  {
    Engine::ConstructionScope scope(*engine);
    car = engine->createObject("Shuttle");
    car->addComponent<Body>();
    loop = car->addComponent<LoopingVehicle>();
    loop->enableLoopX = true;
    // A bit mask of layers whose contacts the loop ignores; bit 8 stands for layer 8.
    loop->collisionLayers = 1u << 8;
  }
  frame();
  // The test never assigns this body: the component finds the one on its own object.
  ASSERT_TRUE(loop->body);
  EXPECT_TRUE(loop->body->isKinematic());
  SceneObject* ground = engine->createObject("Ground");
  ground->setLayer(8);
  SceneObject* player = engine->createObject("Player");
  player->setLayer(3);
  Contact contact;
  contact.otherObject = ground;
  // Contacts are reported by hand, without a physics step. Ground is in layer 8, which the mask
  // contains, so the vehicle stays kinematic and keeps its tween.
  loop->onContactEnter(contact);
  EXPECT_TRUE(loop->body->isKinematic());
  EXPECT_EQ(Tweens::activeCount(), 1u);
  // The player is in layer 3, outside the mask. The hit ends the tween and hands the body over to
  // physics.
  contact.otherObject = player;
  loop->onContactEnter(contact);
  EXPECT_FALSE(loop->body->isKinematic());
  EXPECT_EQ(Tweens::activeCount(), 0u);
}

}  // namespace
}  // namespace roadvex::testing_presentation
