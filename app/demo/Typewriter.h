#pragma once
#include <string>

#include "engine/core/Engine.h"

namespace sx {

// Types its text one character at a time in a routine and draws it with the immediate GUI.
class Typewriter : public Behaviour {
public:
  std::string text = "Stomrax";
  float secondsPerCharacter = 0.05f;
  Rect rect{20, 20, 600, 40};  // top-left origin, reference pixels
  std::string shown;

  static void describe(Describe<Typewriter>& d) {
    d.SX_FIELD(text).SX_FIELD(secondsPerCharacter)
        .SX_FIELD(rect).SX_FIELD(shown);
  }
  void Start() override;
  void OnGUI() override;

private:
  Routine type();
};

}  // namespace sx
