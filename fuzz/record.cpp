// The saved level record: whatever reads as a record writes back as text that reads as the
// same record.
#include <cstdlib>

#include "game/play/LevelData.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto record = sx::LevelData::fromText(sx::fuzz::text(data, size));
  if (!record) return 0;
  std::string again = record->toText();
  auto back = sx::LevelData::fromText(again);
  if (!back || back->toText() != again) std::abort();
  return 0;
}
