// The small components designers drop on scene objects: teleporters, bobbing and spinning
// decorations, the creature's sounds, experience pickups, floating bars, the minimap switch and
// the cursor lock.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/camera/Camera.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/CharacterController.h"
#include "engine/physics/Collider.h"
#include "engine/scene/SceneLoader.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "game/combat/GlobalConditionC.h"
#include "game/combat/StatusC.h"
#include "game/world/utility/Decorations.h"
#include "game/world/utility/ExpPickupC.h"
#include "game/world/utility/Footsteps.h"
#include "game/world/utility/GainEXPC.h"
#include "game/world/utility/HealthBar1.h"
#include "game/world/utility/MinimapOnOffC.h"
#include "game/world/utility/NewBehaviourScript.h"
#include "engine/ui/UI.h"
#include "game/world/utility/TeleporterC.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

// Builds small scenes by hand, steps the engine a sixtieth of a second at a time and checks what
// each component leaves behind: positions, recorded sounds, log lines, experience or the active
// scene. Fixtures hold the objects a group of tests shares, and each test gets its own engine.
// Fields are usually filled in between addComponent and the next step, so the component first runs
// with the test's values. GlobalConditionC::freezePlayer is static and outlives those engines, so
// the pad tests have to put it back themselves.
constexpr float kFrame = 1.0f / 60.0f;

// Adding 0.5 rounds to the nearest frame. The float kFrame is slightly above 1/60, so 1.0 / kFrame
// is just under 60 and plain truncation would run 59 frames.
void simulate(Engine& e, double seconds) {
  for (int i = 0; i < int(seconds / kFrame + 0.5); ++i) e.step(kFrame);
}

EngineConfig fixture() {
  EngineConfig c;
  c.content = std::filesystem::path(STOMRAX_TEST_FIXTURES) / "utility";
  return c;
}


// Walks its controller along +X.
class Walker : public Behaviour {
public:
  static void describe(Describe<Walker>&) {}
  void FixedUpdate() override {
    // Six units a second whatever the fixed step is. It never looks at freezePlayer, so a frozen
    // player still walks into the pad.
    if (auto* cc = getComponent<CharacterController>()) cc->Move({6 * Time::fixedDeltaTime, 0, 0});
  }
};

// A mount: counts the messages that tell it to go.
class MountProbe : public Behaviour {
public:
  int told = 0;
  // Answers to the name DestroySelf but merely counts, so the object survives to be asked how
  // often it was told.
  static void describe(Describe<MountProbe>& d) { d.op("DestroySelf", &MountProbe::destroySelf); }
  void destroySelf() { ++told; }
};

SX_COMPONENT(Walker);
SX_COMPONENT(MountProbe);

struct Pads : ::testing::Test {
  Engine engine{fixture()};
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(engine.loadSceneNow("Pads", &err)) << err;
    // Cleared on the way in as well as out, since the flag is static and a value left by another
    // test would change which pads work.
    GlobalConditionC::freezePlayer = false;
  }
  void TearDown() override { GlobalConditionC::freezePlayer = false; }

  // Builds a trigger box centred at (0, 1, 0) that spans x from -1 to 1 and y from 0 to 2, across
  // the walker's path.
  TeleporterC* pad(const std::string& to) {
    GameObject* go = engine.createObject("Pad");
    go->transform()->setPosition({0, 1, 0});
    auto* box = go->addComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = {2, 2, 2};
    auto* t = go->addComponent<TeleporterC>();
    t->teleportToMap = to;
    return t;
  }
  // A walking creature that reaches the pad in about half a second.
  StatusC* walker(const std::string& tag) {
    GameObject* go = engine.createObject("Rex");
    go->tag = tag;
    // Three units short of the pad's centre, which at 6 units a second takes 0.5 s to cover.
    go->transform()->setPosition({-3, 0, 0});
    auto* cc = go->addComponent<CharacterController>();
    // Lifts the controller's centre to y = 1, the height of the pad's centre, while the object
    // itself stands at y = 0.
    cc->center = {0, 1, 0};
    go->addComponent<Walker>();
    auto* s = go->addComponent<StatusC>();
    s->maxHealth = s->health = 100;
    return s;
  }
  MountProbe* mount() {
    GameObject* go = engine.createObject("Horse");
    go->tag = "Mount";
    return go->addComponent<MountProbe>();
  }
};

