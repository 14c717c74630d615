/*
 * Advances a shared four-word state and shapes its output into integers, floats and vectors.
 * Drawing moves the state on, so the order of calls decides the later results. The sphere and
 * circle draws retry until a point fits, so they take a varying number of steps.
 */
#include "engine/random/Random.h"

namespace sx {

namespace {
uint64_t splitmix(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
uint64_t rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
}  // namespace

void Random::setSeed(uint64_t seed) {
  // splitmix moves seed on by reference, so the four words differ and cannot all be zero, a state
  // next() would never leave.
  for (auto& s : s_) s = splitmix(seed);
}

// xoshiro256**: the same sequence on every platform and compiler.
uint64_t Random::next() {
  uint64_t result = rotl(s_[1] * 5, 7) * 9;
  uint64_t t = s_[1] << 17;
  s_[2] ^= s_[0];
  s_[3] ^= s_[1];
  s_[1] ^= s_[2];
  s_[0] ^= s_[3];
  s_[2] ^= t;
  s_[3] = rotl(s_[3], 45);
  return result;
}

int Random::range(int a, int b) {
  if (b <= a) return a;
  uint64_t span = uint64_t(int64_t(b) - int64_t(a));
  // Multiply-shift maps 64 random bits onto the span without modulo bias worth noticing.
  __extension__ typedef unsigned __int128 u128;
  // For a = 10 and b = 13 the span is 3, so the high half is 0, 1 or 2.
  u128 m = u128(next()) * span;
  return int(int64_t(a) + int64_t(uint64_t(m >> 64)));
}

// The top 24 bits fit a float exactly; all ones divided by 2^24 - 1 gives 1, so the upper end is
// reachable.
float Random::value() { return float(next() >> 40) / float((1u << 24) - 1); }

float Random::range(float a, float b) { return a + (b - a) * value(); }

Vector3 Random::insideUnitSphere() {
  for (;;) {
    Vector3 v{range(-1.0f, 1.0f), range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    Vector2 v{range(-1.0f, 1.0f), range(-1.0f, 1.0f)};
    if (v.sqrMagnitude() <= 1.0f) return v;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    Vector3 v = insideUnitSphere();
    // Near-zero vectors are redrawn, as their direction is too coarse to normalize.
    if (v.sqrMagnitude() > 1e-4f) return v.normalized();
  }
}

}  // namespace sx
