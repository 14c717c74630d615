#pragma once
// Assets made from a JSON recipe at content/<folder>/<name>.json (sounds, animators, models,
// textures). Every mistake becomes one message naming the file and the JSON path.
#include <memory>
#include <string>
#include <string_view>

#include "engine/reflect/Context.h"

namespace sx {

class Engine;

// Names are paths inside the folder: no leading slash, no "..", no backslash.
bool badAssetName(std::string_view name);

// Reads and parses the recipe; sets ctx.file and ctx.engine. Throws LoadError.
Json readRecipe(Engine& engine, std::string_view folder, std::string_view kind, std::string_view name, LoadContext& ctx);

// build(doc, ctx) makes the asset; null and `error` set when anything is wrong.
template <class T, class Build>
std::shared_ptr<const T> loadRecipe(Engine& engine, std::string_view folder, std::string_view kind,
                                    std::string_view name, std::string& error, Build&& build) {
  try {
    LoadContext ctx;
    Json doc = readRecipe(engine, folder, kind, name, ctx);
    return build(doc, ctx);
  } catch (const LoadError& e) {
    error = e.what();
    return nullptr;
  }
}

}  // namespace sx
