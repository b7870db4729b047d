/*
 * Builds the game's interface in code: one portrait canvas, a safe area, the screens, the tutorial
 * hand, the popups and the key shortcuts. Small helpers create and place widgets, the build
 * functions assemble screens from them, and each screen script is then given references to the
 * widgets it drives. Buttons call either ButtonMethods on the canvas or the script of their own
 * screen. Creation order matters throughout, because later siblings draw over earlier ones and the
 * shortcuts search the finished tree by button name.
 */
#include "app/scenes/game_interface.hpp"
#include "app/scenes/leaderboard_panel.hpp"

#include <string>

#include "app/scenes/enemy_health_feed.hpp"
#include "game/game_state.hpp"
#include "platform/core/delegate.hpp"
#include "platform/core/resources.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/layout_group.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/widget_animator.hpp"
#include "presentation/damage_script.hpp"
#include "ui/button_methods.hpp"
#include "ui/button_script.hpp"
#include "ui/coin_labels.hpp"
#include "ui/game_screen.hpp"
#include "ui/level_end_screens.hpp"
#include "ui/localized_text.hpp"
#include "ui/popups.hpp"
#include "ui/popup_types.hpp"
#include "ui/settings_screen.hpp"
#include "ui/start_screen.hpp"
#include "ui/swipe_glow.hpp"
#include "ui/timer_widget.hpp"
#include "ui/tutorial_hand_script.hpp"
#include "ui/screen_shortcuts.hpp"
#include "ui/ui_canvas_script.hpp"

