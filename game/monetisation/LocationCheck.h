#pragma once
// The publisher's location lookup: the reply records, the places without publisher advertising,
// and the decision over them. Both the bridge and AdManager1 run the same check.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sx {

struct LocationData {
  std::string country, province, city, ip, server_time;
};
struct JsonData {
  std::string code;
  LocationData data;
};

// Places without publisher advertising, in the order they are checked; the last entry is the
// province of Guangdong, which is also tested on its own.
inline constexpr std::string_view kGuangdong = "广东省";
inline constexpr std::array<std::string_view, 29> kPinBiAddress = {
    "厦门市", "石家庄", "太原市", "沈阳市", "长春市", "哈尔滨市", "南京市", "杭州市", "合肥市", "福州市",
    "南昌市", "济南市", "郑州市", "长沙市", "武汉市", "海口市", "成都市", "贵阳市", "昆明市", "西安市",
    "兰州市", "西宁市", "北京市", "天津市", "上海市", "重庆市", "大连市", "青岛市", "广东省"};

// Reads a reply. Null, with the reason in `error`, when it is not JSON, is not an object, lacks
// the object `data` or its `province` and `city`, or has a value that is not a string where a
// string belongs.
std::optional<JsonData> readLocationReply(std::string_view text, std::string& error);

// The suppression flag after a reply, starting from `flag`: Guangdong keeps it as it was, a
// listed city sets it, anything else clears it.
bool shieldFor(const JsonData& reply, const std::vector<std::string>& places, bool flag);
// The whole decision over one reply body, as the bridge and AdManager1 make it: a reply that
// cannot be read is a failed lookup and keeps advertising suppressed (true); a readable one
// decides as shieldFor. `reply` holds what was read, `why` the reason it could not be.
bool shieldAfterReply(std::string_view body, const std::vector<std::string>& places, bool flag,
                      std::optional<JsonData>& reply, std::string& why);
// The list above as a component field holds it.
std::vector<std::string> pinBiAddress();

}  // namespace sx
