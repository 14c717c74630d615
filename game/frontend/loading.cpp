/*
 * Holds the loading screen for a second, then opens the level scene named in the preferences, or
 * the fallback. Start launches the openLevel routine, which gets a usable name from levelScene and
 * warns when the stored one was turned down. Update moves the bar on its own, and the load never
 * waits for it.
 */
#include "game/frontend/loading.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/ui/Graphic.h"
#include "game/play/PrefKeys.h"

namespace sx {
SX_COMPONENT(loading);
SX_COMPONENT(loadingPanl);

std::string loading::levelScene() const {
  Engine& e = engine();
  const auto& list = e.buildList();
  std::string stored = pref::get(e.prefs(), pref::sceneIndex);
  // A saved name of another scene of the build (the loading screen itself) would open it for
  // ever: only a level scene is opened.
  if (pref::isLevelScene(stored) && std::find(list.begin(), list.end(), stored) != list.end()) return stored;
  return fallbackScene;
}

void loading::Start() { startRoutine(openLevel()); }

Routine loading::openLevel() {
  co_await seconds(1);
  // Read after the wait, so a choice stored during that second still counts.
  std::string scene = levelScene();
  std::string stored = pref::get(engine().prefs(), pref::sceneIndex);
  // levelScene returns an accepted name unchanged, so a difference means the fallback is in use.
  if (scene != stored) {
    const auto& list = engine().buildList();
    std::string why = stored.empty() ? std::string("no level set chosen")
                      : std::find(list.begin(), list.end(), stored) == list.end()
                          ? "\"sceneIndex\" names no scene of the build: \"" + stored + "\""
                          : "\"sceneIndex\" names a scene that is no level: \"" + stored + "\"";
    engine().log().warning(why + "; opening \"" + scene + "\"", gameObject()->path());
  }
  engine().loadScene(scene);
}

void loading::Update() {
  Image* bar = LoadingBar.get();
  // The step is per frame, not per second: from 0 the bar climbs by tenths and stops near 0.9.
  if (bar && bar->fillAmount() <= 0.9f) bar->setFillAmount(bar->fillAmount() + 0.1f);
}

void loading::showTips() {
  if (Tips.empty()) {
    engine().log().warning("Please assign at least one loading tip", gameObject()->logPath());
    return;
  }
  int i = engine().random().range(0, int(Tips.size()));
  if (Text* t = tipsTextField.get()) t->text = Tips[size_t(i)];
}

void loadingPanl::Start() { engine().destroy(gameObject(), 7); }

}  // namespace sx
