#include "game/play/LevelData.h"

#include "engine/prefs/Prefs.h"

namespace sx {

std::string LevelData::toText() const { return toJson(*this); }

std::optional<LevelData> LevelData::fromText(std::string_view text, std::string* why) {
  auto no = [&](const std::string& m) -> std::optional<LevelData> {
    if (why) *why = m;
    return std::nullopt;
  };
  if (text.empty()) return no("empty");
  Json j;
  std::string error;
  if (!parseSavedJson(text, j, &error)) return no(error);
  if (!j.is_object()) return no("not a JSON object");
  // A record without both arrays cannot say what is unlocked; treat it as absent.
  if (!j.contains("Stars") || !j["Stars"].is_array() || !j.contains("Levels") || !j["Levels"].is_array())
    return no("no \"Stars\" and \"Levels\" arrays");
  LevelData d;
  if (!fromJson(text, d, &error)) return no(error);
  return d;
}

std::optional<LevelData> LevelData::load(Prefs& prefs, std::string_view key) {
  const std::string text = prefs.getString(key, "");
  if (text.empty()) return std::nullopt;
  std::string why;
  std::optional<LevelData> d = fromText(text, &why);
  // Kept aside, not read again: the record is rebuilt from nothing at this start only.
  if (!d) prefs.setAside(key, why);
  return d;
}

void LevelData::save(Prefs& prefs, std::string_view key) const { prefs.setString(key, toText()); }

}  // namespace sx
