/*
 * Holds the launch until consent is stored. Awake calls Accept itself when the stored flag is 1;
 * otherwise Accept waits to be called from outside. Accept hides the dialog, schedules Next and
 * stores the flag, and Next loads the following scene.
 */
#include "game/frontend/YinSi.h"

#include "engine/core/Engine.h"
#include "game/play/PrefKeys.h"

namespace sx {
SX_COMPONENT(YinSi);

namespace {
constexpr std::string_view kAdManager1 = "AdManager1";
}

void YinSi::initAdManager1() {
  // Reached by name: the publisher's layer may be left out of a build, and the screens must
  // still lead on without it.
  Engine& e = engine();
  const TypeInfo* type = TypeInfo::byName(kAdManager1);
  if (!type) {
    // Static, because Awake and Start both come through here and the notice should appear once per
    // run.
    static bool told = false;
    if (!told) e.log().info("YinSi: no AdManager1 in this build; no timed publisher interstitials");
    told = true;
    return;
  }
  GameObject* go = nullptr;
  // An existing root object of this name is reused, so that a second one is not added; InitData is
  // sent to it either way.
  for (GameObject* root : e.rootObjects())
    if (root->name == kAdManager1) go = root;
  if (!go) {
    go = e.createObject(std::string(kAdManager1));
    go->addComponent(*type);
    e.dontDestroyOnLoad(go);
  }
  go->sendMessage("InitData");
}

void YinSi::Awake() {
  initAdManager1();
  if (pref::get(engine().prefs(), pref::YinSi) == 1) Accept();
}

void YinSi::Start() {
  initAdManager1();
  engine().time().setTimeScale(1);
}

void YinSi::Accept() {
  if (Transform* dialog = transform()->getChild(1)) dialog->gameObject()->setActive(false);
  else engine().log().warning("Please assign the consent dialog as the second child", gameObject()->logPath());
  invoke("Next", 2);
  pref::set(engine().prefs(), pref::YinSi, 1);
}

void YinSi::Next() { engine().loadScene(1); }

}  // namespace sx
