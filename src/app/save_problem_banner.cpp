/*
 * Builds a red strip with a label on a canvas of its own and keeps its text and visibility in step
 * with SaveStatus. Create makes the widgets first and then attaches the component to the canvas
 * object; after that the Changed event drives Refresh for as long as the component is enabled.
 */
#include "app/save_problem_banner.hpp"

#include "platform/core/delegate.hpp"
#include "platform/core/save_status.hpp"
#include "platform/core/scene_object.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/text_label.hpp"
#include "platform/ui/ui.hpp"
#include "platform/ui/ui_rect.hpp"

namespace roadvex::app {
using namespace roadvex::platform;

namespace {
Delegate<void()> refreshDelegate(SaveProblemBanner* b) { return Delegate<void()>::bind<&SaveProblemBanner::Refresh>(b); }
}  // namespace

SaveProblemBanner& SaveProblemBanner::Create(Engine& engine) {
  Engine::ConstructionScope scope(engine);
  Canvas* canvas = Ui::createCanvas(engine, "SaveProblem", {1080, 1920}, 0.5f, 900);
  engine.keepAcrossSceneLoads(&canvas->object());
  Image* strip = Ui::createImage("SaveProblemStrip", canvas->transform(), "white", Color{0.55f, 0.08f, 0.08f, 0.92f});
  UiRect* r = strip->rectTransform();
  r->setAnchors({0, 1}, {1, 1});
  r->setPivot({0.5f, 1});
  r->setSizeDelta({0, 150});
  r->setAnchoredPosition({0, 0});
  TextLabel* text = Ui::createLabel("SaveProblemText", strip->transform(), "", 30);
  text->rectTransform()->stretchToParent();
  text->rectTransform()->setOffsetMin({30, 10});
  text->rectTransform()->setOffsetMax({-30, -10});
  auto* banner = canvas->object().addComponent<SaveProblemBanner>();
  banner->strip_ = &strip->object();
  banner->text_ = text;
  // Needed once by hand: a problem reported earlier has already raised its event, and Refresh
  // returns early until strip_ and text_ are set.
  banner->Refresh();
  return *banner;
}

void SaveProblemBanner::onEnable() { SaveStatus::Changed += refreshDelegate(this); }

void SaveProblemBanner::onDisable() { SaveStatus::Changed -= refreshDelegate(this); }

void SaveProblemBanner::Refresh() {
  if (!strip_ || !text_) return;
  const std::string problem = SaveStatus::problem();
  // Only the strip is switched off. The component sits on the canvas object above it, so hiding
  // the strip leaves the subscription alone.
  strip_->setActive(!problem.empty());
  if (!problem.empty()) text_->setText(problem);
}

}  // namespace roadvex::app
