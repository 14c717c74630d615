/*
 * Two drivers turn the held fire button into shell and flash effects: one waits for the barrels to
 * reach full spin, the other follows the button directly. Both remember in playing what they last
 * sent, so Play and Stop go out on changes, not every frame.
 */
#include "game/world/guns/MinigunInteract.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/reflect/Context.h"
#include "game/world/guns/GunFxC.h"

namespace sx {
SX_COMPONENT(MinigunInteract);
SX_COMPONENT(FirearmInteract);

namespace {
void run(const Ref<GunFxC>& fx, bool on) {
  if (GunFxC* f = fx.get()) on ? f->Play() : f->Stop();
}
}  // namespace

void MinigunInteract::validate(const MinigunInteract& c, LoadContext& ctx) {
  // The spin is a share of SpinUpTime: without a positive one there is no share.
  if (!std::isfinite(c.SpinUpTime) || c.SpinUpTime <= 0) {
    LoadContext::Scope s(ctx, "SpinUpTime");
    ctx.failMessage("must be a number of seconds above 0");
  }
  if (!std::isfinite(c.MaxSpinRate)) {
    LoadContext::Scope s(ctx, "MaxSpinRate");
    ctx.failMessage("must be a finite number of degrees per second");
  }
}

void MinigunInteract::Update() {
  float dt = engine().time().deltaTime();
  Firing = engine().input().getButton("Fire1");
  if (Firing) {
    SpinUpTimer = std::clamp(SpinUpTimer + dt, 0.0f, SpinUpTime);
    if (SpinUpTimer >= SpinUpTime && !playing) {
      run(FxShells, true);
      run(FxMuzzle, true);
      playing = true;
    }
  } else {
    // The timer runs back from where it stands, so letting go for 0.5 seconds at full spin costs
    // 0.5 seconds of spinning up again.
    SpinUpTimer = std::clamp(SpinUpTimer - dt, 0.0f, SpinUpTime);
    // The effects end on the first released frame, while the barrels are still slowing down.
    if (playing) {
      run(FxShells, false);
      run(FxMuzzle, false);
      playing = false;
    }
  }
  // Half spin at 1500 degrees per second and a 0.02 second frame gives 0.5 * 1500 * 0.02 = 15
  // degrees. The test avoids a division by zero should SpinUpTime change after validation.
  theta = SpinUpTime > 0 ? SpinUpTimer / SpinUpTime * MaxSpinRate * dt : 0;
  if (Transform* b = Barrels.get()) b->rotate(Vector3(0, 0, 1), theta, Space::Self);
}

void FirearmInteract::Update() {
  Firing = engine().input().getButton("Fire1");
  if (Firing != playing) {
    run(FxShells, Firing);
    run(FxMuzzle, Firing);
    playing = Firing;
  }
}

}  // namespace sx
