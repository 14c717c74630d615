/*
 * Picks a random skill on a timer and hands it to the AIsetC on the same object. Start reserves
 * the pooled copies and launches Begin, whose 1.5 second pause holds Update back. Update then
 * counts wait up to delay and launches UseSkill. onSkill links the two: while a cast has it set,
 * the timer stands still.
 */
#include "game/combat/skills/MonsterSkillC.h"

#include "engine/core/Engine.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/StatusC.h"
#include "game/world/ai/AIsetC.h"

namespace sx {
SX_COMPONENT(MonsterSkillC);

void MonsterSkillC::describe(Describe<MonsterSkillC>& d) {
  d.SX_FIELD(mainModel)
      .SX_FIELD(skillMinDistance)
      .SX_FIELD(skillMaxDistance)
      .SX_FIELD(delay)
      .SX_FIELD(begin)
      .SX_FIELD(onSkill)
      .SX_FIELD(wait)
      .SX_FIELD(eff)
      .SX_FIELD(skillSet);
}

void MonsterSkillC::Start() {
  if (!mainModel) mainModel = gameObject();
  // A monster casts one skill at a time: a copy of each made now keeps its casts off the heap.
  for (const SkillSetting& s : skillSet) {
    engine().reservePooled(s.skillPrefab);
    engine().reservePooled(s.castEffect);
  }
  startRoutine(Begin());
}

Routine MonsterSkillC::Begin() {
  co_await seconds(1.5);
  begin = true;
}

void MonsterSkillC::Update() {
  if (GlobalConditionC::freezeAll || !begin || onSkill) return;
  if (wait >= delay) {
    startRoutine(UseSkill());
    wait = 0;
  } else {
    wait += engine().time().deltaTime();
  }
}

Routine MonsterSkillC::UseSkill() {
  // A frozen monster or an empty list ends the attempt before onSkill is set, so Update simply
  // counts a full delay before trying again.
  if (auto* s = getComponent<StatusC>(); s && s->freeze) co_return;
  if (skillSet.empty()) co_return;
  size_t c = skillSet.size() <= 1 ? 0 : size_t(engine().random().range(0, int(skillSet.size())));
  onSkill = true;
  const SkillSetting& chosen = skillSet[c];
  if (chosen.castEffect && mainModel)
    eff = engine().instantiatePooled(chosen.castEffect, mainModel->transform()->position(),
                                     mainModel->transform()->rotation(), transform());
  if (auto* ai = getComponent<AIsetC>())
    ai->ActivateSkill(chosen.skillPrefab, chosen.castTime, chosen.delayTime, chosen.skillAnimation, skillMinDistance,
                      skillMaxDistance);
  float castTime = chosen.castTime, delayTime = chosen.delayTime;  // the list may change while waiting
  // The effect lasts for castTime, but onSkill stays set through delayTime too. With the default
  // 0.5 and 1.5 the timer resumes 2 seconds after the cast began.
  co_await seconds(castTime);
  if (eff) engine().destroy(eff.get());
  co_await seconds(delayTime);
  onSkill = false;
}

}  // namespace sx
