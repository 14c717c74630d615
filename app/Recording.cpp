/*
 * Writes a play session to a text file of one JSON object per line and reads such a file back into
 * memory. The first line holds the start state, then comes one line per frame with its time step
 * and input events, and last an end line with the frame count. RecordingWriter must be used in the
 * order open, frame, finish; Recording::read checks the same order and refuses a file that breaks
 * it. The writing and reading helpers come in pairs, prefsToJson with prefsFromJson and
 * eventToJson with eventFromJson, so a change to one side needs the same change in the other.
 * Faults in the data come back as a false or empty result with a message in `error`.
 */
#include "app/Recording.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>

#include "engine/input/SdlInput.h"
#include "engine/scene/JsonFile.h"

namespace sx {

namespace {

// Written into the first line by open; read accepts this number alone, so a change to the line
// layout that old files don't follow needs a new number here.
constexpr int kFormat = 1;
// A longer line than this is no line the game wrote (a frame with a storm of events is a few KB).
constexpr size_t kLongestLine = 4u << 20;

// FNV-1a, 64 bits: enough to tell two folders apart, not a guard against forgery.
struct Fnv {
  uint64_t h = 1469598103934665603ull;
  // The state carries over from call to call, so the result depends on the order of the bytes but
  // not on how they are split into calls. The multiplication wraps at 64 bits, which is defined
  // for unsigned numbers.
  void add(const void* data, size_t n) {
    auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  }
  // The terminator marks where a string stops: "ab" then "c" hashes differently from "a" then
  // "bc".
  void add(const std::string& s) { add(s.data(), s.size() + 1); }  // with its terminator
};

// A whole number in [lo, hi] under `key`; false with `error` set.
template <class T>
bool whole(const Json& j, const char* key, T& out, long long lo, long long hi, std::string& error) {
  // `out` is written only on the last step, so a caller's value survives a failure. The caller
  // must pass bounds that fit T, since the final cast doesn't check again.
  auto it = j.find(key);
  if (it == j.end()) {
    error = std::string("\"") + key + "\" is missing";
    return false;
  }
  // A number written with a fraction or exponent is refused even when its value is whole, such as
  // 3.0.
  if (!it->is_number_integer()) {
    error = std::string("\"") + key + "\" must be a whole number";
    return false;
  }
  long long v = 0;
  if (it->is_number_unsigned()) {
    uint64_t u = it->get<uint64_t>();
    // An unsigned value above the long long maximum would turn negative in the cast below and
    // could then pass the range test. 9223372036854775808 stops here, for example.
    if (u > uint64_t(std::numeric_limits<long long>::max())) {
      error = std::string("\"") + key + "\" is out of range";
      return false;
    }
    v = (long long)u;
  } else {
    v = it->get<long long>();
  }
  if (v < lo || v > hi) {
    error = std::string("\"") + key + "\" must lie in [" + std::to_string(lo) + ", " + std::to_string(hi) + "]";
    return false;
  }
  out = T(v);
  return true;
}

// Takes a JSON true or false only; 0, 1 or a missing key fails and leaves `out` as it was.
bool flag(const Json& j, const char* key, bool& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_boolean()) {
    error = std::string("\"") + key + "\" must be true or false";
    return false;
  }
  out = it->get<bool>();
  return true;
}

// The size test comes before the narrowing because a double beyond the float range has no defined
// float value: 1e39 is refused, 1e38 passes.
bool decimal(const Json& j, const char* key, float& out, std::string& error) {
  auto it = j.find(key);
  if (it == j.end() || !it->is_number() || !std::isfinite(it->get<double>()) ||
      std::fabs(it->get<double>()) > double(std::numeric_limits<float>::max())) {
    error = std::string("\"") + key + "\" must be a number";
    return false;
  }
  out = float(it->get<double>());
  return true;
}

constexpr long long kI32Lo = std::numeric_limits<int32_t>::min(), kI32Hi = std::numeric_limits<int32_t>::max();
constexpr long long kI64Lo = std::numeric_limits<long long>::min(), kI64Hi = std::numeric_limits<long long>::max();

// Values go out as a list of [key, {type: value}] rows rather than as one object, which keeps
// their order and tells the int 1 from the float 1.0. A float is widened to double without loss,
// so narrowing it in prefsFromJson gives the same float again.
Json prefsToJson(const Prefs::Contents& c) {
  Json prefs = Json::array();
  for (const auto& [key, value] : c.prefs) {
    Json row = Json::array({key});
    if (const int* i = std::get_if<int>(&value)) row.push_back(Json::object({{"int", *i}}));
    else if (const float* f = std::get_if<float>(&value)) row.push_back(Json::object({{"float", double(*f)}}));
    else row.push_back(Json::object({{"string", std::get<std::string>(value)}}));
    prefs.push_back(std::move(row));
  }
  Json funds = Json::object(), purchases = Json::object();
  for (const auto& [k, v] : c.funds) funds[k] = v;
  for (const auto& [k, v] : c.purchases) purchases[k] = v;
  return {{"values", prefs}, {"funds", funds}, {"purchases", purchases}};
}

// Appends to `c` and doesn't clear it, so the caller should pass an empty one. Rows before a
// faulty one have already been added when this returns false.
bool prefsFromJson(const Json& j, Prefs::Contents& c, std::string& error) {
  if (!j.is_object()) {
    error = "\"prefs\" must be an object";
    return false;
  }
  auto values = j.find("values");
  if (values == j.end() || !values->is_array()) {
    error = "\"prefs.values\" must be a list";
    return false;
  }
  for (size_t i = 0; i < values->size(); ++i) {
    const Json& row = (*values)[i];
    std::string at = "\"prefs.values[" + std::to_string(i) + "]\"";
    // The size tests must come before the indexing that follows them. Exactly one member in the
    // object means that the type of a value is never ambiguous.
    if (!row.is_array() || row.size() != 2 || !row[0].is_string() || !row[1].is_object() || row[1].size() != 1) {
      error = at + " must be [key, {\"int\"|\"float\"|\"string\": value}]";
      return false;
    }
    const std::string& key = row[0].get_ref<const std::string&>();
    const Json& v = row[1];
    if (auto it = v.find("int"); it != v.end()) {
      int n = 0;
      // The right side is built from the old `error` before the assignment, so the message of
      // whole ends up behind the position of the row. The comma operator then makes the return
      // value false.
      if (!whole(v, "int", n, kI32Lo, kI32Hi, error)) return error = at + ": " + error, false;
      c.prefs.emplace_back(key, n);
    } else if (auto ft = v.find("float"); ft != v.end()) {
      float f = 0;
      if (!decimal(v, "float", f, error)) return error = at + ": " + error, false;
      c.prefs.emplace_back(key, f);
    } else if (auto st = v.find("string"); st != v.end() && st->is_string()) {
      c.prefs.emplace_back(key, st->get<std::string>());
    } else {
      error = at + " must be [key, {\"int\"|\"float\"|\"string\": value}]";
      return false;
    }
  }
  for (const char* table : {"funds", "purchases"}) {
    auto t = j.find(table);
    if (t == j.end() || !t->is_object()) {
      error = std::string("\"prefs.") + table + "\" must be an object";
      return false;
    }
    for (auto it = t->begin(); it != t->end(); ++it) {
      // whole looks a number up by key, so the bare value is wrapped in an object with the single
      // member "n". The message it leaves in `why` would name "n", and is replaced by one that
      // names the real entry.
      Json one = {{"n", it.value()}};
      std::string why;
      // The first letter is enough to tell the two table names apart. Funds may be any 64-bit
      // number, negative ones included, while a purchase count starts at 1 and must fit an int.
      if (table[0] == 'f') {
        long long n = 0;
        if (!whole(one, "n", n, kI64Lo, kI64Hi, why)) return error = "\"prefs.funds." + it.key() + "\" must be a whole number", false;
        c.funds.emplace_back(it.key(), n);
      } else {
        int n = 0;
        if (!whole(one, "n", n, 1, kI32Hi, why)) return error = "\"prefs.purchases." + it.key() + "\" must be a count from 1", false;
        c.purchases.emplace_back(it.key(), n);
      }
    }
  }
  return true;
}

}  // namespace

