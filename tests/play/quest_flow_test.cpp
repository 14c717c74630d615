// The quest driver from start of play to leaving the level: completion timing, rewards, the
// double reward and the exits.
#include <gtest/gtest.h>

#include "LevelHarness.h"
#include "engine/random/Random.h"
#include "game/monetisation/RemoveAdsScript.h"
#include "game/play/LevelData.h"
#include "game/play/LevelManger.h"
#include "platform/AdMediation.h"
#include "platform/AndroidActivity.h"

namespace sx::test {
namespace {

// Drives the quest driver through a Level harness and checks what happens from the moment the
// goals are met until another scene is loaded. A test writes stored values or list entries before
// the first step, since the driver reads them then, and afterwards sets counters or calls the
// driver's methods directly. Completion adds a reward to currentScore and pays the sum into the
// coins, so most checks compare score, coins and panel text. Scene requests and video replies
// arrive on later frames, which is why steps stand between a call and its result.
TEST(QuestFlow, TheSuccessPanelOpensOneAndAHalfSecondsAfterTheLastKill) {
  struct Case {
    int currentLevel;
    double seconds;  // from the frame the goals are met to the success panel
  };
  // Stored levels count from one and quests from zero, so 6 and 17 mean indices 5 and 16. Those
  // two wait 4.5 s, while their neighbour 18 is back at 1.5 s.
  const Case cases[] = {{1, 1.5}, {2, 1.5}, {6, 4.5}, {17, 4.5}, {18, 1.5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.currentLevel);
    Level lv({.currentLevel = c.currentLevel});
    // The lists must be long enough before the first step, because a stored level beyond them
    // falls back to quest 0 and the index check below would fail.
    lv.padQuests(20);
    lv.step();
    lv.startPlaying();
    ASSERT_EQ(lv.qm->currentQuest, c.currentLevel - 1);
    if (c.currentLevel == 1) {
      // Killed through their status: each death counts and scores.
      lv.enemy("Quest1", "Soldier1")->OnDamage(1000, 0);
      lv.enemy("Quest1", "Soldier2")->OnDamage(1000, 0);
      lv.step();
      EXPECT_EQ(lv.qm->enemyDead, 2);
      EXPECT_FALSE(lv.qm->temp);
      lv.enemy("Quest1", "Soldier3")->OnDamage(1000, 0);
    } else {
      // These quests only test the timing, so the counters are written straight to their goals.
      // Level 6, for example, takes the entries at index 5.
      lv.qm->enemyDead = lv.qm->EnemyKillInLevel[size_t(c.currentLevel - 1)];
      lv.qm->currentScore = lv.qm->ScoreInLevel[size_t(c.currentLevel - 1)];
    }
    lv.step();
    EXPECT_TRUE(lv.qm->temp) << "detected on the frame the goals are met";
    EXPECT_FALSE(on(lv.qm->GameBtns));
    double t = lv.secondsUntil([&] { return on(lv.qm->SuccessPanel); });
    EXPECT_NEAR(t, c.seconds, 2 * frame);
    EXPECT_TRUE(lv.qm->isCompleted);
    EXPECT_EQ(lv.qm->Player->tag, "Untagged");
    EXPECT_FALSE(on(lv.qm->MainCam));
  }
}

TEST(QuestFlow, GoalsMetDuringTheBriefingPayOnce) {
  Level lv;
  lv.qm->EnemyKillInLevel[0] = 0;  // nothing to do: complete while the objective is typed
  lv.step();
  double t = lv.secondsUntil([&] { return on(lv.qm->SuccessPanel); });
  EXPECT_NEAR(t, 1.5, 2 * frame);
  // Guards the premise of the test: at 0.05 s per character, a panel opening after 1.5 s
  // interrupts the typing only if the objective has more than 30 characters.
  ASSERT_LT(t, 0.05 * double(lv.qm->QuestObjective[0].size())) << "still typing";
  lv.simulate(5);  // typing ends meanwhile
  // The coins start at zero and a completion pays the whole currentScore, so a second payment when
  // the typing ends would break the equality.
  EXPECT_EQ(lv.coins(), lv.qm->currentScore) << "one reward";
  EXPECT_TRUE(lv.qm->temp);
}

TEST(QuestFlow, OnlyEveryThirdQuestAfterTheFirstOffersTheRemovalOfAds) {
  Level lv;
  // Fourteen quests put the last one at index 13, so the loop up to 12 never reaches the different
  // ending of the last quest.
  lv.padQuests(14);
  lv.step();
  auto* offer = lv.qm->getComponent<RemoveAdsScript>();
  ASSERT_NE(offer, nullptr);
  std::vector<int> offeredAt;
  for (int index = 0; index <= 12; ++index) {
    int before = offer->openPurchaseCalls;
    lv.qm->currentQuest = index;
    lv.qm->QuestCompleted();
    // A changed counter records the index once however many calls were made. The total checked
    // after the loop is what catches an offer opened twice for one quest.
    if (offer->openPurchaseCalls != before) offeredAt.push_back(index);
  }
  EXPECT_EQ(offeredAt, (std::vector<int>{3, 6, 9, 12}));
  EXPECT_EQ(offer->openPurchaseCalls, 4) << "once each";
}

TEST(QuestFlow, AnOrdinaryQuestPays100To299MoreAndTheLastOnePays1000) {
  Level lv;
  lv.step();
  // The reward is random, so the range is sampled forty times. With a draw of 150 the score goes
  // from 250 to 400 and the coins rise by 400.
  for (int round = 0; round < 40; ++round) {
    lv.qm->currentQuest = 1;
    // Must be reset each round, because QuestCompleted adds its reward to this same field.
    lv.qm->currentScore = 250;
    long long before = lv.coins();
    lv.qm->QuestCompleted();
    int reward = lv.qm->currentScore - 250;
    ASSERT_GE(reward, 100);
    ASSERT_LE(reward, 299);
    ASSERT_EQ(lv.coins() - before, lv.qm->currentScore) << "score and reward go to the coins";
  }
  EXPECT_TRUE(on(lv.qm->SuccessPanel));
  EXPECT_FALSE(on(lv.qm->QuestEndPanel));
  EXPECT_EQ(lv.qm->scoreOnSuccess->text, std::to_string(lv.qm->currentScore));
  EXPECT_FALSE(lv.qm->nextLevelBtn->interactable) << "inert while the panel opens";
  lv.simulate(2.05);
  EXPECT_TRUE(lv.qm->nextLevelBtn->interactable);

  // Closed by hand, so that the later check proves the last quest does not open it again.
  lv.qm->SuccessPanel->setActive(false);
  lv.qm->currentQuest = 2;  // the last of three
  lv.qm->currentScore = 120;
  long long before = lv.coins();
  lv.qm->QuestCompleted();
  EXPECT_EQ(lv.qm->currentScore, 1120);
  EXPECT_EQ(lv.coins() - before, 1120);
  EXPECT_TRUE(on(lv.qm->QuestEndPanel));
  EXPECT_FALSE(on(lv.qm->SuccessPanel));
  EXPECT_EQ(lv.qm->scoreOnSuccess->text, "1120");
  EXPECT_EQ(lv.qm->currentQuest, 0) << "the end of the list starts over";
}

// Completes quest 0 so that the success panel shows `shown`.
void completeShowing(Level& lv, int shown) {
  lv.engine->random().setSeed(77);
  // A twin generator with the same seed foretells the reward, provided it is the first number the
  // driver draws after seeding. If the draw is 180 and 400 is to be shown, the score starts at 220
  // and completion brings it to 400.
  Random same(77);
  lv.qm->currentQuest = 0;
  lv.qm->currentScore = shown - same.range(100, 300);
  lv.qm->QuestCompleted();
  ASSERT_EQ(lv.qm->scoreOnSuccess->text, std::to_string(shown));
}

TEST(QuestFlow, TheDoubleRewardPaysTheShownScoreOnceMore) {
  Level lv;
  lv.step();
  completeShowing(lv, 400);
  EXPECT_EQ(lv.coins(), 400);
  lv.qm->WatchVideoForReviveAndReward(2);
  auto& android = AndroidActivity::of(*lv.engine);
  EXPECT_EQ(android.count("GameVideo1"), 1);
  lv.simulate(android.videoSeconds + 0.1);
  EXPECT_EQ(lv.coins(), 800);
  EXPECT_EQ(lv.qm->scoreOnSuccess->text, "800");
  EXPECT_FALSE(lv.qm->DblRwrd->gameObject()->activeSelf()) << "the button goes once used";
}

TEST(QuestFlow, OneVideoPaysOnceHoweverOftenItIsReported) {
  Level lv;
  lv.step();
  completeShowing(lv, 400);
  auto& android = AndroidActivity::of(*lv.engine);
  android.repliesPerVideo = 3;  // the Android side reporting one video three times
  lv.qm->WatchVideoForReviveAndReward(2);
  lv.simulate(android.videoSeconds + 0.1);
  // With the three Android replies this makes four reports by two routes for one request. Only the
  // first may pay, taking 400 to 800.
  AdMediation::of(*lv.engine).reportRewardedVideoCompleted();  // and the SDK reporting it too
  lv.step(2);
  EXPECT_EQ(lv.coins(), 800);
  EXPECT_EQ(lv.qm->currentScore, 800);
  EXPECT_EQ(lv.engine->log().count("此委托没有数据"), 0) << "every report reached the driver";
}

TEST(QuestFlow, LeavingQuestIndexFourOrLaterUnlocksTheJungle) {
  struct Case {
    std::string scene;
    int index;
    bool unlocks;
    const char* next;
  };
  // Index 3 and index 4 sit on either side of the unlocking limit. The scene alone decides where
  // the exit leads, whatever the index.
  const Case cases[] = {{"TestLevel", 3, false, "LevelSelection-jungle"},
                        {"TestLevel", 4, true, "LevelSelection-jungle"},
                        {"STOMRAX", 7, true, "LevelSelection-city"},
                        {"STOMRAX", 0, false, "LevelSelection-city"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scene + " " + std::to_string(c.index));
    Level lv({.scene = c.scene, .withExits = true});
    lv.step();
    lv.qm->currentQuest = c.index;
    lv.qm->SuccessPanel->setActive(true);
    lv.qm->NextQuest();
    // An absent key also reads as 0, so its presence is checked separately: a locked jungle leaves
    // nothing stored.
    EXPECT_EQ(lv.prefs().has("jungleLock"), c.unlocks);
    EXPECT_EQ(lv.prefs().getInt("jungleLock"), c.unlocks ? 1 : 0);
    EXPECT_FALSE(on(lv.qm->SuccessPanel));
    lv.step();
    EXPECT_EQ(lv.engine->activeSceneName(), c.next);
  }
}

TEST(QuestFlow, NextAndHomeRecordThreeStarsWithTheSharedLevelManager) {
  for (const char* exit : {"NextQuest", "GotoHome"}) {
    SCOPED_TRACE(exit);
    Level lv({.withExits = true});
    ASSERT_NE(LevelManger::ins.get(), nullptr) << "the test level brings one";
    lv.prefs().setInt("Complete", 1);
    lv.step();
    lv.qm->SuccessPanel->setActive(true);
    lv.qm->call(exit);
    lv.step();
    auto record = LevelData::load(lv.prefs(), "LevelData");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->Levels, (std::vector<bool>{true, true, false}));
    EXPECT_EQ(record->Stars, (std::vector<int>{3, 0, 0}));
    EXPECT_EQ(lv.engine->activeSceneName(), std::string(exit) == "GotoHome" ? "MainMenu" : "LevelSelection-jungle")
        << "the driver's request follows the manager's reload and wins";
  }
}

TEST(QuestFlow, InterstitialsAtTheExitsHonourTheRemovalOfAds) {
  struct Case {
    const char* control;
    int slot;
  };
  const Case cases[] = {{"NextQuest", 1}, {"GotoHome", 1}, {"RetryQuest", 2}, {"Resume", 4}};
  for (const auto& c : cases)
    for (bool noAds : {false, true}) {
      SCOPED_TRACE(std::string(c.control) + (noAds ? " with no_ads" : ""));
      Level lv({.withExits = true});
      auto& ads = AdMediation::of(*lv.engine);
      ads.initialize(true);
      if (noAds) lv.prefs().addPurchase("no_ads");
      lv.step();
      lv.qm->call(c.control);
      // The whole list is compared, so a second interstitial or one from another slot fails as
      // well.
      EXPECT_EQ(ads.shownInterstitials(), noAds ? std::vector<int>{} : std::vector<int>{c.slot});
    }
  // Nothing ready at the slot: skipped, never waited for.
  Level lv({.withExits = true});
  auto& ads = AdMediation::of(*lv.engine);
  ads.initialize(true);
  // Slot 2 is the one RetryQuest uses; making only this slot unready shows that no other slot
  // stands in for it.
  ads.setInterstitialReady(2, false);
  lv.step();
  lv.qm->RetryQuest();
  EXPECT_TRUE(ads.shownInterstitials().empty());
}

TEST(QuestFlow, RetryReloadsTheLevelByItsBuildPosition) {
  Level lv({.scene = "STOMRAX", .withExits = true});
  lv.step();
  // A Ref turns false once its object is destroyed, whereas a plain pointer would dangle after the
  // reload. The new driver therefore has to be looked up in the engine.
  Ref<QuestManager> old = lv.qm;
  lv.qm->RetryQuest();
  lv.step();
  EXPECT_EQ(lv.engine->activeSceneName(), "STOMRAX");
  EXPECT_FALSE(old) << "a fresh copy of the level";
  EXPECT_NE(lv.engine->findObjectOfType<QuestManager>(), nullptr);
}

TEST(QuestFlow, SaveDataStoresTheQuestAndPaysTheScore) {
  Level lv({.currentLevel = 3});
  lv.step();
  lv.qm->currentScore = 140;
  lv.qm->saveData();
  EXPECT_EQ(lv.prefs().getInt("currentQuest"), 2);
  // Saving pays the bare score of 140, without the random reward that completion adds.
  EXPECT_EQ(lv.coins(), 140);
}

}  // namespace
}  // namespace sx::test
