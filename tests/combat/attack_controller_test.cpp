// The creature's attacks: combo timing and its pause, skills and their mana, the fire-ball
// refill and its video offer, flinching, aiming and the icons. The creature is animated by its
// own state machine (content/animators/creature.json).
#include <gtest/gtest.h>

#include <functional>

#include "CombatHarness.h"
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/gui/DrawList.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/combat/ARPGcameraC.h"
#include "game/combat/AttackTriggerC.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/PlayerMotivarAnimationC.h"
#include "game/combat/CharacterMotorC.h"
#include "game/monetisation/AndroidTool.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/prefs/Prefs.h"
#include "game/play/QuestManager.h"
#include "platform/AdMediation.h"

namespace sx::test {
namespace {

// Counts messages a skill sends to the creature.
class SkillEar : public Behaviour {
public:
  int heard = 0;
  // Roar is registered here because the skill names its message only as a string, in sendMsg.
  static void describe(Describe<SkillEar>& d) { d.SX_OP(Roar); }
  void Roar() { ++heard; }
};

// Needs the whole line to match, and looks through the entire log, so a line from earlier in the
// same test counts too.
bool logged(Engine& e, const std::string& text) {
  for (const auto& l : e.log().lines())
    if (l.text == text) return true;
  return false;
}

class Attacks : public ::testing::Test {
protected:
  // Declared first because the members below are initialised from it, and members are built in
  // declaration order.
  Engine engine{realContent()};
  PhysicsWorld& world = engine.physics();
  // Swipe and Ball are ordinary scene objects that serve as prefabs; what an attack spawns is a
  // copy named "Swipe(Clone)" or "Ball(Clone)".
  GameObject* swipe = engine.createObject("Swipe");
  GameObject* ball = engine.createObject("Ball");
  GameObject* rex = engine.createObject("Rex");
  StatusC* status = nullptr;
  AttackTriggerC* attacks = nullptr;
  Animator* animator = nullptr;
  QuestManager* quest = nullptr;
  Image* fireFill = nullptr;
  GameObject* videoPanel = engine.createObject("VideoPanel");
  GameObject* gameBtns = engine.createObject("GameBtns");

  std::vector<std::function<void(Input&)>> pending;  // applied as the next frame's input

  void SetUp() override {
    // The freeze flags are static and outlive the engine of one test, so they are reset both here
    // and in TearDown; otherwise a test that leaves freezePlayer set would block attacks in the
    // next.
    GlobalConditionC::ResetShared();
    // Each queued change is applied once, in the order it was pushed, at the start of whichever
    // step comes next.
    engine.addInputSource([this](Engine& e) {
      for (auto& f : pending) f(e.input());
      pending.clear();
    });
    // Both templates are parked far below the creature. Their copies do not stay there: they
    // appear at the attack point.
    swipe->transform()->setPosition({0, -50, 0});
    swipe->addComponent<BulletStatusC>();
    ball->transform()->setPosition({0, -60, 0});
    ball->addComponent<BulletStatusC>()->AttackType = AtkType::Magic;
    videoPanel->setActive(false);

    GameObject* driver = engine.createObject("Quest");
    quest = driver->addComponent<QuestManager>();
    GameObject* btn = engine.createObject("FireBall");
    btn->addComponent<Button>();
    fireFill = btn->addComponent<Image>();
    quest->FireBallAttackBtn = btn->getComponent<Button>();

    rex->setActive(false);  // set up like a scene file: fields first, then Awake
    status = rex->addComponent<StatusC>();
    status->maxHealth = status->health = 500;
    status->atk = 40;
    status->matk = 30;
    // Both pairs hold the same values, so the str of 40 and matk of 30 expected below also show
    // that the two are not added together.
    status->addAtk = 40, status->addMatk = 30;
    rex->addComponent<PlayerMotivarAnimationC>();
    animator = rex->addComponent<Animator>();
    animator->controller = AnimatorController::asset(engine, "creature");
    GameObject* point = engine.createObject("AttackPoint", rex->transform());
    point->transform()->setLocalPosition({0, 1, 1});

    attacks = rex->addComponent<AttackTriggerC>();
    // 2 is the setting without a dash, so the creature stays at the origin and a hit is expected
    // exactly at the attack point, (0, 1, 1).
    attacks->whileAttack = 2;
    attacks->attackPoint = point->transform();
    attacks->attackPrefab = swipe;
    attacks->attackCombo = {"attack1", "attack2", "attack3"};
    attacks->watchVideoPnl = videoPanel;
    // manaCost keeps its default here; the silence test sees it take 10 of 100 mana.
    SkillSetting fire;
    fire.skillName = "Fireball";
    fire.skillPrefab = ball;
    fire.skillAnimation = "cast";
    fire.icon = "skill_fireball";
    attacks->skill[0] = fire;
    rex->setActive(true);
    engine.step(frame);
    quest->GameBtns = gameBtns;
    quest->Player = rex;
  }
  void TearDown() override { GlobalConditionC::ResetShared(); }

