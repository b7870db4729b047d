/*
 * Checks the allocation counter by differences between two readings, since the whole process
 * shares it, and checks the stack recording by capturing what it writes to standard error.
 */
#include "platform/core/allocation_counter.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace roadvex::platform {
namespace {

TEST(AllocationCounterTest, CountsEveryNewAndWhatIsRoutedToIt) {
  std::vector<std::unique_ptr<int>> kept;
  kept.reserve(3);
  const std::uint64_t before = AllocationCounter::count();
  // Space was reserved beforehand, so push_back itself allocates nothing: three integers plus the
  // one routed call make 4.
  for (int i = 0; i < 3; ++i) kept.push_back(std::make_unique<int>(i));
  AllocationCounter::countAllocation();
  EXPECT_EQ(AllocationCounter::count() - before, 4u);
}

// What scripts/allocation-sites --steady reads: a stack per allocation of a kept stretch, nothing
// of a dropped one.
TEST(AllocationCounterTest, StacksOfAWatchedStretchAreWrittenOrDropped) {
  ASSERT_EQ(setenv("ROADVEX_ALLOCATION_STACKS", "1", 1), 0);
  std::vector<std::unique_ptr<int>> kept;
  // Reserved before watching starts, so growth of the vector cannot add stacks of its own.
  kept.reserve(8);
  ::testing::internal::CaptureStderr();
  AllocationCounter::beginStacks();
  for (int i = 0; i < 3; ++i) kept.push_back(std::make_unique<int>(i));
  AllocationCounter::endStacks(true);
  AllocationCounter::beginStacks();
  for (int i = 0; i < 2; ++i) kept.push_back(std::make_unique<int>(i));
  AllocationCounter::endStacks(false);
  kept.push_back(std::make_unique<int>(9));  // not watched at all
  const std::string err = ::testing::internal::GetCapturedStderr();

  std::istringstream in(err);
  int stacks = 0, framesInThisTest = 0;
  for (std::string line; std::getline(in, line);) {
    // Such a line opens each stack, so counting them counts the recorded allocations: 3 from the
    // kept stretch, none from the dropped 2 or the unwatched one.
    if (line == "allocation") ++stacks;
    else if (line.find("test_platform_core") != std::string::npos) ++framesInThisTest;
  }
  EXPECT_EQ(stacks, 3) << err;
  EXPECT_GE(framesInThisTest, 3) << err;  // each stack names the code that allocated
}

}  // namespace
}  // namespace roadvex::platform
