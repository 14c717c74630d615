// The automatic player in the jungle, through the binary, headless: it wins every jungle level
// with seed 1 (one case per level, so CTest runs them side by side), and on the road of a run it
// moves on from a won city to the jungle through the shop and plays it to its last quest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cctype>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "game/play/LevelData.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using sx::test::runStomrax;

// The whole road takes minutes under the sanitizers; it runs in the optimised build.
constexpr bool kSanitized =
#if defined(__SANITIZE_ADDRESS__)
    true;
#else
    false;
#endif

class AutoplayJungle : public ::testing::Test {
protected:
  void SetUp() override {
    // Cases run side by side: each in a folder of its own.
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    for (char& c : name)
      if (!std::isalnum(static_cast<unsigned char>(c))) c = '-';
    dir = fs::temp_directory_path() / ("stomrax-jungle-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override {
    if (!dir.empty()) fs::remove_all(dir);
  }
  std::string read(const std::string& file) const {
    std::ifstream in(dir / file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static const nlohmann::json* object(const nlohmann::json& dump, const std::string& path) {
    for (const auto& o : dump["objects"])
      if (o["path"] == path) return &o;
    return nullptr;
  }
  static const nlohmann::json* component(const nlohmann::json* object, const std::string& type) {
    if (!object) return nullptr;
    for (const auto& c : (*object)["components"])
      if (c["type"] == type) return &c;
    return nullptr;
  }
  // The presses of a run, in order.
  static std::vector<std::string> presses(const std::string& log) {
    std::vector<std::string> out;
    std::regex press(R"(autoplay: pressed (.+) \(frame \d+\))");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), press); it != std::sregex_iterator(); ++it)
      out.push_back((*it)[1]);
    return out;
  }
  fs::path dir;
};

// ---- every level -----------------------------------------------------------------------------

struct LevelCase {
  int level;
  int seconds;  // the bound of the run: a little over what the win takes
};

void PrintTo(const LevelCase& c, std::ostream* os) { *os << "level " << c.level; }

class AutoplayJungleLevel : public AutoplayJungle, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(AutoplayJungleLevel, WinsTheLevel) {
  const LevelCase& c = GetParam();
  fs::path data = dir / "data";
  fs::create_directories(data);
  auto r = runStomrax("--headless --scene jungle --set jungle --level " + std::to_string(c.level) +
                      " --autoplay --seed 1 --seconds " + std::to_string(c.seconds) + " --data-dir " + data.string() +
                      " --log " + (dir / "run.log").string() + " --dump " + (dir / "run.json").string());
  ASSERT_EQ(r.code, 0) << r.output;
  const std::string log = read("run.log");
  ASSERT_NE(log.find("autoplay: pressed Start"), std::string::npos) << log;
  auto dump = nlohmann::json::parse(read("run.json"));
  if (c.level < 28) {
    // Won and left by Next: back in the jungle's selection, the level recorded with three stars.
    EXPECT_NE(log.find("autoplay: pressed Next"), std::string::npos) << log;
    EXPECT_EQ(dump["scene"], "LevelSelection-jungle");
    const auto* manager = component(object(dump, "LevelManager"), "LevelManger");
    ASSERT_TRUE(manager);
    EXPECT_EQ((*manager)["fileName"], "LevelData-jungle");
    EXPECT_EQ((*manager)["Stars"][size_t(c.level - 1)], 3);
    return;
  }
  // The last quest ends on its end panel, and only the helicopters named "Heli" were counted.
  EXPECT_EQ(dump["scene"], "jungle");
  const auto* end = object(dump, "MainCanvas/QuestEndPanel");
  ASSERT_TRUE(end);
  EXPECT_TRUE((*end)["active"].get<bool>()) << "the quest was not completed";
  const auto* driver = component(object(dump, "QuestManager"), "QuestManager");
  ASSERT_TRUE(driver);
  EXPECT_EQ((*driver)["enemyDead"], 3);
}

std::vector<LevelCase> everyLevel() {
  std::vector<LevelCase> out;
  for (int level = 1; level <= 28; ++level) out.push_back({level, 90});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Jungle, AutoplayJungleLevel, ::testing::ValuesIn(everyLevel()),
                         [](const ::testing::TestParamInfo<LevelCase>& i) { return "level" + std::to_string(i.param.level); });

// ---- the road --------------------------------------------------------------------------------

