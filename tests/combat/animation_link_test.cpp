// The animation components tell the attack controller which way the creature is animated, and
// the state-machine one mirrors its attack and flinch flags.
#include <gtest/gtest.h>

#include "CombatHarness.h"
#include "game/combat/AttackTriggerC.h"
#include "game/combat/PlayerAnimationC.h"
#include "game/combat/PlayerMotivarAnimationC.h"

namespace sx::test {
namespace {

// Builds a creature with a status, an attack controller and one of the two animation components,
// steps a frame, and checks the flags that pass between them. useMotivar travels from the
// animation component to the attack controller and the status; attacking and flinch travel the
// other way, into the state-machine component.
TEST(AnimationLink, EachAnimationComponentSetsUseMotivar) {
  for (bool stateMachine : {true, false}) {
    SCOPED_TRACE(stateMachine);
    Engine engine;
    GameObject* rex = engine.createObject("Rex");
    auto* status = rex->addComponent<StatusC>();
    auto* attacks = rex->addComponent<AttackTriggerC>();
    // Both flags start at the opposite of the expected value, so the check passes only if the
    // component writes them.
    attacks->useMotivar = !stateMachine;
    status->useMotivar = !stateMachine;
    if (stateMachine) rex->addComponent<PlayerMotivarAnimationC>();
    else rex->addComponent<PlayerAnimationC>();
    engine.step(frame);
    EXPECT_EQ(attacks->useMotivar, stateMachine);
    EXPECT_EQ(status->useMotivar, stateMachine) << "status effects pick their clips by it";
  }
}

TEST(AnimationLink, TheStateMachineMirrorsAttackingAndFlinching) {
  Engine engine;
  GameObject* rex = engine.createObject("Rex");
  rex->addComponent<StatusC>();
  auto* attacks = rex->addComponent<AttackTriggerC>();
  auto* anim = rex->addComponent<PlayerMotivarAnimationC>();
  engine.step(frame);
  attacks->isCasting = true;
  engine.step(frame);
  EXPECT_TRUE(anim->attacking);
  EXPECT_FALSE(anim->flinch);
  // A flinch lasts longer than one frame, so it is still set when the next step copies it.
  attacks->Flinch({0, 0, 1});
  attacks->isCasting = false;
  engine.step(frame);
  EXPECT_FALSE(anim->attacking);
  EXPECT_TRUE(anim->flinch);
}

}  // namespace
}  // namespace sx::test
