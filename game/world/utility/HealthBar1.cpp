#include "game/world/utility/HealthBar1.h"

#include "engine/core/Engine.h"
#include "engine/math/Math.h"
#include "game/combat/StatusC.h"

namespace sx {
SX_COMPONENT(HealthBar1);

namespace {
constexpr float kEase = 2.5f;   // per second of physics time: 0.05 of the gap per 0.02 s step
constexpr int kTurnEvery = 5;   // frames skipped between turns to the camera
}  // namespace

StatusC* HealthBar1::status() {
  if (!statusC) statusC = getComponent<StatusC>();
  return statusC.get();
}

void HealthBar1::Start() {
  if (StatusC* s = status()) {
    // The number itself, not 1: the bar stays full until the eased value drops below 1.
    _maxHealth = float(s->maxHealth);
    _showHealth = float(s->maxHealth);
  }
  if (NameText) {
    NameText->text.clear();
  } else if (_healthSlider) {
    if (Transform* frame = _healthSlider->transform()->parent())
      if (auto* label = frame->gameObject()->getComponentInChildren<Text>(true)) label->text.clear();
  }
}

void HealthBar1::Update() {
  Engine& e = engine();
  if (!_spriteRenderer) e.log().error("SpriteRenderer is null", gameObject()->logPath());
  StatusC* s = status();
  if (s && s->health < s->maxHealth) {
    _currentHealth = s->health;
    // A character made with no maximum has no fraction to show: the bar reads empty.
    float target = _maxHealth > 0 ? float(s->health) / _maxHealth : 0.0f;
    _showHealth = Mathf::Lerp(_showHealth, target, kEase * Time::fixedDeltaTime);
    if (_spriteRenderer) _spriteRenderer->setFloat("_Health", _showHealth);
  }
  if (!_mainCamera) _mainCamera = Camera::main(e);
  if (isLockAt <= 0) {
    isLockAt = kTurnEvery;
    Transform* holder = nullptr;
    if (_spriteRenderer)
      if (Transform* p = _spriteRenderer->transform()->parent()) holder = p->parent();
    if (holder && _mainCamera) {
      holder->lookAt(*_mainCamera->transform());
      holder->rotate(Vector3::up(), 180, Space::Self);
    }
  } else {
    --isLockAt;
  }
}

}  // namespace sx
