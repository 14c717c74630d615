/*
 * Builds the level buttons, keeps the unlocks and stars in memory and in the preferences, and
 * starts the chosen level. A manager settles which instance is shared, creates its buttons and
 * then loads or rebuilds the record; each button later reads the shared manager by the number in
 * its object name. Starting a level stores that number, which a completion reads back to know what
 * to record. Levels count from 1 while the vectors count from 0, so level n sits at n - 1.
 */
#include "game/play/LevelManger.h"

#include <charconv>

#include "engine/core/Engine.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "game/monetisation/GameAdManager.h"
#include "game/monetisation/PurchaseStore.h"
#include "game/play/PrefKeys.h"
#include "platform/AdMediation.h"

namespace sx {
SX_COMPONENT(LevelManger);
SX_COMPONENT(Levels);

namespace {
void interstitialUnlessBought(Engine& e, int slot) {
  AdMediation& ads = AdMediation::of(e);
  if (ads.isInterstitialAvailable(slot) && !store::isPurchased(e, store::NoAds)) ads.showInterstitial(slot);
}
}  // namespace

// The shared manager is settled first because the buttons look it up through ins. They read the
// record in their own Start, not while being built, so it can be filled last.
void LevelManger::Awake() {
  MakeSingleton();
  if (zigzag) InitializeLevel();
  if (icons) InitializeIcon();
  InitializVariables();
}

void LevelManger::Start() { GameAdManager::NewScene(); }

void LevelManger::MakeSingleton() {
  LevelManger* shared = ins.get();
  // A shared manager belonging to another engine fails both tests and is simply replaced, without
  // being destroyed from here.
  if (shared && shared != this && &shared->engine() == &engine() && shared->fileName != fileName) {
    // Another level set (its own record): its buttons and its levels' results belong to this
    // manager, so it takes over; the other set's record stays saved for its next visit.
    engine().destroy(shared->gameObject());
    shared = nullptr;
  }
  if (shared && shared != this && &shared->engine() == &engine()) {
    // This scene's manager still builds its buttons and reads the record; it goes at the end
    // of the frame.
    engine().destroy(gameObject());
    return;
  }
  ins = this;
  engine().dontDestroyOnLoad(gameObject());
}

void LevelManger::buildButton(int level, Transform* parent, float scale) {
  GameObject* b = engine().instantiate(*IconPrefab.get(), parent);
  b->transform()->setLocalScale(Vector3(scale, scale, scale));
  // The name is the button's only link to its level: Levels::level() parses it back into the
  // number.
  b->name = std::to_string(level);
}

void LevelManger::InitializeLevel() {
  if (!IconPrefab) {
    engine().log().warning("Please assign the level button (IconPrefab)", gameObject()->logPath());
    return;
  }
  // Levels 1, 3, 5 go to parentFirst and 2, 4, 6 to parentSecond.
  for (int i = 1; i <= TotalLevels; ++i) buildButton(i, i % 2 == 1 ? parentFirst.get() : parentSecond.get(), 0.7f);
}

void LevelManger::InitializeIcon() {
  if (!IconPrefab) {
    engine().log().warning("Please assign the level button (IconPrefab)", gameObject()->logPath());
    return;
  }
  for (int i = 1; i <= TotalLevels; ++i) buildButton(i, parentFirst.get(), 1.0f);
}

// Replaces only data, and leaves it untouched on failure; Stars, Levels and the other working
// numbers are copied from it by InitializVariables.
bool LevelManger::Load() {
  std::optional<LevelData> record = LevelData::load(engine().prefs(), fileName);
  if (!record) return false;
  data = std::move(*record);
  return true;
}

void LevelManger::Save() {
  data = LevelData(Stars, highScore, Levels, IsGameStartedFirstTime);
  data.save(engine().prefs(), fileName);
}

void LevelManger::freshProgress(bool firstTimeFlag) {
  // A negative TotalLevels would turn into a huge size_t, so it counts as 0. For 3 levels the
  // result is stars 0, 0, 0 and unlocks true, false, false.
  int n = std::max(TotalLevels, 0);
  Stars.assign(size_t(n), 0);
  highScore = 0;
  IsGameStartedFirstTime = firstTimeFlag;
  Levels.assign(size_t(n), false);
  if (n > 0) Levels[0] = true;
}

void LevelManger::InitializVariables() {
  bool loaded = Load();
  // A missing or unreadable record counts as a first start. The rebuilt record is saved with the
  // flag false, so the next start keeps it; Reset saves true to ask for one more rebuild.
  IsGameStartedFirstTime = loaded ? data.IsGameStartedFirstTime : true;
  if (IsGameStartedFirstTime) {
    freshProgress(false);
    Save();
    Load();
  } else {
    Stars = data.Stars;
    highScore = data.highScore;
    Levels = data.Levels;
    IsGameStartedFirstTime = data.IsGameStartedFirstTime;
    // A record saved for fewer levels (an older layout, a damaged save) grows to this set's
    // size, keeping what it holds; level 1 is always open.
    size_t n = size_t(std::max(TotalLevels, 0));
    // With 10 levels and a record of 8, levels 9 and 10 are added locked and without stars. A
    // record longer than the set is not cut.
    if (Stars.size() < n || Levels.size() < n || (!Levels.empty() && !Levels[0])) {
      engine().log().warning("the level record \"" + fileName + "\" holds " + std::to_string(Levels.size()) + " levels and " +
                                 std::to_string(Stars.size()) + " stars for " + std::to_string(n) + " levels; completing it",
                             gameObject()->path());
      if (Stars.size() < n) Stars.resize(n, 0);
      if (Levels.size() < n) Levels.resize(n, false);
      if (!Levels.empty()) Levels[0] = true;
      Save();
    }
  }
  // Must follow the loading and completing above, as it reads the final Levels.
  computeCurrentLevel();
}

// The last unlocked entry wins even across gaps: true, false, true gives 3. With nothing unlocked
// the result is 1.
void LevelManger::computeCurrentLevel() {
  currentLevel = 1;
  for (size_t i = 0; i < Levels.size(); ++i)
    if (Levels[i]) currentLevel = int(i) + 1;
}

bool LevelManger::unlocked(int level) const { return level >= 1 && level <= int(Levels.size()) && Levels[size_t(level - 1)]; }

int LevelManger::starsOf(int level) const { return level >= 1 && level <= int(Stars.size()) ? Stars[size_t(level - 1)] : 0; }

// c is the completed level counted from 1, so index c is already the next level: c = 3 unlocks
// level 4 at Levels[3] and sets level 3's stars at Stars[2]. Completing the last level sets its
// stars and unlocks nothing.
void LevelManger::record(int c, int star) {
  // The record may be shorter than TotalLevels only if it was never completed; nothing is
  // written past its end.
  if (c >= 0 && c < TotalLevels && c < int(Levels.size())) Levels[size_t(c)] = true;
  if (c >= 1 && c <= TotalLevels && c <= int(Stars.size())) Stars[size_t(c - 1)] = star;
  Save();
  engine().loadScene(engine().activeSceneName());
}

// Levels::Play stored the number under this key when the level was started.
void LevelManger::LevelCompleted(int star) { record(pref::get(engine().prefs(), pref::Complete), star); }

void LevelManger::Completed(int star) {
  engine().log().info(std::to_string(currentLevel), gameObject()->logPath());
  record(currentLevel, star);
}

void LevelManger::Reset() {
  // The true flag goes into the saved record, while the shared manager carries on with the fresh
  // numbers in memory.
  freshProgress(true);
  computeCurrentLevel();
  Save();
  engine().loadScene(engine().activeSceneName());
}

void LevelManger::MainMenu() {
  engine().loadScene("MainMenu");
  interstitialUnlessBought(engine(), 1);
}

// ---- the level button ------------------------------------------------------------------------

std::optional<int> Levels::level() const {
  const std::string& name = gameObject()->name;
  int n = 0;
  // The whole name must be digits: "12a" stops before the a and is refused, as is a number too
  // large for int. "-3" parses but fails the range test below.
  auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), n);
  if (ec != std::errc() || end != name.data() + name.size() || name.empty()) {
    engine().log().warning("level button \"" + name + "\": the name is not a level number", gameObject()->logPath());
    return std::nullopt;
  }
  LevelManger* m = LevelManger::ins.get();
  // Without a manager the total is 0, so every number is refused.
  int total = m ? m->TotalLevels : 0;
  if (n < 1 || n > total) {
    engine().log().warning("level button \"" + name + "\": not a level of this set (1 to " + std::to_string(total) + ")",
                           gameObject()->path());
    return std::nullopt;
  }
  return n;
}

