// Input scripts: parsing every line, then applying the steps to an input state.
#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "fuzz/FuzzSupport.h"

namespace {
struct NullSink : sx::ScriptSink {
  void click(std::string_view) override {}
  void tap(sx::Vector2) override {}
  void quit() override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto script = sx::InputScript::parse(sx::fuzz::text(data, size), error, "fuzz.jsonl");
  if (!script) return 0;
  sx::Input input;
  NullSink sink;
  script->apply(script->duration(), input, sink);
  return 0;
}
