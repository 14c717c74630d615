// The minimap: a camera above its target drawn into a frame of the screen, dots for the
// characters that carry markers, and a character's dot going when the character dies.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "RenderFixture.h"
#include "engine/core/Engine.h"
#include "engine/gui/DrawList.h"
#include "engine/ui/UI.h"
#include "game/combat/StatusC.h"
#include "game/world/utility/MinimapOnOffC.h"
#include "platform/Minimap.h"
#include "support/Probe.h"

namespace sx::test {
namespace {

// Checks the minimap by building small scenes, stepping the engine and reading what the map left
// behind. MapScene supplies the canvas panel, frame, overhead camera and a player, and the tests
// add characters or change state around it. Changes take effect in engine.step, so a step has to
// come between a change and the check that reads it. Results come from the camera's transform and
// viewport, from the draw list's dots, or, in the last test, from rendered pixels. The bad-tuning
// test needs no scene and looks only at the loader's error text.
constexpr float kFrame = 1.0f / 60.0f;

// A 240x180 frame whose lower-left corner is 20 units in from the screen's lower-left corner.
constexpr Rect kFrameRect{20, 20, 240, 180};

// Holds plain pointers to objects created in the engine, so the engine must outlive it. Rex is
// part of the scene from the start, so expected dot counts include the player's.
struct MapScene {
  Engine& engine;
  Canvas* panel = nullptr;
  RectTransform* frame = nullptr;
  Camera* camera = nullptr;
  MiniMap* map = nullptr;
  GameObject* rex = nullptr;

  explicit MapScene(Engine& e) : engine(e) {
    GameObject* canvas = engine.createObject("MiniMap");
    panel = canvas->addComponent<Canvas>();
    GameObject* f = engine.createObject("Frame", canvas->transform());
    frame = f->addComponent<RectTransform>();
    // Both anchors and the pivot sit at the lower-left corner, so anchoredPosition is the frame's
    // own corner and sizeDelta its full size, which lets the tests use kFrameRect directly.
    frame->anchorMin = frame->anchorMax = {0, 0};
    frame->pivot = {0, 0};
    frame->anchoredPosition = {kFrameRect.x, kFrameRect.y};
    frame->sizeDelta = {kFrameRect.width, kFrameRect.height};
    GameObject* cam = engine.createObject("MiniMapCamera");
    // The target test looks the camera up by this tag before sending it SetTarget.
    cam->tag = "MiniMap";
    camera = cam->addComponent<Camera>();
    camera->depth = 2;
    map = cam->addComponent<MiniMap>();
    map->panel = panel;
    map->frame = frame;
    // Half the height of the ground shown: 45 m fills half of the 180-unit frame, so 90 / 45 gives
    // 2 units per metre. The expected dot positions depend on this scale.
    map->size = 45;
    rex = character("Rex", "Player", {30, 0, 10}, MarkerKind::Player);
  }

  // The colour is left to the kind unless a test sets the marker's own afterwards. The engine
  // keeps the object; the pointer is for moving it or reaching its components.
  GameObject* character(const std::string& name, const std::string& tag, Vector3 at, MarkerKind kind) {
    GameObject* go = engine.createObject(name);
    go->tag = tag;
    go->transform()->setPosition(at);
    go->addComponent<MinimapMarker>()->kind = kind;
    return go;
  }