  // Down on this frame, up on the next.
  void pressX() {
    pending.push_back([](Input& in) { in.setKey(KeyCode::X, true); });
    engine.step(frame);
    // The release is only queued. It takes effect on the next step, whoever makes it, so a test
    // must step at least once before a second press counts as a new one.
    pending.push_back([](Input& in) { in.setKey(KeyCode::X, false); });
  }
  void pressFire2() {
    pending.push_back([](Input& in) { in.setButton("Fire2", true); });
    engine.step(frame);
    pending.push_back([](Input& in) { in.setButton("Fire2", false); });
  }
  bool playing(const char* state) { return animator->currentState().isName(state); }
  // Counts the copies that exist now; the template lacks the suffix and is left out. Tests that
  // attack repeatedly compare with a count taken beforehand.
  int volumes(const std::string& name) {
    int n = 0;
    for (GameObject* go : engine.sceneObjects()) n += go->name == name + "(Clone)";
    return n;
  }
};

TEST_F(Attacks, SetUpTagsTheCreatureAndHandsTheStatusItsModel) {
  EXPECT_EQ(rex->tag, "Player");
  EXPECT_EQ(attacks->mainModel.get(), rex);
  EXPECT_EQ(status->mainModel.get(), rex);
  // SetUp never assigns QM or either mainModel; the component fills them in by itself when it
  // starts.
  EXPECT_EQ(attacks->QM.get(), quest);
  EXPECT_EQ(attacks->str, 40);
  EXPECT_EQ(attacks->matk, 30);
  EXPECT_FALSE(attacks->freeze);
  EXPECT_EQ(AttackTriggerC::ins.get(), attacks);
}

TEST_F(Attacks, WithoutAnAttackPointAttacksAreFrozen) {
  GameObject* other = engine.createObject("Other");
  other->addComponent<StatusC>();
  // This object is active, so the component wakes inside addComponent, before an attack point
  // could be assigned. That is why the freeze and the log line can be checked without a step.
  auto* a = other->addComponent<AttackTriggerC>();
  EXPECT_TRUE(a->freeze);
  EXPECT_EQ(engine.log().lines().back().text, "Please assign Attack Point");
}

TEST_F(Attacks, EachPressGivesOneArmedHitATenthOfASecondAfterItsClip) {
  pressX();
  EXPECT_TRUE(playing("attack1"));
  EXPECT_TRUE(attacks->isCasting);
  EXPECT_EQ(volumes("Swipe"), 0);
  simulate(engine, 0.1);
  ASSERT_EQ(volumes("Swipe"), 1);
  auto* hit = engine.find("Swipe(Clone)")->getComponent<BulletStatusC>();
  EXPECT_EQ(hit->shooter.get(), rex);
  EXPECT_EQ(hit->shooterTag, "Player");
  // A lower bound, in integer arithmetic: 50 * 85 = 4250, and 4250 / 100 gives 42, with the half
  // dropped.
  EXPECT_GE(hit->totalDamage, (40 + 10) * 85 / 100);
  EXPECT_EQ(hit->transform()->position(), Vector3(0, 1, 1));
  simulate(engine, 0.2);
  EXPECT_FALSE(attacks->isCasting);
}

TEST_F(Attacks, ComboTimingDecidesTheClip) {
  struct Case {
    const char* why;
    double wait;         // seconds after the first press
    const char* second;  // state the second press plays; null when it is ignored
    int hits;
  };
  // Waits run from the first press. 0.7 s still continues the combo and 0.85 s does not, which
  // puts nextFire between 0.2 and 0.35 s after that press.
  const Case cases[] = {
      {"while the hit still runs: ignored", 0.2, nullptr, 1},
      {"just after the hit is over: next clip", 0.3, "attack2", 2},
      {"up to half a second after nextFire: next clip", 0.7, "attack2", 2},
      {"later: the first clip again", 0.85, "attack1", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // One creature goes through all the cases, so two idle seconds let the previous combo lapse
    // before the next one is timed.
    simulate(engine, 2);
    attacks->c = 0;
    int before = volumes("Swipe");
    pressX();
    // pressX has already used up one frame of the wait.
    simulate(engine, c.wait - frame);
    if (c.second) animator->Play("idle");  // so the state below is the second press's own
    pressX();
    if (c.second) {
      EXPECT_TRUE(playing(c.second));
    }
    // Long enough for the second press's hit, which comes about 0.1 s after its clip starts, to be
    // counted.
    simulate(engine, 0.4);
    EXPECT_EQ(volumes("Swipe") - before, c.hits);
  }
}

TEST_F(Attacks, AFullComboPausesAndIgnoresPresses) {
  for (const char* state : {"attack1", "attack2", "attack3"}) {
    pressX();
    EXPECT_TRUE(playing(state)) << state;
    simulate(engine, 0.3);
  }
  EXPECT_TRUE(attacks->atkDelay);
  pressX();  // during the pause (one clip on the base layer: 0.7 s)
  simulate(engine, 0.6);
  // Still three: the press made during the pause is dropped, not saved for later. The next press
  // after it starts again at attack1.
  EXPECT_EQ(volumes("Swipe"), 3);
  EXPECT_FALSE(attacks->atkDelay);
  EXPECT_FALSE(attacks->isCasting);
  pressX();
  EXPECT_TRUE(playing("attack1"));
  simulate(engine, 0.1);
  EXPECT_EQ(volumes("Swipe"), 4);
}

TEST_F(Attacks, AnEmptyComboSlotDropsThePress) {
  attacks->attackCombo = {"", "attack2"};
  pressX();
  simulate(engine, 0.3);
  EXPECT_FALSE(playing("attack2"));
  EXPECT_EQ(volumes("Swipe"), 0);
  // The combo does not move past the empty slot, so attack2 is not reached by this press.
  EXPECT_EQ(attacks->conCombo, 0);
  EXPECT_FALSE(attacks->isCasting);
  EXPECT_TRUE(logged(engine, "Please assign attack animation in Attack Combo"));
}

TEST_F(Attacks, SkillsCostManaLoweredByMpReduce) {
  struct Case {
    int mpReduce, cost, mana;
    bool cast;
  };
  // The cost falls by mpReduce percent and loses its fraction: 25 at 50 is 12.5, so 12 is taken
  // and 88 remain. At 100 or above the skill is free, and 150 gives no mana back. The reduced cost
  // is the one compared with the mana: 120 is refused at 0 and takes nothing, but at 50 it becomes
  // 60 and leaves 40.
  for (const Case c : {Case{0, 25, 75, true}, Case{50, 25, 88, true}, Case{150, 25, 100, true},
                       Case{100, 25, 100, true}, Case{0, 120, 100, false}, Case{50, 120, 40, true}}) {
    SCOPED_TRACE(c.mpReduce);
    // The cases follow each other in about 1.6 s, less than the three-second refill, yet each
    // affordable cast fires: Fire2 does not wait for the refill as the on-screen button does.
    simulate(engine, 1);
    status->mana = 100;
    status->hiddenStatus.mpReduce = c.mpReduce;
    attacks->skill[0].manaCost = c.cost;
    int before = volumes("Ball");
    pressFire2();
    simulate(engine, 0.6);
    EXPECT_FLOAT_EQ(status->mana, float(c.mana));
    EXPECT_EQ(volumes("Ball") - before, c.cast ? 1 : 0);
  }
}

TEST_F(Attacks, ASkillFiresAfterItsCastTimeAndFreesTheCreatureLater) {
  auto* ear = rex->addComponent<SkillEar>();
  attacks->skill[0].sendMsg = "Roar";
  pressFire2();
  // The message goes out on the frame of the press, well before the ball appears.
  EXPECT_EQ(ear->heard, 1);
  EXPECT_TRUE(playing("cast"));
  EXPECT_TRUE(attacks->isCasting);
  // No ball after 0.45 s and one after 0.55 s, so the cast time lies between the two. The creature
  // stays busy for a while after the shot.
  simulate(engine, 0.45);
  EXPECT_EQ(volumes("Ball"), 0);
  simulate(engine, 0.1);
  ASSERT_EQ(volumes("Ball"), 1);
  // 30 is the creature's matk; its str would have given 40.
  EXPECT_EQ(engine.find("Ball(Clone)")->getComponent<BulletStatusC>()->playerAttack, 30);
  EXPECT_TRUE(attacks->isCasting);
  simulate(engine, 0.3);
  EXPECT_FALSE(attacks->isCasting);
}

TEST_F(Attacks, ASilencedSkillSpendsTheManaAndDoesNothingElse) {
  status->silence = true;
  pressFire2();  // the button is refused outright
  EXPECT_FLOAT_EQ(status->mana, 100);
  attacks->MagicAttack(0);  // the on-screen button is not
  simulate(engine, 1);
  // The mana is taken before silence stops the cast, so 100 - 10 = 90 is left although no ball
  // appears.
  EXPECT_FLOAT_EQ(status->mana, 90);
  EXPECT_EQ(volumes("Ball"), 0);
  EXPECT_FALSE(playing("cast"));
  EXPECT_FALSE(attacks->isCasting);
}

TEST_F(Attacks, TheFireBallButtonRefillsOverThreeSecondsOrForAVideo) {
  attacks->MagicAttack(0);
  EXPECT_TRUE(attacks->isFilling);
  EXPECT_TRUE(logged(engine, "filling..."));
  simulate(engine, 1.5);
  EXPECT_NEAR(fireFill->fillAmount(), 0.5f, 0.02f);
  // 1.5 + 1.6 = 3.1 s, just past the end of the three-second refill.
  simulate(engine, 1.6);
  EXPECT_FALSE(attacks->isFilling);
  EXPECT_FLOAT_EQ(fireFill->fillAmount(), 1);
  EXPECT_EQ(volumes("Ball"), 1);

  attacks->MagicAttack(0);
  simulate(engine, 1);
  attacks->MagicAttack(0);  // during the refill: the video offer, no skill
  EXPECT_TRUE(videoPanel->activeSelf());
  EXPECT_FALSE(gameBtns->activeSelf());
  EXPECT_EQ(rex->tag, "Untagged");
  simulate(engine, 0.6);
  // The second ball belongs to the call that began this refill; the call that opened the offer
  // added none.
  EXPECT_EQ(volumes("Ball"), 2);

  AdMediation::of(engine).reportRewardedVideoCompleted();  // any rewarded video refills it
  engine.step(frame);
  EXPECT_FALSE(videoPanel->activeSelf());
  EXPECT_TRUE(gameBtns->activeSelf());
  EXPECT_EQ(rex->tag, "Player");
  EXPECT_FALSE(attacks->isFilling);
  EXPECT_FLOAT_EQ(fireFill->fillAmount(), 1);
  // If the old refill were still running it would be about 2.1 s in and would have set the fill
  // back to roughly 0.7.
  simulate(engine, 0.5);
  EXPECT_FLOAT_EQ(fireFill->fillAmount(), 1) << "the old refill does not start over";
  EXPECT_EQ(volumes("Ball"), 2) << "the reward casts nothing";
}

TEST_F(Attacks, FlinchBlocksAttacksUnlessThePlayerIsFrozen) {
  attacks->Flinch({1, 0, 0});
  EXPECT_TRUE(attacks->flinch);
  EXPECT_EQ(attacks->knock, Vector3(1, 0, 0));
  pressX();
  EXPECT_FALSE(attacks->isCasting);
  simulate(engine, 0.25);
  EXPECT_FALSE(attacks->flinch);
  pressX();
  EXPECT_TRUE(attacks->isCasting);

  simulate(engine, 1);
  GlobalConditionC::freezePlayer = true;
  attacks->Flinch({0, 0, -1});
  EXPECT_FALSE(attacks->flinch);
  // With the player frozen the call is ignored altogether: knock keeps the value from the first
  // flinch.
  EXPECT_EQ(attacks->knock, Vector3(1, 0, 0));
}

TEST_F(Attacks, FreezeFlagsStopAttackInput) {
  // Each flag is tried alone, so any one of the three must be enough to refuse both kinds of
  // attack.
  for (bool* flag : {&GlobalConditionC::freezeAll, &GlobalConditionC::freezePlayer, &status->freeze}) {
    *flag = true;
    pressX();
    pressFire2();
    EXPECT_FALSE(attacks->isCasting);
    *flag = false;
  }
  // Waits past the hit delay and the cast time, so an attack that was merely postponed would show
  // up here.
  simulate(engine, 0.6);
  EXPECT_EQ(volumes("Swipe") + volumes("Ball"), 0);
}

TEST_F(Attacks, TheCameraRigFollowsTheCreatureAndLocksOnWhileCasting) {
  GameObject* rig = engine.createObject("Rig");
  auto* cam = rig->addComponent<ARPGcameraC>();
  GameObject* other = engine.createObject("Raptor");
  other->setActive(false);
  other->addComponent<StatusC>();
  auto* a = other->addComponent<AttackTriggerC>();
  a->Maincam = rig->transform();
  // The creature's own transform serves as attack point, so the aim can be read from its rotation.
  a->attackPoint = other->transform();
  other->setActive(true);
  EXPECT_EQ(cam->target.get(), other->transform());
  EXPECT_EQ(cam->targetBody.get(), other->transform());
  EXPECT_FALSE(cam->lockOn);
  cam->aim = Quaternion::Euler(-10, 45, 0);
  engine.step(frame);
  EXPECT_NEAR(Quaternion::Angle(other->transform()->rotation(), Quaternion::Euler(-10, 45, 0)), 0, 0.5f)
      << "the attack point takes the aim";
}

// The crosshair only in the crosshair aim; the skills have buttons of their own, so no icons.
TEST_F(Attacks, IconsShowTheCrosshairOfTheCrosshairAimAndTheBuffs) {
  attacks->aimIcon = "crosshair";
  status->brave = true;
  status->faith = true;
  attacks->braveIcon = "buff_brave";
  attacks->faithIcon = "buff_faith";
  attacks->barrierIcon = "buff_barrier";
  engine.step(frame);
  auto find = [&](const std::string& name, int nth = 0) -> const DrawCommand* {
    for (const DrawCommand& d : engine.gui())
      if (d.text == name && nth-- == 0) return &d;
    return nullptr;
  };
  EXPECT_FALSE(find("crosshair")) << "the free aim has none";
  EXPECT_FALSE(find("skill_fireball"));
  ASSERT_TRUE(find("buff_brave") && find("buff_faith"));
  EXPECT_EQ(find("buff_brave")->rect, (Rect{30, 200, 60, 60}));
  // Brave ends at 200 + 60 = 260 and faith starts at 320: the icons are not packed together, and
  // the space between stays empty.
  EXPECT_EQ(find("buff_faith")->rect, (Rect{30, 320, 60, 60}));
  // The barrier icon has a name but its buff is not on, so it is not drawn.
  EXPECT_FALSE(find("buff_barrier"));
  attacks->aimingType = AimType::Raycast;
  engine.step(frame);
  ASSERT_TRUE(find("crosshair"));
  // The centre is (620 + 20, 340 + 20) = (640, 360), the middle of a 1280 by 720 screen.
  EXPECT_EQ(find("crosshair")->rect, (Rect{620, 340, 40, 40}));
}

TEST_F(Attacks, TheVideoButtonRefillsThroughThePublisherBridge) {
  attacks->MagicAttack(0);
  simulate(engine, 0.5);
  // A second call during the refill is what opens the video panel.
  attacks->MagicAttack(0);
  ASSERT_TRUE(videoPanel->activeSelf());
  attacks->watchVideo();
  engine.step(frame);
  EXPECT_TRUE(attacks->isFilling) << "nothing until the video is reported watched";
  AndroidTool::single()->AdSuccessCallBack("1");
  engine.step(frame);
  EXPECT_FALSE(attacks->isFilling);
  EXPECT_FALSE(videoPanel->activeSelf());
  EXPECT_FLOAT_EQ(fireFill->fillAmount(), 1);
  EXPECT_EQ(attacks->currentAttackId, 0);
}

TEST_F(Attacks, StoredAttackCountsShowInTheirLabels) {
  Text* a = engine.createObject("Left0")->addComponent<Text>();
  Text* b = engine.createObject("Left1")->addComponent<Text>();
  attacks->AttacksLeft = {a, b};
  // Only index 1 is stored; label 0 therefore shows the fallback count of 2.
  engine.prefs().setInt("AttackCount1", 7);
  attacks->UpdateAttacksLeft();
  EXPECT_EQ(a->text, "2");
  EXPECT_EQ(b->text, "7");
}

TEST_F(Attacks, EquipmentChoosesHowTheCreatureMovesWhileAttacking) {
  // Values outside 0 to 2 become 0 and are not clamped to the nearest end: 3 gives 0, not 2.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 0}, {-1, 0}};
  for (auto [given, kept] : cases) {
    attacks->WhileAttackSet(given);
    EXPECT_EQ(attacks->whileAttack, kept) << given;
  }
}

TEST(AttackMovement, TheComboDashesOrHoldsTheCreatureByWhileAttack) {
  struct Case {
    int whileAttack;
    bool control;  // the motor keeps control during the hit
    float dash;    // units moved forward by the hit
  };
  // 0 takes control from the motor and dashes one unit forward, 1 takes control and holds the
  // creature still, and 2 leaves the motor in control with no dash.
  for (const Case c : {Case{0, false, 1.0f}, Case{1, false, 0}, Case{2, true, 0}}) {
    SCOPED_TRACE(c.whileAttack);
    Engine engine;
    engine.physics();
    std::vector<std::function<void(Input&)>> pending;
    engine.addInputSource([&](Engine& e) {
      for (auto& f : pending) f(e.input());
      pending.clear();
    });
    GameObject* floor = engine.createObject("Floor");
    floor->transform()->setPosition({0, -0.5f, 0});
    // One unit thick and centred at -0.5, so its top is at height 0 and the creature starts 0.05
    // above it.
    floor->addComponent<BoxCollider>()->size = {100, 1, 100};
    GameObject* rex = engine.createObject("Rex");
    rex->setActive(false);
    rex->transform()->setPosition({0, 0.05f, 0});
    rex->addComponent<StatusC>();
    rex->addComponent<CharacterController>();
    auto* motor = rex->addComponent<CharacterMotorC>();
    auto* attacks = rex->addComponent<AttackTriggerC>();
    // Some attack point must be set, or the component freezes attacks when it wakes.
    attacks->attackPoint = rex->transform();
    // With a single clip one press is already a full combo, so the final check also covers the
    // pause after it.
    attacks->attackCombo = {"attack1"};
    attacks->whileAttack = c.whileAttack;
    rex->setActive(true);
    simulate(engine, 0.5);  // settle on the floor
    float z0 = rex->transform()->position().z;
    pending.push_back([](Input& in) { in.setKey(KeyCode::X, true); });
    engine.step(frame);
    pending.push_back([](Input& in) { in.setKey(KeyCode::X, false); });
    EXPECT_EQ(motor->canControl, c.control);
    simulate(engine, 0.3);
    EXPECT_NEAR(rex->transform()->position().z - z0, c.dash, 0.1f);
    simulate(engine, 1.0);
    EXPECT_TRUE(motor->canControl) << "control comes back after the combo";
  }
}

TEST_F(Attacks, ASpecialAttackPlaysItsOwnState) {
  attacks->specialAttackAnimation = "attack3";
  attacks->specialAttack();
  // Checked without a step: the call itself switches the state and does not go through the combo.
  EXPECT_TRUE(playing("attack3"));
}

}  // namespace
}  // namespace sx::test
