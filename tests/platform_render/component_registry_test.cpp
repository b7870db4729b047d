#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "platform/render/component_registry.hpp"

namespace roadvex::platform {
namespace {

struct Item : RegistrySlot {
  int id = 0;
};

// The registry lists exactly the enabled items in the order they were last enabled, whatever mix
// of enables, disables, repeats and reads comes: the same list as erasing and appending gives.
TEST(ComponentRegistryTest, KeepsTheEnableOrderThroughAnyMixOfChanges) {
  std::vector<Item> items(300);
  for (int i = 0; i < 300; ++i) items[static_cast<std::size_t>(i)].id = i;
  std::vector<Item*> expected;
  std::mt19937 rng(11);
  for (int step = 0; step < 20000; ++step) {
    Item* item = &items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(rng)];
    const bool listed = std::find(expected.begin(), expected.end(), item) != expected.end();
    // Enables outnumber disables early, the other way round later: the list grows, then empties.
    const bool enable = std::uniform_int_distribution<int>(0, 99)(rng) < (step < 10000 ? 65 : 35);
    if (enable) {
      ComponentRegistry<Item>::add(item);
      if (!listed) expected.push_back(item);
    } else {
      ComponentRegistry<Item>::remove(item);
      std::erase(expected, item);
    }
    // Read now and then, so that gaps pile up in between.
    if (step % 97 == 0 || step > 19900) {
      ASSERT_EQ(ComponentRegistry<Item>::all(), expected) << "step " << step;
    }
  }
  for (Item& item : items) ComponentRegistry<Item>::remove(&item);
  EXPECT_TRUE(ComponentRegistry<Item>::all().empty());
}

}  // namespace
}  // namespace roadvex::platform