void Levels::Start() {
  engine().time().setTimeScale(1);
  LevelManger* m = LevelManger::ins.get();
  if (!m) {
    engine().log().warning("level button without a level manager", gameObject()->logPath());
    return;
  }
  if (m->zigzag) InitializeLevel();
  if (m->icons) InitializeIcons();
}

// Apart from hiding the lock, this only switches things on; a locked button keeps the look its
// layout gave it, so the layout must start in the locked state.
void Levels::show(LevelManger& m, int n) {
  int k = m.starsOf(n);
  Unlock = m.unlocked(n);
  if (Unlock) {
    if (LockIcon) LockIcon->setActive(false);
    if (Button* b = btn.get()) b->interactable = true;
    if (Text* t = LevelNo.get()) t->gameObject()->setActive(true);
  }
  if (m.currentLevel == n && CurrentLevel) CurrentLevel->setActive(true);
  // The loop stops at the star objects present: 3 stars on a button with 2 objects light both.
  if (m.currentLevel >= n && k >= 1)
    for (int i = 0; i < k && i < int(Stars.size()); ++i)
      if (GameObject* s = Stars[size_t(i)].get()) s->setActive(true);
}

void Levels::InitializeLevel() {
  if (Text* t = LevelNo.get()) t->text = gameObject()->name;
  LevelManger* m = LevelManger::ins.get();
  std::optional<int> n = level();
  if (!m || !n) return;
  show(*m, *n);
}

void Levels::InitializeIcons() {
  if (Text* t = LevelNo.get()) t->text = gameObject()->name;
  LevelManger* m = LevelManger::ins.get();
  std::optional<int> n = level();
  if (!m || !n) return;
  // level() has ensured n is at least 1, so the index cannot go below 0. With 5 pictures, level 6
  // logs a warning but still shows its lock and stars.
  if (*n - 1 < int(m->icon.size())) {
    if (Button* b = btn.get())
      if (Image* img = b->getComponent<Image>()) img->setSprite(m->icon[size_t(*n - 1)]);
  } else {
    engine().log().warning("Please assign the picture of level " + std::to_string(*n), gameObject()->logPath());
  }
  show(*m, *n);
}

void Levels::Play() {
  std::optional<int> n = level();
  if (!n) return;
  // The callback holds a Ref and a copy of the number, not this, because the button may be gone by
  // the time it runs; it then does nothing.
  Ref<Levels> self = this;
  int chosen = *n;
  GameAdManager::StartGame([self, chosen] {
    Levels* me = self.get();
    if (!me) return;
    Engine& e = me->engine();
    pref::set(e.prefs(), pref::CurrentLevel, chosen);
    pref::set(e.prefs(), pref::Complete, chosen);
    e.loadScene("Loading");
    interstitialUnlessBought(e, 4);
  });
}

}  // namespace sx
