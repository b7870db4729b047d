#pragma once
// Enabled components of one kind, in the order they were enabled; the renderer walks these lists
// instead of searching the scene every frame.
#include <algorithm>
#include <vector>

namespace roadvex::platform {

template <class T>
class ComponentRegistry {
 public:
  static void add(T* c) {
    auto& l = list();
    if (std::find(l.begin(), l.end(), c) == l.end()) l.push_back(c);
  }
  static void remove(T* c) {
    auto& l = list();
    l.erase(std::remove(l.begin(), l.end(), c), l.end());
  }
  static const std::vector<T*>& all() { return list(); }

 private:
  static std::vector<T*>& list() {
    static std::vector<T*> l;
    return l;
  }
};

}  // namespace roadvex::platform
