#include "game/world/spawn/ActiveEnemyAfterTime.h"

#include <cmath>

#include "engine/reflect/Context.h"

namespace sx {
SX_COMPONENT(ActiveEnemyAfterTime);

void ActiveEnemyAfterTime::validate(const ActiveEnemyAfterTime& c, LoadContext& ctx) {
  if (!std::isfinite(c.Activetime) || c.Activetime <= 0) {
    LoadContext::Scope s(ctx, "Activetime");
    ctx.failMessage("must be a number of seconds above 0");
  }
}

void ActiveEnemyAfterTime::Start() { invokeRepeating("Spawn", Activetime, Activetime); }

void ActiveEnemyAfterTime::Spawn() {
  if (i < 0 || i >= int(Enemy.size())) return;
  // A missing or already active entry still takes its turn, so the timing of the rest holds.
  if (GameObject* e = Enemy[size_t(i)].get(); e && !e->activeSelf()) e->setActive(true);
  ++i;
}

}  // namespace sx