TEST_F(Pads, APlayerIsTakenAwayUnlessFrozenOnAPadThatRefusesFrozenPlayers) {
  struct Case {
    const char* name;
    const char* tag;
    bool allowMountEnter;
    bool frozen;
    bool leaves;
  } cases[] = {
      {"free player, default pad", "Player", true, false, true},
      {"frozen player, default pad", "Player", true, true, true},
      {"free player, pad refusing frozen players", "Player", false, false, true},
      {"frozen player, pad refusing frozen players", "Player", false, true, false},
      {"an enemy walking in", "Enemy", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    // Reloading gives each case an empty start, without the pad, walker and mount of the case
    // before.
    ASSERT_TRUE(engine.loadSceneNow("Pads", &err)) << err;
    TeleporterC* t = pad("Arrival");
    t->allowMountEnter = c.allowMountEnter;
    t->spawnPointName = "PlayerSpawn1";
    StatusC* rex = walker(c.tag);
    // A successful trip replaces the scene and these objects with it, so they are held through
    // Ref, which can be tested before use. The raw pointers must not be followed after that.
    Ref<StatusC> rexRef = rex;
    MountProbe* horse = mount();
    Ref<MountProbe> horseRef = horse;
    GlobalConditionC::freezePlayer = c.frozen;
    // At most 90 frames, or 1.5 s, ending as soon as another scene becomes active.
    for (int i = 0; i < 90 && engine.activeSceneName() == "Pads"; ++i) {
      // Looks between frames while the old scene is still up. Once the mount has been told to go,
      // the spawn point must already be stored on the player.
      if (horseRef && horseRef->told) {
        EXPECT_EQ(rexRef->spawnPointName, "PlayerSpawn1");
      }
      engine.step(kFrame);
    }
    EXPECT_EQ(engine.activeSceneName(), c.leaves ? "Arrival" : "Pads");
    if (!c.leaves) {
      ASSERT_TRUE(rexRef);
      // In 1.5 s the walker covers about 9 units, from x = -3 to about 6. The pad ends at x = 1,
      // so being past 1.5 shows that it was entered and did nothing.
      EXPECT_GT(rexRef->transform()->position().x, 1.5f) << "walked through the pad";
      EXPECT_EQ(rexRef->spawnPointName, "");
      EXPECT_EQ(horseRef->told, 0);
    }
    GlobalConditionC::freezePlayer = false;
  }
}

TEST_F(Pads, APadToASceneOutsideTheBuildNamesItAndChangesNothing) {
  TeleporterC* t = pad("Level1");  // the field's default, which this build does not hold
  StatusC* rex = walker("Player");
  MountProbe* horse = mount();
  // Long enough to enter the pad and leave it on the far side.
  simulate(engine, 1.5);
  EXPECT_EQ(engine.activeSceneName(), "Pads");
  EXPECT_EQ(rex->spawnPointName, "");
  EXPECT_EQ(horse->told, 0);
  int named = 0;
  // Each comparison adds 0 or 1. The quotes are part of the search, so a longer scene name that
  // starts the same way does not count.
  for (const LogLine& l : engine.log().lines()) named += l.text.find("\"Level1\"") != std::string::npos;
  EXPECT_EQ(named, 1) << "one line for the one entry";
  (void)t;
}

TEST_F(Pads, APadIntoTheRunningSceneMovesThePlayerToTheSpawnPoint) {
  GameObject* arrival = engine.createObject("FarEnd");
  arrival->transform()->setPosition({60, 0, -20});
  TeleporterC* t = pad("Pads");
  t->spawnPointName = "FarEnd";
  StatusC* rex = walker("Player");
  simulate(engine, 1.0);
  ASSERT_EQ(engine.activeSceneName(), "Pads");
  // Rex was created by the test after loading, so a reload of the scene would have removed it.
  ASSERT_TRUE(engine.find("Rex")) << "the scene was not reloaded";
  // The walker keeps going after it arrives, so x has just a lower bound, while z, which it never
  // changes, must stay at the arrival's -20.
  EXPECT_GT(rex->transform()->position().x, 59.0f);
  EXPECT_NEAR(rex->transform()->position().z, -20, 0.01f);
  EXPECT_EQ(rex->spawnPointName, "FarEnd");
}

// ---- decorations ---------------------------------------------------------------------------

TEST(Decorations, ABobTurnsBackEveryDurationAndADurationOfZeroStaysPut) {
  // The ranges rest on the component's default rise of 5 units a second. One second climbs about
  // 5, and 2.02 s is 121 frames, one more than a full trip up and down. The margin of 0.35 is
  // about four frames of 5/60 each.
  struct Case {
    const char* name;
    float duration;
    double seconds;
    float lowest, highest;  // where it may be after that time
  } cases[] = {
      {"one second up", 1, 1.0, 4.8f, 5.1f},
      {"up and back down, give or take the frames of the turns", 1, 2.02, -0.35f, 0.35f},
      {"duration 0: one frame's step at most", 0, 3.0, -0.01f, 5.0f / 60 + 0.01f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    GameObject* go = engine.createObject("Orb");
    auto* bob = go->addComponent<UpDownObjectC>();
    bob->duration = c.duration;
    // The extremes are kept because a bob could stray in between and still end in the right place.
    float lowest = 1e9f, highest = -1e9f;
    for (int i = 0; i < int(c.seconds / kFrame + 0.5); ++i) {
      engine.step(kFrame);
      lowest = std::min(lowest, go->transform()->position().y);
      highest = std::max(highest, go->transform()->position().y);
    }
    float y = go->transform()->position().y;
    EXPECT_GE(y, c.lowest);
    EXPECT_LE(y, c.highest);
    // The extremes are held to the range for duration 0 alone. The round trip passes through 5 on
    // its way, far outside the range given for its end.
    if (c.duration == 0) {
      EXPECT_GE(lowest, c.lowest);
      EXPECT_LE(highest, c.highest);
    }
  }
}

TEST(Decorations, ABobMovesAlongItsOwnAxes) {
  Engine engine;
  GameObject* go = engine.createObject("Sign");
  go->transform()->setRotation(Quaternion::Euler(0, 90, 0));  // its +Z is the world's +X
  auto* bob = go->addComponent<UpDownObjectC>();
  bob->moveY = 0;
  bob->moveZ = 2;
  // Far longer than the simulated second, so no turn interferes and 2 units a second give 2 units
  // of travel.
  bob->duration = 10;
  simulate(engine, 1.0);
  EXPECT_NEAR(go->transform()->position().x, 2, 0.05f);
  EXPECT_NEAR(go->transform()->position().z, 0, 1e-3f);
}

TEST(Decorations, ASpinnerTurnsItsDegreesPerSecondAboutItsOwnAxis) {
  Engine engine;
  GameObject* go = engine.createObject("Coin");
  // This points the object's up axis along the world's -X, so a spin about its own axis can be
  // told from a spin about the world's vertical.
  go->transform()->setRotation(Quaternion::Euler(0, 0, 90));  // on its side
  auto* spin = go->addComponent<RotateObjectC>();
  spin->rotateY = 90;
  simulate(engine, 1.0);
  // Its own up axis stays put while its forward turns a quarter round.
  Vector3 up = go->transform()->up();
  Vector3 fwd = go->transform()->forward();
  // A quarter turn about the world's vertical would have swung this axis away from -X and left x
  // near 0.
  EXPECT_NEAR(up.x, -1, 0.02f);
  // Forward starts along +Z and ends perpendicular to it. The sense of the turn is not checked.
  EXPECT_NEAR(std::abs(fwd.z), 0, 0.05f);
}

// ---- sounds --------------------------------------------------------------------------------

struct Sounds : ::testing::Test {
  Engine engine{realContent()};
  GameObject* rex = nullptr;
  Footsteps* steps = nullptr;
  void SetUp() override {
    rex = engine.createObject("Rex");
    steps = rex->addComponent<Footsteps>();
  }
  // Pairs the name with the loaded clip, the form in which the component's sound fields are
  // filled.
  Asset<AudioClip> clip(const std::string& name) { return {name, engine.loadAsset<AudioClip>(name)}; }
  // Returns the backend's own list by reference, so clearing it before a sound leaves just that
  // sound to be counted.
  std::vector<RecordingBackend::Play>& plays() { return AudioSystem::of(engine).recording()->plays; }
};

TEST_F(Sounds, EmptyListsPlayNothingAndRaiseNoError) {
  steps->footstepSound();
  steps->playRoarSound();
  steps->makeWooshSound();
  steps->playPoundingSound();
  // A frame is run so that errors logged during the update are seen too, not just those from the
  // direct calls.
  engine.step(kFrame);
  EXPECT_TRUE(plays().empty());
  for (const LogLine& l : engine.log().lines()) EXPECT_NE(l.level, LogLevel::Error) << l.text;
}

TEST_F(Sounds, EachSoundPlaysOnceOnTheOwnSourceAtItsVolumeAndPitch) {
  // The test adds no audio source itself, so src must have been set when Footsteps was added.
  ASSERT_TRUE(steps->src);
  EXPECT_FALSE(steps->src->playOnAwake);
  EXPECT_FALSE(steps->src->loop);
  steps->footstepSounds = {clip("hit")};
  steps->footstepsVol = 0.4f;
  steps->roarSounds = {clip("roar"), clip("bite")};
  steps->wooshSound = clip("click");
  steps->poundingSound = clip("coin");
  // The lambdas capture nothing and so convert to plain function pointers, which lets one loop
  // drive all three sounds.
  struct Case {
    const char* name;
    void (*play)(Footsteps&);
    float volume;
  } cases[] = {
      {"footstep", [](Footsteps& f) { f.footstepSound(); }, 0.4f},
      {"roar", [](Footsteps& f) { f.playRoarSound(); }, 1.0f},
      {"woosh", [](Footsteps& f) { f.makeWooshSound(); }, 1.0f},
  };
  // The random pass comes first, so the second pass also shows that the pitch is put back to 1 and
  // not left at the last random value.
  for (bool changePitch : {true, false}) {
    steps->changePitch = changePitch;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (changePitch ? " at a random pitch" : " at pitch 1"));
      plays().clear();
      c.play(*steps);
      ASSERT_EQ(plays().size(), 1u);
      EXPECT_TRUE(plays()[0].oneShot);
      EXPECT_EQ(plays()[0].source, "Rex");
      EXPECT_NEAR(plays()[0].volume, c.volume, 1e-4f);
      if (changePitch) {
        EXPECT_GE(plays()[0].pitch, 1.0f);
        EXPECT_LE(plays()[0].pitch, 1.3f);
      } else {
        EXPECT_EQ(plays()[0].pitch, 1.0f);
      }
    }
  }
  // The pound keeps whatever pitch the last sound left.
  steps->changePitch = true;
  steps->footstepSound();
  // Read from the source before the pound is played, so the comparison can be exact although the
  // pitch is random.
  float left = steps->src->pitch;
  plays().clear();
  steps->playPoundingSound();
  ASSERT_EQ(plays().size(), 1u);
  EXPECT_EQ(plays()[0].clip, "coin");
  EXPECT_EQ(plays()[0].pitch, left);
}

