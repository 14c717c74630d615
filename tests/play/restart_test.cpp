// The real binary run twice on one data folder: what one process earns, the next one has.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "LevelHarness.h"
#include "engine/reflect/Context.h"

namespace sx::test {
namespace {

// Runs the game headless on the test level, with its stomp buttons, and a script; returns the dumped scene.
Json play(const std::filesystem::path& data, const std::string& extra, const std::string& script) {
  auto scriptFile = data.parent_path() / (data.filename().string() + ".script");
  auto dumpFile = data.parent_path() / (data.filename().string() + ".dump.json");
  std::ofstream(scriptFile) << script;
  std::string cmd = std::string(STOMRAX_BINARY) + " --headless --seed 5 --data-dir " + data.string() +
                    " --content " + contentWithExits().string() + " --scene TestLevelStomp --seconds 10 " + extra + " --script " + scriptFile.string() +
                    " --dump " + dumpFile.string() + " --log " + (data.parent_path() / "restart.log").string();
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  std::ifstream in(dumpFile);
  Json dump = Json::parse(in, nullptr, false);
  std::filesystem::remove(scriptFile);
  std::filesystem::remove(dumpFile);
  return dump;
}

// A field of the first component of `type` on the object at `path`.
Json field(const Json& dump, const std::string& path, const std::string& type, const std::string& name) {
  if (dump.is_discarded() || !dump.contains("objects")) return nullptr;
  for (auto& o : dump["objects"])
    if (o["path"] == path)
      for (auto& c : o["components"])
        if (c["type"] == type) return c.value(name, Json());
  return nullptr;
}

TEST(Restart, CoinsAndPreferencesSurviveARestartOfTheProcess) {
  auto root = freshDir("restart");
  auto data = root / "data";
  // Quest index 1: brief, start, stomp both robots, complete, reward.
  Json first = play(data, "--level 2",
                    R"({"at": 2.5, "click": "MainCanvas/InstructionPanel/Start"}
{"at": 3.0, "click": "Debug/StompQuest2"}
{"at": 9.5, "quit": true}
)");
  ASSERT_EQ(field(first, "QuestManager", "QuestManager", "currentQuest"), 1);
  Json text = field(first, "MainCanvas/ResultScore", "Text", "text");
  ASSERT_TRUE(text.is_string() && !text.get<std::string>().empty()) << "the quest was not completed";
  long long firstReward = std::stoll(text.get<std::string>());
  EXPECT_GE(firstReward, 150 + 100);

  // No level given: the stored one is played again; the pause panel's save writes the quest.
  Json second = play(data, "",
                     R"({"at": 2.5, "click": "MainCanvas/InstructionPanel/Start"}
{"at": 2.7, "click": "MainCanvas/GameBtns/Pause"}
{"at": 2.9, "click": "MainCanvas/PausePanel/Save"}
{"at": 4.5, "click": "MainCanvas/PausePanel/Resume"}
{"at": 6.0, "click": "Debug/StompQuest2"}
{"at": 9.5, "quit": true}
)");
  EXPECT_EQ(field(second, "QuestManager", "QuestManager", "currentQuest"), 1) << "CurrentLevel was read back";
  text = field(second, "MainCanvas/ResultScore", "Text", "text");
  ASSERT_TRUE(text.is_string() && !text.get<std::string>().empty()) << "the quest was not completed";
  long long secondReward = std::stoll(text.get<std::string>());

  EngineConfig c;
  c.dataDir = data;
  Engine after(c);
  EXPECT_EQ(after.prefs().getFunds("coins"), firstReward + secondReward) << "the second run added to the first";
  EXPECT_EQ(after.prefs().getInt("CurrentLevel"), 2);
  EXPECT_EQ(after.prefs().getInt("currentQuest"), 1);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace sx::test
