/*
 * Checks how the feed carries an enemy car's health to the bar. The fixture builds the bar's
 * objects by hand and gives the feed only the bar; the feed finds the enemy car itself while
 * frames run. A newly found enemy sets the fill directly, and later health events count as hits
 * that pop the bar and ease the fill.
 */
#include "app/scenes/enemy_health_feed.hpp"

#include "platform/ui/ui.hpp"
#include "vehicles/car_health_handler.hpp"
#include "vehicles/vehicle_fixture.hpp"

namespace vehicles_test {
namespace {
using roadvex::app::EnemyHealthFeed;
using roadvex::platform::Image;
using roadvex::platform::Ui;

// The in-game bar with its feed, and an enemy car on the test track.
class EnemyHealthFeedTest : public VehicleWorld {
 protected:
  void SetUp() override {
    VehicleWorld::SetUp();
    manager = NewCarManager();
    gm = GameManager(GameState::Playing);
    auto* canvas = Ui::createCanvas(engine, "Canvas");
    Image* track = Ui::createImage("EnemyHealth", canvas->transform());
    fill = Ui::createImage("Fill", track->transform());
    bar = track->object().addComponent<DamageScript>();
    bar->fillImage.reset(fill);
    bar->bg.reset(Ui::createWidget("Pop", track->transform()));
    track->object().addComponent<EnemyHealthFeed>()->bar.reset(bar);
  }
  Car* Enemy() { return Build(manager, Vehicle({"CarHealthHandler"}), CarType::Enemy, Vec3{0, 0.5f, 20}); }

  CarManager* manager = nullptr;
  ZelGameManager* gm = nullptr;
  Image* fill = nullptr;
  DamageScript* bar = nullptr;
};

TEST_F(EnemyHealthFeedTest, ANewEnemyShowsAtOnceAndEveryChangeIsAHit) {
  fill->setFillAmount(0.2f);  // left over from an earlier enemy
  Car* enemy = Enemy();
  RealSeconds(0.3f);
  EXPECT_FLOAT_EQ(fill->fillAmount(), 1) << "the new enemy's health without an ease";
  EXPECT_FALSE(bar->isMoving) << "finding the enemy is no hit";

  // The expected fills fit a full health of 101: 50.5 / 101 leaves 0.5, and 25.25 / 101 taken off
  // leaves 0.75.
  enemy->Events()->TriggerEvent(HealthStatusChangedEvent(-50.5f, Vec3{}));
  RealSeconds(0.1f);
  EXPECT_TRUE(bar->isMoving) << "the change pops the bar";
  RealSeconds(1.0f);
  EXPECT_NEAR(fill->fillAmount(), 0.5f, 1e-4f);

  engine.destroy(&enemy->object());
  Car* next = Enemy();
  // The damage comes before any frame has run, so the feed first meets this enemy already hurt and
  // must start at 0.75, not at full.
  next->Events()->TriggerEvent(HealthStatusChangedEvent(-25.25f, Vec3{}));
  RealSeconds(0.3f);
  EXPECT_NEAR(fill->fillAmount(), 0.75f, 1e-4f) << "the next enemy as it stands when found";
}

}  // namespace
}  // namespace vehicles_test
