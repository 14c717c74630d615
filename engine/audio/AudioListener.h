#pragma once
// Marks the object that hears (the camera, usually). Volume and pause are global, kept by the
// AudioSystem; these helpers read and write them there.
#include "engine/core/Component.h"

namespace sx {

class AudioListener : public Component {
public:
  static void describe(Describe<AudioListener>&) {}

  static float volume(Engine& engine);
  static void setVolume(Engine& engine, float v);  // clamped to 0..1
  static bool pause(Engine& engine);
  static void setPause(Engine& engine, bool paused);
};

}  // namespace sx
