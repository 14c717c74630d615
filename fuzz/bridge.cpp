// Replies of the Android side to the bridge's object "AndroidObj": a callback name and its
// argument, as the activity sends them by name. The first line is the name, the rest the
// argument; the first byte also picks the argument's type, since the Android side's values
// arrive untyped. Unknown names, kinds that are no event, numbers that are no number: a log
// line, never a crash.
#include <string>

#include "engine/reflect/Value.h"
#include "fuzz/FuzzSupport.h"
#include "game/monetisation/AndroidTool.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  sx::Engine& engine = sx::fuzz::engine();
  sx::AndroidTool* bridge = sx::AndroidTool::single();
  if (!bridge) return 0;
  static int ran = 0;
  // Every kind has a callback, and one of them registers another as it runs, as the game's do.
  for (int k = 0; k < sx::kAndroidToolEnumCount; ++k)
    bridge->actions[k] = [k, bridge] {
      ++ran;
      if (k == 1) bridge->actions[2] = [] { ++ran; };
    };
  std::string_view in = sx::fuzz::text(data, size);
  size_t cut = in.find('\n');
  std::string method(in.substr(0, cut));
  std::string arg(cut == std::string_view::npos ? std::string_view{} : in.substr(cut + 1));
  sx::Value value;
  switch (size ? data[0] % 4 : 0) {
    case 0: value = arg; break;
    case 1: value = float(arg.size()); break;
    case 2: value = int(arg.size()) - 3; break;
    default: break;  // no argument at all
  }
  // The bridge's own calls out (ChaPing, ShowBanner...) are no replies: each would record one
  // more call on the stand-in activity, which a long run would only fill.
  static const std::string_view outgoing[] = {"ChaPing", "Native", "ShowBanner", "YinSiButton"};
  bool out = false;
  for (std::string_view o : outgoing) out = out || method == o;
  if (!out) bridge->gameObject()->sendMessage(method, value);
  bridge->AdSuccessCallBack(arg);
  engine.log().clear();
  return 0;
}
