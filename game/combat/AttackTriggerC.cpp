/*
 * Turns input into attacks. Each frame Update moves a running dash, aims the attack point and
 * starts a routine for the combo or the equipped skill. A routine plays its clip, waits, spawns a
 * damage volume at the attack point and waits again, holding isCasting so that Update accepts no
 * further attack press. The routines do not move the body themselves: they raise flags such as
 * meleefwd, atkDelay and flinch, which Update reads on its next pass. MagicAttack is a second way
 * into the skill routine and adds a timed refill that a rewarded video can cut short. Awake must
 * bind camera, status and attack point first, and it sets freeze when the status or the attack
 * point cannot be had.
 */
#include "game/combat/AttackTriggerC.h"

#include <algorithm>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/gui/DrawList.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/combat/ARPGcameraC.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/CharacterMotorC.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/PlayerAnimationC.h"
#include "game/combat/PlayerMotivarAnimationC.h"
#include "game/combat/StatusC.h"
#include "game/monetisation/AndroidTool.h"
#include "game/play/GamePlay.h"
#include "game/play/QuestManager.h"
#include "platform/AdMediation.h"

namespace sx {
SX_COMPONENT(AttackTriggerC);

namespace {
// Layers for legacy animation states: Awake puts the combo clips on the first, and playAttack puts
// a skill's clip on the second when it is cast.
constexpr int kComboLayer = 15, kSkillLayer = 16;
constexpr float kDashSpeed = 5;       // units per second while meleefwd is set
constexpr float kDashTime = 0.2f;     // seconds of the dash at a combo hit
constexpr float kFlinchTime = 0.2f;   // seconds attacks stay blocked after a hit
constexpr float kChainWindow = 0.5f;  // seconds after nextFire a press still continues the combo

// Accepts null and passes it on, so callers test one pointer for both a missing model and a
// missing component.
template <class T>
T* findIn(GameObject* go) {
  return go ? go->getComponentInChildren<T>() : nullptr;
}
}  // namespace

void AttackTriggerC::describe(Describe<AttackTriggerC>& d) {
  d.SX_FIELD(mainModel)
      .SX_FIELD(QM)
      .SX_FIELD(gameplay)
      .SX_FIELD(AttacksLeft)
      .SX_FIELD(watchVideoPnl)
      .SX_FIELD(attackPoint)
      .SX_FIELD(cameraZoomPoint)
      .SX_FIELD(attackPrefab)
      .SX_FIELD(useMotivar)
      .SX_FIELD(whileAttack)
      .SX_FIELD(aimingType)
      .SX_FIELD(atkDelay)
      .SX_FIELD(freeze)
      .SX_FIELD(skillIconSize)
      .SX_FIELD(trig)
      .SX_FIELD(attackSpeed)
      .SX_FIELD(nextFire)
      .SX_FIELD(atkDelay1)
      .SX_FIELD(attackCombo)
      .SX_FIELD(attackAnimationSpeed)
      .SX_FIELD(skill)
      .SX_FIELD(timerMagic0)
      .SX_FIELD(timer)
      .SX_FIELD(SpecialAttack)
      .SX_FIELD(hurt)
      .SX_FIELD(specialAttackAnimation)
      .SX_FIELD(meleefwd)
      .SX_FIELD(callMade)
      .SX_FIELD(isCasting)
      .SX_FIELD(c)
      .SX_FIELD(conCombo)
      .SX_FIELD(Maincam)
      .SX_FIELD(MaincamPrefab)
      .SX_FIELD(attackPointPrefab)
      .SX_FIELD(str)
      .SX_FIELD(matk)
      .SX_FIELD(aimIcon)
      .SX_FIELD(aimIconSize)
      .SX_FIELD(flinch)
      .SX_FIELD(skillEquip)
      .SX_FIELD(knock)
      .SX_FIELD(sound)
      .SX_FIELD(pet)
      .SX_FIELD(castEff)
      .SX_FIELD(braveIcon)
      .SX_FIELD(barrierIcon)
      .SX_FIELD(faithIcon)
      .SX_FIELD(magicBarrierIcon)
      .SX_FIELD(currentAttackId)
      .SX_FIELD(isFilling)
      .SX_OP(MagicAttack)
      .SX_OP(watchVideo)
      .SX_OP(watchVideoReward)
      .SX_OP(Flinch)
      .SX_OP(WhileAttackSet)
      .SX_OP(specialAttack)
      .SX_OP(UpdateAttacksLeft)
      .SX_OP(AttackCombo)
      .SX_OP(MagicSkill)
      .SX_OP(MeleeDash)
      .SX_OP(KnockBack)
      .SX_OP(attackDisabler)
      .SX_OP(AfterVideoReward);
}

// ---- set-up ----------------------------------------------------------------------------------

StatusC* AttackTriggerC::status() const { return getComponent<StatusC>(); }

ARPGcameraC* AttackTriggerC::rig() const {
  return Maincam ? Maincam->gameObject()->getComponentInChildren<ARPGcameraC>(true) : nullptr;
}

// The order matters: the camera is created before rig() is asked for it, and the tag is set here
// because ARPGcameraC::Start looks for "Player" when it has no target.
void AttackTriggerC::Awake() {
  GameObject* self = gameObject();
  if (!mainModel) mainModel = self;
  ins = this;
  StatusC* s = status();
  if (s) {
    s->mainModel = mainModel;
    s->useMotivar = useMotivar;
  }
  self->tag = "Player";
  QM = QuestManager::of(engine());
  if (!gameplay) gameplay = getComponent<GamePlay>();

  if (!Maincam && MaincamPrefab)
    Maincam = engine().instantiate(*MaincamPrefab, transform()->position(), transform()->rotation())->transform();
  if (ARPGcameraC* r = rig()) {
    // With any aiming but Normal the camera looks at the zoom point, if there is one, while the
    // body it turns is still this creature.
    bool zoom = cameraZoomPoint && aimingType != AimType::Normal;
    r->target = zoom ? cameraZoomPoint.get() : transform();
    r->targetBody = transform();
  }
  if (s) {
    // First values only. AttackCombo and MagicSkill read both again at each use, so a change in
    // the status reaches the next attack.
    str = s->addAtk;
    matk = s->addMatk;
  } else {
    engine().log().warning("Please assign a StatusC to " + self->name, self->logPath());
    freeze = true;
  }

  if (auto* legacy = findIn<Animation>(mainModel.get()))
    for (const std::string& clip : attackCombo) {
      // The list ends at its first empty name; clips after a gap keep their own layer.
      if (clip.empty()) break;
      if (AnimationState* st = legacy->state(clip)) st->layer = kComboLayer;
    }

  if (!attackPoint) {
    if (!attackPointPrefab) {
      engine().log().warning("Please assign Attack Point", self->logPath());
      freeze = true;
      // Leaves with freeze set, so Update stays idle; the hurt clip, the camera lock and the
      // minimap below are not set up in this case.
      return;
    }
    GameObject* p = engine().instantiate(*attackPointPrefab, transform()->position(), transform()->rotation());
    // Parented to the creature so that volumes start from where it stands now, not from where it
    // was created.
    p->transform()->setParent(transform());
    attackPoint = p->transform();
  }

  if (auto* legacyAnim = getComponent<PlayerAnimationC>()) hurt = legacyAnim->hurt;
  if (aimingType == AimType::Raycast)
    if (ARPGcameraC* r = rig()) r->lockOn = true;
  // The minimap follows the model when the scene has one.
  if (GameObject* map = engine().findWithTag("MiniMap")) map->sendMessage("SetTarget", Value(mainModel->id()));
}

void AttackTriggerC::OnEnable() {
  // The callback holds a Ref and tests it, not a bare this, because a video can end after the
  // component is gone. The token is what OnDisable needs to take the callback off again.
  Ref<AttackTriggerC> self = this;
  videoToken_ = AdMediation::of(engine()).addRewardedVideoCompleted([self] {
    if (self) self->watchVideoReward();
  });
}

void AttackTriggerC::OnDisable() {
  if (auto* ads = engine().module<AdMediation>()) ads->removeRewardedVideoCompleted(videoToken_);
  videoToken_ = 0;
}

// ---- every frame -----------------------------------------------------------------------------

void AttackTriggerC::Update() {
  StatusC* s = status();
  // One gate for everything below: while any of these holds, a dash stands still, the attack point
  // keeps its last rotation and presses are lost. Routines already started are not stopped by it.
  if (freeze || atkDelay || engine().time().timeScale() == 0 || !s || s->freeze || GlobalConditionC::freezeAll ||
      GlobalConditionC::freezePlayer || flinch)
    return;

  if (meleefwd)
    if (auto* cc = getComponent<CharacterController>())
      cc->Move(transform()->forward() * (kDashSpeed * engine().time().deltaTime()));

  aim();

  const double now = engine().time().time();
  Input& in = engine().input();
  if (in.getKeyDown(KeyCode::X) && now > nextFire && !isCasting) {
    // Decides between the next step and a fresh chain. With nextFire at 10.0, a press at 10.4
    // plays step c, while one at 10.6 is past 10.0 + 0.5 and begins again at step 0.
    if (now > double(nextFire) + kChainWindow) c = 0;
    if (!attackCombo.empty()) {
      ++conCombo;
      startRoutine(AttackCombo());
    }
  }
  if (in.getButtonDown("Fire2") && now > nextFire && !isCasting && validSkill(skillEquip) &&
      skill[size_t(skillEquip)].skillPrefab && !s->silence)
    startRoutine(MagicSkill(skillEquip));
  // The number keys only choose the slot; Fire2 casts it. Slots without a prefab cannot be chosen,
  // and the choice is fixed during a cast.
  const KeyCode keys[] = {KeyCode::Alpha1, KeyCode::Alpha2, KeyCode::Alpha3};
  for (int i = 0; i < 3; ++i)
    if (in.getKeyDown(keys[i]) && !isCasting && validSkill(i) && skill[size_t(i)].skillPrefab) skillEquip = i;
}

// Copies the aim the camera worked out in its LateUpdate, which includes the pitch that the body
// itself does not take on.
void AttackTriggerC::faceAim() {
  if (ARPGcameraC* r = rig(); r && attackPoint) attackPoint->setRotation(r->aim);
}

// Points attackPoint along the camera's aim, or in Raycast mode at what lies under the screen
// centre. If nothing is hit it falls back to the camera's aim; if the thing hit has none of the
// four tags, the rotation is left as it was.
void AttackTriggerC::aim() {
  if (aimingType != AimType::Raycast) {
    faceAim();
    return;
  }
  Camera* cam = Maincam ? Maincam->gameObject()->getComponentInChildren<Camera>() : nullptr;
  PhysicsWorld* world = engine().module<PhysicsWorld>();
  if (!cam || !world || !attackPoint) return;
  // The camera looks over the creature's back: its own body and its pup's are not what it aims at.
  Ray ray = cam->viewportPointToRay({0.5f, 0.5f});
  size_t n = world->raycastAll(ray.origin, ray.direction, kInfiniteDistance, {}, std::span<RaycastHit>(aimHits_));
  const Transform* self = transform();
  const Transform* pup = pet ? pet->transform() : nullptr;
  const RaycastHit* hit = nullptr;
  for (size_t i = 0; i < n && !hit; ++i) {
    const Transform* t = aimHits_[i].transform;
    if (t && (t->isChildOf(self) || (pup && t->isChildOf(pup)))) continue;
    hit = &aimHits_[i];
  }
  if (!hit) {
    faceAim();
    return;
  }
  GameObject* what = hit->gameObject;
  if (what && (what->compareTag("Enemy") || what->compareTag("Building") || what->compareTag("Props") ||
               what->compareTag("Vehicle")))
    attackPoint->lookAt(hit->point);
}

// ---- shared steps ----------------------------------------------------------------------------

void AttackTriggerC::setControl(bool on) {
  if (auto* motor = getComponent<CharacterMotorC>()) motor->canControl = on;
}

// A legacyLayer below 0 leaves the state's layer alone, which the combo uses because Awake has
// already set it. Layer and speed apply to legacy animation only; the Motivar path hands over just
// the clip name.
void AttackTriggerC::playAttack(const std::string& clip, int legacyLayer, bool atSpeed) {
  if (useMotivar) {
    auto* anim = getComponent<PlayerMotivarAnimationC>();
    if (!anim && mainModel) anim = mainModel->getComponent<PlayerMotivarAnimationC>();
    if (anim) anim->AttackAnimation(clip);
    return;
  }
  auto* legacy = findIn<Animation>(mainModel.get());
  if (!legacy) return;
  if (AnimationState* st = legacy->state(clip)) {
    if (legacyLayer >= 0) st->layer = legacyLayer;
    if (atSpeed) st->speed = attackAnimationSpeed;
  }
  legacy->Stop(clip);  // from its first frame
  legacy->Play(clip);
}

// The result can be negative: without an animator the Motivar path gives -0.3. AttackCombo
// therefore clamps it to 0 before waiting.
float AttackTriggerC::comboPause(const std::string& clip) {
  if (useMotivar) {
    auto* animator = findIn<Animator>(mainModel.get());
    return float(animator ? animator->currentClipCount(0) : 0) - 0.3f;
  }
  auto* legacy = findIn<Animation>(mainModel.get());
  AnimationState* st = legacy ? legacy->state(clip) : nullptr;
  return st ? st->length() : 0.0f;
}

// Uses str and matk as they stand, so the caller must refresh them first. Without an attack point
// the volume starts at the creature's own position.
void AttackTriggerC::spawnVolume(const Template& prefab) {
  Transform* at = attackPoint ? attackPoint.get() : transform();
  // Volumes come and go several times a second: copies are taken back and reused.
  GameObject* v = engine().instantiatePooled(*prefab, at->position(), at->rotation());
  auto* bullet = v->getComponentInChildren<BulletStatusC>();
  if (!bullet) return;
  bullet->Setting(str, matk, "Player", gameObject());
  // The test is on the prefab, not on who called: a skill that shares the combo's prefab gets the
  // drain as well.
  if (prefab == attackPrefab.get())
    if (StatusC* s = status(); s && s->hiddenStatus.drainTouch > 0) bullet->drainHp += s->hiddenStatus.drainTouch;
}

// Without an AudioSource the clip is played at the creature's present position instead.
void AttackTriggerC::playVoice(const Asset<AudioClip>& clip) {
  if (!clip) return;
  if (auto* src = getComponent<AudioSource>()) src->PlayOneShot(clip);
  else AudioSource::playClipAtPoint(engine(), clip, transform()->position());
}

// ---- the combo -------------------------------------------------------------------------------

Routine AttackTriggerC::AttackCombo() {
  if (c >= int(attackCombo.size()) || c < 0) c = 0;
  if (attackCombo.empty() || attackCombo[size_t(c)].empty()) {
    engine().log().warning("Please assign attack animation in Attack Combo", gameObject()->logPath());
    conCombo = std::max(conCombo - 1, 0);  // the press is dropped, not saved for later
    co_return;
  }
  if (StatusC* s = status()) {
    str = s->addAtk;
    matk = s->addMatk;
  }
  // From here Update ignores X, so conCombo gains nothing until the loop below finds it at 0 and
  // lets go.
  isCasting = true;
  // 0 roots the creature and adds the short dash, 1 only roots it, and any other value lets it
  // walk while striking.
  if (whileAttack == 0) {
    setControl(false);
    startRoutine(MeleeDash());
  } else if (whileAttack == 1) {
    setControl(false);
  }
  if (c < int(sound.attackComboVoice.size())) playVoice(sound.attackComboVoice[size_t(c)]);

  for (;;) {
    // The loop's normal way out, reached after the wait that follows the last counted hit. Control
    // is given back here, so an exit added elsewhere would have to do the same.
    if (conCombo <= 0) {
      isCasting = false;
      setControl(true);
      co_return;
    }
    if (c >= int(attackCombo.size())) c = 0;
    const std::string clip = attackCombo[size_t(c)];
    playAttack(clip, -1, true);
    float pause = comboPause(clip);
    co_await seconds(atkDelay1);

    ++c;
    // Counted from the hit, not from the press. With attackSpeed 0.2 and a hit at 10.0, nextFire
    // is 10.2 and the chain stays open until 10.7.
    nextFire = float(engine().time().time()) + attackSpeed;
    if (attackPrefab) spawnVolume(attackPrefab);
    else engine().log().warning("Please assign Attack Prefab", gameObject()->logPath());
    --conCombo;

    if (c < int(attackCombo.size())) {
      co_await seconds(attackSpeed);
    } else {
      // The last step rewinds the chain and blocks all of Update through atkDelay while the clip's
      // pause runs. In a chain of three, steps 0 and 1 wait attackSpeed and step 2 waits here.
      c = 0;
      atkDelay = true;
      co_await seconds(std::max(pause, 0.0f));
      atkDelay = false;
    }
  }
}

// Only raises the flag; Update does the moving, at 5 units per second for 0.2 s, so about 1 unit.
// Frames in which Update returns early, as during a flinch, shorten the dash.
Routine AttackTriggerC::MeleeDash() {
  meleefwd = true;
  co_await seconds(kDashTime);
  meleefwd = false;
}

// ---- skills ----------------------------------------------------------------------------------

Routine AttackTriggerC::MagicSkill(int skillID) {
  // Reset before any check, so even a cast refused for lack of mana breaks the combo chain.
  c = 0;
  StatusC* s = status();
  if (!s || !validSkill(skillID)) co_return;
  const SkillSetting& sk = skill[size_t(skillID)];
  int cost = sk.manaCost;
  // Percent off, rounded down: cost 25 with mpReduce 30 gives 70 * 25 / 100 = 17. A reduction of
  // 100 or more makes the skill free, and the 64-bit product keeps a large cost from overflowing.
  if (s->hiddenStatus.mpReduce > 0) cost = int(int64_t(std::max(100 - s->hiddenStatus.mpReduce, 0)) * cost / 100);
  if (s->mana < float(cost)) co_return;
  if (!sk.sendMsg.empty()) gameObject()->sendMessage(sk.sendMsg);
  s->mana -= float(cost);
  if (sk.skillAnimation.empty()) {
    engine().log().warning("Please assign skill animation in Skill Animation", gameObject()->logPath());
    co_return;
  }
  str = s->addAtk;
  matk = s->addMatk;
  if (s->silence) co_return;

  playVoice(sound.magicCastVoice);
  isCasting = true;
  if (sk.whileAttack == 0) {
    setControl(false);
    // Unlike the combo's dash this lasts until the routine ends. With castTime and skillDelay of
    // 0.3 s each, that is 0.6 s or about 3 units.
    meleefwd = true;
  } else if (sk.whileAttack == 1) {
    setControl(false);
  }
  playAttack(sk.skillAnimation, kSkillLayer, false);
  if (sk.castEffect) {
    GameObject* fx = engine().instantiate(*sk.castEffect, transform()->position(), sk.castEffect.rotation());
    fx->transform()->setParent(transform());
    castEff = fx;
  }
  // The record may change while the routine waits; keep what this cast needs.
  const float castTime = sk.castTime, skillDelay = sk.skillDelay;
  const Template prefab = sk.skillPrefab;
  const Ref<GameObject> enableOnFire = sk.skillEffectToEnable;
  // Runs from the start of the cast, whereas isCasting is held for castTime + skillDelay and so is
  // the later of the two to let go.
  nextFire = float(engine().time().time()) + skillDelay;
  // Keeps the body turned to the camera's yaw without input, so the skill leaves in the direction
  // being looked at.
  if (ARPGcameraC* r = rig()) r->lockOn = true;
  co_await seconds(castTime);

  // Only Normal aiming unlocks; in Raycast mode the lock from Awake has to stay.
  if (aimingType == AimType::Normal)
    if (ARPGcameraC* r = rig()) r->lockOn = false;
  if (castEff) engine().destroy(castEff.get());
  if (enableOnFire) enableOnFire->setActive(true);
  if (prefab) spawnVolume(prefab);
  co_await seconds(skillDelay);

  isCasting = false;
  meleefwd = false;
  setControl(true);
}

// ---- the fire-ball button and its refill -----------------------------------------------------

float AttackTriggerC::fireBallFill() const {
  if (QM && QM->FireBallAttackBtn)
    if (auto* image = QM->FireBallAttackBtn->gameObject()->getComponent<Image>()) return image->fillAmount();
  return refill_;
}

void AttackTriggerC::setFireBallFill(float f) {
  refill_ = Mathf::Clamp01(f);
  if (QM && QM->FireBallAttackBtn)
    if (auto* image = QM->FireBallAttackBtn->gameObject()->getComponent<Image>()) image->setFillAmount(f);
}

// During a refill the press casts nothing: it offers the video and hides the game buttons and the
// map, which AfterVideoReward brings back.
void AttackTriggerC::MagicAttack(int id) {
  if (isFilling) {
    currentAttackId = id;
    if (watchVideoPnl) watchVideoPnl->setActive(true);
    if (QM) {
      if (QM->GameBtns) QM->GameBtns->setActive(false);
      if (QM->mapPnl) QM->mapPnl->setEnabled(false);
      QM->TagPlayer(false);
    }
    return;
  }
  startRoutine(MagicSkill(id));
  startRoutine(attackDisabler(0));
}

Routine AttackTriggerC::attackDisabler(int id) {
  isFilling = true;
  timer = 0;
  if (id != 0) co_return;
  engine().log().info("filling...", gameObject()->logPath());
  // Must come before the loop: a gauge still full from the last refill would end it at once.
  setFireBallFill(0);
  while (fireBallFill() < 1) {
    co_await endOfFrame();
    if (fireBallFill() >= 1) break;  // a watched video filled it meanwhile
    // With timerMagic0 at 10, the gauge stands at 0.5 after 5 s. A value of 0 or less fills it on
    // the first pass and avoids dividing by zero.
    setFireBallFill(timerMagic0 > 0 ? timer / timerMagic0 : 1.0f);
    timer += engine().time().deltaTime();
  }
  isFilling = false;
}

void AttackTriggerC::watchVideo() {
  Ref<AttackTriggerC> self = this;
  AndroidTool::single()->CallAdEvent(AndroidToolEnum::VideoClick, [self] {
    if (self) self->startRoutine(self->AfterVideoReward());
  });
}

void AttackTriggerC::watchVideoReward() { startRoutine(AfterVideoReward()); }

// Reached from watchVideo's callback and from the listener added in OnEnable. Filling the gauge is
// also what makes a waiting attackDisabler leave its loop.
Routine AttackTriggerC::AfterVideoReward() {
  if (watchVideoPnl) watchVideoPnl->setActive(false);
  if (QM) {
    if (QM->GameBtns) QM->GameBtns->setActive(true);
    if (QM->mapPnl) QM->mapPnl->setEnabled(true);
    QM->TagPlayer(true);
  }
  setFireBallFill(1);
  isFilling = false;
  // The await makes this function a coroutine; with no co_ keyword in it, it would be a plain
  // function that returns no Routine.
  co_await nextFrame();
}

// ---- hits taken and small controls -----------------------------------------------------------

void AttackTriggerC::Flinch(Vector3 direction) {
  if (StatusC* s = status(); sound.hurtVoice && s && s->health > 0) playVoice(sound.hurtVoice);
  if (GlobalConditionC::freezePlayer) return;
  knock = direction;
  if (gameObject()->activeInHierarchy()) startRoutine(KnockBack());
  if (!useMotivar && !hurt.empty())
    if (auto* legacy = findIn<Animation>(mainModel.get())) {
      legacy->Stop(hurt);
      legacy->Play(hurt);
    }
}

// Does not move the body; it holds the flag that shuts Update's gate for 0.2 s. A combo or cast
// already under way goes on and still spawns its volume.
Routine AttackTriggerC::KnockBack() {
  flinch = true;
  co_await seconds(kFlinchTime);
  flinch = false;
}

// Any value but 1 or 2 becomes 0, so 7 gives the rooted dash.
void AttackTriggerC::WhileAttackSet(int watk) { whileAttack = watk == 1 || watk == 2 ? watk : 0; }

void AttackTriggerC::specialAttack() {
  if (auto* animator = getComponent<Animator>()) animator->Play(specialAttackAnimation);
  setControl(false);
}

void AttackTriggerC::UpdateAttacksLeft() {
  // Handles at most two labels and copes with a shorter list. A count not stored yet shows as 2.
  for (int i = 0; i < 2 && i < int(AttacksLeft.size()); ++i)
    if (Text* label = AttacksLeft[size_t(i)].get())
      label->text = std::to_string(engine().prefs().getInt("AttackCount" + std::to_string(i), 2));
}

// ---- icons -----------------------------------------------------------------------------------

void AttackTriggerC::OnGUI() {
  const float W = Camera::kScreenWidth, H = Camera::kScreenHeight;
  DrawList& gui = engine().gui();
  // The crosshair belongs to the crosshair aim, and only while the creature is steered: never
  // over a panel or an advertisement. The skills have their own buttons on the level's canvas.
  bool steered = !QuestManager::of(engine()) || QuestManager::playing(engine());
  // Half of 40 is taken off each centre coordinate so that the icon's middle, not its corner,
  // marks the aim.
  if (aimingType == AimType::Raycast && !aimIcon.empty() && steered) gui.drawTexture({W / 2 - 20, H / 2 - 20, 40, 40}, aimIcon);
  StatusC* st = status();
  if (!st) return;
  const std::pair<bool, const std::string*> buffs[] = {
      {st->brave, &braveIcon}, {st->barrier, &barrierIcon}, {st->faith, &faithIcon}, {st->mbarrier, &magicBarrierIcon}};
  float y = 200;
  for (auto [on, icon] : buffs) {
    if (on && !icon->empty()) gui.drawTexture({30, y, 60, 60}, *icon);
    // Advances even for a buff that is off, so each icon has a fixed place: brave at 200, barrier
    // at 260, faith at 320 and magic barrier at 380.
    y += 60;
  }
}

}  // namespace sx
