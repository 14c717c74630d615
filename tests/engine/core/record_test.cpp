/*
 * Turns a described struct into JSON text and back, and checks a seeded random generator. Progress
 * lists its members in describe(), and that order is also the order in the text. The generator
 * test compares two instances with one seed draw by draw, so both must make the same calls in the
 * same order.
 */
#include <gtest/gtest.h>

#include "engine/core/Component.h"
#include "engine/random/Random.h"

namespace sx {
namespace {

struct Progress {
  std::vector<int> Stars;
  int highScore = 0;
  std::vector<bool> Levels;
  bool IsGameStartedFirstTime = false;
  static void describe(Describe<Progress>& d) {
    d.SX_FIELD(Stars).SX_FIELD(highScore).SX_FIELD(Levels)
        .SX_FIELD(IsGameStartedFirstTime);
  }
};

TEST(Records, CompactJsonInDeclarationOrder) {
  Progress p{{0, 0, 0}, 0, {true, false, false}, false};
  EXPECT_EQ(toJson(p), R"({"Stars":[0,0,0],"highScore":0,"Levels":[true,false,false],"IsGameStartedFirstTime":false})");
}

TEST(Records, ReadingKeepsDefaultsForMissingMembersAndRejectsWrongTypes) {
  Progress p;
  // Differs from the default 0, so the check below can tell a kept value from a reset one.
  p.highScore = 5;
  ASSERT_TRUE(fromJson(R"({"Stars":[3,1],"unknown":1})", p));
  EXPECT_EQ(p.Stars, (std::vector<int>{3, 1}));
  EXPECT_EQ(p.highScore, 5);
  Progress q;
  std::string err;
  EXPECT_FALSE(fromJson(R"({"Stars":"many"})", q, &err));
  EXPECT_NE(err.find("Stars"), std::string::npos) << err;
  EXPECT_TRUE(q.Stars.empty()) << "a failed read leaves the record as it was";
  EXPECT_FALSE(fromJson("not json", q));
  EXPECT_FALSE(fromJson("", q));
  Progress round;
  ASSERT_TRUE(fromJson(toJson(Progress{{1, 2, 3}, 9, {true}, true}), round));
  EXPECT_EQ(toJson(round), R"({"Stars":[1,2,3],"highScore":9,"Levels":[true],"IsGameStartedFirstTime":true})");
}

TEST(RandomNumbers, ASeedRepeatsAndRangesKeepTheirBounds) {
  Random a(42), b(42);
  bool sawLow = false, sawHighMinusOne = false;
  // The range holds 75 values, so 2000 draws give both ends ample chance to appear; with the seed
  // fixed, the outcome is the same on each run.
  for (int i = 0; i < 2000; ++i) {
    int x = a.range(75, 150);
    EXPECT_EQ(x, b.range(75, 150));
    ASSERT_GE(x, 75);
    ASSERT_LT(x, 150) << "integer ranges exclude the upper bound";
    sawLow |= x == 75;
    sawHighMinusOne |= x == 149;
    float f = a.range(0.5f, 1.0f);
    // The result is not needed, but the draw is: without it b would fall behind a and the next
    // integers would differ.
    b.range(0.5f, 1.0f);
    ASSERT_GE(f, 0.5f);
    ASSERT_LE(f, 1.0f);
  }
  EXPECT_TRUE(sawLow && sawHighMinusOne);
  // An empty range returns its bound.
  EXPECT_EQ(a.range(3, 3), 3);
}

}  // namespace
}  // namespace sx
