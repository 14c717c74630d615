/*
 * Rotates by speed times frame time, so 90 degrees per second holds at any frame rate.
 */
#include "app/demo/Spinner.h"

namespace sx {

SX_COMPONENT(Spinner);

void Spinner::Update() { transform()->rotate(degreesPerSecond * engine().time().deltaTime()); }

}  // namespace sx
