/*
 * Swings a camera round a centre each frame; Start fills in unset references, and Update waits
 * while either is missing.
 */
#include "game/frontend/RotateCameraAround.h"

#include "engine/core/Engine.h"

namespace sx {
SX_COMPONENT(RotateCameraAround);

void RotateCameraAround::Start() {
  if (!cam) cam = engine().findWithTag("MainCamera");
  if (!ObjectLookAt) ObjectLookAt = transform();
}

void RotateCameraAround::Update() {
  GameObject* c = cam.get();
  Transform* centre = ObjectLookAt.get();
  if (!c || !centre) return;
  Transform* t = c->transform();
  t->lookAt(*centre);
  // Turning about the world's up axis keeps the camera's height and its distance from a still
  // centre.
  t->rotateAround(centre->position(), Vector3::up(), speed * engine().time().deltaTime());
}

}  // namespace sx