TEST_F(Sounds, RoarsAreDrawnFromTheWholeList) {
  steps->roarSounds = {clip("roar"), clip("bite")};
  int roar = 0, bite = 0;
  // With even odds between the two clips, the chance that 40 draws miss one of them is 2 in 2^40,
  // so the test does not fail by bad luck in practice.
  for (int i = 0; i < 40; ++i) {
    plays().clear();
    steps->playRoarSound();
    ASSERT_EQ(plays().size(), 1u);
    roar += plays()[0].clip == "roar";
    bite += plays()[0].clip == "bite";
  }
  // The sum shows that no play carried any other clip name.
  EXPECT_EQ(roar + bite, 40);
  EXPECT_GT(roar, 0);
  EXPECT_GT(bite, 0);
}

TEST(CreatureSounds, TheCreatureStepsAndRoarsThroughItsClips) {
  Engine engine(realContent());
  GameObject* proto = engine.loadPrefab("Player/Creature");
  ASSERT_TRUE(proto);
  auto* f = proto->getComponent<Footsteps>();
  ASSERT_TRUE(f) << "the creature prefab carries its sounds";
  // Checked before the loops, which would pass on empty lists without testing a clip.
  EXPECT_FALSE(f->footstepSounds.empty());
  EXPECT_FALSE(f->roarSounds.empty());
  for (const auto& c : f->footstepSounds) EXPECT_TRUE(c) << c.name;
  for (const auto& c : f->roarSounds) EXPECT_TRUE(c) << c.name;
}

