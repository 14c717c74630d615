/*
 * Runs one level scene's quest from briefing to result. Start picks the quest from the stored
 * level, loadQuest places the player and types the objective out, and StartGame hands over to
 * play. Update then compares the kill, destruction and score counters with the quest's goals and
 * starts wait, which leads to QuestCompleted and the payout. Death takes the other branch:
 * QuestFail offers a revive first and fails the quest on the second call. The flags temp,
 * isCompleted and Failed keep these routines from finishing a quest twice, and ad holds the one
 * video reward still owed.
 */
#include "game/play/QuestManager.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/world/ai/AIsetC.h"
#include "game/combat/StatusC.h"
#include "game/frontend/GameSettings.h"
#include "game/monetisation/AndroidTool.h"
#include "game/monetisation/GameAdManager.h"
#include "game/monetisation/NativeAdScene.h"
#include "game/monetisation/PurchaseStore.h"
#include "game/monetisation/RemoveAdsScript.h"
#include "game/play/LevelManger.h"
#include "game/play/PrefKeys.h"
#include "platform/AdMediation.h"
#include "platform/AppLife.h"

namespace sx {
SX_COMPONENT(QuestManager);
SX_COMPONENT(QuestList);

// Six parallel lists, where index n in each belongs to quest n. The record names match those of
// QuestManager, so a scene can write its quests the same way on either component.
void QuestList::describe(Describe<QuestList>& d) {
  d.SX_FIELD(Quest)
      .SX_FIELD(QuestObjective)
      .SX_FIELD(activePlayerAt)
      .SX_FIELD(EnemyKillInLevel)
      .SX_FIELD(ObjectsDestroyInLevel)
      .SX_FIELD(ScoreInLevel)
      .records("quests", {{"quest", "Quest"},
                          {"objective", "QuestObjective"},
                          {"start", "activePlayerAt"},
                          {"kills", "EnemyKillInLevel"},
                          {"destroy", "ObjectsDestroyInLevel"},
                          {"score", "ScoreInLevel"}});
}

void QuestManager::describe(Describe<QuestManager>& d) {
  d.SX_FIELD(Quest)
      .SX_FIELD(QuestObjective)
      .SX_FIELD(activePlayerAt)
      .SX_FIELD(EnemyKillInLevel)
      .SX_FIELD(ObjectsDestroyInLevel)
      .SX_FIELD(ScoreInLevel)
      .SX_FIELD(Player)
      .SX_FIELD(mapPnl)
      .SX_FIELD(InstructionPanel)
      .SX_FIELD(QuestPanel)
      .SX_FIELD(SuccessPanel)
      .SX_FIELD(QuestEndPanel)
      .SX_FIELD(MainCanvas)
      .SX_FIELD(IAPCanvas)
      .SX_FIELD(pausePanel)
      .SX_FIELD(RevivePanel)
      .SX_FIELD(FailurePanel)
      .SX_FIELD(nativePnl)
      .SX_FIELD(MainCam)
      .SX_FIELD(OtherCam)
      .SX_FIELD(GameBtns)
      .SX_FIELD(ScorePanel)
      .SX_FIELD(status)
      .SX_FIELD(QuestDiscription)
      .SX_FIELD(InstructionalDiscription)
      .SX_FIELD(ScoreToAchieve)
      .SX_FIELD(scoreOnSuccess)
      .SX_FIELD(scoreOnFail)
      .SX_FIELD(CurrentScore)
      .SX_FIELD(pauseBtn)
      .SX_FIELD(resumeBtn)
      .SX_FIELD(nextLevelBtn)
      .SX_FIELD(FireBallAttackBtn)
      .SX_FIELD(EnergyBallAttackBtn)
      .SX_FIELD(DblRwrd)
      .SX_FIELD(currentQuest)
      .SX_FIELD(enemyDead)
      .SX_FIELD(objectDestroyed)
      .SX_FIELD(temp)
      .SX_FIELD(isCompleted)
      .SX_FIELD(Failed)
      .SX_FIELD(currentScore)
      .SX_FIELD(textureValue)
      .SX_FIELD(obj)
      .SX_FIELD(ad)
      // One record per quest in scene files, filling the parallel lists above.
      .records("quests", {{"quest", "Quest"},
                          {"objective", "QuestObjective"},
                          {"start", "activePlayerAt"},
                          {"kills", "EnemyKillInLevel"},
                          {"destroy", "ObjectsDestroyInLevel"},
                          {"score", "ScoreInLevel"}})
      .SX_OP(StartGame)
      .SX_OP(NextQuest)
      .SX_OP(RetryQuest)
      .SX_OP(GotoHome)
      .SX_OP(Pause)
      .SX_OP(Resume)
      .SX_OP(QuestPnlController)
      .SX_OP(GoToShop)
      .SX_OP(WatchVideoForReviveAndReward)
      .SX_OP(saveData)
      .SX_OP(QuestFail)
      .SX_OP(TagPlayer);
}

namespace {
// Missing references are skipped everywhere: a level without some panel still plays.
void show(const Ref<GameObject>& go, bool on) {
  if (go) go->setActive(on);
}
// Looks at the object's own flag, so a panel under a hidden parent still counts as shown.
// playing() asks for activeInHierarchy instead.
bool shown(const Ref<GameObject>& go) { return go && go->activeSelf(); }
void enable(const Ref<Canvas>& c, bool on) {
  if (c) c->setEnabled(on);
}
void interactable(const Ref<Button>& b, bool on) {
  if (b) b->setInteractable(on);
}
void setText(const Ref<Text>& t, std::string s) {
  if (t) t->text = std::move(s);
}
void releaseCursor(Engine& e) {
  e.input().setCursorLock(CursorLockMode::None);
  e.input().cursorVisible = true;
}
// Length in bytes of the UTF-8 character starting with byte c.
size_t utf8Length(unsigned char c) {
  // Tested from the highest lead byte down: 0xE4 gives 3 and 0x41 gives 1. A stray continuation
  // byte (0x80 to 0xBF) also gives 1, so a caller stepping through malformed text still advances.
  if (c >= 0xF0) return 4;
  if (c >= 0xE0) return 3;
  if (c >= 0xC0) return 2;
  return 1;
}
}  // namespace

// ---- creation --------------------------------------------------------------------------------

void QuestManager::Awake() {
  ins = this;
  // Quests set on this component win. Otherwise all six lists are taken together, because mixing
  // them from two sources would pair a quest with another quest's goals.
  if (!Quest.empty()) return;
  if (QuestList* list = engine().findObjectOfType<QuestList>()) {
    Quest = list->Quest;
    QuestObjective = list->QuestObjective;
    activePlayerAt = list->activePlayerAt;
    EnemyKillInLevel = list->EnemyKillInLevel;
    ObjectsDestroyInLevel = list->ObjectsDestroyInLevel;
    ScoreInLevel = list->ScoreInLevel;
  }
}

// The shared pointer is used only when it belongs to this engine, is enabled and is not about to
// be destroyed. In other cases the scene is searched, and ins is left as it was.
QuestManager* QuestManager::of(Engine& engine) {
  QuestManager* q = ins.get();
  if (q && &q->engine() == &engine && q->isActiveAndEnabled() && !q->destroyQueued()) return q;
  return engine.findObjectOfType<QuestManager>();
}

// True only while the game buttons are visible, the clock runs and no ad or blocking panel is up.
// nativePnl and QuestPanel are not in the list, so they do not count as interruptions.
bool QuestManager::playing(Engine& engine) {
  QuestManager* q = of(engine);
  if (!q || !q->GameBtns || !q->GameBtns->activeInHierarchy() || engine.time().timeScale() <= 0) return false;
  if (AdOverlay* ads = engine.module<AdOverlay>(); ads && ads->showing() != AdOverlay::Kind::None) return false;
  for (const Ref<GameObject>& panel : {q->InstructionPanel, q->SuccessPanel, q->QuestEndPanel, q->IAPCanvas, q->pausePanel,
                                       q->RevivePanel, q->FailurePanel})
    if (panel && panel->activeInHierarchy()) return false;
  if (engine.findObjectOfType<GameSettings>()) return false;  // the settings panel is up
  return true;
}

void QuestManager::Start() {
  ins = this;
  // Takes the current count as the baseline, so that leaving the app before this level began does
  // not pause it in followPlayer.
  if (AppLife* life = engine().module<AppLife>()) leavesSeen_ = life->leaves();
  checkQuestLists();
  show(OtherCam, false);
  MainCam = engine().findWithTag("MainCamera");
  show(QuestEndPanel, false);

  // The stored level counts from 1 and the lists from 0: level 6 plays quest 5. An absent key
  // reads 0 and gives -1, which loadQuest turns into quest 0.
  currentQuest = pref::get(engine().prefs(), pref::CurrentLevel) - 1;
  objectDestroyed = 0;
  enemyDead = 0;
  currentScore = 0;

  // Stays off through the briefing. canPause depends on it, so neither the key nor leaving the app
  // pauses before StartGame.
  interactable(pauseBtn, false);

  textureValue = pref::get(engine().prefs(), pref::setTexture);
  show(ScorePanel, false);

  startRoutine(loadQuest());

  // The screen is fixed to landscape by the window; nothing to turn here.
  show(nativePnl, false);
}

// Only logs; the quest still loads. With 5 quests and 3 kill goals it warns "3 of 5". A list
// longer than Quest is not reported.
void QuestManager::checkQuestLists() {
  struct List {
    const char* name;
    size_t size;
    const char* without;
  };
  const List lists[] = {
      {"QuestObjective", QuestObjective.size(), "has no objective text"},
      {"activePlayerAt", activePlayerAt.size(), "starts the player where it stands"},
      {"EnemyKillInLevel", EnemyKillInLevel.size(), "cannot be completed"},
      {"ObjectsDestroyInLevel", ObjectsDestroyInLevel.size(), "cannot be completed"},
      {"ScoreInLevel", ScoreInLevel.size(), "cannot be completed"},
  };
  for (const List& l : lists)
    if (l.size < Quest.size())
      engine().log().warning("Please assign " + std::string(l.name) + " for every quest: " + std::to_string(l.size) +
                                 " of " + std::to_string(Quest.size()) + "; a quest without one " + l.without,
                             gameObject()->path());
}

// Update asks this before comparing goals. With 5 quests but 4 score goals, quest 4 gives false
// and is not completed.
bool QuestManager::goalsAssigned(int quest) const {
  // A missing goal is not a goal of zero: such a quest would complete at once.
  return quest >= 0 && quest < questCount() && quest < int(EnemyKillInLevel.size()) &&
         quest < int(ObjectsDestroyInLevel.size()) && quest < int(ScoreInLevel.size());
}

void QuestManager::OnEnable() {
  // Listens while enabled: a disabled or destroyed driver is never called.
  Ref<QuestManager> self = this;
  keepWhileEnabled(AdMediation::of(engine()).subscribeRewardedVideoCompleted([self] {
    if (self) self->videoWatched();
  }));
}

// Puts the camera 5 up and 10 along the world z axis from the player, whichever way the player
// faces. Clearing orbitPlaced_ makes Update adopt this position as the start of a new orbit, so
// call this before showing OtherCam.
void QuestManager::placeOrbitCamera() {
  obj = engine().findWithTag("LookAt");
  if (OtherCam && Player) OtherCam->transform()->setPosition(Player->transform()->position() + Vector3(0, 5, 10));
  orbitPlaced_ = false;
}

Routine QuestManager::loadQuest() {
  show(QuestPanel, false);
  currentScore = 0;
  enable(mapPnl, false);
  // RetryQuest reloads the scene without touching the clock, so a level may arrive here with time
  // still stopped by a pause.
  engine().time().setTimeScale(1);

  // A stored level below 1 means no level was chosen: play the first quest.
  if (currentQuest >= questCount() || currentQuest < 0) currentQuest = 0;

  if (Player) {
    Player->setActive(true);
    if (Transform* at = entry(activePlayerAt, currentQuest).get())
      Player->transform()->setPositionAndRotation(at->position(), at->rotation());
  }

  placeOrbitCamera();
  show(MainCam, false);
  show(OtherCam, true);
  show(GameBtns, false);

  if (Player) status = Player->getComponent<StatusC>();
  if (StatusC* s = status.get()) {
    // The skin's index is its bonus: item 2 adds 90 mana and 10 to each attack value. These are
    // additions to the current values, so this must run once per player object. Mana is filled
    // afterwards so that it includes the bonus.
    s->maxMana += 45 * textureValue;
    s->addAtk += 5 * textureValue;
    s->skinAtk += 5 * textureValue;
    s->mana = float(s->maxMana);
    s->health = s->maxHealth;
  }

  GameObject* briefingChild = nullptr;
  // The panel's first child stays hidden while the text is typed and appears once the objective is
  // complete.
  if (InstructionPanel) {
    InstructionPanel->setActive(true);
    if (Transform* first = InstructionPanel->transform()->getChild(0)) {
      briefingChild = first->gameObject();
      briefingChild->setActive(false);
    }
  }
  // The routine suspends below, and the child could be destroyed meanwhile, so it is held as a Ref
  // that show() tests, not as a raw pointer.
  Ref<GameObject> child = briefingChild;
  setText(InstructionalDiscription, "");

  const std::string objective = entry(QuestObjective, currentQuest);
  for (size_t i = 0; i < objective.size();) {
    // Whole characters are appended so that the label does not hold half of one between waits. The
    // min stops a character cut off at the end of the text from running past it. At 0.05 s each,
    // 40 characters take about 2 seconds.
    size_t n = std::min(utf8Length((unsigned char)objective[i]), objective.size() - i);
    if (Text* t = InstructionalDiscription.get()) {
      t->text.append(objective, i, n);
      if (auto* click = t->gameObject()->getComponent<AudioSource>()) click->Play();
    }
    i += n;
    co_await seconds(0.05);
  }

  show(child, true);
  // A completion already under way (goals met during the briefing) keeps its guards, or the
  // reward would be paid a second time.
  if (!temp) isCompleted = false;
}

// ---- play ------------------------------------------------------------------------------------

void QuestManager::StartGame() {
  show(InstructionPanel, false);
  show(entry(Quest, currentQuest), true);
  show(OtherCam, false);
  enable(mapPnl, true);
  TagPlayer(true);
  show(MainCam, true);
  show(QuestPanel, true);
  show(GameBtns, true);
  setText(QuestDiscription, entry(QuestObjective, currentQuest));
  // From here canPause can be true, so the Pause key and leaving the app take effect.
  interactable(pauseBtn, true);
  // Quests without a score goal keep the panel hidden, and Update writes the "120 - 500" text only
  // while it shows.
  if (entry(ScoreInLevel, currentQuest) > 0) show(ScorePanel, true);
}

void QuestManager::Update() {
  followPlayer();
  if (shown(ScorePanel))
    setText(ScoreToAchieve, std::to_string(currentScore) + " - " + std::to_string(entry(ScoreInLevel, currentQuest)));

  if (shown(OtherCam)) {
    if (obj) {
      Vector3 target = obj->transform()->position();
      Transform* cam = OtherCam->transform();
      // First frame of an orbit: the position set by placeOrbitCamera is adopted, and the distance
      // left from an earlier orbit is discarded.
      if (!orbitPlaced_) {
        orbitAt_ = cam->position();
        orbitPlaced_ = true;
        orbitDistance_ = -1;
      }
      float dt = engine().time().deltaTime();
      // Each frame starts from the unobstructed orbit position, not from where the camera was
      // drawn. Otherwise every pull towards the target would shrink the orbit for good. At 15
      // degrees a second a full turn takes 24 seconds.
      cam->setPosition(orbitAt_);
      cam->lookAt(target);
      cam->rotateAround(target, Vector3::up(), 15.0f * dt);
      orbitAt_ = cam->position();
      Vector3 line = orbitAt_ - target;
      float length = line.magnitude();
      // The length test avoids dividing by zero when the camera sits on the target. The camera
      // then moves only along the line to the target, so its viewing direction stays right, and
      // orbitAt_ keeps the full radius.
      if (auto* physics = engine().module<PhysicsWorld>(); physics && length > 1e-4f) {
        Vector3 out = line / length;
        float clear = orbitObstacles_.clearDistance(*physics, target, out, length, 0.28f);
        cam->setPosition(target + out * CameraObstacles::ease(orbitDistance_, clear, dt, 4));
      }
    } else {
      // Without a LookAt object there is nothing to circle, so the main camera takes over.
      show(MainCam, true);
      show(OtherCam, false);
    }
  }

  setText(CurrentScore, std::to_string(currentScore));

  // All three goals must hold, and a goal of 0 is met from the start: with 3 kills, 0 destroyed
  // and 0 score, the third kill completes the quest. This runs during the briefing too.
  if (goalsAssigned(currentQuest) && enemyDead >= entry(EnemyKillInLevel, currentQuest) &&
      objectDestroyed >= entry(ObjectsDestroyInLevel, currentQuest) &&
      currentScore >= entry(ScoreInLevel, currentQuest) && !temp && !Failed) {
    // Set before the routine starts, or the next frame would find the goals still met and start a
    // second completion. Quests 16 and 5 (levels 17 and 6) linger 3.5 seconds instead of 0.5.
    temp = true;
    startRoutine(wait(currentQuest == 16 || currentQuest == 5 ? 3.5f : 0.5f));
  }
}

// ---- completion ------------------------------------------------------------------------------

Routine QuestManager::wait(float x) {
  // Hiding the buttons also makes playing() false from this moment, before the delay has run.
  show(GameBtns, false);
  enable(mapPnl, false);
  if (isCompleted) co_return;
  co_await seconds(x);

  show(entry(Quest, currentQuest), false);
  show(MainCam, false);
  // Enemies drop the player as target, so the fight does not go on behind the result.
  TagPlayer(false);
  isCompleted = true;
  show(ScorePanel, false);
  // Comes before OtherCam is shown, so that the orbit starts around the player's present place.
  placeOrbitCamera();
  show(OtherCam, true);

  co_await seconds(1);

  QuestCompleted();
  AndroidTool* bridge = AndroidTool::single();
  if (bridge && !bridge->ShieldAddress) bridge->ChaPing(1);
}

void QuestManager::QuestCompleted() {
  Engine& e = engine();
  if (currentQuest < questCount() - 1) {
    show(nativePnl, true);
    show(SuccessPanel, true);
    interactable(pauseBtn, false);
    // Quests 3, 6, 9 and so on. Quest 0 is excluded by hand because 0 % 3 is also 0.
    if (currentQuest != 0 && currentQuest % 3 == 0)
      if (auto* offer = getComponent<RemoveAdsScript>()) offer->openPurchase();
    // The bonus becomes part of currentScore: 250 points and a bonus of 150 pay and show 400.
    // DoubleReward later pays that same sum again, so it must stay in the field.
    currentScore += e.random().range(100, 300);
    releaseCursor(e);
    // Locked until waitForAnimation unlocks it 2 seconds later.
    interactable(nextLevelBtn, false);
    store::increaseFunds(e, store::Coins, currentScore);
    setText(scoreOnSuccess, std::to_string(currentScore));
  } else {
    show(QuestEndPanel, true);
    // The last quest wraps to the first. temp is still set, so counters that already satisfy quest
    // 0 do not start another completion.
    currentQuest = 0;
    currentScore += 1000;
    store::increaseFunds(e, store::Coins, currentScore);
    setText(scoreOnSuccess, std::to_string(currentScore));
    releaseCursor(e);
  }
  startRoutine(waitForAnimation(2));
}

// Shared by Pause and QuestCompleted, and decides by which panel is up once the time has passed.
// For a pause, the clock stops and the resume button unlocks together, so the player cannot resume
// before the stop and then be frozen by it.
Routine QuestManager::waitForAnimation(float x) {
  co_await seconds(x);
  if (shown(pausePanel)) {
    interactable(resumeBtn, true);
    engine().time().setTimeScale(0);
  }
  if (shown(SuccessPanel)) interactable(nextLevelBtn, true);
}

// ---- leaving ---------------------------------------------------------------------------------

void QuestManager::interstitial(int slot) {
  AdMediation& ads = AdMediation::of(engine());
  // Does nothing when no ad is ready for the slot or the no_ads product is owned. Rewarded videos
  // do not pass through here.
  if (ads.isInterstitialAvailable(slot) && !store::isPurchased(engine(), store::NoAds)) ads.showInterstitial(slot);
}

void QuestManager::disposeNativeAd() {
  if (NativeAdScene* n = NativeAdScene::ins.get()) n->Dispose();
}

void QuestManager::NextQuest() {
  Engine& e = engine();
  ++currentQuest;
  show(SuccessPanel, false);
  temp = false;
  e.time().setTimeScale(1);
  // Finishing quest 4, which is level 5, brings the index to 5 and unlocks the jungle set.
  if (currentQuest >= 5) pref::set(e.prefs(), pref::jungleLock, 1);
  // Records the level with three stars. LevelCompleted also reloads the active scene, so the
  // selection scene is requested after it.
  if (LevelManger* lm = LevelManger::ins.get()) lm->LevelCompleted(3);

  std::string scene = e.activeSceneName();
  // Lower case lets "STOMRAX" match "stomrax"; any other scene name leads to the jungle selection.
  // The unsigned char parameter matters because tolower is undefined for negative values.
  std::transform(scene.begin(), scene.end(), scene.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  e.loadScene(scene.find("stomrax") != std::string::npos ? "LevelSelection-city" : "LevelSelection-jungle");

  interstitial(1);
  show(nativePnl, false);
}

void QuestManager::RetryQuest() {
  interstitial(2);
  // The stored level is not changed, so Start picks the same quest again.
  engine().loadScene(engine().activeSceneIndex());
  show(nativePnl, false);
}

void QuestManager::GotoHome() {
  Engine& e = engine();
  e.time().setTimeScale(1);
  // Must come before the panels are hidden, since they are the sign of a finished quest. Going
  // home from a pause or a failure records nothing.
  if (shown(SuccessPanel) || shown(QuestEndPanel))
    if (LevelManger* lm = LevelManger::ins.get()) lm->LevelCompleted(3);
  show(FailurePanel, false);
  show(SuccessPanel, false);
  interstitial(1);
  e.loadScene("MainMenu");
  show(nativePnl, false);
}

// ---- pause -----------------------------------------------------------------------------------

// While the player could press Pause: a level being played, not already pausing or resuming.
bool QuestManager::canPause() const {
  // The button's interactable flag carries the state: it is off during the briefing, the result,
  // the pause and the second of resuming. Without a pause button the level cannot be paused at
  // all.
  return pauseBtn && pauseBtn->interactable && pauseBtn->gameObject()->activeInHierarchy() && !shown(pausePanel);
}

void QuestManager::followPlayer() {
  if (AppLife* life = engine().module<AppLife>(); life && life->leaves() != leavesSeen_) {
    // The new count is kept even when pausing is not possible, so leaving during the briefing does
    // not cause a pause later.
    leavesSeen_ = life->leaves();
    // The fight must not go on while nobody watches; the panel is up when the player returns.
    if (canPause()) Pause();
  }
  if (engine().input().getButtonDown("Pause")) {
    if (canPause()) Pause();
    else if (shown(pausePanel) && resumeBtn && resumeBtn->interactable) Resume();
  }
}

// The clock is not stopped here; waitForAnimation does that 1.5 seconds later, provided the pause
// panel is still up. The resume button stays locked until then.
void QuestManager::Pause() {
  GameAdManager::Pause();
  show(pausePanel, true);
  interactable(pauseBtn, false);
  interactable(resumeBtn, false);
  enable(mapPnl, false);
  show(GameBtns, false);
  show(nativePnl, true);
  startRoutine(waitForAnimation(1.5f));
}

// Starts the clock at once, but the game buttons return and the panel closes a second later in
// pauseToResume. The pause button stays off until then, so a new pause cannot begin in between.
void QuestManager::Resume() {
  engine().time().setTimeScale(1);
  enable(mapPnl, true);
  startRoutine(pauseToResume());
  show(nativePnl, false);
  interstitial(4);
  disposeNativeAd();
}

Routine QuestManager::pauseToResume() {
  co_await seconds(1);
  show(GameBtns, true);
  interactable(pauseBtn, true);
  show(pausePanel, false);
  show(nativePnl, false);
  disposeNativeAd();
}

// ---- death, revive, failure ------------------------------------------------------------------

void QuestManager::QuestFail() {
  // Two steps in one method. The first call finds no revive panel and only offers the revive; a
  // call while the offer is up counts as declining it and goes on to the failure below.
  if (!shown(RevivePanel)) {
    show(FailurePanel, false);
    show(RevivePanel, true);
    enable(mapPnl, false);
    show(GameBtns, false);
    show(QuestPanel, false);
    TagPlayer(false);
    return;
  }
  show(RevivePanel, false);
  show(nativePnl, true);
  show(FailurePanel, true);
  // A revive video still playing is no longer wanted: its late report must not revive.
  if (ad == 1) ad = 0;
  setText(scoreOnFail, std::to_string(currentScore));
  setText(scoreOnSuccess, std::to_string(currentScore));
  // Stops Update from completing the quest once it is lost, even if the goals are met afterwards.
  Failed = true;
  store::increaseFunds(engine(), store::Coins, currentScore);
}

void QuestManager::WatchVideoForReviveAndReward(int val) {
  // 1 asks for a revive and 2 for a doubled reward. Set before the request goes out, because
  // videoWatched reads it when the report arrives. Without a bridge the request still stands, and
  // the event subscribed in OnEnable can answer it.
  ad = val;
  Ref<QuestManager> self = this;
  if (AndroidTool* bridge = AndroidTool::single())
    bridge->CallAdEvent(AndroidToolEnum::whosyourdaddy, [self] {
      if (self) self->videoWatched();
    });
}

void QuestManager::videoWatched() {
  // One video pays once: the bridge may report it several times and the ad-mediation SDK may
  // report it too, so the request is used up by the first report.
  int what = ad;
  ad = 0;
  // A report with no open request finds 0 and pays nothing.
  if (what == 2) startRoutine(DoubleReward());
  else if (what == 1) startRoutine(RevivePlayer());
}

Routine QuestManager::RevivePlayer() {
  StatusC* s = status.get();
  if (!s && Player) s = Player->getComponent<StatusC>();
  if (s) {
    // Both amounts are 40 percent rounded down: a maximum of 99 gives 39.
    int hp = int(std::floor(s->maxHealth * 0.4));
    int mp = int(std::floor(0.4 * s->maxMana));
    // Undoes the "Untagged" that QuestFail set through TagPlayer.
    if (Player) Player->tag = "Player";
    s->Heal(hp, mp);
    s->dead = false;
    if (Player)
      if (auto* anim = Player->getComponentInChildren<Animator>()) anim->SetTrigger("Revive");
  }
  for (const Ref<Button>& skill : {FireBallAttackBtn, EnergyBallAttackBtn}) {
    if (!skill) continue;
    // A skill whose picture is not full is made ready at once.
    if (auto* image = skill->gameObject()->getComponent<Image>(); image && image->fillAmount() < 1) {
      image->setFillAmount(1);
      skill->setInteractable(true);
    }
  }
  interactable(pauseBtn, true);
  show(RevivePanel, false);
  show(GameBtns, true);
  enable(mapPnl, true);
  co_await nextFrame();
}

Routine QuestManager::DoubleReward() {
  // This score was already paid when the quest ended, so paying it again doubles the total: 400
  // more coins, then 800 on the label. Paying after the doubling would give three times the score.
  store::increaseFunds(engine(), store::Coins, currentScore);
  currentScore *= 2;
  setText(scoreOnSuccess, std::to_string(currentScore));
  // Takes the button away so that the reward is not asked for again.
  if (DblRwrd) DblRwrd->gameObject()->setActive(false);
  co_await nextFrame();
}

// ---- tags and other controls -----------------------------------------------------------------

void QuestManager::TagPlayer(bool val) {
  if (val) {
    if (Player) Player->tag = "Player";
    return;
  }
  // Changing the tag does not clear a target an enemy already holds, so each one's followTarget is
  // reset as well. Tagging the player again does not restore those targets.
  if (Player) Player->tag = "Untagged";
  engine().findGameObjectsWithTag("Enemy", enemiesScratch_);
  for (GameObject* enemy : enemiesScratch_)
    if (auto* ai = enemy->getComponent<AIsetC>()) ai->followTarget.reset();
}

void QuestManager::GoToShop() {
  show(MainCanvas, false);
  show(IAPCanvas, true);
  enable(mapPnl, false);
  // The clock is not stopped for the shop, so the player is untagged to make enemies let go.
  if (Player && Player->activeInHierarchy()) TagPlayer(false);
}

void QuestManager::QuestPnlController() {
  if (!QuestPanel) return;
  // The open state lives in the animator itself, so each press flips whatever it holds now.
  if (auto* anim = QuestPanel->getComponent<Animator>()) anim->SetBool("Open", !anim->GetBool("Open"));
}

void QuestManager::saveData() {
  // Stored counting from 0 and under its own key. Start does not read it; it uses CurrentLevel,
  // which counts from 1.
  pref::set(engine().prefs(), pref::currentQuest, currentQuest);
  store::increaseFunds(engine(), store::Coins, currentScore);
}

}  // namespace sx
