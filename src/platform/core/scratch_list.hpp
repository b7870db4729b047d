#pragma once
// A list built, walked and dropped within one call, kept in a buffer shared from call to call so
// that steady frames allocate nothing. Calls may nest (a callback during the walk builds its own
// list): each uses the part of the buffer above what was there when it began and gives it back
// when it ends; access is by index, which stays valid when a nested list grows the buffer.
#include <cstddef>
#include <vector>

namespace roadvex::platform {

template <class T>
class ScratchList {
 public:
  explicit ScratchList(std::vector<T>& buffer) : buffer_(buffer), base_(buffer.size()) {}
  ~ScratchList() { buffer_.erase(buffer_.begin() + static_cast<std::ptrdiff_t>(base_), buffer_.end()); }
  ScratchList(const ScratchList&) = delete;
  ScratchList& operator=(const ScratchList&) = delete;

  void push_back(const T& value) { buffer_.push_back(value); }
  std::size_t size() const { return buffer_.size() - base_; }
  bool empty() const { return size() == 0; }
  T& operator[](std::size_t i) { return buffer_[base_ + i]; }

 private:
  std::vector<T>& buffer_;
  std::size_t base_;
};

}  // namespace roadvex::platform