// A data folder as the game leaves it: the city's first `cityWon` levels won with three stars
// (the jungle unlocked), the jungle's first `jungleWon`. A negative `cityWon` leaves the folder
// empty, as a fresh install has it.
void writeProgress(const fs::path& data, int cityWon, int jungleWon) {
  if (cityWon < 0) return;
  sx::Log log;
  sx::Prefs prefs(log);
  ASSERT_TRUE(prefs.open(data));
  auto record = [](int won) {
    std::vector<int> stars(28, 0);
    std::vector<bool> levels(28, false);
    for (int i = 0; i < won; ++i) stars[size_t(i)] = 3;
    for (int i = 0; i <= won && i < 28; ++i) levels[size_t(i)] = true;
    return sx::LevelData(stars, 0, levels, false);
  };
  record(cityWon).save(prefs, "LevelData");
  if (jungleWon > 0) record(jungleWon).save(prefs, "LevelData-jungle");
  prefs.setInt("jungleLock", 1);
}

struct RoadCase {
  const char* name;
  int cityWon, jungleWon;
  int seconds;
  std::vector<std::string> road;  // the presses from the shop on, up to the end of the run
  bool jungleEnds;                // the run ends on the jungle's end panel
};

void PrintTo(const RoadCase& c, std::ostream* os) { *os << c.name; }

class AutoplayJungleRoad : public AutoplayJungle, public ::testing::WithParamInterface<RoadCase> {};

TEST_P(AutoplayJungleRoad, GoesOnFromTheCityToTheJungle) {
  if (kSanitized) GTEST_SKIP() << "the whole road runs in the optimised build";
  const RoadCase& c = GetParam();
  fs::path data = dir / "data";
  fs::create_directories(data);
  writeProgress(data, c.cityWon, c.jungleWon);
  // A launch as a player's: no --scene, the first scene of the build.
  auto r = runStomrax("--headless --autoplay --seed 1 --seconds " + std::to_string(c.seconds) + " --data-dir " +
                      data.string() + " --log " + (dir / "run.log").string() + " --dump " + (dir / "run.json").string());
  ASSERT_EQ(r.code, 0) << r.output;
  const std::string log = read("run.log");
  std::vector<std::string> all = presses(log);
  auto shop = std::find(all.begin(), all.end(), "SHOP");
  ASSERT_NE(shop, all.end()) << log;
  std::vector<std::string> road(shop, all.end());
  ASSERT_GE(road.size(), c.road.size()) << log;
  road.resize(c.road.size());
  EXPECT_EQ(road, c.road) << log;

  auto dump = nlohmann::json::parse(read("run.json"));
  sx::Log quiet;
  sx::Prefs prefs(quiet);
  ASSERT_TRUE(prefs.open(data));
  auto city = sx::LevelData::load(prefs, "LevelData");
  ASSERT_TRUE(city);
  EXPECT_EQ(city->Stars[27], 3) << "the city stays won";
  if (!c.jungleEnds) return;
  // Every jungle level before the last was won on the way, each recorded with three stars.
  auto jungle = sx::LevelData::load(prefs, "LevelData-jungle");
  ASSERT_TRUE(jungle);
  ASSERT_EQ(jungle->Stars.size(), 28u);
  for (size_t i = 0; i < 27; ++i) EXPECT_EQ(jungle->Stars[i], 3) << "jungle level " << i + 1;
  EXPECT_EQ(dump["scene"], "jungle");
  const auto* end = object(dump, "MainCanvas/QuestEndPanel");
  ASSERT_TRUE(end);
  EXPECT_TRUE((*end)["active"].get<bool>()) << log;
  const auto* driver = component(object(dump, "QuestManager"), "QuestManager");
  ASSERT_TRUE(driver);
  EXPECT_EQ((*driver)["currentQuest"], 0) << "the end of the list starts it over";
}

INSTANTIATE_TEST_SUITE_P(
    Road, AutoplayJungleRoad,
    ::testing::Values(
        // The city's last quest won in this run: its end panel is left by Home for the jungle.
        RoadCase{"cityEnd", 27, 0, 80, {"SHOP", "CITY", "level 28", "Start", "Home", "SHOP", "JUNGLE", "level 1", "Start", "Next", "level 2"}, false},
        // A city won before this run: its selection has nothing left, HOME leads to the jungle,
        // which is played through, all 28 levels, to its end panel.
        RoadCase{"jungleEnd", 28, 0, 1500, {"SHOP", "CITY", "HOME", "SHOP", "JUNGLE", "level 1", "Start", "Next", "level 2", "Start"}, true},
        // A fresh install: every city level, then every jungle level, in one run to the jungle's
        // end panel (about 2,250 s of play).
        RoadCase{"freshInstall", -1, 0, 2700, {"SHOP", "CITY", "level 1", "Start", "Next", "level 2", "Start", "Next"}, true}),
    [](const ::testing::TestParamInfo<RoadCase>& i) { return std::string(i.param.name); });

}  // namespace
