#pragma once
// The spread every skill number is rolled with: a random percent in [100 - variance,
// 100 + variance) of the value, rounded down, kept inside an int.
#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/random/Random.h"

namespace sx::skill {

inline int roll(Random& rng, int value, int variance) {
  int r = rng.range(100 - variance, 100 + variance);
  int64_t v = int64_t(r) * int64_t(value) / 100;
  return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Answers of a damage call that dealt nothing.
inline bool refused(const std::string& answer) {
  return answer == "Miss" || answer == "Evaded" || answer == "Guard" || answer == "Invulnerable";
}

// Whether a volume fired by `side` may hurt an object tagged `tag`.
inline bool opposes(const std::string& side, const std::string& tag) {
  if (side == "Enemy") return tag == "Player" || tag == "Ally";
  if (side == "Player") return tag == "Enemy";
  return false;
}

}  // namespace sx::skill
