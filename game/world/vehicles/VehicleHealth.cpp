/*
 * Turns health that has run out into a single knock-down whose effects depend on the object's tag.
 * Start readies the parts a collapse needs and looks up the quest manager. CheckHealth does not
 * poll: whoever lowers Health must call it, and it then sets temp and hands over to collapse or
 * wreck. Both pay into the shared QuestManager and shake its camera, and both work without the
 * components they look for.
 */
#include "game/world/vehicles/VehicleHealth.h"

#include <algorithm>
#include <cstdint>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/ByName.h"
#include "game/play/QuestManager.h"
#include "game/world/vehicles/DestroyObjectC.h"
#include "game/world/vehicles/Shaker.h"
#include "platform/CameraShake.h"

namespace sx {
SX_COMPONENT(VehicleHealth);

namespace {
constexpr int kVehicleScore = 50, kBuildingScore = 150;
constexpr float kDustSeconds = 3, kMarkerSeconds = 2.5f, kBuildingSeconds = 7;
// A shaker the building did not bring jitters less than the default one.
constexpr float kAddedShake = 1.5f;
// One heavy thud of the camera.
constexpr float kShakeMagnitude = 2.5f, kShakeRoughness = 4, kShakeFadeIn = 0.1f, kShakeFadeOut = 1.0f;

// Sums in 64 bits and clamps, since int overflow is undefined: 2147483600 + 150 stays at
// 2147483647.
int add(int a, int b) { return int(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX)); }
}  // namespace

void VehicleHealth::describe(Describe<VehicleHealth>& d) {
  d.SX_FIELD(Health).SX_FIELD(DustStorm).SX_FIELD(PointingTarget).SX_FIELD(temp).SX_FIELD(QM).SX_FIELD(source).SX_OP(CheckHealth);
}

void VehicleHealth::Start() {
  engine().reservePooled(DustStorm);  // its collapse's cloud, made with it
  if (gameObject()->compareTag("Building")) {
    // The box collider is what attacks touch; a mesh collider would stop the fall.
    if (auto* mesh = getComponent<MeshCollider>()) engine().destroy(mesh);
    if (auto* body = getComponent<Rigidbody>()) body->collisionDetectionMode = CollisionDetectionMode::Continuous;
    Shaker* shaker = getComponent<Shaker>();
    if (!shaker) {
      shaker = gameObject()->addComponent<Shaker>();
      shaker->shakeMagnitude = kAddedShake;
    }
    // Off until collapse() enables it, whether the building brought the shaker or it was added
    // above.
    shaker->setEnabled(false);
  }
  // A manager already set wins over both lookups. All of them may come up empty, so later uses
  // test QM first.
  if (!QM) QM = QuestManager::of(engine());
  if (!QM) QM = QuestManager::ins;
  if (PointingTarget)
    if (auto* s = PointingTarget->getComponent<AudioSource>()) source = s;
}

void VehicleHealth::CheckHealth() {
  // The flag is set before any effect, so further hits during the 7 seconds a building still
  // stands pay nothing more. Health of exactly 0 counts as destroyed. An object with neither tag
  // is only marked.
  if (Health > 0 || temp) return;
  temp = true;
  if (gameObject()->compareTag("Building")) collapse();
  else if (gameObject()->compareTag("Vehicle")) wreck();
}

void VehicleHealth::collapse() {
  if (auto* shaker = getComponent<Shaker>()) shaker->setEnabled(true);
  if (auto* body = getComponent<Rigidbody>()) {
    // A kinematic body ignores gravity, so both settings must change for the building to fall.
    body->useGravity = true;
    body->isKinematic = false;
  }
  if (DustStorm)
    if (Ref<GameObject> dust = engine().instantiatePooled(DustStorm, transform()->position(), Quaternion{})) engine().destroy(dust.get(), kDustSeconds);
  if (auto* animator = getComponent<Animator>()) animator->setEnabled(true);
  // With the box off, the ground no longer holds the building up and attacks no longer touch it.
  if (auto* box = getComponent<BoxCollider>()) box->setEnabled(false);
  if (QM) QM->currentScore = add(QM->currentScore, kBuildingScore);
  engine().log().info("6", gameObject()->logPath());
  shakeCamera();
  if (source) source->Play();
  if (PointingTarget) {
    // The marker carries the sound started above, so it goes after a delay rather than at once,
    // which would cut the sound off.
    engine().destroy(PointingTarget.get(), kMarkerSeconds);
    if (QM) QM->objectDestroyed = add(QM->objectDestroyed, 1);
  }
  engine().destroy(gameObject(), kBuildingSeconds);
}

void VehicleHealth::wreck() {
  if (auto* removal = getComponent<DestroyObjectC>()) removal->setEnabled(true);
  // The wanderer belongs to the characters; it is reached by name so a car works without it.
  if (Component* patrol = byname::component(*gameObject(), "PatrollingAiC")) patrol->setEnabled(false);
  shakeCamera();
  if (QM) {
    QM->currentScore = add(QM->currentScore, kVehicleScore);
    QM->objectDestroyed = add(QM->objectDestroyed, 1);
  }
}

void VehicleHealth::shakeCamera() {
  GameObject* cam = QM && QM->MainCam ? QM->MainCam.get() : nullptr;
  if (!cam) {
    CameraShake::shakeOnce(engine(), kShakeMagnitude, kShakeRoughness, kShakeFadeIn, kShakeFadeOut);
    return;
  }
  CameraShaker* s = cam->getComponentInChildren<CameraShaker>(true);
  if (!s) s = cam->addComponent<CameraShaker>();
  s->shakeOnce(kShakeMagnitude, kShakeRoughness, kShakeFadeIn, kShakeFadeOut);
}

}  // namespace sx
