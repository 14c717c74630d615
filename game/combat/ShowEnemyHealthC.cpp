/*
 * Follows the enemy handed to GetHP, which restarts the timer; Update refreshes its health until
 * the time is up, and OnGUI draws the bar and the name.
 */
#include "game/combat/ShowEnemyHealthC.h"

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/gui/DrawList.h"
#include "game/combat/StatusC.h"

namespace sx {
SX_COMPONENT(ShowEnemyHealthC);

void ShowEnemyHealthC::GetHP(int mhealth, GameObject* enemy, std::string name) {
  maxHp = mhealth;
  target = enemy;
  enemyName = std::move(name);
  wait = 0;
  show = true;
}

void ShowEnemyHealthC::Start() { hpBarWidth = barMultiply * 100; }

void ShowEnemyHealthC::Update() {
  if (!show) return;
  if (wait >= duration) {
    show = false;
    return;
  }
  wait += engine().time().deltaTime();
  StatusC* s = target ? target->getComponent<StatusC>() : nullptr;
  // A target that has gone or has no status reads as zero, so the bar empties.
  hp = s ? s->health : 0;
}

void ShowEnemyHealthC::OnGUI() {
  if (!show) return;
  const int halfW = int(Camera::kScreenWidth) / 2;
  // Whole percent, widened before multiplying: 45 of 60 gives 75, which is 135 pixels at 1.8 per
  // percent.
  long long p = maxHp != 0 ? (long long)hp * 100 / maxHp : 0;
  float x = float(halfW - borderWidth / 2);
  DrawList& gui = engine().gui();
  if (!border.empty()) gui.drawTexture({x, 30, float(borderWidth), float(borderHeigh)}, border);
  if (!hpBar.empty()) gui.drawTexture({x, 30, barMultiply * float(p), float(hpBarHeight)}, hpBar);
  gui.label({float(halfW) - hpBarWidth * 0.5f, hpBarY, hpBarWidth, float(hpBarHeight)}, enemyName, textStyle.color,
            textStyle.fontSize);
}

}  // namespace sx
