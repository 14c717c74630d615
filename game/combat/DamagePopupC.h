#pragma once
// A floating label (score, experience, ice damage) that rises and disappears after `duration`.
#include <string>

#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace sx {

struct PopupStyle {
  int fontSize = 0;  // 0: the default size
  Color color = Color::white();
  static void describe(Describe<PopupStyle>& d) { d.SX_FIELD(fontSize).SX_FIELD(color); }
};

class DamagePopupC : public Behaviour {
public:
  Vector3 targetScreenPosition;
  std::string damage;
  PopupStyle fontStyle;
  float duration = 0.5f;  // seconds before the popup goes
  int glide = 50;         // pixels the label has risen; +3 every 0.01 s

  static void describe(Describe<DamagePopupC>& d) {
    d.SX_FIELD(targetScreenPosition)
        .SX_FIELD(damage)
        .SX_FIELD(fontStyle)
        .SX_FIELD(duration)
        .SX_FIELD(glide);
  }

  void Start() override;
  void OnGUI() override;

private:
  Routine rise();
};

}  // namespace sx
