#pragma once
// The rectangle of a UI object, placed inside its parent's rectangle (the canvas for the top
// of a canvas). Canvas units: origin bottom-left, y up; 1280x720 on a 16:9 window.
//
// Anchors are fractions of the parent rectangle. Along each axis the anchors span
// [parent + anchorMin * size, parent + anchorMax * size]; the rectangle is that span grown by
// sizeDelta, and anchoredPosition moves its pivot away from the point of the span the pivot
// names. Equal anchors give a fixed-size rectangle of size sizeDelta; anchors 0 and 1 stretch
// with the parent, sizeDelta then being how much larger than the parent it is.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace sx {

class RectTransform final : public Component {
public:
  // Defaults as a new UI object gets them in the engine we model: 100x100 in the centre.
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{};
  Vector2 sizeDelta{100, 100};

  static void describe(Describe<RectTransform>& d) {
    d.SX_FIELD(anchorMin)
        .SX_FIELD(anchorMax)
        .SX_FIELD(pivot)
        .SX_FIELD(anchoredPosition)
        .SX_FIELD(sizeDelta);
  }

  // This rectangle inside `parent` (the parent's own rectangle on the canvas). The object's
  // local scale and its parents' shrink or grow it about its pivot, children included.
  Rect rectIn(Rect parent) const;
  // The same, ignoring every scale.
  Rect unscaledRectIn(Rect parent) const;
  // In canvas units. The object of a top-level canvas is the whole canvas.
  Rect worldRect() const;
  // What this rectangle is placed in: the nearest parent with a RectTransform, stopping at a
  // top-level canvas; the canvas when there is none.
  Rect parentRect() const;

  void setAnchors(Vector2 min, Vector2 max) {
    anchorMin = min;
    anchorMax = max;
  }
};

// The rectangle of a UI object: its RectTransform's, or, for an object without one, the
// rectangle it sits in.
Rect uiRectOf(const GameObject& go);

}  // namespace sx
