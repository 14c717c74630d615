// The automatic player takes the road of a run through the binary, headless, from a fresh data
// folder: consent, the start screen, the menu's daily reward, the shop's city set, level 1 and
// back to the level selection; the saved record shows the win, and a second launch on the same
// folder skips consent and goes on to level 2.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using sx::test::runStomrax;

class AutoplayRoad : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stomrax-road-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A launch without --scene, as a player's: the first scene of the build. The log and the dump
  // land in `name`.log and `name`.json.
  sx::test::Outcome launch(const std::string& name, const fs::path& data, const std::string& length) {
    fs::create_directories(data);
    return runStomrax("--headless --autoplay --seed 1 " + length + " --data-dir " + data.string() + " --log " +
                      (dir / (name + ".log")).string() + " --dump " + (dir / (name + ".json")).string());
  }
  std::string read(const std::string& file) const {
    std::ifstream in(dir / file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // The presses of a run, in order.
  std::vector<std::string> presses(const std::string& log) const {
    std::vector<std::string> out;
    std::regex press(R"(autoplay: pressed (.+) \(frame \d+\))");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), press); it != std::sregex_iterator(); ++it)
      out.push_back((*it)[1]);
    return out;
  }
  static long long frameOf(const std::string& log, const std::string& press) {
    std::smatch m;
    if (!std::regex_search(log, m, std::regex("autoplay: pressed " + press + R"( \(frame (\d+)\))"))) return -1;
    return std::stoll(m[1]);
  }
  fs::path dir;
};

TEST_F(AutoplayRoad, FromConsentThroughLevelOneAndOnToLevelTwo) {
  // A scout run tells on which frame the player, back in the level selection, chose level 2.
  auto scout = launch("scout", dir / "scout-data", "--seconds 45");
  ASSERT_EQ(scout.code, 0) << scout.output;
  long long second = frameOf(read("scout.log"), "level 2");
  ASSERT_GT(second, 0) << read("scout.log");

  // The same seed on a fresh folder, stopped just before that press.
  fs::path data = dir / "data";
  auto first = launch("first", data, "--frames " + std::to_string(second - 1));
  ASSERT_EQ(first.code, 0) << first.output;
  const std::vector<std::string> road = {"Accept", "Agree", "START", "Claim", "Close", "SHOP", "CITY", "level 1", "Start", "Next"};
  EXPECT_EQ(presses(read("first.log")), road);
  EXPECT_NE(read("first.log").find("daily reward: 100 coins"), std::string::npos) << "a fresh install's reward pays";
  auto dump = nlohmann::json::parse(read("first.json"));
  EXPECT_EQ(dump["scene"], "LevelSelection-city");

  {
    // The saved record, read as the game reads it.
    sx::Log log;
    sx::Prefs prefs(log);
    ASSERT_TRUE(prefs.open(data));
    auto record = nlohmann::json::parse(prefs.getString("LevelData", "{}"));
    ASSERT_TRUE(record["Levels"].is_array() && record["Levels"].size() >= 3) << record.dump();
    ASSERT_TRUE(record["Stars"].is_array() && record["Stars"].size() >= 2) << record.dump();
    EXPECT_TRUE(record["Levels"][0].get<bool>());
    EXPECT_TRUE(record["Levels"][1].get<bool>()) << "level 2 unlocked";
    EXPECT_FALSE(record["Levels"][2].get<bool>());
    EXPECT_EQ(record["Stars"][0], 3);
    EXPECT_EQ(record["Stars"][1], 0);
    EXPECT_EQ(prefs.getString("sceneIndex"), "STOMRAX");
  }

  // A second launch on the same folder: consent and the policy were given, the daily reward was
  // claimed today, and level 1 shows its stars, so the player goes straight to level 2.
  auto again = launch("again", data, "--seconds 15");
  ASSERT_EQ(again.code, 0) << again.output;
  auto then = presses(read("again.log"));
  const std::vector<std::string> resumed = {"START", "SHOP", "CITY", "level 2", "Start"};
  EXPECT_EQ(then, resumed) << read("again.log");
  EXPECT_EQ(nlohmann::json::parse(read("again.json"))["scene"], "STOMRAX");
}

}  // namespace
