/*
 * Turns the argument list into one Options value in a single pass from left to right, then judges
 * the combinations that no option can judge alone. Each mistake fills `error` and returns nothing
 * at once, so the caller hears of the first problem found. The combined checks wait for the end of
 * the loop because options may come in any order, and --dt may follow the --seconds it is weighed
 * against.
 */
#include "app/CommandLine.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace sx {

// Kept by hand: parseCommandLine does not read it, so a new option goes both here and into the
// chain below. runGame prints it as it stands, so the last line needs its newline.
const char* const usageText =
    "usage: stomrax [--headless] [--content DIR] [--data-dir DIR] [--seed N] [--scene NAME] [--level N]\n"
    "               [--set city|jungle] [--frames N | --seconds S] [--dt SECONDS] [--script FILE]\n"
    "               [--autoplay] [--screenshot FILE[@FRAME]] [--dump FILE] [--log FILE] [--gles] [--stats]\n"
    "               [--verbose] [--size WIDTHxHEIGHT] [--check-layout] [--record FILE | --replay FILE]\n";

namespace {
// Succeeds only when the whole string is used up: "12" passes, while "", " 12" and "12x" fail. A
// value too large for T is an error too, not wrapped. After "12x" `out` already holds 12, so
// callers must go by the result.
template <class T>
bool number(const std::string& s, T& out) {
  const char* b = s.data();
  const char* e = b + s.size();
  auto r = std::from_chars(b, e, out);
  return r.ec == std::errc() && r.ptr == e;
}
}  // namespace

std::optional<Options> parseCommandLine(const std::vector<std::string>& args, std::string& error) {
  Options o;
  // A repeated option overwrites the earlier one: `--level 2 --level 5` starts at 5.
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves `i` onto the value, so that the loop does not take it for an option. `a` stays bound
    // to the option's own name for the message.
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless") o.headless = true;
    else if (a == "--autoplay") o.autoplay = true;
    else if (a == "--verbose" || a == "-v") o.verbose = true;
    else if (a == "--check-layout") o.checkLayout = true;
    else if (a == "--gles") o.gles = true;
    else if (a == "--stats") o.stats = true;
    else if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--content") { if (!value(o.content)) return {}; }
    else if (a == "--data-dir") { if (!value(o.dataDir)) return {}; }
    else if (a == "--scene") { if (!value(o.scene)) return {}; }
    else if (a == "--script") { if (!value(o.script)) return {}; }
    else if (a == "--dump") { if (!value(o.dump)) return {}; }
    else if (a == "--log") { if (!value(o.log)) return {}; }
    else if (a == "--record") { if (!value(o.record)) return {}; }
    else if (a == "--replay") { if (!value(o.replay)) return {}; }
    else if (a == "--seed") {
      if (!value(v)) return {};
      // The seed is unsigned, and from_chars then accepts no minus sign: "-1" is refused instead
      // of becoming a huge seed.
      if (!number(v, o.seed)) { error = "--seed needs a whole number, got \"" + v + "\""; return {}; }
      o.seedGiven = true;
    } else if (a == "--level") {
      if (!value(v)) return {};
      int n = 0;
      if (!number(v, n) || n < 1) { error = "--level needs a level number from 1, got \"" + v + "\""; return {}; }
      o.level = n;
    } else if (a == "--set") {
      if (!value(v)) return {};
      if (v != "city" && v != "jungle") { error = "--set needs city or jungle, got \"" + v + "\""; return {}; }
      o.levelSet = v;
    } else if (a == "--frames") {
      if (!value(v)) return {};
      long long n = 0;
      if (!number(v, n) || n < 0) { error = "--frames needs a frame count, got \"" + v + "\""; return {}; }
      o.frames = n;
    } else if (a == "--seconds") {
      if (!value(v)) return {};
      double s = 0;
      // from_chars reads "inf" and "nan" as numbers. A nan would slip past `s < 0`, which is false
      // for it, hence isfinite.
      if (!number(v, s) || !std::isfinite(s) || s < 0) { error = "--seconds needs a number of seconds, got \"" + v + "\""; return {}; }
      o.seconds = s;
    } else if (a == "--dt") {
      if (!value(v)) return {};
      double s = 0;
      if (!number(v, s) || !std::isfinite(s) || s <= 0 || s > 1) { error = "--dt needs seconds per frame in (0, 1], got \"" + v + "\""; return {}; }
      o.dt = s;
      o.dtGiven = true;
    } else if (a == "--size") {
      if (!value(v)) return {};
      // "1280x720" splits at 4 into "1280" and "720". A second x stays in the right half, where
      // number refuses it.
      auto x = v.find('x');
      int w = 0, h = 0;
      // Small enough that a frame buffer of it can be had; large enough to hold a panel.
      if (x == std::string::npos || !number(v.substr(0, x), w) || !number(v.substr(x + 1), h) || w < 320 || h < 240 ||
          w > 8192 || h > 8192) {
        error = "--size needs WIDTHxHEIGHT from 320x240 to 8192x8192, got \"" + v + "\"";
        return {};
      }
      o.width = w;
      o.height = h;
      o.sizeGiven = true;
    } else if (a == "--screenshot") {
      if (!value(v)) return {};
      auto at = v.rfind('@');
      o.screenshot = v.substr(0, at);
      if (at != std::string::npos) {
        long long f = 0;
        if (!number(v.substr(at + 1), f) || f < 1) { error = "--screenshot FILE@FRAME needs a frame number from 1, got \"" + v + "\""; return {}; }
        o.screenshotFrame = f;
      }
      // Reached by an empty value and by "@5", which has a frame but no file.
      if (o.screenshot.empty()) { error = "--screenshot needs a file name"; return {}; }
    } else {
      error = "unknown option \"" + a + "\"";
      return {};
    }
  }
  // A run longer than this many frames cannot be counted (and would never end anyway).
  if (o.seconds && !(*o.seconds / o.dt < 1e15)) {
    char text[96];
    std::snprintf(text, sizeof text, "--seconds %g is too long a run at --dt %g", *o.seconds, o.dt);
    error = text;
    return {};
  }
  if (!o.record.empty() && !o.replay.empty()) {
    error = "--record and --replay cannot be used together";
    return {};
  }
  if (!o.record.empty() && o.headless) {
    error = "--record needs a window: a headless run repeats from its own command line";
    return {};
  }
  if (!o.replay.empty()) {
    // A replay plays what the recording says and never touches the player's saves.
    for (const char* taken : {"--seed", "--scene", "--level", "--set", "--frames", "--seconds", "--dt", "--script", "--autoplay", "--data-dir"}) {
      // Asks the arguments, not `o`, whose fields cannot all tell: `--scene ""` leaves `scene` as
      // it was by default.
      bool given = false;
      for (const std::string& a : args) given = given || a == taken;
      if (given) {
        error = std::string("--replay takes ") + taken + " from the recording";
        return {};
      }
    }
    // runGame then opens a window for a replay only if a screenshot is wanted.
    o.headless = true;
  }
  if (o.frames && o.seconds) {
    error = "--frames and --seconds cannot be used together";
    return {};
  }
  // Covers --frames alone. A length that comes from --seconds or from a recording is known only in
  // runGame, which tests the frame number again.
  if (o.screenshotFrame > 0 && o.frames && o.screenshotFrame > *o.frames) {
    error = "--screenshot frame " + std::to_string(o.screenshotFrame) + " comes after the last frame (--frames " + std::to_string(*o.frames) + ")";
    return {};
  }
  return o;
}

}  // namespace sx
