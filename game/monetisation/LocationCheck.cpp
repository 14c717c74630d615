/*
 * Turns the text of a location reply into the flag that suppresses advertising. shieldAfterReply
 * chains the two steps: readLocationReply parses and checks the text, then shieldFor compares the
 * place with the list. Nothing is stored here; the caller passes its current flag in and takes the
 * new one back.
 */
#include "game/monetisation/LocationCheck.h"

#include <nlohmann/json.hpp>

namespace sx {

namespace {
// A string member: absent reads as empty unless required; any other kind is an error.
bool member(const nlohmann::json& obj, const char* key, std::string& out, bool required, std::string& error,
            const char* where) {
  auto it = obj.find(key);
  if (it == obj.end()) {
    if (required) error = std::string(where) + key + ": missing";
    // An absent optional member succeeds and leaves `out` as it was.
    return !required;
  }
  // A JSON null is present but no string, so it fails even for an optional member.
  if (!it->is_string()) {
    error = std::string(where) + key + ": not a string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}
}  // namespace

std::optional<JsonData> readLocationReply(std::string_view text, std::string& error) {
  // The final false turns exceptions off: bad text comes back as a discarded value, tested next.
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    error = "the reply is not JSON";
    return std::nullopt;
  }
  if (!doc.is_object()) {
    error = "the reply is not a JSON object";
    return std::nullopt;
  }
  JsonData reply;
  if (!member(doc, "code", reply.code, false, error, "")) return std::nullopt;
  auto data = doc.find("data");
  if (data == doc.end() || !data->is_object()) {
    error = data == doc.end() ? "data: missing" : "data: not an object";
    return std::nullopt;
  }
  LocationData& d = reply.data;
  // The chain stops at the first failure, so `error` names that member, such as "data.city:
  // missing".
  if (!member(*data, "province", d.province, true, error, "data.") || !member(*data, "city", d.city, true, error, "data.") ||
      !member(*data, "country", d.country, false, error, "data.") || !member(*data, "ip", d.ip, false, error, "data.") ||
      !member(*data, "server_time", d.server_time, false, error, "data."))
    return std::nullopt;
  return reply;
}

bool shieldAfterReply(std::string_view body, const std::vector<std::string>& places, bool flag,
                      std::optional<JsonData>& reply, std::string& why) {
  reply = readLocationReply(body, why);
  return reply ? shieldFor(*reply, places, flag) : true;
}

std::vector<std::string> pinBiAddress() { return {kPinBiAddress.begin(), kPinBiAddress.end()}; }

bool shieldFor(const JsonData& reply, const std::vector<std::string>& places, bool flag) {
  for (const std::string& place : places) {
    // Tested before the flag is cleared below, so Guangdong returns on the first pass with the
    // caller's value. For 太原市, third in the list, two passes clear the flag and the third returns
    // true. An empty list returns the flag unchanged.
    if (reply.data.province == kGuangdong) return flag;
    if (reply.data.city == place) return true;
    flag = false;
  }
  return flag;
}

}  // namespace sx
