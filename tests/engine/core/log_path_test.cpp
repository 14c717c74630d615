// A full log keeps its newest lines in order; an object's path reads the same built in place.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"

namespace sx {
namespace {

TEST(LogCapacity, AFullLogDropsTheOldestAndKeepsOrder) {
  Log log;
  log.setCapacity(3);
  for (int i = 0; i < 7; ++i) log.info("line " + std::to_string(i), i % 2 ? "A/B" : "");
  ASSERT_EQ(log.lines().size(), 3u);
  EXPECT_EQ(log.lines()[0].text, "line 4");
  EXPECT_EQ(log.lines()[1].text, "line 5");
  EXPECT_EQ(log.lines()[1].context, "A/B");
  EXPECT_EQ(log.lines()[2].text, "line 6");
  EXPECT_EQ(log.lines()[2].context, "");
  // Written on after a read, and capped lower once full: still the newest, in order.
  log.info("line 7");
  EXPECT_EQ(log.count("line"), 3);
  log.setCapacity(2);
  log.info("line 8");
  ASSERT_EQ(log.lines().size(), 2u);
  EXPECT_EQ(log.lines()[0].text, "line 7");
  EXPECT_EQ(log.lines()[1].text, "line 8");
}

TEST(ObjectPath, WrittenInPlaceItMatchesTheBuiltPath) {
  Engine e;
  GameObject* root = e.createObject("MainCanvas");
  GameObject* mid = e.createObject("GameBtns");
  GameObject* leaf = e.createObject("FireBall");
  mid->transform()->setParent(root->transform());
  leaf->transform()->setParent(mid->transform());
  struct Case {
    GameObject* go;
    const char* path;
  } cases[] = {{root, "MainCanvas"}, {mid, "MainCanvas/GameBtns"}, {leaf, "MainCanvas/GameBtns/FireBall"}};
  std::string out = "a much longer string than any of the paths below, left from before";
  for (const auto& c : cases) {
    c.go->pathInto(out);
    EXPECT_EQ(out, c.path);
    EXPECT_EQ(c.go->path(), c.path);
  }
}

}  // namespace
}  // namespace sx