// ---- experience ----------------------------------------------------------------------------

TEST(Experience, APickupGivesItsExperienceOnceToThePlayer) {
  Engine engine;
  GameObject* player = engine.createObject("Rex");
  // The object is named Rex, so the component has to find its player by the tag.
  player->tag = "Player";
  auto* s = player->addComponent<StatusC>();
  s->maxHealth = s->health = 100;
  GameObject* orb = engine.createObject("Orb");
  orb->addComponent<GainEXPC>()->expGain = 35;
  simulate(engine, 0.5);
  EXPECT_EQ(s->exp, 35);
  EXPECT_EQ(orb->getComponent<GainEXPC>()->player.get(), player);

  GameObject* lonely = engine.createObject("Nobody");
  lonely->addComponent<GainEXPC>();
  // With the tag gone, the new pickup has no player to give to. The unchanged 35 also shows that
  // the first pickup did not pay out again.
  player->tag = "Untagged";
  simulate(engine, 0.1);
  EXPECT_EQ(s->exp, 35);
}

TEST(Experience, TouchingAnOrbHandsOutItsRewardAndTheOrbGoes) {
  Engine engine(realContent());
  GameObject* player = engine.createObject("Rex");
  player->tag = "Player";
  player->transform()->setPosition({-3, 0, 0});
  auto* cc = player->addComponent<CharacterController>();
  cc->center = {0, 1, 0};
  player->addComponent<Walker>();
  auto* s = player->addComponent<StatusC>();
  s->maxHealth = s->health = 100;
  GameObject* proto = engine.loadPrefab("Level/ExpOrb");
  ASSERT_TRUE(proto);
  // Held through Ref because the orb is expected to destroy itself. The prefab stays available for
  // reading the reward.
  Ref<GameObject> orb = engine.instantiate(*proto, {0, 1, 0}, {});
  // In 0.2 s the walker covers 1.2 units and stands at x = -1.8, still short of the orb at x = 0.
  simulate(engine, 0.2);
  EXPECT_EQ(s->exp, 0) << "nothing before the touch";
  simulate(engine, 1.2);
  // The expected amount is read from the reward prefab, so changing it in the content does not
  // break the test.
  EXPECT_EQ(s->exp, proto->getComponent<ExpPickupC>()->reward->getComponent<GainEXPC>()->expGain);
  // Gone and queued for destruction both count, since an object may stay reachable until the queue
  // is worked off.
  EXPECT_TRUE(!orb || orb->destroyQueued());
  simulate(engine, 1.0);
  EXPECT_EQ(s->exp, proto->getComponent<ExpPickupC>()->reward->getComponent<GainEXPC>()->expGain) << "once";
}

