#pragma once
// An open-addressing table from a non-zero 64-bit key to a value, for the contact bookkeeping of
// every physics step: entries live in one array, so adding and removing them never touches the
// heap once the table has its room (it doubles when more than half full).
#include <cstdint>
#include <utility>
#include <vector>

namespace sx {

template <class V>
class PairTable {
public:
  size_t size() const { return count_; }

  void reserve(size_t n) {
    size_t want = 16;
    while (want < n * 2) want *= 2;
    if (want > slots_.size()) rehash(want);
  }

  V* find(uint64_t key) {
    if (!key || slots_.empty()) return nullptr;
    for (size_t i = home(key);; i = (i + 1) & mask()) {
      if (slots_[i].key == key) return &slots_[i].value;
      if (!slots_[i].key) return nullptr;
    }
  }

  // The entry for key, made (value-initialised) when missing; true when made.
  std::pair<V*, bool> tryEmplace(uint64_t key) {
    if ((count_ + 1) * 2 > slots_.size()) rehash(slots_.empty() ? 16 : slots_.size() * 2);
    size_t i = home(key);
    for (; slots_[i].key; i = (i + 1) & mask())
      if (slots_[i].key == key) return {&slots_[i].value, false};
    slots_[i].key = key;
    slots_[i].value = V{};
    ++count_;
    return {&slots_[i].value, true};
  }

  // Removes key; pointers to other entries may move. False when it was not there.
  bool erase(uint64_t key) {
    if (!key || slots_.empty()) return false;
    size_t i = home(key);
    for (; slots_[i].key != key; i = (i + 1) & mask())
      if (!slots_[i].key) return false;
    // Shift later entries of the same run back, so lookups never stop at a hole.
    for (size_t j = (i + 1) & mask(); slots_[j].key; j = (j + 1) & mask()) {
      size_t h = home(slots_[j].key);
      bool stays = i <= j ? (i < h && h <= j) : (i < h || h <= j);
      if (stays) continue;
      slots_[i] = std::move(slots_[j]);
      i = j;
    }
    slots_[i].key = 0;
    --count_;
    return true;
  }

  void clear() {
    for (Slot& s : slots_) s.key = 0;
    count_ = 0;
  }

private:
  struct Slot {
    uint64_t key = 0;  // 0: empty
    V value{};
  };
  size_t mask() const { return slots_.size() - 1; }
  size_t home(uint64_t k) const {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdull;
    k ^= k >> 33;
    return size_t(k) & mask();
  }
  void rehash(size_t n) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(n, Slot{});
    count_ = 0;
    for (Slot& s : old)
      if (s.key) *tryEmplace(s.key).first = std::move(s.value);
  }

  std::vector<Slot> slots_;
  size_t count_ = 0;
};

}  // namespace sx
