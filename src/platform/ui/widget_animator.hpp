#pragma once
// Stand-in for an animation state machine: named triggers play small animations written in code
// over the widget's scale, anchored position and alpha (through a canvas group on the object).
//
// Built in: "Bounce", "OnPressed", "OnReleased", "Reset", "Idle", "Show", "Hide", "LevelCompleted",
// "Alert" (loops), "AlertShow", "Pulse" (loops). Games may register more, globally or per animator.
#include <functional>
#include <map>
#include <string>

#include "platform/core/component.hpp"
#include "platform/core/math.hpp"

namespace roadvex::platform {

class WidgetAnimator;

// The rest pose the animation works relative to.
struct WidgetPose {
  Vec3 scale{1, 1, 1};
  Vec2 anchoredPosition{};
  float alpha = 1;
};

struct WidgetAnimation {
  float duration = 0.3f;
  bool loop = false;
  bool unscaledTime = true;  // interface animations keep running during slow motion
  // Applies the animation at time t (0..1) to the pose, starting from the rest pose.
  std::function<WidgetPose(const WidgetPose& rest, float t)> pose;
};

class WidgetAnimator : public Component {
 public:
  static void registerAnimation(const std::string& name, WidgetAnimation animation);
  void addAnimation(const std::string& name, WidgetAnimation animation) { own_[name] = std::move(animation); }
  bool hasAnimation(const std::string& name) const;

  // Plays the named animation from its start; false when there is none of that name.
  bool setTrigger(const std::string& name);
  bool play(const std::string& name) { return setTrigger(name); }
  const std::string& current() const { return current_; }
  bool isPlaying() const { return playing_; }
  // Takes the present scale, position and alpha as the pose animations return to. Done by itself
  // at start or at the first trigger, whichever comes first, so a widget placed after the
  // animator was added keeps its place.
  void captureRestPose();
  const WidgetPose& restPose() const { return rest_; }

 protected:
  void onStart() override;
  void onUpdate() override;
  void onDisable() override;

 private:
  const WidgetAnimation* find(const std::string& name) const;
  void apply(const WidgetPose& p);
  std::map<std::string, WidgetAnimation> own_;
  WidgetPose rest_;
  std::string current_;
  bool playing_ = false;
  bool captured_ = false;
  bool moved_ = false;  // the last pose applied moved the widget off its rest position
  float time_ = 0;
};

}  // namespace roadvex::platform
