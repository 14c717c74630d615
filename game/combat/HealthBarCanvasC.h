#pragma once
// The player's canvas bars and labels. The health bar glides toward the health share at one
// full bar per second of unscaled time, so it also settles while the game is paused.
#include "engine/core/GameObject.h"
#include "engine/ui/Graphic.h"

namespace sx {

class HealthBarCanvasC : public Behaviour {
public:
  Ref<Image> hpBar, mpBar, expBar;  // filled images; mpBar is not driven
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

  void Start() override;
  void Update() override;
};

}  // namespace sx
