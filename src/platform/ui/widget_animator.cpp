/*
 * Plays short named animations on a widget by computing a whole pose from the rest pose and a
 * progress between 0 and 1, then writing it to the object. setTrigger picks the animation and
 * shows its first frame, onUpdate advances the clock, and both go through apply. Poses derive from
 * the rest pose and not from the previous frame, so errors cannot pile up and an interrupted
 * animation leaves no trace in the next.
 */
#include "platform/ui/widget_animator.hpp"

#include "platform/core/scene_object.hpp"
#include "platform/core/time.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/tween.hpp"
#include "platform/ui/ui_rect.hpp"

namespace roadvex::platform {

namespace {

WidgetPose scaled(const WidgetPose& rest, float k) {
  WidgetPose p = rest;
  p.scale = rest.scale * k;
  return p;
}

// One table shared by all animators, filled on first use. It is returned by reference so that
// registerAnimation can add or replace entries.
std::map<std::string, WidgetAnimation>& globalAnimations() {
  static std::map<std::string, WidgetAnimation> animations = [] {
    std::map<std::string, WidgetAnimation> m;
    // The scale runs from 1.2 down to 1 as the eased value goes from 0 to 1.
    m["Bounce"] = {0.5f, false, true, [](const WidgetPose& r, float t) {
                     return scaled(r, 1.2f + (1.0f - 1.2f) * Ease::outBounce(t));
                   }};
    m["OnPressed"] = {0.08f, false, true, [](const WidgetPose& r, float t) { return scaled(r, 1 - 0.08f * Ease::outQuad(t)); }};
    // Starts at 0.92, exactly where OnPressed ends, so release follows press without a jump.
    m["OnReleased"] = {0.25f, false, true, [](const WidgetPose& r, float t) {
                         return scaled(r, 0.92f + 0.08f * Ease::outBack(t));
                       }};
    // A duration of zero makes setTrigger apply the pose at once and not start playing.
    m["Reset"] = {0.0f, false, true, [](const WidgetPose& r, float) { return r; }};
    m["Idle"] = m["Reset"];
    m["Show"] = {0.3f, false, true, [](const WidgetPose& r, float t) {
                   WidgetPose p = scaled(r, 0.85f + 0.15f * Ease::outBack(t));
                   p.alpha = r.alpha * Ease::outQuad(t);
                   return p;
                 }};
    // Ends at scale 0.85 and alpha 0, which is where Show begins.
    m["Hide"] = {0.25f, false, true, [](const WidgetPose& r, float t) {
                   WidgetPose p = scaled(r, 1 - 0.15f * Ease::inQuad(t));
                   p.alpha = r.alpha * (1 - t);
                   return p;
                 }};
    m["LevelCompleted"] = {0.6f, false, true, [](const WidgetPose& r, float t) {
                             WidgetPose p = scaled(r, Ease::outBack(t));
                             // Full alpha is reached after a third of the duration, 0.2 s, while
                             // scale and position are still moving.
                             p.alpha = r.alpha * fmath::clamp01(t * 3);
                             p.anchoredPosition = r.anchoredPosition + Vec2{0, -120 * (1 - Ease::outCubic(t))};
                             return p;
                           }};
    // Half a sine wave, peaking at 1.1 in the middle and back at 1 on both ends, so the loop has
    // no visible seam.
    m["Alert"] = {0.9f, true, true, [](const WidgetPose& r, float t) {
                    return scaled(r, 1 + 0.1f * std::sin(t * kPi));
                  }};
    m["AlertShow"] = {0.4f, false, true, [](const WidgetPose& r, float t) {
                        return scaled(r, 1 + 0.25f * std::sin(t * kPi) * (1 - t));
                      }};
    m["Pulse"] = {1.0f, true, true, [](const WidgetPose& r, float t) {
                    return scaled(r, 1 + 0.05f * std::sin(t * 2 * kPi));
                  }};
    return m;
  }();
  return animations;
}

}  // namespace

void WidgetAnimator::registerAnimation(const std::string& name, WidgetAnimation animation) {
  globalAnimations()[name] = std::move(animation);
}

// The animator's own entries come first and so override global ones of the same name. Null means
// neither table has it.
const WidgetAnimation* WidgetAnimator::find(const std::string& name) const {
  if (auto it = own_.find(name); it != own_.end()) return &it->second;
  auto& g = globalAnimations();
  if (auto it = g.find(name); it != g.end()) return &it->second;
  return nullptr;
}

bool WidgetAnimator::hasAnimation(const std::string& name) const { return find(name) != nullptr; }

// Reads what the widget shows now, so calling it during an animation would make that passing pose
// the rest pose. Without a UiRect or CanvasGroup the corresponding value stays as it was.
void WidgetAnimator::captureRestPose() {
  rest_.scale = transform().localScale();
  if (auto* r = object().getComponent<UiRect>()) rest_.anchoredPosition = r->anchoredPosition();
  if (auto* g = object().getComponent<CanvasGroup>()) rest_.alpha = g->alpha;
  captured_ = true;
}

void WidgetAnimator::onStart() {
  if (!captured_) captureRestPose();
}

// An unknown name changes nothing: whatever was playing goes on.
bool WidgetAnimator::setTrigger(const std::string& name) {
  const WidgetAnimation* a = find(name);
  if (!a) return false;
  // Must happen before the first apply, which overwrites the values to be captured.
  if (!captured_) captureRestPose();
  current_ = name;
  time_ = 0;
  playing_ = true;
  if (a->duration <= 0) {
    apply(a->pose(rest_, 1));
    playing_ = false;
  } else {
    // Shows the first frame now, so the widget is not drawn in its old pose until the next update.
    apply(a->pose(rest_, 0));
  }
  return true;
}

void WidgetAnimator::apply(const WidgetPose& p) {
  transform().setLocalScale(p.scale);
  // Position is written only by animations that move the widget, so layout groups keep control.
  if (auto* r = object().getComponent<UiRect>();
      r && (p.anchoredPosition != rest_.anchoredPosition || moved_) && r->anchoredPosition() != p.anchoredPosition) {
    r->setAnchoredPosition(p.anchoredPosition);
  }
  // Remembered so that the next pose at the rest position is still written once; otherwise the
  // widget would stay at the last shifted position.
  moved_ = p.anchoredPosition != rest_.anchoredPosition;
  auto* g = object().getComponent<CanvasGroup>();
  // A CanvasGroup is added only when an animation really changes alpha.
  if (!g && p.alpha != rest_.alpha) g = object().addComponent<CanvasGroup>();
  if (g) g->alpha = p.alpha;
}

void WidgetAnimator::onUpdate() {
  if (!playing_) return;
  const WidgetAnimation* a = find(current_);
  if (!a) {
    playing_ = false;
    return;
  }
  time_ += a->unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
  float t = a->duration > 0 ? time_ / a->duration : 1;
  if (t >= 1) {
    if (a->loop) {
      // Carries the overshoot into the next round to keep the rhythm. With duration 0.9 and time
      // 1.0, one round is taken off and 0.1 remains; the floor also covers a long frame that spans
      // several rounds.
      time_ -= a->duration * std::floor(t);
      t = time_ / a->duration;
    } else {
      // A late frame is held at 1 so the animation finishes on its exact end pose.
      t = 1;
      playing_ = false;
    }
  }
  apply(a->pose(rest_, t));
}

// moved_ still describes the last frame here, so applying the rest pose undoes a position shift as
// well as scale and alpha.
void WidgetAnimator::onDisable() {
  // A hidden widget comes back in its rest pose, as an animation state machine resets on enable.
  if (playing_) apply(rest_);
  playing_ = false;
}

}  // namespace roadvex::platform
