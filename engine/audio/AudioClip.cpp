/*
 * Turns a JSON sound recipe into mono float samples. fromRecipe reads the top-level members into a
 * default Tone, then either synthesises that tone alone or copies it for each segment, lays the
 * segment's own members over the copy and appends its samples to the same buffer. readTone checks
 * keys and ranges before the tone reaches synthesise, which does no checks of its own. A failure
 * goes through the LoadContext, whose scopes supply the JSON path.
 */
#include "engine/audio/AudioClip.h"

#include "engine/scene/Recipe.h"

#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/scene/SceneLoader.h"

namespace sx {

namespace {

enum class Wave { Sine, Square, Saw, Triangle, Noise, Silence };

struct Tone {
  Wave wave = Wave::Sine;
  float frequency = 440;
  // Needed because a frequency of 440 may be the default or written in the recipe, and noise
  // sounds different in the two cases.
  bool frequencyGiven = false;
  float sweep = 0;
  float duration = 0.2f;
  float volume = 1;
  float attack = 0.005f;
  float decay = 0.02f;
  float duty = 0.5f;
  int seed = 1;
};

// The order must match Wave: readTone casts an index in this table straight to the enum.
constexpr const char* kWaveNames[] = {"sine", "square", "saw", "triangle", "noise", "silence"};
// A name added here also needs a branch in readTone; without one it would be accepted and ignored.
constexpr const char* kToneMembers[] = {"wave", "frequency", "sweep", "duration", "volume", "attack", "decay", "duty", "seed"};
constexpr float kMaxDuration = 30;

bool isToneMember(std::string_view k) {
  for (const char* m : kToneMembers)
    if (k == m) return true;
  return false;
}

std::string toneMemberList() {
  std::string s;
  for (const char* m : kToneMembers) s += (s.empty() ? "" : ", ") + std::string(m);
  return s;
}

void readNumber(const Json& j, const char* key, float& out, float lo, float hi, const char* range, LoadContext& ctx) {
  LoadContext::Scope s(ctx, key);
  Codec<float>::load(j, out, ctx);
  // Written as a negated range test so that NaN, which fails both comparisons, is rejected as
  // well.
  if (!(out >= lo && out <= hi)) ctx.failMessage(std::string("expected ") + range + ", got " + std::to_string(out));
}

// Reads the tone members present in `j` over `t`; other members must be in `extra`.
void readTone(const Json& j, Tone& t, LoadContext& ctx, std::initializer_list<const char*> extra) {
  if (!j.is_object()) ctx.fail("a tone object", j);
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& k = it.key();
    bool allowed = isToneMember(k);
    // Names in extra pass the check but match no branch below; fromRecipe reads those members
    // itself.
    for (const char* e : extra) allowed |= k == e;
    if (!allowed) {
      LoadContext::Scope s(ctx, k);
      std::string list = toneMemberList();
      for (const char* e : extra) list += std::string(", ") + e;
      ctx.failMessage("unknown member of a sound recipe, expected one of " + list);
    }
    const Json& v = it.value();
    if (k == "wave") {
      LoadContext::Scope s(ctx, k);
      if (!v.is_string()) ctx.fail("a wave name", v);
      bool found = false;
      for (size_t i = 0; i < std::size(kWaveNames); ++i)
        if (v.get<std::string>() == kWaveNames[i]) {
          t.wave = Wave(i);
          found = true;
        }
      if (!found) ctx.failMessage("unknown wave \"" + v.get<std::string>() + "\", expected one of sine, square, saw, triangle, noise, silence");
    } else if (k == "frequency") {
      readNumber(v, "frequency", t.frequency, 0, 20000, "a frequency of 0 to 20000 Hz", ctx);
      // Segments inherit this flag with the copied defaults, so a frequency at the top level turns
      // off white noise in all of them.
      t.frequencyGiven = true;
    } else if (k == "sweep") {
      readNumber(v, "sweep", t.sweep, -100000, 100000, "a sweep of -100000 to 100000 Hz per second", ctx);
    } else if (k == "duration") {
      readNumber(v, "duration", t.duration, 1e-4f, kMaxDuration, "a duration of more than 0 and at most 30 seconds", ctx);
    } else if (k == "volume") {
      readNumber(v, "volume", t.volume, 0, 1, "a volume of 0 to 1", ctx);
    } else if (k == "attack") {
      readNumber(v, "attack", t.attack, 0, kMaxDuration, "an attack of 0 to 30 seconds", ctx);
    } else if (k == "decay") {
      readNumber(v, "decay", t.decay, 0, kMaxDuration, "a decay of 0 to 30 seconds", ctx);
    } else if (k == "duty") {
      readNumber(v, "duty", t.duty, 0.05f, 0.95f, "a duty of 0.05 to 0.95", ctx);
    } else if (k == "seed") {
      LoadContext::Scope s(ctx, k);
      Codec<int>::load(v, t.seed, ctx);
    }
  }
}

// Deterministic noise: the same recipe gives the same samples on every machine.
struct NoiseGen {
  uint32_t state;
  // The product wraps as unsigned arithmetic. Adding 1 gives seed 0 a non-zero state, which
  // matters because the shifts and xors in next() would leave a zero state at zero for good.
  explicit NoiseGen(int seed) : state(uint32_t(seed) * 2654435761u + 1u) {}
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // The top 24 bits fit a float exactly; divided by 2^23 they give 0 to just under 2, so the
    // result runs from -1 to just under 1.
    return float(state >> 8) / float(1u << 23) - 1.0f;
  }
};

