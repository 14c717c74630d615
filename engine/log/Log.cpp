/*
 * Keeps log lines in a vector that turns into a ring once a capacity is set and reached, and
 * echoes them to a stream on request. setCapacity prepares spare lines, add moves those in as the
 * log fills and then overwrites the line at oldest_, and lines() rotates the ring back into order
 * before anyone reads it.
 */
#include "engine/log/Log.h"

#include <algorithm>

namespace sx {

namespace {
const char* levelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "info";
    case LogLevel::Warning: return "warning";
    case LogLevel::Error: return "error";
  }
  return "info";
}
}  // namespace

void Log::setCapacity(size_t lines) {
  capacity_ = lines;
  spare_.clear();
  // A log already at or over the new cap gets no spares; the next add trims it.
  if (!lines || lines <= lines_.size()) return;
  constexpr size_t kUsualLength = 64;  // a line's text or an object's path, mostly
  lines_.reserve(lines);
  spare_.resize(lines - lines_.size());
  for (LogLine& l : spare_) {
    l.text.reserve(kUsualLength);
    l.context.reserve(kUsualLength);
  }
}

void Log::add(LogLevel level, std::string_view text, std::string_view context) {
  if (capacity_ && lines_.size() >= capacity_ && !lines_.empty()) {
    // The oldest line's storage takes the new one, so a full log writes without allocating.
    if (lines_.size() > capacity_) {  // capped after it had filled: drop down to the cap
      // Ordering first puts the oldest lines in front, where the erase takes them: with 5 lines
      // and a cap of 3, the first 2 go.
      lines();
      lines_.erase(lines_.begin(), lines_.end() - std::ptrdiff_t(capacity_));
    }
    LogLine& reused = lines_[oldest_];
    // With 3 lines oldest_ runs 0, 1, 2, 0.
    oldest_ = (oldest_ + 1) % lines_.size();
    reused.level = level;
    reused.text.assign(text);
    reused.context.assign(context);
  } else if (!spare_.empty()) {
    lines_.push_back(std::move(spare_.back()));
    spare_.pop_back();
    LogLine& line = lines_.back();
    line.level = level;
    line.text.assign(text);
    line.context.assign(context);
  } else {
    lines_.push_back(LogLine{level, std::string(text), std::string(context)});
  }
  if (echo_ && level >= echoLeast_) {
    if (context.empty())
      std::fprintf(echo_, "[%s] %.*s\n", levelName(level), int(text.size()), text.data());
    else
      std::fprintf(echo_, "[%s] %.*s (%.*s)\n", levelName(level), int(text.size()), text.data(),
                   int(context.size()), context.data());
    std::fflush(echo_);
  }
}

void Log::write(std::FILE* stream, const LogLine& line) {
  if (line.context.empty()) std::fprintf(stream, "[%s] %s\n", levelName(line.level), line.text.c_str());
  else std::fprintf(stream, "[%s] %s (%s)\n", levelName(line.level), line.text.c_str(), line.context.c_str());
}

const std::vector<LogLine>& Log::lines() const {
  if (oldest_) {
    // Rotates in place, so a reference from an earlier call shows the new order too.
    std::rotate(lines_.begin(), lines_.begin() + std::ptrdiff_t(oldest_), lines_.end());
    oldest_ = 0;
  }
  return lines_;
}

bool Log::contains(std::string_view fragment) const { return count(fragment) > 0; }

int Log::count(std::string_view fragment) const {
  int n = 0;
  // Order does not matter for counting, so the ring stays as it is; the context is not searched.
  for (const auto& l : lines_)
    if (l.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace sx
