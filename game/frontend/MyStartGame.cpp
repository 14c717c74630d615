#include "game/frontend/MyStartGame.h"

#include <utility>

#include "engine/core/Engine.h"

namespace sx {
SX_COMPONENT(MyStartGame);

void MyStartGame::Update() {
  if (lastTime < animationTime) {
    lastTime += engine().time().unscaledDeltaTime();
    // A half-cycle of 0 or less has nowhere to go but its end.
    float t = animationTime > 0 ? Mathf::Clamp01(lastTime / animationTime) : 1.0f;
    transform()->setLocalScale(Vector3::Lerp(from, to, t));
  } else {
    std::swap(from, to);
    lastTime = 0;
  }
}

void MyStartGame::startGame() { engine().loadScene(2); }

}  // namespace sx
