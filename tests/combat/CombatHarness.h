#pragma once
// Characters built in code, stepped at 60 frames per second.
#include <string>

#include "engine/core/Engine.h"
#include "game/combat/StatusC.h"

namespace sx::test {

constexpr float frame = 1.0f / 60.0f;

inline EngineConfig realContent() {
  EngineConfig c;
  c.content = STOMRAX_SOURCE_CONTENT;
  return c;
}

inline void simulate(Engine& e, double seconds) {
  int n = int(seconds / frame + 0.5);
  for (int i = 0; i < n; ++i) e.step(frame);
}

inline StatusC* character(Engine& e, const std::string& name, const std::string& tag, int maxHealth) {
  GameObject* go = e.createObject(name);
  go->tag = tag;
  auto* s = go->addComponent<StatusC>();
  s->maxHealth = maxHealth;
  s->health = maxHealth;
  return s;
}

inline int childrenNamed(const GameObject& go, const std::string& name) {
  int n = 0;
  for (Transform* c : go.transform()->children()) n += c->gameObject()->name == name && !c->gameObject()->destroyQueued();
  return n;
}

}  // namespace sx::test
