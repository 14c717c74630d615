/*
 * Runs the game in a child process with a given command line, then checks its exit code, its
 * printed output and the files it leaves behind. The fixture gives each test a fresh directory
 * that serves as the game's data directory and also holds scripts, dumps, logs and pictures. Runs
 * within one test share that directory, so state saved by one is found by the next. The tests
 * expect exit code 2 for a mistake on the command line or in a script, 1 for broken or missing
 * content and 0 for a good run.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

using sx::test::Outcome;
Outcome stomrax(const std::string& args) { return sx::test::runStomrax(args); }

class Cli : public ::testing::Test {
protected:
  // The process id and the test name together keep tests that run at the same time apart. Removing
  // the directory first matters because process ids are reused: a crashed run may have left a
  // saved counter there.
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stomrax-cli-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string content() const { return std::string(STOMRAX_TEST_FIXTURES) + "/app/content"; }
  std::string base() const { return "--headless --content " + content() + " --data-dir " + dir.string(); }
  // The stream is a temporary that closes at the end of its statement, so the text is on disk
  // before the path is handed to a child process.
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
      {"--size 1280", "--size needs WIDTHxHEIGHT"},
      {"--size 100x100", "--size needs WIDTHxHEIGHT"},
      {"--size 1280x720x3", "--size needs WIDTHxHEIGHT"},
  };
  // The mistake follows a valid base command line, so it is the only thing to complain about.
  // 100x100 is well formed and still refused, so the size check covers the range as well as the
  // shape.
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
  // The script quits at 0.3 seconds; the 100 frames are only an upper bound.
  Outcome r = stomrax(base() + " --verbose --frames 100 --script " + first);
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Presses = 4"), std::string::npos) << r.output;
  std::string second = write("second.jsonl", "{\"at\": 0.1, \"click\": \"Canvas/Press\"}\n");
  // The 4 stored by the first run plus 2 for a single click make 6. A counter that was not saved
  // would show 2 here.
  r = stomrax(base() + " --verbose --frames 20 --script " + second + " --dump " + (dir / "dump.json").string());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("Presses = 6"), std::string::npos) << r.output;
  auto dump = nlohmann::json::parse(std::ifstream(dir / "dump.json"));
  // No run here names a scene, so this is the one the content folder starts with.
  EXPECT_EQ(dump["scene"], "Good");
  EXPECT_EQ(dump["objects"][0]["path"], "Counter");
  EXPECT_EQ(dump["objects"][0]["components"][0]["key"], "Presses");
}

// Standard error carries what needs a look; every line goes to --log, and --verbose shows them all.
TEST_F(Cli, InfoLinesGoToTheLogFileOrShowWithVerbose) {
  std::string script = write("press.jsonl", "{\"at\": 0.1, \"click\": \"Canvas/Press\"}\n{\"at\": 0.2, \"click\": \"Canvas/Nothing\"}\n");
  // The script yields one line of each kind: the good click logs the counter, the click on a
  // missing object logs a warning.
  const std::string info = "Presses = ", warning = "cannot click \"Canvas/Nothing\"";
  Outcome quiet = stomrax(base() + " --frames 30 --script " + script);
  ASSERT_EQ(quiet.code, 0) << quiet.output;
  EXPECT_EQ(quiet.output.find(info), std::string::npos) << quiet.output;
  EXPECT_NE(quiet.output.find(warning), std::string::npos) << quiet.output;
  Outcome verbose = stomrax(base() + " --verbose --frames 30 --script " + script);
  EXPECT_NE(verbose.output.find("[info] " + info), std::string::npos) << verbose.output;
  fs::path log = dir / "run.log";
  // Without --verbose the info line must reach the file while staying out of the output.
  Outcome logged = stomrax(base() + " --frames 30 --log " + log.string() + " --script " + script);
  EXPECT_EQ(logged.output.find(info), std::string::npos) << logged.output;
  std::ifstream in(log);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("[info] " + info), std::string::npos) << text;
  EXPECT_NE(text.find(warning), std::string::npos) << text;
}

// The picture is of the size asked for, headless, with the canvas laid out for its shape.
TEST_F(Cli, SizeSetsThePictureSize) {
  for (auto [w, h] : {std::pair{2400, 1080}, std::pair{2048, 1536}}) {
    std::string size = std::to_string(w) + "x" + std::to_string(h);
    SCOPED_TRACE(size);
    fs::path png = dir / (size + ".png");
    // Mesa's driver is unloaded at exit and its allocations read as leaks under the sanitizers.
    Outcome r = sx::test::runStomrax(base() + " --size " + size + " --screenshot " + png.string() + "@3", "ASAN_OPTIONS=detect_leaks=0");
    ASSERT_EQ(r.code, 0) << r.output;
    std::ifstream in(png, std::ios::binary);
    // A PNG opens with an 8-byte signature, a 4-byte length and the 4-byte chunk name IHDR, which
    // puts the width at offset 16 and the height at 20. If the file is missing the bytes stay zero
    // and the comparisons fail.
    unsigned char head[24] = {};
    in.read(reinterpret_cast<char*>(head), sizeof head);
    // PNG stores numbers with the high byte first: 2400 is 0, 0, 9, 96, and 9 * 256 + 96 = 2400.
    // The bytes must be unsigned, or those above 127 would turn negative.
    auto be32 = [&](int at) { return int(head[at]) << 24 | int(head[at + 1]) << 16 | int(head[at + 2]) << 8 | int(head[at + 3]); };
    EXPECT_EQ(be32(16), w);  // the PNG header's width and height
    EXPECT_EQ(be32(20), h);
  }
}

}  // namespace

namespace {
TEST_F(Cli, FrameStatisticsArePrintedAtExitWithWhatWasDrawn) {
  Outcome r = stomrax(base() + " --frames 30 --stats");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("frame statistics: 30 frames, frame "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("per frame: physics "), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("nothing drawn"), std::string::npos) << "headless draws nothing unless a picture is asked for";
  // Asking for a picture of one frame makes the run draw exactly that one; the other 29 are still
  // stepped without drawing.
  r = stomrax(base() + " --frames 30 --stats --screenshot " + (dir / "shot.png").string() + "@10");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("frames drawn: 1, "), std::string::npos) << r.output;
  EXPECT_EQ(stomrax(base() + " --frames 5").output.find("frame statistics"), std::string::npos) << "only when asked for";
}
}  // namespace
