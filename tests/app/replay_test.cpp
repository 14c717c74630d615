// A run played in a window, written with --record, plays again headless with --replay.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <SDL.h>

#include "app/Recording.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using sx::test::Outcome;

// Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty string,
// so callers must check the result themselves.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A newline at the end of the text adds no empty last entry, so the size equals the number of
// lines written.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

class Replay : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stomrax-replay-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Writing to a name again replaces the old file, which lets the loops below reuse one name for
  // all their cases.
  std::string write(const std::string& name, const std::string& text) {
    std::ofstream(dir / name, std::ios::binary) << text;
    return (dir / name).string();
  }
  // A window run under a virtual X server, recorded; the frame time is the measured one.
  Outcome recordWindowRun(const std::string& args) {
    // The -a option picks a free display number, so parallel runs do not clash. The virtual
    // screen's 1280x720 is the size the test later looks for in the first recorded frame, and the
    // dummy driver removes the need for a sound device.
    return sx::test::runProcess("SDL_AUDIODRIVER=dummy xvfb-run -a -s '-screen 0 1280x720x24' " + std::string(STOMRAX_BINARY) +
                                " --data-dir " + (dir / "data").string() + " " + args);
  }
  fs::path dir;
};

// Three runs build on each other: one leaves saved state behind, one plays the script in a window
// while recording, and one replays the recording headless. The two final dumps must match byte for
// byte. The same recording is then cut short, and replayed against other content, to see it
// refused.
TEST_F(Replay, AScriptedWindowRunReplaysHeadlessToTheSameDump) {
  if (sx::test::runProcess("command -v xvfb-run").code != 0) GTEST_SKIP() << "xvfb-run is not installed (scripts/setup.sh installs it)";
  // Saved state the replay must bring along: what a first run stored.
  std::string seed = write("seed.jsonl", "{\"at\": 0, \"quit\": true}\n");
  std::string script = write("play.jsonl",
                             "{\"at\": 3.5, \"click\": \"MainCanvas/InstructionPanel/Start\"}\n"
                             "{\"at\": 4.0, \"axis\": {\"Vertical\": 1}}\n"
                             "{\"at\": 4.6, \"key\": \"X\", \"down\": true}\n"
                             "{\"at\": 4.7, \"key\": \"X\", \"down\": false}\n"
                             "{\"at\": 5.0, \"axis\": {\"Vertical\": 0, \"Horizontal\": 1}}\n"
                             // The briefing types at a letter a frame at least: a slow build starts later.
                             "{\"at\": 9.0, \"click\": \"MainCanvas/InstructionPanel/Start\"}\n"
                             "{\"at\": 20.0, \"click\": \"MainCanvas/InstructionPanel/Start\"}\n");
  // Starts at level 2 and quits at once, only to leave saved state in the data directory that the
  // recorded run shares.
  Outcome r = recordWindowRun("--scene STOMRAX --level 2 --seed 5 --frames 1 --script " + seed);
  ASSERT_EQ(r.code, 0) << r.output;
  r = recordWindowRun("--scene STOMRAX --level 1 --seed 5 --frames 400 --script " + script + " --record " + (dir / "run.rec").string() +
                      " --dump " + (dir / "window.json").string());
  ASSERT_EQ(r.code, 0) << r.output;
  ASSERT_NE(r.output.find("ran 400 frames of \"STOMRAX\" in a window"), std::string::npos) << r.output;

  // With the start line at index 0, rec[i] is frame i for 1 to 400, and the end line sits at 401.
  // The index arithmetic below relies on this.
  std::vector<std::string> rec = lines(readAll(dir / "run.rec"));
  ASSERT_EQ(rec.size(), 402u);  // the start, 400 frames, the end
  EXPECT_EQ(rec.back(), "{\"end\":400}");
  EXPECT_NE(rec[1].find("\"size\":[1280,720]"), std::string::npos) << rec[1];
  EXPECT_NE(rec[0].find("\"CurrentLevel\""), std::string::npos) << "the saved state the run began with";

  // Neither scene, seed, script nor data directory is passed: whatever the replay needs of them
  // must come out of the recording.
  r = sx::test::runStomrax("--replay " + (dir / "run.rec").string() + " --dump " + (dir / "replay.json").string());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("ran 400 frames of \"STOMRAX\" replayed"), std::string::npos) << r.output;
  std::string window = readAll(dir / "window.json"), replayed = readAll(dir / "replay.json");
  // Two missing dumps would both read as empty and compare equal, so the size is checked first.
  ASSERT_GT(window.size(), 1000u);
  // Compared as a plain condition, so a failure prints the short message instead of two whole
  // dumps.
  EXPECT_TRUE(window == replayed) << "the replay ends in another state than the recorded run";
  // The frame times are the window's measured ones, not the fixed step of a headless run.
  int fixedSteps = 0;
  // Counts frames 2 to 400, 399 lines in all. Fewer than 390 matches means at least 10 frames
  // carry another time, which a run at the fixed step could not produce.
  for (size_t i = 2; i + 1 < rec.size(); ++i) fixedSteps += rec[i].find("\"dt\":0.016666666666666666") != std::string::npos;
  EXPECT_LT(fixedSteps, 390) << rec[5];

  // Cut short: in the middle of a line, or at a line's end before the end line.
  std::string cutMidLine;
  // Takes 60 whole lines, the start and frames 1 to 59, then half of the next one. The broken line
  // is therefore number 61 in the file.
  for (size_t i = 0; i < 60; ++i) cutMidLine += rec[i] + "\n";
  cutMidLine += rec[60].substr(0, rec[60].size() / 2) + "\n";
  std::string cutAtLine;
  for (size_t i = 0; i < 100; ++i) cutAtLine += rec[i] + "\n";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {cutMidLine, "cut.rec:61: invalid JSON"},
      {cutAtLine, "cut.rec:101: the recording stops before its end line (cut short after frame 99)"},
  };
  for (const Case& c : cases) {
    r = sx::test::runStomrax("--replay " + write("cut.rec", c.text));
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }

  // Another content folder: the fixtures' small one.
  r = sx::test::runStomrax("--replay " + (dir / "run.rec").string() + " --content " + STOMRAX_TEST_FIXTURES + "/app/content");
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("run.rec:1: recorded with another content folder"), std::string::npos) << r.output;
}

