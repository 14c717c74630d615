/*
 * Runs a special attack in stages: GetTargets slows time and marks the enemies, Update turns taps
 * into picks, and BeginSuperAttack spends one stored attack and starts AttackInProgress, which
 * kills the picks in turn and restores normal play. CancelAttack leaves before the attack begins
 * and spends nothing. An enemy's Target marker shows that it can still be picked, and its
 * SelectedParticles that it has been. The count of attacks left is kept in the preferences and
 * mirrored on a label; a watched video adds one.
 */
#include "game/combat/HitOnpoint.h"

#include <algorithm>
#include <string>

#include "engine/anim/Animator.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Context.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/combat/AttackTriggerC.h"
#include "game/combat/PlayerMotivarAnimationC.h"
#include "game/combat/StatusC.h"
#include "game/monetisation/AndroidTool.h"
#include "game/play/PrefKeys.h"
#include "game/play/QuestManager.h"
#include "game/world/ai/PatrollingAiC.h"

namespace sx {
SX_COMPONENT(HitOnpoint);

namespace {
constexpr float kPickingTimeScale = 0.15f;
constexpr float kAttackTimeScale = 0.7f;
constexpr double kWindUp = 1.5;      // seconds from the attack button to the first death
constexpr double kBetweenKills = 0.5;
constexpr double kWindDown = 1.0;

// The patrolling mover of a live enemy, or null.
PatrollingAiC* moverOf(GameObject* go) {
  // Unset, queued and differently tagged objects all give null, so callers can pass search results
  // and pick slots unchecked.
  if (!go || go->destroyQueued() || !go->compareTag("Enemy")) return nullptr;
  return go->getComponent<PatrollingAiC>();
}

// Looks at the object's own active flag, not its parents'; an unset reference counts as hidden.
bool shown(const Ref<GameObject>& go) { return go && go->activeSelf(); }
bool shown(const Ref<Transform>& t) { return t && t->gameObject()->activeSelf(); }
}  // namespace

void HitOnpoint::describe(Describe<HitOnpoint>& d) {
  d.SX_FIELD(anim)
      .SX_FIELD(Attack)
      .SX_FIELD(Pos)
      .SX_FIELD(GetTarget)
      .SX_FIELD(CastEffect)
      .SX_FIELD(AttackLeft)
      .SX_FIELD(WatchVideoMsg)
      .SX_FIELD(AttackLeftText)
      .SX_FIELD(SpecialAttackPrefab)
      .SX_FIELD(QM)
      .SX_FIELD(EnemiesPicked)
      .SX_FIELD(noOfEnemies)
      .SX_FIELD(attackBtn)
      .SX_FIELD(pickPanel)
      .SX_OP(GetTargets)
      .SX_OP(BeginSuperAttack)
      .SX_OP(CancelAttack)
      .SX_OP(EndAttack)
      .SX_OP(watchVideo)
      .SX_OP(watchVideoReward)
      .SX_OP(UpdateAttacks);
}

// noOfEnemies is the index of the next free slot in EnemiesPicked, so a loaded count outside the
// range is reported against that field.
void HitOnpoint::validate(const HitOnpoint& c, LoadContext& ctx) {
  if (c.noOfEnemies >= 0 && c.noOfEnemies <= kMaxPicks) return;
  LoadContext::Scope s(ctx, "noOfEnemies");
  ctx.failMessage("must be 0 to " + std::to_string(kMaxPicks) + " picks");
}

// ---- set-up ----------------------------------------------------------------------------------

void HitOnpoint::Awake() {
  if (!anim) anim = gameObject()->getComponentInChildren<Animator>();
}

void HitOnpoint::Start() {
  if (!QM) QM = QuestManager::of(engine());
  // The stored count replaces whatever value AttackLeft was loaded with.
  AttackLeft = engine().prefs().getIntInRange(pref::S_Atk.name, pref::S_Atk.fallback, 0, kMaxStored);
  showCount();
}

void HitOnpoint::showCount() {
  if (AttackLeftText) AttackLeftText->text = std::to_string(AttackLeft);
}

void HitOnpoint::storeCount() { engine().prefs().setInt(pref::S_Atk.name, AttackLeft); }

// Each call with false needs a later one with true, which comes from CancelAttack, the end of
// AttackInProgress or watchVideoReward.
void HitOnpoint::gameButtons(bool on) {
  if (!QM) return;
  if (QM->GameBtns) QM->GameBtns->setActive(on);
  if (QM->mapPnl) QM->mapPnl->setEnabled(on);
  QM->TagPlayer(on);
}

void HitOnpoint::clearPicks() {
  // Picks of an earlier attempt must not die in a later attack.
  for (auto& slot : EnemiesPicked) slot = nullptr;
  noOfEnemies = 0;
}

// ---- picking ---------------------------------------------------------------------------------

void HitOnpoint::GetTargets() {
  if (attacking_ || GetTarget) return;  // one attempt at a time
  // With nothing left the video offer opens instead. GetTarget stays false and the time scale is
  // untouched, so Update keeps ignoring taps.
  if (AttackLeft <= 0) {
    if (WatchVideoMsg) WatchVideoMsg->setActive(true);
    gameButtons(false);
    return;
  }
  GetTarget = true;
  clearPicks();
  gameButtons(false);
  if (pickPanel) pickPanel->setActive(true);
  engine().time().setTimeScale(kPickingTimeScale);
  for (GameObject* go : engine().findGameObjectsWithTag("Enemy"))
    if (PatrollingAiC* mover = moverOf(go); mover && mover->Target) {
      engine().log().info(go->name, go->logPath());
      // The visible marker is also the state pickTap tests, so an enemy whose marker stays hidden
      // cannot be picked.
      mover->Target->setActive(true);
    }
}

void HitOnpoint::Update() {
  if (!GetTarget) return;
  Input& in = engine().input();
  // The mouse is read only when there are no touches, so one tap reported both ways cannot be
  // handled twice.
  if (in.touchCount() > 0) {
    // The first finger that came down this frame: one still lifting must not swallow a tap.
    for (int i = 0; i < in.touchCount(); ++i)
      if (Touch t = in.getTouch(i); t.phase == TouchPhase::Began) {
        pickTap(t.position);
        break;
      }
  } else if (in.getMouseButtonDown(0)) {
    pickTap(in.mousePosition());
  }
}

void HitOnpoint::pickTap(Vector2 screen) {
  Pos = screen;
  Camera* cam = Camera::main(engine());
  if (!cam) return;
  // The camera looks over the creature's shoulder: a tap goes past its own body.
  Ray ray = cam->screenPointToRay(screen);
  std::vector<RaycastHit> hits;
  engine().physics().raycastAll(ray.origin, ray.direction, kInfiniteDistance, {}, hits);
  // Only the first hit outside the creature's own hierarchy counts. If that is scenery, the tap
  // picks nothing, even when an enemy comes later in the list.
  auto first = std::find_if(hits.begin(), hits.end(), [this](const RaycastHit& h) {
    return h.gameObject && !h.gameObject->transform()->isChildOf(transform());
  });
  if (first == hits.end()) return;
  hit = *first;
  GameObject* go = first->gameObject;
  PatrollingAiC* mover = moverOf(go);
  if (!mover || !shown(mover->Target)) return;  // not pickable, or picked already
  if (noOfEnemies < 0) noOfEnemies = 0;
  // A tap on one more enemy when the slots are full closes the picking instead of adding to it.
  // The check also keeps the index below at kMaxPicks - 1 or less.
  if (noOfEnemies >= kMaxPicks) {
    EndAttack();
    return;
  }
  EnemiesPicked[size_t(noOfEnemies)] = go;
  engine().log().info(go->name, go->logPath());
  // Hiding the marker is what stops a second tap from storing the same enemy twice.
  mover->Target->setActive(false);
  if (mover->SelectedParticles) mover->SelectedParticles->gameObject()->setActive(true);
  ++noOfEnemies;
  if (attackBtn && !attackBtn->gameObject()->activeSelf()) attackBtn->gameObject()->setActive(true);
}

// Stops the picking and hides the markers that are left. The picks, the panel and the slowed time
// stay as they are, because pickTap also calls this while the player has yet to attack or cancel.
void HitOnpoint::EndAttack() {
  GetTarget = false;
  for (GameObject* go : engine().findGameObjectsWithTag("Enemy"))
    if (PatrollingAiC* mover = moverOf(go); mover && shown(mover->Target)) {
      engine().log().info(go->name, go->logPath());
      mover->Target->setActive(false);
    }
}

void HitOnpoint::CancelAttack() {
  if (attacking_) return;  // the attack has been paid for; it runs to its end
  engine().time().setTimeScale(1);
  GetTarget = false;
  gameButtons(true);
  if (attackBtn) attackBtn->gameObject()->setActive(false);
  if (pickPanel) pickPanel->setActive(false);
  clearPicks();
  // Walks all tagged enemies, not the slots, because clearPicks has just emptied those.
  for (GameObject* go : engine().findGameObjectsWithTag("Enemy"))
    if (PatrollingAiC* mover = moverOf(go)) {
      if (shown(mover->Target)) mover->Target->setActive(false);
      if (shown(mover->SelectedParticles)) mover->SelectedParticles->gameObject()->setActive(false);
    }
}

// ---- the attack ------------------------------------------------------------------------------

void HitOnpoint::BeginSuperAttack() {
  if (attacking_) return;
  if (AttackLeft <= 0) {
    // Only reachable through a control bound elsewhere: never spend what is not stored.
    engine().log().info("no super attack left", gameObject()->logPath());
    return;
  }
  if (CastEffect) CastEffect->setActive(true);
  engine().time().setTimeScale(kAttackTimeScale);
  // Spent and stored before the routine starts, so leaving the game midway does not give the
  // attack back. The label catches up when AttackInProgress calls showCount.
  --AttackLeft;
  storeCount();
  if (attackBtn) attackBtn->gameObject()->setActive(false);
  if (pickPanel) pickPanel->setActive(false);
  if (SpecialAttackPrefab)
    if (Ref<GameObject> fx = instantiate(SpecialAttackPrefab, transform()->position(), SpecialAttackPrefab.rotation()))
      fx->setActive(true);
  auto* attacks = getComponent<AttackTriggerC>();
  auto* motion = getComponent<PlayerMotivarAnimationC>();
  // The animation is that of the first skill. If a component, the skill or its name is missing,
  // the attack goes on without it.
  if (attacks && motion && !attacks->skill.empty() && !attacks->skill[0].skillAnimation.empty())
    motion->AttackAnimation(attacks->skill[0].skillAnimation);
  // Set before the routine starts; until AttackInProgress clears it, new attempts, cancelling and
  // a second press are refused.
  attacking_ = true;
  startRoutine(AttackInProgress());
}

// Waits, kills the picks in slot order, then restores the scene. Each kill has its own wait in
// front, so three live picks die 2.0, 2.5 and 3.0 seconds in and play resumes at 4.0.
Routine HitOnpoint::AttackInProgress() {
  // The component can be destroyed during a wait. This reference then turns null, and it must be
  // tested after each wait before a member is touched.
  Ref<HitOnpoint> self = this;
  co_await seconds(kWindUp);
  if (!self) co_return;
  for (size_t i = 0; i < EnemiesPicked.size(); ++i) {
    if (!moverOf(EnemiesPicked[i].get())) continue;  // gone before its turn: no wait
    co_await seconds(kBetweenKills);
    if (!self) co_return;
    // Read again from the slot, since the enemy may have been removed during the wait.
    GameObject* go = EnemiesPicked[i].get();
    if (!go || go->destroyQueued()) continue;
    auto* status = go->getComponent<StatusC>();
    // One that died meanwhile must not count twice.
    if (!status || status->dead) continue;
    status->health = 0;
    status->dead = true;
    status->Death();
  }
  co_await seconds(kWindDown);
  if (!self) co_return;
  GetTarget = false;
  gameButtons(true);
  showCount();
  EndAttack();
  for (auto& slot : EnemiesPicked)
    if (PatrollingAiC* mover = moverOf(slot.get()); mover && shown(mover->SelectedParticles))
      mover->SelectedParticles->gameObject()->setActive(false);
  // Must follow the loop above, which finds the surviving picks through the slots to switch off
  // their particles.
  clearPicks();
  if (CastEffect) CastEffect->setActive(false);
  engine().time().setTimeScale(1);
  // Cleared last, so a new attempt can start only once buttons, picks and time scale are back to
  // normal.
  attacking_ = false;
}

// ---- refill ----------------------------------------------------------------------------------

void HitOnpoint::watchVideo() {
  // Further presses are ignored while a video is awaited, so one request is open at a time.
  if (videoPending_) return;
  videoPending_ = true;
  Ref<HitOnpoint> self = this;
  // The video side may report one video more than once: only the first report pays.
  AndroidTool::single()->CallAdEvent(AndroidToolEnum::VideoClick, [self] {
    // The report may arrive after this component is gone, so the callback holds a reference and
    // tests it first.
    if (!self || !self->videoPending_) return;
    self->videoPending_ = false;
    self->watchVideoReward();
  });
}

void HitOnpoint::watchVideoReward() {
  UpdateAttacks(1);
  gameButtons(true);
  if (shown(WatchVideoMsg)) WatchVideoMsg->setActive(false);
}

void HitOnpoint::UpdateAttacks(int x) {
  // Adds in 64 bits so that a large x cannot overflow before the clamp. A negative x takes attacks
  // away but stops at zero: 3 with -5 gives 0.
  AttackLeft = int(std::clamp<long long>(static_cast<long long>(AttackLeft) + x, 0, kMaxStored));
  showCount();
  storeCount();
}

}  // namespace sx
