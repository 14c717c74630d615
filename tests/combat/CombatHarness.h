#pragma once
// Characters built in code, stepped at 60 frames per second.
#include <string>

#include "engine/core/Engine.h"
#include "game/combat/StatusC.h"
#include "support/Probe.h"

namespace sx::test {

inline StatusC* character(Engine& e, const std::string& name, const std::string& tag, int maxHealth) {
  GameObject* go = e.createObject(name);
  go->tag = tag;
  auto* s = go->addComponent<StatusC>();
  s->maxHealth = maxHealth;
  s->health = maxHealth;
  return s;
}

// The first live scene object of this name (active or not), or null.
inline GameObject* named(Engine& e, const std::string& name) {
  return e.findSceneObject([&](const GameObject& go) { return go.name == name; });
}

// How many live scene objects carry this name.
inline int live(Engine& e, const std::string& name) {
  int n = 0;
  for (GameObject* go : e.sceneObjects()) n += go->name == name && !go->destroyQueued();
  return n;
}

inline int childrenNamed(const GameObject& go, const std::string& name) {
  int n = 0;
  for (Transform* c : go.transform()->children()) n += c->gameObject()->name == name && !c->gameObject()->destroyQueued();
  return n;
}

}  // namespace sx::test
