// The shop's video offer, played by a script as a player would: Watch plays the rewarded
// video; skipping it pays nothing, watching it to the end pays 1000 coins, once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/Process.h"

namespace {

namespace fs = std::filesystem;

class ShopVideo : public testing::Test {
protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("stomrax-shop-video-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The coins the shop shows at the end of a run of `seconds` with these script lines.
  std::string coinsAfter(const std::string& name, const std::string& lines, double seconds) {
    fs::path data = dir / name;
    fs::create_directories(data);
    std::ofstream(dir / (name + ".jsonl")) << lines;
    fs::path dump = dir / (name + ".json");
    auto r = sx::test::runStomrax("--headless --scene MainMenu --data-dir " + data.string() + " --seconds " + std::to_string(seconds) +
                                  " --script " + (dir / (name + ".jsonl")).string() + " --dump " + dump.string());
    EXPECT_EQ(r.code, 0) << r.output;
    auto j = nlohmann::json::parse(std::ifstream(dump));
    for (const auto& o : j["objects"])
      if (o["path"] == "Canvas/Shop/TopBar/Coins/Value")
        for (const auto& c : o["components"])
          if (c["type"] == "Text") return c["text"].get<std::string>();
    ADD_FAILURE() << "no coin balance in the shop";
    return {};
  }
  fs::path dir;
};

const std::string kToTheOffer =
    "{\"at\": 0.5, \"click\": \"Canvas/Daily/Panel/Close\"}\n"
    "{\"at\": 1.0, \"click\": \"Canvas/Main/Shop\"}\n"
    "{\"at\": 1.5, \"click\": \"Canvas/Shop/TopBar/Coins/More\"}\n"
    "{\"at\": 2.0, \"click\": \"Canvas/Shop/Video/Panel/Watch\"}\n";

TEST_F(ShopVideo, ASkippedVideoPaysNothingAndAWatchedOnePaysAThousandOnce) {
  EXPECT_EQ(coinsAfter("offer", kToTheOffer, 1.8), "0") << "the offer itself pays nothing";
  EXPECT_EQ(coinsAfter("skipped", kToTheOffer + "{\"at\": 2.5, \"click\": \"AdOverlay/Skip\"}\n", 6), "0");
  // The video plays 2 seconds; the run goes on well past its end.
  EXPECT_EQ(coinsAfter("watched", kToTheOffer, 8), "1000");
  EXPECT_EQ(coinsAfter("again", kToTheOffer + "{\"at\": 2.5, \"click\": \"AdOverlay/Skip\"}\n"
                                              "{\"at\": 3.0, \"click\": \"Canvas/Shop/TopBar/Coins/More\"}\n"
                                              "{\"at\": 3.5, \"click\": \"Canvas/Shop/Video/Panel/Watch\"}\n",
                       10),
            "1000")
      << "after a skipped one, the next watched video pays";
}

}  // namespace
