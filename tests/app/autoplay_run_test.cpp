// The automatic player plays the city level's first quest through the binary, headless: it
// completes it, the success panel shows the coins, and the same seed gives the same dump.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using sx::test::runStomrax;

class AutoplayRun : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stomrax-autoplay-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // One run from fresh saved data; the log and the dump land in `name`.log and `name`.json.
  sx::test::Outcome run(const std::string& name, const std::string& length, int seed = 1, int level = 1) {
    fs::path data = dir / (name + "-data");
    fs::create_directories(data);
    return runStomrax("--headless --scene STOMRAX --level " + std::to_string(level) + " --autoplay --seed " +
                      std::to_string(seed) + " " + length +
                      " --data-dir " + data.string() + " --log " + (dir / (name + ".log")).string() + " --dump " +
                      (dir / (name + ".json")).string());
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
  static std::string text(const nlohmann::json& object) {
    for (const auto& c : object["components"])
      if (c["type"] == "Text") return c["text"];
    return {};
  }
  fs::path dir;
};

TEST_F(AutoplayRun, CompletesTheFirstCityQuestAndRepeatsExactly) {
  // A long run tells on which frame the player pressed Next on the success panel.
  auto whole = run("whole", "--seconds 150");
  ASSERT_EQ(whole.code, 0) << whole.output;
  std::smatch m;
  std::string log = read("whole.log");
  ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(autoplay: pressed Next \(frame (\d+)\))"))) << log;
  long long next = std::stoll(m[1]);
  ASSERT_TRUE(std::regex_search(log, std::regex(R"(autoplay: pressed Start \(frame \d+\))")));
  EXPECT_NE(log.find("enemy Dead"), std::string::npos);

  // Stopped just before that press, twice: the success panel is up with the coins, and the two
  // dumps agree to the byte.
  const std::string frames = "--frames " + std::to_string(next - 1);
  for (const char* name : {"first", "second"}) {
    auto r = run(name, frames);
    ASSERT_EQ(r.code, 0) << r.output;
  }
  std::string first = read("first.json"), second = read("second.json");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first == second) << "two runs with seed 1 differ";

  auto dump = nlohmann::json::parse(first);
  EXPECT_EQ(dump["scene"], "STOMRAX");
  const auto* panel = object(dump, "MainCanvas/SuccessPanel");
  ASSERT_TRUE(panel);
  EXPECT_TRUE((*panel)["active"].get<bool>());
  const auto* coins = object(dump, "MainCanvas/SuccessPanel/Score");
  ASSERT_TRUE(coins);
  // Five soldiers pay 75 to 149 each, the reward adds 100 to 299. Bites that catch a car on
  // the way pay too: under 50 a hit ("3" in the log), 50 more for a wreck.
  const std::string firstLog = read("first.log");
  const std::regex vehicleHit(R"(\] 3 \()");
  auto vehicleHits = std::distance(std::sregex_iterator(firstLog.begin(), firstLog.end(), vehicleHit), std::sregex_iterator());
  long long paid = std::stoll(text(*coins));
  EXPECT_GE(paid, 5 * 75 + 100);
  EXPECT_LE(paid, 5 * 149 + 299 + vehicleHits * (49 + 50));
  EXPECT_EQ(firstLog.find("] 2 ("), std::string::npos) << "no building is bitten on the way";
  for (int i = 1; i <= 5; ++i)
    EXPECT_FALSE(object(dump, "Quests/Quest1/Soldier" + std::to_string(i))) << "soldier " << i << " still stands";
}

