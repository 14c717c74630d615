// The executable's window and screenshot options, run as a process.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

using sx::test::Outcome;
Outcome stomrax(const std::string& env, const std::string& args) { return sx::test::runStomrax(args, env); }

class App : public ::testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stomrax-app-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  std::string data() const { return " --data-dir " + dir.string(); }
  fs::path dir;
};

TEST_F(App, WithoutAWindowOrGlContextItSaysSoNamesTheHeadlessOptionsAndFails) {
  // SDL's dummy video driver has no OpenGL: neither a window nor an offscreen context.
  struct Case {
    const char* args;
    const char* message;
  } cases[] = {
      {"--scene Sandbox --frames 2", "cannot open a window"},
      {"--headless --scene Sandbox --screenshot shot.png", "cannot render the screenshot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Outcome r = stomrax("SDL_VIDEODRIVER=dummy", std::string(c.args) + data());
    EXPECT_EQ(r.code, 3) << r.output;
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
  }
}

TEST_F(App, AHeadlessScreenshotShowsTheSceneAndItsCanvas) {
  fs::path shot = dir / "out.png";
  Outcome r = stomrax("", "--headless --scene Sandbox --screenshot " + shot.string() + "@3" + data());
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find("ran 3 frames"), std::string::npos) << r.output;  // stops at the picture
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  auto at = [&](int x, int y) { return px + (size_t(y) * size_t(w) + size_t(x)) * 3; };
  // The sandbox's dark panel in the top-left corner, over the scene.
  const unsigned char* panel = at(60, 150);
  EXPECT_LT(panel[0] + panel[1] + panel[2], 3 * 90);
  // The orange "Reset camera" button below it.
  const unsigned char* button = at(30, 212);
  EXPECT_GT(button[0], 180);
  EXPECT_LT(button[2], 100);
  // The scene itself: many colours, not one cleared sky.
  int differing = 0;
  for (int y = 300; y < h; y += 20)
    for (int x = 400; x < w; x += 20)
      if (std::abs(int(at(x, y)[1]) - int(at(400, 300)[1])) > 30) ++differing;
  EXPECT_GT(differing, 100);
  stbi_image_free(px);
}

TEST_F(App, AScreenshotFrameAfterTheLastFrameIsAMistake) {
  Outcome r = stomrax("", "--headless --frames 10 --screenshot x.png@20" + data());
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("comes after the last frame"), std::string::npos) << r.output;
}

// Phones draw through OpenGL ES 3: the same frame rendered through an ES context matches the
// desktop one, pixel for pixel within a small tolerance, on the screens that use every program.
TEST_F(App, OpenGlEs3DrawsTheSameFramesAsDesktopOpenGl) {
  struct Case {
    const char* name;
    const char* args;
  } cases[] = {
      {"menu", "--scene MainMenu --screenshot @40"},
      {"city", "--scene STOMRAX --level 1 --screenshot @90"},
      {"jungle", "--scene jungle --set jungle --level 1 --screenshot @90"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string args = c.args;
    auto shot = [&](const std::string& flavour) {
      fs::path file = dir / (std::string(c.name) + "-" + flavour + ".png");
      std::string a = args;
      a.replace(a.find("@"), 0, file.string());
      fs::path log = dir / (std::string(c.name) + "-" + flavour + ".log");
      Outcome r = stomrax("", "--headless --seed 1 " + a + (flavour == "gles" ? " --gles" : "") +
                                  " --data-dir " + (dir / ("data-" + flavour)).string() + " --log " + log.string());
      EXPECT_EQ(r.code, 0) << r.output;
      std::ifstream in(log);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(text.find("render: OpenGL ES 3") != std::string::npos, flavour == "gles") << text;
      return file;
    };
    fs::path desktop = shot("gl"), es = shot("gles");
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0, n = 0;
    unsigned char* a = stbi_load(desktop.c_str(), &w1, &h1, &n, 3);
    unsigned char* b = stbi_load(es.c_str(), &w2, &h2, &n, 3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_EQ(w1, w2);
    ASSERT_EQ(h1, h2);
    // Rasterisation rules are the same; only precision may move a channel by a step or two, and
    // an edge pixel here and there a little more.
    size_t channels = size_t(w1) * size_t(h1) * 3, off = 0;
    long long sum = 0;
    for (size_t i = 0; i < channels; ++i) {
      int d = std::abs(int(a[i]) - int(b[i]));
      sum += d;
      off += d > 8;
    }
    EXPECT_LE(off, channels / 1000) << off << " of " << channels << " channels differ by more than 8";
    EXPECT_LE(double(sum) / double(channels), 0.5);
    stbi_image_free(a);
    stbi_image_free(b);
  }
}

}  // namespace
