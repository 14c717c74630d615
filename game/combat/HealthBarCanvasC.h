#pragma once
// The player's canvas bars and labels. Only the references are here so far: the player's death
// empties the health bar. Following the numbers comes with the health displays.
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace sx {

class HealthBarCanvasC : public Behaviour {
public:
  Ref<Image> hpBar, mpBar, expBar;  // filled images
  Ref<Text> hpText, mpText, expText;
  Ref<GameObject> player;

  static void describe(Describe<HealthBarCanvasC>& d) {
    d.SX_FIELD(hpBar)
        .SX_FIELD(mpBar)
        .SX_FIELD(expBar)
        .SX_FIELD(hpText)
        .SX_FIELD(mpText)
        .SX_FIELD(expText)
        .SX_FIELD(player);
  }
};

}  // namespace sx
