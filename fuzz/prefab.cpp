// Prefab files: one object entry with its children, components and nested prefab instances.
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sx::Engine& engine = sx::fuzz::engine();
  try {
    sx::Json doc = sx::parseJsonText(sx::fuzz::text(data, size), "prefabs/fuzz.json");
    sx::SceneLoader loader(engine, "prefabs/fuzz.json", true);
    loader.buildPrefab(doc);
  } catch (const sx::LoadError&) {
  }
  return 0;
}
