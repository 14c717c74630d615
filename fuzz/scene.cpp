// Scene files: parsing and building every object, reference and prefab instance, without adopting
// the result into the running scene (a failed load never joins it either).
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneLoader.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sx::Engine& engine = sx::fuzz::engine();
  try {
    sx::Json doc = sx::parseJsonText(sx::fuzz::text(data, size), "fuzz.json");
    sx::SceneLoader loader(engine, "fuzz.json", true);
    loader.buildScene(doc);
  } catch (const sx::LoadError&) {
  }
  return 0;
}
