#pragma once
// Reading JSON from outside the game (content files, script lines, saved records) without ever
// crashing: nesting has a depth limit (the loaders and the library recurse per level), numbers
// beyond the double range are errors, and file-system trouble (a missing file, a folder, a name
// longer than the file system allows) becomes a message instead of an exception.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/reflect/Context.h"

namespace sx {

// Arrays and objects nested deeper than this are refused. Scene files need about a dozen levels.
inline constexpr int kMaxJsonDepth = 128;
// Content files larger than this are refused before being read (bytes).
inline constexpr std::uintmax_t kMaxJsonFileSize = 64u << 20;

// Where a parse went wrong: 1-based line and column, and what.
struct JsonProblem {
  int line = 0;
  int column = 0;
  std::string message;
};

// Parses text; false with `problem` set on a syntax error, too deep a nesting or a number
// beyond the double range. Never throws.
bool parseJson(std::string_view text, Json& out, JsonProblem& problem, int maxDepth = kMaxJsonDepth);

// Parses text; throws LoadError "shownName:LINE:COLUMN: message".
Json parseJsonText(std::string_view text, const std::string& shownName, int maxDepth = kMaxJsonDepth);

// Whether a regular file is there. A name the file system refuses (too long, a folder on the
// way that cannot be searched) is not there, with the reason in `why`; a folder is not a file.
bool isReadableFile(const std::filesystem::path& file, std::string* why = nullptr);
// Whether `dir` is a folder; the reason in `why` when it is not.
bool isFolder(const std::filesystem::path& dir, std::string* why = nullptr);

// Reads a whole file; throws LoadError "shownName: cannot be read (reason)".
std::string readTextFile(const std::filesystem::path& file, const std::string& shownName,
                         std::uintmax_t maxBytes = kMaxJsonFileSize);
// Reads and parses a file; throws LoadError naming shownName.
Json readJsonFile(const std::filesystem::path& file, const std::string& shownName, int maxDepth = kMaxJsonDepth);

}  // namespace sx
