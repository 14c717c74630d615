/*
 * Holds one set of settings per engine and pushes it to sound, renderer and controls. Construction
 * loads the saved values and applies them; after that each setter follows the same path: bring the
 * value into range, save, apply. Loading checks each key on its own, so one unusable value does
 * not cost the player the others.
 */
#include "game/frontend/PlayerSettings.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/audio/AudioSystem.h"
#include "engine/prefs/Prefs.h"
#include "engine/render/Renderer.h"
#include "game/frontend/GameSettings.h"
#include "platform/TouchControls.h"

namespace sx {

namespace {
constexpr const char* kMusic = "Settings.Music";
constexpr const char* kEffects = "Settings.Effects";
constexpr const char* kControlSize = "Settings.ControlSize";
constexpr const char* kLeftHanded = "Settings.LeftHanded";
constexpr const char* kGraphics = "Settings.Graphics";

// A saved float in [lo, hi], else `def` with a log line.
float savedFloat(Engine& e, const char* key, float def, float lo, float hi) {
  Prefs& p = e.prefs();
  if (!p.has(key)) return def;
  // NaN as the fallback fails the test below, so a value that cannot be read is logged and not
  // taken for a real one.
  float v = p.getFloat(key, std::numeric_limits<float>::quiet_NaN());
  if (std::isfinite(v) && v >= lo && v <= hi) return v;
  e.log().warning(std::string(key) + ": the saved value cannot be used, it reads as its default");
  return def;
}

// Steps are counted from `lo`, not from zero. For control sizes, 1.2 is 3.6 steps above 0.75,
// rounds to 4 and becomes 1.25. A value that is not finite becomes `lo`, and the last clamp keeps
// rounding from passing `hi`.
float onSteps(float v, float lo, float hi, float step) {
  if (!std::isfinite(v)) v = lo;
  v = std::clamp(v, lo, hi);
  return std::clamp(lo + std::round((v - lo) / step) * step, lo, hi);
}
}  // namespace

PlayerSettings::PlayerSettings(Engine& engine) : engine_(engine) {
  load();
  apply();
}

PlayerSettings& PlayerSettings::of(Engine& engine) {
  // The first caller creates the module, so its saved settings take effect at that moment.
  if (auto* m = engine.module<PlayerSettings>()) return *m;
  return engine.addModule<PlayerSettings>(engine);
}

void PlayerSettings::load() {
  Engine& e = engine_;
  v_.music = savedFloat(e, kMusic, 1, 0, 1);
  v_.effects = savedFloat(e, kEffects, 1, 0, 1);
  v_.controlSize = savedFloat(e, kControlSize, 1, kSmallestControls, kLargestControls);
  v_.leftHanded = false;
  if (e.prefs().has(kLeftHanded)) {
    // The fallback is neither 0 nor 1, so it ends in the warning and the right-handed default.
    int hand = e.prefs().getInt(kLeftHanded, std::numeric_limits<int>::min());
    if (hand == 0 || hand == 1) v_.leftHanded = hand == 1;
    else e.log().warning(std::string(kLeftHanded) + ": the saved value cannot be used, it reads as its default");
  }
  v_.graphics = GraphicsQuality::High;
  if (e.prefs().has(kGraphics)) {
    std::string g = e.prefs().getString(kGraphics, "?");
    if (g == "low") v_.graphics = GraphicsQuality::Low;
    else if (g != "high") e.log().warning(std::string(kGraphics) + ": the saved value cannot be used, it reads as its default");
  }
}

// Writes all five keys whichever one changed, so a saved value that was rejected at load is
// replaced by its default on the next change of any setting.
void PlayerSettings::save() {
  Prefs& p = engine_.prefs();
  p.setFloat(kMusic, v_.music);
  p.setFloat(kEffects, v_.effects);
  p.setFloat(kControlSize, v_.controlSize);
  p.setInt(kLeftHanded, v_.leftHanded ? 1 : 0);
  p.setString(kGraphics, v_.graphics == GraphicsQuality::Low ? "low" : "high");
}

void PlayerSettings::setMusic(float v) {
  v_.music = onSteps(v, 0, 1, kVolumeStep);
  save();
  apply();
}
void PlayerSettings::setEffects(float v) {
  v_.effects = onSteps(v, 0, 1, kVolumeStep);
  save();
  apply();
}
void PlayerSettings::setControlSize(float v) {
  v_.controlSize = onSteps(v, kSmallestControls, kLargestControls, kControlStep);
  save();
  apply();
}
void PlayerSettings::setLeftHanded(bool on) {
  v_.leftHanded = on;
  save();
  apply();
}
void PlayerSettings::setGraphics(GraphicsQuality q) {
  v_.graphics = q;
  save();
  apply();
}

void PlayerSettings::apply() {
  AudioSystem& audio = AudioSystem::of(engine_);
  audio.setMusicVolume(v_.music);
  audio.setEffectsVolume(v_.effects);
  if (Renderer* r = engine_.module<Renderer>())
    r->setQuality(v_.graphics == GraphicsQuality::Low ? RenderQuality::low() : RenderQuality::high());
  if (TouchControls* t = engine_.module<TouchControls>()) {
    t->controlScale = v_.controlSize;
    t->mirrored = v_.leftHanded;
  }
  // A layout that has not started yet ignores this call and reads the same values in its own
  // Start.
  for (ControlLayout* c : engine_.findObjectsOfType<ControlLayout>(true)) c->relayout(v_.controlSize, v_.leftHanded);
}

}  // namespace sx
