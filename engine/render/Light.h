#pragma once
// The scene's sun and its look: one directional Light (the first that is showing) shines
// along its object's forward; RenderSettings, on any object, sets the sky, ambient light and
// fog. Without them the renderer uses the defaults below.
//
//   {"name": "Sun", "rotation": [50, -30, 0], "components": [{"type": "Light", "intensity": 1.1}]}
//   {"name": "Environment", "components": [{"type": "RenderSettings", "fogEnd": 180}]}
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace sx {

class Light final : public Behaviour {
public:
  Color color{1.0f, 0.96f, 0.88f};
  float intensity = 1.0f;
  bool shadows = true;
  float shadowStrength = 0.75f;  // 0: shadows not darker at all, 1: only ambient light in shadow

  static void describe(Describe<Light>& d) {
    d.SX_FIELD(color)
        .SX_FIELD(intensity)
        .SX_FIELD(shadows)
        .SX_FIELD(shadowStrength);
  }
};

class RenderSettings final : public Behaviour {
public:
  Color skyColor{0.58f, 0.74f, 0.92f};  // what the cameras clear to
  Color ambientColor{0.42f, 0.45f, 0.52f};
  bool fog = true;
  Color fogColor{0.66f, 0.78f, 0.92f};
  float fogStart = 60;        // metres from the camera
  float fogEnd = 220;
  float shadowDistance = 70;  // metres of the view that get shadows

  static void describe(Describe<RenderSettings>& d) {
    d.SX_FIELD(skyColor)
        .SX_FIELD(ambientColor)
        .SX_FIELD(fog)
        .SX_FIELD(fogColor)
        .SX_FIELD(fogStart)
        .SX_FIELD(fogEnd)
        .SX_FIELD(shadowDistance);
  }
};

}  // namespace sx