// ---- floating bars -------------------------------------------------------------------------

struct Bars : ::testing::Test {
  Engine engine;
  StatusC* soldier = nullptr;
  HealthBar1* bar = nullptr;
  SpriteRenderer* sprite = nullptr;
  Text* name = nullptr;
  Transform* holder = nullptr;
  GameObject* cam = nullptr;
  // Builds Soldier, HealthBar, Frame, and below the frame Name and Fill. HealthBar1 sits on the
  // soldier and is added last, when the children already exist. It is handed the fill and its
  // renderer but not the label or the holder, which it has to find by itself.
  void SetUp() override {
    cam = engine.createObject("Main Camera");
    cam->tag = "MainCamera";
    cam->addComponent<Camera>();
    cam->transform()->setPosition({0, 3, -10});
    GameObject* go = engine.createObject("Soldier");
    go->transform()->setPosition({0, 0, 0});
    soldier = go->addComponent<StatusC>();
    soldier->maxHealth = soldier->health = 100;
    GameObject* h = engine.createObject("HealthBar", go->transform());
    h->transform()->setLocalPosition({0, 2.5f, 0});
    holder = h->transform();
    GameObject* frame = engine.createObject("Frame", h->transform());
    GameObject* label = engine.createObject("Name", frame->transform());
    name = label->addComponent<Text>();
    name->text = "Soldier";
    GameObject* fill = engine.createObject("Fill", frame->transform());
    fill->addComponent<MeshRenderer>()->mesh = PrimitiveMesh::Quad;
    sprite = fill->addComponent<SpriteRenderer>();
    bar = go->addComponent<HealthBar1>();
    bar->_healthSlider = fill;
    bar->_spriteRenderer = sprite;
  }
};

