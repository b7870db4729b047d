/*
 * Drives the physics world through small scenes and checks what contact and trigger listeners hear
 * and how the bodies move afterwards. A test builds its objects with the fixture's helpers, adds
 * recorders, advances the simulation with steps(n) and then compares the recorded callbacks with
 * positions and velocities. One step is 0.02 s, so 30 steps at 10 m/s cover 6 m; step counts and
 * expected positions below follow from that. Callbacks arrive while steps() runs, so recorders and
 * settings must be in place before the step they should affect.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "physics_fixture.hpp"
#include "platform/core/failure.hpp"
#include "platform/core/log.hpp"

namespace roadvex::platform::testing_physics {
namespace {

// Records every callback its object hears.
class Recorder : public Component, public ContactListener {
 public:
  // The pointers inside these records keep nothing alive. Once a test has destroyed the other
  // object, the number of entries can still be checked but their pointers must not be followed.
  std::vector<Contact> enters, stays, exits;
  std::vector<Collider*> triggerEnters, triggerExits;
  bool destroyOtherOnEnter = false;
  bool failOnEnter = false;
  int* enterCount = nullptr;  // outlives the recorder

  void onContactEnter(const Contact& c) override {
    // Recorded and counted before anything below can throw or destroy, so a failing listener still
    // shows that it was called once.
    enters.push_back(c);
    if (enterCount) ++*enterCount;
    if (failOnEnter) throw Failure("listener failed on {0}", c.otherObject->name());
    if (destroyOtherOnEnter) engine().destroy(c.otherObject);
  }
  void onContactStay(const Contact& c) override { stays.push_back(c); }
  void onContactExit(const Contact& c) override { exits.push_back(c); }
  void onTriggerEnter(Collider& other) override { triggerEnters.push_back(&other); }
  void onTriggerExit(Collider& other) override { triggerExits.push_back(&other); }
};

// Shares a head-on collision between two boxes, with a recorder on each side. The pointers stay
// null until ramSetup runs, so tests that build their own scene must not use them.
class ContactTest : public PhysicsTest {
 protected:
  // A body moving at `speed` along +z toward a resting one 3 m ahead.
  void ramSetup(float speed, int layerA = 0, int layerB = 0) {
    // The boxes are 1 m wide, so centres 3 m apart leave a gap of 2 m: at 10 m/s they meet after
    // 0.2 s, about 10 steps. Gravity is off unless a test turns it on, so a keeps its height and
    // speed until it hits something.
    a = boxBody("a", {0, 0, 0}, 1, layerA);
    b = boxBody("b", {0, 0, 3}, 1, layerB);
    ra = a->object().addComponent<Recorder>();
    rb = b->object().addComponent<Recorder>();
    a->setVelocity({0, 0, speed});
  }
  Body* a = nullptr;
  Body* b = nullptr;
  Recorder* ra = nullptr;
  Recorder* rb = nullptr;
};

TEST_F(ContactTest, EnterReachesBothSidesWithRelativeVelocity) {
  ramSetup(10);
  steps(30);
  ASSERT_EQ(ra->enters.size(), 1u);
  ASSERT_EQ(rb->enters.size(), 1u);
  const Contact& ca = ra->enters[0];
  const Contact& cb = rb->enters[0];
  EXPECT_EQ(ca.otherObject, &b->object());
  EXPECT_EQ(ca.otherBody, b);
  EXPECT_EQ(ca.thisBody, a);
  EXPECT_EQ(ca.otherCollider, b->object().getComponent<Collider>());
  EXPECT_EQ(cb.otherBody, a);
  // Relative velocity is the receiver's own minus the other's, taken from before the hit: 10 - 0
  // for a and 0 - 10 for b. Speeds read after the collision would be far smaller.
  expectNear(ca.relativeVelocity, {0, 0, 10}, 1e-3f);
  expectNear(cb.relativeVelocity, {0, 0, -10}, 1e-3f);
  ASSERT_GT(ca.pointCount, 0);
  // Normals point from the other collider toward the receiver; points lie on the touching faces.
  EXPECT_NEAR(ca.points[0].normal.z, -1, 1e-3f);
  EXPECT_NEAR(cb.points[0].normal.z, 1, 1e-3f);
  // b's centre is at z = 3, so the face that a hits lies at 3 - 0.5 = 2.5.
  EXPECT_NEAR(ca.points[0].point.z, 2.5f, 0.2f);
  EXPECT_LT(ca.impulse.z, 0.0f);  // a was pushed back
  EXPECT_NEAR(cb.impulse.z, -ca.impulse.z, 1e-4f);
  // The hit passed momentum on: b now moves away along +z.
  EXPECT_GT(b->velocity().z, 1.0f);
}

TEST_F(ContactTest, RestingContactStaysThenExits) {
  SceneObject* ground = object("ground", {0, -0.5f, 0});
  box(ground, {20, 1, 20});
  auto* groundRec = ground->addComponent<Recorder>();
  Body* crate = boxBody("crate", {0, 0.6f, 0});
  crate->setUseGravity(true);
  auto* rec = crate->object().addComponent<Recorder>();
  // The ground's top is at y = 0 and the crate's underside starts at 0.1, so it lands after about
  // 7 steps. The remaining 30 or so give well over the 10 stays asked for below.
  steps(40);
  EXPECT_EQ(rec->enters.size(), 1u);
  EXPECT_EQ(groundRec->enters.size(), 1u) << "a static collider's object hears its contacts too";
  EXPECT_GT(rec->stays.size(), 10u);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
  // The ground has a collider but no body, so listeners must expect a null otherBody.
  EXPECT_EQ(rec->enters[0].otherBody, nullptr);
  // Lifting the crate clear of the ground ends the contact. With its velocity cleared, two steps
  // of falling cover about a centimetre, so it cannot land again and add a second enter.
  crate->setPosition({0, 10, 0});
  crate->setVelocity({});
  steps(2);
  EXPECT_EQ(rec->exits.size(), 1u);
  EXPECT_EQ(rec->enters.size(), 1u);
}

// A body at rest falls asleep where it lies: it stays exactly put and goes on touching what it
// touches. Something arriving wakes it, and so does anything the game does to it.
TEST_F(ContactTest, ABodyAtRestFallsAsleepKeepsItsContactsAndWakes) {
  box(object("ground", {0, -0.5f, 0}), {40, 1, 40});
  // One crate per way of waking, 3 m apart so that they don't disturb each other. The null action
  // must stay last: the loop that runs the actions stops before it, and the ram is aimed at the
  // last crate.
  struct Case {
    const char* name;
    void (*act)(Body&);
  } cases[] = {
      {"velocity", [](Body& b) { b.setVelocity({0, 0, 2}); }},
      {"force", [](Body& b) { b.addForce({0, 0, 500}); }},
      {"impulse", [](Body& b) { b.addForce({0, 0, 2}, ForceMode::Impulse); }},
      {"torque", [](Body& b) { b.addTorque({0, 50, 0}); }},
      {"moved", [](Body& b) { b.transform().setPosition(b.transform().position() + Vec3{0, 0, 1}); }},
      {"reached", nullptr},
  };
  std::vector<Body*> crates;
  std::vector<Recorder*> recorders;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    crates.push_back(boxBody(cases[i].name, {3.0f * static_cast<float>(i), 0.5f, 0}));
    crates.back()->setUseGravity(true);
    recorders.push_back(crates.back()->object().addComponent<Recorder>());
  }
  steps(100);  // two seconds
  std::vector<Vec3> rest;
  for (Body* b : crates) {
    ASSERT_TRUE(b->isSleeping()) << b->object().name();
    rest.push_back(b->transform().position());
  }
  // Exactly ten more stays in ten steps means that a sleeping body still reports its contact once
  // per step, without gaps or exits.
  const std::size_t stays = recorders[0]->stays.size();
  steps(10);
  EXPECT_EQ(crates[0]->transform().position(), rest[0]) << "asleep, it stays exactly put";
  EXPECT_EQ(recorders[0]->stays.size(), stays + 10) << "and goes on touching the ground";
  EXPECT_TRUE(recorders[0]->exits.empty());

  // The ram starts 3 m from the last crate, which leaves a 2 m gap: at 8 m/s it arrives after
  // about 13 of the 25 steps.
  Body* ram = boxBody("ram", {3.0f * static_cast<float>(std::size(cases) - 1), 0.5f, -3});
  ram->setVelocity({0, 0, 8});
  for (std::size_t i = 0; i + 1 < std::size(cases); ++i) cases[i].act(*crates[i]);
  steps(25);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const Transform& t = crates[i]->transform();
    // Turning counts as well as moving, because a torque may spin a crate without carrying it far
    // from its resting place.
    EXPECT_TRUE((t.position() - rest[i]).length() > 0.2f || Quat::angle(t.rotation(), Quat::identity()) > 5);
  }
  EXPECT_EQ(recorders.back()->enters.size(), 2u) << "the ground first, then the ram";
}

TEST_F(ContactTest, TriggerReportsEntryOnceToBothSides) {
  SceneObject* zone = object("zone", {0, 0, 5}, 9);
  BoxCollider* zoneCollider = box(zone, {4, 4, 2});
  zoneCollider->setIsTrigger(true);
  auto* zoneRec = zone->addComponent<Recorder>();
  ramSetup(10);
  b->object().transform().setPosition({50, 0, 0});  // out of the way
  // The zone spans z = 4 to 6. Box a first touches it with its centre at 3.5 and leaves at 6.5,
  // and 40 steps carry it to 8, so both the entry and the exit fall inside the run.
  steps(40);  // a crosses the zone
  ASSERT_EQ(ra->triggerEnters.size(), 1u);
  EXPECT_EQ(ra->triggerEnters[0], zoneCollider);
  EXPECT_EQ(ra->triggerEnters[0]->object().layer(), 9);
  ASSERT_EQ(zoneRec->triggerEnters.size(), 1u);
  EXPECT_EQ(zoneRec->triggerEnters[0], a->object().getComponent<Collider>());
  EXPECT_EQ(ra->triggerExits.size(), 1u);
  EXPECT_TRUE(ra->enters.empty()) << "a trigger never makes a solid contact";
  EXPECT_NEAR(a->velocity().z, 10, 1e-3f) << "and never slows what passes through";
}

TEST_F(ContactTest, TriggerTurnedSolidBlocks) {
  SceneObject* zone = object("zone", {0, 0, 3});
  BoxCollider* wall = box(zone, {4, 4, 1});
  wall->setIsTrigger(true);
  ramSetup(5);
  b->object().transform().setPosition({50, 0, 0});
  // After five steps at 5 m/s a has gone 0.5 m and its front is at z = 1, still short of the
  // wall's face at 2.5. The wall therefore turns solid before the two meet, and a should stop with
  // its centre near 2 instead of reaching 4.5.
  steps(5);
  wall->setIsTrigger(false);
  steps(40);
  EXPECT_LT(a->transform().position().z, 2.6f);
  EXPECT_EQ(ra->enters.size(), 1u);
}

// Pairs kept apart by an ignore entry or by the layer matrix never touch.
TEST_F(ContactTest, IgnoredPairsAndDisabledLayersNeverCollide) {
  struct Case {
    const char* name;
    bool ignorePair;
    bool disableLayers;
    bool collides;
  } cases[] = {
      {"plain", false, false, true},
      {"ignored pair", true, false, false},
      {"disabled layer pair", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts each case with a newly set up fixture, so an ignore entry or layer setting from one
    // case cannot leak into the next. Pointers from the previous case are stale until ramSetup
    // assigns them again.
    SetUp();
    ramSetup(10, 3, 4);
    if (c.ignorePair) world->ignoreCollision(*a->object().getComponent<Collider>(), *b->object().getComponent<Collider>());
    // Set as (4, 3) and read back as (3, 4) to check that the order of the two layers makes no
    // difference.
    if (c.disableLayers) world->setLayerCollision(4, 3, false);
    EXPECT_EQ(world->layerCollision(3, 4), !c.disableLayers);
    steps(40);
    EXPECT_EQ(ra->enters.empty(), !c.collides);
    EXPECT_EQ(rb->enters.empty(), !c.collides);
    if (c.collides) {
      // Equal masses that don't bounce share the speed, about 5 m/s each, which is why the limits
      // are 6 and 4.
      EXPECT_LT(a->velocity().z, 6.0f);
      EXPECT_GT(b->velocity().z, 4.0f);
    } else {
      // Unhindered, a covers 40 × 0.02 s × 10 m/s = 8 m, straight through b's place at z = 3.
      EXPECT_NEAR(a->transform().position().z, 8.0f, 1e-3f) << "passed straight through";
      expectNear(b->transform().position(), {0, 0, 3});
    }
    TearDown();
  }
}

// A pair the layer matrix keeps apart stays in the broadphase: switched back on, it meets at once
// (here a resting obstacle's trigger on a static plate, neither of them moving).
TEST_F(ContactTest, LayerPairSwitchedBackOnMeetsWithoutMoving) {
  box(object("plate", {0, -0.5f, 0}, 6), {10, 1, 10});
  // The cone's underside is at 0.4 - 0.5 = -0.1, so it already overlaps the plate by 0.1 m. The
  // layer setting alone decides whether the trigger reports.
  SceneObject* cone = object("cone", {0, 0.4f, 0}, 13);
  body(cone)->setIsKinematic(true);
  box(cone, {0.5f, 1, 0.5f})->setIsTrigger(true);
  auto* rec = cone->addComponent<Recorder>();
  world->setLayerCollision(6, 13, false);
  steps(5);
  EXPECT_TRUE(rec->triggerEnters.empty());
  world->setLayerCollision(6, 13, true);
  steps(1);
  ASSERT_EQ(rec->triggerEnters.size(), 1u);
  EXPECT_EQ(rec->triggerEnters[0]->object().name(), "plate");
  // Switching the pair off again while the two overlap must end the touch with an exit, not drop
  // it silently.
  world->setLayerCollision(6, 13, false);
  steps(1);
  EXPECT_EQ(rec->triggerExits.size(), 1u);
}

// The ignore entry works per collider, also for a collider deep inside a compound body.
TEST_F(ContactTest, IgnoreCollisionOfOneChildColliderOnly) {
  SceneObject* car = object("car", {0, 0, 0});
  Body* carBody = body(car);
  // Without this the hit high up on the roof would tip the car, and its position along z would no
  // longer show where it was stopped.
  carBody->setFreezeRotation(true);
  SceneObject* front = engine->createObject("front", &car->transform());
  BoxCollider* frontCollider = box(front);
  SceneObject* roof = engine->createObject("roof", &car->transform());
  roof->transform().setLocalPosition({0, 3, 0});
  box(roof);
  SceneObject* lowBar = object("lowBar", {0, 0, 4});
  BoxCollider* low = box(lowBar, {4, 1, 1});
  world->ignoreCollision(*frontCollider, *low);
  SceneObject* highBar = object("highBar", {0, 3, 8});
  box(highBar, {4, 1, 1});
  carBody->setVelocity({0, 0, 10});
  steps(60);
  // Through the ignored low bar, stopped by the roof hitting the high bar.
  EXPECT_GT(car->transform().position().z, 5.0f);
  // The high bar's near face is at 7.5 and the roof reaches 0.5 ahead of the car's centre, so the
  // car stops at about 7.0. Unhindered it would get to 12.
  EXPECT_LT(car->transform().position().z, 7.1f);
}

// What a car does to a roadside obstacle it drives into: the obstacle's trigger wakes it up as
// a dynamic, solid body that is knocked away and no longer touches the car.
class Knocker : public Component, public ContactListener {
 public:
  Collider* own = nullptr;
  int entries = 0;
  // The order matters. The body must be dynamic before the impulses, since a kinematic one ignores
  // them, and the pair must be ignored before the collider turns solid, or the car would collide
  // with it on the next step.
  void onTriggerEnter(Collider& other) override {
    ++entries;
    Body* hit = other.attachedBody();
    if (!hit) return;
    hit->setIsKinematic(false);
    PhysicsWorld::current()->ignoreCollision(other, *own);
    hit->addForce({0, 5, 15}, ForceMode::Impulse);
    // The spin follows the lever arm from the point nearest the car to the centre of mass. For the
    // cone in the test below the arm is about (0, 0, 0.5), the cross product points along +x, and
    // the angular impulse is 0.5 × 2 = 1 about that axis.
    Vec3 arm = hit->worldCenterOfMass() - other.closestPoint(transform().position());
    hit->addTorque(Vec3::cross(Vec3{0, 5, 15}, arm).normalized() * arm.length() * 2, ForceMode::Impulse);
    other.setIsTrigger(false);
  }
};

TEST_F(ContactTest, ObstacleTriggerTurnsIntoAKnockedAwayBody) {
  ramSetup(10);
  b->object().transform().setPosition({50, 0, 0});
  SceneObject* cone = object("cone", {0, 0, 4});
  Body* coneBody = body(cone, 5, true);
  coneBody->setIsKinematic(true);
  BoxCollider* coneCollider = box(cone);
  coneCollider->setIsTrigger(true);
  auto* knocker = a->object().addComponent<Knocker>();
  knocker->own = a->object().getComponent<Collider>();
  // Three steps bring the car to z = 0.6, well short of the cone, so this checks the cone
  // untouched. Contact comes at z = 3, around step 15, within the 20 steps that follow.
  steps(3);
  expectNear(cone->transform().position(), {0, 0, 4});  // kinematic: gravity does nothing
  steps(20);
  EXPECT_EQ(knocker->entries, 1);
  EXPECT_FALSE(coneCollider->isTrigger());
  EXPECT_FALSE(coneBody->isKinematic());
  EXPECT_GT(coneBody->velocity().z, 2.0f) << "the impulse of mass 5 gave it 15 / 5 forward";
  EXPECT_GT(coneBody->angularVelocity().length(), 0.1f);
  EXPECT_NEAR(a->velocity().z, 10, 1e-3f) << "the car is not slowed by the ignored obstacle";
  EXPECT_TRUE(ra->enters.empty());
}

TEST_F(ContactTest, IgnoringATouchingPairStopsItAtOnce) {
  SceneObject* ground = object("ground", {0, -0.5f, 0});
  BoxCollider* floor = box(ground, {20, 1, 20});
  Body* crate = boxBody("crate", {0, 0.5f, 0});
  crate->setUseGravity(true);
  steps(20);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f);
  world->ignoreCollision(*crate->object().getComponent<Collider>(), *floor);
  // Half a second of free fall is about 1.2 m, which takes the crate from 0.5 to roughly -0.7.
  steps(25);
  EXPECT_LT(crate->transform().position().y, -0.5f) << "falls through the floor it ignores";
}

// Each side of a contact is named by the child collider that touched, not just by the body.
TEST_F(ContactTest, ContactsNameTheTouchingChildColliders) {
  // Builds a body with two child boxes, one at its origin and one 3 m above, and hands both
  // colliders back through the reference parameters. Rotation is frozen so that a hit cannot tilt
  // the body and bring its other part into contact.
  auto twoPart = [&](const std::string& name, float z, BoxCollider*& low, BoxCollider*& high) {
    SceneObject* o = object(name, {0, 0, z});
    Body* b = body(o);
    b->setFreezeRotation(true);
    SceneObject* l = engine->createObject(name + "Low", &o->transform());
    low = box(l);
    SceneObject* h = engine->createObject(name + "High", &o->transform());
    h->transform().setLocalPosition({0, 3, 0});
    high = box(h);
    return b;
  };
  BoxCollider *aLow, *aHigh, *bLow, *bHigh;
  Body* first = twoPart("a", 0, aLow, aHigh);
  Body* second = twoPart("b", 3, bLow, bHigh);
  second->object().transform().setPosition({0, 3, 3});  // b's low part meets a's high part
  auto* rec = first->object().addComponent<Recorder>();
  first->setVelocity({0, 0, 10});
  steps(20);
  ASSERT_EQ(rec->enters.size(), 1u);
  EXPECT_EQ(rec->enters[0].thisCollider, aHigh);
  EXPECT_EQ(rec->enters[0].otherCollider, bLow);
  EXPECT_EQ(rec->enters[0].otherObject, &second->object());
  (void)aLow;
  (void)bHigh;
}

// Surface materials: friction is the mean of the two colliders', bounciness the larger one.
TEST_F(ContactTest, FrictionAndBouncinessOfThePair) {
  struct Case {
    const char* name;
    float groundFriction, crateFriction, crateBounciness;
    float minSpeedAfter, maxSpeedAfter;  // sliding speed after one second, started at 5
    bool rebounds;
  } cases[] = {
      {"slippery", 0, 0, 0, 4.9f, 5.01f, false},
      {"default", 0.6f, 0.6f, 0, 0, 0.05f, false},
      {"half", 0, 0.6f, 0, 2.0f, 3.0f, false},  // mean 0.3: 5 − 0.3 × 9.81 × 1 = 2.06 after 1 s
      {"bouncy", 0, 0, 1, 4.9f, 5.01f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    BoxCollider* floor = box(object("ground", {0, -0.5f, 0}), {200, 1, 200});
    floor->setFriction(c.groundFriction);
    Body* crate = boxBody("crate", {0, 0.5f, 0});
    crate->setUseGravity(true);
    auto* crateCollider = crate->object().getComponent<Collider>();
    crateCollider->setFriction(c.crateFriction);
    steps(5);  // settle on the ground
    crate->setVelocity({5, 0, 0});
    steps(50);
    EXPECT_GE(crate->velocity().x, c.minSpeedAfter);
    EXPECT_LE(crate->velocity().x, c.maxSpeedAfter);
    // Set only after the slide, so that the sliding speeds are measured before bounciness comes
    // into play.
    crateCollider->setBounciness(c.crateBounciness);
    crate->setPosition({crate->position().x, 3, 0});
    crate->setVelocity({});
    float highestAfterImpact = -1;
    bool hitGround = false;
    for (int i = 0; i < 60; ++i) {
      steps(1);
      // Upward speed is what proves a rebound, so the flag stays false for a crate that lands and
      // lies still. Heights count only from then on, otherwise the starting height of 3 would pass
      // as a bounce.
      if (crate->velocity().y > 0.5f) hitGround = true;
      if (hitGround) highestAfterImpact = std::max(highestAfterImpact, crate->transform().position().y);
    }
    EXPECT_EQ(hitGround, c.rebounds);
    if (c.rebounds) {
      // The crate falls 2.5 m and lands at about 7 m/s after some 36 steps. The 24 left lift it to
      // about 2.7, still short of its highest point but above the limit.
      EXPECT_GT(highestAfterImpact, 2.0f);
    }
    TearDown();
  }
}

TEST_F(ContactTest, KinematicBodiesAreMovedNotSimulated) {
  Body* pusher = boxBody("pusher", {0, 0, 0});
  pusher->setIsKinematic(true);
  pusher->setUseGravity(true);
  Body* crate = boxBody("crate", {0, 0, 1.5f});
  auto* rec = pusher->object().addComponent<Recorder>();
  pusher->addForce({0, 100, 0}, ForceMode::VelocityChange);
  steps(10);
  expectNear(pusher->transform().position(), {0, 0, 0});  // no gravity, no forces
  // The pusher's front starts at 0.5 and the crate's near face is at 1.0, so they touch after
  // about five moves of 0.1 m. At the end the front is at 3.0, which puts the crate's centre at
  // 3.5 or beyond.
  for (int i = 1; i <= 25; ++i) {
    pusher->movePosition({0, 0, i * 0.1f});
    steps(1);
  }
  expectNear(pusher->transform().position(), {0, 0, 2.5f});
  EXPECT_NEAR(pusher->velocity().z, 5.0f, 1e-2f);  // 0.1 per 0.02 s
  EXPECT_GT(crate->transform().position().z, 3.0f) << "the kinematic body pushed the crate";
  EXPECT_EQ(rec->enters.size(), 1u);
  // Turning the body dynamic hands it to the simulation.
  pusher->setIsKinematic(false);
  // Gravity was enabled from the start but had no effect until now; the fall shows that the
  // setting was kept while the body was kinematic.
  steps(25);
  EXPECT_LT(pusher->transform().position().y, -0.5f);
}

TEST_F(ContactTest, DestroyingAnObjectMidContactIsSafe) {
  ramSetup(10);
  ra->destroyOtherOnEnter = true;
  // Counted outside the recorder because rb is destroyed together with b and must not be read
  // after the steps.
  int heardByB = 0;
  rb->enterCount = &heardByB;
  steps(30);
  EXPECT_EQ(ra->enters.size(), 1u);
  EXPECT_EQ(heardByB, 0) << "an object destroyed by the first side hears nothing more";
  EXPECT_EQ(engine->findObject("b"), nullptr);
  EXPECT_TRUE(ra->exits.empty());
  // The world goes on with the survivor and later contacts.
  ra->destroyOtherOnEnter = false;
  // Placed relative to where a is now. After sharing its speed with b, a moves on at about 5 m/s
  // and needs some 20 of the 30 steps to close the 2 m gap.
  Body* c = boxBody("c", a->transform().position() + Vec3{0, 0, 3});
  (void)c;
  steps(30);
  EXPECT_EQ(ra->enters.size(), 2u);
  EXPECT_EQ(world->bodyCount(), 2u);
}

TEST_F(ContactTest, AFailingListenerIsLoggedAndTheOtherSideStillHears) {
  std::vector<std::string> errors;
  int id = Log::addListener([&](LogLevel level, const std::string& text) {
    if (level == LogLevel::Error) errors.push_back(text);
  });
  Log::setEchoToStderr(false);
  ramSetup(10);
  ra->failOnEnter = true;
  steps(30);
  // Both log settings are global, so they are restored before the assertions: a failing ASSERT
  // returns at once and would leave a listener that refers to the local errors vector.
  Log::setEchoToStderr(true);
  Log::removeListener(id);
  EXPECT_EQ(ra->enters.size(), 1u);
  EXPECT_EQ(rb->enters.size(), 1u);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "listener failed on b");
  EXPECT_GT(b->velocity().z, 1.0f);  // the world went on
}

TEST_F(ContactTest, DisabledColliderStopsColliding) {
  ramSetup(10);
  b->object().getComponent<Collider>()->setEnabled(false);
  steps(40);
  EXPECT_TRUE(ra->enters.empty());
  // Disabling takes the collider out of the world's count, leaving a's alone, although b's object
  // still exists.
  EXPECT_EQ(world->colliderCount(), 1u);
}

}  // namespace
}  // namespace roadvex::platform::testing_physics
