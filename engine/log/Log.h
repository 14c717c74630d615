#pragma once
// Log lines kept in memory (tests read them) and optionally echoed to a stream or file.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace sx {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level = LogLevel::Info;
  std::string text;
  std::string context;  // path of the object the line is about, may be empty
};

class Log {
public:
  void info(std::string_view text, std::string_view context = {}) { add(LogLevel::Info, text, context); }
  void warning(std::string_view text, std::string_view context = {}) { add(LogLevel::Warning, text, context); }
  void error(std::string_view text, std::string_view context = {}) { add(LogLevel::Error, text, context); }
  void add(LogLevel level, std::string_view text, std::string_view context = {});

  // Oldest first.
  const std::vector<LogLine>& lines() const;
  // True when some line contains `fragment`.
  bool contains(std::string_view fragment) const;
  // Number of lines that contain `fragment`.
  int count(std::string_view fragment) const;
  void clear() {
    lines_.clear();
    oldest_ = 0;
  }

  // Echo new lines of at least `least` to this stream (stderr for the app); null stops echoing.
  void echoTo(std::FILE* stream, LogLevel least = LogLevel::Info) {
    echo_ = stream;
    echoLeast_ = least;
  }
  // Writes one line as the echo does: "[level] text (context)".
  static void write(std::FILE* stream, const LogLine& line);
  // Keep at most this many lines in memory (oldest dropped); 0 = unlimited. A capped log makes
  // its room now, so lines of a usual length written later need no allocation.
  void setCapacity(size_t lines);
  // What the game keeps: enough to read back a while of play; a full log writes into the
  // storage of the line it drops.
  static constexpr size_t kLinesKeptInPlay = 2048;

private:
  // A full log is a ring: the oldest line, at oldest_, takes the next one in its storage.
  // Reading the lines puts them back in order.
  mutable std::vector<LogLine> lines_;
  mutable size_t oldest_ = 0;
  std::vector<LogLine> spare_;  // made by setCapacity, taken as the log fills
  std::FILE* echo_ = nullptr;
  LogLevel echoLeast_ = LogLevel::Info;
  size_t capacity_ = 0;
};

}  // namespace sx
