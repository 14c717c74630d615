/*
 * Copies the player's StatusC figures into canvas widgets on each Update, after Start has found
 * the player by tag if none was assigned. Each widget is optional and skipped when unset.
 */
#include "game/combat/HealthBarCanvasC.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "game/combat/StatusC.h"

namespace sx {
SX_COMPONENT(HealthBarCanvasC);

void HealthBarCanvasC::Start() {
  if (!player) player = engine().findWithTag("Player");
}

void HealthBarCanvasC::Update() {
  if (!player) {
    // Once the player is gone the display has nothing to show and removes its own object.
    engine().destroy(gameObject());
    return;
  }
  StatusC* s = player->getComponent<StatusC>();
  if (!s) return;
  if (hpBar) {
    float target = s->maxHealth > 0 ? Mathf::Clamp01(float(s->health) / float(s->maxHealth)) : 0.0f;
    float fill = hpBar->fillAmount();
    float step = engine().time().unscaledDeltaTime();
    // The min and max stop the glide exactly on the target: from 0.50 toward 0.52 with a step of
    // 0.03 the bar lands on 0.52 and does not swing around it.
    if (fill < target) hpBar->setFillAmount(std::min(fill + step, target));
    else if (fill > target) hpBar->setFillAmount(std::max(fill - step, target));
  }
  // Experience jumps to its share at once, without the glide.
  if (expBar) expBar->setFillAmount(s->maxExp > 0 ? float(s->exp) / float(s->maxExp) : 0.0f);
  auto whole = [](float v) { return std::isfinite(v) ? std::to_string((long long)std::floor(v)) : std::string("0"); };
  if (hpText) hpText->text = std::to_string(s->health) + "/" + std::to_string(s->maxHealth);
  if (mpText) mpText->text = whole(s->mana) + "/" + std::to_string(s->maxMana);
  if (expText) expText->text = std::to_string(s->exp) + "/" + std::to_string(s->maxExp);
}

}  // namespace sx
