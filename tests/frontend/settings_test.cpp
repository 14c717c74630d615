// The settings panel of the main menu: every setting applied at once and kept for the next
// launch, and saved values the game cannot use read as their defaults.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/prefs/Prefs.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"
#include "game/frontend/GameSettings.h"
#include "game/frontend/PlayerSettings.h"
#include "platform/TouchControls.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

// Makes an empty folder under the system's temporary directory. The process id in the name keeps
// two test runs at the same time apart, and anything left under the same name is deleted first.
// Calling it again with the same tag therefore wipes what was saved there, so a test that launches
// twice asks once and reuses the path.
std::filesystem::path freshData(const std::string& tag) {
  auto d = std::filesystem::temp_directory_path() / ("stomrax-settings-" + std::to_string(::getpid()) + "-" + tag);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// One launch of the real main menu on a data folder, with the window's controls.
struct Launch {
  // The controls are installed before the settings are applied, because apply() has to reach them:
  // a later launch expects them already mirrored with nothing clicked. The five frames let the
  // menu start before a test touches it.
  explicit Launch(const std::filesystem::path& data) {
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    c.dataDir = data;
    engine = std::make_unique<Engine>(c);
    UISystem::of(*engine);
    installControls(*engine, {1280, 720});
    PlayerSettings::of(*engine).apply();
    std::string err;
    // ADD_FAILURE records the failure without returning, which is what a constructor needs, since
    // the fatal assertions of gtest cannot be used in one.
    if (!engine->loadSceneNow("MainMenu", &err)) ADD_FAILURE() << err;
    step(5);
  }
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) engine->step(1.0f / 60);
  }
  // Runs a frame after each click, so repeated presses arrive as separate ones. A path that cannot
  // be clicked fails the test and is named in the message.
  void click(const std::string& path, int times = 1) {
    for (int i = 0; i < times; ++i) {
      EXPECT_TRUE(UISystem::of(*engine).clickPath(path)) << path;
      step();
    }
  }
  // The path must name an object that has a Text, because both lookups are used at once.
  std::string text(const std::string& path) { return objectAt(*engine, path)->getComponent<Text>()->text; }
  const SettingsValues& values() { return PlayerSettings::of(*engine).values(); }
  std::unique_ptr<Engine> engine;
};

TEST(Settings, EachSettingIsAppliedAtOnceAndKeptForTheNextLaunch) {
  auto data = freshData("kept");
  {
    // The inner block ends the first launch before the second opens the same folder, so nothing
    // but the saved data can pass between them.
    Launch l(data);
    l.click("Canvas/Daily/Panel/Close");
    l.click("Canvas/Main/Settings");
    ASSERT_TRUE(objectAt(*l.engine, "Canvas/Settings")->activeInHierarchy());
    EXPECT_EQ(l.text("Canvas/Settings/Panel/MusicValue"), "100%");

    l.click("Canvas/Settings/Panel/MusicDown", 3);
    l.click("Canvas/Settings/Panel/EffectsDown", 12);  // stops at 0
    l.click("Canvas/Settings/Panel/ControlsUp", 2);
    l.click("Canvas/Settings/Panel/Hand");
    l.click("Canvas/Settings/Panel/Graphics");
    AudioSystem& audio = AudioSystem::of(*l.engine);
    // Compared with a tolerance because 0.7 has no exact binary form. 1.25 has one, so the control
    // size below can be compared exactly.
    EXPECT_NEAR(audio.musicVolume(), 0.7f, 1e-5);
    EXPECT_EQ(audio.effectsVolume(), 0);
    TouchControls* touch = l.engine->module<TouchControls>();
    EXPECT_EQ(touch->controlScale, 1.25f);
    EXPECT_TRUE(touch->mirrored);
    EXPECT_LT(touch->stick().base.x, 1280) ;
    EXPECT_GT(touch->stick().base.x, 640) << "the left hand's stick waits on the right";
    EXPECT_LT(touch->buttonRect(0).x, 640) << "and its buttons on the left";
    // 180 units at 1.25 make 225.
    EXPECT_EQ(touch->buttonRect(0).width, 180 * 1.25f);
    EXPECT_EQ(l.values().graphics, GraphicsQuality::Low);
    EXPECT_EQ(l.text("Canvas/Settings/Panel/MusicValue"), "70%");
    EXPECT_EQ(l.text("Canvas/Settings/Panel/EffectsValue"), "0%");
    EXPECT_EQ(l.text("Canvas/Settings/Panel/ControlsValue"), "125%");
    EXPECT_EQ(l.text("Canvas/Settings/Panel/Hand/Label"), "Left");
    EXPECT_EQ(l.text("Canvas/Settings/Panel/Graphics/Label"), "Low");
    l.click("Canvas/Settings/Panel/Close");
    EXPECT_FALSE(objectAt(*l.engine, "Canvas/Settings")->activeInHierarchy());
  }
  Launch next(data);
  // Nothing has been clicked in this launch, so these values can only come from the folder.
  EXPECT_NEAR(next.values().music, 0.7f, 1e-5);
  EXPECT_EQ(next.values().effects, 0);
  EXPECT_EQ(next.values().controlSize, 1.25f);
  EXPECT_TRUE(next.values().leftHanded);
  EXPECT_EQ(next.values().graphics, GraphicsQuality::Low);
  // The stored number is not enough: the audio system and the touch controls must have received it
  // too.
  EXPECT_NEAR(AudioSystem::of(*next.engine).musicVolume(), 0.7f, 1e-5);
  EXPECT_TRUE(next.engine->module<TouchControls>()->mirrored);
  next.click("Canvas/Main/Settings");
  EXPECT_EQ(next.text("Canvas/Settings/Panel/ControlsValue"), "125%");
  std::filesystem::remove_all(data);
}

