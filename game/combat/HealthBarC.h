#pragma once
// The player's numbers drawn in immediate mode: frame, health, mana and experience bars, the
// level and the health and mana figures.
#include <string>

#include "engine/core/GameObject.h"
#include "game/combat/DamagePopupC.h"

namespace sx {

class HealthBarC : public Behaviour {
public:
  std::string maxHpBar, hpBar, mpBar, expBar;  // texture names
  Vector2 maxHpBarPosition{20, 20};
  Vector2 hpBarPosition{152, 48};
  Vector2 mpBarPosition{152, 71};
  Vector2 expBarPosition{152, 94};
  Vector2 levelPosition{24, 86};
  int maxHpBarWidth = 310;
  int maxHpBarHeigh = 115;
  int barHeight = 19;
  int expBarHeight = 8;
  PopupStyle textStyle, hpTextStyle;
  float barMultiply = 1.6f;  // pixels per percent
  Ref<GameObject> player;
  float hptext = 100;        // width of the figures' labels

  static void describe(Describe<HealthBarC>& d) {
    d.SX_FIELD(maxHpBar)
        .SX_FIELD(hpBar)
        .SX_FIELD(mpBar)
        .SX_FIELD(expBar)
        .SX_FIELD(maxHpBarPosition)
        .SX_FIELD(hpBarPosition)
        .SX_FIELD(mpBarPosition)
        .SX_FIELD(expBarPosition)
        .SX_FIELD(levelPosition)
        .SX_FIELD(maxHpBarWidth)
        .SX_FIELD(maxHpBarHeigh)
        .SX_FIELD(barHeight)
        .SX_FIELD(expBarHeight)
        .SX_FIELD(textStyle)
        .SX_FIELD(hpTextStyle)
        .SX_FIELD(barMultiply)
        .SX_FIELD(player)
        .SX_FIELD(hptext);
  }

  void Awake() override;
  void OnGUI() override;
};

// A float as the figures show it: whole numbers without a point, others with what they need.
std::string figureText(float v);

}  // namespace sx
