#pragma once
// The device screen's orientation. A desktop window has none to change; the value is kept so
// that what the game asked for can be read back.
#include "engine/core/Engine.h"

namespace sx {

enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, AutoRotation };

class Screen final : public EngineModule {
public:
  static Screen& of(Engine& engine);
  ScreenOrientation orientation = ScreenOrientation::AutoRotation;
  void setOrientation(ScreenOrientation o) { orientation = o; }
};

}  // namespace sx
