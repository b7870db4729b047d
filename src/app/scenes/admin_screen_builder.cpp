/*
 * Builds the admin screen in code and adds a joystick switch to the settings card. Each row gets
 * its own AdminButtonScript, which receives the row's widgets and its taps, and the row scripts
 * are then handed to the one AdminSettingsScreen. The widgets are hung into the existing interface
 * tree, so the interface must be built first. The settings screen reaches the result through a
 * static hook set at the end.
 */
#include "app/scenes/admin_screen_builder.hpp"

#include <string>
#include <utility>

#include "app/scenes/widget_placement.hpp"
#include "input/joystick_visibility.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text_input.hpp"
#include "platform/ui/ui.hpp"
#include "presentation/admin_settings_screen.hpp"
#include "presentation/optimize_fps.hpp"
#include "presentation/scene_path.hpp"
#include "ui/settings_screen.hpp"
#include "ui/localized_text.hpp"

namespace roadvex::app {
using namespace roadvex::platform;
using namespace Kelvaro::Roadvex;

namespace {

constexpr Color kPanel = Color::hex(0x1B2440, 0.97f);
constexpr Color kRow = Color::hex(0x2B3656);
constexpr Color kAccent = Color::hex(0x2E86DE);
constexpr Color kReset = Color::hex(0x8A94A6);
constexpr float kRowHeight = 112;

// Relies on createButton putting the label in as the first child. Both fontSize and maxSize are
// set so that the two limits agree; a button whose first child has no label keeps its defaults.
Button* smallButton(const std::string& name, Transform& parent, const std::string& text, Color color, Vec2 anchor,
                    Vec2 position, Vec2 size) {
  Button* b = Ui::createButton(name, parent, text, color, "rounded_rect_24");
  b->object().getComponent<Image>()->type = ImageType::Sliced;
  placed(b->object().getComponent<UiRect>(), anchor, position, size);
  if (auto* label = b->transform().children().front()->object().getComponent<TextLabel>()) {
    label->fontSize = 40;
    label->maxSize = 40;
  }
  return b;
}

// The callable is not kept, so it cannot be unsubscribed later. Whatever f captures must stay
// valid for as long as the button can be tapped.
void click(Button* b, std::function<void()> f) { b->onClick += Delegate<void()>::callable(std::move(f)); }

enum class RowKind { Toggle, Color, Choice };

// A row: the caption (a button that flips the override), the override mark, a reset button and,
// by kind, a colour field with its swatch or previous / next buttons.
AdminButtonScript* row(Transform& parent, const std::string& settingName, int index, RowKind kind,
                       void (AdminSettingsScreen::*previous)() = nullptr, void (AdminSettingsScreen::*next)() = nullptr) {
  // Rows hang from the container's top edge, one every 112 units: row 0 at y = -250, row 11 at
  // -250 - 112 * 11 = -1482. The height of 100 leaves a gap of 12 between neighbours.
  UiRect* r = placed(Ui::createWidget(settingName + "Row", parent), {0.5f, 1},
                     {0, -250 - kRowHeight * static_cast<float>(index)}, {980, kRowHeight - 12}, {0.5f, 1});
  auto* script = r->object().addComponent<AdminButtonScript>();
  script->settingName = settingName;
  // maxX is the width at the row's right end that the caption text stays out of: 130 where only
  // the reset button stands, 420 where a colour field or choice buttons stand too. minX adds 70,
  // to leave room for the 52-wide override mark as well.
  script->maxX = kind == RowKind::Toggle ? 130 : 420;
  script->minX = script->maxX + 70;

  // The caption covers the whole row and must be created first: the mark, reset button and other
  // controls are later siblings, so they lie above it and get their own taps.
  Button* caption = Ui::createButton(settingName + "Caption", r->transform(), "", kRow, "rounded_rect_24");
  caption->object().getComponent<Image>()->type = ImageType::Sliced;
  caption->object().getComponent<UiRect>()->stretchToParent();
  TextLabel* label = caption->transform().children().front()->object().getComponent<TextLabel>();
  label->alignment = TextAnchor::MiddleLeft;
  label->fontSize = label->maxSize = 42;
  label->rectTransform()->stretchToParent();
  label->rectTransform()->setOffsetMin({28, 0});
  label->rectTransform()->setOffsetMax({-script->maxX, 0});
  script->label.reset(label);
  script->textRect.reset(label->rectTransform());
  // The raw script pointer is good for the button's lifetime, because the script sits on the row
  // object that is the button's parent.
  click(caption, [script] { script->ButtonTapped(); });

  Image* mark = Ui::createImage(settingName + "Overridden", r->transform(), "check", Color::hex(0xFFC93C));
  // The mark lies over the caption, so it must let taps through or that part of the row would stop
  // flipping the override.
  mark->raycastTarget = false;
  placed(mark->rectTransform(), {1, 0.5f}, {-script->maxX - 36, 0}, {52, 52});
  script->overrideIcon.reset(&mark->object());

  Button* reset = smallButton(settingName + "Reset", r->transform(), "R", kReset, {1, 0.5f}, {-58, 0}, {90, 80});
  click(reset, [script] { script->ResetButtonTapped(); });

  if (kind == RowKind::Color) {
    Image* fieldBack = Ui::createImage(settingName + "Field", r->transform(), "rounded_rect_24", Color::white());
    fieldBack->type = ImageType::Sliced;
    placed(fieldBack->rectTransform(), {1, 0.5f}, {-250, 0}, {210, 80});
    auto* input = fieldBack->object().addComponent<TextInput>();
    TextLabel* text = Ui::createLabel(settingName + "FieldText", fieldBack->transform(), "", 40, Color::hex(0x23304F));
    text->rectTransform()->stretchToParent();
    text->raycastTarget = false;
    input->textComponent.reset(text);
    input->characterLimit = 8;
    // The text delivered by the event is ignored; the script is given the input field itself a few
    // lines below.
    input->onEndEdit += Delegate<void(const std::string&)>::callable([script](const std::string&) { script->InputFieldChanged(); });
    Image* swatch = Ui::createImage(settingName + "Swatch", r->transform(), "rounded_rect_24", Color::white());
    swatch->type = ImageType::Sliced;
    swatch->raycastTarget = false;
    placed(swatch->rectTransform(), {1, 0.5f}, {-385, 0}, {60, 80});
    script->field.reset(input);
    script->fieldImage.reset(swatch);
  } else if (kind == RowKind::Choice) {
    Button* prev = smallButton(settingName + "Previous", r->transform(), "<", kAccent, {1, 0.5f}, {-330, 0}, {90, 80});
    Button* nxt = smallButton(settingName + "Next", r->transform(), ">", kAccent, {1, 0.5f}, {-220, 0}, {90, 80});
    // A Choice row must be given both methods, since they default to null and are called here
    // without a test. The screen is looked up at each tap, and a tap does nothing while there is
    // no instance.
    click(prev, [previous] {
      if (AdminSettingsScreen* s = AdminSettingsScreen::Instance()) (s->*previous)();
    });
    click(nxt, [next] {
      if (AdminSettingsScreen* s = AdminSettingsScreen::Instance()) (s->*next)();
    });
  }
  return script;
}

// Needs the SettingsCard object of the interface; without it the switch is silently left out.
void buildJoystickSwitch(Engine& engine) {
  SceneObject* card = engine.findObject("SettingsCard");
  if (!card) return;
  // Captures nothing and reads the current state at each call, so the click handler below can
  // reuse it for the new text.
  auto caption = [] {
    return JoystickVisibility::Shown() ? UpperCase(LocalizedValue("JoystickOn", "Joystick on"))
                                       : UpperCase(LocalizedValue("JoystickOff", "Joystick off"));
  };
  // Beside the admin entry, clear of the three switches above.
  Button* b = smallButton("JoystickSwitch", card->transform(), caption(), kAccent, {0.5f, 0}, {-300, 190}, {280, 100});
  TextLabel* label = b->transform().children().front()->object().getComponent<TextLabel>();
  // The translation arrives when the label starts (the database is set up after the scene is built).
  auto* localized = label->object().addComponent<LocalizedText>();
  // The key and its English fallback follow the state at build time and so agree with the caption
  // the button was created with.
  localized->key = JoystickVisibility::Shown() ? "JoystickOn" : "JoystickOff";
  localized->defaultEnglish = JoystickVisibility::Shown() ? "Joystick on" : "Joystick off";
  localized->upperCase = true;
  Ref<TextLabel> labelRef(label);
  // The state is flipped first because caption() reads it back. The label is held through a Ref
  // and tested at each tap.
  click(b, [labelRef, caption] {
    JoystickVisibility::SetShown(!JoystickVisibility::Shown());
    if (TextLabel* l = labelRef.get()) l->setText(caption());
  });
}

}  // namespace

void buildAdminScreen(Engine& engine) {
  // The path must match the object names used when the interface is built. If it does not resolve,
  // nothing is built, and that includes the joystick switch and the hook for opening the screen.
  SceneObject* screens = FindScenePath(engine, "InterfaceCanvas/SafeArea/Screens");
  if (!screens) return;
  UiRect* root = Ui::createWidget("AdminSettingsScreen", screens->transform());
  root->stretchToParent();
  UiRect* container = Ui::createWidget("AdminSettingsScreenContainer", root->transform());
  container->stretchToParent();
  auto* s = root->object().addComponent<AdminSettingsScreen>();
  s->container.reset(&container->object());
  // Created before the other contents so that it draws beneath them.
  Image* back = Ui::createImage("AdminBackdrop", container->transform(), "white", kPanel);
  back->rectTransform()->stretchToParent();
  Transform& t = container->transform();

  TextLabel* title = Ui::createLabel("AdminTitle", t, "ADMIN SETTINGS", 64, Color::hex(0xFFC93C));
  title->raycastTarget = false;
  placed(title->rectTransform(), {0.5f, 1}, {-130, -60}, {700, 90}, {0.5f, 1});
  Image* sand = Ui::createImage("ThemePicture", t, "white", Color::white());
  sand->raycastTarget = false;
  placed(sand->rectTransform(), {1, 1}, {-50, -40}, {260, 165}, {1, 1});
  s->sandImage.reset(sand);

  using S = AdminSettingsScreen;
  // The name is both the setting's key in the script and the prefix of the row's widget names. The
  // index fixes the vertical place, so each row needs its own.
  s->themeButton.reset(row(t, "AdminTheme", 0, RowKind::Choice, &S::PreviousThemeButtonTapped, &S::NextThemeButtonTapped));
  s->coldButton.reset(row(t, "AdminCold", 1, RowKind::Toggle));
  s->sandColorButton.reset(row(t, "AdminSandColor", 2, RowKind::Color));
  s->topColorButton.reset(row(t, "AdminTopColor", 3, RowKind::Color));
  s->bottomColorButton.reset(row(t, "AdminBottomColor", 4, RowKind::Color));
  s->frameColorButton.reset(row(t, "AdminFrameColor", 5, RowKind::Color));
  s->playerColorButton.reset(row(t, "AdminPlayerColor", 6, RowKind::Color));
  s->enemyColorButton.reset(row(t, "AdminEnemyColor", 7, RowKind::Color));
  s->skinButton.reset(row(t, "AdminSkin", 8, RowKind::Choice, &S::PreviousSkinButtonTapped, &S::NextSkinButtonTapped));
  s->UIButton.reset(row(t, "AdminUI", 9, RowKind::Toggle));
  s->tutorialButton.reset(row(t, "AdminTutorial", 10, RowKind::Choice, &S::PreviousTutorialButtonTapped, &S::NextTutorialButtonTapped));
  s->qualityButton.reset(row(t, "AdminQuality", 11, RowKind::Choice, &S::PreviousQualityButtonTapped, &S::NextQualityButtonTapped));
  // Captions of rows that only flip their flag.
  for (AdminButtonScript* r : {s->coldButton.get(), s->UIButton.get()})
    if (TextLabel* l = r->label.get()) l->setText(r == s->coldButton.get() ? "WARM" : "UI VISIBLE");
  const std::pair<AdminButtonScript*, const char*> colourCaptions[] = {
      {s->sandColorButton.get(), "SAND"},     {s->topColorButton.get(), "SKY TOP"}, {s->bottomColorButton.get(), "SKY BOTTOM"},
      {s->frameColorButton.get(), "FRAME"},   {s->playerColorButton.get(), "PLAYER"}, {s->enemyColorButton.get(), "ENEMY"}};
  for (auto [r, text] : colourCaptions)
    if (TextLabel* l = r->label.get()) l->setText(text);
  if (TextLabel* l = s->qualityButton->label.get()) l->setText("QUALITY: " + QualityName(Quality::High));

  const float bottom = 110;
  // The three bottom buttons are 300 wide with centres 330 apart, which leaves 30 between them.
  click(smallButton("AdminResetAll", t, "RESET ALL", Color::hex(0xE84855), {0.5f, 0}, {-330, bottom}, {300, 120}),
        [s] { s->ResetAllButtonTapped(); });
  click(smallButton("AdminShowFps", t, "FPS", kAccent, {0.5f, 0}, {0, bottom}, {300, 120}), [] {
    if (OptimizeFPS* governor = OptimizeFPS::Instance()) governor->ToggleShowFPS();
  });
  click(smallButton("AdminClose", t, "CLOSE", Color::hex(0x3BB273), {0.5f, 0}, {330, bottom}, {300, 120}),
        [s] { s->CloseButtonTapped(); });

  // The hook is static and may outlive this scene, so it captures nothing and asks for the
  // instance when called. Building the screen again simply replaces it.
  SettingsScreen::ShowAdminSettings = [] {
    if (AdminSettingsScreen* admin = AdminSettingsScreen::Instance()) admin->Show();
  };
  buildJoystickSwitch(engine);
}

}  // namespace roadvex::app
