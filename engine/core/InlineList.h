#pragma once
// A short list kept inside its owner: the first N items need no heap, more go to a vector. For
// lists that every object carries and that are nearly always short (a component's routines).
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

namespace sx {

template <class T, size_t N>
class InlineList {
public:
  static constexpr size_t kInline = N;
  size_t size() const { return count_ + more_.size(); }
  bool empty() const { return size() == 0; }
  const T& operator[](size_t i) const { return i < N ? items_[i] : more_[i - N]; }
  T& operator[](size_t i) { return i < N ? items_[i] : more_[i - N]; }

  void push_back(const T& v) {
    if (count_ < N) {
      items_[count_++] = v;
      return;
    }
    // A list that spills once may well again: room for eight times its inline items at once.
    if (more_.capacity() == 0) more_.reserve(7 * N);
    more_.push_back(v);
  }
  // Empties the list; the vector keeps its room.
  void clear() {
    count_ = 0;
    more_.clear();
  }
  // Removes the items `drop` accepts, keeping the order of the rest.
  template <class P>
  void eraseIf(P&& drop) {
    size_t kept = 0, n = size();
    for (size_t i = 0; i < n; ++i)
      if (!drop(std::as_const(*this)[i])) (*this)[kept++] = std::as_const(*this)[i];
    if (kept <= N) {
      count_ = kept;
      more_.clear();
    } else {
      more_.resize(kept - N);
    }
  }
  void swap(InlineList& o) {
    std::swap(items_, o.items_);
    std::swap(count_, o.count_);
    more_.swap(o.more_);
  }

private:
  std::array<T, N> items_{};
  size_t count_ = 0;
  std::vector<T> more_;  // only once the inline items are all used
};

}  // namespace sx
