/*
 * Recolours a finished world, and the player's and enemy's cars, from the rows of the admin
 * settings screen. While the component is enabled, two events run Apply directly, and a third
 * hands over each car that is set up, whose model is noted before Apply runs again. The first
 * Apply copies the colours the world has at that moment. Later passes work from those copies and
 * the rows, not from the previous result, so Apply can be repeated freely and an override can be
 * taken back.
 */
#include "app/scenes/world_overrides.hpp"

#include "app/content/car_models.hpp"
#include "camera/steering_link.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/render/render_settings.hpp"
#include "presentation/admin_settings_screen.hpp"

namespace roadvex::app {
using namespace roadvex::platform;
using namespace Kelvaro::Roadvex;

namespace {
constexpr Color kSnow{0.86f, 0.92f, 1.0f, 1};
constexpr Color kColdLight{0.78f, 0.87f, 1.0f, 1};

Delegate<void()> applyDelegate(WorldOverrides* self) { return Delegate<void()>::bind<&WorldOverrides::Apply>(self); }
Delegate<void(CarSteeringHandler*, CarType)> carDelegate(WorldOverrides* self) {
  return Delegate<void(CarSteeringHandler*, CarType)>::bind<&WorldOverrides::CarSetUp>(self);
}

// The car's model: the first object at or below the car that carries the painted "Mesh" child.
SceneObject* carModel(SceneObject& car) {
  // An alpha above zero is the sign that this object has a painted body; a body colour with alpha
  // 0 would be passed over and the search would go on into the children.
  if (CarModelBodyColor(car).a > 0) return &car;
  for (Transform* child : car.transform().children())
    if (SceneObject* model = carModel(child->object())) return model;
  return nullptr;
}

bool overridden(const Ref<AdminButtonScript>& row) { return row && row->Changed(); }
}  // namespace

void WorldOverrides::onEnable() {
  // The delegates hold a plain pointer to this component, so each subscription here needs its
  // counterpart in onDisable, or an event could call a component that is gone.
  AdminSettingsScreen::OnOverridesApplied += applyDelegate(this);
  ZelGameManager::OnLevelStart += applyDelegate(this);
  ZelGameManager::PlayerCarSetup += carDelegate(this);
}

void WorldOverrides::onDisable() {
  AdminSettingsScreen::OnOverridesApplied -= applyDelegate(this);
  ZelGameManager::OnLevelStart -= applyDelegate(this);
  ZelGameManager::PlayerCarSetup -= carDelegate(this);
}

void WorldOverrides::onStart() { Apply(); }

void WorldOverrides::CarSetUp(CarSteeringHandler* handler, CarType type) {
  Body* body = SteeringLink::BodyOf(handler);
  SceneObject* model = body ? carModel(body->object()) : nullptr;
  // Other car types and cars without a painted model leave before anything is stored, so the
  // player and enemy noted earlier stay in place.
  if (!model || (type != CarType::Player && type != CarType::Enemy)) return;
  PaintedCar& car = type == CarType::Player ? player_ : enemy_;
  car.model.reset(model);
  // Read before Apply paints the model: paint puts this colour back once the row no longer counts
  // as changed.
  car.original = CarModelBodyColor(*model);
  Apply();
}

void WorldOverrides::paint(PaintedCar& car, bool on, const Color& color) {
  if (SceneObject* model = car.model.get()) SetCarModelBodyColor(*model, on ? color : car.original);
}

void WorldOverrides::Apply() {
  RenderSettings& rs = RenderSettings::current();
  // Done once, and ahead of the admin check, so the copies are taken before this method has
  // changed any colour, even if the admin screen appears later.
  if (!captured_) {
    captured_ = true;
    if (MeshRenderer* g = ground.get())
      if (const Material* m = g->materialForSubmesh(0)) groundColor_ = m->color;
    skyColor_ = rs.skyColor;
    skyHorizon_ = rs.skyHorizonColor;
    fogColor_ = rs.fogColor;
    if (Light* l = sun.get()) sunColor_ = l->color;
  }
  AdminSettingsScreen* admin = AdminSettingsScreen::Instance();
  if (!admin) return;
  const bool themed = overridden(admin->themeButton);
  const Theme* theme = themed ? admin->CurrentTheme() : nullptr;
  // A changed cold row flips the theme's own setting: a cold theme turns warm and a warm one cold.
  // Without an overriding theme the result is false, whatever the row says.
  const bool cold = theme && theme->isCold != overridden(admin->coldButton);

  // Ground: the sand row's colour whenever the theme or the row itself is overridden.
  const bool sand = themed || overridden(admin->sandColorButton);
  // The material every cell of the ground shares.
  if (MeshRenderer* g = ground.get())
    if (Material* m = g->sharedMaterial()) {
      // Vertex colours are switched off under an override so that the one material colour decides
      // the look, and come back with the built colour.
      m->useVertexColors = !sand;
      Color c = sand && admin->sandColorButton ? admin->sandColorButton->Color() : groundColor_;
      // Cold implies a theme and a theme implies sand, so this tint reaches only an overridden
      // ground. A red of 0.5 becomes 0.5 + 0.55 * (0.86 - 0.5) = 0.698.
      if (cold) c = Color::lerp(c, kSnow, 0.55f);
      m->color = sand ? c : groundColor_;
    }
  const bool top = themed || overridden(admin->topColorButton);
  const bool bottom = themed || overridden(admin->bottomColorButton);
  rs.skyColor = top && admin->topColorButton ? admin->topColorButton->Color() : skyColor_;
  rs.skyHorizonColor = bottom && admin->bottomColorButton ? admin->bottomColorButton->Color() : skyHorizon_;
  rs.fogColor = theme ? theme->fogColor : fogColor_;
  if (Light* l = sun.get()) {
    Color c = theme ? theme->lightColor : sunColor_;
    l->color = cold ? Color::lerp(c, kColdLight, 0.5f) : c;
  }
  // A missing row counts as not overridden, so the empty Color only fills the argument and paint
  // uses the car's original colour.
  paint(player_, overridden(admin->playerColorButton), admin->playerColorButton ? admin->playerColorButton->Color() : Color{});
  paint(enemy_, overridden(admin->enemyColorButton), admin->enemyColorButton ? admin->enemyColorButton->Color() : Color{});
}

}  // namespace roadvex::app
