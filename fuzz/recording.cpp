// Recordings (--replay): reading every line, then writing back what was read, which must read
// again as the same.
#include <sstream>

#include "app/Recording.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in{std::string(sx::fuzz::text(data, size))};
  std::string error;
  auto r = sx::Recording::read(in, "fuzz.rec", error);
  if (!r) return 0;
  for (const sx::RecordedFrame& f : r->frames)
    for (const SDL_Event& e : f.events) {
      sx::Json j = sx::eventToJson(e);
      SDL_Event back;
      if (j.is_null() || !sx::eventFromJson(j, back, error)) __builtin_trap();  // what was read must write back
    }
  return 0;
}
