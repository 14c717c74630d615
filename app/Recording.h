#pragma once
// A played run written down so that it plays again: `--record FILE` in a window, `--replay FILE`
// headless. JSON lines:
//
//   {"recording": 1, "content": "<fingerprint>", "seed": 7, "scene": "MainMenu", "level": 1,
//    "set": "city", "autoplay": false, "script": ["<line>", ...], "prefs": {...}}
//   {"frame": 1, "dt": 0.016667, "size": [1280, 720], "clock": 1767571200, "events": [...]}
//   ...
//   {"end": 412}
//
// The first line holds what a run starts from: the content folder's fingerprint, the command
// line's choices, the script's lines and the saved preferences as they were. Then one line per
// frame: its time step, and where they changed the window's size and the wall clock's second,
// and every window event the game reads, polled before that frame. The last line counts the
// frames, so a recording cut short is told from one that ended.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <istream>
#include <optional>
#include <string>
#include <vector>

#include <SDL_events.h>

#include "engine/math/Math.h"
#include "engine/prefs/Prefs.h"
#include "engine/reflect/Context.h"

namespace sx {

// One number for every file of a content folder (names and bytes); two folders that differ
// anywhere differ here.
std::string contentFingerprint(const std::filesystem::path& dir);

// The window events a recording keeps, as JSON; null for an event the game never reads.
Json eventToJson(const SDL_Event& e);
// Back from JSON; false with `error` naming what is wrong.
bool eventFromJson(const Json& j, SDL_Event& out, std::string& error);

struct RecordingStart {
  std::string content;  // fingerprint
  uint64_t seed = 0;
  std::string scene;
  std::optional<int> level;
  std::string levelSet;
  bool autoplay = false;
  std::vector<std::string> script;  // the --script file's lines, empty without one
  Prefs::Contents prefs;
};

struct RecordedFrame {
  double dt = 0;
  std::optional<Vector2> size;       // window coordinates, when it changed
  std::optional<int64_t> clock;      // wall clock seconds, when it changed
  std::vector<SDL_Event> events;
};

struct Recording {
  RecordingStart start;
  std::vector<RecordedFrame> frames;

  // Errors read "FILE:LINE: what".
  static std::optional<Recording> load(const std::string& path, std::string& error);
  // The same from a stream; errors name `shownName`.
  static std::optional<Recording> read(std::istream& in, const std::string& shownName, std::string& error);
};

// Writes a recording as the run goes; every line is flushed, so a run that crashes still leaves
// what it played (without its end line).
class RecordingWriter {
public:
  ~RecordingWriter();
  bool open(const std::string& path, const RecordingStart& start, std::string& error);
  // Before the frame is stepped: its time step, size, clock and the events polled for it.
  void frame(double dt, Vector2 size, int64_t clock, const std::vector<SDL_Event>& events);
  // The end line; false when the file could not be written.
  bool finish(std::string& error);

private:
  void line(const Json& j);

  std::FILE* f_ = nullptr;
  std::string path_;
  long long frames_ = 0;
  Vector2 size_{-1, -1};
  int64_t clock_ = -1;
  bool failed_ = false;
};

}  // namespace sx
