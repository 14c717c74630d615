/*
 * Sums smooth noise from the running shakes into one offset, writes it over the camera's local
 * pose in LateUpdate and takes it off again at the end of the frame. The rest pose and the pose
 * last written are both kept; comparing the current pose with the written one tells whether other
 * code has moved the camera in between. The end-of-frame routine and OnDisable both end in
 * takeBack, which does nothing when no offset is applied.
 */
#include "platform/CameraShake.h"

#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"

namespace sx {

namespace {

// A hash, not a random generator: the same point and seed give the same value, so neighbouring
// noise cells agree where they meet. The low 16 bits map 0 to -1 and 65535 to 1.
float lattice(int i, float seed) {
  uint32_t h = uint32_t(i) * 374761393u + uint32_t(seed * 1000.0f) * 668265263u;
  h = (h ^ (h >> 13)) * 1274126177u;
  h ^= h >> 16;
  return float(h & 0xffff) / 32767.5f - 1.0f;  // -1..1
}

// Smooth value noise in -1..1.
float noise(float x, float seed) {
  float f = std::floor(x);
  int i = int(f);
  float t = x - f;
  // Smoothstep has zero slope at both ends, so the noise has no kink at whole numbers; t = 0.25
  // becomes about 0.156.
  t = t * t * (3 - 2 * t);
  return Mathf::LerpUnclamped(lattice(i, seed), lattice(i + 1, seed), t);
}

}  // namespace

void CameraShaker::describe(Describe<CameraShaker>& d) {
  d.SX_FIELD(positionInfluence).SX_FIELD(rotationInfluence);
}

void CameraShaker::shakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
  if (!std::isfinite(magnitude) || !std::isfinite(roughness) || !std::isfinite(fadeInTime) || !std::isfinite(fadeOutTime)) {
    engine().log().warning("CameraShake: ignored a shake with non-finite values", gameObject()->logPath());
    return;
  }
  Shake s{std::max(magnitude, 0.0f), std::max(roughness, 0.0f), std::max(fadeInTime, 0.0f), std::max(fadeOutTime, 0.0f)};
  // A seed of its own keeps overlapping shakes from moving in step.
  s.seed = float(++shakesStarted_) * 17.3f;
  // Without a fade-in the shake starts at full strength, which also keeps LateUpdate from dividing
  // by zero.
  if (s.fadeIn <= 0) {
    s.fade = 1;
    s.fadingOut = true;
  }
  shakes_.push_back(s);
}

// The offset is only for the picture: it is taken back once the frame is drawn, before the next
// frame's code reads the pose, or a rig that builds on its own rotation would keep each frame's
// jitter and drift away.
Routine CameraShaker::takeBackAfterDrawing() {
  co_await endOfFrame();
  takeBackPending_ = false;
  takeBack();
}

void CameraShaker::LateUpdate() {
  Transform* t = transform();
  // Position and rotation are judged separately, so code that sets just one of them changes the
  // rest value of that one alone.
  if (!applied_ || !(t->localPosition() == writtenPos_)) restPos_ = t->localPosition();
  if (!applied_ || !(t->localRotation() == writtenRot_)) restRot_ = t->localRotation();
  float dt = engine().time().deltaTime();
  Vector3 sum;
  for (Shake& s : shakes_) {
    if (!s.fadingOut) {
      s.fade += dt / s.fadeIn;
      if (s.fade >= 1) {
        s.fade = 1;
        s.fadingOut = true;
      }
    } else {
      s.fade = s.fadeOut > 0 ? s.fade - dt / s.fadeOut : 0;
    }
    // The noise advances more slowly as the fade drops, so the jitter calms down as well as
    // shrinking.
    s.tick += dt * s.roughness * std::max(s.fade, 0.0f);
    float a = s.magnitude * std::max(s.fade, 0.0f);
    sum += Vector3{noise(s.tick, s.seed), noise(s.tick, s.seed + 31.7f), noise(s.tick, s.seed + 63.1f)} * a;
  }
  std::erase_if(shakes_, [](const Shake& s) { return s.fadingOut && s.fade <= 0; });
  if (shakes_.empty()) {
    restore();
    return;
  }
  posOffset_ = Vector3::Scale(sum, positionInfluence);
  rotOffset_ = Vector3::Scale(sum, rotationInfluence);
  t->setLocalPosition(restPos_ + posOffset_);
  t->setLocalRotation(restRot_ * Quaternion::Euler(rotOffset_));
  writtenPos_ = t->localPosition();
  writtenRot_ = t->localRotation();
  applied_ = true;
  if (!takeBackPending_) {
    takeBackPending_ = true;
    startRoutine(takeBackAfterDrawing());
  }
}

Quaternion CameraShaker::restRotation() const {
  const Transform* t = transform();
  Quaternion local = applied_ && t->localRotation() == writtenRot_ ? restRot_ : t->localRotation();
  return t->parent() ? t->parent()->rotation() * local : local;
}

void CameraShaker::restore() {
  posOffset_ = rotOffset_ = {};
  takeBack();
}

void CameraShaker::takeBack() {
  if (!applied_) return;
  applied_ = false;
  Transform* t = transform();
  if (t->localPosition() == writtenPos_) t->setLocalPosition(restPos_);
  if (t->localRotation() == writtenRot_) t->setLocalRotation(restRot_);
}

void CameraShaker::OnDisable() {
  if (takeBackPending_) stopAllRoutines();
  // A stopped routine cannot clear this flag itself; left set, it would keep LateUpdate from
  // starting a new one after the component is enabled again.
  takeBackPending_ = false;
  shakes_.clear();
  restore();
}

SX_COMPONENT(CameraShaker);

namespace CameraShake {

bool shakeOnce(Engine& engine, float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
  Camera* cam = Camera::main(engine);
  if (!cam) {
    engine.log().warning("CameraShake: no main camera to shake");
    return false;
  }
  auto* shaker = cam->getComponent<CameraShaker>();
  if (!shaker) shaker = cam->gameObject()->addComponent<CameraShaker>();
  shaker->shakeOnce(magnitude, roughness, fadeInTime, fadeOutTime);
  return true;
}

bool shakeOnce(float magnitude, float roughness, float fadeInTime, float fadeOutTime) {
  Engine* e = Engine::current();
  return e && shakeOnce(*e, magnitude, roughness, fadeInTime, fadeOutTime);
}

}  // namespace CameraShake

}  // namespace sx