namespace roadvex::app {
using namespace Kelvaro::Roadvex;
using namespace roadvex::platform;

namespace {

// The palette of the interface.
namespace palette {
constexpr Color text = Color::white();
constexpr Color textDark = Color::hex(0x23304F);
constexpr Color coin = Color::hex(0xFFC93C);
constexpr Color play = Color::hex(0x3BB273);
constexpr Color playShadow = Color::hex(0x24804F);
constexpr Color blue = Color::hex(0x2E86DE);
constexpr Color blueShadow = Color::hex(0x1C5FA3);
constexpr Color orange = Color::hex(0xFF9F1C);
constexpr Color orangeShadow = Color::hex(0xC46F00);
constexpr Color red = Color::hex(0xE84855);
constexpr Color grey = Color::hex(0x8A94A6);
constexpr Color greyShadow = Color::hex(0x5F6878);
constexpr Color card = Color::hex(0xFFFFFF);
constexpr Color panel = Color::hex(0x1B2440, 0.72f);
constexpr Color backdrop = Color::hex(0x0B1020, 0.65f);
// A price the player cannot pay yet: light red on dark slate, readable but plainly not on offer.
constexpr Color cantBuy = Color::hex(0xFFC2C2);
constexpr Color cantBuyFace = Color::hex(0x4A5366);
constexpr Color cantBuyShadow = Color::hex(0x333A48);
constexpr Color switchOff = Color::hex(0x6B7487);
constexpr Color switchOffShadow = Color::hex(0x4A5366);
constexpr Color enemyHealth = Color::hex(0xE84855);
}  // namespace palette

// Both anchors are set to one point, so the size delta is the widget's real size and the position
// runs from that point to the pivot. With anchor {1, 1}, pivot {1, 1} and position {-40, -50}, the
// widget's top right corner lies 40 left of and 50 below the parent's.
UiRect* place(UiRect* r, Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
  r->setAnchors(anchor, anchor);
  r->setPivot(pivot);
  r->setAnchoredPosition(position);
  r->setSizeDelta(size);
  return r;
}

// Serves widgets that have a rectTransform() and returns the widget itself. The call inside passes
// a UiRect pointer, which picks the plain overload above.
template <class W>
W* place(W* w, Vec2 anchor, Vec2 position, Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
  place(w->rectTransform(), anchor, position, size, pivot);
  return w;
}

UiRect* stretched(const std::string& name, Transform& parent) {
  UiRect* r = Ui::createWidget(name, parent);
  r->stretchToParent();
  return r;
}

TextLabel* label(const std::string& name, Transform& parent, const std::string& text, float size,
                 Color color = palette::text, bool shadow = true) {
  TextLabel* l = Ui::createLabel(name, parent, text, size, color);
  l->shadow = shadow;
  l->wrap = false;
  // Plain text never takes the pointer from the steering drag or the buttons beneath it.
  l->raycastTarget = false;
  return l;
}

// Sprites whose names start with rounded_rect, and the pill, are drawn sliced so that their
// corners keep their shape at any size. rfind from position 0 can only match at the start, so
// rounded_rect_24 qualifies and circle does not.
Image* image(const std::string& name, Transform& parent, const std::string& sprite, Color color) {
  Image* i = Ui::createImage(name, parent, sprite, color);
  if (sprite.rfind("rounded_rect", 0) == 0 || sprite == "pill") i->type = ImageType::Sliced;
  return i;
}

// For pictures that lie on or near something tappable: they ignore the pointer, so taps reach what
// is beneath. Use image or card where a surface should stop taps.
Image* decoration(const std::string& name, Transform& parent, const std::string& sprite, Color color) {
  Image* i = image(name, parent, sprite, color);
  i->raycastTarget = false;
  return i;
}

// A chunky button: a darker shadow slab under the face, a soft highlight on the face's top half.
struct BigButton {
  // These are borrowed pointers into the widget tree. base is the image on the button's own
  // object, so tinting or resizing it acts on the button's face.
  Button* button;
  Image* base;
  Image* highlight;
  Image* shadow;
  TextLabel* text;
};

BigButton bigButton(const std::string& name, Transform& parent, const std::string& text, Color face, Color shadowColor,
                    Vec2 anchor, Vec2 position, Vec2 size, float fontSize = 72) {
  // Position and size belong to the holder, and the shadow and face both stretch to fill it. To
  // move the whole button, move the holder, not the button.
  UiRect* holder = place(Ui::createWidget(name + "Holder", parent), anchor, position, size);
  Image* shadow = decoration(name + "Shadow", holder->transform(), "rounded_rect", shadowColor);
  shadow->rectTransform()->stretchToParent();
  // Equal offsets at both corners slide the slab down by 14 without changing its size, so its
  // lower edge shows under the face.
  shadow->rectTransform()->setOffsetMin({0, -14});
  shadow->rectTransform()->setOffsetMax({0, -14});
  Button* b = Ui::createButton(name, holder->transform(), text, face, "rounded_rect");
  Image* base = b->object().getComponent<Image>();
  base->type = ImageType::Sliced;
  base->rectTransform()->stretchToParent();
  Image* highlight = decoration(name + "Highlight", b->transform(), "rounded_rect", Color{1, 1, 1, 0.18f});
  highlight->type = ImageType::Sliced;
  // Anchored to the upper half of the face and then shrunk by 24 in width and 12 in height: on a
  // 720 by 220 button it measures 696 by 98.
  highlight->rectTransform()->setAnchors({0, 0.5f}, {1, 1});
  highlight->rectTransform()->setSizeDelta({-24, -12});
  highlight->rectTransform()->setAnchoredPosition({0, -6});
  // The label was made before the highlight; draw it on top again.
  TextLabel* t = b->object().transform().children().front()->object().getComponent<TextLabel>();
  t->transform().setParent(nullptr, false);
  t->transform().setParent(&b->transform(), false);
  t->maxSize = fontSize;
  t->fontSize = fontSize;
  t->outlineWidth = 3;
  t->outlineColor = Color{0, 0, 0, 0.25f};
  return {b, base, highlight, shadow, t};
}

Button* roundIconButton(const std::string& name, Transform& parent, const std::string& sprite, Color face,
                        Vec2 anchor, Vec2 position, float diameter = 150) {
  Button* b = Ui::createButton(name, parent, "", face, "circle");
  place(b->object().getComponent<Image>(), anchor, position, {diameter, diameter});
  Image* icon = decoration(name + "Icon", b->transform(), sprite, Color::white());
  icon->preserveAspect = true;
  icon->rectTransform()->stretchToParent();
  // The icon is inset by a fifth of the diameter on every side, so a 150 button holds a 90 by 90
  // icon box.
  icon->rectTransform()->setOffsetMin({diameter * 0.2f, diameter * 0.2f});
  icon->rectTransform()->setOffsetMax({-diameter * 0.2f, -diameter * 0.2f});
  return b;
}

// A pill with a coin icon and an amount label.
TextLabel* coinPill(const std::string& name, Transform& parent, Vec2 anchor, Vec2 position, Vec2 pivot, float width = 360) {
  Image* pill = decoration(name, parent, "pill", palette::panel);
  place(pill, anchor, position, {width, 110}, pivot);
  Image* coin = decoration(name + "Coin", pill->transform(), "coin", Color::white());
  place(coin, {0, 0.5f}, {16, 0}, {86, 86}, {0, 0.5f});
  TextLabel* amount = label(name + "Amount", pill->transform(), "0", 64);
  // The coin starts at 16 and is 86 wide, so it ends at 102; the text box begins at 112 and leaves
  // 10 between them. The amount is aligned right and grows towards the coin.
  amount->rectTransform()->stretchToParent();
  amount->rectTransform()->setOffsetMin({112, 0});
  amount->rectTransform()->setOffsetMax({-24, 0});
  amount->alignment = TextAnchor::MiddleRight;
  return amount;
}

// Splits a screen into a root that carries the script and a container that holds the visible
// widgets. containerOut returns that container, which is where callers must add their contents.
// Screen has to offer showStates, container and fade.
template <class Screen>
Screen* screen(const std::string& name, Transform& parent, std::initializer_list<GameState> states,
               SceneObject** containerOut, Color backdrop = Color::clear()) {
  UiRect* root = stretched(name, parent);
  UiRect* container = stretched(name + "Container", root->transform());
  Screen* s = root->object().addComponent<Screen>();
  s->showStates.assign(states.begin(), states.end());
  s->container.reset(&container->object());
  // The fade is the container's first child, so the contents draw over it. It is made with image,
  // not decoration, and so is not set to let taps through to a screen beneath. The default clear
  // backdrop has alpha 0 and creates no fade.
  if (backdrop.a > 0) {
    Image* fade = image(name + "Fade", container->transform(), "white", backdrop);
    fade->rectTransform()->stretchToParent();
    s->fade.reset(fade);
  }
  *containerOut = &container->object();
  return s;
}

Image* card(const std::string& name, Transform& parent, Vec2 position, Vec2 size) {
  Image* c = image(name, parent, "rounded_rect", palette::card);
  place(c, {0.5f, 0.5f}, position, size);
  return c;
}

// The method is fixed at compile time and the target is kept as a raw pointer, so the target must
// live as long as the button. In this file the targets sit on the canvas or on the screen's root,
// both ancestors of the buttons they serve.
template <auto Method, class T>
void onClick(Button* b, T* target) {
  b->onClick += Delegate<void()>::bind<Method>(target);
}

// ---- start screen

UpgradeView* upgradeView(const std::string& title, const std::string& buttonName, Transform& parent, Vec2 position,
                         const std::string& iconSprite) {
  Image* box = card(title + "Upgrade", parent, position, {470, 560});
  auto* view = box->object().addComponent<UpgradeView>();
  Image* icon = decoration(title + "Icon", box->transform(), iconSprite, palette::orange);
  icon->preserveAspect = true;
  place(icon, {0.5f, 1}, {0, -40}, {130, 130}, {0.5f, 1});
  // The title serves as the starting text, the translation key and the English fallback all at
  // once, so changing the wording here also changes the key that is looked up.
  TextLabel* caption = Localize(label(title + "Title", box->transform(), title, 60, palette::textDark, false), title, title);
  place(caption, {0.5f, 1}, {0, -190}, {420, 70}, {0.5f, 1});
  TextLabel* levelCaption = Localize(label(title + "LevelCaption", box->transform(), "", 38, palette::grey, false), "UpgradeLevel", "Level");
  place(levelCaption, {0.5f, 1}, {-50, -270}, {180, 50}, {0.5f, 1});
  levelCaption->alignment = TextAnchor::MiddleRight;
  TextLabel* level = label(title + "Level", box->transform(), "0", 48, palette::textDark, false);
  place(level, {0.5f, 1}, {100, -266}, {100, 56}, {0.5f, 1});
  level->alignment = TextAnchor::MiddleLeft;

  BigButton buy = bigButton(buttonName, box->transform(), "", palette::play, palette::playShadow, {0.5f, 0}, {0, 110},
                            {400, 150}, 56);
  // The glint sweeps across the face while the upgrade is affordable.
  Image* glint = decoration(buttonName + "Glint", buy.button->transform(), "glow", Color{1, 1, 1, 0.55f});
  place(glint, {0.5f, 0.5f}, {-160, 0}, {90, 130});
  glint->transform().setLocalRotation(Quat::euler(0, 0, 20));
  auto* sweep = glint->object().addComponent<SwipeGlow>();
  // The face is 400 wide, so a glint centre moving between -160 and 160 stays 40 inside either
  // edge. The start equals the position the glint was placed at.
  sweep->startPosition = {-160, 0};
  sweep->endPosition = {160, 0};
  TextLabel* cost = buy.text;
  // The glint was added after the text and would sweep over it. Attaching the cost label again
  // makes it the last child, so the price stays on top and readable.
  cost->transform().setParent(nullptr, false);
  cost->transform().setParent(&buy.button->transform(), false);

  view->costLabel.reset(cost);
  view->levelLabel.reset(level);
  view->buyButton.reset(buy.button);
  view->iconTag = "<sprite name=\"coin\">";
  view->canBuyTextColor = palette::text;
  view->cantBuyTextColor = palette::cantBuy;
  // The colours are listed as face, highlight and shadow, the same order as the three images given
  // below. The affordable set repeats the colours that bigButton started with, so an affordable
  // button looks as it was built.
  view->canBuyButtonColors = {palette::play, Color{1, 1, 1, 0.18f}, palette::playShadow};
  view->cantBuyButtonColors = {palette::cantBuyFace, Color{1, 1, 1, 0.08f}, palette::cantBuyShadow};
  view->buttonBase.reset(buy.base);
  view->buttonHighlight.reset(buy.highlight);
  view->buttonShadow.reset(buy.shadow);
  view->swipeGlow.reset(glint);
  // A greyed button shows the cost colours, not the disabled tint.
  buy.button->colors.disabled = Color::white();
  return view;
}

void buildStartScreen(Transform& parent, ButtonMethods* methods) {
  SceneObject* c = nullptr;
  auto* s = screen<StartScreen>("StartScreen", parent, {GameState::MainMenu}, &c);
  Transform& t = c->transform();

  TextLabel* title = label("GameTitle", t, "ROADVEX", 150, palette::coin);
  place(title, {0.5f, 1}, {0, -300}, {1000, 190}, {0.5f, 1});
  title->outlineWidth = 6;
  title->outlineColor = Color::hex(0x7A3E00);
  TextLabel* subtitle = Localize(label("GameSubtitle", t, "", 40), "Tagline", "Ram the enemy before time runs out");
  place(subtitle, {0.5f, 1}, {0, -490}, {1000, 60}, {0.5f, 1});

  TextLabel* level = label("LevelLabel", t, "Level 1", 120);
  place(level, {0.5f, 0.5f}, {0, 330}, {900, 160});
  level->outlineWidth = 5;
  level->outlineColor = Color{0, 0, 0, 0.35f};

  TextLabel* coins = coinPill("CoinBalance", t, {1, 1}, {-40, -50}, {1, 1});
  coins->object().addComponent<CoinLabelScript>()->label.reset(coins);

  Button* settings = roundIconButton("SettingsButton", t, "gear", palette::blue, {0, 1}, {115, -105});
  onClick<&ButtonMethods::OnClickOpenSettings>(settings, methods);

  // Two cards of 470 centred at -252 and 252 leave 34 between them and take up 974 of the panel's
  // 1000.
  UiRect* panelRect = place(Ui::createWidget("UpgradePanel", t), {0.5f, 0.5f}, {0, -210}, {1000, 560});
  auto* panel = panelRect->object().addComponent<UpgradePanel>();
  UpgradeView* speed = upgradeView("Speed", "BuySpeedButton", panelRect->transform(), {-252, 0}, "arrow");
  UpgradeView* damage = upgradeView("Damage", "BuyDamageButton", panelRect->transform(), {252, 0}, "star");
  panel->speedUpgradeView.reset(speed);
  panel->damageUpgradeView.reset(damage);
  // Purchases go to the start screen's own script, while the buttons that change the game state go
  // to ButtonMethods. Both buy buttons are read back from the views, so upgradeView must have set
  // them.
  onClick<&StartScreen::OnClickBuySpeedUpgrade>(speed->buyButton.get(), s);
  onClick<&StartScreen::OnClickBuyDamageUpgrade>(damage->buyButton.get(), s);

  BigButton play = bigButton("StartButton", t, "", palette::play, palette::playShadow, {0.5f, 0}, {0, 300}, {720, 220}, 96);
  Localize(play.text, "Play", "Play");
  onClick<&ButtonMethods::OnClickStartLevel>(play.button, methods);
  play.button->object().addComponent<WidgetAnimator>();
  play.button->object().addComponent<DynamicButtonAnimator>();

  s->upgradePanel.reset(panel);
  s->coinLabel.reset(coins);
  s->levelLabel.reset(level);
}

// ---- game screen

// The enemy's health under the timer; a star pops up from its end on every hit.
void enemyHealthBar(Transform& parent) {
  // The track is 620 by 76 and the fill is inset by 30 and 16 on each side, so a full bar measures
  // 560 by 44. As a horizontally filled image it shows that share of its width: half health shows
  // 280.
  Image* track = decoration("EnemyHealth", parent, "pill", palette::panel);
  place(track, {0.5f, 1}, {0, -225}, {620, 76}, {0.5f, 1});
  Image* fill = decoration("EnemyHealthFill", track->transform(), "white", palette::enemyHealth);
  fill->type = ImageType::Filled;
  fill->fillMethod = FillMethod::Horizontal;
  fill->rectTransform()->stretchToParent();
  fill->rectTransform()->setOffsetMin({30, 16});
  fill->rectTransform()->setOffsetMax({-30, -16});
  TextLabel* caption = Localize(label("EnemyHealthCaption", track->transform(), "", 34), "Enemy", "Enemy");
  caption->rectTransform()->stretchToParent();
  caption->outlineWidth = 3;
  caption->outlineColor = Color{0, 0, 0, 0.45f};

  // An empty holder of zero size marks the spot 10 inside the track's right end. The star rests at
  // zero within it, so any offset given to the star is measured from the end of the bar.
  UiRect* popAnchor = place(Ui::createWidget("EnemyHitAnchor", track->transform()), {1, 0.5f}, {-10, 0}, {0, 0});
  Image* pop = decoration("EnemyHit", popAnchor->transform(), "star", palette::coin);
  place(pop, {0.5f, 0.5f}, {0, 0}, {96, 96});
  auto* popGroup = pop->object().addComponent<CanvasGroup>();
  popGroup->blocksRaycasts = false;

  auto* bar = track->object().addComponent<DamageScript>();
  bar->fillImage.reset(fill);
  bar->bg.reset(pop->rectTransform());
  bar->canvas.reset(popGroup);
  // The feed sits on the same object as the bar script it drives, so both are active only while
  // the game screen's container is.
  track->object().addComponent<EnemyHealthFeed>()->bar.reset(bar);
}

void buildGameScreen(Transform& parent, ButtonMethods* methods, TutorialHandScript* hand) {
  SceneObject* c = nullptr;
  auto* s = screen<GameScreen>("GameScreen", parent, {GameState::Playing}, &c);
  Transform& t = c->transform();

  // Speed lines along the screen edges; the player's car sets their alpha with its speed.
  UiRect* lines = stretched("SpeedLines", t);
  auto* group = lines->object().addComponent<CanvasGroup>();
  // The lines start invisible and must not take the pointer, since they lie across the area used
  // for steering.
  group->alpha = 0;
  group->blocksRaycasts = false;
  // Even lines hang on the left edge and odd ones on the right, each 20 in from its edge. Heights
  // rise in steps of 150 from 220 to 1570, and the widths cycle through 200, 240 and 280, so
  // neighbouring lines differ.
  for (int i = 0; i < 10; ++i) {
    const bool left = i % 2 == 0;
    const float y = 220.0f + 150.0f * static_cast<float>(i);
    Image* line = decoration("SpeedLine" + std::to_string(i), lines->transform(), "pill", Color{1, 1, 1, 0.55f});
    place(line, {left ? 0.0f : 1.0f, 0}, {left ? 20.0f : -20.0f, y}, {200.0f + 40.0f * static_cast<float>(i % 3), 14},
          {left ? 0.0f : 1.0f, 0.5f});
  }

  // Created after the speed lines and before the timer and labels, so it draws between the two
  // groups.
  UiRect* overlay = stretched("Overlay", t);

  Image* timerPill = decoration("TimerPill", t, "pill", palette::panel);
  place(timerPill, {0.5f, 1}, {0, -40}, {360, 160}, {0.5f, 1});
  auto* timer = timerPill->object().addComponent<TimerWidget>();
  TextLabel* timerLabel = label("TimerLabel", timerPill->transform(), "60.0", 110);
  timerLabel->rectTransform()->stretchToParent();
  timerLabel->outlineWidth = 4;
  timer->timerLabel.reset(timerLabel);

  enemyHealthBar(t);

  TextLabel* level = label("GameLevelLabel", t, "Level 1", 96);
  place(level, {0.5f, 1}, {0, -320}, {900, 130}, {0.5f, 1});
  level->outlineWidth = 5;

  TextLabel* collected = coinPill("CollectedCoins", t, {1, 1}, {-40, -65}, {1, 1}, 280);
  auto* collectedScript = collected->object().addComponent<CollectedCoinLabelScript>();
  collectedScript->label.reset(collected);

  Button* home = roundIconButton("HomeButton", t, "arrow", palette::blue, {0, 1}, {110, -125}, 140);
  // Turns the arrow half way round for the way back. The icon is the last child because
  // roundIconButton adds it after the button's own label.
  home->object().transform().children().back()->setLocalRotation(Quat::euler(0, 0, 180));
  onClick<&ButtonMethods::OnClickLoadMainMenu>(home, methods);

  TextLabel* tap = Localize(label("SteerHint", t, "", 44), "DragToSteer", "Drag to steer");
  place(tap, {0.5f, 0}, {0, 140}, {900, 70});

  s->overlay.reset(&overlay->object());
  // The canvas is found by walking up the parents, so the screen must already hang under it when
  // this runs.
  s->canvas.reset(t.object().getComponentInParent<Canvas>());
  s->levelLabel.reset(level);
  s->tapLabel.reset(tap);
  s->coinsLabel.reset(collected);
  s->homeButton.reset(home);
  s->tutorialHand.reset(hand);
  s->timerWidget.reset(timer);
  s->SpeedLineCanvasGroup.reset(group);
}

// ---- end screens

TextLabel* rewardRow(const std::string& name, Transform& parent, const std::string& key, const std::string& caption, float y,
                     float size) {
  // The columns follow from the size. The caption ends at x = -40 and the coin's left edge is at
  // -20; at size 72 the coin reaches 52 and the amount begins at 72. Its width of 440 - size makes
  // every amount box end at 440, just inside a card whose half width is 460.
  TextLabel* left = Localize(label(name + "Caption", parent, "", size * 0.6f, palette::textDark, false), key, caption);
  place(left, {0.5f, 0.5f}, {-40, y}, {400, size + 20}, {1, 0.5f});
  left->alignment = TextAnchor::MiddleRight;
  Image* coin = decoration(name + "Coin", parent, "coin", Color::white());
  place(coin, {0.5f, 0.5f}, {-20 + size * 0.5f, y}, {size, size});
  TextLabel* amount = label(name, parent, "0", size, palette::orange, false);
  place(amount, {0.5f, 0.5f}, {size, y}, {440 - size, size + 20}, {0, 0.5f});
  amount->alignment = TextAnchor::MiddleLeft;
  amount->outlineWidth = 2;
  amount->outlineColor = Color::hex(0x7A3E00, 0.6f);
  return amount;
}

void buildLevelCompletedScreen(Transform& parent, ButtonMethods* methods) {
  SceneObject* c = nullptr;
  auto* s = screen<LevelCompletedScreen>("LevelCompletedScreen", parent, {GameState::LevelCompleted}, &c,
                                         palette::backdrop);
  Image* box = card("CompletedCard", c->transform(), {0, 80}, {920, 1080});
  auto* animator = box->object().addComponent<WidgetAnimator>();
  Transform& t = box->transform();
  Image* ribbon = decoration("CompletedRibbon", t, "rounded_rect", palette::play);
  ribbon->type = ImageType::Sliced;
  place(ribbon, {0.5f, 1}, {0, 60}, {820, 180}, {0.5f, 1});
  TextLabel* title = Localize(label("CompletedTitle", ribbon->transform(), "", 76), "LevelCompleted", "Level completed");
  title->rectTransform()->stretchToParent();
  for (int i = 0; i < 3; ++i) {
    Image* star = decoration("CompletedStar" + std::to_string(i), t, "star", palette::coin);
    // The stars stand at x = -190, 0 and 190; the middle one is 190 across instead of 150 and sits
    // 30 higher.
    place(star, {0.5f, 1}, {(i - 1) * 190.0f, i == 1 ? -170.0f : -200.0f}, {i == 1 ? 190.0f : 150.0f, i == 1 ? 190.0f : 150.0f}, {0.5f, 1});
  }
  TextLabel* base = rewardRow("LevelRewardAmount", t, "LevelReward", "Level reward", 80, 72);
  TextLabel* bonus = rewardRow("TimeBonusAmount", t, "TimeBonus", "Time bonus", -30, 72);
  Image* rule = decoration("RewardRule", t, "white", Color::hex(0xD5DAE3));
  place(rule, {0.5f, 0.5f}, {0, -100}, {760, 6});
  TextLabel* total = rewardRow("TotalRewardAmount", t, "Total", "Total", -180, 88);
  BigButton next = bigButton("NextLevelButton", t, "", palette::play, palette::playShadow, {0.5f, 0}, {0, 150}, {640, 190}, 80);
  Localize(next.text, "NextLevel", "Next level");
  // The retry button of the failed screen calls this same method, so the button itself does not
  // say which level comes next.
  onClick<&ButtonMethods::OnClickSetupLevel>(next.button, methods);
  TextLabel* tap = Localize(label("TapToContinue", c->transform(), "", 48), "TapToContinue", "Tap to continue");
  place(tap, {0.5f, 0}, {0, 260}, {900, 80});

  // The tap hint is handed over as a whole object, not as a label, unlike the amounts below it.
  s->tapLabel.reset(&tap->object());
  s->collectedMoneyAmountLabel.reset(base);
  s->timeMultiplierLabel.reset(bonus);
  s->totalRewardAmountLabel.reset(total);
  s->animator.reset(animator);
  // The panel gets both the screen's root and its container, and is added last, so what it places
  // in the container draws over the card.
  buildLeaderboardPanel(s->object().transform(), c->transform());
}

void buildLevelFailedScreen(Transform& parent, ButtonMethods* methods) {
  SceneObject* c = nullptr;
  auto* s = screen<LevelFailedScreen>("LevelFailedScreen", parent, {GameState::LevelFailed}, &c, palette::backdrop);
  Image* box = card("FailedCard", c->transform(), {0, 60}, {920, 820});
  auto* animator = box->object().addComponent<WidgetAnimator>();
  animator->addAnimation(LevelFailedScreen::LevelFailed, WidgetAnimation{0.45f, false, true,
      [](const WidgetPose& rest, float t) {
        WidgetPose p = rest;
        // The card grows from 0.6 of its rest scale to its full size. The back ease passes 1
        // before it settles, so the card swells slightly beyond full size first. Multiplying the
        // rest scale makes the animation end at whatever scale the layout gave.
        const float grow = 0.6f + 0.4f * Ease::outBack(t);
        p.scale = rest.scale * grow;
        return p;
      }});
  Transform& t = box->transform();
  Image* ribbon = decoration("FailedRibbon", t, "rounded_rect", palette::red);
  ribbon->type = ImageType::Sliced;
  place(ribbon, {0.5f, 1}, {0, 60}, {820, 180}, {0.5f, 1});
  TextLabel* title = Localize(label("FailedTitle", ribbon->transform(), "", 76), "LevelFailed", "Level failed");
  title->rectTransform()->stretchToParent();
  Image* icon = decoration("FailedIcon", t, "cross", palette::red);
  place(icon, {0.5f, 1}, {0, -170}, {170, 170}, {0.5f, 1});
  TextLabel* reward = rewardRow("FailedRewardAmount", t, "Reward", "Reward", -40, 96);
  BigButton retry = bigButton("RetryButton", t, "", palette::orange, palette::orangeShadow, {0.5f, 0}, {0, 150}, {640, 190}, 80);
  Localize(retry.text, "TryAgain", "Try again");
  onClick<&ButtonMethods::OnClickSetupLevel>(retry.button, methods);

  s->rewardAmountLabel.reset(reward);
  s->animator.reset(animator);
}

// ---- settings

Button* settingsRow(const std::string& name, Transform& parent, float y, Image** icon, TextLabel** text,
                    SettingsScreen::SwitchFace* face) {
  BigButton row = bigButton(name, parent, "", palette::blue, palette::blueShadow, {0.5f, 1}, {0, y}, {720, 160}, 60);
  // bigButton returns the button, not its holder, so the holder is fetched as the button's parent.
  // With the pivot at the top, y is the row's upper edge: rows at -190, -390 and -590 with a
  // height of 160 leave gaps of 40.
  UiRect* holder = row.button->transform().parent()->object().getComponent<UiRect>();
  holder->setPivot({0.5f, 1});
  Image* badge = decoration(name + "Badge", row.button->transform(), "circle", Color{1, 1, 1, 0.25f});
  place(badge, {0, 0.5f}, {30, 0}, {110, 110}, {0, 0.5f});
  *icon = decoration(name + "Icon", badge->transform(), "check", Color::white());
  (*icon)->rectTransform()->stretchToParent();
  (*icon)->rectTransform()->setOffsetMin({22, 22});
  (*icon)->rectTransform()->setOffsetMax({-22, -22});
  *text = row.text;
  row.text->wrap = false;
  face->face.reset(row.base);
  face->shadow.reset(row.shadow);
  // The badge starts at 30 and is 110 wide, so it ends at 140; the left inset of 160 keeps the
  // text 20 clear of it.
  row.text->rectTransform()->setOffsetMin({160, 12});
  row.text->alignment = TextAnchor::MiddleLeft;
  return row.button;
}

void buildSettingsScreen(Transform& parent, ButtonMethods* methods) {
  SceneObject* c = nullptr;
  auto* s = screen<SettingsScreen>("SettingsScreen", parent, {GameState::Settings}, &c, palette::backdrop);
  Image* box = card("SettingsCard", c->transform(), {0, 40}, {900, 1040});
  Transform& t = box->transform();
  Image* ribbon = decoration("SettingsRibbon", t, "rounded_rect", palette::blue);
  ribbon->type = ImageType::Sliced;
  place(ribbon, {0.5f, 1}, {0, 60}, {800, 170}, {0.5f, 1});
  TextLabel* title = Localize(label("SettingsTitle", ribbon->transform(), "", 76), "Settings", "Settings");
  title->rectTransform()->stretchToParent();

  // Both variables are reused as outputs of each settingsRow call. The icon and label must be
  // stored in the screen before the next call overwrites them.
  Image* icon = nullptr;
  TextLabel* text = nullptr;
  Button* sound = settingsRow("SoundButton", t, -190, &icon, &text, &s->soundFace);
  s->soundIcon.reset(icon);
  s->soundLabel.reset(text);
  Button* music = settingsRow("MusicButton", t, -390, &icon, &text, &s->musicFace);
  s->musicIcon.reset(icon);
  s->musicLabel.reset(text);
  Button* vibrate = settingsRow("VibrateButton", t, -590, &icon, &text, &s->vibrateFace);
  s->vibrateIcon.reset(icon);
  s->vibrateLabel.reset(text);
  onClick<&SettingsScreen::SoundButtonTapped>(sound, s);
  onClick<&SettingsScreen::MusicButtonTapped>(music, s);
  onClick<&SettingsScreen::VibrateButtonTapped>(vibrate, s);

  Button* admin = Ui::createButton("AdminButton", t, "", palette::grey, "pill");
  Localize(admin->object().getComponentInChildren<TextLabel>(), "Admin", "Admin");
  place(admin->object().getComponent<Image>(), {0.5f, 0}, {0, 190}, {300, 100});
  admin->object().getComponent<Image>()->type = ImageType::Sliced;
  onClick<&SettingsScreen::AdminButtonTapped>(admin, s);
  s->adminButton.reset(&admin->object());

  TextLabel* version = label("VersionLabel", t, "", 36, palette::grey, false);
  place(version, {0.5f, 0}, {0, 70}, {800, 60});
  s->versionLabel.reset(version);

  Button* close = roundIconButton("CloseSettingsButton", t, "cross", palette::red, {1, 1}, {-10, -10}, 140);
  onClick<&ButtonMethods::OnClickCloseSettings>(close, methods);
}

void buildTitleLoadingScreen(Transform& parent) {
  SceneObject* c = nullptr;
  // This screen is given no game states, and its script is not needed further here, so the return
  // value is dropped.
  screen<TitleLoadingScreen>("TitleLoadingScreen", parent, {}, &c, Color::hex(0x1B2440));
  TextLabel* title = label("LoadingTitle", c->transform(), "ROADVEX", 150, palette::coin);
  place(title, {0.5f, 0.5f}, {0, 80}, {1000, 200});
  TextLabel* loading = Localize(label("LoadingText", c->transform(), "", 48), "Loading", "Loading...");
  place(loading, {0.5f, 0.5f}, {0, -80}, {800, 80});
}

TutorialHandScript* buildTutorialHand(Transform& parent) {
  UiRect* root = stretched("TutorialHand", parent);
  auto* hand = root->object().addComponent<TutorialHandScript>();
  Image* picture = decoration("Hand", root->transform(), "hand", Color::white());
  picture->preserveAspect = true;
  // The pivot is off centre, so the hand's position refers to a point 66 from the left and 198
  // from the bottom of the 220 square. Changing the pivot shifts the picture against every
  // position set through handTRN.
  place(picture, {0.5f, 0.5f}, {0, 0}, {220, 220}, {0.3f, 0.9f});
  hand->handTRN.reset(picture->rectTransform());
  hand->hand.reset(picture);
  return hand;
}

void buildPopupManager(Engine& engine) {
  // Both registrations must come before the loop below, which instantiates popup templates by
  // path.
  PopupCanvas::RegisterTemplate();
  RegisterPopupTemplates();
  SceneObject* managers = engine.findObject("Managers");
  SceneObject* holder = engine.createObject("PopupManager", managers ? &managers->transform() : nullptr);
  auto* manager = holder->addComponent<PopupManager>();
  // Inactive prototypes: their components wake only in the copies made under the popup canvas.
  SceneObject* prototypes = engine.createObject("PopupTemplates", &holder->transform());
  // Must happen before the templates are instantiated under it; under an active parent their
  // components would wake as soon as they are made.
  prototypes->setActive(false);
  // A path that yields no object, or an object without a PopupBase, is skipped, and the manager
  // then simply lacks that popup.
  for (const char* path : {NewAreaPopup::kTemplatePath, PurchaseConfirmPopup::kTemplatePath})
    if (SceneObject* p = Resources::instantiate(path, &prototypes->transform()))
      if (PopupBase* popup = p->getComponent<PopupBase>()) manager->popups.emplace_back(popup);
}

// Searches depth first and returns the first match in child order; the root itself is not tested.
// An object with the right name but no Button does not end the search, which goes on into its
// children.
Button* findButton(Transform& root, const std::string& name) {
  for (Transform* c : root.children()) {
    if (c->object().name() == name)
      if (Button* b = c->object().getComponent<Button>()) return b;
    if (Button* b = findButton(*c, name)) return b;
  }
  return nullptr;
}

// Enter, Space and the controller's A press the main buttons; Escape and B the back buttons.
void bindScreenShortcuts(Canvas& canvas) {
  auto* shortcuts = canvas.object().addComponent<ScreenShortcuts>();
  // The names must match those given to the button builders: a name that is not found is left out
  // silently, and its shortcut then does nothing. The search has to go deep, since bigButton puts
  // its button inside a holder with a different name.
  for (const char* name : {"StartButton", "NextLevelButton", "RetryButton"})
    if (Button* b = findButton(canvas.transform(), name)) shortcuts->mainButtons.emplace_back(b);
  for (const char* name : {"HomeButton", "CloseSettingsButton"})
    if (Button* b = findButton(canvas.transform(), name)) shortcuts->backButtons.emplace_back(b);
}

}  // namespace

void buildGameInterface(Engine& engine) {
  Engine::ConstructionScope scope(engine);
  // Positions and sizes in the builders are in units of this 1080 by 1920 layout.
  Canvas* canvas = Ui::createCanvas(engine, "InterfaceCanvas", {1080, 1920}, 0, 0);
  // Any window shape: the portrait layout always fits, edge widgets follow the window's edges.
  canvas->screenMatch = CanvasScreenMatch::Expand;
  canvas->object().addComponent<UICanvasScript>();
  auto* methods = canvas->object().addComponent<ButtonMethods>();
  UiRect* safe = stretched("SafeArea", canvas->transform());
  safe->object().addComponent<SafeZone>();
  Transform& root = safe->transform();

  // As the first child of the safe area, the loading screen lies beneath the screens and the hand.
  buildTitleLoadingScreen(root);
  UiRect* screens = stretched("Screens", root);
  TutorialHandScript* hand = nullptr;
  {
    // The hand draws above every screen; the screens are built first so they sit below it.
    buildStartScreen(screens->transform(), methods);
    // Built before the game screen, which needs the pointer, yet it still draws above that screen:
    // its parent is the safe area, where it comes after the whole Screens group.
    hand = buildTutorialHand(root);
    buildGameScreen(screens->transform(), methods, hand);
    buildLevelCompletedScreen(screens->transform(), methods);
    buildLevelFailedScreen(screens->transform(), methods);
    buildSettingsScreen(screens->transform(), methods);
  }
  // Added to the safe area after the hand, so whatever it shows draws over the hand and the
  // screens.
  buildLeaderboardExampleScreen(root);
  buildPopupManager(engine);
  // Has to run after the screens are built, because it looks the buttons up by name in the tree.
  bindScreenShortcuts(*canvas);
}

}  // namespace roadvex::app
