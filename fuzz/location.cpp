// The location service's reply, as the bridge decides over it: any bytes give a decision, and
// the decision follows the rules whatever the reply holds. Unreadable keeps advertising
// suppressed; Guangdong keeps the flag as it was; a listed city suppresses; anything else not.
#include <algorithm>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "game/monetisation/LocationCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<std::string> places = sx::pinBiAddress();
  for (bool flag : {false, true}) {
    std::optional<sx::JsonData> reply;
    std::string why;
    bool shield = sx::shieldAfterReply(sx::fuzz::text(data, size), places, flag, reply, why);
    bool expected;
    if (!reply) {
      if (why.empty()) std::abort();  // an unreadable reply always says why
      expected = true;
    } else if (reply->data.province == sx::kGuangdong) {
      expected = flag;
    } else {
      expected = std::find(places.begin(), places.end(), reply->data.city) != places.end();
    }
    if (shield != expected) std::abort();
  }
  return 0;
}
