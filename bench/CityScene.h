#pragma once
// The city level in play for the benchmarks: the quest started, the creature among 50 soldiers
// that carry their status and a hit volume each, 300 props in the streets. The stick turns the
// creature on the spot and walks it a little; with `biting` it also bites three times a second.
// With `render` it draws into an offscreen 1280 x 720 window of the software renderer.
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/render/Window.h"
#include "engine/ui/UISystem.h"
#include "game/combat/BulletStatusC.h"
#include "game/combat/StatusC.h"
#include "game/play/QuestManager.h"

namespace sx::bench {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kSoldiers = 50, kProps = 300;
// Half a minute of play before a steady frame is measured: by then every character has walked,
// struck, cast and flinched, so what is measured is play, not each one's first time.
constexpr int kWarmUpFrames = 1800;

// The city level in a fresh data folder of its own, at one quest: the piece every city
// benchmark starts from.
struct CityLevel {
  std::filesystem::path data;
  std::unique_ptr<Engine> engine;
  long long frame = 0;

  explicit CityLevel(const std::string& name) {
    data = std::filesystem::temp_directory_path() / ("stomrax-" + name + "-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(data);
    std::filesystem::create_directories(data);
    EngineConfig c;
    c.content = STOMRAX_SOURCE_CONTENT;
    c.dataDir = data;
    c.headless = true;
    engine = std::make_unique<Engine>(c);
    engine->log().setCapacity(Log::kLinesKeptInPlay);  // as the game keeps it
    UISystem::of(*engine);
  }
  ~CityLevel() {
    engine.reset();
    std::filesystem::remove_all(data);
  }
  // Loads the level at `level` (from 1).
  bool open(int level) {
    engine->prefs().setInt("CurrentLevel", level);
    std::string error;
    return engine->loadSceneNow("STOMRAX", &error);
  }
  // Lets the briefing type itself out and presses Start.
  void startQuest() {
    for (int i = 0; i < 200; ++i) step();
    UISystem::of(*engine).clickPath("MainCanvas/InstructionPanel/Start");
  }
  // Soldiers the creature walks into die whatever their health, and a won quest untags the
  // creature and stands every enemy down: the quest asks for more kills than can happen.
  void keepQuestGoing() {
    if (auto* quest = engine->findObjectOfType<QuestManager>())
      for (int& kills : quest->EnemyKillInLevel) kills = 1000000;
  }
  // Crates in a block off the streets until the level holds `count` props.
  void fillProps(int count) {
    int props = int(engine->findGameObjectsWithTag("Props").size());
    GameObject* crate = engine->loadPrefab("Level/Crate");
    for (int i = 0; props < count; ++i, ++props)
      engine->instantiate(*crate, Vector3{-90.0f + float(i % 30) * 1.5f, 0, 120.0f + float(i / 30) * 1.5f}, Quaternion{});
  }
  void step() {
    engine->step(kFrame);
    ++frame;
  }
};

struct City : CityLevel {
  bool ok = false;
  bool biting = false;
  int bites = 0;

  Renderer* renderer = nullptr;

  explicit City(bool render = false) : CityLevel("city") {
    if (render) {
      WindowOptions o;
      o.hidden = o.offscreen = true;
      o.resizable = o.vsync = false;
      std::string why;
      auto window = Window::open(o, why);
      if (!window) return;
      renderer = &engine->addModule<Renderer>(*engine, std::move(window));
      if (!renderer->ok()) return;
    }
    if (!open(1)) return;
    // The stick turns the creature on the spot and walks it a little; X bites when asked.
    engine->addInputSource([this](Engine& e) {
      Input& in = e.input();
      in.setAxis("Horizontal", 0.4f);
      in.setAxis("Vertical", (frame / 90) % 2 == 0 ? 0.3f : -0.3f);
      bool press = biting && frame % 20 == 0;
      in.setKey(KeyCode::X, press);
      bites += press;
    });
    startQuest();
    keepQuestGoing();

    GameObject* creature = engine->find("Player");
    if (!creature) return;
    if (auto* s = creature->getComponent<StatusC>()) s->immortal = true;  // the soldiers shoot back
    Vector3 rex = creature->transform()->position();
    GameObject* soldier = engine->loadPrefab("Level/Soldier");
    for (int i = 0; i < kSoldiers; ++i) {
      // A ring of rings round the creature, out of reach of its body, inside the bites' reach.
      float angle = float(i) * 137.5f * Mathf::Deg2Rad;
      float r = 6.0f + float(i % 5) * 3.0f;
      GameObject* s = engine->instantiate(*soldier, rex + Vector3{r * std::sin(angle), 0, r * std::cos(angle)}, Quaternion{});
      s->getComponent<StatusC>()->immortal = true;  // they take every bite and stay
      GameObject* hit = engine->createObject("Rifle", s->transform());
      hit->transform()->setLocalPosition({0, 1.2f, 0.8f});
      hit->addComponent<Rigidbody>()->isKinematic = true;
      auto* sphere = hit->addComponent<SphereCollider>();
      sphere->isTrigger = true;
      sphere->radius = 0.6f;
      hit->addComponent<BulletStatusC>()->Setting(8, 0, "Enemy", s);
    }
    fillProps(kProps);
    for (int i = 0; i < 240; ++i) step();
    GameObject* player = engine->find("Player");
    ok = player && player->compareTag("Player") && engine->findGameObjectsWithTag("Props").size() >= size_t(kProps);
  }
};

}  // namespace sx::bench