TEST_F(Replay, ADamagedRecordingIsRefusedNamingItsLine) {
  // A valid start line and a valid first frame, so that a case built on them fails only at the
  // line it adds.
  const std::string start =
      "{\"recording\":1,\"content\":\"0\",\"seed\":1,\"scene\":\"Good\",\"autoplay\":false,\"script\":[],"
      "\"prefs\":{\"values\":[],\"funds\":{},\"purchases\":{}}}\n";
  const std::string frame1 = "{\"frame\":1,\"dt\":0.016}\n";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"", ": empty, not a recording"},
      {"{\"seed\":1}\n", ":1: not a recording"},
      {"{\"recording\":2}\n", ":1: a recording of format 2"},
      {start + "{\"frame\":2,\"dt\":0.016}\n", ":2: frame 2 where frame 1 was due"},
      {start + "{\"frame\":1,\"dt\":-1}\n", ":2: \"dt\" must be seconds in [0, 1]"},
      {start + "{\"frame\":1,\"dt\":0.016,\"events\":[{\"key\":true,\"sc\":99999,\"sym\":0,\"repeat\":0}]}\n",
       ":2: events[0]: \"sc\" must lie in"},
      {start + "{\"frame\":1,\"dt\":0.016,\"events\":[{\"warp\":1}]}\n", ":2: events[0]: unknown event"},
      {start + frame1 + "{\"end\":5}\n", ":3: the end line counts 5 frames, the recording has 1"},
      {start + frame1 + "{\"end\":1}\n" + frame1, ":4: a line after the end line"},
      {"{\"recording\":1,\"content\":\"0\",\"seed\":1,\"scene\":\"Good\",\"autoplay\":false,\"script\":[],"
       "\"prefs\":{\"values\":[[\"Coins\",{\"int\":1e40}]],\"funds\":{},\"purchases\":{}}}\n",
       ":1: \"prefs.values[0]\": \"int\" must be a whole number"},
  };
  // Each message begins with the colon that follows the file name, so the search also pins the
  // line number. The last case shows that 1e40, though it has no fraction, is refused as an int
  // because it is far out of range.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Outcome r = sx::test::runStomrax("--content " + std::string(STOMRAX_TEST_FIXTURES) + "/app/content --replay " + write("bad.rec", c.text));
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("bad.rec" + c.message), std::string::npos) << r.output;
  }
  // A replay takes its choices from the recording only.
  Outcome r = sx::test::runStomrax("--replay x.rec --seed 3");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("--replay takes --seed from the recording"), std::string::npos) << r.output;
  r = sx::test::runStomrax("--headless --record x.rec");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("--record needs a window"), std::string::npos) << r.output;
}

