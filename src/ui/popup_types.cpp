/*
 * Fills two popups with their texts and builds their widget trees in code. Registration hands one
 * builder per popup to the resource system under the popup's template path. A builder makes the
 * common frame, adds the popup component to its root and points the component's references at the
 * new widgets; Init then writes the texts from the parameters. The purchase popup also attaches
 * its own button handlers and runs the caller's action once confirmed.
 */
#include "ui/popup_types.hpp"

#include "platform/core/delegate.hpp"
#include "platform/core/engine.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui.hpp"
#include "ui/localized_text.hpp"

namespace Kelvaro::Roadvex {
using namespace roadvex::platform;

void NewAreaPopup::Init() {
  if (CanvasGroup* g = canvasGroup.get()) g->alpha = 0;
  // An index outside worldSprites leaves the image with the sprite it already has. The sign is
  // tested first because a negative value cast to size_t would turn into a huge one.
  const int index = parameters.worldIndex;
  if (Image* img = worldImage.get())
    if (index >= 0 && static_cast<std::size_t>(index) < worldSprites.size()) img->setSprite(worldSprites[index]);
  if (TextLabel* l = areaTitleLabel.get()) l->setText(UpperCase(parameters.areaName));
  if (TextLabel* l = titleLabel.get()) l->setText(UpperCase(LocalizedValue("NewAreaUnlocked", "New Area Unlocked")));
  if (TextLabel* l = buttonLabel.get()) l->setText(UpperCase(LocalizedValue("Continue", "Continue")));
  if (WidgetAnimator* a = animator.get()) a->setTrigger("Bounce");
}

void PurchaseConfirmPopup::onCreate() {
  PopupBase::onCreate();
  // The base class may already have destroyed this popup; wired_ then stays false and onDestroy
  // has no handlers to remove.
  if (isDestroyed()) return;
  if (Button* b = cancelButton.get()) b->onClick += Delegate<void()>::bind<&PurchaseConfirmPopup::OnCancelClicked>(this);
  if (Button* b = purchaseButton.get()) b->onClick += Delegate<void()>::bind<&PurchaseConfirmPopup::OnPurchaseClicked>(this);
  wired_ = true;
}

void PurchaseConfirmPopup::onDestroy() {
  if (wired_) {
    if (Button* b = cancelButton.get()) b->onClick -= Delegate<void()>::bind<&PurchaseConfirmPopup::OnCancelClicked>(this);
    if (Button* b = purchaseButton.get()) b->onClick -= Delegate<void()>::bind<&PurchaseConfirmPopup::OnPurchaseClicked>(this);
  }
  wired_ = false;
  // Releases whatever the caller's action has captured.
  parameters.OnPurchaseAction = nullptr;
}

void PurchaseConfirmPopup::Init() {
  if (TextLabel* l = titleLabel.get()) l->setText(parameters.TitleMessage);
  if (TextLabel* l = bodyLabel.get()) l->setText(parameters.BodyMessage);
  if (TextLabel* l = cashLabel.get()) l->setText(parameters.CashCostMessage);
}

void PurchaseConfirmPopup::OnPurchaseClicked() {
  // Keep the action: closing may destroy the popup and clear its parameters.
  std::function<void()> action = parameters.OnPurchaseAction;
  Hide();
  // Runs from the local copy, and no member is touched after Hide, since the popup may be gone by
  // now.
  if (action) action();
}

namespace {

constexpr Color kCard = Color::hex(0xFFFFFF, 0.98f);
constexpr Color kText = Color::hex(0x23304F);

// Plain pointers, used only while a builder runs; the popup component keeps what it needs as
// references.
struct PopupFrame {
  SceneObject* root;
  Transform* body;
  Image* backdrop;
  CanvasGroup* group;
};

// A popup root stretched over the canvas: a dimmed backdrop and a centred card inside a container.
PopupFrame frame(const std::string& name, Transform* parent, Vec2 cardSize) {
  Engine& engine = Engine::current();
  SceneObject* root = engine.createObject(name, parent);
  root->addComponent<UiRect>()->stretchToParent();
  auto* group = root->addComponent<CanvasGroup>();
  // Backdrop and card are siblings under this container. Both builders rely on that when they take
  // the card's parent as the popup's container.
  UiRect* container = Ui::createWidget(name + "Container", root->transform());
  container->stretchToParent();
  Image* backdrop = Ui::createImage(name + "Backdrop", container->transform(), "white", Color::hex(0x0B1020, 0.6f));
  backdrop->rectTransform()->stretchToParent();
  Image* card = Ui::createImage(name + "Card", container->transform(), "rounded_rect", kCard);
  card->type = ImageType::Sliced;
  card->rectTransform()->setSizeDelta(cardSize);
  return {root, &card->transform(), backdrop, group};
}

// Anchor and pivot sit at the top centre, so y is the offset from the card's top edge, negative
// going down. The box is 1.6 times the font size high: size 72 gives 115.2. Its width of 760
// leaves 50 on each side of an 860 card.
TextLabel* text(const std::string& name, Transform& parent, float size, float y, Color color = kText) {
  TextLabel* l = Ui::createLabel(name, parent, "", size, color);
  l->raycastTarget = false;
  l->rectTransform()->setAnchors({0.5f, 1}, {0.5f, 1});
  l->rectTransform()->setPivot({0.5f, 1});
  l->rectTransform()->setAnchoredPosition({0, y});
  l->rectTransform()->setSizeDelta({760, size * 1.6f});
  return l;
}

SceneObject* buildNewAreaPopup(Engine&, Transform* parent) {
  PopupFrame f = frame("NewAreaPopup", parent, {860, 900});
  auto* popup = f.root->addComponent<NewAreaPopup>();
  // The same path the builder is registered under, so the popup can be matched to its template.
  popup->templatePath = NewAreaPopup::kTemplatePath;
  popup->container.reset(&f.body->parent()->object());
  popup->fade.reset(f.backdrop);
  popup->canvasGroup.reset(f.group);
  popup->animator.reset(f.body->object().addComponent<WidgetAnimator>());
  popup->titleLabel.reset(text("NewAreaTitle", *f.body, 64, -50));
  popup->areaTitleLabel.reset(text("NewAreaName", *f.body, 84, -150, Color::hex(0xFF9F1C)));
  Image* world = Ui::createImage("NewAreaImage", *f.body, "star", Color::hex(0xFFC93C));
  world->preserveAspect = true;
  world->rectTransform()->setSizeDelta({320, 320});
  world->rectTransform()->setAnchoredPosition({0, -20});
  popup->worldImage.reset(world);
  // The order matters, as worldIndex picks from this list: 0 is the star, 1 the heart and 2 the
  // coin.
  popup->worldSprites = {"star", "heart", "coin"};
  Button* go = Ui::createButton("NewAreaContinueButton", *f.body, "", Color::hex(0x3BB273));
  go->object().getComponent<UiRect>()->setAnchors({0.5f, 0}, {0.5f, 0});
  go->object().getComponent<UiRect>()->setAnchoredPosition({0, 140});
  // Takes the button's first child as its label, so that child has to exist and carry the
  // TextLabel.
  popup->buttonLabel.reset(go->transform().children().front()->object().getComponent<TextLabel>());
  // Attached here by the builder, whereas the purchase popup attaches its handlers in onCreate.
  go->onClick += Delegate<void()>::bind<&NewAreaPopup::OnClickContinue>(popup);
  return f.root;
}

SceneObject* buildPurchaseConfirmPopup(Engine&, Transform* parent) {
  PopupFrame f = frame("PurchaseConfirmPopup", parent, {860, 760});
  auto* popup = f.root->addComponent<PurchaseConfirmPopup>();
  popup->templatePath = PurchaseConfirmPopup::kTemplatePath;
  popup->container.reset(&f.body->parent()->object());
  popup->canvasGroup.reset(f.group);
  // This popup is given no fade image, so the backdrop's dimming is set directly.
  f.backdrop->color.a = 0.6f;
  popup->titleLabel.reset(text("PurchaseTitle", *f.body, 68, -50));
  TextLabel* body = text("PurchaseBody", *f.body, 44, -160);
  body->wrap = true;
  // Room for wrapped lines: from -160 the box reaches down to -360, 20 above the cost label at
  // -380.
  body->rectTransform()->setSizeDelta({760, 200});
  popup->bodyLabel.reset(body);
  popup->cashLabel.reset(text("PurchaseCost", *f.body, 72, -380, Color::hex(0xFF9F1C)));
  Button* cancel = Ui::createButton("PurchaseCancelButton", *f.body, "NO", Color::hex(0xE84855));
  cancel->object().getComponent<UiRect>()->setAnchors({0.5f, 0}, {0.5f, 0});
  cancel->object().getComponent<UiRect>()->setSizeDelta({340, 150});
  // With centred pivots, the two 340-wide buttons at -190 and 190 each cover 20 to 360 from the
  // middle, which leaves a gap of 40 between them and 70 to the card's edges.
  cancel->object().getComponent<UiRect>()->setAnchoredPosition({-190, 120});
  Button* buy = Ui::createButton("PurchaseConfirmButton", *f.body, "YES", Color::hex(0x3BB273));
  buy->object().getComponent<UiRect>()->setAnchors({0.5f, 0}, {0.5f, 0});
  buy->object().getComponent<UiRect>()->setSizeDelta({340, 150});
  buy->object().getComponent<UiRect>()->setAnchoredPosition({190, 120});
  // Upper-casing is on by default, so the label still reads "NO" until a translation replaces it.
  Localize(cancel->object().getComponentInChildren<TextLabel>(), "No", "No");
  Localize(buy->object().getComponentInChildren<TextLabel>(), "Yes", "Yes");
  // onCreate attaches the click handlers through these two references, so they have to be filled
  // before it runs.
  popup->cancelButton.reset(cancel);
  popup->purchaseButton.reset(buy);
  return f.root;
}

}  // namespace

// Has to run before either popup is requested by its path. Nothing is built here; only the builder
// functions are handed over.
void RegisterPopupTemplates() {
  Resources::registerTemplate(NewAreaPopup::kTemplatePath, buildNewAreaPopup);
  Resources::registerTemplate(PurchaseConfirmPopup::kTemplatePath, buildPurchaseConfirmPopup);
}

}  // namespace Kelvaro::Roadvex