// Hashes the relative path and the bytes of each regular file found under `dir`, so a renamed file
// changes the result as much as an edited one.
std::string contentFingerprint(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec), end; !ec && it != end;
       it.increment(ec))
    if (it->is_regular_file(ec)) files.push_back(it->path());
  // Directory iteration has no defined order, and the hash depends on order; without the sort the
  // same folder could give different results.
  std::sort(files.begin(), files.end());
  Fnv h;
  std::vector<char> buf(1 << 16);
  for (const fs::path& f : files) {
    // The path is taken relative to `dir` and with forward slashes, so a copy of the folder in
    // another place gives the same text.
    h.add(f.lexically_relative(dir).generic_string());
    std::ifstream in(f, std::ios::binary);
    while (in) {
      // The last read of a file usually comes up short and sets the fail state, yet gcount still
      // tells how many bytes arrived. A file of 100000 bytes is added as 65536 and then 34464,
      // after which the loop ends.
      in.read(buf.data(), std::streamsize(buf.size()));
      h.add(buf.data(), size_t(in.gcount()));
    }
  }
  // 16 hex digits, padded with zeros, and the terminator.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", (unsigned long long)h.h);
  return text;
}

// Returns null for an event that SdlInput::reads turns down, and RecordingWriter::frame leaves
// nulls out. The first member of each object names the kind of event, and eventFromJson picks its
// branch by it. Fields not listed here, such as timestamps and window ids, are lost and come back
// as zero.
Json eventToJson(const SDL_Event& e) {
  if (!SdlInput::reads(e)) return nullptr;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return {{"key", e.type == SDL_KEYDOWN}, {"sc", int(e.key.keysym.scancode)}, {"sym", e.key.keysym.sym}, {"repeat", int(e.key.repeat)}};
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      // Of the mouse id only one fact is kept, whether SDL made the event from a touch. On
      // reading, a real mouse becomes id 0 whatever its id was.
      return {{"mouse", e.type == SDL_MOUSEBUTTONDOWN}, {"button", int(e.button.button)}, {"x", e.button.x}, {"y", e.button.y},
              {"touch", e.button.which == SDL_TOUCH_MOUSEID}};
    case SDL_MOUSEMOTION:
      return {{"motion", Json::array({e.motion.x, e.motion.y, e.motion.xrel, e.motion.yrel})}, {"touch", e.motion.which == SDL_TOUCH_MOUSEID}};
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      return {{"finger", e.type == SDL_FINGERDOWN ? "down" : e.type == SDL_FINGERUP ? "up" : "move"},
              {"device", (long long)e.tfinger.touchId},
              {"id", (long long)e.tfinger.fingerId},
              {"x", double(e.tfinger.x)},
              {"y", double(e.tfinger.y)}};
    // strnlen stops at the end of the array, so text that fills it without a terminator is not
    // read past.
    case SDL_TEXTINPUT: return {{"text", std::string(e.text.text, strnlen(e.text.text, sizeof e.text.text))}};
    case SDL_WINDOWEVENT: return {{"window", int(e.window.event)}, {"data", Json::array({e.window.data1, e.window.data2})}};
    case SDL_CONTROLLERAXISMOTION: return {{"padAxis", int(e.caxis.axis)}, {"pad", e.caxis.which}, {"value", int(e.caxis.value)}};
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      return {{"padButton", int(e.cbutton.button)}, {"pad", e.cbutton.which}, {"down", e.type == SDL_CONTROLLERBUTTONDOWN}};
    case SDL_CONTROLLERDEVICEADDED: return {{"padAdded", e.cdevice.which}};
    case SDL_CONTROLLERDEVICEREMOVED: return {{"padRemoved", e.cdevice.which}};
    // Event types without a case of their own are kept as a bare type number. eventFromJson takes
    // such a number only within SDL's range of app events, so a new kind of event that
    // SdlInput::reads accepts needs its own case here and a branch there.
    default: return {{"app", int(e.type)}};
  }
}