TEST_F(AutoplayRun, TheSameSeedDrawsTheSameFrame) {
  // Frame 600: the quest has started and the creature is on its way (rendered offscreen).
  for (const char* name : {"a", "b"}) {
    fs::path data = dir / (std::string(name) + "-data");
    fs::create_directories(data);
    // Mesa's driver is unloaded at exit and its allocations read as leaks under the sanitizers.
    auto r = runStomrax("--headless --scene STOMRAX --level 1 --autoplay --seed 3 --frames 600 --data-dir " + data.string() +
                            " --screenshot " + (dir / (std::string(name) + ".png")).string() + "@600",
                        "ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(r.code, 0) << r.output;
  }
  std::string a = read("a.png"), b = read("b.png");
  ASSERT_GT(a.size(), 1000u);
  EXPECT_TRUE(a == b) << "two pictures of frame 600 differ";
}

TEST_F(AutoplayRun, AnotherSeedStillCompletes) {
  auto r = run("seed7", "--seconds 150", 7);
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(std::regex_search(read("seed7.log"), std::regex(R"(autoplay: pressed Next \(frame \d+\))"))) << read("seed7.log");
}

// Quests of the super attack and the fliers, each from fresh saved data (one super attack stored).
TEST_F(AutoplayRun, SuperAttackAndFlierQuestsComplete) {
  struct Case {
    int level;
    bool usesSuper;  // a crowd on screen: the player spends its stored super attack
    bool last;       // the last quest of the set ends on the end panel instead of Next
    int kills;       // what the quest driver counted, read on the end panel of the last quest
  } cases[] = {{17, true, false, 0}, {28, false, true, 3}};
  for (const Case& c : cases) {
    const std::string name = "level" + std::to_string(c.level);
    SCOPED_TRACE(name);
    auto r = run(name, "--seconds 60", 1, c.level);
    ASSERT_EQ(r.code, 0) << r.output;
    std::string log = read(name + ".log");
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(autoplay: pressed Start \(frame \d+\))"))) << log;
    EXPECT_EQ(std::regex_search(log, std::regex(R"(autoplay: super \(frame \d+\))")), c.usesSuper) << log;
    if (!c.last) {
      EXPECT_TRUE(std::regex_search(log, std::regex(R"(autoplay: pressed Next \(frame \d+\))"))) << log;
      continue;
    }
    auto dump = nlohmann::json::parse(read(name + ".json"));
    const auto* end = object(dump, "MainCanvas/QuestEndPanel");
    ASSERT_TRUE(end);
    EXPECT_TRUE((*end)["active"].get<bool>()) << "the quest was not completed";
    const auto* driver = object(dump, "QuestManager");
    ASSERT_TRUE(driver);
    for (const auto& comp : (*driver)["components"]) {
      if (comp["type"] != "QuestManager") continue;
      EXPECT_EQ(comp["enemyDead"], c.kills) << "only the helicopters count";
    }
  }
}

// Riflemen, robots, two Ogres, a Robo squad: each shoots or strikes back. One test per level, so
// that each stays within its time in the sanitizer build.
struct FightCase {
  int level;
  int kills;  // what the quest asks for
  const char* kind;
};

class AutoplayFight : public AutoplayRun, public ::testing::WithParamInterface<FightCase> {};

TEST_P(AutoplayFight, SurvivesEnemiesThatFightBackAndCompletesTheirQuest) {
  const FightCase& c = GetParam();
  const std::string name = "level" + std::to_string(c.level);
  // Next comes within 78 s on every one of these levels (the Robo squad takes longest, now that
  // a punch hurts the creature once, not once per collider); the run stops a little after.
  auto whole = run(name + "-whole", "--seconds 90", 1, c.level);
  ASSERT_EQ(whole.code, 0) << whole.output;
  std::string log = read(name + "-whole.log");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(log, m, std::regex(R"(autoplay: pressed Next \(frame (\d+)\))"))) << log;
  // Just before Next: the success panel is up and the quest's enemies are down.
  auto r = run(name, "--frames " + std::to_string(std::stoll(m[1]) - 1), 1, c.level);
  ASSERT_EQ(r.code, 0) << r.output;
  auto dump = nlohmann::json::parse(read(name + ".json"));
  const auto* panel = object(dump, "MainCanvas/SuccessPanel");
  ASSERT_TRUE(panel);
  EXPECT_TRUE((*panel)["active"].get<bool>());
  const auto* player = object(dump, "Player");
  ASSERT_TRUE(player);
  for (const auto& comp : (*player)["components"])
    if (comp["type"] == "StatusC") {
      EXPECT_LT(comp["health"].get<int>(), comp["maxHealth"].get<int>()) << "they fought back";
      EXPECT_GT(comp["health"].get<int>(), 0);
    }
  int dead = 0;
  for (size_t at = log.find("enemy Dead (Quests/Quest" + std::to_string(c.level) + "/" + c.kind); at != std::string::npos;
       at = log.find("enemy Dead (Quests/Quest" + std::to_string(c.level) + "/" + c.kind, at + 1))
    ++dead;
  EXPECT_GE(dead, c.kills);
}

