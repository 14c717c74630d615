// Asset recipes: the first byte picks the kind (texture, model, sound, animation clips), the
// rest is the file.
#include "engine/anim/AnimationClip.h"
#include "engine/audio/AudioClip.h"
#include "engine/render/Model.h"
#include "engine/render/Texture.h"
#include "engine/scene/JsonFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte is the selector, so an empty input has nothing to pick with; a one-byte input
  // goes on and parses an empty text.
  if (size < 1) return 0;
  sx::Engine& engine = sx::fuzz::engine();
  // A LoadError is the expected answer to bad input; another exception type would escape and end
  // the run as a finding.
  try {
    sx::LoadContext ctx;
    ctx.engine = &engine;
    ctx.file = "recipe.json";
    sx::Json doc = sx::parseJsonText(sx::fuzz::text(data + 1, size - 1), ctx.file);
    // The remainder lets each byte value pick a loader: 5 % 4 is 1, a model.
    switch (data[0] % 4) {
      case 0: sx::Texture::fromRecipe(doc, "fuzz", ctx); break;
      case 1: sx::Model::fromRecipe(doc, "fuzz", ctx); break;
      case 2: sx::AudioClip::fromRecipe(doc, "fuzz", ctx); break;
      default: {
        sx::AnimationClipSet clips;
        sx::AnimationClipSet::readClips(doc, clips, ctx);
        break;
      }
    }
  } catch (const sx::LoadError&) {
  }
  return 0;
}
