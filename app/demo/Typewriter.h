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
    d.field("text", &Typewriter::text).field("secondsPerCharacter", &Typewriter::secondsPerCharacter)
        .field("rect", &Typewriter::rect).field("shown", &Typewriter::shown);
  }
  void Start() override;
  void OnGUI() override;

private:
  Routine type();
};

}  // namespace sx
