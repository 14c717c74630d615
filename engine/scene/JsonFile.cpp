/*
 * Reads files and parses JSON so that bad input ends in a message, with its position where one is
 * known. parseJson() does the core work: prescan() checks nesting and number range, then the
 * library parses. parseJsonText() and parseSavedJson() wrap it, the first throwing LoadError and
 * the second filling an optional string. readJsonFile() chains readTextFile() into
 * parseJsonText().
 */
#include "engine/scene/JsonFile.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <system_error>

namespace sx {

namespace fs = std::filesystem;

namespace {

// Line and column of byte `pos`, both from 1.
void locate(std::string_view text, size_t pos, JsonProblem& p) {
  p.line = 1;
  p.column = 1;
  for (size_t i = 0; i < pos && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++p.line;
      p.column = 1;
    } else {
      ++p.column;
    }
  }
}

bool numberChar(char c) { return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E'; }

// The library recurses per level when it compares, copies or prints, and so do our loaders;
// and it throws a different exception for a number beyond the double range. Both are found
// here first, with their place in the text.
bool prescan(std::string_view text, int maxDepth, JsonProblem& problem) {
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (inString) {
      // Skips the escaped character, so an escaped quote does not end the string and brackets
      // after it are not counted.
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // With maxDepth 2, "[[[" is refused at its third bracket, column 3.
      if (++depth > maxDepth) {
        locate(text, i, problem);
        problem.message = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return false;
      }
    } else if (c == ']' || c == '}') {
      // Unbalanced closers are not reported here; the parse that follows rejects them.
      --depth;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i;
      bool wide = false;
      while (end < text.size() && numberChar(text[end])) {
        wide |= text[end] == '.' || text[end] == 'e' || text[end] == 'E';
        ++end;
      }
      // Integers of up to 18 digits always fit; anything else is read as a double to see.
      if (wide || end - i > 18) {
        // strtod needs a terminated string, which a view does not promise. A token such as 1e999
        // comes back infinite and is refused.
        std::string token(text.substr(i, end - i));
        double v = std::strtod(token.c_str(), nullptr);
        if (std::isinf(v)) {
          locate(text, i, problem);
          problem.message = "number " + (token.size() > 40 ? token.substr(0, 40) + "..." : token) +
                            " is out of range";
          return false;
        }
      }
      // Steps back one because the loop's ++i then lands on the first character after the number.
      i = end - 1;
    }
  }
  return true;
}

}  // namespace

bool parseJson(std::string_view text, Json& out, JsonProblem& problem, int maxDepth) {
  if (!prescan(text, maxDepth, problem)) return false;
  try {
    out = Json::parse(text);
    return true;
  } catch (const Json::parse_error& e) {
    // The library counts bytes from 1, so byte 5 becomes offset 4; 0 is kept as the start of the
    // text.
    locate(text, e.byte == 0 ? 0 : e.byte - 1, problem);
    std::string what = e.what();
    // Drops the library's prefix, so the message starts at "syntax error".
    if (auto p = what.find("syntax error"); p != std::string::npos) what = what.substr(p);
    problem.message = what;
  } catch (const Json::exception& e) {
    problem.line = problem.column = 0;
    problem.message = e.what();
  }
  return false;
}

bool parseSavedJson(std::string_view text, Json& out, std::string* error) {
  JsonProblem p;
  if (parseJson(text, out, p)) return true;
  if (error) *error = p.line ? "column " + std::to_string(p.column) + ": " + p.message : p.message;
  return false;
}

Json parseJsonText(std::string_view text, const std::string& shownName, int maxDepth) {
  Json j;
  JsonProblem p;
  if (parseJson(text, j, p, maxDepth)) return j;
  if (p.line == 0) throw LoadError(shownName + ": " + p.message);
  throw LoadError(shownName + ":" + std::to_string(p.line) + ":" + std::to_string(p.column) + ": " + p.message);
}

bool isReadableFile(const fs::path& file, std::string* why) {
  std::error_code ec;
  fs::file_status st = fs::status(file, ec);
  // A missing file passes this test on purpose of wording: it gets the fixed "no such file" below
  // instead of the system's own text.
  if (ec && ec != std::errc::no_such_file_or_directory) {
    if (why) *why = ec.message();
    return false;
  }
  if (!fs::exists(st)) {
    if (why) *why = "no such file";
    return false;
  }
  if (fs::is_directory(st)) {
    if (why) *why = "a folder, not a file";
    return false;
  }
  return true;
}

bool isFolder(const fs::path& dir, std::string* why) {
  std::error_code ec;
  fs::file_status st = fs::status(dir, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    if (why) *why = ec.message();
    return false;
  }
  if (!fs::exists(st)) {
    if (why) *why = "no such folder";
    return false;
  }
  if (!fs::is_directory(st)) {
    if (why) *why = "a file, not a folder";
    return false;
  }
  return true;
}

std::string readTextFile(const fs::path& file, const std::string& shownName, std::uintmax_t maxBytes) {
  std::string why;
  if (!isReadableFile(file, &why)) throw LoadError(shownName + ": cannot be read (" + why + ")");
  std::error_code ec;
  std::uintmax_t size = fs::file_size(file, ec);
  // A failed size query is let through, because the read loop enforces the same limit.
  if (!ec && size > maxBytes)
    throw LoadError(shownName + ": cannot be read (larger than " + std::to_string(maxBytes >> 20) + " MB)");
  std::ifstream in(file, std::ios::binary);
  if (!in) throw LoadError(shownName + ": cannot be read (" + std::generic_category().message(errno) + ")");
  std::string text;
  char buf[1 << 16];
  // The last, partly filled read fails but still leaves bytes in gcount(). A file of 100000 bytes
  // arrives as 65536 and then 34464, and the next read gives 0 and ends the loop.
  while (in.read(buf, sizeof buf) || in.gcount() > 0) {
    text.append(buf, size_t(in.gcount()));
    // Checked again while reading, since the file may have grown or its size may be unknown.
    if (text.size() > maxBytes)
      throw LoadError(shownName + ": cannot be read (larger than " + std::to_string(maxBytes >> 20) + " MB)");
  }
  if (in.bad()) throw LoadError(shownName + ": cannot be read (read error)");
  return text;
}

Json readJsonFile(const fs::path& file, const std::string& shownName, int maxDepth) {
  return parseJsonText(readTextFile(file, shownName), shownName, maxDepth);
}

}  // namespace sx
