// What the player bought and chose in the shop is what the creature looks like: in the shop's
// preview and on screen in a level of each set, run as a process and read back as pixels.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <algorithm>
#include <functional>
#include <ostream>
#include <string>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"
#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

struct Rgb {
  int r, g, b;
};
using Kind = std::function<bool(Rgb)>;

// The tiger's orange between its black stripes.
bool tigerOrange(Rgb c) { return c.r > 110 && c.r - c.g > 40 && c.g > 40 && c.b < 0.6 * c.g; }
// The mecha's bare steel: no hue to speak of, neither dark nor white.
bool steel(Rgb c) {
  int hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  return hi - lo < 30 && hi > 80 && hi < 230;
}

// Share of the pixels inside a rectangle (fractions of the picture) that are of one kind.
double share(const fs::path& png, float x0, float y0, float x1, float y1, const Kind& kind) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  EXPECT_NE(px, nullptr) << png;
  if (!px) return -1;
  long hits = 0, all = 0;
  for (int y = int(y0 * float(h)); y < int(y1 * float(h)); ++y)
    for (int x = int(x0 * float(w)); x < int(x1 * float(w)); ++x, ++all) {
      const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 3;
      hits += kind({p[0], p[1], p[2]});
    }
  stbi_image_free(px);
  return all ? double(hits) / double(all) : 0;
}

struct Case {
  const char* set;     // the level set played
  int item;            // the shop item bought and chosen
  const char* key;     // what its ownership is saved under
  const char* looks;   // what to look for
  Kind kind;
};
void PrintTo(const Case& c, std::ostream* os) { *os << c.set << " " << c.key; }

class ChosenLook : public ::testing::TestWithParam<Case> {
protected:
  void SetUp() override {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    dir = fs::temp_directory_path() / ("stomrax-look-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path write(const std::string& name, const std::string& text) {
    fs::path f = dir / name;
    std::ofstream(f) << text;
    return f;
  }
  // A save folder with coins enough for anything in the shop.
  fs::path funded(const std::string& name) {
    fs::path data = dir / name;
    sx::Log log;
    sx::Prefs prefs(log);
    EXPECT_TRUE(prefs.open(data));
    prefs.increaseFunds("coins", 3000);
    prefs.commit();
    return data;
  }
  // The menu opened on `data`, the shop entered and `item` chosen, bought when `buy`; a picture
  // of the shop one second in.
  fs::path shop(const fs::path& data, int item, bool buy) {
    std::string script = "{\"at\": 0.1, \"click\": \"Canvas/Daily/Panel/Close\"}\n"
                         "{\"at\": 0.2, \"click\": \"Canvas/Main/Shop\"}\n"
                         "{\"at\": 0.4, \"click\": \"Canvas/Shop/Items/Item" + std::to_string(item) + "\"}\n";
    if (buy)
      script += "{\"at\": 0.5, \"click\": \"Canvas/Shop/Buy\"}\n"
                "{\"at\": 0.6, \"click\": \"Canvas/Shop/BuyPanel/Panel/Yes\"}\n";
    fs::path shot = dir / (data.filename().string() + "-shop.png");
    run("--scene MainMenu --frames 61 --script " + write(data.filename().string() + "-shop.jsonl", script).string() +
        " --screenshot " + shot.string() + "@60 --data-dir " + data.string());
    return shot;
  }
  // A level of `set` on `data`, Start pressed and the creature left standing; a picture 5 s in.
  fs::path level(const fs::path& data, const std::string& set) {
    fs::path shot = dir / (data.filename().string() + "-" + set + ".png");
    std::string scene = set == "jungle" ? "jungle --set jungle" : "STOMRAX";
    run("--scene " + scene + " --level 1 --seed 1 --frames 300 --script " +
        write("start.jsonl", "{\"at\": 3.6, \"click\": \"MainCanvas/InstructionPanel/Start\"}\n").string() +
        " --screenshot " + shot.string() + "@300 --data-dir " + data.string());
    return shot;
  }
  void run(const std::string& args) {
    sx::test::Outcome r = sx::test::runStomrax("--headless " + args);
    ASSERT_EQ(r.code, 0) << r.output;
  }
  int saved(const fs::path& data, const std::string& key) {
    sx::Log log;
    sx::Prefs prefs(log);
    EXPECT_TRUE(prefs.open(data));
    return prefs.getInt(key, -1);
  }
  fs::path dir;
};

}  // namespace

// The tiger skin in the city and the mecha in the jungle, each against the free skin in the same
// shop and the same level: the preview and the creature in play take the chosen look. Each set
// is its own case, so that they run side by side.
TEST_P(ChosenLook, ABoughtAndChosenItemIsWhatTheCreatureLooksLikeInThePreviewAndInEachSet) {
  const Case& c = GetParam();
  fs::path bought = funded(std::string("bought-") + c.set), plain = funded(std::string("plain-") + c.set);
  fs::path boughtShop = shop(bought, c.item, true), plainShop = shop(plain, 0, false);
  EXPECT_EQ(saved(bought, c.key), 1) << "bought";
  EXPECT_EQ(saved(bought, "setTexture"), c.item) << "chosen";
  EXPECT_EQ(saved(plain, "setTexture"), 0);

  // The preview stands left of the middle, under the top bar.
  double inShop = share(boughtShop, 0.30f, 0.22f, 0.52f, 0.68f, c.kind);
  double plainInShop = share(plainShop, 0.30f, 0.22f, 0.52f, 0.68f, c.kind);
  EXPECT_GT(inShop, plainInShop + 0.1) << c.looks << " in the preview; the free skin's has " << plainInShop;
  EXPECT_GT(inShop, 3 * plainInShop) << c.looks << " in the preview; the free skin's has " << plainInShop;

  // The creature stands at the bottom middle, the camera behind it.
  fs::path boughtLevel = level(bought, c.set), plainLevel = level(plain, c.set);
  double inLevel = share(boughtLevel, 0.44f, 0.40f, 0.56f, 0.76f, c.kind);
  double plainInLevel = share(plainLevel, 0.44f, 0.40f, 0.56f, 0.76f, c.kind);
  EXPECT_GT(inLevel, plainInLevel + 0.1) << c.looks << " on the creature; the free skin's has " << plainInLevel;
  EXPECT_GT(inLevel, 3 * plainInLevel) << c.looks << " on the creature; the free skin's has " << plainInLevel;
}

INSTANTIATE_TEST_SUITE_P(Sets, ChosenLook,
                         ::testing::Values(Case{"city", 1, "skin_tiger", "tiger orange", tigerOrange},
                                           Case{"jungle", 3, "skin_mecha", "mecha steel", steel}),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.set); });