TEST_F(Bars, AtFullHealthNothingIsWrittenAndTheNameIsCleared) {
  simulate(engine, 1.0);
  // Sixty frames at full health must not touch the renderer at all, so the property is not even
  // present afterwards.
  EXPECT_EQ(sprite->writes(), 0);
  EXPECT_FALSE(sprite->hasFloat("_Health"));
  EXPECT_EQ(bar->_maxHealth, 100);
  EXPECT_EQ(bar->_showHealth, 100) << "the number itself";
  // The fixture gave the label the text Soldier, so an empty text means the component cleared it.
  EXPECT_EQ(name->text, "");
}

TEST_F(Bars, AHurtCharacterEasesItsBarTowardsItsHealth) {
  // A first frame at full health lets the bar take 100 as its starting number before the damage
  // arrives.
  engine.step(kFrame);
  soldier->health = 50;
  engine.step(kFrame);
  EXPECT_EQ(bar->_currentHealth, 50);
  // 5 % of the gap per frame, from the number itself towards the fraction.
  EXPECT_NEAR(sprite->getFloat("_Health"), 100 + (0.5f - 100) * 0.05f, 1e-3f);
  // The remaining gap shrinks by a factor of 0.95 per frame. After 180 more frames the 99.5 is
  // down to about 0.01, inside the tolerance below.
  simulate(engine, 3.0);
  EXPECT_NEAR(sprite->getFloat("_Health"), 0.5f, 0.05f);
  // Half health should draw at about half width, so the scale is bounded from both sides around
  // 0.5.
  EXPECT_LT(sprite->transform()->localScale().x, 0.6f) << "the drawn bar shrinks";
  EXPECT_GT(sprite->transform()->localScale().x, 0.4f);
}

TEST_F(Bars, TheBarTurnsToTheCameraEverySixthFrame) {
  engine.step(kFrame);
  // Its back to the camera, so the quad's face looks at it.
  Vector3 toCamera = (cam->transform()->position() - holder->position()).normalized();
  EXPECT_NEAR(Vector3::Dot(holder->forward(), toCamera), -1, 1e-3f);
  // Moves the camera a quarter round, level with the bar. The old heading now gives a dot product
  // of 0, so it cannot be mistaken for having turned.
  cam->transform()->setPosition({10, 2.5f, 0});
  // Stays at -1 until the first frame on which the bar faces the new place, and that ends the
  // loop. The bar already turned on the frame before the move, so the next turn is due six frames
  // later.
  int turnedOn = -1;
  for (int f = 1; f <= 6 && turnedOn < 0; ++f) {
    engine.step(kFrame);
    Vector3 now = (cam->transform()->position() - holder->position()).normalized();
    if (Vector3::Dot(holder->forward(), now) < -0.999f) turnedOn = f;
  }
  EXPECT_EQ(turnedOn, 6);
}

