#pragma once
// One seedable generator for the whole game, so a run with the same seed repeats exactly.
// Integer ranges are half-open [a, b); float ranges are closed [a, b].
#include <cstdint>

#include "engine/math/Math.h"

namespace sx {

class Random {
public:
  explicit Random(uint64_t seed = 0) { setSeed(seed); }
  void setSeed(uint64_t seed);
  uint64_t next();
  // [a, b); returns a when b <= a.
  int range(int a, int b);
  // [a, b]
  float range(float a, float b);
  // [0, 1]
  float value();
  Vector3 insideUnitSphere();
  Vector2 insideUnitCircle();
  Vector3 onUnitSphere();

private:
  uint64_t s_[4] = {};
};

}  // namespace sx
