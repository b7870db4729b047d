/*
 * Checks how the engine finds components by type, through base classes and through interfaces that
 * are not components themselves. The tests build small scenes, change them by adding, moving,
 * deactivating or destroying, and compare the names found with the expected scene order. A hook
 * component lets some of them change or search the scene from inside a running frame. The last
 * tests check that steady lookups allocate nothing and that a version number follows structural
 * changes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/core/allocation_counter.hpp"
#include "platform/core/engine.hpp"
#include "platform/core/log.hpp"

using namespace roadvex::platform;

namespace {

// An interface that does not derive from Component, so reaching it from a component pointer takes
// a cross cast. The virtual destructor makes it polymorphic, which dynamic_cast needs here.
class Tagged {
 public:
  virtual ~Tagged() = default;
  std::string tag;
};

class Part : public Component {
 public:
  explicit Part(std::string n = {}) : name(std::move(n)) {}
  std::string name;
};

class TaggedPart : public Part, public Tagged {
 public:
  explicit TaggedPart(std::string n) : Part(std::move(n)) {}
};

// Related to neither Part nor Tagged, so lookups for those must pass it over.
class Other : public Component {};

// The interface before the component: its offset differs from TaggedPart's.
class TaggedFirst : public Tagged, public Component {};

// Runs a hook every frame, to change the scene from inside the frame.
class Hook : public Component {
 public:
  // May be empty, in which case the frame does nothing; tests set it once the scene is ready.
  std::function<void()> onFrame;

 protected:
  void onUpdate() override {
    if (onFrame) onFrame();
  }
};

std::vector<std::string> names(const std::vector<Part*>& parts) {
  std::vector<std::string> out;
  for (Part* p : parts) out.push_back(p->name);
  return out;
}

class ComponentIndexTest : public ::testing::Test {
 protected:
  // Lists the names of the parts in the order the engine returns them, so one comparison checks
  // both membership and order.
  std::vector<std::string> found(bool includeInactive = false) {
    return names(engine.findComponents<Part>(includeInactive));
  }
  Engine engine;
};

}  // namespace

TEST_F(ComponentIndexTest, CrossCastsToInterfacesMatchDynamicCastOnEveryObject) {
  // The answer is remembered per dynamic type; every object of that type must get its own pointer.
  std::vector<Component*> parts;
  // Several objects of each type, so that a remembered answer is used again on another object. A
  // remembered pointer would then be wrong where a remembered offset is right.
  for (int i = 0; i < 3; ++i) {
    SceneObject* o = engine.createObject("O" + std::to_string(i));
    parts.push_back(o->addComponent<TaggedPart>("t"));
    parts.push_back(o->addComponent<TaggedFirst>());
    parts.push_back(o->addComponent<Other>());
  }
  // Other has no Tagged base, so for it both sides must be null.
  for (Component* c : parts) EXPECT_EQ(componentAs<Tagged>(c), dynamic_cast<Tagged*>(c));
  EXPECT_NE(static_cast<void*>(componentAs<Tagged>(parts[0])), static_cast<void*>(parts[0]))
      << "the interface sits behind the component here, so an offset is applied";
}

TEST_F(ComponentIndexTest, FindsInSceneOrderThroughBasesAndInterfaces) {
  SceneObject* a = engine.createObject("A");
  a->addComponent<Part>("a1");
  // This first lookup matters to what follows: the parts added afterwards must enter an index that
  // already exists.
  EXPECT_EQ(found(), (std::vector<std::string>{"a1"})) << "the index is built on the first lookup";
  SceneObject* b = engine.createObject("B");
  b->addComponent<TaggedPart>("b1");
  b->addComponent<Other>();
  // Added later to the older object: still found before the newer object's parts.
  a->addComponent<Part>("a2");
  // Order goes by object first and by component within the object, so "a2" comes before "b1"
  // although it was added later.
  EXPECT_EQ(found(), (std::vector<std::string>{"a1", "a2", "b1"}));

  std::vector<Tagged*> tagged = engine.findComponents<Tagged>();
  ASSERT_EQ(tagged.size(), 1u);
  EXPECT_EQ(dynamic_cast<TaggedPart*>(tagged[0])->name, "b1");
  EXPECT_EQ(engine.findComponent<Other>(), b->getComponent<Other>());
  EXPECT_EQ(names(b->getComponents<Part>()), (std::vector<std::string>{"b1"}));
  // Starting from the Part base must lead to the same interface pointer as the search through the
  // engine.
  EXPECT_EQ(componentAs<Tagged>(b->getComponent<Part>()), tagged[0]);
  EXPECT_EQ(componentAs<Other>(a->getComponent<Part>()), nullptr);
}

// Checks that lookups follow the effective activity of an object, which its ancestors can change,
// and that the creation order survives every move.
TEST_F(ComponentIndexTest, FollowsActivationAndReparenting) {
  SceneObject* root = engine.createObject("Root");
  SceneObject* child = engine.createObject("Child", &root->transform());
  SceneObject* loose = engine.createObject("Loose");
  root->addComponent<Part>("root");
  child->addComponent<Part>("child");
  loose->addComponent<Part>("loose");
  const std::vector<std::string> all{"root", "child", "loose"};

  root->setActive(false);
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_EQ(found(), (std::vector<std::string>{"loose"}));
  // Asking for inactive ones as well returns the parts under the deactivated root.
  EXPECT_EQ(found(true), all);

  // Moving the child out from under the inactive root activates it; moving the loose object in
  // deactivates it.
  child->transform().setParent(nullptr);
  loose->transform().setParent(&root->transform());
  EXPECT_TRUE(child->activeInHierarchy());
  EXPECT_FALSE(loose->activeInHierarchy());
  EXPECT_EQ(found(), (std::vector<std::string>{"child"}));

  root->setActive(true);
  // The child is no longer under the root, so it needs its own switch; the loose object came back
  // together with the root.
  child->setActive(false);
  EXPECT_EQ(found(), (std::vector<std::string>{"root", "loose"}));
  EXPECT_EQ(found(true), all) << "reparenting keeps the creation order";
}

TEST_F(ComponentIndexTest, ActivityInTheHierarchyFollowsEveryAncestor) {
  // A chain a > b > c > d, driven through a table of changes; each row gives the expected
  // activeInHierarchy of a, b, c, d afterwards.
  SceneObject* a = engine.createObject("a");
  SceneObject* b = engine.createObject("b", &a->transform());
  SceneObject* c = engine.createObject("c", &b->transform());
  SceneObject* d = engine.createObject("d", &c->transform());
  struct Row {
    std::function<void()> change;
    std::vector<bool> expected;
  };
  // The rows build on one another and must run in this order. After the fifth, "a" is off and
  // everything below it is inactive. The sixth detaches "c", whose own flag is still on, so "c"
  // and "d" become active while "a" and "b" stay off.
  const std::vector<Row> rows = {
      {[&] { b->setActive(false); }, {true, false, false, false}},
      {[&] { d->setActive(false); }, {true, false, false, false}},
      {[&] { b->setActive(true); }, {true, true, true, false}},
      {[&] { d->setActive(true); }, {true, true, true, true}},
      {[&] { a->setActive(false); }, {false, false, false, false}},
      {[&] { c->transform().setParent(nullptr); }, {false, false, true, true}},
      {[&] { c->transform().setParent(&a->transform()); }, {false, false, false, false}},
      {[&] { a->setActive(true); }, {true, true, true, true}},
  };
  // Checks the whole chain after every row, so an object that should not have changed is caught
  // too.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i].change();
    const std::vector<bool> got{a->activeInHierarchy(), b->activeInHierarchy(), c->activeInHierarchy(),
                                d->activeInHierarchy()};
    EXPECT_EQ(got, rows[i].expected) << "after row " << i;
  }
}

TEST_F(ComponentIndexTest, DestroyedComponentsLeaveAtOnceAndAreFreedAtFrameEnd) {
  SceneObject* a = engine.createObject("A");
  SceneObject* b = engine.createObject("B");
  Part* a1 = a->addComponent<Part>("a1");
  a->addComponent<Part>("a2");
  b->addComponent<Part>("b1");
  EXPECT_EQ(found().size(), 3u);
  // Destroys a single component here and a whole object next; both must vanish from lookups before
  // the frame ends.
  engine.destroy(a1);
  engine.destroy(b);
  EXPECT_EQ(found(true), (std::vector<std::string>{"a2"})) << "marked components are skipped at once";
  // Ending a frame frees what was marked. The result must stay the same afterwards, and the part
  // created next must be found as usual.
  engine.runFrame(0.0f);
  EXPECT_EQ(found(true), (std::vector<std::string>{"a2"}));
  SceneObject* c = engine.createObject("C");
  c->addComponent<Part>("c1");
  EXPECT_EQ(found(), (std::vector<std::string>{"a2", "c1"}));
}

// A walk sees the parts that existed when it began, less those destroyed before it reaches them.
TEST_F(ComponentIndexTest, ChangesDuringAWalkNeitherSkipNorRepeat) {
  SceneObject* a = engine.createObject("A");
  SceneObject* b = engine.createObject("B");
  SceneObject* c = engine.createObject("C");
  a->addComponent<Part>("a");
  Part* bp = b->addComponent<Part>("b");
  c->addComponent<Part>("c");
  SceneObject* hookObject = engine.createObject("Hook");
  Hook* hook = hookObject->addComponent<Hook>();
  std::vector<std::string> walked;
  hook->onFrame = [&] {
    // The changes are made at the first part, while "b" and "c" are still ahead.
    for (Part* p : engine.findComponents<Part>()) {
      walked.push_back(p->name);
      if (p->name == "a") {
        // Added before the walk's position (to the first object) and after it (a new object),
        // one destroyed ahead, and a nested walk.
        a->addComponent<Part>("a+");
        engine.createObject("D")->addComponent<Part>("d");
        engine.destroy(bp);
        // The nested walk hides the new parts as well, because the outer one is still running, and
        // it already leaves out the destroyed "b".
        EXPECT_EQ(names(engine.findComponents<Part>()), (std::vector<std::string>{"a", "c"}));
      }
    }
    hook->onFrame = nullptr;
  };
  engine.runFrame(1.0f / 60);
  EXPECT_EQ(walked, (std::vector<std::string>{"a", "c"}));
  // With the walks over, the additions appear in scene order: "a+" beside "a" on the oldest
  // object, and "d" last.
  EXPECT_EQ(found(), (std::vector<std::string>{"a", "a+", "c", "d"}));
}

TEST_F(ComponentIndexTest, AnObjectsComponentsWalkIgnoresComponentsAddedDuringIt) {
  SceneObject* o = engine.createObject("O");
  o->addComponent<Part>("1");
  o->addComponent<Other>();
  o->addComponent<Part>("2");
  std::vector<std::string> walked;
  // Sixteen parts are added at each visited one. If the walk took them in, it would not come to an
  // end.
  for (Part* p : o->getComponents<Part>()) {
    walked.push_back(p->name);
    // Enough to make the list grow its storage.
    for (int i = 0; i < 16; ++i) o->addComponent<Part>("late");
  }
  EXPECT_EQ(walked, (std::vector<std::string>{"1", "2"}));
  const std::vector<Part*> all = o->getComponents<Part>();
  // The two original parts plus 16 for each of the two visited make 34.
  EXPECT_EQ(all.size(), 34u);
}

TEST_F(ComponentIndexTest, SteadyFramesOfLookupsAllocateNothing) {
  // The echo setting is shared by the whole process, so the test turns it back on at the end.
  Log::setEchoToStderr(false);
  // Thirty objects get a Part, and every third, 10 in all, a TaggedPart too: 40 parts with names
  // of one letter.
  for (int i = 0; i < 30; ++i) {
    SceneObject* o = engine.createObject("Car" + std::to_string(i));
    o->addComponent<Part>("p");
    if (i % 3 == 0) o->addComponent<TaggedPart>("t");
  }
  SceneObject* hookObject = engine.createObject("Hook");
  Hook* hook = hookObject->addComponent<Hook>();
  std::vector<Part*> buffer;
  std::size_t seen = 0;
  // Uses four kinds of lookup in one frame: a walk, a fill of the caller's buffer, a search within
  // one object and a search for a single component. The vector is kept between frames so that its
  // storage can be used again.
  hook->onFrame = [&] {
    seen = 0;
    for (Part* p : engine.findComponents<Part>()) seen += p->name.size();
    engine.findComponents<Part>(buffer);
    for (Part* p : buffer)
      for (Tagged* t : p->object().getComponents<Tagged>()) seen += t->tag.size();
    if (engine.findComponent<Other>()) ++seen;
  };
  for (int i = 0; i < 5; ++i) engine.runFrame(1.0f / 60);  // warm-up: the index and buffers fill
  const std::uint64_t before = AllocationCounter::count();
  for (int i = 0; i < 100; ++i) engine.runFrame(1.0f / 60);
  EXPECT_EQ(AllocationCounter::count() - before, 0u);
  // The 40 name letters only: the tags are empty and no Other exists. It also shows that the
  // lookups really ran.
  EXPECT_EQ(seen, 40u);
  engine.createObject("Counted");
  EXPECT_GT(AllocationCounter::count() - before, 0u) << "the counter sees this binary's allocations";
  Log::setEchoToStderr(true);
}

// Anything cached from the hierarchy can be kept while this number stays the same, so each
// structural change has to move it.
TEST_F(ComponentIndexTest, HierarchyVersionMovesWithEveryStructuralChange) {
  SceneObject* a = engine.createObject("A");
  SceneObject* b = engine.createObject("B");
  Part* p = a->addComponent<Part>("p");
  // Run in this order; the object "b" is destroyed last because earlier entries still use it.
  const std::vector<std::function<void()>> changes = {
      [&] { b->transform().setParent(&a->transform()); },
      [&] { b->setActive(false); },
      [&] { p->setEnabled(false); },
      [&] { a->addComponent<Other>(); },
      [&] { engine.createObject("C"); },
      [&] { engine.destroy(b); },
  };
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const std::uint64_t before = SceneObject::hierarchyVersion();
    changes[i]();
    EXPECT_NE(SceneObject::hierarchyVersion(), before) << "change " << i;
  }
  const std::uint64_t before = SceneObject::hierarchyVersion();
  // Setting a state that already holds, or moving an object in space, leaves the structure as it
  // was, so the number must not move.
  a->setActive(true);  // already active
  a->transform().setLocalPosition({1, 2, 3});
  EXPECT_EQ(SceneObject::hierarchyVersion(), before);
}
