#pragma once
// Scripted input for tests and `--script FILE`: JSON lines, each {"at": SECONDS, <one action>}:
//   {"at": 1.0, "click": "Canvas/Menu/Play"}      press a UI button by object path
//   {"at": 1.5, "axis": {"Vertical": 1}}          set one or more axes (they stay set)
//   {"at": 2.0, "button": "Fire2", "down": true}
//   {"at": 2.0, "key": "X", "down": false}
//   {"at": 3.0, "tap": [640, 360]}               one-frame touch plus a UI hit test
//   {"at": 9.0, "quit": true}
// Blank lines and lines starting with '#' are skipped. "at" never decreases.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/input/Input.h"
#include "engine/math/Math.h"

namespace sx {

// The engine's side of the actions Input cannot hold itself.
struct ScriptSink {
  virtual ~ScriptSink() = default;
  virtual void click(std::string_view path) = 0;
  virtual void tap(Vector2 p) = 0;
  virtual void quit() = 0;
};

class InputScript {
public:
  enum class Kind { Click, Axis, Button, Key, Tap, Quit };
  struct Step {
    double at = 0;
    int line = 0;  // 1-based line in the source text
    Kind kind = Kind::Quit;
    std::string name;                                 // click path or button name
    std::vector<std::pair<std::string, float>> axes;  // for Axis
    KeyCode key = KeyCode::None;
    bool down = false;  // for Button and Key
    Vector2 point;      // for Tap
  };

  // Errors read "line 3: unknown action \"jump\"", or "NAME:3: ..." when `sourceName` is given.
  static std::optional<InputScript> parse(std::string_view text, std::string& error,
                                          std::string_view sourceName = {});
  // Errors name the file as given.
  static std::optional<InputScript> load(const std::string& path, std::string& error);

  // Applies, in order, every step not yet applied whose time is <= now (seconds since the
  // script started). Axes, buttons and keys go to `input`; click, tap and quit go to `sink`,
  // and a tap also puts a one-frame touch on `input`.
  void apply(double now, Input& input, ScriptSink& sink);
  bool finished() const { return next_ >= steps_.size(); }
  // Back to the first step, e.g. to replay.
  void rewind() { next_ = 0; }

  const std::vector<Step>& steps() const { return steps_; }
  // Time of the last step (0 for an empty script).
  double duration() const { return steps_.empty() ? 0.0 : steps_.back().at; }

private:
  std::vector<Step> steps_;
  size_t next_ = 0;
};

}  // namespace sx
