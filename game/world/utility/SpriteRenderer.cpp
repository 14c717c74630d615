/*
 * Keeps named floats in a list and turns one of them, "_Health", into the object's scale and
 * position. Each resize starts from the pose taken in Awake, not from the current one, so repeated
 * writes do not add up. Awake therefore has to run before the first health write.
 */
#include "game/world/utility/SpriteRenderer.h"

#include <cmath>

#include "engine/core/Engine.h"

namespace sx {
SX_COMPONENT(SpriteRenderer);

void SpriteRenderer::Awake() {
  restPosition_ = transform()->localPosition();
  restScale_ = transform()->localScale();
}

void SpriteRenderer::setFloat(const std::string& name, float value) {
  ++writes_;
  bool found = false;
  for (auto& [n, v] : floats_)
    if (n == name) {
      v = value;
      found = true;
    }
  if (!found) floats_.emplace_back(name, value);
  if (name == "_Health") applyHealth(value);
}

float SpriteRenderer::getFloat(const std::string& name, float fallback) const {
  for (const auto& [n, v] : floats_)
    if (n == name) return v;
  return fallback;
}

bool SpriteRenderer::hasFloat(const std::string& name) const {
  for (const auto& [n, v] : floats_)
    if (n == name) return true;
  return false;
}

void SpriteRenderer::applyHealth(float v) {
  // Infinity and NaN show as empty. Only the drawing is clamped: getFloat still returns the raw
  // value, so 100 reads back as 100 while the bar is full.
  float shown = std::isfinite(v) ? std::fmin(1.0f, std::fmax(0.0f, v)) : 0.0f;
  Vector3 s = restScale_;
  s.x = restScale_.x * shown;
  transform()->setLocalScale(s);
  // Keep the left end where it was: move the centre by half of what went.
  Vector3 p = restPosition_;
  // With width 2, scale 1 and shown 0.25 the centre moves left by 2 * 0.75 / 2 = 0.75; the bar is
  // then 0.5 wide and its left end is still 1 left of the rest position.
  p.x = restPosition_.x - width * restScale_.x * (1 - shown) * 0.5f;
  transform()->setLocalPosition(p);
}

}  // namespace sx