void synthesise(const Tone& t, int rate, std::vector<float>& out) {
  // The length is rounded to whole samples: 0.2 s at 22050 gives 4410.
  size_t n = size_t(std::lround(double(t.duration) * rate));
  out.reserve(out.size() + n);
  double phase = 0;  // in periods
  NoiseGen noise(t.seed);
  float held = noise.next();
  double holdPhase = 0;
  bool whiteNoise = t.wave == Wave::Noise && !t.frequencyGiven;
  for (size_t i = 0; i < n; ++i) {
    double time = double(i) / rate;
    // A falling sweep stops at 0 Hz: 440 Hz with a sweep of -1000 gets there after 0.44 s. From
    // then on the phase stands still and the wave holds its level instead of running backwards.
    double freq = std::max(0.0, double(t.frequency) + double(t.sweep) * time);
    double p = phase - std::floor(phase);
    float s = 0;
    switch (t.wave) {
      case Wave::Sine: s = float(std::sin(2.0 * Mathf::PI * p)); break;
      case Wave::Square: s = p < t.duty ? 1.0f : -1.0f; break;
      case Wave::Saw: s = float(2.0 * p - 1.0); break;
      // Rises from -1 at p = 0 through 0 at 0.25 to 1 at 0.5, then falls through 0 at 0.75 back
      // towards -1.
      case Wave::Triangle: s = float(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p); break;
      case Wave::Noise:
        if (whiteNoise) {
          s = noise.next();
        } else {
          // Sample and hold: lower frequencies sound rougher.
          holdPhase += freq / rate;
          // At a steady 1000 Hz and a rate of 22050 a new value is drawn about every 22 samples.
          // Keeping the fraction stops the average rate from drifting.
          if (holdPhase >= 1) {
            holdPhase -= std::floor(holdPhase);
            held = noise.next();
          }
          s = held;
        }
        break;
      case Wave::Silence: s = 0; break;
    }
    // The phase is summed step by step rather than computed as frequency times time, so a sweep
    // bends the pitch without a jump in the wave.
    phase += freq / rate;
    // Linear envelope; the fades keep segment joins free of clicks.
    double env = 1;
    // The lower of the two fades wins where they overlap, and a fade of 0 is skipped to avoid a
    // division by zero. The first sample of an attack is exactly 0.
    if (t.attack > 0) env = std::min(env, time / t.attack);
    // n - i counts the samples left, including this one. A decay of 0.02 s at 22050 covers the
    // last 441 samples and ends at 1/441 of full level.
    if (t.decay > 0) env = std::min(env, (double(n - i) / rate) / t.decay);
    out.push_back(s * t.volume * float(std::clamp(env, 0.0, 1.0)));
  }
}

}  // namespace

// Negative swings count by their size; a clip with no samples gives 0.
float AudioClip::peak() const {
  float p = 0;
  for (float s : samples) p = std::max(p, std::fabs(s));
  return p;
}

std::shared_ptr<AudioClip> AudioClip::fromRecipe(const Json& recipe, std::string name, LoadContext& ctx) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  Tone defaults;
  const Json* segments = nullptr;
  // A bare array has no place for a rate or shared members, so the clip's own rate and the
  // built-in Tone defaults apply.
  if (recipe.is_array()) {
    segments = &recipe;
  } else {
    if (!recipe.is_object()) ctx.fail("a sound recipe object", recipe);
    readTone(recipe, defaults, ctx, {"rate", "segments"});
    if (recipe.contains("rate")) {
      LoadContext::Scope s(ctx, "rate");
      Codec<int>::load(recipe["rate"], clip->rate, ctx);
      if (clip->rate != 22050 && clip->rate != 44100) ctx.failMessage("expected a rate of 22050 or 44100");
    }
    if (recipe.contains("segments")) segments = &recipe["segments"];
  }
  if (!segments) {
    synthesise(defaults, clip->rate, clip->samples);
    return clip;
  }
  // Puts "segments" on the error path when the list is a member; in a bare array the index follows
  // the root directly. It is declared out here so that it lasts through the loop.
  std::optional<LoadContext::Scope> scope;
  if (!recipe.is_array()) scope.emplace(ctx, "segments");
  if (!segments->is_array() || segments->empty()) ctx.fail("a non-empty array of tones", *segments);
  float total = 0;
  for (size_t i = 0; i < segments->size(); ++i) {
    LoadContext::Scope si(ctx, i);
    // A fresh copy each time, so one segment's members do not leak into the next.
    Tone t = defaults;
    readTone((*segments)[i], t, ctx, {});
    total += t.duration;
    // Tested before synthesis, so the segment that crosses the limit costs no samples.
    if (total > kMaxDuration) ctx.failMessage("the sound is longer than 30 seconds");
    synthesise(t, clip->rate, clip->samples);
  }
  return clip;
}

std::shared_ptr<const AudioClip> AudioClip::loadAsset(Engine& engine, std::string_view name, std::string& error) {
  return loadRecipe<AudioClip>(engine, "sounds", "sound", name, error,
                               [&](const Json& doc, LoadContext& ctx) { return fromRecipe(doc, std::string(name), ctx); });
}

Asset<AudioClip> AudioClip::asset(Engine& engine, std::string_view name, std::string* error) {
  Asset<AudioClip> a;
  // The name is set whether or not the load succeeds, so a failed asset still tells what was asked
  // for.
  a.name = std::string(name);
  a.ptr = engine.loadAsset<AudioClip>(name, error);
  return a;
}

}  // namespace sx
