// The player leaving the app and coming back, and a pad playing a level, through the events a
// window polls.
#include <gtest/gtest.h>

#include <SDL_events.h>

#include <algorithm>

#include "controls/ControlsRig.h"
#include "engine/audio/AudioListener.h"
#include "engine/input/SdlInput.h"
#include "game/combat/AttackTriggerC.h"
#include "platform/AppLife.h"
#include "platform/TouchControls.h"
#include "play/LevelHarness.h"

namespace sx::test {
namespace {

// Builds SDL events by hand, feeds them to SdlInput and checks how the level and the main menu
// react when the app is left, regained or played with a pad. WindowLevel and WindowMenu each
// install the window's controls on an engine and then fetch its SdlInput module. Their frame()
// hands over the events first and steps once after, so a check right behind it sees the result of
// that same frame. Saved state lives in a fresh folder for each level or menu.
SDL_Event appEvent(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// The value is SDL's signed 16-bit range, where 32767 is a full push; anything beyond it would
// wrap in the cast. The pad is the joystick instance id.
SDL_Event padAxis(SDL_GameControllerAxis axis, int value, SDL_JoystickID pad = 0) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.which = pad;
  e.caxis.axis = Uint8(axis);
  e.caxis.value = Sint16(value);
  return e;
}

SDL_Event padButton(SDL_GameControllerButton b, bool down, SDL_JoystickID pad = 0) {
  SDL_Event e{};
  e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
  e.cbutton.which = pad;
  e.cbutton.button = Uint8(b);
  e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  return e;
}

// The test level with the window's controls, as a window run has them.
struct WindowLevel {
  // lv is built before this body runs, so the engine and its scene exist when the controls go in;
  // sdl is fetched only after that, and one step lets the controls settle.
  explicit WindowLevel(LevelOptions o = {}) : lv(o) {
    installControls(*lv.engine, {1280, 720});
    sdl = lv.engine->module<SdlInput>();
    lv.step();
  }
  void frame(std::initializer_list<SDL_Event> events = {}) {
    for (const SDL_Event& e : events) sdl->handle(e);
    lv.step();
  }
  Level lv;
  SdlInput* sdl = nullptr;
};

// Each way of leaving gets its own level, because the pause panel stays up after coming back and
// would make the next case pass by itself.
TEST(AppLife, LeavingALevelPausesItAndMutesComingBackKeepsThePanelUp) {
  struct Case {
    const char* what;
    SDL_Event leave, back;
  } cases[] = {
      {"focus", windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
      {"minimised", windowEvent(SDL_WINDOWEVENT_MINIMIZED), windowEvent(SDL_WINDOWEVENT_RESTORED)},
      {"background", appEvent(SDL_APP_WILLENTERBACKGROUND), appEvent(SDL_APP_DIDENTERFOREGROUND)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WindowLevel w;
    w.lv.startPlaying();
    w.lv.simulate(1.5);  // the start button's own wait
    // Makes sure the level can be paused by now, so that a missing panel below can't be blamed on
    // leaving too early.
    ASSERT_TRUE(w.lv.qm->pauseBtn->interactable);
    // Nothing in the test saves this, so finding it on disk later shows that leaving wrote the
    // prefs.
    w.lv.prefs().setInt("Probe", 7);
    w.frame({c.leave});
    EXPECT_TRUE(on(w.lv.qm->pausePanel)) << "the fight stops while nobody watches";
    EXPECT_TRUE(AudioListener::pause(*w.lv.engine));
    EXPECT_TRUE(AppLife::of(*w.lv.engine).away());
    {
      // A second Prefs on the same folder while the engine still runs: it sees only what has
      // reached the disk, with no help from a shutdown.
      Prefs saved(w.lv.engine->log());  // what a killed process leaves behind
      ASSERT_TRUE(saved.open(w.lv.dataDir));
      EXPECT_EQ(saved.getInt("Probe"), 7);
    }
    w.lv.simulate(3);
    EXPECT_EQ(w.lv.engine->time().timeScale(), 0);
    w.frame({c.back});
    w.lv.simulate(2);
    EXPECT_TRUE(on(w.lv.qm->pausePanel)) << "the player resumes, not the window";
    EXPECT_EQ(w.lv.engine->time().timeScale(), 0);
    // Sound and game come back separately: the mute ends with the return, while the time scale
    // waits for the player.
    EXPECT_FALSE(AudioListener::pause(*w.lv.engine));
  }
}

TEST(AppLife, LeavingBeforeTheQuestStartsOrWhilePausedChangesNothingButTheSound) {
  WindowLevel w;
  w.frame({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
  EXPECT_FALSE(on(w.lv.qm->pausePanel)) << "nothing to pause before Start";
  EXPECT_TRUE(AudioListener::pause(*w.lv.engine));
  w.frame({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_FALSE(AudioListener::pause(*w.lv.engine));

  // A sound the game paused itself stays paused after a trip away.
  AudioListener::setPause(*w.lv.engine, true);
  // The pause was set before leaving, so coming back has to restore the earlier state instead of
  // simply switching the sound on.
  w.frame({windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)});
  w.frame({windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)});
  EXPECT_TRUE(AudioListener::pause(*w.lv.engine));
}

TEST(Gamepad, ThePadWalksTheCreatureBitesCastsAndPauses) {
  LevelOptions city;
  city.scene = "STOMRAX";
  WindowLevel w(city);
  w.lv.startPlaying();
  w.lv.simulate(1.5);
  Transform* player = w.lv.object("Player")->transform();
  Vector3 from = player->position();
  // SDL's vertical axis grows downwards, so -32767 has to come out as +1 on "Vertical".
  w.frame({padAxis(SDL_CONTROLLER_AXIS_LEFTY, -32767)});  // pushed away from the player: forward
  EXPECT_NEAR(w.lv.engine->input().getAxis("Vertical"), 1, 1e-4);
  w.lv.simulate(1);
  EXPECT_GT((player->position() - from).magnitude(), 2) << "the stick walks the creature";
  // 2000 of 32767 is about 0.06, which must read as exactly 0 so that a stick at rest doesn't make
  // the creature creep.
  w.frame({padAxis(SDL_CONTROLLER_AXIS_LEFTY, 2000)});  // inside the dead zone
  EXPECT_EQ(w.lv.engine->input().getAxis("Vertical"), 0);

  auto* attacks = w.lv.object("Player")->getComponent<AttackTriggerC>();
  ASSERT_NE(attacks, nullptr);
  w.lv.simulate(1);
  w.frame({padButton(SDL_CONTROLLER_BUTTON_X, true)});
  EXPECT_EQ(attacks->conCombo, 1) << "X bites";
  w.frame({padButton(SDL_CONTROLLER_BUTTON_X, false)});
  w.lv.simulate(1);
  w.frame({padButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true)});
  // Skills count from 0, so 1 is the second.
  EXPECT_EQ(attacks->skillEquip, 1) << "the right shoulder takes the second skill";
  w.frame({padButton(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false)});

  // Pulling the pad out while a button is held lets go of it and nothing else.
  w.lv.engine->input().setAxis("Horizontal", 0.5f);
  w.frame({padButton(SDL_CONTROLLER_BUTTON_A, true)});
  EXPECT_TRUE(w.lv.engine->input().getButton("Jump"));
  SDL_Event gone{};
  gone.type = SDL_CONTROLLERDEVICEREMOVED;
  // The same id that padButton uses by default, so this is the pad holding A. No button-up event
  // follows; the removal itself has to release Jump.
  gone.cdevice.which = 0;
  w.frame({gone});
  EXPECT_FALSE(w.lv.engine->input().getButton("Jump"));
  EXPECT_FALSE(on(w.lv.qm->pausePanel));

  // Comes from pad 1, since pad 0 has just been removed.
  w.frame({padButton(SDL_CONTROLLER_BUTTON_START, true, 1)});
  EXPECT_TRUE(on(w.lv.qm->pausePanel)) << "Start pauses";
  w.frame({padButton(SDL_CONTROLLER_BUTTON_START, false, 1)});
  // Frames go on while the game is paused, which gives the panel time before Start is pressed
  // again.
  w.lv.simulate(2);
  w.frame({padButton(SDL_CONTROLLER_BUTTON_START, true, 1)});
  EXPECT_EQ(w.lv.engine->time().timeScale(), 1) << "and resumes";
}

}  // namespace
}  // namespace sx::test

namespace sx::test {
namespace {

// The main menu of a fresh install, with the window's controls.
struct WindowMenu {
  // The empty data folder holds no earlier claim, which is why the daily reward opens over the
  // menu. Ten frames let the scene start and the panel appear before a test looks.
  WindowMenu() : dataDir(freshDir("menu")) {
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    c.dataDir = dataDir;
    engine = std::make_unique<Engine>(c);
    ui = &UISystem::of(*engine);
    installControls(*engine, {1280, 720});
    sdl = engine->module<SdlInput>();
    std::string err;
    if (!engine->loadSceneNow("MainMenu", &err)) ADD_FAILURE() << err;
    for (int i = 0; i < 10; ++i) engine->step(kFrame);
  }
  ~WindowMenu() {
    // Members are destroyed only after this body, so without the reset the engine would outlive
    // the folder it keeps its data in.
    engine.reset();
    std::filesystem::remove_all(dataDir);
  }
  void frame(std::initializer_list<SDL_Event> events = {}) {
    for (const SDL_Event& e : events) sdl->handle(e);
    engine->step(kFrame);
  }
  // Down and up take a frame each, so the button is free again and the next press counts as a new
  // one.
  void press(SDL_GameControllerButton b) {
    frame({padButton(b, true)});
    frame({padButton(b, false)});
  }
  // Climbs from the button to the root, putting each parent's name in front: "Close",
  // "Panel/Close", up to "Canvas/Daily/Panel/Close". Empty when nothing has the focus.
  std::string focusedPath() {
    Button* b = ui->focused();
    if (!b) return "";
    std::string path;
    for (Transform* t = b->gameObject()->transform(); t; t = t->parent())
      path = t->gameObject()->name + (path.empty() ? "" : "/" + path);
    return path;
  }
  static constexpr float kFrame = 1.0f / 60;
  std::filesystem::path dataDir;
  std::unique_ptr<Engine> engine;
  UISystem* ui = nullptr;
  SdlInput* sdl = nullptr;
};

TEST(Gamepad, TheCrossAndTheStickWalkTheMenusAndAPressesTheFocusedButton) {
  WindowMenu m;
  GameObject* daily = objectAt(*m.engine, "Canvas/Daily");
  ASSERT_NE(daily, nullptr);
  ASSERT_TRUE(daily->activeInHierarchy()) << "a fresh install opens with its daily reward";
  EXPECT_EQ(m.focusedPath(), "") << "no focus until the pad asks for one";

  m.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  std::string first = m.focusedPath();
  // rfind from position 0 matches only at the very start, so this asks whether the path begins
  // with the panel's.
  EXPECT_EQ(first.rfind("Canvas/Daily/", 0), 0u) << first << ": the open panel holds the focus, not the menu under it";
  // Walk it to Close in a few steps, whichever way it lies.
  for (SDL_GameControllerButton b : {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                                     SDL_CONTROLLER_BUTTON_DPAD_DOWN})
    if (m.focusedPath() != "Canvas/Daily/Panel/Close") m.press(b);
  // The loop tries each direction at most once and presses nothing more after reaching Close, so a
  // changed panel layout can fail here.
  ASSERT_EQ(m.focusedPath(), "Canvas/Daily/Panel/Close");
  m.press(SDL_CONTROLLER_BUTTON_A);
  EXPECT_FALSE(daily->activeInHierarchy()) << "A pressed Close";

  // On the menu itself the stick walks too: one push, one step, however long it is held.
  m.press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  std::string at = m.focusedPath();
  ASSERT_EQ(at.rfind("Canvas/Main/", 0), 0u) << at;
  std::vector<std::string> seen{at};
  for (int i = 0; i < 3; ++i) {
    m.frame({padAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767)});
    // Keeps the stick out for a second frame; it then returns to 0, so that the next push is a new
    // one.
    m.frame();
    m.frame({padAxis(SDL_CONTROLLER_AXIS_LEFTX, 0)});
    seen.push_back(m.focusedPath());
  }
  for (int i = 0; i < 3; ++i) {
    m.frame({padAxis(SDL_CONTROLLER_AXIS_LEFTY, 32767)});
    m.frame({padAxis(SDL_CONTROLLER_AXIS_LEFTY, 0)});
    seen.push_back(m.focusedPath());
  }
  for (const std::string& s : seen) EXPECT_EQ(s.rfind("Canvas/Main/", 0), 0u) << "[" << s << "]";
  // unique drops only neighbouring duplicates, hence the sort. Of seven recorded places four must
  // differ, which leaves room for pushes that find no button or lead back to one.
  std::sort(seen.begin(), seen.end());
  seen.erase(std::unique(seen.begin(), seen.end()), seen.end());
  EXPECT_GE(seen.size(), 4u) << "the focus went from button to button";

  // B is the back key.
  m.frame({padButton(SDL_CONTROLLER_BUTTON_B, true)});
  // Checked before another step, because a key counts as going down only in the frame of the
  // press.
  EXPECT_TRUE(m.engine->input().getKeyDown(KeyCode::Escape));
  EXPECT_TRUE(m.engine->input().getButtonDown("Cancel"));
}

}  // namespace
}  // namespace sx::test
