/*
 * Checks the order in which an event calls its handlers, what happens when the list changes during
 * a raise, and how numbered places in a text are filled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/event.hpp"
#include "platform/core/text_format.hpp"

using namespace roadvex::platform;

namespace {
// Writes its name and the value to a vector owned by the test, so calls to several listeners end
// up in one ordered list.
struct Listener {
  std::vector<std::string>* out;
  std::string name;
  void on(int v) { out->push_back(name + std::to_string(v)); }
  void other(int v) { out->push_back(name + "o" + std::to_string(v)); }
};
}  // namespace

TEST(EventTest, OrderDuplicatesAndUnsubscribeMostRecent) {
  std::vector<std::string> out;
  Listener a{&out, "a"}, b{&out, "b"};
  Event<int> e;
  e.raise(0);  // no subscribers: nothing
  auto ha = Event<int>::Handler::bind<&Listener::on>(&a);
  auto hb = Event<int>::Handler::bind<&Listener::on>(&b);
  e += ha;
  e += hb;
  e += ha;
  e.raise(1);
  EXPECT_EQ(out, (std::vector<std::string>{"a1", "b1", "a1"}));
  out.clear();
  // The list a, b, a becomes a, b. Removing the first copy instead would leave b, a.
  e -= ha;  // removes the most recent copy
  e.raise(2);
  EXPECT_EQ(out, (std::vector<std::string>{"a2", "b2"}));
  out.clear();
  e -= Event<int>::Handler::bind<&Listener::other>(&a);  // a different method: no match
  e.raise(3);
  EXPECT_EQ(out.size(), 2u);
}

TEST(EventTest, RaisingUsesSnapshotOfSubscribers) {
  Event<> e;
  int late = 0, first = 0;
  auto lateHandler = Event<>::Handler::callable([&] { ++late; });
  // Declared before it is assigned so that the lambda can refer to the handler and unsubscribe
  // itself.
  Event<>::Handler firstHandler;
  firstHandler = Event<>::Handler::callable([&] {
    ++first;
    e -= firstHandler;
    e += lateHandler;
  });
  e += firstHandler;
  e.raise();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(late, 0) << "a handler added while raising runs only from the next raise";
  // The first handler has removed itself, so only the late one runs now.
  e.raise();
  EXPECT_EQ(first, 1);
  EXPECT_EQ(late, 1);
}

TEST(TextFormatTest, NumberedPlaces) {
  EXPECT_EQ(formatText("LevelIndex ({0}) is negative!", -1), "LevelIndex (-1) is negative!");
  EXPECT_EQ(formatText("{1}-{0}-{1}", "a", 2), "2-a-2");
  // A place with no matching argument stays in the text as written.
  EXPECT_EQ(formatText("keep {5} and {x}", 1), "keep {5} and {x}");
}
