#include "game/play/GamePlay.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/ByName.h"
#include "game/combat/StatusC.h"

namespace sx {
SX_COMPONENT(GamePlay);

void GamePlay::Start() { engine().time().setTimeScale(1); }

void GamePlay::OnTriggerEnter(Collider& other) {
  GameObject& target = *other.gameObject();
  // Already dying this frame (a bite got there first): one death per character.
  if (target.destroyQueued()) return;

  if (target.compareTag("Props")) {
    Rigidbody* body = target.getComponent<Rigidbody>();
    if (!body) return;
    if (body->isKinematic) {
      body->isKinematic = false;
      body->useGravity = true;
      Vector3 forward = transform()->forward();
      body->AddForce(forward * (f * kPropForce));
      body->AddTorque(forward * kPropTorque);
    }
    byname::call(byname::findInScene(engine(), "SoundManager"), "PlaySound", Value(target.name));
    if (Component* breaker = byname::component(target, "PropsDestroyer")) {
      Json byAttack = byname::get(*breaker, "destroyWithAttack");
      if (!(byAttack.is_boolean() && byAttack.get<bool>())) byname::call(breaker, "DestroyProp", Value(false));
    }
    return;
  }

  if (target.compareTag("Enemy")) {
    StatusC* status = target.getComponent<StatusC>();
    if (!status) return;
    if (target.name.find("Soldier") != std::string::npos || status->health <= kWeakHealth) status->Death();
  }
}

}  // namespace sx
