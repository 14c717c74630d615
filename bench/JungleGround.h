#pragma once
// The ground the terrain benchmarks stand on: 257 x 257 heights over 256 x 256 units (a sample
// a unit), rolling hills up to about 9 units with a river valley along Z through the middle,
// and the height of any point on it (on the same triangles the collider has).
#include <cmath>
#include <vector>

namespace sx::bench {

constexpr int kGroundSamples = 257;
constexpr float kGroundSize = 256;

inline float groundHeightAt(float x, float z) {
  float hills = 3.0f * std::sin(x * 0.045f) * std::cos(z * 0.05f) + 2.0f * std::sin(x * 0.11f + z * 0.07f) +
                1.2f * std::cos(z * 0.17f - x * 0.03f);
  float valley = 6.0f * std::exp(-(x - 10) * (x - 10) / 300.0f);  // the river's bed
  return hills + 4.0f - valley;
}

// Rows along +Z of heights along +X, the field centred on the origin.
inline std::vector<std::vector<float>> groundRows() {
  std::vector<std::vector<float>> rows(kGroundSamples, std::vector<float>(kGroundSamples, 0.0f));
  for (int j = 0; j < kGroundSamples; ++j)
    for (int i = 0; i < kGroundSamples; ++i)
      rows[size_t(j)][size_t(i)] = groundHeightAt(float(i) - kGroundSize / 2, float(j) - kGroundSize / 2);
  return rows;
}

// The surface's height between samples, as the collider's triangles have it (each cell split
// from its +X,-Z corner to its -X,+Z corner).
inline float surfaceAt(const std::vector<std::vector<float>>& rows, float x, float z) {
  float gx = std::fmin(std::fmax(x + kGroundSize / 2, 0.0f), kGroundSize - 1e-3f);
  float gz = std::fmin(std::fmax(z + kGroundSize / 2, 0.0f), kGroundSize - 1e-3f);
  int i = int(gx), j = int(gz);
  float fx = gx - float(i), fz = gz - float(j);
  float h00 = rows[size_t(j)][size_t(i)], h10 = rows[size_t(j)][size_t(i + 1)];
  float h01 = rows[size_t(j + 1)][size_t(i)], h11 = rows[size_t(j + 1)][size_t(i + 1)];
  if (fx + fz <= 1) return h00 + fx * (h10 - h00) + fz * (h01 - h00);
  return h11 + (1 - fx) * (h01 - h11) + (1 - fz) * (h10 - h11);
}

}  // namespace sx::bench
