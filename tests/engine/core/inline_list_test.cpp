// A short list kept inline: items past the inline room, and removals across the boundary, keep
// their order.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/InlineList.h"

namespace sx {
namespace {

std::vector<int> items(const InlineList<int, 3>& l) {
  std::vector<int> v;
  for (size_t i = 0; i < l.size(); ++i) v.push_back(l[i]);
  return v;
}

TEST(InlineList, KeepsOrderPastItsRoomAndThroughRemovals) {
  struct Case {
    int count;
    int dropEvery;  // items divisible by this go
    std::vector<int> left;
  } cases[] = {
      {2, 2, {1}},                 // inline only
      {7, 2, {1, 3, 5, 7}},        // back within the inline room
      {9, 4, {1, 2, 3, 5, 6, 7, 9}},  // still past it
      {5, 1, {}},
  };
  for (const Case& c : cases) {
    InlineList<int, 3> l;
    for (int i = 1; i <= c.count; ++i) l.push_back(i);
    ASSERT_EQ(l.size(), size_t(c.count));
    l.eraseIf([&](int x) { return x % c.dropEvery == 0; });
    EXPECT_EQ(items(l), c.left) << c.count << " drop every " << c.dropEvery;
    l.push_back(100);
    EXPECT_EQ(l[l.size() - 1], 100);
  }
}

TEST(InlineList, SwapTradesInlineAndOverflowItems) {
  InlineList<int, 3> a, b;
  for (int i = 1; i <= 5; ++i) a.push_back(i);
  b.push_back(9);
  a.swap(b);
  EXPECT_EQ(items(a), std::vector<int>{9});
  EXPECT_EQ(items(b), (std::vector<int>{1, 2, 3, 4, 5}));
  b.clear();
  EXPECT_TRUE(b.empty());
}

}  // namespace
}  // namespace sx
