// The contact table against a plain map: runs of colliding keys, removals from their middle and
// growth must never lose or invent an entry.
#include <gtest/gtest.h>

#include <map>
#include <random>

#include "engine/physics/PairTable.h"

namespace sx::test {
namespace {

TEST(PairTable, AgreesWithAMapThroughInsertsRemovalsAndGrowth) {
  struct Case {
    const char* name;
    size_t room;      // reserved up front
    uint64_t keys;    // keys drawn from 1..keys: few keys, long collision runs
    int operations;
  };
  const Case cases[] = {{"small keys, grows from nothing", 0, 40, 20000},
                        {"reserved, crowded", 64, 200, 20000},
                        {"wide keys", 16, 1u << 20, 20000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PairTable<int> table;
    table.reserve(c.room);
    std::map<uint64_t, int> expected;
    std::mt19937_64 rng(7);
    for (int i = 0; i < c.operations; ++i) {
      uint64_t key = 1 + rng() % c.keys;
      if (c.keys > 1000) key <<= 20;  // high bits only: the table must mix them
      if (rng() % 3 == 0) {
        EXPECT_EQ(table.erase(key), expected.erase(key) == 1);
      } else {
        auto [value, made] = table.tryEmplace(key);
        auto [it, inserted] = expected.try_emplace(key, 0);
        ASSERT_EQ(made, inserted);
        EXPECT_EQ(*value, it->second) << "a new entry starts at zero, an old one keeps its value";
        *value = it->second = i;
      }
      ASSERT_EQ(table.size(), expected.size());
    }
    for (uint64_t k = 1; k <= std::min<uint64_t>(c.keys, 5000); ++k) {
      uint64_t key = c.keys > 1000 ? k << 20 : k;
      auto it = expected.find(key);
      int* found = table.find(key);
      ASSERT_EQ(found != nullptr, it != expected.end()) << key;
      if (found) {
        EXPECT_EQ(*found, it->second);
      }
    }
  }
}

}  // namespace
}  // namespace sx::test