bool eventFromJson(const Json& j, SDL_Event& e, std::string& error) {
  // Clears the whole union, so that fields the recording doesn't hold are zero and not leftovers
  // of the caller's memory.
  std::memset(&e, 0, sizeof e);
  if (!j.is_object()) {
    error = "an event must be an object";
    return false;
  }
  bool down = false;
  // The branches test the naming member, not shared ones such as "x" or "touch", which occur in
  // several kinds. With two naming members in one object, the earlier branch wins.
  if (j.contains("key")) {
    if (!flag(j, "key", down, error)) return false;
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    int sc = 0;
    // The scancode goes through an int because whole needs a number type to cast to, and is
    // limited to SDL's own table size. The other fields are filled in place, with bounds that
    // match their width.
    if (!whole(j, "sc", sc, 0, SDL_NUM_SCANCODES - 1, error) || !whole(j, "sym", e.key.keysym.sym, kI32Lo, kI32Hi, error) ||
        !whole(j, "repeat", e.key.repeat, 0, 255, error))
      return false;
    e.key.keysym.scancode = SDL_Scancode(sc);
  } else if (j.contains("mouse")) {
    if (!flag(j, "mouse", down, error)) return false;
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    bool touch = false;
    if (!whole(j, "button", e.button.button, 0, 255, error) || !whole(j, "x", e.button.x, kI32Lo, kI32Hi, error) ||
        !whole(j, "y", e.button.y, kI32Lo, kI32Hi, error) || !flag(j, "touch", touch, error))
      return false;
    e.button.which = touch ? SDL_TOUCH_MOUSEID : 0;
  } else if (j.contains("motion")) {
    const Json& m = j["motion"];
    bool touch = false;
    if (!m.is_array() || m.size() != 4) {
      error = "\"motion\" must be [x, y, dx, dy]";
      return false;
    }
    // The list entries get names so that whole can look them up and its messages can say which one
    // is wrong.
    Json named = {{"x", m[0]}, {"y", m[1]}, {"dx", m[2]}, {"dy", m[3]}};
    e.type = SDL_MOUSEMOTION;
    if (!whole(named, "x", e.motion.x, kI32Lo, kI32Hi, error) || !whole(named, "y", e.motion.y, kI32Lo, kI32Hi, error) ||
        !whole(named, "dx", e.motion.xrel, kI32Lo, kI32Hi, error) || !whole(named, "dy", e.motion.yrel, kI32Lo, kI32Hi, error) ||
        !flag(j, "touch", touch, error))
      return false;
    e.motion.which = touch ? SDL_TOUCH_MOUSEID : 0;
  } else if (j.contains("finger")) {
    // A phase that isn't a string equals none of the three words and ends in the error.
    const Json& phase = j["finger"];
    if (phase == "down") e.type = SDL_FINGERDOWN;
    else if (phase == "up") e.type = SDL_FINGERUP;
    else if (phase == "move") e.type = SDL_FINGERMOTION;
    else {
      error = "\"finger\" must be \"down\", \"move\" or \"up\"";
      return false;
    }
    if (!whole(j, "device", e.tfinger.touchId, kI64Lo, kI64Hi, error) || !whole(j, "id", e.tfinger.fingerId, kI64Lo, kI64Hi, error) ||
        !decimal(j, "x", e.tfinger.x, error) || !decimal(j, "y", e.tfinger.y, error))
      return false;
  } else if (j.contains("text")) {
    const Json& t = j["text"];
    // The array holds 32 bytes. A string of 31 still leaves the last zero from the memset as
    // terminator; 32 is refused.
    if (!t.is_string() || t.get_ref<const std::string&>().size() >= sizeof e.text.text) {
      error = "\"text\" must be a string of at most 31 bytes";
      return false;
    }
    e.type = SDL_TEXTINPUT;
    std::memcpy(e.text.text, t.get_ref<const std::string&>().data(), t.get_ref<const std::string&>().size());
  } else if (j.contains("window")) {
    e.type = SDL_WINDOWEVENT;
    // A missing "data" becomes null, which fails the array test below and so gets the same message
    // as a malformed one.
    const Json& d = j.contains("data") ? j["data"] : Json();
    if (!d.is_array() || d.size() != 2) {
      error = "\"data\" must be [data1, data2]";
      return false;
    }
    Json named = {{"d1", d[0]}, {"d2", d[1]}};
    if (!whole(j, "window", e.window.event, 0, 255, error) || !whole(named, "d1", e.window.data1, kI32Lo, kI32Hi, error) ||
        !whole(named, "d2", e.window.data2, kI32Lo, kI32Hi, error))
      return false;
  } else if (j.contains("padAxis")) {
    e.type = SDL_CONTROLLERAXISMOTION;
    if (!whole(j, "padAxis", e.caxis.axis, 0, SDL_CONTROLLER_AXIS_MAX - 1, error) || !whole(j, "pad", e.caxis.which, kI32Lo, kI32Hi, error) ||
        !whole(j, "value", e.caxis.value, -32768, 32767, error))
      return false;
  } else if (j.contains("padButton")) {
    // A first value for the type; the real one depends on "down", which is read in the condition
    // below.
    e.type = SDL_CONTROLLERBUTTONDOWN;
    if (!whole(j, "padButton", e.cbutton.button, 0, SDL_CONTROLLER_BUTTON_MAX - 1, error) ||
        !whole(j, "pad", e.cbutton.which, kI32Lo, kI32Hi, error) || !flag(j, "down", down, error))
      return false;
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
  } else if (j.contains("padAdded")) {
    // In SDL, `which` is a device index when a controller is added but an instance id when it is
    // removed, so the numbers of "padAdded" and "padRemoved" need not match for the same pad.
    e.type = SDL_CONTROLLERDEVICEADDED;
    if (!whole(j, "padAdded", e.cdevice.which, kI32Lo, kI32Hi, error)) return false;
  } else if (j.contains("padRemoved")) {
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    if (!whole(j, "padRemoved", e.cdevice.which, kI32Lo, kI32Hi, error)) return false;
  } else if (j.contains("app")) {
    if (!whole(j, "app", e.type, SDL_APP_TERMINATING, SDL_APP_DIDENTERFOREGROUND, error)) return false;
  } else {
    error = "unknown event (expected key, mouse, motion, finger, text, window, padAxis, padButton, padAdded, padRemoved or app)";
    return false;
  }
  // The same test that eventToJson starts with, now on the rebuilt event: what the writer would
  // have left out is refused here and not passed on to the game.
  if (!SdlInput::reads(e)) {
    error = "an event the game does not read";
    return false;
  }
  return true;
}

