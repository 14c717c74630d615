/*
 * Turns trigger contacts and button presses into physics pushes, kills, animations and picture
 * changes. The contact handlers first filter by tag and then act on the components they find on
 * the other object. The tray toggle starts its slide at once and leaves the picture change to a
 * delayed routine.
 */
#include "game/play/GamePlay.h"

#include <string>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/combat/StatusC.h"
#include "game/world/props/Props.h"

namespace sx {
SX_COMPONENT(GamePlay);
SX_COMPONENT(FoodScript);
SX_COMPONENT(questOpenClose);
SX_COMPONENT(playAnimation);

// ---- GamePlay -------------------------------------------------------------------------------

void GamePlay::Start() { engine().time().setTimeScale(1); }

void GamePlay::OnTriggerEnter(Collider& other) {
  GameObject& target = *other.gameObject();
  // Already dying this frame (a bite got there first): one death per character.
  if (target.destroyQueued()) return;

  if (target.compareTag("Props")) {
    Rigidbody* body = target.getComponent<Rigidbody>();
    // A prop without a body ends here, so it makes no sound and is not broken either.
    if (!body) return;
    // Kinematic marks a prop still standing. Clearing it lets forces act, and also means the push
    // is given once; later contacts only play the sound and try the breaker. With f at 1.5 the
    // push is 1.5 x 500 = 750 along forward.
    if (body->isKinematic) {
      body->isKinematic = false;
      body->useGravity = true;
      Vector3 forward = transform()->forward();
      body->AddForce(forward * (f * kPropForce));
      body->AddTorque(forward * kPropTorque);
    }
    if (SoundManager* sounds = SoundManager::ins.get()) sounds->PlaySound(target.name);
    if (PropsDestroyer* breaker = target.getComponent<PropsDestroyer>(); breaker && !breaker->destroyWithAttack)
      breaker->DestroyProp(false);
    return;
  }

  if (target.compareTag("Enemy")) {
    StatusC* status = target.getComponent<StatusC>();
    if (!status) return;
    // The name test is a case-sensitive substring match and ignores health. Other enemies die at
    // 25 health or less; at 26 contact does nothing.
    if (target.name.find("Soldier") != std::string::npos || status->health <= kWeakHealth) status->Death();
  }
}

// ---- FoodScript -----------------------------------------------------------------------------

void FoodScript::Awake() {
  // A player assigned in the layout wins; the lookup only fills an empty reference.
  if (!Eat) Eat = getComponent<Animation>();
}

void FoodScript::OnTriggerEnter(Collider& other) {
  if (!other.compareTag("Player")) return;
  // Only the first quest is about eating; nothing stored counts as the first.
  if (engine().prefs().getInt("currentQuest", 0) != 0) return;
  if (Animation* eat = Eat.get()) eat->Play(kEatClip);
}

// ---- questOpenClose -------------------------------------------------------------------------

void questOpenClose::Awake() {
  if (!anim) anim = getComponent<Animator>();
}

void questOpenClose::OpenClose() {
  // The old state picks both clip and picture: an open tray plays "QuestSlide" and gets picture 1,
  // a closed one plays "QuestSlideR" and gets picture 0.
  const bool wasOpen = isOpen;
  isOpen = !isOpen;
  if (Animator* a = anim.get()) a->Play(wasOpen ? "QuestSlide" : "QuestSlideR");
  startRoutine(showPicture(wasOpen ? 1 : 0));
}

// The index is fixed at the press, not read from isOpen after the wait, so quick presses each
// apply their own picture in turn and the last one matches the final state. It must be 0 or 1, the
// size of questTray.
Routine questOpenClose::showPicture(int index) {
  co_await seconds(kSwapSeconds);
  if (Button* button = openCloseBtn.get())
    if (Image* image = button->getComponent<Image>()) image->sprite = questTray[size_t(index)];
}

// ---- playAnimation --------------------------------------------------------------------------

void playAnimation::Awake() {
  if (!anim) anim = getComponent<Animator>();
}

void playAnimation::Update() {
  Animator* a = anim.get();
  // Asked again only when something moved it away, so the stand keeps playing rather than
  // restarting every frame.
  if (a && !a->currentState().isName(kState)) a->Play(kState);
}

}  // namespace sx
