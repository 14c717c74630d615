#include "game/play/LevelData.h"

#include "engine/prefs/Prefs.h"

namespace sx {

std::string LevelData::toText() const { return toJson(*this); }

std::optional<LevelData> LevelData::fromText(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  // A record without both arrays cannot say what is unlocked; treat it as absent.
  if (!j.contains("Stars") || !j["Stars"].is_array() || !j.contains("Levels") || !j["Levels"].is_array())
    return std::nullopt;
  LevelData d;
  if (!fromJson(text, d)) return std::nullopt;
  return d;
}

std::optional<LevelData> LevelData::load(const Prefs& prefs, std::string_view key) {
  return fromText(prefs.getString(key, ""));
}

void LevelData::save(Prefs& prefs, std::string_view key) const { prefs.setString(key, toText()); }

}  // namespace sx
