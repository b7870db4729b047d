#include "app/autoplay_bot.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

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

namespace {
constexpr double kButtonDelay = 1.2;      // seconds a screen stays before the bot presses on
constexpr float kLookAhead = 45.0f;       // metres of road the bot looks ahead for traffic
constexpr float kCarHalfWidth = 1.1f;
}  // namespace

AutoplayBot::AutoplayBot(platform::Engine& engine, ScriptActions& actions, std::optional<int> levels)
    : engine_(engine), actions_(actions), levels_(levels) {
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
}

void AutoplayBot::update() {
  double now = platform::Time::realtimeSinceStartup();
  if (releaseNextFrame_) {
    actions_.pointerUp();
    releaseNextFrame_ = false;
    return;
  }
  ZelGameManager* gm = ZelGameManager::Instance();
  GameState state = gm ? gm->State() : GameState::None;
  if (state != lastState_) {
    lastState_ = state;
    stateSince_ = now;
    if (state != GameState::Playing) releasePointer();
  }
  bool settled = now - stateSince_ >= kButtonDelay;
  switch (state) {
    case GameState::MainMenu:
      if (levels_ && levelsEnded_ >= *levels_) {
        actions_.quit();
        return;
      }
      if (settled) pressButton("StartButton");
      break;
    case GameState::Playing: steer(); break;
    case GameState::LevelCompleted:
      if (levels_ && levelsEnded_ >= *levels_) actions_.quit();
      else if (settled) pressButton("NextLevelButton");
      break;
    case GameState::LevelFailed:
      if (levels_ && levelsEnded_ >= *levels_) actions_.quit();
      else if (settled) pressButton("RetryButton");
      break;
    default: break;
  }
}

void AutoplayBot::steer() {
  Car* player = nullptr;
  Car* enemy = nullptr;
  std::vector<Car*> traffic;
  for (Car* c : engine_.findComponents<Car>()) {
    if (c->CarType == CarType::Player) player = c;
    else if (c->CarType == CarType::Enemy && c->IsAlive) enemy = c;
    else if (c->IsAlive) traffic.push_back(c);
  }
  if (!player || !player->Body || !player->Track() || player->Track()->midline.empty()) return;
  const TrackInfo& track = *player->Track();
  Vec3 pos = player->Body->object().transform().position();
  track.FindIndexOnRoad(midlineHint_, pos, 200);
  Vec3 fwd = track.GetRoadDirection(midlineHint_);
  fwd.y = 0;
  fwd = fwd.normalized();
  Vec3 right = Vec3::cross(Vec3::up(), fwd);
  Vec3 mid = track.Point(midlineHint_);
  float myLateral = Vec3::dot(pos - mid, right);
  float halfRoad = VialithController::roadWidth * 0.5f - kCarHalfWidth - 0.4f;

  // Aim at the enemy when it is ahead; otherwise keep to the middle of the road.
  float target = 0;
  if (enemy && enemy->Body) {
    Vec3 e = enemy->Body->object().transform().position() - pos;
    float ahead = Vec3::dot(e, fwd);
    if (ahead > -6.0f) target = myLateral + Vec3::dot(e, right);
  }
  // Dodge the nearest traffic car that sits in the chosen line ahead.
  float nearest = std::numeric_limits<float>::max();
  for (Car* c : traffic) {
    if (!c->Body) continue;
    Vec3 d = c->Body->object().transform().position() - pos;
    float ahead = Vec3::dot(d, fwd);
    if (ahead < 2.0f || ahead > kLookAhead || ahead > nearest) continue;
    float lateral = myLateral + Vec3::dot(d, right);
    if (std::fabs(lateral - target) < 2.6f) {
      nearest = ahead;
      target = lateral + (lateral > 0 ? -3.2f : 3.2f);
    }
  }
  target = platform::fmath::clamp(target, -halfRoad, halfRoad);

  float lateralSpeed = Vec3::dot(player->Body->velocity(), right);
  float amount = 0.35f * (target - myLateral) - 0.25f * lateralSpeed;
  amount = platform::fmath::clamp(amount, -2.0f, 2.0f);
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
  actions_.pointerMove({platform::fmath::clamp(x, 0.0f, screen.x - 1), pressPoint_.y});
}

}  // namespace roadvex::app
