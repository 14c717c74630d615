/*
 * Parses a JSON-lines script into time-ordered steps and plays them back against a clock. Text
 * passes through parse, which trims and numbers each line, and readStep, which checks one object
 * and fills one Step; the first bad line ends parsing with a message and no script. Playback keeps
 * just an index into the steps, so apply relies on the non-decreasing times that parse enforces
 * and can stop at the first step that is not yet due.
 */
#include "engine/input/InputScript.h"

#include <array>
#include <cmath>
#include <limits>
#include <sstream>

#include "engine/scene/JsonFile.h"

namespace sx {

namespace {

using json = Json;

constexpr std::array<std::string_view, 6> kActions = {"click", "axis", "button", "key", "tap", "quit"};

// The carriage return is stripped only at the end, where files with CRLF line endings leave one
// after the split on newline.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

std::string quote(std::string_view s) { return "\"" + std::string(s) + "\""; }

// "invalid JSON at column 7: syntax error ..."
std::string jsonError(const JsonProblem& p) {
  // Column 0 is taken to mean that no position is known.
  if (p.column == 0) return "invalid JSON: " + p.message;
  return "invalid JSON at column " + std::to_string(p.column) + ": " + p.message;
}

// A value a float can hold; JSON allows far larger numbers.
bool fitsFloat(const json& v) {
  // Compares as double before any narrowing, so 1e300 is refused here instead of being converted
  // to a float that cannot hold it.
  return v.is_number() && std::fabs(v.get<double>()) <= double(std::numeric_limits<float>::max());
}

// Fills `step` from one parsed line; returns an error message or empty.
std::string readStep(const json& j, InputScript::Step& step) {
  using Kind = InputScript::Kind;
  if (!j.is_object()) return "expected a JSON object";

  auto at = j.find("at");
  if (at == j.end()) return "\"at\" is missing";
  if (!at->is_number()) return "\"at\" must be a number";
  step.at = at->get<double>();
  if (!std::isfinite(step.at) || step.at < 0) return "\"at\" must be zero or more";

  std::string_view action;
  // Any key besides "at" and "down" has to be an action, so a misspelt field is reported rather
  // than ignored. The match views the static table, not the JSON key.
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    if (key == "at" || key == "down") continue;
    std::string_view match;
    for (std::string_view a : kActions)
      if (a == key) match = a;
    if (match.empty()) return "unknown action " + quote(key);
    if (!action.empty())
      return "more than one action (" + quote(action) + " and " + quote(key) + ")";
    action = match;
  }
  if (action.empty()) return "no action (expected click, axis, button, key, tap or quit)";

  const json& v = j.at(std::string(action));
  bool wantsDown = action == "button" || action == "key";
  auto down = j.find("down");
  if (wantsDown) {
    if (down == j.end()) return "\"down\" is missing";
    if (!down->is_boolean()) return "\"down\" must be true or false";
    step.down = down->get<bool>();
  } else if (down != j.end()) {
    // A stray "down" is an error: {"at": 1, "click": "A", "down": true} is refused.
    return "\"down\" only goes with \"button\" or \"key\"";
  }

  if (action == "click" || action == "button") {
    if (!v.is_string() || v.get_ref<const std::string&>().empty())
      return quote(action) + " must be a non-empty string";
    step.kind = action == "click" ? Kind::Click : Kind::Button;
    step.name = v.get<std::string>();
  } else if (action == "key") {
    if (!v.is_string()) return "\"key\" must be a key name";
    step.kind = Kind::Key;
    step.key = keyFromName(v.get_ref<const std::string&>());
    // The name "None" ends up here too, as keyFromName gives the same result for it as for an
    // unknown name.
    if (step.key == KeyCode::None) return "unknown key name " + quote(v.get_ref<const std::string&>());
  } else if (action == "axis") {
    if (!v.is_object() || v.empty()) return "\"axis\" must be an object of axis names to numbers";
    step.kind = Kind::Axis;
    for (auto it = v.begin(); it != v.end(); ++it) {
      if (it.key().empty()) return "axis name is empty";
      if (!fitsFloat(*it)) return "axis " + quote(it.key()) + " must be a number";
      step.axes.emplace_back(it.key(), it->get<float>());
    }
  } else if (action == "tap") {
    // The size test must come before the element reads, which it guards by short-circuit.
    if (!v.is_array() || v.size() != 2 || !fitsFloat(v[0]) || !fitsFloat(v[1]))
      return "\"tap\" must be [x, y]";
    step.kind = Kind::Tap;
    step.point = {v[0].get<float>(), v[1].get<float>()};
  } else {  // quit
    // False is refused, so a quit step cannot be switched off by its value.
    if (!v.is_boolean() || !v.get<bool>()) return "\"quit\" must be true";
    step.kind = Kind::Quit;
  }
  return {};
}

}  // namespace

std::optional<InputScript> InputScript::parse(std::string_view text, std::string& error,
                                              std::string_view sourceName) {
  error.clear();
  InputScript script;
  int lineNo = 0;
  // Returns nullopt so that callers can set the error and leave parse in one statement.
  auto fail = [&](const std::string& msg) {
    error = sourceName.empty() ? "line " + std::to_string(lineNo) + ": " + msg
                               : std::string(sourceName) + ":" + std::to_string(lineNo) + ": " + msg;
    return std::nullopt;
  };

  // The lineNo test lets empty text through once, giving a valid script with no steps. A final
  // newline adds no extra line.
  while (!text.empty() || lineNo == 0) {
    size_t nl = text.find('\n');
    std::string_view raw = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
    ++lineNo;

    std::string_view line = trim(raw);
    if (line.empty() || line.front() == '#') continue;

    json j;
    JsonProblem problem;
    if (!parseJson(line, j, problem)) return fail(jsonError(problem));
    Step step;
    step.line = lineNo;
    if (std::string msg = readStep(j, step); !msg.empty()) return fail(msg);
    // Equal times are allowed, and such steps run in file order.
    if (!script.steps_.empty() && step.at < script.steps_.back().at) {
      std::ostringstream msg;
      msg << "\"at\" " << step.at << " is before the previous line's " << script.steps_.back().at;
      return fail(msg.str());
    }
    script.steps_.push_back(std::move(step));
  }
  return script;
}

std::optional<InputScript> InputScript::load(const std::string& path, std::string& error) {
  std::string text;
  try {
    text = readTextFile(path, path);
  } catch (const LoadError& e) {
    // Only LoadError becomes a message; other exceptions pass through to the caller.
    error = e.what();
    return std::nullopt;
  }
  return parse(text, error, path);
}

void InputScript::apply(double now, Input& input, ScriptSink& sink) {
  // Catches up on everything due: with steps at 1.0, 1.5 and 2.0, a call at 1.6 runs the first two
  // and leaves next_ at 2. A press and release that fall due in the same call still give both
  // edges.
  while (next_ < steps_.size() && steps_[next_].at <= now) {
    // The index moves on before the step runs, so finished() is already true while the sink
    // handles the last step.
    const Step& s = steps_[next_++];
    switch (s.kind) {
      case Kind::Click: sink.click(s.name); break;
      case Kind::Axis:
        for (const auto& [name, value] : s.axes) input.setAxis(name, value);
        break;
      case Kind::Button: input.setButton(s.name, s.down); break;
      case Kind::Key: input.setKey(s.key, s.down); break;
      case Kind::Tap:
        // The sink is told of the tap even when Input has no free touch slot and returns -1.
        input.tap(s.point);
        sink.tap(s.point);
        break;
      case Kind::Quit: sink.quit(); break;
    }
  }
}

}  // namespace sx
