#pragma once
// The root of a piece of UI. Everything under it is drawn in hierarchy order (depth first,
// later siblings on top); canvases with a higher sortOrder draw on top of lower ones, and of
// two with the same order the one later in the scene is on top. Disabling the component hides
// the canvas with all its buttons.
//
// A canvas inside another canvas is part of that canvas: its sortOrder is not used, but
// disabling it still hides everything under it.
#include <cstdint>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace sx {

class Engine;

class Canvas final : public Behaviour {
public:
  int sortOrder = 0;

  static void describe(Describe<Canvas>& d) { d.SX_FIELD(sortOrder); }

  Canvas();

  // Not inside another canvas, so drawn and hit-tested on its own.
  bool isRootCanvas() const;
  // The area a top-level canvas covers, in canvas units.
  Rect rect() const { return screenRect(engine()); }
  // The canvas area of this engine: as its UISystem says, else the 1280x720 reference.
  static Rect screenRect(const Engine& engine);

  // Creation order, which is scene order for everything a scene file or a copy builds.
  uint64_t sceneOrder() const { return order_; }
  // The input frame in which the canvas last came on screen.
  uint64_t shownFrame() const { return shownFrame_; }

  void OnEnable() override;
  void OnDisable() override;

private:
  uint64_t order_;
  uint64_t shownFrame_ = 0;
};

}  // namespace sx
