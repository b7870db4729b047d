#pragma once
// A multicast notification. Handlers run synchronously in subscription order; a handler added twice
// runs twice; unsubscribing removes the most recently added equal handler; raising works on the list
// as it was when raising began, so changes made by handlers affect only later raisings.
#include <algorithm>
#include <vector>

#include "platform/core/delegate.hpp"
#include "platform/core/scratch_list.hpp"

namespace roadvex::platform {

template <class... Args>
class Event {
 public:
  using Handler = Delegate<void(Args...)>;

  void subscribe(const Handler& handler) {
    if (!handler) return;
    handlers_.push_back(handler);
    // The snapshot storage grows with the lists when they are built, not at a first raise in play
    // (twice the list: a handler may raise an event of the same kind).
    std::vector<Handler>& buffer = snapshotBuffer();
    if (buffer.capacity() < 2 * handlers_.size()) buffer.reserve(2 * handlers_.size());
  }
  void unsubscribe(const Handler& handler) {
    auto it = std::find(handlers_.rbegin(), handlers_.rend(), handler);
    if (it != handlers_.rend()) handlers_.erase(std::next(it).base());
  }
  Event& operator+=(const Handler& handler) { subscribe(handler); return *this; }
  Event& operator-=(const Handler& handler) { unsubscribe(handler); return *this; }

  void raise(Args... args) const {
    if (handlers_.empty()) return;
    ScratchList<Handler> snapshot(snapshotBuffer());
    for (const Handler& h : handlers_) snapshot.push_back(h);
    // A copy to call: a handler that raises again may move the buffer.
    for (std::size_t i = 0; i < snapshot.size(); ++i) {
      const Handler h = snapshot[i];
      h(args...);
    }
  }
  void operator()(Args... args) const { raise(args...); }

  std::size_t count() const { return handlers_.size(); }
  bool empty() const { return handlers_.empty(); }
  void clear() { handlers_.clear(); }

 private:
  // The snapshots' storage, shared by every raise of this kind of event.
  static std::vector<Handler>& snapshotBuffer() {
    static std::vector<Handler> buffer;
    return buffer;
  }
  std::vector<Handler> handlers_;
};

}  // namespace roadvex::platform