TEST(Settings, ASavedValueTheGameCannotUseReadsAsItsDefaultWithALogLine) {
  // One unusable value per case: text for a number, a number outside its range, a number of the
  // wrong type, or an unknown name. The key is also what the log line has to contain.
  struct Case {
    const char* key;
    std::function<void(Prefs&)> save;
  } cases[] = {
      {"Settings.Music", [](Prefs& p) { p.setString("Settings.Music", "loud"); }},
      {"Settings.Music", [](Prefs& p) { p.setFloat("Settings.Music", 7); }},
      {"Settings.Effects", [](Prefs& p) { p.setFloat("Settings.Effects", -0.5f); }},
      {"Settings.ControlSize", [](Prefs& p) { p.setFloat("Settings.ControlSize", 40); }},
      {"Settings.ControlSize", [](Prefs& p) { p.setInt("Settings.ControlSize", 1); }},
      {"Settings.LeftHanded", [](Prefs& p) { p.setInt("Settings.LeftHanded", 5); }},
      {"Settings.LeftHanded", [](Prefs& p) { p.setString("Settings.LeftHanded", "yes"); }},
      {"Settings.Graphics", [](Prefs& p) { p.setString("Settings.Graphics", "ultra"); }},
      {"Settings.Graphics", [](Prefs& p) { p.setInt("Settings.Graphics", 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The tag is the same for every case, which works because freshData empties the folder and no
    // earlier bad value remains.
    auto data = freshData("hostile");
    {
      // The log is declared first so that it outlives the Prefs built on it. Both are gone before
      // the launch reads the folder.
      Log log;
      Prefs p(log);
      ASSERT_TRUE(p.open(data));
      c.save(p);
    }
    Launch l(data);
    // All five values are compared each time, so one bad entry must not disturb its neighbours.
    const SettingsValues defaults;
    EXPECT_EQ(l.values().music, defaults.music);
    EXPECT_EQ(l.values().effects, defaults.effects);
    EXPECT_EQ(l.values().controlSize, defaults.controlSize);
    EXPECT_EQ(l.values().leftHanded, defaults.leftHanded);
    EXPECT_EQ(l.values().graphics, defaults.graphics);
    bool logged = false;
    for (const auto& line : l.engine->log().lines()) logged = logged || line.text.find(std::string(c.key) + ": the saved value cannot be used") != std::string::npos;
    EXPECT_TRUE(logged);
    // The engine goes before the folder it works in.
    l.engine.reset();
    std::filesystem::remove_all(data);
  }
}

TEST(Settings, ALayoutOfControlsGrowsInPlaceAndChangesSides) {
  Engine engine;
  UISystem& ui = UISystem::of(engine);
  GameObject* canvas = engine.createObject("Canvas");
  canvas->addComponent<RectTransform>();
  canvas->addComponent<Canvas>();
  GameObject* attack = engine.createObject("Attack", canvas->transform());
  auto* rt = attack->addComponent<RectTransform>();
  // With both anchors on one point, sizeDelta is the size itself. The centre lies 130 in from the
  // right edge, so the left edge is at 1280 - 130 - 90 = 1060.
  rt->anchorMin = rt->anchorMax = {1, 0};  // bottom right
  rt->anchoredPosition = {-130, 130};
  rt->sizeDelta = {180, 180};
  GameObject* bar = engine.createObject("Health", canvas->transform());
  auto* side = bar->addComponent<RectTransform>();
  side->anchorMin = side->anchorMax = side->pivot = {0, 1};  // top left
  side->anchoredPosition = {20, -20};
  side->sizeDelta = {320, 30};
  // Entries in controls are resized and mirrored, while those in sides are only mirrored.
  auto* layout = canvas->addComponent<ControlLayout>();
  layout->controls = {Ref<RectTransform>(rt)};
  layout->sides = {Ref<RectTransform>(side)};
  engine.step(1.0f / 60);
  Rect before = rt->worldRect();
  EXPECT_EQ(before.x, 1280 - 130 - 90);

  // No frame runs between the setter and the measurement, so the layout must change within the
  // call. 180 * 1.5 = 270 about the centre at 1150 puts the left edge at 1015.
  PlayerSettings::of(engine).setControlSize(1.5f);
  Rect big = rt->worldRect();
  EXPECT_EQ(big.width, 270);
  EXPECT_EQ(big.x + big.width / 2, 1280 - 130) << "it grows about its centre";
  EXPECT_EQ(big.y + big.height / 2, 130);

  PlayerSettings::of(engine).setLeftHanded(true);
  Rect left = rt->worldRect();
  EXPECT_EQ(left.x + left.width / 2, 130) << "the same place from the left edge";
  EXPECT_EQ(left.width, 270);
  Rect sideRect = side->worldRect();
  // The bar's 20 unit gap moves to the right edge: it now spans 940 to 1260.
  EXPECT_EQ(sideRect.x, 1280 - 20 - 320) << "the bar makes room on the other side, at its own size";
  EXPECT_EQ(sideRect.width, 320);
  PlayerSettings::of(engine).setLeftHanded(false);
  PlayerSettings::of(engine).setControlSize(1);
  // The exact starting place must come back, so resizing and mirroring may not pile up on earlier
  // results.
  EXPECT_EQ(rt->worldRect().x, before.x);
  (void)ui;
}

}  // namespace
}  // namespace sx::test
