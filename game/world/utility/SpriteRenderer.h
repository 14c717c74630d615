#pragma once
// A flat bar in the world drawn by the MeshRenderer on the same object, through a material with
// named float parameters. "_Health" (0..1, clamped) is the part of the bar that shows: the bar
// shrinks towards its left end, so a full bar is `width` wide and an empty one is gone.
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"

namespace sx {

class SpriteRenderer : public Behaviour {
public:
  float width = 1;  // units, the full bar

  static void describe(Describe<SpriteRenderer>& d) { d.SX_FIELD(width).op("SetHealth", &SpriteRenderer::setHealth); }
  SpriteRenderer() { floats_.reserve(4); }  // a health bar's first hit adds to no list

  void setFloat(const std::string& name, float value);
  // The parameter's value, or `fallback` while nothing was written to it.
  float getFloat(const std::string& name, float fallback = 0) const;
  bool hasFloat(const std::string& name) const;
  // How many writes the material has had: the bars write only when something changed.
  int writes() const { return writes_; }

  void setHealth(float v) { setFloat("_Health", v); }
  void Awake() override;

private:
  void applyHealth(float v);
  std::vector<std::pair<std::string, float>> floats_;
  Vector3 restPosition_, restScale_{1, 1, 1};
  int writes_ = 0;
};

}  // namespace sx
