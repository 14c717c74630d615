/*
 * Turns its object in each physics step, by the pointer's movement while mouse button 1 is held
 * and otherwise by a fixed angle.
 */
#include "game/frontend/RotateObjectWithSwipe.h"

#include "engine/core/Engine.h"
#include "engine/input/Input.h"

namespace sx {
SX_COMPONENT(RotateObjectWithSwipe);

void RotateObjectWithSwipe::FixedUpdate() {
  Input& in = engine().input();
  if (in.getMouseButton(1)) {
    float x = in.getAxis("Mouse X"), y = in.getAxis("Mouse Y");
    transform()->rotate(Vector3(-verticalSpeed * y, -horizontalSpeed * x, 0), Space::Self);
  } else {
    transform()->rotate(Vector3(0, rotationSpeed, 0), Space::Self);
  }
}

}  // namespace sx
