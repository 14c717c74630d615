/*
 * Draws the player's status figures afresh on each OnGUI call, reading them straight from the
 * player's StatusC and keeping no copy. Awake finds the player by tag if none is assigned. Without
 * a player or a StatusC nothing is drawn.
 */
#include "game/combat/HealthBarC.h"

#include <cmath>
#include <cstdio>

#include "engine/core/Engine.h"
#include "engine/gui/DrawList.h"
#include "game/combat/StatusC.h"

namespace sx {
SX_COMPONENT(HealthBarC);

std::string figureText(float v) {
  if (!std::isfinite(v)) return "0";
  // Above this limit, fractions and large values go through %.7g: 50 gives "50", 12.5 gives "12.5"
  // and 2e9 gives "2e+09". The limit also keeps the integer conversion in range.
  if (v == std::floor(v) && std::fabs(v) < 1e9f) return std::to_string((long long)v);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.7g", double(v));
  return buf;
}

namespace {
// A share of a maximum in percent; an unset maximum shows an empty bar rather than a NaN.
float percentOf(double value, double max) { return max > 0 ? float(value * 100.0 / max) : 0.0f; }
}  // namespace

void HealthBarC::Awake() {
  if (!player) player = engine().findWithTag("Player");
  // The width of a full bar, 160 pixels at the default multiplier; it replaces any value hptext
  // had before.
  hptext = barMultiply * 100;
}

void HealthBarC::OnGUI() {
  if (!player) return;
  StatusC* s = player->getComponent<StatusC>();
  if (!s) return;
  DrawList& gui = engine().gui();
  auto bar = [&](const std::string& tex, Vector2 at, float w, float h) {
    // An empty texture name leaves out that bar only; the labels are still drawn.
    if (!tex.empty()) gui.drawTexture({at.x, at.y, w, h}, tex);
  };
  bar(maxHpBar, maxHpBarPosition, float(maxHpBarWidth), float(maxHpBarHeigh));
  // Percent times pixels per percent gives the width: health 50 of 200 is 25 percent, so 40 pixels
  // at 1.6.
  bar(hpBar, hpBarPosition, barMultiply * percentOf(double(s->health), s->maxHealth), float(barHeight));
  bar(mpBar, mpBarPosition, percentOf(double(s->mana), s->maxMana) * barMultiply, float(barHeight));
  bar(expBar, expBarPosition, barMultiply * percentOf(double(s->exp), s->maxExp), float(expBarHeight));
  gui.label({levelPosition.x, levelPosition.y, 50, 50}, std::to_string(s->level), textStyle.color, textStyle.fontSize);
  gui.label({hpBarPosition.x, hpBarPosition.y, hptext, float(barHeight)},
            std::to_string(s->health) + "/" + std::to_string(s->maxHealth), hpTextStyle.color, hpTextStyle.fontSize);
  gui.label({mpBarPosition.x, mpBarPosition.y, hptext, float(barHeight)},
            figureText(s->mana) + "/" + std::to_string(s->maxMana), hpTextStyle.color, hpTextStyle.fontSize);
}

}  // namespace sx
