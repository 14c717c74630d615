#pragma once
// The name and health bar of the enemy the player hit last, at the top centre of the screen,
// for `duration` seconds after the last hit.
#include <string>

#include "engine/core/GameObject.h"
#include "game/combat/DamagePopupC.h"

namespace sx {

class ShowEnemyHealthC : public Behaviour {
public:
  std::string border, hpBar;  // texture names
  std::string enemyName;
  float duration = 7;         // seconds shown after the last hit
  bool show = false;
  int borderWidth = 200, borderHeigh = 26;
  int hpBarHeight = 20;
  float hpBarY = 28;
  float barMultiply = 1.8f;   // pixels per percent of health
  float hpBarWidth = 0;       // label width; barMultiply x 100 before the first frame
  PopupStyle textStyle;
  int maxHp = 0, hp = 0;
  float wait = 0;             // seconds since the last hit
  Ref<GameObject> target;

  static void describe(Describe<ShowEnemyHealthC>& d) {
    d.SX_FIELD(border)
        .SX_FIELD(hpBar)
        .SX_FIELD(enemyName)
        .SX_FIELD(duration)
        .SX_FIELD(show)
        .SX_FIELD(borderWidth)
        .SX_FIELD(borderHeigh)
        .SX_FIELD(hpBarHeight)
        .SX_FIELD(hpBarY)
        .SX_FIELD(barMultiply)
        .SX_FIELD(hpBarWidth)
        .SX_FIELD(textStyle)
        .SX_FIELD(maxHp)
        .SX_FIELD(hp)
        .SX_FIELD(wait)
        .SX_FIELD(target);
  }

  // A hit on `enemy`: follow it from now on and start the time again.
  void GetHP(int mhealth, GameObject* enemy, std::string name);

  void Start() override;
  void Update() override;
  void OnGUI() override;
};

}  // namespace sx
