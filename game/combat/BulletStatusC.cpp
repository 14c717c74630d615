/*
 * Turns the touch of an attack volume into damage, score, pushes, effects, sound, camera shake and
 * healing. Setting rolls the damage once; OnTriggerEnter then picks a path by the shooter's tag
 * and the target's tag, body and static flag. The two character paths keep the answer of the
 * status call in popDamage, which drain reads afterwards, so damage has to come before drain.
 * struck_ remembers who was hit until the volume is reused, so one that flies on does not act on
 * the same owner twice.
 */
#include "game/combat/BulletStatusC.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/combat/AttackTriggerC.h"
#include "game/combat/ByName.h"
#include "game/combat/ShowEnemyHealthC.h"
#include "game/combat/StatusC.h"
#include "game/play/QuestManager.h"
#include "platform/CameraShake.h"

namespace sx {
SX_COMPONENT(BulletStatusC);

namespace {

// One hit's shake: strong, short and rough.
constexpr float kShakeMagnitude = 1.5f, kShakeRoughness = 4.0f, kShakeFadeIn = 0.1f, kShakeFadeOut = 0.6f;

// Pushes on what the player's attacks knock about, along the shooter's forward axis.
constexpr float kVehiclePush = 500, kVehicleMagicPush = 750, kPropPush = 1200;

// Sums are made in 64 bits and cut to the int range here, so a huge score or hit stays at the
// limit instead of wrapping round.
int saturate(int64_t v) { return int(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

bool isRefusal(const std::string& answer) {
  return answer == "Miss" || answer == "Evaded" || answer == "Guard" || answer == "Invulnerable";
}

void shake(CameraShaker& s) { s.shakeOnce(kShakeMagnitude, kShakeRoughness, kShakeFadeIn, kShakeFadeOut); }

}  // namespace

void BulletStatusC::describe(Describe<BulletStatusC>& d) {
  d.SX_FIELD(damage)
      .SX_FIELD(damageMax)
      .SX_FIELD(playerAttack)
      .SX_FIELD(totalDamage)
      .SX_FIELD(variance)
      .SX_FIELD(shooterTag)
      .SX_FIELD(shooter)
      .SX_FIELD(Popup)
      .SX_FIELD(hitEffect)
      .SX_FIELD(BurnEffect)
      .SX_FIELD(CastEffect)
      .SX_FIELD(flinch)
      .SX_FIELD(penetrate)
      .SX_FIELD(popDamage)
      .SX_FIELD(AttackType)
      .SX_FIELD(element)
      .SX_FIELD(Quest)
      .SX_FIELD(drainHp);
}

// Room for a character's components, made with the volume (or its pooled copy), not at its hit.
BulletStatusC::BulletStatusC() {
  flinchScratch_.reserve(32);
  std::string name;
  name.reserve(48);  // a character's name, sounded by each hit
  // Moving hands the reserved buffer on to the Value; a copy could be made with only the room its
  // empty text needs.
  soundArg_ = std::move(name);
}

void BulletStatusC::Setting(int atk, int matk, std::string tag, GameObject* shooterObject) {
  shooterTag = std::move(tag);
  shooter = shooterObject;
  playerAttack = AttackType == AtkType::Physic ? atk : matk;
  Random& rng = engine().random();
  int r1 = rng.range(damage, damageMax);
  int r2 = rng.range(100 - variance, 100 + variance);
  // Attack value plus bonus is scaled by a percentage and cut toward zero: attack 5, bonus 12 and
  // a roll of 110 give 110 * 17 / 100 = 18. Multiplying in 64 bits before dividing keeps the
  // precision and avoids overflow.
  totalDamage = saturate(int64_t(r2) * (int64_t(playerAttack) + r1) / 100);
}

void BulletStatusC::Start() {
  // A variance of 250 becomes 100, at which 100 - variance is 0, so a roll made with the clamped
  // value has no negative percentage.
  variance = std::clamp(variance, 1, 100);
  Quest = QuestManager::of(engine());
  if (CastEffect) engine().instantiatePooled(*CastEffect, transform()->position(), CastEffect.rotation());
}

int BulletStatusC::rollBonus() { return engine().random().range(damage, damageMax); }

Vector3 BulletStatusC::shooterForward() const {
  // A shooter gone before its volume lands pushes along the volume's own heading.
  return shooter ? shooter->transform()->forward() : transform()->forward();
}

Vector3 BulletStatusC::towards(const GameObject& target) const {
  return (target.transform()->position() - transform()->position()).normalized();
}

void BulletStatusC::sound(const GameObject& target) {
  // The name goes into the same argument every hit, so its text is not built afresh.
  if (auto* name = std::get_if<std::string>(&soundArg_)) name->assign(target.name);
  else soundArg_ = target.name;
  byname::call(byname::findInScene(engine(), "SoundManager"), "PlaySound", soundArg_);
}

void BulletStatusC::shakeQuestCamera() {
  if (!Quest || !Quest->MainCam) return;
  GameObject* cam = Quest->MainCam.get();
  CameraShaker* s = cam->getComponentInChildren<CameraShaker>(true);
  // A camera without a shaker gets one on its first shake, and later hits find it there.
  if (!s) s = cam->addComponent<CameraShaker>();
  shake(*s);
}

void BulletStatusC::parentedBurn(GameObject& target) {
  if (!BurnEffect) return;
  GameObject* fx = engine().instantiatePooled(*BurnEffect, target.transform()->position(), BurnEffect.rotation());
  fx->transform()->setParent(target.transform());
}

void BulletStatusC::spawnFacing(const Template& effect, Vector3 at, bool ownRotation, const GameObject& target) {
  if (!effect) return;
  GameObject* fx = engine().instantiatePooled(*effect, at, ownRotation ? effect.rotation() : Quaternion{});
  fx->transform()->lookAt(target.transform()->position());
}

void BulletStatusC::OnTriggerEnter(Collider& other) {
  GameObject& target = *other.gameObject();
  // A character touched through a second collider (the creature's capsule and its trigger
  // shell) was struck by the first touch already.
  GameObject& who = StruckSet::owner(target);
  if (struck_.struck(who)) return;
  const bool byPlayer = shooterTag == "Player";
  bool acted = false;

  // A body is enough for this path, whatever the tag: hitWorld may have nothing to do for it, yet
  // the volume ends here, even with penetrate set.
  if (byPlayer && target.getComponent<Rigidbody>()) {
    hitWorld(target);
    engine().destroy(gameObject());
    acted = true;
  }

  // Static scenery burns at the volume's own place and pays 2 to 9 points, as the upper bound is
  // exclusive. This branch does not destroy the volume.
  if (byPlayer && AttackType == AtkType::Magic && BurnEffect && target.isStatic) {
    engine().instantiatePooled(*BurnEffect, transform()->position(), BurnEffect.rotation());
    if (Quest) Quest->currentScore += engine().random().range(2, 10);
    gameObject()->pathInto(logPath_);
    engine().log().info("1", logPath_);
    acted = true;
  }

  // The hit call stands left of ||, so it runs even when an earlier branch already acted; swapped
  // round, an enemy with a Rigidbody would lose no health.
  if (byPlayer && target.compareTag("Enemy")) acted = hitEnemy(target) || acted;
  else if (shooterTag == "Enemy" && (target.compareTag("Player") || target.compareTag("Ally")))
    acted = hitPlayerSide(target) || acted;
  // Only a touch that did something is recorded. One that found no StatusC, for instance, leaves
  // the owner open to a later touch.
  if (acted) struck_.strike(who);
}

// Needs a target with a Rigidbody, which OnTriggerEnter has checked. The tag picks one of three
// outcomes; hit points belong to a component reached by name, which may be absent.
void BulletStatusC::hitWorld(GameObject& target) {
  Rigidbody& body = *target.getComponent<Rigidbody>();
  Component* health = byname::component(target, "VehicleHealth");
  // Lowers the vehicle's or building's hit points by a fresh roll and pays it as score.
  auto damageHealth = [&] {
    // The roll is the plain bonus, without totalDamage: with 10 and 20 set it takes 10 to 19
    // points. A missing Health field counts as 0.
    int d = rollBonus();
    int hp = byname::getInt(*health, "Health").value_or(0);
    byname::setInt(*health, "Health", saturate(int64_t(hp) - d));
    if (Quest) Quest->currentScore = saturate(int64_t(Quest->currentScore) + d);
  };

  if (target.compareTag("Vehicle")) {
    if (Component* patrol = byname::component(target, "MyPatrollingAIScript")) patrol->setEnabled(false);
    if (!hitEffect) return;
    Vector3 fwd = shooterForward();
    if (AttackType == AtkType::Physic) {
      body.AddForce(fwd * kVehiclePush);
      body.AddTorque(fwd * kVehiclePush);
      sound(target);
    } else if (AttackType == AtkType::Magic) {
      body.AddForce(fwd * kVehicleMagicPush);
      body.AddTorque(fwd * kVehicleMagicPush);
      spawnFacing(BurnEffect, transform()->position() + Vector3::forward(), true, target);
      sound(target);
    }
    if (health) {
      damageHealth();
      sound(target);
      byname::call(health, "CheckHealth");
      gameObject()->pathInto(logPath_);
    engine().log().info("3", logPath_);
    }
    parentedBurn(target);
    shakeQuestCamera();
  } else if (target.compareTag("Building")) {
    parentedBurn(target);
    if (health) {
      damageHealth();
      gameObject()->pathInto(logPath_);
    engine().log().info("2", logPath_);
      shakeQuestCamera();
      sound(target);
      byname::call(health, "CheckHealth");
    }
  } else if (target.compareTag("Props")) {
    // A kinematic body does not react to forces, so it is handed to the physics before the push.
    if (body.isKinematic) {
      body.isKinematic = false;
      body.useGravity = true;
    }
    Vector3 fwd = shooterForward();
    body.AddForce(fwd * kPropPush);
    body.AddTorque(fwd * kPropPush);
    sound(target);
    shakeQuestCamera();
    byname::call(byname::component(target, "PropsDestroyer"), "DestroyProp", Value(true));
    parentedBurn(target);
  }
}

bool BulletStatusC::hitEnemy(GameObject& target) {
  StatusC* status = target.getComponent<StatusC>();
  if (!status) return false;  // nothing to hurt: the volume flies on
  if (Popup) engine().instantiatePooled(*Popup, target.transform()->position(), transform()->rotation());
  popDamage = AttackType == AtkType::Physic ? status->OnDamage(totalDamage, int(element))
                                            : status->OnMagicDamage(totalDamage, int(element));
  if (shooter)
    if (auto* display = shooter->getComponent<ShowEnemyHealthC>()) display->GetHP(status->maxHealth, &target, target.name);

  if (hitEffect) {
    const Template* chosen = &hitEffect;
    const char* line = "hit else";
    static constexpr std::pair<const char*, const char*> kinds[] = {
        {"Van", "hit van"}, {"house", "hit house"}, {"Robo", "hit robo"}, {"Heli", "hit heli"}};
    // Case-sensitive fragments are tried in order and the first found wins: "RoboHeli" logs "hit
    // robo". A match swaps in BurnEffect; other names keep hitEffect.
    for (auto [fragment, text] : kinds)
      if (target.name.find(fragment) != std::string::npos) {
        chosen = &BurnEffect;
        line = text;
        break;
      }
    gameObject()->pathInto(logPath_);
    engine().log().info(line, logPath_);
    spawnFacing(*chosen, transform()->position() + Vector3(0, 1, 1), false, target);
  }

  if (flinch) target.sendMessage("Flinch", Value(towards(target)));
  drain();
  if (!penetrate) engine().destroy(gameObject());
  return true;
}

// The target is checked before anything is changed; returning false lets the volume fly on and
// leaves the target unmarked in struck_.
bool BulletStatusC::hitPlayerSide(GameObject& target) {
  StatusC* status = target.getComponent<StatusC>();
  if (!status) return false;
  Component* ally = byname::component(target, "AIfriendC");
  const bool isAlly = target.compareTag("Ally");
  if (isAlly && !ally) return false;  // an ally is only hurt through its AI

  popDamage = AttackType == AtkType::Physic ? status->OnDamage(totalDamage, int(element))
                                            : status->OnMagicDamage(totalDamage, int(element));
  spawnFacing(hitEffect, transform()->position() + Vector3::forward(), true, target);

  if (flinch) {
    Vector3 dir = towards(target);
    AttackTriggerC* attacks = target.getComponent<AttackTriggerC>();
    if (attacks) attacks->Flinch(dir);
    // The attack controller flinched above; the message is for the object's other components.
    if (!(isAlly && !ally->enabled())) {
      flinchScratch_.clear();
      target.getComponents(flinchScratch_);
      for (Component* c : flinchScratch_)
        if (c != attacks) c->call("Flinch", Value(dir));
      // Emptied at once, so no component pointers outlive this hit in a pooled volume.
      flinchScratch_.clear();
    }
  }
  drain();
  CameraShake::shakeOnce(engine(), kShakeMagnitude, kShakeRoughness, kShakeFadeIn, kShakeFadeOut);
  if (!penetrate) engine().destroy(gameObject());
  return true;
}

int drainHeal(const std::string& popDamage, int percent) {
  if (percent < 1 || isRefusal(popDamage)) return 0;
  long long dealt = 0;
  const char* first = popDamage.data();
  const char* last = first + popDamage.size();
  // The whole text must be a number: "12" passes, "12x" stops early and heals nothing, as does a
  // value too large for long long.
  auto [end, err] = std::from_chars(first, last, dealt);
  if (err != std::errc() || end != last || first == last) return 0;
  // Clamped first, so that the product of two ints fits 64 bits.
  int64_t v = int64_t(std::clamp<long long>(dealt, INT32_MIN, INT32_MAX)) * percent;
  // 250 dealt at 10 percent is 2500 and heals 25; 9 dealt is 90 and still heals 1, as does an
  // answer of "0".
  return v <= 99 ? 1 : saturate(v / 100);
}

// Reads the answer left by the damage call just made. A shooter that is gone, or has no StatusC,
// gets nothing.
void BulletStatusC::drain() {
  if (drainHp < 1 || !shooter) return;
  int heal = drainHeal(popDamage, drainHp);
  if (heal == 0) return;
  if (StatusC* own = shooter->getComponent<StatusC>()) own->Heal(heal, 0);
}

}  // namespace sx
