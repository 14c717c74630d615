#pragma once
// The quest driver of a level scene: places the creature at the quest's start, types out the
// objective while a camera orbits, starts play, counts what the world reports, decides success,
// pays the reward in coins, offers a revive by video and leaves for the next screen.
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "game/combat/CameraObstacles.h"

namespace sx {

class Canvas;
class Text;
class Button;
class StatusC;

// A level set's quests, written next to their content, for a driver shared by every level
// scene: a driver that has no quests of its own takes these when it wakes.
class QuestList : public Behaviour {
public:
  std::vector<Ref<GameObject>> Quest;
  std::vector<std::string> QuestObjective;
  std::vector<Ref<Transform>> activePlayerAt;
  std::vector<int> EnemyKillInLevel;
  std::vector<int> ObjectsDestroyInLevel;
  std::vector<int> ScoreInLevel;

  static void describe(Describe<QuestList>& d);
};

class QuestManager : public Behaviour {
public:
  // One entry per quest; every per-quest list is indexed by currentQuest.
  std::vector<Ref<GameObject>> Quest;       // the quest's own content
  std::vector<std::string> QuestObjective;
  std::vector<Ref<Transform>> activePlayerAt;
  std::vector<int> EnemyKillInLevel;
  std::vector<int> ObjectsDestroyInLevel;
  std::vector<int> ScoreInLevel;            // 0: no score goal, score panel hidden

  Ref<GameObject> Player;
  Ref<Canvas> mapPnl;  // enabled and disabled as a component
  Ref<GameObject> InstructionPanel, QuestPanel, SuccessPanel, QuestEndPanel;
  Ref<GameObject> MainCanvas, IAPCanvas, pausePanel, RevivePanel, FailurePanel, nativePnl;
  Ref<GameObject> MainCam, OtherCam, GameBtns, ScorePanel;
  Ref<StatusC> status;
  Ref<Text> QuestDiscription, InstructionalDiscription, ScoreToAchieve, scoreOnSuccess, scoreOnFail, CurrentScore;
  Ref<Button> pauseBtn, resumeBtn, nextLevelBtn;
  Ref<Button> FireBallAttackBtn, EnergyBallAttackBtn;
  Ref<Button> DblRwrd;

  int currentQuest = 0;
  int enemyDead = 0;
  int objectDestroyed = 0;
  bool temp = false;         // completion detected, its routine runs
  bool isCompleted = false;  // the completion routine has passed its first wait
  bool Failed = false;       // the revive was refused: no completion can follow
  int currentScore = 0;      // after completion: the reward in coins
  int textureValue = 0;      // shop item index of the skin
  Ref<GameObject> obj;       // orbit target, tagged "LookAt"
  int ad = 0;                // what the pending rewarded video pays: 1 revive, 2 double reward

  // The driver of the loaded level scene.
  static inline Ref<QuestManager> ins;
  // The scene's quest driver: the one that woke last when it is of this engine and standing,
  // otherwise the first found. Spawned volumes and characters ask on every start, so the usual
  // answer costs no walk over the scene.
  static QuestManager* of(Engine& engine);
  // The player steers the creature: the level's buttons are up, the game runs, and no panel,
  // shop or advertisement covers it. The on-screen stick and the crosshair show only then.
  static bool playing(Engine& engine);

  static void describe(Describe<QuestManager>& d);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnEnable() override;

  // Controls.
  void StartGame();
  void NextQuest();
  void RetryQuest();
  void GotoHome();
  void Pause();
  void Resume();
  void QuestPnlController();
  void GoToShop();
  void WatchVideoForReviveAndReward(int val);
  void saveData();

  // Called by the player's death, and a second time to refuse the revive.
  void QuestFail();
  void TagPlayer(bool val);

  void QuestCompleted();
  void videoWatched();

  Routine loadQuest();
  Routine wait(float x);
  Routine waitForAnimation(float x);
  Routine pauseToResume();
  Routine DoubleReward();
  Routine RevivePlayer();

  int questCount() const { return int(Quest.size()); }

private:
  std::vector<GameObject*> enemiesScratch_;  // TagPlayer's list, kept between quests
  uint64_t leavesSeen_ = 0;  // times the player had left the app when last looked
  // Pauses when the player has left the app, and on a pad's Start (which also resumes).
  void followPlayer();
  bool canPause() const;
  // The orbit camera circles on `orbitAt_` and stands in front of what is in the way.
  CameraObstacles orbitObstacles_;
  Vector3 orbitAt_;
  bool orbitPlaced_ = false;
  float orbitDistance_ = -1;
  // Logs each per-quest list shorter than Quest.
  void checkQuestLists();
  // Every goal of the quest is set; a quest without them never completes.
  bool goalsAssigned(int quest) const;
  void placeOrbitCamera();
  void interstitial(int slot);
  void disposeNativeAd();
  template <class T>
  static T entry(const std::vector<T>& list, int i, T fallback = T{}) {
    return i >= 0 && i < int(list.size()) ? list[size_t(i)] : fallback;
  }
};

}  // namespace sx
