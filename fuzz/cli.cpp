// The command line: the input is the argument list, one argument per line.
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> args;
  std::string_view rest = sx::fuzz::text(data, size);
  while (!rest.empty()) {
    size_t nl = rest.find('\n');
    args.emplace_back(rest.substr(0, nl));
    rest = nl == std::string_view::npos ? std::string_view() : rest.substr(nl + 1);
  }
  std::string error;
  (void)sx::parseCommandLine(args, error);
  return 0;
}
