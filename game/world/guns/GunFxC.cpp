/*
 * Play and Stop switch playing_ and the renderers below the object together, and Update does the
 * flicker and throws pieces while playing_ is set. sincePiece_ carries leftover time between
 * frames, so the rate of pieces does not depend on the frame rate.
 */
#include "game/world/guns/GunFxC.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/physics/Rigidbody.h"
#include "engine/reflect/Context.h"
#include "engine/render/MeshRenderer.h"

namespace sx {
SX_COMPONENT(GunFxC);

void GunFxC::validate(const GunFxC& c, LoadContext& ctx) {
  // A piece every 0 seconds would flood the scene.
  if (!std::isfinite(c.interval) || c.interval < 0.01f) {
    LoadContext::Scope s(ctx, "interval");
    ctx.failMessage("must be a number of seconds, 0.01 or more");
  }
  if (!std::isfinite(c.life) || c.life < 0) {
    LoadContext::Scope s(ctx, "life");
    ctx.failMessage("must be a number of seconds, 0 or more");
  }
}

// Hides an idle effect, yet keeps one visible if Play was called before Start.
void GunFxC::Start() { show(playing_); }

void GunFxC::Play() {
  // A repeated call while playing must not reset the piece timer or count as another start.
  if (playing_) return;
  playing_ = true;
  ++plays;
  sincePiece_ = interval;  // the first piece comes at once
  show(true);
}

void GunFxC::Stop() {
  playing_ = false;
  show(false);
}

void GunFxC::Update() {
  if (!playing_) return;
  ++frames_;
  if (flicker) show(frames_ % 2 == 0);
  if (!piece) return;
  sincePiece_ += engine().time().deltaTime();
  // A long frame makes at most four pieces. With interval 0.08 and 0.5 seconds due, four use 0.32;
  // the 0.18 left is still over one interval, so it is dropped below instead of bursting into
  // later frames.
  for (int n = 0; sincePiece_ >= interval && n < 4; ++n) {
    sincePiece_ -= interval;
    Transform* t = transform();
    Ref<GameObject> made = engine().instantiate(piece, t->position(), t->rotation());
    if (!made) return;
    if (auto* body = made->getComponent<Rigidbody>()) body->setVelocity(t->rotation() * throwSpeed);
    engine().destroy(made.get(), life);
  }
  if (sincePiece_ > interval) sincePiece_ = 0;
}

void GunFxC::show(bool on) {
  for (MeshRenderer* r : gameObject()->getComponentsInChildren<MeshRenderer>(true)) r->setEnabled(on);
}

}  // namespace sx
