/*
 * Adds managers, lights, widgets and moving props to a scene that is already built, finding the
 * objects it hangs them on by path or name. buildPresentation runs the builders one after another
 * inside a single construction scope, so it must come after the world and the interface exist. A
 * builder whose host object is missing leaves its part out; the managers and the joystick can do
 * without one. The builders wire up the components they add by resetting references between them.
 * applyPresentationOptions touches no scene objects and only writes static settings.
 */
#include "app/scenes/presentation_builder.hpp"

#include <memory>
#include <string>
#include <vector>

#include "app/app_options.hpp"
#include "app/content/mesh_shapes.hpp"
#include "app/scenes/admin_screen_builder.hpp"
#include "app/scenes/widget_placement.hpp"
#include "app/scenes/world_overrides.hpp"
#include "input/joystick_visibility.hpp"
#include "input/zel_joystick.hpp"
#include "platform/core/animation_curve.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/light.hpp"
#include "platform/render/material.hpp"
#include "platform/render/mesh_renderer.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui.hpp"
#include "presentation/color_manager.hpp"
#include "presentation/curve_controller.hpp"
#include "presentation/health_script.hpp"
#include "presentation/hide_ui.hpp"
#include "presentation/looping_movement.hpp"
#include "presentation/optimize_fps.hpp"
#include "presentation/rotate_axis_script.hpp"
#include "presentation/scene_path.hpp"
#include "presentation/zel_curve_anim.hpp"
#include "presentation/zel_danger_script.hpp"
#include "ui/settings_screen.hpp"