  // The dots drawn this frame (draw-list rectangles, from the top-left corner).
  std::vector<DrawCommand> dots() const {
    // Keeps the draw order, which the test of dots and colours relies on to see that the player is
    // on top.
    std::vector<DrawCommand> v;
    for (const DrawCommand& d : engine.gui())
      if (d.text == "map_dot") v.push_back(d);
    return v;
  }
  // A dot's centre in canvas units from the bottom-left corner.
  static Vector2 centre(const DrawCommand& d) {
    // Draw-list y runs down and frame y runs up, so the centre is flipped. On a 720-unit screen, a
    // dot centred 610 from the top is 110 from the bottom, the middle of the frame.
    return {d.rect.x + d.rect.width / 2, Camera::kScreenHeight - (d.rect.y + d.rect.height / 2)};
  }
};

// Alpha is not compared.
bool near(Color a, Color b) { return std::abs(a.r - b.r) < 1e-3f && std::abs(a.g - b.g) < 1e-3f && std::abs(a.b - b.b) < 1e-3f; }

TEST(Minimap, TheCameraHangsAboveItsTargetLookingDownIntoTheFrame) {
  Engine engine;
  MapScene s(engine);
  engine.step(kFrame);
  ASSERT_TRUE(s.map->showing());
  Vector3 at = s.camera->transform()->position();
  EXPECT_NEAR(at.x, 30, 1e-3f);
  EXPECT_NEAR(at.z, 10, 1e-3f);
  EXPECT_NEAR(at.y, s.map->height, 1e-3f);
  EXPECT_NEAR(s.camera->transform()->forward().y, -1, 1e-4f);
  EXPECT_TRUE(s.camera->orthographic);
  // The viewport is in fractions of the 1280 x 720 reference screen, so the frame's 20-unit inset
  // becomes 20 / 1280 across but 20 / 720 up.
  EXPECT_NEAR(s.camera->rect.x, 20.0f / 1280, 1e-5f);
  EXPECT_NEAR(s.camera->rect.y, 20.0f / 720, 1e-5f);
  EXPECT_NEAR(s.camera->rect.width, 240.0f / 1280, 1e-5f);
  EXPECT_NEAR(s.camera->rect.height, 180.0f / 720, 1e-5f);

  // A single step must bring the camera all the way over the new position; a gradual follow would
  // fail here.
  s.rex->transform()->setPosition({-80, 0, 200});
  engine.step(kFrame);
  at = s.camera->transform()->position();
  EXPECT_NEAR(at.x, -80, 1e-3f);
  EXPECT_NEAR(at.z, 200, 1e-3f);
}

TEST(Minimap, EachMarkedCharacterIsADotOfItsColourWhereItStandsAndThePlayerIsOnTop) {
  Engine engine;
  MapScene s(engine);
  // 45 m from the centre to the top edge, 90 px: 2 px per metre; east is right, north is up.
  s.character("Soldier", "Enemy", {30 + 20, 0, 10}, MarkerKind::Enemy);
  // 15 m south of Rex, so 30 units below the middle of the frame.
  s.character("Pet", "Ally", {30, 0, 10 - 15}, MarkerKind::Ally);
  GameObject* odd = s.character("Beacon", "Untagged", {30 - 10, 0, 10 + 10}, MarkerKind::Other);
  odd->getComponent<MinimapMarker>()->color = {0, 0, 1, 1};
  s.character("FarAway", "Enemy", {30 + 400, 0, 10}, MarkerKind::Enemy);  // off the map
  engine.step(kFrame);
  std::vector<DrawCommand> dots = s.dots();
  // Five characters carry markers, but the one 400 m east would land 800 units from the centre,
  // far past the frame's half width of 120, and gets no dot.
  ASSERT_EQ(dots.size(), 4u);
  const Vector2 mid{kFrameRect.x + kFrameRect.width / 2, kFrameRect.y + kFrameRect.height / 2};
  struct Expect {
    Vector2 at;
    Color color;
  } expect[] = {
      {{mid.x + 40, mid.y}, MinimapMarker::kindColor(MarkerKind::Enemy)},
      {{mid.x, mid.y - 30}, MinimapMarker::kindColor(MarkerKind::Ally)},
      {{mid.x - 20, mid.y + 20}, Color{0, 0, 1, 1}},
      {mid, MinimapMarker::kindColor(MarkerKind::Player)},  // drawn last
  };
  // Dots are matched by index: the others in the order they were created, then Rex, though he was
  // created first.
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    Vector2 c = MapScene::centre(dots[i]);
    EXPECT_NEAR(c.x, expect[i].at.x, 0.05f);
    EXPECT_NEAR(c.y, expect[i].at.y, 0.05f);
    EXPECT_TRUE(near(dots[i].color, expect[i].color));
  }
  // If two kinds shared a colour, the checks above could pass with the wrong kind drawn.
  EXPECT_FALSE(near(MinimapMarker::kindColor(MarkerKind::Player), MinimapMarker::kindColor(MarkerKind::Enemy)));
  EXPECT_FALSE(near(MinimapMarker::kindColor(MarkerKind::Ally), MinimapMarker::kindColor(MarkerKind::Enemy)));
}

TEST(Minimap, TheMapFollowsItsPanelAndTheSwitch) {
  Engine engine;
  MapScene s(engine);
  s.character("Soldier", "Enemy", {35, 0, 10}, MarkerKind::Enemy);
  auto* onOff = engine.createObject("MapSwitch")->addComponent<MinimapOnOffC>();
  onOff->minimapCam = s.camera->gameObject();
  struct Step {
    const char* name;
    bool panelOn;
    bool switchedOn;
  } steps[] = {
      {"shown", true, true},
      {"panel disabled, as the quest driver does under a panel", false, true},
      {"panel back", true, true},
      {"switched off by M", true, false},
      {"switched back on", true, true},
  };
  // The steps share one scene, so each starts from the state the previous one left, and the map
  // has to recover as well as hide.
  for (const Step& st : steps) {
    SCOPED_TRACE(st.name);
    s.panel->setEnabled(st.panelOn);
    // OnOffCamera flips the state instead of setting it, so it is called only when the camera
    // differs from what the step wants: at "switched off by M" and again at "switched back on".
    if (s.camera->gameObject()->activeSelf() != st.switchedOn) onOff->OnOffCamera();
    engine.step(kFrame);
    bool shown = st.panelOn && st.switchedOn;
    EXPECT_EQ(s.dots().size(), shown ? 2u : 0u);
    // A hidden map may have its camera component disabled or its object inactive; either one
    // counts as not drawing.
    EXPECT_EQ(s.camera->enabled() && s.camera->gameObject()->activeInHierarchy(), shown);
    // Disabling the panel alone must leave the frame object active.
    EXPECT_EQ(s.frame->gameObject()->activeSelf(), st.switchedOn) << "the frame goes with the camera";
  }
}

TEST(Minimap, TheTargetIsTheOneTheCreatureNamesOrElseThePlayer) {
  Engine engine;
  MapScene s(engine);
  GameObject* model = engine.createObject("Model");
  model->transform()->setPosition({-5, 0, -7});
  engine.step(kFrame);
  // Nothing has named a target yet, so the map has settled on the player.
  EXPECT_EQ(s.map->target.get(), s.rex);
  // As the attack controller does when it is created.
  ASSERT_EQ(engine.findWithTag("MiniMap"), s.camera->gameObject());
  // The message carries the object's id, not a pointer, and must override the player already
  // chosen.
  engine.findWithTag("MiniMap")->sendMessage("SetTarget", Value(model->id()));
  engine.step(kFrame);
  EXPECT_NEAR(s.camera->transform()->position().x, -5, 1e-3f);
  EXPECT_NEAR(s.camera->transform()->position().z, -7, 1e-3f);
}

TEST(Minimap, ADeadCharacterLeavesTheMap) {
  EngineConfig real;
  real.content = STOMRAX_SOURCE_CONTENT;
  Engine engine(real);
  MapScene s(engine);
  GameObject* proto = engine.loadPrefab("Level/Soldier");
  ASSERT_TRUE(proto);
  ASSERT_TRUE(proto->getComponent<MinimapMarker>()) << "the level's soldiers are on the map";
  // 10 m east of Rex, with the rider 10 m west. Both are well inside the map, so a missing dot
  // can't be blamed on distance.
  GameObject* soldier = engine.instantiate(*proto, {40, 0, 10}, {});
  // A character whose marker sits on a parent of its status.
  GameObject* rider = s.character("Rider", "Enemy", {20, 0, 10}, MarkerKind::Enemy);
  auto* riderStatus = engine.createObject("Body", rider->transform())->addComponent<StatusC>();
  riderStatus->maxHealth = riderStatus->health = 10;
  engine.step(kFrame);
  ASSERT_EQ(s.dots().size(), 3u);

  auto* status = soldier->getComponent<StatusC>();
  status->OnDamage(100000, 0);
  EXPECT_TRUE(status->dead);
  // The dot has two steps in which to disappear before it is counted.
  engine.step(kFrame);
  engine.step(kFrame);
  EXPECT_EQ(s.dots().size(), 2u);

  // No damage this time: disabling the status alone must take the marker off the parent object.
  riderStatus->setEnabled(false);
  engine.step(kFrame);
  EXPECT_EQ(s.dots().size(), 1u);
  EXPECT_FALSE(rider->getComponent<MinimapMarker>());
  EXPECT_TRUE(engine.find("Rider")) << "only the marker goes";
  EXPECT_TRUE(near(s.dots()[0].color, MinimapMarker::kindColor(MarkerKind::Player)));
}

TEST(Minimap, ABadTuningStopsTheLoadNamingTheField) {
  Engine engine;
  struct Case {
    const char* entry;
    const char* field;
  } cases[] = {
      {R"({"type": "MiniMap", "size": 0})", "size"},
      {R"({"type": "MiniMap", "height": -3})", "height"},
      {R"({"type": "MinimapMarker", "size": -1})", "size"},
      {R"({"type": "MinimapMarker", "kind": "Boss"})", "kind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // Wraps the entry in a scene with one object, so the bad value is the part that varies between
    // cases.
    std::string text = std::string(R"({"objects": [{"name": "Map", "components": [)") + c.entry + "]}]}";
    std::string err = loadSceneText(engine, text);
    // An empty error, meaning the load succeeded, fails both searches.
    EXPECT_NE(err.find("bad.json"), std::string::npos) << err;
    EXPECT_NE(err.find(c.field), std::string::npos) << err;
  }
}

// ---- on the screen -------------------------------------------------------------------------

TEST(MinimapPicture, TheCornerShowsTheGroundFromAboveWithThePlayersDot) {
  // Half the reference screen in each direction with the same shape, so fractions worked out from
  // 1280 x 720 hold here too.
  RenderedScene r(640, 360, STOMRAX_SOURCE_CONTENT);
  ASSERT_NE(r.renderer, nullptr);
  r.settings();
  r.sun({50, 30, 0});
  // The main camera looks at the sky; the ground under the player is green, a red block east.
  r.camera({0, 2, 0}, {-30, 0, 0});
  r.mesh("Ground", PrimitiveMesh::Plane, {0.1f, 0.7f, 0.1f, 1}, {0, 0, 0}, {40, 1, 40});
  r.mesh("Block", PrimitiveMesh::Box, {0.9f, 0.1f, 0.1f, 1}, {25, 0.5f, 0}, {6, 1, 6});
  MapScene s(*r.engine);
  // Puts the map's centre over the origin, which makes the block's x of 25 its distance east of
  // the centre.
  s.rex->transform()->setPosition({0, 0, 0});
  s.rex->getComponent<MinimapMarker>()->size = 24;
  s.map->size = 45;
  // Black behind the map, so ground that failed to draw could not pass the green check.
  s.camera->clearFlags = CameraClearFlags::SolidColor;
  s.camera->backgroundColor = {0, 0, 0, 1};
  r.frame();
  // Fractions of the picture, y from the top: the frame spans x 20..260 of 1280, y 20..200 of 720.
  auto inFrame = [](float u, float v) {
    // Takes v from the frame's bottom edge and returns y from the picture's top. The middle, (0.5,
    // 0.5), is 140 and 110 units in, giving about (0.109, 0.847).
    return Vector2{(kFrameRect.x + u * kFrameRect.width) / 1280, 1 - (kFrameRect.y + v * kFrameRect.height) / 720};
  };
  auto isGreen = [](Pixel p) { return p.g > 0.3f && p.r < 0.3f && p.b < 0.3f; };
  auto isRed = [](Pixel p) { return p.r > 0.4f && p.g < 0.25f && p.b < 0.25f; };
  // 48 units left of the centre and 36 above it, or 24 m west and 18 m north: clear of both the
  // dot and the block.
  Vector2 ground = inFrame(0.3f, 0.7f);
  EXPECT_TRUE(isGreen(r.atFraction(ground.x, ground.y)));
  // 25 m east of the centre, at 2 px of the reference screen per metre.
  Vector2 block = inFrame(0.5f + 50.0f / 240, 0.5f);
  EXPECT_TRUE(isRed(r.atFraction(block.x, block.y)));
  Vector2 dot = inFrame(0.5f, 0.5f);
  Pixel p = r.atFraction(dot.x, dot.y);
  // High red and green with low blue is the dot; the green ground beneath it has too little red to
  // pass.
  EXPECT_GT(p.r, 0.8f);
  EXPECT_GT(p.g, 0.7f);
  EXPECT_LT(p.b, 0.4f);
  // Outside the frame the main view is untouched: sky, not the map.
  Pixel above = r.atFraction(0.5f, 0.1f);
  EXPECT_FALSE(isGreen(above));
}

}  // namespace
}  // namespace sx::test
