// The quest driver around play: the briefing and its cameras, the skin bonus, pause, death,
// revive and failure, and the player's tag.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "LevelHarness.h"
#include "engine/ui/Canvas.h"
#include "game/world/ai/AIsetC.h"
#include "game/monetisation/AndroidTool.h"
#include "game/monetisation/NativeAdScene.h"
#include "platform/AdMediation.h"
#include "platform/AndroidActivity.h"

namespace sx::test {
namespace {

// Checks the quest driver's panels, cameras, player status and tag as play moves from the briefing
// through pause, death and revive to failure or the shop. Set-up that the driver reads at its
// start, such as stored levels, list lengths and the look-at object, is changed before the first
// step. startPlaying then ends the briefing, and later changes are made directly on the driver,
// the player's StatusC or the ad services. Timed results are measured in simulated seconds, with
// two frames of tolerance.
TEST(QuestBriefing, TheStoredLevelChoosesTheQuestAndNonsenseFallsBackToTheFirst) {
  struct Case {
    int stored;
    int quest;
  };
  // The level has three quests, so 3 is the last valid number and 4 the first one past the end.
  // Zero and negative numbers fall back in the same way.
  const Case cases[] = {{1, 0}, {3, 2}, {4, 0}, {9, 0}, {0, 0}, {-5, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    Level lv({.currentLevel = c.stored});
    lv.step();
    EXPECT_EQ(lv.qm->currentQuest, c.quest);
    Transform* start = lv.qm->activePlayerAt[size_t(c.quest)];
    EXPECT_EQ(lv.qm->Player->transform()->position(), start->position());
    // At 0.05 s per character, three seconds are enough for objectives of up to about 60
    // characters.
    lv.simulate(3);
    EXPECT_EQ(lv.qm->InstructionalDiscription->text, lv.qm->QuestObjective[size_t(c.quest)]);
  }
}

TEST(QuestBriefing, TheObjectiveIsTypedAndTheStartButtonWaitsForIt) {
  Level lv;
  lv.step();
  // The button is found by position, so it has to stay the first child of the instruction panel.
  GameObject* startButton = lv.qm->InstructionPanel->transform()->getChild(0)->gameObject();
  const std::string& objective = lv.qm->QuestObjective[0];
  EXPECT_EQ(lv.qm->InstructionalDiscription->text, objective.substr(0, 1));
  EXPECT_FALSE(startButton->activeSelf());
  double t = lv.secondsUntil([&] { return startButton->activeSelf(); });
  // The first character appears at once and a wait follows each one, the last included. Forty
  // characters thus finish after 1.95 s and the button appears at 2.0 s.
  EXPECT_NEAR(t, 0.05 * double(objective.size()), 2 * frame) << "one character every 0.05 s, then a last wait";
  EXPECT_EQ(lv.qm->InstructionalDiscription->text, objective);
  EXPECT_FALSE(on(lv.qm->GameBtns));

  lv.qm->StartGame();
  EXPECT_FALSE(on(lv.qm->InstructionPanel));
  EXPECT_TRUE(on(lv.qm->Quest[0]));
  EXPECT_TRUE(on(lv.qm->MainCam));
  EXPECT_FALSE(on(lv.qm->OtherCam));
  EXPECT_TRUE(lv.qm->mapPnl->enabled());
  EXPECT_EQ(lv.qm->QuestDiscription->text, objective);
  EXPECT_TRUE(lv.qm->pauseBtn->interactable);
  EXPECT_FALSE(on(lv.qm->ScorePanel)) << "quest 0 has no score goal";
  EXPECT_EQ(lv.qm->Player->tag, "Player");
}

TEST(QuestBriefing, AnEmptyObjectiveShowsTheStartButtonAtOnce) {
  Level lv;
  // Emptied before the first step, because the typing starts on that step.
  lv.qm->QuestObjective[0] = "";
  lv.step();
  EXPECT_TRUE(lv.qm->InstructionPanel->transform()->getChild(0)->gameObject()->activeSelf());
  EXPECT_EQ(lv.qm->InstructionalDiscription->text, "");
}

TEST(QuestBriefing, TheOrbitCameraCirclesTheLookAtObject) {
  Level lv;
  lv.step();
  ASSERT_TRUE(on(lv.qm->OtherCam));
  ASSERT_TRUE(lv.qm->obj);
  Vector3 centre = lv.qm->obj->transform()->position();
  Transform* cam = lv.qm->OtherCam->transform();
  Vector3 placed = lv.qm->Player->transform()->position() + Vector3(0, 5, 10);
  // The tolerance leaves room for the orbit that has already begun. At sixty frames per second one
  // frame turns 0.25 degrees, about 0.04 units on a circle of radius 10.
  EXPECT_LT((cam->position() - placed).magnitude(), 0.1f) << "placed behind the player, one frame of orbit on";
  auto yaw = [&] {
    // The angle is taken around the vertical axis and measured from +z, so the camera's height
    // does not affect it.
    Vector3 d = cam->position() - centre;
    return std::atan2(d.x, d.z) * Mathf::Rad2Deg;
  };
  float radius = (cam->position() - centre).magnitude();
  lv.step();
  float before = yaw();
  lv.simulate(2);
  // DeltaAngle bridges the jump at 180 degrees: from 170 to -160 it gives 30, where a plain
  // subtraction gives -330. The sign is kept, so turning the other way fails too.
  EXPECT_NEAR(Mathf::DeltaAngle(before, yaw()), 30, 0.5) << "15 degrees per second";
  EXPECT_NEAR((cam->position() - centre).magnitude(), radius, 1e-3);
  // A dot product above 0.999 allows the view to miss the centre by about 2.5 degrees at most.
  EXPECT_GT(Vector3::Dot(cam->forward(), (centre - cam->position()).normalized()), 0.999f) << "looking at it";
}

TEST(QuestBriefing, WithoutALookAtObjectTheGameplayCameraShows) {
  Level lv;
  // Has to happen before the first step, so that the driver starts with no active object to
  // circle.
  lv.object("LookAt")->setActive(false);
  lv.step();
  EXPECT_TRUE(on(lv.qm->MainCam)) << "switched back on the first frame";
  EXPECT_FALSE(on(lv.qm->OtherCam));
  lv.startPlaying();
  // Three kills meet the goal of quest 0. The completion view normally turns to the orbit camera,
  // which has nothing to look at here.
  lv.qm->enemyDead = 3;
  lv.step();
  lv.simulate(0.5);  // the completion view starts
  lv.step(2);
  EXPECT_TRUE(on(lv.qm->MainCam));
  EXPECT_FALSE(on(lv.qm->OtherCam));
}

TEST(QuestSkin, TheSkinIndexRaisesManaAndAttackButNotHealth) {
  struct Case {
    int skin;
    int maxMana, addAtk, buffedAtk;
  };
  // The player's own 100 mana and 30 attack, 45 mana and 5 attack per skin index, a buff of 7.
  const Case cases[] = {{0, 100, 30, 37}, {1, 145, 35, 42}, {2, 190, 40, 47}, {5, 325, 55, 62}};
  // For skin 5 the sums are 100 + 5 * 45 = 325 mana and 30 + 5 * 5 = 55 attack, or 62 with the
  // buff.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skin);
    Level lv({.texture = c.skin});
    lv.step();
    StatusC* s = lv.player();
    EXPECT_EQ(s->maxMana, c.maxMana);
    EXPECT_EQ(s->addAtk, c.addAtk);
    EXPECT_EQ(s->maxHealth, 500);
    EXPECT_EQ(s->health, 500);
    EXPECT_FLOAT_EQ(s->mana, float(c.maxMana));
    // A buff recomputes the totals; the skin's share stays.
    s->ApplyBuff(3, 7, 0.5f);
    EXPECT_EQ(s->addAtk, c.buffedAtk);
    // Passes the end of the 0.5 s buff, when the totals are computed again. Losing the skin's
    // share there would leave skin 5 with 30 attack instead of 55.
    lv.simulate(0.6);
    EXPECT_EQ(s->addAtk, c.addAtk);
  }
}

TEST(QuestPause, PauseFreezesTimeOnceThePanelHasOpenedAndResumeGivesItBack) {
  Level lv;
  lv.step();
  lv.startPlaying();
  lv.qm->Pause();
  EXPECT_TRUE(on(lv.qm->pausePanel));
  EXPECT_FALSE(lv.qm->pauseBtn->interactable);
  EXPECT_FALSE(lv.qm->resumeBtn->interactable);
  EXPECT_FALSE(on(lv.qm->GameBtns));
  EXPECT_TRUE(on(lv.qm->nativePnl));
  EXPECT_FALSE(lv.qm->mapPnl->enabled());
  // Time stops only after the panel's 1.5 s, and the resume button stays inert until then.
  double t = lv.secondsUntil([&] { return lv.engine->time().timeScale() == 0; });
  EXPECT_NEAR(t, 1.5, 2 * frame);
  EXPECT_TRUE(lv.qm->resumeBtn->interactable);

  NativeAdScene* native = NativeAdScene::ins.get();
  ASSERT_NE(native, nullptr);
  // Disposals may have been counted before this point, so only the increase caused by Resume is
  // compared.
  int disposed = native->disposals();
  lv.qm->Resume();
  EXPECT_EQ(lv.engine->time().timeScale(), 1);
  EXPECT_EQ(native->disposals(), disposed + 1);
  EXPECT_TRUE(lv.qm->mapPnl->enabled());
  // The clock and the map return within the call to Resume, but the game buttons wait another
  // second while the panel goes.
  t = lv.secondsUntil([&] { return on(lv.qm->GameBtns); });
  EXPECT_NEAR(t, 1.0, 2 * frame);
  EXPECT_FALSE(on(lv.qm->pausePanel));
  EXPECT_TRUE(lv.qm->pauseBtn->interactable);
}

TEST(QuestPause, ThePauseInterstitialOfTheBridgeFollowsItsSuppressionFlag) {
  for (bool shielded : {true, false}) {
    SCOPED_TRACE(shielded);
    Level lv;
    lv.step();
    AndroidTool::single()->ShieldAddress = shielded;
    lv.qm->Pause();
    lv.simulate(1.1);  // time still runs for the panel's first 1.5 s
    EXPECT_EQ(AndroidActivity::of(*lv.engine).count("ChaPing"), shielded ? 0 : 1);
  }
}

// Kills the player during play and checks the revive offer.
void killPlayer(Level& lv) {
  // Far more than the 500 health, so a single hit kills whatever the defence takes off.
  lv.player()->OnDamage(1'000'000, 0);
  // A failed ASSERT leaves only this helper, and the calling test carries on.
  ASSERT_TRUE(lv.player()->dead);
  ASSERT_TRUE(on(lv.qm->RevivePanel));
  EXPECT_FALSE(on(lv.qm->GameBtns));
  EXPECT_FALSE(on(lv.qm->QuestPanel));
  EXPECT_FALSE(lv.qm->pauseBtn->interactable);
  EXPECT_EQ(lv.qm->Player->tag, "Untagged");
}

TEST(QuestRevive, AReviveGivesBackFortyPercentAndRefillsTheSkillButtons) {
  Level lv;
  lv.step();
  lv.startPlaying();
  // One kill beforehand makes the kill count non-zero, so a revive that reset the quest's progress
  // would be noticed.
  lv.enemy("Quest1", "Soldier1")->OnDamage(1000, 0);
  lv.step();
  int killsBefore = lv.qm->enemyDead, scoreBefore = lv.qm->currentScore;
  // The revive adds to what is left: 10 mana plus 40 percent of 100 gives 50. Health goes from
  // zero to 40 percent of 500, which is 200.
  lv.player()->mana = 10;
  auto* fire = lv.qm->FireBallAttackBtn.get();
  auto* energy = lv.qm->EnergyBallAttackBtn.get();
  fire->gameObject()->getComponent<Image>()->setFillAmount(0.25f);
  fire->setInteractable(false);
  energy->setInteractable(false);  // full, but switched off for another reason
  killPlayer(lv);

  // The argument chooses what the video is for: 1 asks for a revive, 2 for the double reward.
  lv.qm->WatchVideoForReviveAndReward(1);
  lv.simulate(AndroidActivity::of(*lv.engine).videoSeconds + 0.1);
  StatusC* s = lv.player();
  EXPECT_FALSE(s->dead);
  EXPECT_EQ(s->health, 200);
  EXPECT_FLOAT_EQ(s->mana, 50);
  EXPECT_EQ(lv.qm->Player->tag, "Player");
  EXPECT_FLOAT_EQ(fire->gameObject()->getComponent<Image>()->fillAmount(), 1);
  EXPECT_TRUE(fire->interactable);
  EXPECT_FALSE(energy->interactable) << "a full button is left as it is";
  EXPECT_TRUE(lv.qm->pauseBtn->interactable);
  EXPECT_FALSE(on(lv.qm->RevivePanel));
  EXPECT_TRUE(on(lv.qm->GameBtns));
  EXPECT_TRUE(lv.qm->mapPnl->enabled());
  EXPECT_EQ(lv.qm->enemyDead, killsBefore);
  EXPECT_EQ(lv.qm->currentScore, scoreBefore);
}

TEST(QuestRevive, ARefusedRevivePaysTheScoreAndNoCompletionFollows) {
  Level lv;
  lv.step();
  lv.startPlaying();
  lv.qm->currentScore = 230;
  killPlayer(lv);
  // Leaves a request open on purpose, so that its reply arrives after the failure panel is already
  // up.
  lv.qm->WatchVideoForReviveAndReward(1);  // started, then given up before it reports
  lv.qm->QuestFail();
  EXPECT_FALSE(on(lv.qm->RevivePanel));
  EXPECT_TRUE(on(lv.qm->FailurePanel));
  EXPECT_TRUE(on(lv.qm->nativePnl));
  EXPECT_TRUE(lv.qm->Failed);
  EXPECT_EQ(lv.coins(), 230);
  EXPECT_EQ(lv.qm->scoreOnFail->text, "230");

  lv.qm->enemyDead = 3;  // the goals met afterwards
  // Long enough for a completion, due after 1.5 s, to have shown itself. The unchanged coins also
  // rule out a second payment of the 230.
  lv.simulate(3);
  EXPECT_FALSE(lv.qm->temp);
  EXPECT_FALSE(on(lv.qm->SuccessPanel));
  EXPECT_EQ(lv.coins(), 230);
  EXPECT_TRUE(lv.player()->dead) << "the late video report revives nobody";
  EXPECT_TRUE(on(lv.qm->FailurePanel));
}

TEST(QuestRevive, TheSdkVideoReportRevivesOnlyWhileTheDriverIsEnabled) {
  for (bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "driver destroyed" : "driver disabled");
    Level lv;
    lv.step();
    lv.startPlaying();
    killPlayer(lv);
    Ref<QuestManager> driver = lv.qm;
    // Held separately, because a destroyed driver can no longer lead to its panel.
    Ref<GameObject> revivePanel = lv.qm->RevivePanel;
    // Set directly instead of through WatchVideoForReviveAndReward, which would start an Android
    // video whose own reply could revive the player.
    driver->ad = 1;  // a revive video asked for, reported by the SDK alone
    if (destroyed) lv.engine->destroy(driver.get());
    else driver->setEnabled(false);
    lv.step();
    AdMediation::of(*lv.engine).reportRewardedVideoCompleted();
    lv.step(2);
    EXPECT_TRUE(lv.player()->dead) << "nothing was called";
    EXPECT_TRUE(on(revivePanel));
    if (destroyed) {
      EXPECT_FALSE(driver);
      continue;
    }
    EXPECT_EQ(driver->ad, 1) << "the request is still open";
    driver->setEnabled(true);
    // Reported anew, because the report made while the driver was disabled is not kept for later.
    // The open request is what lets this one revive.
    AdMediation::of(*lv.engine).reportRewardedVideoCompleted();
    lv.step(2);
    EXPECT_FALSE(lv.player()->dead) << "enabled again, the driver listens again";
    EXPECT_EQ(lv.player()->health, 200);
    EXPECT_FALSE(on(revivePanel));
  }
}

TEST(QuestLists, AShortListIsReportedAndAQuestWithoutItsGoalNeverCompletes) {
  struct Case {
    const char* list;
    std::function<void(QuestManager&)> cut;  // leaves entries for the first two quests of three
    // True for lists whose missing entry blocks completion; false for the objective texts and
    // start positions, without which a quest can still be completed.
    bool isGoal;
  };
  const Case cases[] = {
      {"QuestObjective", [](QuestManager& q) { q.QuestObjective.resize(2); }, false},
      {"activePlayerAt", [](QuestManager& q) { q.activePlayerAt.resize(2); }, false},
      {"EnemyKillInLevel", [](QuestManager& q) { q.EnemyKillInLevel.resize(2); }, true},
      {"ObjectsDestroyInLevel", [](QuestManager& q) { q.ObjectsDestroyInLevel.resize(2); }, true},
      {"ScoreInLevel", [](QuestManager& q) { q.ScoreInLevel.resize(2); }, true},
  };
  const char* lists[] = {"QuestObjective", "activePlayerAt", "EnemyKillInLevel", "ObjectsDestroyInLevel", "ScoreInLevel"};
  for (const auto& c : cases)
    for (int level : {1, 3}) {
      SCOPED_TRACE(std::string(c.list) + ", level " + std::to_string(level));
      Level lv({.currentLevel = level});
      // The lengths are checked on the first step, so the cut has to come before it.
      c.cut(*lv.qm);
      lv.step();
      for (const char* l : lists)
        EXPECT_EQ(lv.engine->log().count(std::string("Please assign ") + l + " "), l == std::string(c.list) ? 1 : 0) << l;
      // Takes the first log line that names the list. It must begin with the request to assign it,
      // so an earlier complaint about the same list would fail the test.
      auto line = std::find_if(lv.engine->log().lines().begin(), lv.engine->log().lines().end(),
                               [&](const LogLine& x) { return x.text.find(c.list) != std::string::npos; });
      ASSERT_NE(line, lv.engine->log().lines().end());
      EXPECT_EQ(line->text.rfind("Please assign", 0), 0u) << line->text;

      lv.startPlaying();
      lv.qm->enemyDead = 5;  // every goal of every quest met
      lv.qm->objectDestroyed = 5;
      lv.qm->currentScore = 500;
      lv.simulate(5);
      // With EnemyKillInLevel cut to two, level 1 still completes but level 3 does not, although
      // its counters are high enough. With QuestObjective cut, both complete.
      bool completes = level == 1 || !c.isGoal;  // only the third quest lost its entry
      EXPECT_EQ(lv.qm->isCompleted, completes);
      // Level 3 is the last quest and ends on the other panel, so either one counts as completion.
      EXPECT_EQ(on(lv.qm->SuccessPanel) || on(lv.qm->QuestEndPanel), completes);
    }
  // Full lists: nothing to report.
  Level lv;
  lv.step();
  for (const char* l : lists) EXPECT_EQ(lv.engine->log().count(std::string("Please assign ") + l), 0) << l;
}

TEST(QuestTags, UntaggingThePlayerStopsEveryChaseAndTheShopUntagsToo) {
  Level lv;
  lv.step();
  lv.startPlaying();
  std::vector<AIsetC*> chasers;
  for (const char* n : {"Soldier1", "Soldier2", "Soldier3"}) {
    auto* ai = lv.object(std::string("Quests/Quest1/") + n)->getComponent<AIsetC>();
    // Given by hand so that there is a target to lose; an empty one would pass the later check
    // without proving anything.
    ai->followTarget = lv.qm->Player.get();
    chasers.push_back(ai);
  }
  lv.qm->GoToShop();
  EXPECT_EQ(lv.qm->Player->tag, "Untagged");
  for (auto* ai : chasers) EXPECT_FALSE(ai->followTarget);
  EXPECT_FALSE(on(lv.qm->MainCanvas));
  EXPECT_TRUE(on(lv.qm->IAPCanvas));
  EXPECT_FALSE(lv.qm->mapPnl->enabled());
  lv.qm->TagPlayer(true);
  EXPECT_EQ(lv.qm->Player->tag, "Player");
}

}  // namespace
}  // namespace sx::test
