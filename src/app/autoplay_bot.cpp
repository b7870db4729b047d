#include "app/autoplay_bot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "data/zel_player_data.hpp"
#include "game/zel_game_manager.hpp"
#include "platform/core/device.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/time.hpp"
#include "platform/physics/body.hpp"
#include "track/track_info.hpp"
#include "track/vialith_controller.hpp"
#include "vehicles/car.hpp"

namespace roadvex::app {
using namespace Kelvaro::Roadvex;
using platform::Vec2;
using platform::Vec3;
using platform::fmath::clamp;

namespace {
constexpr double kButtonDelay = 1.2;   // seconds a screen stays before the bot presses on
constexpr float kLookAhead = 45.0f;    // metres of road the bot looks ahead for traffic
constexpr float kCarHalfWidth = 1.1f;

// The human driver.
constexpr double kReactionTime = 0.25;   // seconds between seeing and acting
constexpr float kFingerSpeed = 1500.0f;  // pixels per second at most
constexpr float kPressError = 1.5f;      // metres off its line before it puts a finger down
constexpr float kSettledError = 0.7f;    // metres: close enough to lift the finger...
constexpr float kSettledDrift = 2.0f;    // ...while drifting across the road slower than this
constexpr double kSettleTime = 0.2;      // seconds settled before it lifts
constexpr double kHandPause = 0.2;       // seconds at least between lifting and pressing again
}  // namespace

AutoplayBot::AutoplayBot(platform::Engine& engine, ScriptActions& actions, std::optional<int> levels,
                         AutoplayDriver driver)
    : engine_(engine), actions_(actions), levels_(levels), driver_(driver) {
  ZelGameManager::OnLevelEnd += platform::Delegate<void(bool)>::bind<&AutoplayBot::levelEnded>(this);
}

AutoplayBot::~AutoplayBot() {
  ZelGameManager::OnLevelEnd -= platform::Delegate<void(bool)>::bind<&AutoplayBot::levelEnded>(this);
}

void AutoplayBot::levelEnded(bool) { ++levelsEnded_; }

void AutoplayBot::pressButton(const std::string& name) {
  if (auto p = actions_.clickPoint(name)) {
    actions_.pointerDown(*p);
    releaseNextFrame_ = true;
  }
}

void AutoplayBot::releasePointer() {
  if (pointerHeld_) actions_.pointerUp();
  pointerHeld_ = false;
  settledSince_ = -1;
}

bool AutoplayBot::buyUpgrade() {
  ZelGameManager* gm = ZelGameManager::Instance();
  if (!gm) return false;
  // Speed and damage in turn: the one with fewer steps, speed first.
  const auto upgrades = ZelPlayerData::PlayerProgress().upgrades;
  const bool speed = upgrades.speedLevel <= upgrades.damageLevel;
  const std::int32_t cost = speed ? gm->GetSpeedUpgradeCost() : gm->GetDamageUpgradeCost();
  if (ZelPlayerData::coins() < cost || !actions_.clickPoint(speed ? "BuySpeedButton" : "BuyDamageButton")) return false;
  pressButton(speed ? "BuySpeedButton" : "BuyDamageButton");
  return true;
}

void AutoplayBot::update() {
  double now = platform::Time::realtimeSinceStartup();
  if (releaseNextFrame_) {
    actions_.pointerUp();
    releaseNextFrame_ = false;
    lastFrame_ = now;
    return;
  }
  ZelGameManager* gm = ZelGameManager::Instance();
  GameState state = gm ? gm->State() : GameState::None;
  if (state != lastState_) {
    lastState_ = state;
    stateSince_ = now;
    seen_.clear();
    if (state != GameState::Playing) releasePointer();
  }
  bool settled = now - stateSince_ >= kButtonDelay;
  bool done = levels_ && levelsEnded_ >= *levels_;
  switch (state) {
    case GameState::MainMenu:
      if (done) {
        actions_.quit();
        return;
      }
      if (!settled) break;
      if (buyUpgrade()) stateSince_ = now;  // look at the new prices before going on
      else pressButton("StartButton");
      break;
    case GameState::Playing:
      if (driver_ == AutoplayDriver::Human) steerLikeAPerson(now);
      else if (auto view = look()) steer(*view);
      break;
    case GameState::LevelCompleted:
      if (done) actions_.quit();
      else if (settled) pressButton("NextLevelButton");
      break;
    case GameState::LevelFailed:
      if (done) actions_.quit();
      else if (settled) pressButton("RetryButton");
      break;
    default: break;
  }
  lastFrame_ = now;
}

std::optional<RoadView> AutoplayBot::look() {
  Car* player = nullptr;
  Car* enemy = nullptr;
  traffic_.clear();
  for (Car* c : engine_.findComponents<Car>()) {
    if (c->CarType == CarType::Player) player = c;
    else if (c->CarType == CarType::Enemy && c->IsAlive) enemy = c;
    else if (c->IsAlive) traffic_.push_back(c);
  }
  if (!player || !player->Body || !player->Track() || player->Track()->midline.empty()) return std::nullopt;
  const TrackInfo& track = *player->Track();
  Vec3 pos = player->Body->object().transform().position();
  track.FindIndexOnRoad(midlineHint_, pos, 200);
  Vec3 fwd = track.GetRoadDirection(midlineHint_);
  fwd.y = 0;
  fwd = fwd.normalized();
  Vec3 right = Vec3::cross(Vec3::up(), fwd);
  RoadView view;
  view.lateral = track.LateralOffset(midlineHint_, pos);
  view.lateralSpeed = Vec3::dot(player->Body->velocity(), right);
  float halfRoad = VialithController::roadWidth * 0.5f - kCarHalfWidth - 0.4f;

  // Aim at the enemy when it is ahead; otherwise keep to the middle of the road.
  float target = 0;
  if (enemy && enemy->Body) {
    Vec3 e = enemy->Body->object().transform().position() - pos;
    float ahead = Vec3::dot(e, fwd);
    if (ahead > -6.0f) target = view.lateral + Vec3::dot(e, right);
  }
  // Dodge the nearest traffic car that sits in the chosen line ahead.
  float nearest = std::numeric_limits<float>::max();
  for (Car* c : traffic_) {
    if (!c->Body) continue;
    Vec3 d = c->Body->object().transform().position() - pos;
    float ahead = Vec3::dot(d, fwd);
    if (ahead < 2.0f || ahead > kLookAhead || ahead > nearest) continue;
    float lateral = view.lateral + Vec3::dot(d, right);
    if (std::fabs(lateral - target) < 2.6f) {
      nearest = ahead;
      target = lateral + (lateral > 0 ? -3.2f : 3.2f);
    }
  }
  view.target = clamp(target, -halfRoad, halfRoad);
  return view;
}

void AutoplayBot::steer(const RoadView& view) {
  float amount = 0.35f * (view.target - view.lateral) - 0.25f * view.lateralSpeed;
  amount = clamp(amount, -2.0f, 2.0f);
  smoothedAmount_ += (amount - smoothedAmount_) * 0.5f;

  Vec2 screen = platform::Device::screenSize();
  if (!pointerHeld_) {
    pressPoint_ = {screen.x * 0.5f, screen.y * 0.7f};
    actions_.pointerDown(pressPoint_);
    pointerHeld_ = true;
    return;
  }
  // The steering amount is the drag from the touch-down point as a share of the screen width,
  // times the steering sensitivity of 2.
  float x = pressPoint_.x + smoothedAmount_ * 0.5f * screen.x;
  actions_.pointerMove({clamp(x, 0.0f, screen.x - 1), pressPoint_.y});
}

void AutoplayBot::steerLikeAPerson(double now) {
  if (auto view = look()) seen_.emplace_back(now, *view);
  // It acts on the newest view that is at least a reaction time old.
  while (seen_.size() >= 2 && seen_[1].first <= now - kReactionTime) seen_.pop_front();
  if (seen_.empty() || seen_.front().first > now - kReactionTime) return;
  const RoadView& v = seen_.front().second;
  // A person steers for where the car will be by the time the hand acts.
  const float error = v.target - (v.lateral + v.lateralSpeed * static_cast<float>(kReactionTime));
  const float wanted = clamp(0.3f * error - 0.2f * v.lateralSpeed, -1.5f, 1.5f);
  const Vec2 screen = platform::Device::screenSize();

  if (!pointerHeld_) {
    if (std::fabs(error) < kPressError || now - handChangedAt_ < kHandPause) return;
    pressPoint_ = {screen.x * 0.5f, screen.y * 0.7f};
    fingerX_ = pressPoint_.x;
    actions_.pointerDown(pressPoint_);
    pointerHeld_ = true;
    handChangedAt_ = now;
    return;
  }
  if (std::fabs(error) < kSettledError && std::fabs(v.lateralSpeed) < kSettledDrift) {
    if (settledSince_ < 0) settledSince_ = now;
    if (now - settledSince_ >= kSettleTime) {
      releasePointer();
      handChangedAt_ = now;
      return;
    }
  } else {
    settledSince_ = -1;
  }
  const float goal = pressPoint_.x + wanted * 0.5f * screen.x;
  const float step = kFingerSpeed * static_cast<float>(std::max(0.0, now - lastFrame_));
  fingerX_ += clamp(goal - fingerX_, -step, step);
  actions_.pointerMove({clamp(fingerX_, 0.0f, screen.x - 1), pressPoint_.y});
}

}  // namespace roadvex::app