std::optional<Recording> Recording::load(const std::string& path, std::string& error) {
  std::string why;
  if (!isReadableFile(path, &why)) {
    error = path + ": " + why;
    return {};
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = path + ": cannot be read (" + std::strerror(errno) + ")";
    return {};
  }
  return read(in, path, error);
}

// Goes through the stream line by line and stops at the first fault. `path` is used only in
// messages, so any stream will do. The result is returned only after an end line whose count
// agrees, never as a partial recording.
std::optional<Recording> Recording::read(std::istream& in, const std::string& path, std::string& error) {
  std::string why;
  Recording r;
  std::string text;
  int line = 0;
  bool ended = false;
  // Captures `line` by reference, so the message carries the number of the line being read at the
  // time of the call.
  auto fail = [&](const std::string& what) {
    error = path + ":" + std::to_string(line) + ": " + what;
    return std::optional<Recording>();
  };
  while (std::getline(in, text)) {
    ++line;
    if (text.size() > kLongestLine) return fail("a line longer than any the game writes");
    // Tested before the parse, so nothing at all may follow the end line, not even a blank line.
    if (ended) return fail("a line after the end line");
    Json j;
    JsonProblem problem;
    if (!parseJson(text, j, problem)) return fail("invalid JSON at column " + std::to_string(problem.column) + ": " + problem.message);
    if (!j.is_object()) return fail("expected a JSON object");
    if (line == 1) {
      RecordingStart& s = r.start;
      int format = 0;
      // The wide range lets other format numbers through to the next test, which can then name
      // both formats. Only a missing or senseless number is reported as not a recording.
      if (!whole(j, "recording", format, 0, 1 << 20, why)) return fail("not a recording (" + why + ")");
      if (format != kFormat) return fail("a recording of format " + std::to_string(format) + ", this game reads " + std::to_string(kFormat));
      auto content = j.find("content");
      if (content == j.end() || !content->is_string()) return fail("\"content\" must be a string");
      s.content = content->get<std::string>();
      auto seed = j.find("seed");
      // Read without whole, which stops at the signed 64-bit maximum, because a seed may use all
      // 64 bits. A negative number is not stored as unsigned and is refused.
      if (seed == j.end() || !seed->is_number_unsigned()) return fail("\"seed\" must be a whole number from 0");
      s.seed = seed->get<uint64_t>();
      auto scene = j.find("scene");
      if (scene == j.end() || !scene->is_string() || scene->get_ref<const std::string&>().empty()) return fail("\"scene\" must be a scene name");
      s.scene = scene->get<std::string>();
      // "level" and "set" are optional: open writes them only when they have a value, and leaving
      // them out keeps the defaults of RecordingStart.
      if (j.contains("level")) {
        int level = 0;
        if (!whole(j, "level", level, 1, kI32Hi, why)) return fail(why);
        s.level = level;
      }
      if (auto set = j.find("set"); set != j.end()) {
        if (*set != "city" && *set != "jungle") return fail("\"set\" must be \"city\" or \"jungle\"");
        s.levelSet = set->get<std::string>();
      }
      if (!flag(j, "autoplay", s.autoplay, why)) return fail(why);
      auto script = j.find("script");
      if (script == j.end() || !script->is_array()) return fail("\"script\" must be a list of lines");
      for (const Json& l : *script) {
        if (!l.is_string()) return fail("\"script\" must be a list of lines");
        s.script.push_back(l.get<std::string>());
      }
      auto prefs = j.find("prefs");
      if (prefs == j.end()) return fail("\"prefs\" is missing");
      if (!prefsFromJson(*prefs, s.prefs, why)) return fail(why);
      continue;
    }
    if (j.contains("end")) {
      long long frames = 0;
      if (!whole(j, "end", frames, 0, kI64Hi, why)) return fail(why);
      // Catches a file from which frames were lost or to which some were added, even though its
      // lines are valid.
      if (frames != (long long)r.frames.size())
        return fail("the end line counts " + std::to_string(frames) + " frames, the recording has " + std::to_string(r.frames.size()));
      ended = true;
      continue;
    }
    long long frame = 0;
    if (!whole(j, "frame", frame, 1, kI64Hi, why)) return fail(why);
    // Frames count from 1 without gaps. With two frames stored, the next line must say 3; another
    // 2 or a 4 is refused.
    if (frame != (long long)r.frames.size() + 1)
      return fail("frame " + std::to_string(frame) + " where frame " + std::to_string(r.frames.size() + 1) + " was due");
    RecordedFrame f;
    auto dt = j.find("dt");
    if (dt == j.end() || !dt->is_number() || !(dt->get<double>() >= 0 && dt->get<double>() <= 1))
      return fail("\"dt\" must be seconds in [0, 1]");
    f.dt = dt->get<double>();
    // The writer puts the size and the clock on a line only when they differ from the frame
    // before, so their absence means unchanged and is no fault.
    if (auto size = j.find("size"); size != j.end()) {
      // The type tests must come before the conversions. An unsigned number too big for long long
      // turns negative when converted and fails the test against 1. The upper limit of 65536 is
      // well within what a float holds exactly.
      if (!size->is_array() || size->size() != 2 || !(*size)[0].is_number_integer() || !(*size)[1].is_number_integer() ||
          (*size)[0].get<long long>() < 1 || (*size)[1].get<long long>() < 1 || (*size)[0].get<long long>() > 65536 ||
          (*size)[1].get<long long>() > 65536)
        return fail("\"size\" must be [width, height] in window units");
      f.size = Vector2{float((*size)[0].get<long long>()), float((*size)[1].get<long long>())};
    }
    if (j.contains("clock")) {
      int64_t clock = 0;
      if (!whole(j, "clock", clock, 0, kI64Hi, why)) return fail(why);
      f.clock = clock;
    }
    if (auto events = j.find("events"); events != j.end()) {
      if (!events->is_array()) return fail("\"events\" must be a list");
      for (size_t i = 0; i < events->size(); ++i) {
        SDL_Event e;
        if (!eventFromJson((*events)[i], e, why)) return fail("events[" + std::to_string(i) + "]: " + why);
        f.events.push_back(e);
      }
    }
    r.frames.push_back(std::move(f));
  }
  if (line == 0) {
    error = path + ": empty, not a recording";
    return {};
  }
  if (!ended) {
    ++line;
    return fail("the recording stops before its end line (cut short after frame " + std::to_string(r.frames.size()) + ")");
  }
  return r;
}

