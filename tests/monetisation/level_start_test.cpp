// The city's level selection with publisher advertising on and off: the screen asks for an
// interstitial when it opens, and a level button goes through the chest box or straight on.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Controls.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/UISystem.h"
#include "game/monetisation/AndroidTool.h"
#include "game/monetisation/CheckTouch.h"
#include "game/play/LevelManger.h"
#include "platform/AdMediation.h"
#include "platform/AndroidActivity.h"

namespace sx {
namespace {

constexpr float frame = 1.0f / 60.0f;

TEST(LevelStart, TheChestBoxStandsBetweenALevelButtonAndTheLevelOnlyWhileTheBridgeIsOn) {
  for (bool shielded : {true, false}) {
    SCOPED_TRACE(shielded ? "suppressed" : "publisher advertising on");
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    Engine engine(c);
    engine.addModule<UISystem>(engine);
    AdOverlay::of(engine).enabled = false;
    // Set before the scene loads, because the selection screen asks for its interstitial as it
    // opens.
    AndroidTool::single()->ShieldAddress = shielded;
    std::string err;
    ASSERT_TRUE(engine.loadSceneNow("LevelSelection-city", &err)) << err;
    // 66 frames are 1.1 s, enough for the interstitial's delay of one second to run out.
    for (int i = 0; i < 66; ++i) engine.step(frame);
    auto& android = AndroidActivity::of(engine);
    EXPECT_EQ(android.count("ChaPing"), shielded ? 0 : 1) << "the selection's interstitial";

    Levels* first = nullptr;
    for (Levels* l : engine.findObjectsOfType<Levels>())
      if (l->gameObject()->name == "1") first = l;
    ASSERT_NE(first, nullptr);
    first->Play();
    // When suppressed, Play stores the level within the call; otherwise the entry stays absent
    // until the chest box opens.
    EXPECT_EQ(engine.prefs().has("CurrentLevel"), shielded) << "suppressed: at once";
    CheckTouch* box = CheckTouch::Instance.get();
    // Instance is static and may refer to a box of another engine, so the box counts only if it
    // belongs to this one and is active.
    bool boxUp = box && &box->engine() == &engine && box->gameObject()->activeInHierarchy();
    EXPECT_EQ(boxUp, !shielded);
    if (!shielded) {
      engine.step(frame);
      // The box needs several taps. The loop stops as soon as isGet is set and gives up after ten,
      // and each tap must hit the chest.
      for (int i = 0; i < 10 && !box->isGet; ++i) ASSERT_TRUE(UISystem::of(engine).clickPath("ChestTouch/Panel/Chest"));
      EXPECT_EQ(engine.prefs().getInt("CurrentLevel"), 1) << "the continuation ran when it opened";
    }
    // The scene change takes effect in a step, and both routes end in Loading.
    engine.step(frame);
    EXPECT_EQ(engine.activeSceneName(), "Loading");
  }
}

}  // namespace
}  // namespace sx
