/*
 * Holds a character's numbers and applies what changes them: hits, healing, levels, timed ailments
 * and timed buffs. Both damage entry points meet in applyHit, which subtracts health and calls
 * Death at zero; Death then acts by tag, reporting to the quest manager for the player or an
 * enemy, and may swap the character for a body. Ailments and buffs are coroutines started by
 * ApplyAbnormalStat and ApplyBuff, each guarded by its own flag. CalculateStatus rebuilds the
 * derived totals and must run after their inputs change.
 */
#include "game/combat/StatusC.h"

#include <cmath>
#include <cstdint>

#include "engine/anim/Animation.h"
#include "engine/anim/Animator.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/combat/DamagePopupC.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/HealthBarCanvasC.h"
#include "game/play/GamePlay.h"
#include "game/play/QuestManager.h"
#include "platform/Minimap.h"

namespace sx {
SX_COMPONENT(StatusC);

void StatusC::describe(Describe<StatusC>& d) {
  d.SX_FIELD(characterName)
      .SX_FIELD(characterId)
      .SX_FIELD(level)
      .SX_FIELD(atk)
      .SX_FIELD(def)
      .SX_FIELD(matk)
      .SX_FIELD(mdef)
      .SX_FIELD(exp)
      .SX_FIELD(maxExp)
      .SX_FIELD(maxHealth)
      .SX_FIELD(health)
      .SX_FIELD(maxMana)
      .SX_FIELD(mana)
      .SX_FIELD(statusPoint)
      .SX_FIELD(skillPoint)
      .SX_FIELD(dead)
      .SX_FIELD(immortal)
      .SX_FIELD(temp)
      .SX_FIELD(Quest)
      .SX_FIELD(manager)
      .SX_FIELD(player)
      .SX_FIELD(popDamage)
      .SX_FIELD(Popup)
      .SX_FIELD(mainModel)
      .SX_FIELD(addAtk)
      .SX_FIELD(addDef)
      .SX_FIELD(addMatk)
      .SX_FIELD(addMdef)
      .SX_FIELD(skinAtk)
      .SX_FIELD(deathBody)
      .SX_FIELD(DeathAnimation)
      .SX_FIELD(spawnPointName)
      .SX_FIELD(buffAtk)
      .SX_FIELD(buffDef)
      .SX_FIELD(buffMatk)
      .SX_FIELD(buffMdef)
      .SX_FIELD(weaponAtk)
      .SX_FIELD(weaponMatk)
      .SX_FIELD(poison)
      .SX_FIELD(iced)
      .SX_FIELD(silence)
      .SX_FIELD(web)
      .SX_FIELD(stun)
      .SX_FIELD(freeze)
      .SX_FIELD(dodge)
      .SX_FIELD(brave)
      .SX_FIELD(barrier)
      .SX_FIELD(mbarrier)
      .SX_FIELD(faith)
      .SX_FIELD(poisonEffect)
      .SX_FIELD(silenceEffect)
      .SX_FIELD(stunEffect)
      .SX_FIELD(webbedUpEffect)
      .SX_FIELD(stunAnimation)
      .SX_FIELD(webbedUpAnimation)
      .SX_FIELD(icedUpAnimation)
      .SX_FIELD(elementEffective)
      .SX_FIELD(statusResist)
      .SX_FIELD(eqResist)
      .SX_FIELD(totalResist)
      .SX_FIELD(hiddenStatus)
      .SX_FIELD(useMotivar)
      .SX_FIELD(sendMsgWhenDead)
      .SX_OP(Death)
      .SX_OP(gainEXP)
      .SX_OP(LevelUp)
      .SX_OP(CalculateStatus);
}

// Quests 13 and 15 count names containing "Ogre", 14 and 24 names containing "Robo", so a suffix
// added to a spawned copy does no harm. Quest 27 needs exactly "Heli", and other quests count each
// kill.
bool killCountsForQuest(int quest, std::string_view name) {
  switch (quest) {
    case 13:
    case 15:
      return name.find("Ogre") != std::string_view::npos;
    case 14:
    case 24:
      return name.find("Robo") != std::string_view::npos;
    case 27:
      return name == "Heli";
    default:
      return true;
  }
}

// CalculateStatus comes first so that health, mana and the totals are consistent from the start.
void StatusC::Start() {
  CalculateStatus();
  Quest = QuestManager::of(engine());
  manager = engine().findObjectOfType<GamePlay>();
  player = engine().findWithTag("Player");
  // Corpses stay, so the pool never gets one back: each character's is made with it, and the
  // death itself allocates nothing.
  if (deathBody) engine().reservePooled(deathBody);
}

// ---- hits ------------------------------------------------------------------------------------

int StatusC::elementPercent(int element) {
  if (element < 0 || element >= int(elementEffective.size())) {
    // A table shorter than the elements is a setup slip; take the hit at full strength.
    engine().log().warning("Please assign an element table entry " + std::to_string(element) + " on " +
                               gameObject()->name,
                           gameObject()->path());
    return 100;
  }
  // A percentage: 100 is normal damage, 50 half, 200 double.
  return elementEffective[size_t(element)].effective;
}

// Returns the text to show for the hit, either the damage or the word for why none was dealt. The
// tests run in a fixed order, so a character that both dodges and is immortal reports "Evaded".
std::string StatusC::applyHit(int amount, int element, int defence, bool magic) {
  // A hit on a dead character changes nothing and must not reach Death again; the text is the raw
  // amount.
  if (dead) return std::to_string(amount);
  if (dodge) return "Evaded";
  if (immortal) return "Invulnerable";
  if (hiddenStatus.autoGuard >= 1) {
    int draw = engine().random().range(0, 100);
    if (draw <= hiddenStatus.autoGuard) return "Guard";
  }
  // 32-bit arithmetic as the damage rules state it; wide first so nothing overflows on the way.
  int32_t d = int32_t(int64_t(amount) - defence);
  int32_t p = int32_t(int64_t(elementPercent(element)) * d);
  // Amount 50 against defence 20 at 150 percent gives 30 x 150 = 4500, so 45 damage. A hit that
  // defence swallows, such as 5 against 20, has a negative product and still costs 1.
  int damage = p < 100 ? 1 : p / 100;
  health -= damage;
  if (health <= 0) {
    health = 0;
    if (magic) setEnabled(false);
    // Set before Death runs, so a hit that arrives from its messages or callbacks stops at the
    // first test.
    dead = true;
    Death();
  }
  return std::to_string(damage);
}

std::string StatusC::OnDamage(int amount, int element) {
  // buffDef is added here because CalculateStatus does not fold it into addDef, unlike the attack
  // buffs, which are already part of addAtk and addMatk.
  return applyHit(amount, element, def + addDef + buffDef, false);
}

std::string StatusC::OnMagicDamage(int amount, int element) {
  return applyHit(amount, element, mdef + addMdef + buffMdef, true);
}

void StatusC::Heal(int hp, int mp) {
  // The sum is widened so a huge heal cannot wrap. Only the upper limit is enforced, so a negative
  // amount passes through.
  health = int(std::min<int64_t>(int64_t(health) + hp, maxHealth));
  mana = std::min(mana + float(mp), float(maxMana));
}

// addAtk and addMatk are rebuilt from their parts each time, so repeated calls do not pile up and
// a value written to them directly is lost. addAtk already contains atk, while addDef is an extra
// on top of def.
void StatusC::CalculateStatus() {
  addAtk = buffAtk + atk + weaponAtk + skinAtk;
  addMatk = buffMatk + matk + weaponMatk;
  if (health >= maxHealth) health = maxHealth;
  if (mana >= float(maxMana)) mana = float(maxMana);
  totalResist.poisonResist = eqResist.poisonResist + statusResist.poisonResist;
  totalResist.silenceResist = eqResist.silenceResist + statusResist.silenceResist;
  totalResist.stunResist = eqResist.stunResist + statusResist.stunResist;
  totalResist.webResist = eqResist.webResist + statusResist.webResist;
}

// ---- death -----------------------------------------------------------------------------------

void StatusC::OnDisable() {
  if (auto* marker = getComponentInParent<MinimapMarker>()) engine().destroy(marker);
}

void StatusC::Death() {
  GameObject* self = gameObject();
  // Flattened and bitten in the same frame: the character dies (and counts) once.
  if (self->destroyQueued()) return;
  // Sent first, while the object is still whole and before any quest or body handling.
  if (!sendMsgWhenDead.empty()) self->sendMessage(sendMsgWhenDead);

  if (self->compareTag("Player")) {
    // Pausing is blocked and the cursor freed before the quest is reported as failed.
    if (Quest && Quest->pauseBtn) Quest->pauseBtn->setInteractable(false);
    engine().input().setCursorLock(CursorLockMode::None);
    engine().input().cursorVisible = true;
    if (auto* bar = self->getComponent<HealthBarCanvasC>()) {
      // The bar is emptied by hand here rather than left to its own refresh.
      if (bar->hpBar) bar->hpBar->setFillAmount(0);
      if (bar->hpText) bar->hpText->text.clear();
    }
    if (auto* anim = self->getComponentInChildren<Animator>()) {
      // The hurt flag is dropped first so that it does not compete with the death trigger.
      anim->SetBool("hurt", false);
      anim->SetTrigger("isDead");
    }
    if (Quest) Quest->QuestFail();
  }

  if (self->compareTag("Enemy")) {
    engine().log().info("enemy Dead", self->logPath());
    // Without a quest driver there is nothing to count or score.
    if (QuestManager* q = Quest.get()) {
      if (killCountsForQuest(q->currentQuest, self->name)) ++q->enemyDead;
      if (manager && manager->PopUpsPrefab) spawnPopup(manager->PopUpsPrefab, "100");
      q->currentScore += engine().random().range(75, 150);
    }
  }

  // The body takes over the position and rotation, so it is made before the character is
  // destroyed. Without a body, or with the "Untagged" tag, the object stays in the scene.
  if (deathBody && !self->compareTag("Untagged")) {
    engine().instantiatePooled(deathBody, transform()->position(), transform()->rotation());
    engine().destroy(self);
  } else {
    engine().log().info("no death body assigned to " + self->name, self->logPath());
  }
}

// ---- experience ------------------------------------------------------------------------------

void StatusC::gainEXP(int gain) {
  // Only adds and shows the points; nothing here compares them with maxExp or starts LevelUp.
  exp += gain;
  if (manager && manager->PopUpsPrefab) spawnPopup(manager->PopUpsPrefab, std::to_string(gain));
}

// The limits rise and refill at once, before the first wait. The popups only report it, at 1.5, 3
// and 4.5 seconds. The argument is not used.
Routine StatusC::LevelUp(int) {
  maxHealth += 10;
  health = maxHealth;
  maxMana += 5;
  mana = float(maxMana);
  if (!manager || !manager->PopUpsPrefab) co_return;
  for (const char* line : {"Level Up +1", "Health +10", "Stamina +5"}) {
    co_await seconds(1.5);
    // Checked again after each wait, since the manager may have gone meanwhile.
    if (manager && manager->PopUpsPrefab) spawnPopup(manager->PopUpsPrefab, line);
  }
}

void StatusC::spawnPopup(const Template& popup, const std::string& text) {
  // Popups rise and go many times a fight: copies are reused.
  GameObject* p = engine().instantiatePooled(popup, transform()->position(), transform()->rotation()).get();
  if (!p) return;
  // A reused copy still carries its last text, so it is written on each spawn.
  if (auto* label = p->getComponent<DamagePopupC>()) label->damage = text;
}

// ---- status effects --------------------------------------------------------------------------

void StatusC::ApplyAbnormalStat(int statId, float duration) {
  if (GlobalConditionC::freezePlayer) return;
  // Poison and ice run by whole ticks, the others by seconds: a duration of 3.7 gives 3 ticks, and
  // one below 1 gives none.
  int ticks = int(std::floor(duration));
  switch (statId) {
    case 0: startRoutine(OnPoison(ticks)); break;
    case 1: startRoutine(OnSilence(duration)); break;
    case 2: startRoutine(OnStun(duration)); break;
    case 3: startRoutine(OnWebbedUp(duration)); break;
    case 4: startRoutine(OnIced(ticks)); break;
    default: break;
  }
}

bool StatusC::resisted(int resist) {
  // Resistance 30 leaves a chance of 70, and a draw above 70 resists. At 100 or more the effect
  // never lands and nothing is drawn.
  int chance = 100 - resist;
  if (chance < 1) return true;
  return engine().random().range(0, 100) > chance;
}

GameObject* StatusC::spawnEffect(const Template& effect, bool ownRotation) {
  Quaternion rot = ownRotation ? transform()->rotation() : effect.rotation();
  // Made a child of the character, so the effect moves with it.
  return instantiate(effect, transform()->position(), rot, transform());
}

void StatusC::endEffect(GameObject* effect) {
  if (effect) engine().destroy(effect);
}

// asState plays the clip directly on the Animator; otherwise it travels as a "PlayAnim" message to
// whichever component handles it. Legacy clips ignore the choice and go to layer 25, above the
// dodge roll's 18.
void StatusC::playEffectClip(const std::string& clip, bool asState) {
  if (clip.empty()) return;
  if (useMotivar) {
    if (asState) {
      if (auto* anim = gameObject()->getComponentInChildren<Animator>()) anim->Play(clip);
    } else {
      gameObject()->sendMessage("PlayAnim", Value(clip));
    }
    return;
  }
  if (!mainModel) return;
  if (auto* legacy = mainModel->getComponent<Animation>()) {
    if (AnimationState* s = legacy->state(clip)) s->layer = 25;
    legacy->Play(clip);
  }
}

void StatusC::stopEffectClip(const std::string& clip) {
  // Only legacy clips are stopped here; with a state machine, leaving the state is up to its own
  // transitions.
  if (useMotivar || clip.empty() || !mainModel) return;
  if (auto* legacy = mainModel->getComponent<Animation>()) legacy->Stop(clip);
}

Routine StatusC::OnPoison(int ticks) {
  // A second dose during a running one is dropped and does not extend it.
  if (poison || resisted(totalResist.poisonResist)) co_return;
  poison = true;
  for (int i = 0; i < ticks; ++i) {
    Ref<GameObject> effect = spawnEffect(poisonEffect, false);
    co_await seconds(0.7);
    // Two percent of the maximum in whole numbers: 2 for 100, and 0 below 50. Health stops at 1,
    // so poison alone never kills.
    int loss = maxHealth * 2 / 100;
    health = std::max(health - loss, 1);
    endEffect(effect);
  }
  poison = false;
}

Routine StatusC::OnSilence(float duration) {
  if (silence || resisted(totalResist.silenceResist)) co_return;
  silence = true;
  Ref<GameObject> effect = spawnEffect(silenceEffect, true);
  co_await seconds(duration);
  silence = false;
  endEffect(effect);
}

Routine StatusC::OnStun(float duration) {
  if (stun || resisted(totalResist.stunResist)) co_return;
  stun = true;
  // freeze is a flag separate from stun, which records only the ailment itself.
  freeze = true;
  Ref<GameObject> effect = spawnEffect(stunEffect, false);
  playEffectClip(stunAnimation, false);
  co_await seconds(duration);
  stopEffectClip(stunAnimation);
  stun = false;
  freeze = false;
  endEffect(effect);
}

Routine StatusC::OnWebbedUp(float duration) {
  if (web || resisted(totalResist.webResist)) co_return;
  web = true;
  freeze = true;
  Ref<GameObject> effect = spawnEffect(webbedUpEffect, true);
  playEffectClip(webbedUpAnimation, false);
  co_await seconds(duration);
  stopEffectClip(webbedUpAnimation);
  web = false;
  freeze = false;
  endEffect(effect);
}

Routine StatusC::OnIced(int ticks) {
  // Ice has no resistance entry, so unlike the other ailments it always takes hold unless already
  // running.
  if (iced) co_return;
  iced = true;
  freeze = true;
  playEffectClip(icedUpAnimation, true);
  for (int i = 0; i < ticks; ++i) {
    co_await seconds(0.8);
    if (Popup) {
      // The tick goes through the normal magic path, so magic defence, the element table, dodging
      // and guarding all apply. It happens only when a Popup template is set.
      popDamage = OnMagicDamage(engine().random().range(5, 25), int(Elementala::Ice));
      spawnPopup(Popup, popDamage);
    }
    // The cold never takes the last point of health itself.
    if (health < 2) health = 1;
  }
  iced = false;
  freeze = false;
  engine().log().info("end", gameObject()->logPath());
  stopEffectClip(icedUpAnimation);
}

// ---- buffs -----------------------------------------------------------------------------------

void StatusC::ApplyBuff(int statId, int amount, float duration) {
  // Buff numbers start at 1, whereas ailments start at 0; an unknown number does nothing.
  switch (statId) {
    case 1: startRoutine(OnBarrier(amount, duration)); break;
    case 2: startRoutine(OnMagicBarrier(amount, duration)); break;
    case 3: startRoutine(OnBrave(amount, duration)); break;
    case 4: startRoutine(OnFaith(amount, duration)); break;
    default: break;
  }
}

namespace {
// One buff of a kind at a time: a second one while the first runs changes nothing.
Routine runBuff(StatusC& s, bool StatusC::*flag, int StatusC::*field, int amount, float duration) {
  if (s.*flag) co_return;
  s.*flag = true;
  s.*field = amount;
  // Needed for the attack buffs, which count only once folded into addAtk or addMatk; the defence
  // buffs are read directly on each hit.
  s.CalculateStatus();
  co_await seconds(duration);
  // Resets the field to zero rather than subtracting the amount, so a buff field must not hold a
  // lasting bonus.
  s.*field = 0;
  s.*flag = false;
  s.CalculateStatus();
}
}  // namespace

// Not a coroutine itself: it hands back the one runBuff made, with the flag and field that belong
// to this buff.
Routine StatusC::OnBarrier(int amount, float duration) {
  return runBuff(*this, &StatusC::barrier, &StatusC::buffDef, amount, duration);
}
Routine StatusC::OnMagicBarrier(int amount, float duration) {
  return runBuff(*this, &StatusC::mbarrier, &StatusC::buffMdef, amount, duration);
}
Routine StatusC::OnBrave(int amount, float duration) {
  return runBuff(*this, &StatusC::brave, &StatusC::buffAtk, amount, duration);
}
Routine StatusC::OnFaith(int amount, float duration) {
  return runBuff(*this, &StatusC::faith, &StatusC::buffMatk, amount, duration);
}

}  // namespace sx
