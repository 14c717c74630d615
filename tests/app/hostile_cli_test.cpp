// Odd command lines, folders where files belong and files that cannot be written: each gives
// its own exit code and a message naming the option or the file, never a crash.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

using sx::test::Outcome;

// Saved data goes into a subfolder, apart from the content copy and the files a case makes, so the
// copy can be deleted between cases without touching it.
class HostileCli : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stomrax-hostile-cli-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir / "data");
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string good() const { return std::string(STOMRAX_TEST_FIXTURES) + "/app/content"; }
  // A content folder with the good scenes and these files replacing or adding to its own.
  std::string content(const std::string& name, const std::string& text) const {
    fs::path c = dir / "content";
    fs::create_directories(c);
    // The good content is copied first and the given file written over it; the other way round,
    // the copy would replace the file under test.
    fs::copy(good(), c, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // Binary mode keeps the text byte for byte, and the stream closes here, before the game reads
    // the file.
    std::ofstream(c / name, std::ios::binary) << text;
    return c.string();
  }
  std::string dataDir() const { return " --data-dir " + (dir / "data").string(); }
  fs::path dir;
};

// A refused option or script gives 2, broken content gives 1, and an output file that cannot be
// written gives 4. The "nowhere" folder is never made, so reading from it or writing into it has
// to fail, while "folder" exists but stays empty.
TEST_F(HostileCli, EveryFaultHasItsOwnExitCodeAndNamesWhatWasWrong) {
  // Longer than the 255 bytes that common file systems allow for one name, so opening the scene
  // file fails with the system's own message rather than as a missing file.
  const std::string tooLong(300, 'n');
  fs::create_directories(dir / "folder");
  std::ofstream(dir / "file") << "x";
  // The first case asks for 1e300 seconds, which at 1/60 s a frame is about 6e301 frames, more
  // than any integer type holds. It has to be refused before a frame count is made of it.
  struct Case {
    const char* name;
    std::string args;  // after --headless and --data-dir; "@" stands for a copy of the good content
    int code;
    // Looked for anywhere in the output, so a row may give just the end of a path, such as
    // "folder/build.json", and leave out the temporary folder before it.
    std::string message;
    std::string file = {};  // with "@": the file of the copy to write, and its text
    std::string text = {};
    // Mesa's GL driver leaves allocations at exit that the leak checker cannot attribute.
    std::string env = {};
  } cases[] = {
      {"SecondsBeyondAnyFrameCount", "--content " + good() + " --seconds 1e300", 2, "--seconds 1e+300 is too long a run at --dt 0.0166667"},
      {"ScriptIsAFolder", "--content " + good() + " --script " + (dir / "folder").string(), 2,
       (dir / "folder").string() + ": cannot be read (a folder, not a file)"},
      {"ContentIsAFile", "--content " + (dir / "file").string(), 2, "--content " + (dir / "file").string() + ": a file, not a folder"},
      {"ContentIsMissing", "--content " + (dir / "nowhere").string(), 2, ": no such folder"},
      {"NoBuildList", "--content " + (dir / "folder").string(), 1, "folder/build.json: cannot be read (no such file)"},
      {"CutBuildList", "--content @", 1, "content/build.json:1:16: syntax error", "build.json", R"({"scenes": ["Go)"},
      {"MisshapenBuildList", "--content @", 1, "content/build.json: scenes: expected an array of scene names, got an object",
       "build.json", R"({"scenes": {"Good": 1}})"},
      {"SceneNameTooLongInTheBuildList", "--content @", 1, "scenes/" + tooLong + ".json: cannot be read (File name too long)",
       "build.json", R"({"scenes": [")" + tooLong + R"("]})"},
      {"SceneNameTooLongOnTheCommandLine", "--content " + good() + " --scene " + tooLong, 1,
       "scenes/" + tooLong + ".json: cannot be read (File name too long)"},
      {"ABadLayersFile", "--content @", 1, "content/layers.json: layers.8: expected a layer number 0-31 and a name",
       "layers.json", R"({"layers": {"8": 8}})"},
      {"DumpCannotBeWritten", "--content " + good() + " --frames 1 --dump " + (dir / "nowhere" / "d.json").string(), 4,
       "cannot write the dump " + (dir / "nowhere" / "d.json").string()},
      {"DumpIsAFolder", "--content " + good() + " --frames 1 --dump " + (dir / "folder").string(), 4,
       "cannot write the dump " + (dir / "folder").string()},
      {"LogCannotBeWritten", "--content " + good() + " --frames 1 --log " + (dir / "nowhere" / "l.txt").string(), 4,
       "cannot write the log file " + (dir / "nowhere" / "l.txt").string()},
      {"ScreenshotCannotBeWritten", "--content " + good() + " --frames 1 --screenshot " + (dir / "nowhere" / "s.png").string(), 4,
       "cannot write the screenshot " + (dir / "nowhere" / "s.png").string(), "", "", "ASAN_OPTIONS=detect_leaks=0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string args = c.args;
    // Only rows with "@" build a copy of the content; the others name their folder themselves and
    // leave file and text empty.
    if (auto at = args.find('@'); at != std::string::npos) args.replace(at, 1, content(c.file, c.text));
    Outcome r = sx::test::runStomrax("--headless" + dataDir() + " " + args, c.env);
    EXPECT_EQ(r.code, c.code) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    // Copying again restores only files the good content has, so a file added by one case would
    // stay for the next if the copy were kept. For rows that made no copy there is nothing to
    // remove, which is not an error.
    fs::remove_all(dir / "content");
  }
}

// The counterpart of the faults above: the same kinds of options with usable paths end with 0, so
// the failures there come from the bad values and not from the options.
TEST_F(HostileCli, TheSameRunsFinishWhenNothingIsWrong) {
  Outcome r = sx::test::runStomrax("--headless" + dataDir() + " --content " + good() + " --seconds 0.5 --dump " +
                                   (dir / "d.json").string() + " --log " + (dir / "l.txt").string());
  EXPECT_EQ(r.code, 0) << r.output;
  // Half a second at the default 1/60 s a frame is 30 frames.
  EXPECT_NE(r.output.find("ran 30 frames"), std::string::npos) << r.output;
  EXPECT_TRUE(fs::is_regular_file(dir / "d.json"));
}

}  // namespace
