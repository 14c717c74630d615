// The player's bars in immediate mode and on the canvas, and the event conditions.
#include <gtest/gtest.h>

#include "CombatHarness.h"
#include "engine/gui/DrawList.h"
#include "engine/ui/Graphic.h"
#include "game/combat/CombatRecords.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/HealthBarC.h"
#include "game/combat/HealthBarCanvasC.h"

namespace sx::test {
namespace {

// Returns the first texture command whose text is the given name, or null if none was drawn. The
// pointer leads into the list passed in, so it must be used before that list changes.
const DrawCommand* textureNamed(const DrawList& gui, const std::string& name) {
  for (const DrawCommand& d : gui)
    if (d.kind == DrawCommand::Kind::Texture && d.text == name) return &d;
  return nullptr;
}

// Widths are share times 160: 50 of 200 health gives 40, and 12.5 of 100 mana gives 20. The shares
// must be taken in floating point, since 50/200 in whole numbers would be 0. With a maximum of 0
// the width has to come out as 0 rather than the result of a division by zero, even where exp is
// 5.
TEST(HealthBar, BarsAreTheirShareTimesTheMultiplier) {
  struct Case {
    const char* why;
    int health, maxHealth;
    float mana;
    int maxMana, exp, maxExp;
    float hpWidth, mpWidth, expWidth;
    const char* hpText;
    const char* mpText;
  };
  const Case cases[] = {
      {"a quarter of the health", 50, 200, 100, 100, 0, 100, 40, 160, 0, "50/200", "100/100"},
      {"full", 300, 300, 30, 60, 50, 100, 160, 80, 80, "300/300", "30/60"},
      {"a fraction of mana", 1, 3, 12.5f, 100, 99, 100, 160.0f / 3, 20, 158.4f, "1/3", "12.5/100"},
      {"no maximum draws empty bars", 0, 0, 0, 0, 5, 0, 0, 0, 0, "0/0", "0/0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // A fresh engine per case keeps one case's player and draw commands out of the next.
    Engine engine;
    StatusC* s = character(engine, "Rex", "Player", c.maxHealth);
    s->health = c.health, s->mana = c.mana, s->maxMana = c.maxMana, s->exp = c.exp, s->maxExp = c.maxExp;
    s->level = 7;
    GameObject* hud = engine.createObject("Hud");
    auto* bar = hud->addComponent<HealthBarC>();
    // Four distinct names let textureNamed tell the bars and the frame apart.
    bar->maxHpBar = "frame", bar->hpBar = "hp", bar->mpBar = "mp", bar->expBar = "xp";
    engine.step(frame);
    const DrawList& gui = engine.gui();
    // Asserted, not expected, because the lines below dereference these lookups.
    ASSERT_TRUE(textureNamed(gui, "hp") && textureNamed(gui, "mp") && textureNamed(gui, "xp") && textureNamed(gui, "frame"));
    EXPECT_NEAR(textureNamed(gui, "hp")->rect.width, c.hpWidth, 1e-3);
    EXPECT_NEAR(textureNamed(gui, "mp")->rect.width, c.mpWidth, 1e-3);
    EXPECT_NEAR(textureNamed(gui, "xp")->rect.width, c.expWidth, 1e-3);
    // Height and frame width are the same in all the cases; only the bar widths follow the values.
    EXPECT_EQ(textureNamed(gui, "xp")->rect.height, 8);
    EXPECT_EQ(textureNamed(gui, "frame")->rect.width, 310);
    const DrawCommand* hpLabel = gui.findText(c.hpText);
    ASSERT_TRUE(hpLabel);
    // The label keeps the full bar's width even where the bar itself is only 40 wide.
    EXPECT_EQ(hpLabel->rect.width, 160);  // 1.6 x 100
    EXPECT_EQ(hpLabel->rect.x, 152);
    EXPECT_TRUE(gui.findText(c.mpText)) << c.mpText;
    ASSERT_TRUE(gui.findText("7"));
  }
}

// The bar has a texture to draw here, so an empty list shows that the missing player alone stops
// the drawing.
TEST(HealthBar, DrawsNothingWithoutAPlayer) {
  Engine engine;
  auto* bar = engine.createObject("Hud")->addComponent<HealthBarC>();
  bar->hpBar = "hp";
  engine.step(frame);
  EXPECT_EQ(engine.gui().size(), 0u);
}

// A canvas bar wired to an image and two labels, with a player of 200 maximum health. Members
// initialise in declaration order, so the engine has to stay above the status that is created in
// it.
class CanvasBar : public ::testing::Test {
protected:
  Engine engine;
  StatusC* status = character(engine, "Rex", "Player", 200);
  HealthBarCanvasC* bar = nullptr;
  Image* hp = nullptr;
  Text* hpText = nullptr;
  Text* mpText = nullptr;

  void SetUp() override {
    GameObject* ui = engine.createObject("Bars");
    hp = engine.createObject("Hp", ui->transform())->addComponent<Image>();
    hpText = engine.createObject("HpText", ui->transform())->addComponent<Text>();
    mpText = engine.createObject("MpText", ui->transform())->addComponent<Text>();
    bar = ui->addComponent<HealthBarCanvasC>();
    bar->hpBar = hp, bar->hpText = hpText, bar->mpText = mpText;
  }
};

// The target is 100/200 = 0.5. From a full bar, half the gap is closed after 0.25 s (0.75), and
// after 0.55 s the fill rests exactly on 0.5. The second pass repeats this at time scale 0, where
// a bar driven by scaled time would not move at all.
TEST_F(CanvasBar, SettlesInHalfASecondOfUnscaledTimeEvenWhenPaused) {
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    hp->setFillAmount(1);
    status->health = 100;
    engine.time().setTimeScale(scale);
    simulate(engine, 0.25);
    EXPECT_NEAR(hp->fillAmount(), 0.75f, 0.02f);
    simulate(engine, 0.3);
    EXPECT_FLOAT_EQ(hp->fillAmount(), 0.5f);  // never past the target
    status->health = 200;
    simulate(engine, 0.6);
    EXPECT_FLOAT_EQ(hp->fillAmount(), 1.0f);
  }
}

// Mana is cut down, not rounded: 42.9 reads as 42.
TEST_F(CanvasBar, LabelsShowWholeNumbers) {
  status->health = 150;
  status->mana = 42.9f;
  engine.step(frame);
  EXPECT_EQ(hpText->text, "150/200");
  EXPECT_EQ(mpText->text, "42/100");
}

TEST_F(CanvasBar, GoesWithThePlayer) {
  // Lets the bar run once while the player still exists.
  engine.step(frame);
  GameObject* ui = bar->gameObject();
  // A Ref turns false once its object is gone, whereas a raw pointer could not be tested after
  // that.
  Ref<GameObject> watch = ui;
  engine.destroy(status->gameObject());
  engine.step(frame);
  // The player goes at the end of the step before; the bar gets this further frame to notice and
  // remove its own object.
  engine.step(frame);
  EXPECT_FALSE(watch);
}

// Counts the messages a condition sends.
class Listener : public Behaviour {
public:
  int heard = 0;
  // The condition sends its message by name, so Hear has to be registered here to be reachable.
  static void describe(Describe<Listener>& d) { d.SX_OP(Hear); }
  void Hear() { ++heard; }
};

// Runs the four actions through the same gate: slot 4 must reach 2. At 1 nothing may happen; at 2
// the action runs, the message arrives and the gate removes itself.
TEST(EventCondition, EachActionOnceTheCounterReachesItsValue) {
  enum Expect { Spawned, Activated, Destroyed, Messaged };
  struct Case {
    int action;
    Expect expect;
  };
  for (const Case c : {Case{0, Spawned}, Case{1, Activated}, Case{2, Destroyed}, Case{3, Messaged}}) {
    SCOPED_TRACE(c.action);
    // The event table is static and outlives the engine, so values from the previous case would
    // otherwise pass the gate at once.
    GlobalConditionC::ResetShared();
    Engine engine;
    GameObject* target = engine.createObject("Target");
    auto* ear = target->addComponent<Listener>();
    // Activation can only be seen on a target that starts inactive.
    if (c.action == 1) target->setActive(false);
    GameObject* gate = engine.createObject("Gate");
    gate->transform()->setPosition({3, 0, 4});
    auto* cond = gate->addComponent<GlobalConditionC>();
    cond->eventId = 4, cond->conditionValue = 2, cond->eventAction = c.action, cond->sendMsgTo = "Hear";
    cond->targetObject = target;
    cond->keepUpdate = true;
    // Both objects may be destroyed below, so their survival is read through Refs.
    Ref<GameObject> gateRef = gate, targetRef = target;

    GlobalConditionC::eventVar[4] = 1;  // below the value: nothing yet
    simulate(engine, 0.1);
    EXPECT_TRUE(gateRef);
    EXPECT_EQ(ear->heard, 0);
    EXPECT_FALSE(engine.find("Target(Clone)"));

    GlobalConditionC::eventVar[4] = 2;
    // Two frames leave room for the condition to pass and for the queued destruction to take
    // effect.
    engine.step(frame);
    engine.step(frame);
    EXPECT_FALSE(gateRef);  // destroyWhenPass
    switch (c.expect) {
      case Spawned: {
        GameObject* copy = engine.find("Target(Clone)");
        ASSERT_TRUE(copy);
        // The copy appears at the gate's position, not at the target's.
        EXPECT_EQ(copy->transform()->position(), Vector3(3, 0, 4));
        // The message goes to the new copy, while the original it was made from hears nothing.
        EXPECT_EQ(copy->getComponent<Listener>()->heard, 1);
        EXPECT_EQ(ear->heard, 0);
        break;
      }
      case Activated:
        EXPECT_TRUE(target->activeSelf());
        EXPECT_EQ(ear->heard, 1);
        break;
      // Only the Ref may be used here: target and ear point at an object that no longer exists.
      case Destroyed: EXPECT_FALSE(targetRef); break;
      case Messaged: EXPECT_EQ(ear->heard, 1); break;
    }
  }
  GlobalConditionC::ResetShared();
}

// Without keepUpdate, raising the variable later changes nothing until CheckCondition is called by
// hand. The event id and value keep their defaults, which slot 1 holding 1 satisfies.
TEST(EventCondition, ChecksOnceAtStartUnlessKeptUpdating) {
  GlobalConditionC::ResetShared();
  Engine engine;
  GameObject* target = engine.createObject("Target");
  Ref<GameObject> targetRef = target;
  auto* cond = engine.createObject("Gate")->addComponent<GlobalConditionC>();
  cond->eventAction = 2, cond->targetObject = target, cond->destroyWhenPass = false;
  engine.step(frame);  // the start check fails: eventVar[1] is 0
  GlobalConditionC::eventVar[1] = 1;
  simulate(engine, 0.2);
  EXPECT_TRUE(targetRef);
  cond->CheckCondition();
  // Destruction is queued by the check and completes with this frame.
  engine.step(frame);
  EXPECT_FALSE(targetRef);
  GlobalConditionC::ResetShared();
}

TEST(EventCondition, AnEventOutsideTheTableNeverPassesAndAsksForSetup) {
  for (int id : {-1, 20, 1000}) {
    SCOPED_TRACE(id);
    GlobalConditionC::ResetShared();
    // With 99 in the whole table, a read of any valid slot would pass, so only the range check can
    // keep the target alive.
    GlobalConditionC::eventVar.fill(99);
    Engine engine;
    GameObject* target = engine.createObject("Target");
    Ref<GameObject> targetRef = target;
    auto* cond = engine.createObject("Gate")->addComponent<GlobalConditionC>();
    cond->eventId = id, cond->eventAction = 2, cond->targetObject = target, cond->keepUpdate = true;
    simulate(engine, 0.1);
    EXPECT_TRUE(targetRef);
    int asks = 0;
    // rfind with position 0 tests for a prefix. The count must be 1 although keepUpdate has the
    // condition run for several frames.
    for (const auto& l : engine.log().lines()) asks += l.text.rfind("Please assign", 0) == 0;
    EXPECT_EQ(asks, 1);
  }
  GlobalConditionC::ResetShared();
}

// Fields given in the file replace the defaults and omitted ones keep them: the empty second skill
// still costs 10 mana, while the first costs 25. An unknown enum name must fail the load rather
// than fall back to a default.
TEST(CombatRecords, TablesLoadFromSceneFilesWithTheirDefaults) {
  Engine engine;
  Json doc = Json::parse(R"({"objects": [{"name": "Data", "components": [
      {"type": "SkillDataC", "skill": [{"skillName": "Fireball", "manaCost": 25}, {}]},
      {"type": "ItemDataC", "equipment": [{"itemName": "Claw", "EquipmentType": "Accessory", "mpReduce": 50}]},
      {"type": "CharacterDataC", "player": [{"playerName": "Rex", "description": {"textLine": ["Big"]}}]}]}]})");
  engine.loadObjects(doc, "data.json");
  GameObject* data = engine.find("Data");
  ASSERT_TRUE(data);
  auto* skills = data->getComponent<SkillDataC>();
  ASSERT_EQ(skills->skill.size(), 2u);
  EXPECT_EQ(skills->skill[0].manaCost, 25);
  EXPECT_EQ(skills->skill[1].manaCost, 10);
  EXPECT_FLOAT_EQ(skills->skill[1].castTime, 0.5f);
  EXPECT_EQ(skills->skill[1].whileAttack, 1);
  auto* items = data->getComponent<ItemDataC>();
  // The enum is read from its name in the file, not from a number.
  EXPECT_EQ(items->equipment[0].EquipmentType, EqType::Accessory);
  EXPECT_EQ(items->equipment[0].attack, 5);
  EXPECT_FLOAT_EQ(items->equipment[0].attackSpeed, 0.18f);
  // The whole list is absent from the file, so its three default entries remain.
  EXPECT_EQ(items->usableItem.size(), 3u);
  EXPECT_EQ(data->getComponent<CharacterDataC>()->player[0].description.textLine.at(0), "Big");

  Json bad = Json::parse(R"({"objects": [{"name": "Bad", "components": [
      {"type": "ItemDataC", "equipment": [{"EquipmentType": "Hat"}]}]}]})");
  try {
    engine.loadObjects(bad, "bad.json");
    // Reached only if the load did not throw.
    ADD_FAILURE() << "an unknown equipment type loaded";
  } catch (const LoadError& e) {
    // The message has to name both the file and the field, so that a content mistake can be
    // located.
    EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("EquipmentType"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace sx::test
