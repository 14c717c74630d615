#pragma once
// A sound made at load time from a small recipe in content/sounds/NAME.json: the game ships no
// binary audio. A recipe is one tone or a list of tones played one after another:
//
//   {"wave": "sine", "frequency": 440, "duration": 0.2, "volume": 0.8,
//    "attack": 0.01, "decay": 0.1, "sweep": -200}
//
//   {"rate": 22050, "wave": "square", "volume": 0.5,
//    "segments": [{"frequency": 988, "duration": 0.06}, {"frequency": 1319, "duration": 0.3}]}
//
// Members of a tone (top-level members are the defaults of every segment):
//   wave       "sine" | "square" | "saw" | "triangle" | "noise" | "silence"   (sine)
//   frequency  Hz at the start (440); for noise the rate at which it changes (white when absent)
//   sweep      Hz per second added to the frequency while it plays (0)
//   duration   seconds, more than 0 and at most 30 (0.2)
//   volume     peak amplitude 0..1 (1)
//   attack     seconds of linear fade-in (0.005)
//   decay      seconds of linear fade-out at the end (0.02)
//   duty       share of the period a square wave is high, 0.05..0.95 (0.5)
//   seed       noise seed, so the same recipe always sounds the same (1)
// Top level only: "rate" 22050 or 44100 (22050), "segments" (a list of tones). A document that
// is a bare array is a list of segments.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Asset.h"

namespace sx {

class Engine;

class AudioClip {
public:
  std::string name;
  int rate = 22050;            // samples per second
  std::vector<float> samples;  // mono, -1..1

  float length() const { return rate > 0 ? float(samples.size()) / float(rate) : 0.0f; }
  int frequency() const { return rate; }
  int channels() const { return 1; }
  float peak() const;

  // Synthesises a recipe; throws LoadError naming ctx.file and the JSON path.
  static std::shared_ptr<AudioClip> fromRecipe(const Json& recipe, std::string name, LoadContext& ctx);
  // Reads <content>/sounds/NAME.json (Engine::loadAsset caches the result).
  static std::shared_ptr<const AudioClip> loadAsset(Engine& engine, std::string_view name, std::string& error);
  // A clip field set from code: the cached clip by name, empty (and the message) when it fails.
  static Asset<AudioClip> asset(Engine& engine, std::string_view name, std::string* error = nullptr);
};

}  // namespace sx
