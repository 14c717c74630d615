/*
 * Turns an asset name into the parsed JSON of its recipe file. The name is checked before a path
 * is built from it, and ctx is filled in once the file is found, ahead of the parse.
 */
#include "engine/scene/Recipe.h"

#include "engine/core/Engine.h"
#include "engine/scene/JsonFile.h"
#include "engine/scene/SceneLoader.h"

namespace sx {

bool badAssetName(std::string_view n) {
  return n.empty() || n[0] == '/' || n.find("..") != std::string_view::npos || n.find('\\') != std::string_view::npos;
}

Json readRecipe(Engine& engine, std::string_view folder, std::string_view kind, std::string_view name, LoadContext& ctx) {
  std::string n(name);
  if (badAssetName(name)) throw LoadError("bad " + std::string(kind) + " name \"" + n + "\"");
  std::string shown = std::string(folder) + "/" + n + ".json";
  auto file = engine.contentDir() / folder / (n + ".json");
  std::string why;
  if (!isReadableFile(file, &why)) {
    // Relies on the exact text isReadableFile() gives for a missing file; rewording it there would
    // lose this message.
    if (why == "no such file") throw LoadError(shown + ": no such " + std::string(kind) + " file");
    throw LoadError(shown + ": cannot be read (" + why + ")");
  }
  ctx.file = shown;
  ctx.engine = &engine;
  return SceneLoader::parseFile(file, shown);
}

}  // namespace sx
