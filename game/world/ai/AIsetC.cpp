#include "game/world/ai/AIsetC.h"

#include <cmath>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/physics/CharacterController.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/StatusC.h"
#include "game/world/ai/PatrollingAiC.h"
#include "game/world/ai/TargetIndex.h"

namespace sx {

namespace {

constexpr float kSearchInterval = 1;    // seconds between two target searches of one character
constexpr float kNoticeHeight = 4;      // most height difference at which an idle character notices
constexpr float kLostSightMargin = 3;   // added to the hurt search radius
constexpr float kFleeHysteresis = 10;   // calm again this much beyond FleeAwayDistance
constexpr float kFade = 0.2f;           // seconds of every cross-fade
constexpr float kAimStep = 0.3f;        // height difference above which the aim is raised
constexpr float kFlinchTime = 0.2f;     // seconds of knock-back
constexpr float kFleePause = 1.5f;      // seconds the flee stays paused after the knock-back
constexpr float kKnockScale = 6;        // knock velocity multiplier
constexpr float kCastEffectTime = 0.5f; // seconds the cast effect is shown
constexpr float kPlayerRetry = 0.5f;    // seconds between searches for a missing player
constexpr int kHurtLayer = 10;          // legacy layer of the flinch clip

// Search phases follow the golden ratio, so any number of characters spread evenly over the
// second and a character spawned later does not line up with the ones before it.
float nextPhase() {
  static unsigned counter = 0;
  return float(std::fmod(double(counter++) * 0.6180339887498949, 1.0));
}

float horizontalDistance(Vector3 a, Vector3 b) {
  float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

}  // namespace

void AIsetC::describe(Describe<AIsetC>& d) {
  d.SX_FIELD(isAuto).SX_FIELD(Agressive).SX_FIELD(mainModel).SX_FIELD(followTarget)
      .SX_FIELD(approachDistance).SX_FIELD(detectRange).SX_FIELD(lostSight).SX_FIELD(speed)
      .SX_FIELD(FleeAwayDistance).SX_FIELD(useMotivar).SX_FIELD(animator)
      .SX_FIELD(movingAnimation).SX_FIELD(walkAnimation).SX_FIELD(idleAnimation)
      .SX_FIELD(attackAnimation).SX_FIELD(hurtAnimation).SX_FIELD(flinch).SX_FIELD(stability)
      .SX_FIELD(freeze).SX_FIELD(bulletPrefab).SX_FIELD(attackPoint).SX_FIELD(CastEffect)
      .SX_FIELD(attackCast).SX_FIELD(attackDelay).SX_FIELD(followState).SX_FIELD(distance)
      .SX_FIELD(atk).SX_FIELD(matk).SX_FIELD(knock).SX_FIELD(cancelAttack).SX_FIELD(attacking)
      .SX_FIELD(castSkill).SX_FIELD(gos).SX_FIELD(attackVoice).SX_FIELD(hurtVoice)
      .SX_FIELD(hurtNoises).SX_FIELD(noiseVol).SX_FIELD(aimAtTarget).SX_FIELD(aimUpward)
      .SX_FIELD(distance1).SX_FIELD(lastFindTime).SX_OP(Flinch);
}

// ---- lookups ---------------------------------------------------------------------------------

StatusC* AIsetC::status() const { return getComponent<StatusC>(); }
PatrollingAiC* AIsetC::mover() const { return getComponent<PatrollingAiC>(); }
CharacterController* AIsetC::controller() const { return getComponent<CharacterController>(); }

Animation* AIsetC::legacy() const {
  return mainModel ? mainModel->getComponentInChildren<Animation>() : nullptr;
}

// ---- before the first frame ------------------------------------------------------------------

void AIsetC::Start() {
  armScratch_.reserve(4);  // room for a shot's hit volumes before the first one
  if (!isAuto) setEnabled(false);
  gameObject()->tag = "Enemy";
  if (!attackPoint) attackPoint = transform();
  if (!mainModel) mainModel = gameObject();
  engine().reservePooled(bulletPrefab);  // its first shot or strike, made with it
  // and what that shot shows where it lands, so a crowd's hits never outgrow the pool mid-fight
  if (const GameObject* shot = bulletPrefab.get())
    if (auto* b = shot->getComponentInChildren<BulletStatusC>(true)) engine().reservePooled(b->hitEffect);
  if (StatusC* s = status()) {
    s->useMotivar = useMotivar;
    s->mainModel = mainModel;
    atk = s->atk;
    matk = s->matk;
  }
  followState = AIState::Idle;
  // Each character searches at its own moment of the second.
  lastFindTime = float(engine().time().time()) - nextPhase() * kSearchInterval;
  if (useMotivar) {
    if (!animator && mainModel) animator = mainModel->getComponentInChildren<Animator>();
  } else if (Animation* a = legacy()) {
    if (!idleAnimation.empty()) a->Play(idleAnimation);
    if (AnimationState* st = a->state(hurtAnimation)) st->layer = kHurtLayer;
  }
}

// ---- every frame -----------------------------------------------------------------------------

void AIsetC::Update() {
  const float now = float(engine().time().time());
  const float dt = engine().time().deltaTime();
  if (!Agressive) {
    detectRange = 0;
    fleeCheck();
  } else if (now - lastFindTime > kSearchInterval) {
    lastFindTime = now;
    FindTarget();
  }
  if (useMotivar) setBool("hurt", flinch);
  if (flinch) {
    if (CharacterController* cc = controller()) cc->Move(knock * kKnockScale * dt);
    return;
  }
  StatusC* s = status();
  if (freeze || (s && s->freeze)) return;
  if (GlobalConditionC::freezeAll) {
    goIdle();
    return;
  }
  // A dead character whose body stays (no death body) neither chases nor attacks.
  if (s && s->dead) {
    if (followState != AIState::Idle) goIdle();
    return;
  }
  if (!followTarget) {
    if (followState == AIState::Moving || followState == AIState::Pausing) goIdle();
    return;
  }
  const Vector3 self = transform()->position();
  const Vector3 target = followTarget->transform()->position();
  distance = horizontalDistance(self, target);
  switch (followState) {
    case AIState::Idle: {
      bool near = distance < detectRange && std::fabs(target.y - self.y) <= kNoticeHeight;
      bool hurt = s && s->health < s->maxHealth;
      if (near || hurt) followState = AIState::Moving;
      break;
    }
    case AIState::Moving:
      runAnimation();
      if (distance <= approachDistance) {
        followState = AIState::Pausing;
        startRoutine(Attack());
      } else if (distance >= lostSight) {
        if (s) s->health = s->maxHealth;
        goIdle();
      } else {
        Vector3 step = transform()->forward() * (speed * dt);
        if (CharacterController* cc = controller()) cc->Move(step);
        else transform()->setPosition(self + step);
        lookAtTarget();
      }
      break;
    case AIState::Pausing:
      idleAnimationPlay();
      lookAtTarget();
      if (distance > approachDistance) followState = AIState::Moving;
      break;
    case AIState::Patrol:
      break;
  }
}

void AIsetC::goIdle() {
  followState = AIState::Idle;
  idleAnimationPlay();
}

void AIsetC::runAnimation() {
  if (useMotivar) setBool("run", true);
  else crossFade(movingAnimation);
}

void AIsetC::idleAnimationPlay() {
  if (useMotivar) setBool("run", false);
  else crossFade(idleAnimation);
}

void AIsetC::fleeCheck() {
  // The player found last time is kept while it still is the player; a missing one is looked
  // for again only now and then, as that walks the whole scene.
  GameObject* player = gos.get();
  if (!player || !player->compareTag("Player") || !player->activeInHierarchy() || player->destroyQueued()) {
    const float now = float(engine().time().time());
    player = nullptr;
    if (playerRetry_ < 0 || now - playerRetry_ >= kPlayerRetry) {
      playerRetry_ = now;
      player = engine().findWithTag("Player");
    }
    gos = player;
  }
  if (!player) return;
  distance1 = Vector3::Distance(transform()->position(), player->transform()->position());
  PatrollingAiC* m = mover();
  if (!m) return;
  if (distance1 < FleeAwayDistance) m->Run = true;
  else if (distance1 > FleeAwayDistance + kFleeHysteresis) m->Run = false;
}

void AIsetC::FindTarget() {
  StatusC* s = status();
  float radius = detectRange;
  if (s && s->health < s->maxHealth) radius += lostSight + kLostSightMargin;
  if (!(radius > 0)) return;
  if (GameObject* best = TargetIndex::of(engine()).nearest(transform()->position(), radius)) followTarget = best;
}

Vector3 AIsetC::GetDestination() const {
  Vector3 self = transform()->position();
  if (!followTarget) return self;
  Vector3 t = followTarget->transform()->position();
  return {t.x, self.y, t.z};
}

void AIsetC::lookAtTarget() {
  if (!followTarget) return;
  Vector3 to = GetDestination();
  if (horizontalDistance(to, transform()->position()) < 1e-4f) return;  // right on it: keep the heading
  transform()->lookAt(to);
}

void AIsetC::aim() {
  if (!aimAtTarget || !followTarget || !attackPoint) return;
  Vector3 at = followTarget->transform()->position();
  if (std::fabs(attackPoint->position().y - at.y) > kAimStep) at.y += aimUpward;
  if ((at - attackPoint->position()).sqrMagnitude() < 1e-8f) return;
  attackPoint->lookAt(at);
}

// ---- attacks ---------------------------------------------------------------------------------

Routine AIsetC::Attack() {
  cancelAttack = false;
  StatusC* s = status();
  if (flinch || (s && s->freeze) || freeze || attacking) co_return;
  freeze = true;
  attacking = true;
  // Any clip of the list may be picked, the last one too.
  if (!attackAnimation.empty())
    playClip(attackAnimation[size_t(engine().random().range(0, int(attackAnimation.size())))], true);
  aim();
  co_await seconds(attackCast);
  if (cancelAttack) {
    freeze = false;
    attacking = false;
    co_return;
  }
  if (attackVoice && !flinch) playVoice(attackVoice, 1);
  spawnAttack(bulletPrefab, "bulletPrefab");
  if (CastEffect) {
    CastEffect->setActive(true);
    co_await seconds(kCastEffectTime);
    if (CastEffect) CastEffect->setActive(false);
  }
  co_await seconds(attackDelay);
  freeze = false;
  attacking = false;
  checkDistance();
}

void AIsetC::checkDistance() {
  if (!followTarget || GlobalConditionC::freezeAll) {
    goIdle();
    return;
  }
  float d3 = Vector3::Distance(transform()->position(), followTarget->transform()->position());
  if (d3 > approachDistance) {
    followState = AIState::Moving;
    runAnimation();
  } else {
    lookAtTarget();
    startRoutine(Attack());
  }
}

void AIsetC::spawnAttack(const Template& prefab, const char* what) {
  if (!prefab) {
    engine().log().warning(std::string("Please assign ") + what, gameObject()->logPath());
    return;
  }
  Transform* at = attackPoint ? attackPoint.get() : transform();
  // Shots and strikes come and go all fight long: copies are reused.
  Ref<GameObject> spawned = engine().instantiatePooled(prefab, at->position(), at->rotation());
  if (!spawned) return;
  spawned->getComponentsInChildren(armScratch_);
  for (BulletStatusC* b : armScratch_) b->Setting(atk, matk, "Enemy", gameObject());
  armScratch_.clear();
}

void AIsetC::ActivateSkill(const Template& skill, float /*castTime*/, float /*delay*/, const std::string& anim,
                           float MinDist, float MaxDist) {
  if (castSkill) {
    cancelAttack = false;  // what a second cast did before it found the first under way
    return;
  }
  castingSkill_ = skill;
  castingClip_.assign(anim);
  startRoutine(UseSkill(castingSkill_, attackCast, attackDelay, castingClip_, MinDist, MaxDist));
}

Routine AIsetC::UseSkill(const Template& skill, float castTime, float delay, const std::string& anim, float MinDist,
                         float MaxDist) {
  cancelAttack = false;
  StatusC* s = status();
  if (flinch || !followTarget || castSkill) co_return;
  float d3 = Vector3::Distance(transform()->position(), followTarget->transform()->position());
  if (d3 > MaxDist || d3 < MinDist) co_return;
  if (s && (s->silence || s->freeze)) co_return;
  freeze = true;
  castSkill = true;
  playClip(anim, true);
  aim();
  co_await seconds(castTime);
  if (cancelAttack) {
    freeze = false;
    castSkill = false;
    co_return;
  }
  spawnAttack(skill, "skill");
  co_await seconds(delay);
  freeze = false;
  castSkill = false;
}

// ---- hits ------------------------------------------------------------------------------------

void AIsetC::Flinch(Vector3 /*dir*/) {
  if (stability) return;
  StatusC* s = status();
  if (!s || s->health >= 1) {
    if (hurtVoice) {
      if (auto* src = getComponent<AudioSource>()) {
        src->clip = hurtVoice;
        src->Play();
      } else {
        playVoice(hurtVoice, 1);
      }
    } else if (!hurtNoises.empty()) {
      playVoice(hurtNoises[size_t(engine().random().range(0, int(hurtNoises.size())))], noiseVol);
    }
  }
  cancelAttack = true;
  lookAtTarget();
  if (gameObject()->activeInHierarchy()) startRoutine(KnockBack());
  if (useMotivar) {
    if (animator && !hurtAnimation.empty()) animator->Play(hurtAnimation);
    setBool("run", true);
  } else if (Animation* a = legacy(); a && !hurtAnimation.empty()) {
    a->Stop(hurtAnimation);
    a->Play(hurtAnimation);
    if (!movingAnimation.empty()) a->CrossFade(movingAnimation, kFade);
  }
  followState = AIState::Moving;
}

Routine AIsetC::KnockBack() {
  flinch = true;
  Ref<PatrollingAiC> m = mover();
  bool paused = false;
  float kept = 0;
  if (m && m->Run) {
    m->Run = false;
    kept = m->moveDuration;
    m->idleDuration = 2;
    m->moveDuration = 0;
    paused = true;
  }
  co_await seconds(kFlinchTime);
  flinch = false;
  co_await seconds(kFleePause);
  // Only when nothing else (the ice, another hit) took over the mover meanwhile.
  if (paused && m && m->moveDuration == 0) {
    m->Run = true;
    m->moveDuration = kept;
    m->idleDuration = 0;
  }
}

// ---- small helpers ---------------------------------------------------------------------------

void AIsetC::playClip(const std::string& clip, bool immediately) {
  if (clip.empty()) return;
  if (useMotivar) {
    if (animator) animator->Play(clip);
    return;
  }
  Animation* a = legacy();
  if (!a) return;
  if (immediately) a->Stop(clip);  // from its first frame
  a->Play(clip);
}

void AIsetC::crossFade(const std::string& clip) {
  if (clip.empty()) return;
  if (Animation* a = legacy(); a && !a->IsPlaying(clip)) a->CrossFade(clip, kFade);
}

void AIsetC::setBool(const char* name, bool v) {
  if (animator) animator->SetBool(name, v);
}

void AIsetC::playVoice(const Asset<AudioClip>& clip, float volume) {
  if (!clip) return;
  if (auto* src = getComponent<AudioSource>()) src->PlayOneShot(clip, volume);
  else AudioSource::playClipAtPoint(engine(), clip, transform()->position(), volume);
}

SX_COMPONENT(AIsetC);

}  // namespace sx
