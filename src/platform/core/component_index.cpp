/*
 * Keeps the entries sorted by object serial, then component serial, and puts off structural
 * changes while walkers_ is above zero. add and remove run the matcher first, so a component of
 * another type never reaches the lists.
 */
#include "platform/core/component_index.hpp"

#include <algorithm>

#include "platform/core/scene_object.hpp"

namespace roadvex::platform {

void ComponentIndex::add(Component* c) {
  void* typed = matcher_(c);
  if (!typed) return;
  Entry e{c, typed, c->object().serial_, c->serial_};
  if (walkers_ > 0) waiting_.push_back(e);
  else insert(e);
}

void ComponentIndex::insert(const Entry& e) {
  // Usually the newest object's newest component: the end.
  if (entries_.empty() || before(entries_.back(), e)) entries_.push_back(e);
  else entries_.insert(std::upper_bound(entries_.begin(), entries_.end(), e, before), e);
}

void ComponentIndex::remove(Component* c) {
  if (!matcher_(c)) return;
  Entry key{c, nullptr, c->object().serial_, c->serial_};
  auto it = std::lower_bound(entries_.begin(), entries_.end(), key, before);
  if (it != entries_.end() && it->component == c) {
    if (walkers_ > 0) {
      // The hole keeps its serials, so the list stays sorted and later binary searches still work.
      it->component = nullptr;
      holes_ = true;
    } else {
      entries_.erase(it);
    }
    return;
  }
  // A component added during the current walk is still waiting; dropping it here keeps endWalk
  // from inserting a pointer to a freed component.
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [c](const Entry& w) { return w.component == c; }),
                 waiting_.end());
}

void ComponentIndex::endWalk() {
  if (--walkers_ > 0) return;
  if (holes_) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.component; }),
                   entries_.end());
    holes_ = false;
  }
  for (const Entry& e : waiting_) insert(e);
  waiting_.clear();
}

}  // namespace roadvex::platform
