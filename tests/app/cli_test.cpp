#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

using sx::test::Outcome;
Outcome stomrax(const std::string& args) { return sx::test::runStomrax(args); }

class Cli : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stomrax-cli-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string content() const { return std::string(STOMRAX_TEST_FIXTURES) + "/app/content"; }
  std::string base() const { return "--headless --content " + content() + " --data-dir " + dir.string(); }
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name) << text;
    return (dir / name).string();
  }
  fs::path dir;
};

TEST_F(Cli, MistakesOnTheCommandLineShowUsageAndFail) {
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"--bogus", "unknown option \"--bogus\""},
      {"--frames", "--frames needs a value"},
      {"--frames ten", "--frames needs a frame count"},
      {"--frames 3 --seconds 1", "cannot be used together"},
      {"--dt 0", "--dt needs seconds per frame"},
      {"--set moon", "--set needs city or jungle"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = stomrax(base() + " " + c.args);
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("usage: stomrax"), std::string::npos);
  }
}

TEST_F(Cli, ABadScriptLineIsNamedByItsNumber) {
  std::string script = write("s.jsonl", "{\"at\": 0, \"quit\": true}\n\n{\"at\": 1, \"jump\": 1}\n");
  Outcome r = stomrax(base() + " --script " + script);
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("s.jsonl:3:"), std::string::npos) << r.output;
}

TEST_F(Cli, AContentErrorExitsNonZeroNamingFileAndPath) {
  Outcome r = stomrax(base() + " --scene Bad --frames 1");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("scenes/Bad.json: objects[1].components[0].maxHealth: unknown field \"maxHealth\" of PrefCounter, expected one of key"),
            std::string::npos)
      << r.output;
  r = stomrax(base() + " --scene Missing --frames 1");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.output.find("scenes/Missing.json: no such scene file"), std::string::npos) << r.output;
}

TEST_F(Cli, ScriptedClicksCallBoundOperationsAndTheSavedStateOutlivesTheProcess) {
  // A click by path and a tap on the same button: each adds 2 to the saved counter.
  std::string first = write("first.jsonl",
                            "{\"at\": 0.1, \"click\": \"Canvas/Press\"}\n{\"at\": 0.2, \"tap\": [640, 360]}\n"
                            "{\"at\": 0.3, \"quit\": true}\n");
  Outcome r = stomrax(base() + " --frames 100 --script " + first);
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Presses = 4"), std::string::npos) << r.output;
  std::string second = write("second.jsonl", "{\"at\": 0.1, \"click\": \"Canvas/Press\"}\n");
  r = stomrax(base() + " --frames 20 --script " + second + " --dump " + (dir / "dump.json").string());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Presses = 6"), std::string::npos) << r.output;
  auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
  EXPECT_EQ(dump["scene"], "Good");
  EXPECT_EQ(dump["objects"][0]["path"], "Counter");
  EXPECT_EQ(dump["objects"][0]["components"][0]["key"], "Presses");
}

}  // namespace

namespace {
TEST_F(Cli, FrameStatisticsArePrintedAtExitWithWhatWasDrawn) {
  Outcome r = stomrax(base() + " --frames 30 --stats");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("frame statistics: 30 frames, frame "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("per frame: physics "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("nothing drawn"), std::string::npos) << "headless draws nothing unless a picture is asked for";
  r = stomrax(base() + " --frames 30 --stats --screenshot " + (dir / "shot.png").string() + "@10");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("frames drawn: 1, "), std::string::npos) << r.output;
  EXPECT_EQ(stomrax(base() + " --frames 5").output.find("frame statistics"), std::string::npos) << "only when asked for";
}
}  // namespace