TEST_F(Bars, ABarWithoutItsRendererSaysSo) {
  bar->_spriteRenderer = nullptr;
  engine.step(kFrame);
  // The health has to drop, because at full health the bar writes nothing and would never miss its
  // renderer.
  soldier->health = 10;
  engine.step(kFrame);
  EXPECT_TRUE(engine.log().contains("SpriteRenderer is null"));
}

// ---- the minimap switch and the cursor -----------------------------------------------------

TEST(MinimapSwitch, MTogglesTheCameraAndDoesNothingWithoutOne) {
  Engine engine;
  bool mHeld = false;
  // The source captures mHeld by reference and passes its value on as the key's state, so setting
  // the variable before a step presses or releases M.
  engine.addInputSource([&](Engine& e) { e.input().setKey(KeyCode::M, mHeld); });
  GameObject* sw = engine.createObject("MapSwitch");
  auto* onOff = sw->addComponent<MinimapOnOffC>();
  mHeld = true;
  engine.step(kFrame);
  mHeld = false;
  engine.step(kFrame);
  EXPECT_TRUE(engine.log().lines().empty());
  // There is nothing to compare here: the call just has to return with no camera assigned.
  onOff->OnOffCamera();  // a button with nothing to switch

  GameObject* cam = engine.createObject("MiniMapCamera");
  onOff->minimapCam = cam;
  std::vector<bool> seen;
  // The camera object starts active, so the first press switches it off and the second on again.
  for (int press = 0; press < 2; ++press) {
    mHeld = true;
    engine.step(kFrame);
    engine.step(kFrame);  // held: no second toggle
    mHeld = false;
    engine.step(kFrame);
    seen.push_back(cam->activeSelf());
  }
  // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
  EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

TEST(Cursor, TheLockHidesAndLocksTheCursorWhenTheSceneStarts) {
  Engine engine;
  engine.createObject("Lock")->addComponent<LockMouseC>();
  // Adding the component changes nothing yet. The lock takes effect in the first step.
  EXPECT_TRUE(engine.input().cursorVisible);
  engine.step(kFrame);
  EXPECT_EQ(engine.input().cursorLock(), CursorLockMode::Locked);
  EXPECT_FALSE(engine.input().cursorVisible);
}

}  // namespace
}  // namespace sx::test

