#pragma once
// Runs a command line as a real process and collects its exit code and output.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace sx::test {

struct Outcome {
  int code = -1;       // exit code, -1 when it did not exit normally
  std::string output;  // standard output and error together
};

inline Outcome runProcess(const std::string& command) {
  Outcome r;
  FILE* p = popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = pclose(p);
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The game's executable with these arguments.
inline Outcome runStomrax(const std::string& args, const std::string& env = {}) {
  return runProcess((env.empty() ? "" : env + " ") + std::string(STOMRAX_BINARY) + " " + args);
}

}  // namespace sx::test
