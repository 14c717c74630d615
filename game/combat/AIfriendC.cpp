/*
 * Drives a companion that follows its master and strikes nearby enemies. Each frame Update bails
 * out early for a dash, a freeze or a flinch, then lets carry haul a distant ally back, picks the
 * nearest enemy and steps the followState machine. Coming within approachDistance hands over to
 * the Attack coroutine, which holds freeze so that Update stands aside, and ends in CheckDistance,
 * which either starts the next chain or gives the state machine a new state. The routines and
 * Update talk through the flags freeze, flinch, cancelAttack and meleefwd, so the order in which
 * those are set and tested matters.
 */
#include "game/combat/AIfriendC.h"

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/StatusC.h"
#include "game/play/QuestManager.h"

namespace sx {
SX_COMPONENT(AIfriendC);

namespace {
constexpr float kLeashFar = 50;        // beyond this the ally walks straight through anything
constexpr float kNearMaster = 7;       // close enough to stop following
// Well above kNearMaster, so that the ally does not flip between stopping and following: with its
// master 10 away on level ground, an idle ally stays idle and a following one keeps walking until
// 7.
constexpr float kIdleStray = 12;       // an idle ally this far from its master follows again
constexpr float kPausingStray = 15;    // a pausing one this far
constexpr float kNoticeHeight = 4;     // an idle ally notices only enemies about its own level
constexpr float kDashSpeed = 5;        // units per second while a strike dashes
// At kDashSpeed this makes a dash of about 5 * 0.2 = 1 unit.
constexpr float kDashTime = 0.2f;
constexpr float kFlinchTime = 0.2f;
constexpr float kFlinchBack = 0.5f;    // units per second backward while flinching
constexpr int kHurtLayer = 10;
constexpr float kGroundGap = 0.01f;   // set down this far above the ground, as a controller keeps

// Attack and hurt voices share the one source, so a new voice replaces the clip set before it. A
// missing source or clip is silently skipped.
void play(AudioSource* src, const Asset<AudioClip>& clip) {
  if (!src || !clip) return;
  src->clip = clip;
  src->Play();
}
}  // namespace

// The working flags flinch, freeze, cancelAttack and meleefwd are exposed here along with the
// tuning values; the leash state (carried_, passingThrough_) and the scratch lists are not.
void AIfriendC::describe(Describe<AIfriendC>& d) {
  d.SX_FIELD(master)
      .SX_FIELD(mainModel)
      .SX_FIELD(useMotivar)
      .SX_FIELD(animator)
      .SX_FIELD(followTarget)
      .SX_FIELD(Mate)
      .SX_FIELD(approachDistance)
      .SX_FIELD(detectRange)
      .SX_FIELD(lostSight)
      .SX_FIELD(speed)
      .SX_FIELD(movingAnimation)
      .SX_FIELD(idleAnimation)
      .SX_FIELD(eatAnimation)
      .SX_FIELD(attackAnimation)
      .SX_FIELD(hurtAnimation)
      .SX_FIELD(stayWithMate)
      .SX_FIELD(flinch)
      .SX_FIELD(stability)
      .SX_FIELD(freeze)
      .SX_FIELD(attackPrefab)
      .SX_FIELD(attackPoint)
      .SX_FIELD(attackCast)
      .SX_FIELD(attackDelay)
      .SX_FIELD(continueAttack)
      .SX_FIELD(continueAttackDelay)
      .SX_FIELD(followState)
      .SX_FIELD(distance)
      .SX_FIELD(masterDistance)
      .SX_FIELD(atk)
      .SX_FIELD(mag)
      .SX_FIELD(cancelAttack)
      .SX_FIELD(meleefwd)
      .SX_FIELD(attackType)
      .SX_FIELD(attackVoice)
      .SX_FIELD(hurtVoice)
      .SX_FIELD(castEffect)
      .SX_FIELD(Quest)
      .SX_OP(Flinch)
      .SX_OP(FindClosest)
      .SX_OP(CheckDistance);
}

StatusC* AIfriendC::status() const { return getComponent<StatusC>(); }

void AIfriendC::Start() {
  Engine& e = engine();
  // Mate and followTarget keep the values they had when no object carries the tag.
  if (GameObject* p = e.findWithTag("Player")) Mate = p->transform();
  if (GameObject* enemy = e.findWithTag("Enemy")) followTarget = enemy->transform();
  gameObject()->tag = "Ally";
  Quest = QuestManager::of(e);
  animator = getComponent<Animator>();
  if (!mainModel) mainModel = gameObject();
  StatusC* s = status();
  if (s) s->mainModel = mainModel;
  if (!master) e.log().info("Please Assign It's Master first", gameObject()->logPath());
  if (!attackPoint) attackPoint = transform();
  if (s) s->useMotivar = useMotivar;
  // The length of a chain is the number of attack clips; a value set beforehand is overwritten.
  // With no clips a chain strikes nothing and just waits out attackDelay.
  continueAttack = int(attackAnimation.size());
  if (s) {
    atk = s->atk;
    mag = s->matk;
  }
  followState = AIStatef::FollowMaster;
  if (useMotivar) {
    // Start has just replaced animator with the one on this object, so a model that carries its
    // own further down is looked up here.
    if (!animator && mainModel) animator = mainModel->getComponentInChildren<Animator>();
    if (animator) animator->SetBool("run", true);
  } else if (auto* legacy = mainModel ? mainModel->getComponent<Animation>() : nullptr) {
    legacy->Play(movingAnimation);
    if (!hurtAnimation.empty())
      if (AnimationState* hurt = legacy->state(hurtAnimation)) hurt->layer = kHurtLayer;
  }
}

// ---- helpers ---------------------------------------------------------------------------------

float AIfriendC::horizontalTo(Vector3 point) const {
  // Height is ignored: a point 3 across and 4 up is 3 away, not 5. Several tests in Update measure
  // the full distance instead, so the two are not interchangeable.
  Vector3 here = transform()->position();
  point.y = here.y;
  return (point - here).magnitude();
}

Vector3 AIfriendC::GetDestination() const {
  // Without a target the ally's own position is returned, which amounts to nowhere to go.
  if (!followTarget) return transform()->position();
  Vector3 p = followTarget->position();
  p.y = transform()->position().y;
  return p;
}

Vector3 AIfriendC::GetMasterPosition() const {
  if (!master) return {};
  Vector3 p = master->position();
  p.y = transform()->position().y;
  return p;
}

void AIfriendC::turnTowards(Vector3 point) {
  point.y = transform()->position().y;
  // Flattening the height keeps the forward vector level. A point within 0.0001 units gives no
  // usable direction, so the heading stays as it is.
  if ((point - transform()->position()).sqrMagnitude() > 1e-8f) transform()->lookAt(point);
}

// Takes a distance, not a speed: callers multiply by dt. An object without a CharacterController
// does not move.
void AIfriendC::moveForward(float units) {
  // Inside a wall the leash is carrying it through, the controller would push it back out on
  // the side it came from.
  if (passingThrough_) return;
  if (auto* cc = getComponent<CharacterController>()) cc->Move(transform()->forward() * units);
}

// Far from its master the ally goes straight at it, through anything: its transform is moved,
// not its controller. Once inside something it goes on through even when the master has come
// nearer meanwhile, and when it comes out it is set down on the ground below.
void AIfriendC::carry(float dt) {
  // Needs a master; Update has checked for one. The step is level, so the ally keeps its height
  // over hills and dips, which is why standOnGround must follow. In the open the carry ends once
  // the gap is 50 or less; inside a wall it lasts until the ally is out or within 7 of its master.
  const float apart = (master->position() - transform()->position()).magnitude();
  const bool far = apart > kLeashFar;
  if (far || (passingThrough_ && apart > kNearMaster)) {
    turnTowards(master->position());
    transform()->setPosition(transform()->position() + transform()->forward() * (speed * dt));
    playRun();
    carried_ = true;
    passingThrough_ = insideSomething();
    return;
  }
  passingThrough_ = false;
  // carried_ makes the landing happen once, on the first frame after a carry, rather than on every
  // ordinary frame.
  if (carried_) {
    carried_ = false;
    standOnGround();
  }
}

bool AIfriendC::insideSomething() {
  auto* cc = getComponent<CharacterController>();
  PhysicsWorld* world = engine().module<PhysicsWorld>();
  if (!cc || !world) return false;
  // The capsule's own spheres from a step above its feet up: the ground it stands on and a kerb
  // do not count, a wall it is sunk into by any amount does.
  const float r = cc->radius - 0.005f;
  // Heights of the lowest and highest sphere centres. With height 2, radius 0.5, centre 1 and
  // stepOffset 0.3, low is 0.5, high 1.5 and from 0.8, so the lowest sphere reaches down to about
  // 0.3 and clears a kerb of that height. The min keeps a short capsule from starting above its
  // own top sphere.
  const float low = cc->center.y - cc->height * 0.5f + cc->radius, high = cc->center.y + cc->height * 0.5f - cc->radius;
  const float from = std::min(low + cc->stepOffset, high);
  const Transform* self = transform();
  for (float y : {from, (from + high) * 0.5f, high}) {
    world->overlapSphere(self->position() + Vector3{cc->center.x, y, cc->center.z}, r, {}, overlaps_);
    for (Collider* c : overlaps_) {
      // Walls and ground, not characters or what moves: a pup that came through to its master
      // touches it, and would be carried on through it and back for ever.
      if (c->transform()->isChildOf(self) || dynamic_cast<CharacterController*>(c) || c->attachedRigidbody()) continue;
      return true;
    }
  }
  return false;
}

void AIfriendC::standOnGround() {
  PhysicsWorld* world = engine().module<PhysicsWorld>();
  if (!world) return;
  const Transform* self = transform();
  Vector3 at = self->position();
  // The pointer returned points into groundHits_, so it holds only until the next cast. The ally's
  // own colliders are skipped, or it would land on itself.
  auto groundBelow = [&](float fromHeight) -> const RaycastHit* {
    world->raycastAll({at.x, fromHeight, at.z}, Vector3::down(), kInfiniteDistance, {}, groundHits_);
    for (const RaycastHit& h : groundHits_)
      if (h.transform && !h.transform->isChildOf(self)) return &h;
    return nullptr;
  };
  // From the middle of its body first; under a hill, from above the master's height.
  const float body = [&] {
    auto* cc = getComponent<CharacterController>();
    return cc ? cc->center.y : 1.0f;
  }();
  const RaycastHit* ground = groundBelow(at.y + body);
  if (!ground) ground = groundBelow(std::max(at.y, master->position().y) + kLeashFar);
  // With no ground found by either cast the ally stays at the height it has.
  if (ground) transform()->setPosition({at.x, ground->point.y + kGroundGap, at.z});
}

void AIfriendC::playClip(const std::string& clip, bool queued) {
  if (clip.empty()) return;
  // An Animator is told to play at once whatever queued says; queued matters to the legacy
  // Animation alone, where it lets the clips of a chain follow one another.
  if (useMotivar) {
    if (animator) animator->Play(clip);
    return;
  }
  if (auto* legacy = mainModel ? mainModel->getComponent<Animation>() : nullptr) {
    if (queued) legacy->PlayQueued(clip);
    else legacy->Play(clip);
  }
}

void AIfriendC::playRun() {
  if (useMotivar) {
    if (animator) animator->SetBool("run", true);
  } else {
    playClip(movingAnimation, false);
  }
}

void AIfriendC::playIdle() {
  if (useMotivar) {
    if (animator) animator->SetBool("run", false);
  } else {
    playClip(idleAnimation, false);
  }
}

// ---- every frame -----------------------------------------------------------------------------

void AIfriendC::Update() {
  if (!master) return;
  Engine& e = engine();
  float dt = e.time().deltaTime();
  StatusC* s = status();
  bool frozen = s && s->freeze;
  // Tested before freeze because Attack sets freeze while its dash runs; the other way round the
  // dash would not move.
  if (meleefwd) {
    if (!frozen) moveForward(kDashSpeed * dt);
    return;
  }
  if (freeze || frozen || GlobalConditionC::freezeAll) return;
  if (useMotivar && animator) animator->SetBool("hurt", flinch);
  if (flinch) {
    cancelAttack = true;
    // SimpleMove is given a speed, so no dt here, unlike moveForward. A whole flinch slides back
    // about 0.5 * 0.2 = 0.1 units.
    if (auto* cc = getComponent<CharacterController>()) cc->SimpleMove(transform()->forward() * -kFlinchBack);
    return;
  }
  carry(dt);
  if (e.input().getKeyDown(KeyCode::E) && !eatAnimation.empty()) {
    if (Mate) turnTowards(Mate->position());
    playClip(eatAnimation, false);
  }
  // Runs before the switch so that the states below judge this frame's nearest enemy. Where there
  // has been no enemy at all, the player's object stands in as the target.
  FindClosest();
  if (!followTarget) followTarget = Mate;

  switch (followState) {
    case AIStatef::Moving: {
      masterDistance = horizontalTo(master->position());
      // The margin of 5 lets a chase stray a little: with a detectRange of 20 it is broken off
      // once the master is more than 25 away.
      if (masterDistance > detectRange + 5) {
        followState = AIStatef::FollowMaster;
        playRun();
        break;
      }
      if (!followTarget) break;
      float d = (followTarget->position() - transform()->position()).magnitude();
      if (d <= approachDistance) {
        engage();
      } else if (d >= lostSight) {
        followState = AIStatef::Idle;
        playIdle();
      } else {
        // Steps along the heading it already has and turns afterwards, so a change of direction
        // shows in the next step.
        moveForward(speed * dt);
        turnTowards(followTarget->position());
      }
      break;
    }
    // While a strike holds freeze, Update returns before reaching this, so it serves the waits
    // without one, such as standing beside the player.
    case AIStatef::Pausing:
      if (followTarget) {
        turnTowards(followTarget->position());
        distance = horizontalTo(followTarget->position());
      }
      masterDistance = horizontalTo(master->position());
      if (masterDistance > kPausingStray) {
        followState = AIStatef::FollowMaster;
        playRun();
      } else if (distance > approachDistance) {
        followState = AIStatef::Moving;
        playRun();
      }
      break;
    case AIStatef::Escape:
      break;
    case AIStatef::Idle: {
      if (followTarget) distance = horizontalTo(followTarget->position());
      masterDistance = horizontalTo(master->position());
      // distance is horizontal, so height needs its own test: an enemy 5 across but 6 up is not
      // noticed.
      bool level = followTarget && std::abs(followTarget->position().y - transform()->position().y) <= kNoticeHeight;
      if (followTarget && distance < detectRange && level) {
        followState = AIStatef::Moving;
        playRun();
      } else if (masterDistance > kIdleStray) {
        followState = AIStatef::FollowMaster;
        playRun();
      }
      break;
    }
    case AIStatef::FollowMaster:
      if ((master->position() - transform()->position()).magnitude() <= kNearMaster) {
        followState = AIStatef::Idle;
        playIdle();
      } else {
        moveForward(speed * dt);
        turnTowards(master->position());
      }
      break;
  }
}

// Reached from Moving when the target is close enough. The player can be the target too, and is
// then merely waited beside, not attacked.
void AIfriendC::engage() {
  followState = AIStatef::Pausing;
  engine().log().info("pausing", gameObject()->logPath());
  playIdle();
  bool isMate = Mate && followTarget && followTarget->gameObject() == Mate->gameObject();
  if (!isMate) {
    engine().log().info("attacking", gameObject()->logPath());
    startChain();
  }
}

// Walks the scene on each call, comparing squared distances, which order the same as real ones. At
// equal distance the first found wins.
void AIfriendC::FindClosest() {
  Vector3 here = transform()->position();
  Transform* best = nullptr;
  float bestD = 0;
  engine().findSceneObject([&](const GameObject& go) {
    if (go.tag == "Enemy") {
      float d = (go.transform()->position() - here).sqrMagnitude();
      if (!best || d < bestD) {
        best = go.transform();
        bestD = d;
      }
    }
    // Reports no match, so that the search goes on to the remaining objects.
    return false;
  });
  // With no enemy in the scene the previous target is kept.
  if (best) followTarget = best;
}

void AIfriendC::startChain() { startRoutine(Attack()); }

// One chain, a strike per attack clip. With 2 clips, attackCast 0.2, continueAttackDelay 0.5 and
// attackDelay 1, it lasts 2 * (0.2 + 0.5) + 1 = 2.4 seconds. Stats are read anew for each chain,
// so changes to StatusC count from the next one.
Routine AIfriendC::Attack() {
  if (StatusC* s = status()) {
    atk = s->atk;
    mag = s->matk;
  }
  // Clears what an earlier flinch left behind, which would otherwise cancel the first strike.
  cancelAttack = false;
  int c = 0;
  if (flinch) co_await nextFrame();
  while (c < continueAttack) {
    if (!followTarget) break;
    freeze = true;
    if (attackType == AIatkType::MeleeDash) startRoutine(MeleeDash());
    turnTowards(followTarget->position());
    if (size_t(c) < attackAnimation.size()) playClip(attackAnimation[size_t(c)], true);
    if (castEffect) castEffect->setActive(true);
    co_await seconds(attackCast);
    // Fetched again after the wait, since the status may have changed during the wind-up.
    StatusC* s = status();
    bool frozen = s && s->freeze;
    if (flinch || frozen) {
      c = continueAttack;
      freeze = false;
      co_await nextFrame();
    }
    if (cancelAttack && !frozen) {
      // Setting c to the count ends the loop through its own condition, so a cancelled chain still
      // switches off castEffect, waits attackDelay and picks its next state.
      c = continueAttack;
      freeze = false;
      continue;
    }
    if (size_t(c) < attackVoice.size() && attackVoice[size_t(c)]) play(getComponent<AudioSource>(), attackVoice[size_t(c)]);
    Transform* from = attackPoint ? attackPoint.get() : transform();
    if (Ref<GameObject> strike = instantiate(attackPrefab, from->position(), from->rotation()))
      if (auto* volume = strike->getComponent<BulletStatusC>()) volume->Setting(atk, mag, "Player", gameObject());
    ++c;
    co_await seconds(continueAttackDelay);
  }
  if (castEffect) castEffect->setActive(false);
  co_await seconds(attackDelay);
  // Released before CheckDistance, which may start another chain; clearing it afterwards could
  // undo the freeze of that new chain.
  freeze = false;
  CheckDistance();
}

void AIfriendC::CheckDistance() {
  if (!master) return;
  masterDistance = horizontalTo(master->position());
  // More lenient than the chase in Update: with a detectRange of 20 the ally goes on fighting
  // until its master is more than 35 away.
  if (masterDistance > detectRange + 15) {
    followState = AIStatef::FollowMaster;
    playRun();
  } else if (!followTarget) {
    followState = AIStatef::Idle;
    playIdle();
  } else if ((followTarget->position() - transform()->position()).magnitude() > approachDistance) {
    followState = AIStatef::Moving;
    playRun();
  } else {
    turnTowards(followTarget->position());
    startChain();
  }
}

// The direction passed in is not used; the ally turns to its target and Update slides it backward.
// cancelAttack makes a strike still winding up end without landing, and the Moving state has
// Update judge the distance afresh once the flinch is over.
void AIfriendC::Flinch(Vector3) {
  if (stability) return;
  StatusC* s = status();
  // Silent when health is below 1, though the rest of the flinch still happens.
  if (hurtVoice && s && s->health >= 1) play(getComponent<AudioSource>(), hurtVoice);
  cancelAttack = true;
  if (followTarget) turnTowards(followTarget->position());
  startRoutine(KnockBack());
  playRun();
  followState = AIStatef::Moving;
}

// Just times the flag; the sliding itself is done by Update while flinch is set.
Routine AIfriendC::KnockBack() {
  flinch = true;
  co_await seconds(kFlinchTime);
  flinch = false;
}

// Runs beside Attack, so the dash overlaps the wind-up of the strike instead of delaying it.
Routine AIfriendC::MeleeDash() {
  meleefwd = true;
  co_await seconds(kDashTime);
  meleefwd = false;
}

}  // namespace sx
