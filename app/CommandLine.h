#pragma once
// The command line of the stomrax executable.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sx {

struct Options {
  bool headless = false;
  std::string content;
  std::string dataDir;
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string scene;
  std::optional<int> level;
  std::string levelSet;  // "city" or "jungle"
  std::optional<long long> frames;
  std::optional<double> seconds;
  double dt = 1.0 / 60.0;
  bool dtGiven = false;
  std::string script;
  bool autoplay = false;
  std::string screenshot;          // PNG file; empty: none
  long long screenshotFrame = -1;  // from 1; -1: the last frame of the run
  std::string dump;
  std::string log;
  std::string record;  // writes what a window run plays
  std::string replay;  // plays a recording headless
  bool verbose = false;  // info lines on standard error too
  int width = 1280;      // the picture's size, headless and in a window
  int height = 720;
  bool sizeGiven = false;
  bool checkLayout = false;
  bool gles = false;  // OpenGL ES 3.0, what phones have, instead of OpenGL 3.3 core
  bool stats = false;  // frame statistics: printed at exit, F3 shows them in a window
  bool help = false;
};

extern const char* const usageText;

// Parses argv; on a mistake returns nothing and sets `error`.
std::optional<Options> parseCommandLine(const std::vector<std::string>& args, std::string& error);

}  // namespace sx
