// The road of one hit, from a scene file: a press of X plays the first clip, a tenth of a
// second later the swipe appears at the attack point, touches the soldier in front of the
// creature through the physics world, and the soldier's death counts for the quest.
#include <gtest/gtest.h>

#include <functional>

#include "CombatHarness.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/combat/AttackTriggerC.h"
#include "game/combat/BulletStatusC.h"
#include "game/play/QuestManager.h"

namespace sx::test {
namespace {

const char* kScene = R"({"objects": [
  {"name": "Quest", "components": [{"type": "QuestManager"}]},
  {"name": "Swipe", "position": [0, -50, 0], "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [2, 2, 2]},
    {"type": "Rigidbody", "isKinematic": true, "useGravity": false},
    {"type": "BulletStatusC", "damage": 10, "damageMax": 20, "variance": 15, "flinch": true}]},
  {"name": "Rex", "position": [0, 0, 0], "components": [
    {"type": "StatusC", "maxHealth": 500, "health": 500, "atk": 40},
    {"type": "AttackTriggerC", "attackPoint": "Rex/AttackPoint", "attackPrefab": {"object": "Swipe"},
     "attackCombo": ["attack1", "attack2", "attack3"], "whileAttack": 1, "aimingType": "Normal",
     "skill": [{"skillName": "Fireball", "manaCost": 20}]}],
   "children": [{"name": "AttackPoint", "position": [0, 1, 1.5]}]},
  {"name": "Soldier", "tag": "Enemy", "position": [0, 0, 2], "components": [
    {"type": "CharacterController"},
    {"type": "StatusC", "maxHealth": 30, "health": 30}]}
]})";

TEST(OneHit, APressOfXKillsASoldierThroughTheSwipe) {
  Engine engine;
  installPhysics(engine);
  std::vector<std::function<void(Input&)>> pending;
  engine.addInputSource([&](Engine& e) {
    for (auto& f : pending) f(e.input());
    pending.clear();
  });
  engine.loadObjects(Json::parse(kScene), "one_hit.json");
  auto* attacks = engine.find("Rex")->getComponent<AttackTriggerC>();
  ASSERT_TRUE(attacks);
  EXPECT_EQ(attacks->skill.at(0).manaCost, 20);
  EXPECT_FLOAT_EQ(attacks->skill.at(0).castTime, 0.5f);
  auto* quest = engine.find("Quest")->getComponent<QuestManager>();
  Ref<GameObject> soldier = engine.find("Soldier");
  ASSERT_TRUE(soldier);
  simulate(engine, 0.5);
  quest->currentScore = 0;
  quest->enemyDead = 0;

  pending.push_back([](Input& in) { in.setKey(KeyCode::X, true); });
  engine.step(frame);
  pending.push_back([](Input& in) { in.setKey(KeyCode::X, false); });
  simulate(engine, 0.2);

  ASSERT_TRUE(soldier);  // no death body: the dead soldier stays where it fell
  EXPECT_TRUE(soldier->getComponent<StatusC>()->dead) << "the swipe's roll (42 to 67) is more than the soldier's 30";
  EXPECT_EQ(quest->enemyDead, 1);
  EXPECT_GE(quest->currentScore, 75);
  EXPECT_LT(quest->currentScore, 150);
  EXPECT_EQ(engine.find("Swipe(Clone)"), nullptr) << "the swipe is used up by the hit";
  EXPECT_EQ(engine.find("Rex")->getComponent<StatusC>()->health, 500);
}

}  // namespace
}  // namespace sx::test