// Closes the file without an end line. A recording that was never finished is therefore refused by
// Recording::read as cut short.
RecordingWriter::~RecordingWriter() {
  if (f_) std::fclose(f_);
}

bool RecordingWriter::open(const std::string& path, const RecordingStart& s, std::string& error) {
  f_ = std::fopen(path.c_str(), "w");
  if (!f_) {
    error = "cannot write the recording " + path + " (" + std::strerror(errno) + ")";
    return false;
  }
  path_ = path;
  Json j = {{"recording", kFormat}, {"content", s.content}, {"seed", s.seed}, {"scene", s.scene}};
  if (s.level) j["level"] = *s.level;
  if (!s.levelSet.empty()) j["set"] = s.levelSet;
  j["autoplay"] = s.autoplay;
  j["script"] = s.script;
  j["prefs"] = prefsToJson(s.prefs);
  // The start line is written at once, so a write failure shows here and not only when the
  // recording is finished.
  line(j);
  if (failed_) {
    error = "cannot write the recording " + path;
    return false;
  }
  return true;
}

// Does nothing without an open file, so it may be called whether or not a recording is running.
// Write failures are not reported here but kept in `failed_` until finish.
void RecordingWriter::frame(double dt, Vector2 size, int64_t clock, const std::vector<SDL_Event>& events) {
  if (!f_) return;
  // Counted up before use, so the first line says 1, as read demands, and the end line can give
  // the same number as the total.
  Json j = {{"frame", ++frames_}, {"dt", dt}};
  // Compares with the last size written: three frames at 1280x720 carry "size" on the first alone,
  // provided `size_` held something else before.
  if (size.x != size_.x || size.y != size_.y) {
    j["size"] = Json::array({(long long)size.x, (long long)size.y});
    size_ = size;
  }
  if (clock != clock_) {
    j["clock"] = clock;
    clock_ = clock;
  }
  Json list = Json::array();
  for (const SDL_Event& e : events)
    if (Json ev = eventToJson(e); !ev.is_null()) list.push_back(std::move(ev));
  if (!list.empty()) j["events"] = std::move(list);
  line(j);
}

// Without an open file there is nothing to finish, and that counts as success.
bool RecordingWriter::finish(std::string& error) {
  if (!f_) return true;
  // Must come before `failed_` is looked at, since writing the end line can fail too. The result
  // of fclose counts as well, because closing can report a late write error.
  line({{"end", frames_}});
  bool ok = !failed_ && std::fclose(f_) == 0;
  // With no file pointer, a later call of frame or finish returns at once and the destructor
  // leaves the file alone.
  f_ = nullptr;
  if (!ok) error = "cannot write the recording " + path_;
  return ok;
}

// An indent of -1 puts the whole object on one line, and line breaks inside strings are escaped,
// so the line feed added here is the only one. Recording::read relies on that.
void RecordingWriter::line(const Json& j) {
  // Typed text may not be UTF-8: replaced, never thrown.
  std::string text = j.dump(-1, ' ', false, Json::error_handler_t::replace);
  text += '\n';
  // Flushed after each line, so if the game crashes the frames before it have already left the
  // program's buffer. `failed_` is set but never cleared here: one bad write marks the whole
  // recording.
  if (std::fwrite(text.data(), 1, text.size(), f_) != text.size() || std::fflush(f_) != 0) failed_ = true;
}

}  // namespace sx