INSTANTIATE_TEST_SUITE_P(CityFights, AutoplayFight,
                         ::testing::Values(FightCase{7, 6, "Soldier"}, FightCase{9, 4, "Robo"}, FightCase{14, 2, "Ogre"},
                                           FightCase{15, 5, "Robo"}),
                         [](const ::testing::TestParamInfo<FightCase>& i) { return "level" + std::to_string(i.param.level); });

// Quests whose enemies come in during play: dropped beside the creature (level 11), in waves
// from gates that share one stop (12), and armoured insects from their nests (21). Each is won,
// recorded with three stars, after as many kills as the goal asks for.
TEST_F(AutoplayRun, QuestsWithSpawnedEnemiesComplete) {
  struct Row {
    int level;
    int kills;
  };
  const Row rows[] = {{11, 5}, {12, 6}, {21, 6}};
  for (const Row& row : rows) {
    SCOPED_TRACE("level " + std::to_string(row.level));
    const std::string name = "spawned" + std::to_string(row.level);
    auto r = run(name, "--seconds 60", 1, row.level);
    ASSERT_EQ(r.code, 0) << r.output;
    std::string log = read(name + ".log");
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(autoplay: pressed Next \(frame \d+\))"))) << log;
    int dead = 0;
    for (size_t at = log.find("enemy Dead"); at != std::string::npos; at = log.find("enemy Dead", at + 1)) ++dead;
    EXPECT_GE(dead, row.kills);  // a passer-by crushed on the way counts too

    auto dump = nlohmann::json::parse(read(name + ".json"));
    EXPECT_EQ(dump["scene"], "LevelSelection-city");
    const auto* manager = object(dump, "LevelManager");
    ASSERT_TRUE(manager);
    int stars = -1;
    for (const auto& c : (*manager)["components"])
      if (c["type"] == "LevelManger") stars = c["Stars"][size_t(row.level - 1)];
    EXPECT_EQ(stars, 3);
  }
}

// Quests built beyond the first: each completes headless within its bound.
TEST_F(AutoplayRun, CompletesEachBuiltQuest) {
  struct Row {
    int level;
    const char* seconds;
    const char* doing;  // the goal the player works on, when only one can do it
  };
  const Row rows[] = {
      // Smash the street: bitten passers-by pay score as props do, so either goal may do it.
      {5, "--seconds 90", nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("level " + std::to_string(r.level));
    const std::string name = "level" + std::to_string(r.level);
    auto out = run(name, r.seconds, 1, r.level);
    ASSERT_EQ(out.code, 0) << out.output;
    std::string log = read(name + ".log");
    if (r.doing) {
      EXPECT_NE(log.find(std::string("autoplay: ") + r.doing + " (frame"), std::string::npos) << log;
    }
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(autoplay: pressed Next \(frame \d+\))"))) << log;
  }
}

TEST_F(AutoplayRun, WrecksVehiclesAndKnocksDownMarkedBuildings) {
  struct Row {
    int level;
    int buildings;  // marked buildings the quest asks for; the rest of its count are vehicles
    const char* length;
  };
  const Row rows[] = {{4, 0, "--seconds 60"}, {6, 2, "--seconds 60"}, {8, 0, "--seconds 80"}, {10, 3, "--seconds 120"}};
  for (const Row& row : rows) {
    const std::string name = "level" + std::to_string(row.level);
    SCOPED_TRACE(name);
    auto r = run(name, row.length, 1, row.level);
    ASSERT_EQ(r.code, 0) << r.output;
    std::string log = read(name + ".log");
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(autoplay: destroy \(frame \d+\))"))) << log;
    EXPECT_TRUE(std::regex_search(log, std::regex(R"(autoplay: pressed Next \(frame \d+\))"))) << log;
    // A building's collapse writes "6" with the building's path.
    const std::regex collapse(R"(\] 6 \(Buildings/)");
    auto collapses = std::distance(std::sregex_iterator(log.begin(), log.end(), collapse), std::sregex_iterator());
    EXPECT_GE(collapses, row.buildings);
  }
}

}  // namespace