namespace sx::test {
namespace {

// ---- the rebuild diagnostic ----------------------------------------------------------------

struct Rebuilds : ::testing::Test {
  Engine engine;
  // Initialised from engine, so it must stay declared after it: members are built in the order of
  // declaration.
  UISystem& ui = UISystem::of(engine);
  Text* score = nullptr;
  Image* fill = nullptr;
  void SetUp() override {
    GameObject* canvas = engine.createObject("HUD");
    canvas->addComponent<Canvas>();
    GameObject* label = engine.createObject("Score", canvas->transform());
    label->addComponent<RectTransform>();
    score = label->addComponent<Text>();
    GameObject* bar = engine.createObject("Fill", canvas->transform());
    bar->addComponent<RectTransform>();
    fill = bar->addComponent<Image>();
    engine.step(kFrame);  // switched on and drawn: the queues are empty again
  }
  // Picks the diagnostic's own lines out of the log and appends each one's context after an @, so
  // one comparison covers both the wording and the object's path.
  std::vector<std::string> lines() {
    std::vector<std::string> v;
    for (const LogLine& l : engine.log().lines())
      if (l.text.find("网格重建") != std::string::npos) v.push_back(l.text + " @" + l.context);
    return v;
  }
};

TEST_F(Rebuilds, EachWaitingElementIsReportedLayoutFirstAndTheQueuesStay) {
  EXPECT_TRUE(ui.layoutRebuildQueue().empty());
  EXPECT_TRUE(ui.graphicRebuildQueue().empty());
  GameObject* watcher = engine.createObject("Watcher");
  watcher->addComponent<NewBehaviourScript>();
  // Changed earlier in the frame than the diagnostic's turn.
  score->setText("120");   // layout and look
  fill->setFillAmount(0.5f);  // look only
  size_t layoutBefore = ui.layoutRebuildQueue().size(), graphicBefore = ui.graphicRebuildQueue().size();
  // Called directly, because a full engine step would also draw and empty the queues before they
  // could be compared.
  watcher->getComponent<NewBehaviourScript>()->Update();
  // The score waits in both queues and is named twice, the fill in the graphic queue alone. The
  // layout queue is reported first, so the order of the lines matters.
  EXPECT_EQ(lines(), (std::vector<std::string>{"Score引起HUD网格重建 @HUD/Score", "Score引起HUD网格重建 @HUD/Score",
                                                "Fill引起HUD网格重建 @HUD/Fill"}));
  EXPECT_EQ(ui.layoutRebuildQueue().size(), layoutBefore);
  EXPECT_EQ(ui.graphicRebuildQueue().size(), graphicBefore);
  engine.step(kFrame);  // drawn: nothing waits any more
  // Counted after the step above, in which the watcher's own update may have reported once more.
  // The next frame must add nothing.
  size_t reported = lines().size();
  engine.step(kFrame);
  EXPECT_EQ(lines().size(), reported);
}

TEST_F(Rebuilds, ADestroyedElementOrOneOutsideACanvasIsHandled) {
  GameObject* loose = engine.createObject("Loose");
  Text* t = loose->addComponent<Text>();  // no canvas above it
  t->setText("x");
  // Queues the fill before it is destroyed, so the diagnostic meets a queue that had held a dead
  // element.
  fill->setSprite("coin");
  engine.destroy(fill->gameObject());
  auto* diag = engine.createObject("Watcher")->addComponent<NewBehaviourScript>();
  diag->Update();
  std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 2u);  // the loose text in both queues; the destroyed bar not at all
  // With no canvas above the element, the message leaves out the canvas name and the path is the
  // object's own.
  EXPECT_EQ(l[0], "Loose引起网格重建 @Loose");
}

}  // namespace
}  // namespace sx::test

namespace sx::test {
namespace {

TEST(UtilityContent, ABadValueStopsTheLoadNamingTheFileAndField) {
  Engine engine;
  // The rows cover a negative duration, a negative lifetime, text where a bool belongs, a sound
  // that does not exist and a reference to an object that is not in the scene.
  struct Case {
    const char* entry;
    const char* field;
  } cases[] = {
      {R"({"type": "UpDownObjectC", "duration": -1})", "duration"},
      {R"({"type": "ExpPickupC", "rewardLife": -2})", "rewardLife"},
      {R"({"type": "TeleporterC", "allowMountEnter": "yes"})", "allowMountEnter"},
      {R"({"type": "Footsteps", "roarSounds": ["no_such_sound"]})", "roarSounds"},
      {R"({"type": "MinimapOnOffC", "minimapCam": "Nowhere"})", "minimapCam"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Wraps the entry in a scene with one object. The closing text ends, in turn, the component
    // list, the object, the object list and the document.
    std::string text = std::string(R"({"objects": [{"name": "Thing", "components": [)") + c.entry + "]}]}";
    std::string err;
    // If the load goes through, err stays empty and both searches below fail, so a bad value that
    // is accepted is caught as well.
    try {
      engine.loadObjects(SceneLoader::parse(text, "bad.json"), "bad.json");
    } catch (const LoadError& e) {
      err = e.what();
    }
    EXPECT_NE(err.find("bad.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.field), std::string::npos) << err;
  }
}

}  // namespace
}  // namespace sx::test
