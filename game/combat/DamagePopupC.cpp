#include "game/combat/DamagePopupC.h"

#include <cmath>

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/gui/DrawList.h"

namespace sx {
SX_COMPONENT(DamagePopupC);

void DamagePopupC::Start() {
  engine().destroy(gameObject(), duration);
  startRoutine(rise());
}

Routine DamagePopupC::rise() {
  // 3 pixels per 0.01 s of scaled time, however long a frame is.
  const double start = engine().time().time();
  long long applied = 0;
  for (;;) {
    co_await seconds(0.01);
    // Counts whole 0.01 s steps since the start and adds only those not yet applied: 0.05 s after
    // the start, due is 5 and the label has gained 15 pixels. The 1e-6 keeps a quotient such as
    // 2.9999999 from truncating to 2.
    long long due = (long long)((engine().time().time() - start) / 0.01 + 1e-6);
    glide += int(3 * (due - applied));
    applied = due;
  }
}

void DamagePopupC::OnGUI() {
  Camera* cam = Camera::main(engine());
  if (!cam) return;
  targetScreenPosition = cam->worldToScreenPoint(transform()->position());
  if (targetScreenPosition.z <= 0) return;
  Rect r{targetScreenPosition.x - 6, Camera::kScreenHeight - targetScreenPosition.y - float(glide), 200, 50};
  // A popup that has risen into the bar of health, coins and goals along the top is gone: it
  // never covers what the player reads there.
  constexpr float kTopBar = 110;
  if (r.y < kTopBar) return;
  engine().gui().label(r, damage, fontStyle.color, fontStyle.fontSize);
}

}  // namespace sx
