// The layout check as anyone runs it: the game's own screens at the three sizes, and small
// screens with one fault each, named with their screen, size and objects.
#include <gtest/gtest.h>

#include <string>

#include "support/Process.h"

namespace {

using sx::test::Outcome;
using sx::test::runStomrax;

std::string fixture() { return std::string(STOMRAX_TEST_FIXTURES) + "/layout/content"; }

struct FaultCase {
  const char* scene;
  const char* size;     // empty: the three sizes
  int code;
  const char* message;  // a line of the report, or empty when nothing is wrong
};
void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.scene << " " << c.size; }

class LayoutFixture : public testing::TestWithParam<FaultCase> {};

TEST_P(LayoutFixture, NamesTheScreenTheSizeAndTheObjects) {
  const FaultCase& c = GetParam();
  std::string size = *c.size ? std::string(" --size ") + c.size : std::string();
  Outcome r = runStomrax("--headless --check-layout --content " + fixture() + " --scene " + c.scene + size);
  EXPECT_EQ(r.code, c.code) << r.output;
  if (*c.message) EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  else EXPECT_NE(r.output.find(" 0 faults"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(
    Layout, LayoutFixture,
    testing::Values(FaultCase{"Tidy", "", 0, ""},
                    FaultCase{"Overlap", "", 1, "layout: Overlap, as it opens, at 2400x1080: controls overlap: Canvas/Play and Canvas/Quit"},
                    FaultCase{"Overflow", "2048x1536", 1, "layout: Overflow, as it opens, at 2048x1536: text leaves its box: Canvas/Note \"A sentence"},
                    FaultCase{"Tiny", "2400x1080", 1, "at 2400x1080: smaller than a thumb: Canvas/Dot (40x40, a thumb needs 70)"},
                    FaultCase{"Tiny", "2048x1536", 0, ""},  // 7 mm on a tablet is fewer canvas units
                    FaultCase{"Outside", "1280x720", 1, "at 1280x720: off screen: Canvas/Edge"}),
    [](const testing::TestParamInfo<FaultCase>& i) {
      std::string s = std::string(i.param.scene) + (*i.param.size ? std::string("At") + i.param.size : std::string("AtEverySize"));
      for (char& ch : s)
        if (ch == 'x') ch = 'X';
      return s;
    });

// Every screen state of the road, one size a case.
class LayoutOfTheGame : public testing::TestWithParam<const char*> {};

TEST_P(LayoutOfTheGame, EveryScreenStatePasses) {
  Outcome r = runStomrax(std::string("--headless --check-layout --size ") + GetParam());
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_NE(r.output.find(" 0 faults"), std::string::npos) << r.output;
}

INSTANTIATE_TEST_SUITE_P(Layout, LayoutOfTheGame, testing::Values("1280x720", "2400x1080", "2048x1536"),
                         [](const testing::TestParamInfo<const char*>& i) {
                           std::string s = std::string("At") + i.param;
                           for (char& ch : s)
                             if (ch == 'x') ch = 'X';
                           return s;
                         });

TEST(Layout, TheCheckRunsHeadless) {
  Outcome r = runStomrax("--check-layout");
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("--check-layout runs with --headless"), std::string::npos) << r.output;
}

}  // namespace
