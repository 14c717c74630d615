// The worked example of content/README.md loads and plays as the guide says.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "LevelHarness.h"

namespace sx::test {
namespace {

// The real content folder with the guide's example files as its only scenes.
std::filesystem::path contentFromGuide() {
  namespace fs = std::filesystem;
  fs::path real = STOMRAX_SOURCE_CONTENT;
  std::ifstream in(real / "README.md");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  fs::path dir = freshDir("guide");
  // The scenes folder is left out so that a real directory of that name can be made here. Linked
  // like the rest, it would bring in the real scenes, and the example scene would be written into
  // the source tree.
  for (auto& e : fs::directory_iterator(real))
    if (e.path().filename() != "scenes") fs::create_directory_symlink(e.path(), dir / e.path().filename());
  // Group 1 is a path relative to the content folder, group 2 the file's text. The marker must
  // stand on the line directly above the json fence, and the lazy match ends at the first closing
  // fence, so two examples are not read as one.
  std::regex block(R"(<!-- example: ([^ ]+) -->\n```json\n([\s\S]*?)```)");
  int files = 0;
  for (std::sregex_iterator it(text.begin(), text.end(), block), end; it != end; ++it, ++files) {
    fs::path file = dir / (*it)[1].str();
    fs::create_directories(file.parent_path());
    std::ofstream(file) << (*it)[2].str();
  }
  // A marker that no longer fits the pattern is passed over silently, so the count catches it.
  // EXPECT is used because ASSERT cannot return from a function that has a result.
  EXPECT_EQ(files, 3) << "the guide's example files";
  return dir;
}

TEST(Guide, TheWorkedExampleLoadsAndPlaysItsQuest) {
  auto content = contentFromGuide();
  auto data = freshDir("guide-data");
  {
    EngineConfig c;
    c.content = content;
    c.dataDir = data;
    Engine engine(c);
    engine.prefs().setInt("CurrentLevel", 1);
    std::string err;
    ASSERT_TRUE(engine.loadSceneNow("Example", &err)) << err;
    auto* qm = engine.findObjectOfType<QuestManager>();
    ASSERT_NE(qm, nullptr);
    EXPECT_EQ(qm->EnemyKillInLevel, std::vector<int>{2});
    EXPECT_EQ(qm->ScoreInLevel, std::vector<int>{100});
    EXPECT_EQ(qm->pausePanel.get(), engine.find("MainCanvas")->transform()->find("PausePanel")->gameObject());
    for (int i = 0; i < 60; ++i) engine.step(frame);
    qm->StartGame();
    engine.step(frame);
    for (const char* p : {"Quests/Quest1/Soldier1", "Quests/Quest1/Soldier2", "Quests/Quest1/Crate3"})
      EXPECT_NE(engine.find(p), nullptr) << p << " is out once the quest starts";
    EXPECT_EQ(engine.find("Player")->transform()->position(), (Vector3{0, 0, -10})) << "placed at the quest's start";
  }
  // The engine lives in the block above, so it is destroyed before its content and data folders
  // are deleted.
  std::filesystem::remove_all(content);
  std::filesystem::remove_all(data);
}

}  // namespace
}  // namespace sx::test
