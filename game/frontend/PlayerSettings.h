#pragma once
// The player's settings, kept in the preferences and applied at once wherever they act:
//
//   "Settings.Music"       float 0..1 (1)      the music's volume
//   "Settings.Effects"     float 0..1 (1)      every other sound's
//   "Settings.ControlSize" float 0.75..1.5 (1) the on-screen controls' size
//   "Settings.LeftHanded"  int 0 or 1 (0)      the controls mirrored: the stick on the right
//   "Settings.Graphics"    "high" or "low"     low: no shadows, coarser far copies, fewer pixels
//
// A saved value the game cannot use reads as its default, with a log line naming the key. The
// menu's sound toggle is the listener's volume, on top of both volumes, so it still mutes all.
#include <string>

#include "engine/core/Engine.h"

namespace sx {

enum class GraphicsQuality { High, Low };

struct SettingsValues {
  float music = 1;
  float effects = 1;
  float controlSize = 1;
  bool leftHanded = false;
  GraphicsQuality graphics = GraphicsQuality::High;
};

class PlayerSettings final : public EngineModule {
public:
  static constexpr float kVolumeStep = 0.1f;
  static constexpr float kSmallestControls = 0.75f, kLargestControls = 1.5f, kControlStep = 0.125f;

  // Reads the saved settings and applies them.
  explicit PlayerSettings(Engine& engine);
  // This engine's settings, added (and applied) when it has none yet.
  static PlayerSettings& of(Engine& engine);

  const SettingsValues& values() const { return v_; }
  // Each keeps the value (clamped to its range, on its steps), saves and applies it.
  void setMusic(float v);
  void setEffects(float v);
  void setControlSize(float v);
  void setLeftHanded(bool on);
  void setGraphics(GraphicsQuality q);

  // Hands every value to what it acts on: the sound, the renderer (when there is one), the
  // touch controls and every ControlLayout of the scene.
  void apply();

private:
  void load();
  void save();

  Engine& engine_;
  SettingsValues v_;
};

}  // namespace sx