namespace roadvex::app {
using namespace roadvex::platform;
using namespace Kelvaro::Roadvex;

namespace {

// Turns pointer hits off, so decoration never takes a press meant for a control. The joystick's
// touch area is therefore created directly with Ui::createImage, not through here.
Image* picture(const std::string& name, Transform& parent, const std::string& sprite, Color color) {
  Image* i = Ui::createImage(name, parent, sprite, color);
  i->raycastTarget = false;
  return i;
}

void buildManagers(Engine& engine) {
  SceneObject* managers = engine.findObject("Managers");
  // Without a "Managers" object the manager is still created, just with no parent.
  engine.createObject("ColorManager", managers ? &managers->transform() : nullptr)->addComponent<ColorManager>();
  // A small reference size keeps the readouts legible at their font sizes.
  Canvas* canvas = Ui::createCanvas(engine, "QualityCanvas", {360, 640}, 0, 50);
  canvas->object().addComponent<OptimizeFPS>();
}

// The camera's spotlight: a soft cone ahead of the car, drawn on the two higher quality levels.
void buildSpotlight(Engine& engine) {
  SceneObject* camera = FindScenePath(engine, "BoardFrame/Main Camera");
  if (!camera) return;
  SceneObject* spot = engine.createObject("Spotlight", &camera->transform());
  // A child of the camera, so the cone follows it; the local rotation tilts it 14 degrees about
  // the camera's own x axis.
  spot->transform().setLocalRotation(Quat::euler(14, 0, 0));
  auto* light = spot->addComponent<Light>();
  light->type = LightType::Spot;
  light->color = Color{1.0f, 0.93f, 0.8f, 1};
  light->intensity = 0.9f;
  light->range = 45;
  light->spotAngle = 46;
}

// Three hearts for the player's lives, under the home button, and the full-screen danger flash.
void buildHitPointWidgets(Engine& engine) {
  SceneObject* screen = FindScenePath(engine, "InterfaceCanvas/SafeArea/Screens/GameScreen/GameScreenContainer");
  if (!screen) return;
  Transform& t = screen->transform();
  UiRect* flash = Ui::createWidget("DangerFlash", t);
  flash->stretchToParent();
  auto* group = flash->object().addComponent<CanvasGroup>();
  group->alpha = 0.45f;
  group->blocksRaycasts = false;
  // Starts fully transparent, so no flash shows until the picture is given a colour.
  Image* tint = picture("DangerPicture", flash->transform(), "glow", Color::clear());
  tint->rectTransform()->stretchToParent();
  // On top of the stretch, the offsets push the picture 500 units past each edge of the container,
  // making it 1000 units wider and taller than its parent.
  tint->rectTransform()->setOffsetMin({-500, -500});
  tint->rectTransform()->setOffsetMax({500, 500});
  auto* danger = flash->object().addComponent<ZelDangerScript>();
  danger->canvasGroup.reset(group);
  danger->danger.reset(tint);

  // Under the enemy health bar, which spans the top centre below the timer.
  UiRect* row = placed(Ui::createWidget("Hearts", t), {0, 1}, {40, -320}, {330, 100}, {0, 1});
  auto* health = row->object().addComponent<HealthScript>();
  for (int i = 0; i < 3; ++i) {
    // The centres lie at 55, 165 and 275 in a row 330 wide. At 96 wide each, the hearts leave 14
    // units between them and 7 at either end; another size or count needs a new step and row
    // width.
    UiRect* holder = placed(Ui::createWidget("Heart" + std::to_string(i), row->transform()), {0, 0.5f},
                            {55.0f + 110.0f * static_cast<float>(i), 0}, {96, 96});
    // A canvas of its own lets one heart be sorted apart from its neighbours; the heart script
    // receives it as `sort`.
    auto* layer = holder->object().addComponent<Canvas>();
    layer->overrideSorting = true;
    auto* heart = holder->object().addComponent<HeartScript>();
    Image* back = picture("HeartBack", holder->transform(), "heart", Color{0, 0, 0, 0.35f});
    back->rectTransform()->stretchToParent();
    // Same sprite and same rectangle as the dark back, created after it, so the back shows
    // wherever the horizontal fill has not reached.
    Image* fill = picture("HeartFill", holder->transform(), "heart", Color::hex(0xE84855));
    fill->rectTransform()->stretchToParent();
    fill->type = ImageType::Filled;
    fill->fillMethod = FillMethod::Horizontal;
    fill->setFillAmount(0);
    heart->fillImage.reset(fill);
    heart->bg.reset(holder);
    heart->sort.reset(layer);
    // Matches the fill amount of 0 set above: picture and numbers both start empty and must be
    // changed together.
    heart->health = heart->endHealth = 0;
    // Added from left to right, so index i in the list is the heart centred at 55 + 110 * i.
    health->hearts.emplace_back(heart);
  }
}

// The in-game interface fades away at level start while the admin screen's interface row says so.
// The hider sits on the screen's root, which stays active, so it hears the first level start too.
void buildInterfaceHider(Engine& engine) {
  SceneObject* screen = FindScenePath(engine, "InterfaceCanvas/SafeArea/Screens/GameScreen");
  if (!screen) return;
  // Reuses a group the screen already has, and makes sure one is there before the hider is added.
  if (!screen->getComponent<CanvasGroup>()) screen->addComponent<CanvasGroup>();
  screen->addComponent<HideUI>();
}

// The floating joystick: on a canvas below the interface, so the buttons keep the pointer.
void buildJoystick(Engine& engine) {
  Canvas* canvas = Ui::createCanvas(engine, "JoystickCanvas", {1080, 1920}, 0, -1);
  UiRect* area = Ui::createWidget("JoystickArea", canvas->transform());
  area->stretchToParent();
  // Invisible but stretched over the whole area, this image is what the stick's touches land on,
  // since the stick component sits on the same object.
  Image* catcher = Ui::createImage("JoystickTouch", area->transform(), "white", Color::clear());
  catcher->rectTransform()->stretchToParent();
  auto* stick = catcher->object().addComponent<ZelJoystick>();
  UiRect* visuals = Ui::createWidget("JoystickVisuals", catcher->transform());
  visuals->stretchToParent();
  auto* group = visuals->object().addComponent<CanvasGroup>();
  // The visuals lie over the touch image; without this the ring or the knob could catch the
  // pointer in its place.
  group->blocksRaycasts = false;
  Image* base = picture("JoystickBase", visuals->transform(), "ring", Color{1, 1, 1, 0.55f});
  placed(base->rectTransform(), {0.5f, 0.5f}, {0, 0}, {280, 280});
  // A child of the ring, so moving the ring carries the knob along, and position (0, 0) means the
  // ring's centre. The sizes leave (280 - 120) / 2 = 80 units between the knob's edge and the
  // ring's outer edge.
  Image* knob = picture("JoystickKnob", base->transform(), "circle", Color{1, 1, 1, 0.8f});
  placed(knob->rectTransform(), {0.5f, 0.5f}, {0, 0}, {120, 120});
  stick->joystick.reset(base->rectTransform());
  stick->knob.reset(knob->rectTransform());
  stick->joyStickCanvas.reset(group);
  // Placed on the parent of the object it refers to, so deactivating the touch image would not
  // deactivate this component with it.
  area->object().addComponent<JoystickVisibility>()->area.reset(&catcher->object());
}

// Takes the mesh by value so callers can move it in. Each call makes its own material, so changing
// one prop's material leaves the others alone.
MeshRenderer* meshObject(Engine& engine, const std::string& name, Transform* parent, MeshData mesh) {
  SceneObject* o = engine.createObject(name, parent);
  return o->addComponent<MeshRenderer>(std::make_shared<const MeshData>(std::move(mesh)), Material::create());
}

// A point beside midline point `at`, `offset` metres out on either side, farther than `clearance`
// from every midline point; zero when there is none.
Vec3 clearOfRoad(const std::vector<Vec3>& midline, std::size_t at, float offset, float clearance) {
  // `midline` must not be empty. The modulo lets the last point take its direction from the first
  // one.
  const Vec3 a = midline[at], b = midline[(at + 1) % midline.size()];
  Vec3 d = b - a;
  d.y = 0;
  const Vec3 side = Vec3::cross(Vec3::up(), d.normalized());
  for (float sign : {1.0f, -1.0f}) {
    // The positive side is tried first. With offset 45 and clearance 42 the point passes its own
    // midline point at 45 metres, but another stretch of road 41 metres away rejects it and the
    // other side is tried.
    const Vec3 p = a + side * (offset * sign);
    bool clear = true;
    for (const Vec3& q : midline)
      if (Vec3{p.x - q.x, 0, p.z - q.z}.sqrLength() < clearance * clearance) {
        clear = false;
        break;
      }
    if (clear) return {p.x, 0, p.z};
  }
  return {};
}

// Spinning road signs, bobbing balloons and two trucks shuttling back and forth away from the road.
void buildAnimatedProps(Engine& engine, const std::vector<Vec3>& midline) {
  SceneObject* world = engine.findObject("World");
  // The minimum count also covers clearOfRoad, which needs points to work on, and keeps the
  // sampled indices well apart.
  if (!world || midline.size() < 100) return;
  const std::size_t n = midline.size();
  for (int i = 0; i < 6; ++i) {
    // Spaces the six spots by sevenths, leaving out both ends: 700 points give indices 100, 200
    // and so on to 600. Multiplying before dividing keeps the integer division from rounding
    // early.
    const std::size_t at = (n * static_cast<std::size_t>(i + 1)) / 7;
    const Vec3 p = midline[at], q = midline[(at + 1) % n];
    Vec3 d = q - p;
    d.y = 0;
    // Flattened and normalised, so the offset is 13 metres level with the ground; odd and even
    // signs stand on opposite sides of the road.
    const Vec3 side = Vec3::cross(Vec3::up(), d.normalized()) * ((i % 2) ? 13.0f : -13.0f);
    MeshData post;
    MeshShapes::addBox(post, {0, 2.5f, 0}, {0.3f, 5, 0.3f}, Color::hex(0x5F6878));
    MeshRenderer* pole = meshObject(engine, "SignPost" + std::to_string(i), &world->transform(), std::move(post));
    pole->object().transform().setPosition(p + side);
    MeshData sign;
    MeshShapes::addBox(sign, {0, 0, 0}, {2.4f, 2.4f, 0.2f}, Color::hex(i % 2 ? 0xFFC93C : 0x3BB273),
                       Quat::euler(0, 0, 45));
    MeshRenderer* board = meshObject(engine, "SpinningSign", &pole->object().transform(), std::move(sign));
    // Relative to the pole. The post reaches up to 5, and the square turned by 45 degrees has its
    // lowest corner about 1.7 below its centre, at 4.5, so the two overlap without a gap.
    board->object().transform().setLocalPosition({0, 6.2f, 0});
    auto* spin = board->object().addComponent<RotateAxisScript>();
    spin->speed = 90;

    MeshData balloon;
    MeshShapes::addRock(balloon, {0, 0, 0}, {1.6f, 2.0f, 1.6f}, Color::hex(i % 3 == 0 ? 0xE84855 : (i % 3 == 1 ? 0x2E86DE : 0xFF9F1C)));
    MeshShapes::addBox(balloon, {0, -2.6f, 0}, {0.05f, 1.6f, 0.05f}, Color::white());
    MeshRenderer* b = meshObject(engine, "Balloon" + std::to_string(i), &world->transform(), std::move(balloon));
    // Across the road from the sign: -1.6 times the 13 metre offset puts the balloon 20.8 metres
    // from the midline, 9 metres up.
    b->object().transform().setPosition(p - side * 1.6f + Vec3{0, 9, 0});
    auto* bob = b->object().addComponent<LoopingMovement>();
    bob->enableLoopY = true;
    bob->moveDistanceY = 1.5f;
    // The durations run from 3.2 to 5.2, so the balloons do not stay in step.
    bob->loopDurationY = 3.2f + 0.4f * static_cast<float>(i);
    bob->maxStartDelay = 1.5f;
  }
  for (int i = 0; i < 2; ++i) {
    // One fifth and three fifths of the way round: indices 100 and 300 of 500 points.
    const std::size_t at = (n * static_cast<std::size_t>(2 * i + 1)) / 5;
    // Well clear of every stretch of the road, so that no car ever meets the shuttle.
    const Vec3 p = clearOfRoad(midline, at, 45, 42);
    if (p == Vec3{}) continue;
    MeshData truck;
    MeshShapes::addBox(truck, {0, 0.9f, 0}, {2.2f, 1.4f, 4.4f}, Color::hex(0xFF9F1C));
    // The cab's underside at 1.5 sinks into the body's top at 1.6, which hides the joint.
    MeshShapes::addBox(truck, {0, 2.0f, 1.2f}, {2.0f, 1.0f, 1.6f}, Color::hex(0x23304F));
    MeshRenderer* r = meshObject(engine, "ShuttleTruck" + std::to_string(i), &world->transform(), std::move(truck));
    SceneObject& o = r->object();
    o.transform().setPosition(p);
    // No physics body: a body of its own would change the physics of every run, even far away.
    auto* loop = o.addComponent<LoopingMovement>();
    loop->enableLoopZ = true;
    loop->moveDistanceZ = 24;
    loop->loopDurationZ = 9;
  }
}

// The world bends gently down toward the horizon around the camera.
void buildWorldBend(Engine& engine) {
  SceneObject* camera = FindScenePath(engine, "BoardFrame/Main Camera");
  if (!camera) return;
  auto* bend = camera->addComponent<CurveController>();
  bend->y = -0.00055f;
  bend->falloff = 25;
  bend->power = 2;
}

// The completed screen's stars pop in one after another.
void buildStarAnimations(Engine& engine) {
  for (int i = 0; i < 3; ++i) {
    SceneObject* star = engine.findObject("CompletedStar" + std::to_string(i));
    if (!star) continue;
    auto* anim = star->addComponent<ZelCurveAnim>();
    anim->duration = 1.1f;
    anim->autoPlay = true;
    // The three stars start at 0, 0.15 and 0.3 on the curves' key times, which end at 1.
    const float start = 0.15f * static_cast<float>(i);
    ZelCurveAnimData scale;
    scale.type = ZelCurveAnimType::localScale;
    // Grows from nothing to 1.3, then settles at full size. Keys must stay in rising order: the
    // last star's turn below ends at 0.3 + 0.55 = 0.85, while a fourth star would reach 1 and meet
    // the final key. For the first star the two opening keys coincide with equal values.
    KeyedCurve pop({{0, 0}, {start, 0}, {start + 0.25f, 1.3f}, {start + 0.45f, 1}, {1, 1}});
    scale.scaleCurveX = scale.scaleCurveY = scale.scaleCurveZ = pop;
    ZelCurveAnimData turn;
    turn.type = ZelCurveAnimType::localEuler;
    turn.eulerCurveZ = KeyedCurve({{0, -40}, {start, -40}, {start + 0.35f, 8}, {start + 0.55f, 0}, {1, 0}});
    anim->curveAnims = {scale, turn};
  }
}

}  // namespace

void applyPresentationOptions(const AppOptions& options) {
  // Cleared first, so a quality forced by an earlier call does not outlast options that name none.
  OptimizeFPS::forcedQuality.reset();
  if (options.quality) OptimizeFPS::forcedQuality = static_cast<Quality>(*options.quality);
  if (options.dev) SettingsScreen::developmentBuild = true;
}

void buildPresentation(Engine& engine, const std::vector<Vec3>& midline) {
  // Lives to the end of the function, so it spans the fields and references filled in after each
  // addComponent.
  Engine::ConstructionScope scope(engine);
  buildManagers(engine);
  buildSpotlight(engine);
  buildWorldBend(engine);
  buildAdminScreen(engine);
  buildHitPointWidgets(engine);
  buildInterfaceHider(engine);
  buildJoystick(engine);
  buildStarAnimations(engine);
  buildAnimatedProps(engine, midline);
  SceneObject* overridesObject = engine.createObject("WorldOverrides");
  auto* overrides = overridesObject->addComponent<WorldOverrides>();
  // The ground and the sun are those buildWorld creates; if one is not found, its reference simply
  // stays unset.
  if (SceneObject* ground = FindScenePath(engine, "World/Ground")) overrides->ground.reset(ground->getComponent<MeshRenderer>());
  if (SceneObject* sun = FindScenePath(engine, "World/Directional Light")) overrides->sun.reset(sun->getComponent<Light>());
}

}  // namespace roadvex::app
