// Scene files that load are adopted and played for a few frames: components start with whatever
// values the file gave them. Everything is destroyed again before the next input.
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sx::Engine& engine = sx::fuzz::engine();
  std::vector<sx::GameObject*> roots;
  try {
    roots = engine.loadObjects(sx::parseJsonText(sx::fuzz::text(data, size), "fuzz.json"), "fuzz.json");
  } catch (const sx::LoadError&) {
    return 0;
  }
  for (int i = 0; i < 3; ++i) engine.step(1.0f / 60.0f);
  for (sx::GameObject* r : engine.rootObjects()) engine.destroy(r);
  engine.step(1.0f / 60.0f);
  return 0;
}