// Takes each event to JSON, through text and back, then compares the JSON of both ends. SDL_Event
// is a union without a comparison of its own, so only the fields that are written down count.
TEST(RecordedEvents, EveryKindTheGameReadsComesBackTheSame) {
  std::vector<SDL_Event> events;
  // Every event starts from an empty one, and the callback sets only what its kind needs.
  auto add = [&](auto fill) {
    SDL_Event e{};
    fill(e);
    events.push_back(e);
  };
  // Scancode and symbol differ on purpose, as on a French keyboard where the key in W's place
  // types z. Mixing up the two would show.
  add([](SDL_Event& e) { e.type = SDL_KEYDOWN; e.key.state = SDL_PRESSED; e.key.keysym.scancode = SDL_SCANCODE_W; e.key.keysym.sym = SDLK_z; });
  add([](SDL_Event& e) { e.type = SDL_KEYUP; e.key.state = SDL_RELEASED; e.key.keysym.scancode = SDL_SCANCODE_W; e.key.repeat = 1; });
  // A negative position is possible while the mouse is dragged outside the window, and the touch
  // mouse id is the largest unsigned 32-bit value, which a signed int would not hold.
  add([](SDL_Event& e) { e.type = SDL_MOUSEBUTTONDOWN; e.button.state = SDL_PRESSED; e.button.button = 3; e.button.x = 17; e.button.y = -4; e.button.which = SDL_TOUCH_MOUSEID; });
  add([](SDL_Event& e) { e.type = SDL_MOUSEMOTION; e.motion.x = 600; e.motion.y = 300; e.motion.xrel = -7; e.motion.yrel = 12; });
  // The touch id needs more than 32 bits, and the position has enough digits to reveal rounding in
  // the text form.
  add([](SDL_Event& e) { e.type = SDL_FINGERMOTION; e.tfinger.touchId = 1ll << 40; e.tfinger.fingerId = 3; e.tfinger.x = 0.1234567f; e.tfinger.y = 0.99f; });
  // Two-byte UTF-8 letters around a plain one: they must come through the JSON text unbroken.
  add([](SDL_Event& e) { e.type = SDL_TEXTINPUT; std::strcpy(e.text.text, "\xC3\xA9t\xC3\xA9"); });
  add([](SDL_Event& e) { e.type = SDL_WINDOWEVENT; e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED; e.window.data1 = 2400; e.window.data2 = 1080; });
  // The lowest 16-bit value, one further from zero than the highest.
  add([](SDL_Event& e) { e.type = SDL_CONTROLLERAXISMOTION; e.caxis.which = 2; e.caxis.axis = SDL_CONTROLLER_AXIS_RIGHTY; e.caxis.value = -32768; });
  add([](SDL_Event& e) { e.type = SDL_CONTROLLERBUTTONUP; e.cbutton.which = 2; e.cbutton.button = SDL_CONTROLLER_BUTTON_START; });
  add([](SDL_Event& e) { e.type = SDL_CONTROLLERDEVICEREMOVED; e.cdevice.which = 2; });
  add([](SDL_Event& e) { e.type = SDL_APP_DIDENTERBACKGROUND; });
  for (const SDL_Event& e : events) {
    SCOPED_TRACE(e.type);
    sx::Json j = sx::eventToJson(e);
    ASSERT_FALSE(j.is_null());
    SDL_Event back{};
    std::string error;
    // Goes through dump and parse rather than handing over the object, because a recording is read
    // back from text and number formatting could lose precision there.
    ASSERT_TRUE(sx::eventFromJson(sx::Json::parse(j.dump()), back, error)) << error << " in " << j.dump();
    EXPECT_EQ(sx::eventToJson(back), j);
  }
  SDL_Event unread{};
  unread.type = SDL_DROPFILE;
  EXPECT_TRUE(sx::eventToJson(unread).is_null()) << "an event the game never reads is not written down";
}

}  // namespace
