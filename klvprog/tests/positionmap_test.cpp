// The position map of kept blocks and pages: its look-ups by hash must always
// agree with the ordered map beside them, through growth, erasing and clearing.
#include <gtest/gtest.h>
#include <map>
#include <random>
#include "files/klvpositionmap.h"

namespace {

// Every key of the model found with its value, and keys around them not found.
void ExpectSame(KLVPositionMap<int>& kept, const std::map<unsigned long, int>& model) {
  ASSERT_EQ(kept.size(), model.size());
  auto walk = kept.begin();
  for (const auto& [key, value] : model) {
    auto it = kept.find(key);
    ASSERT_NE(it, kept.end()) << key;
    EXPECT_EQ(it->first, key);
    EXPECT_EQ(it->second, value);
    EXPECT_EQ(walk->first, key) << "the walk in order";
    ++walk;
    for (unsigned long near : {key + 1, key + 4096, key - 4096})
      EXPECT_EQ(kept.count(near), model.count(near)) << near;
  }
}

TEST(PositionMap, RandomChangesAgreeWithAnOrderedMap) {
  // Keys of pages (multiples of 4096) crowded into few homes, odd offsets, and
  // long runs in order, as the kept pages of a file are.
  struct Case {
    const char* name;
    unsigned long step, span;
  } cases[] = {{"pages", 4096, 300}, {"odd offsets", 13, 5000}, {"few keys", 4096, 12}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KLVPositionMap<int> kept;
    std::map<unsigned long, int> model;
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
      const unsigned long key = 4 + c.step * (random() % c.span);
      switch (random() % 8) {
        case 0: case 1: case 2: {
          const bool fresh = kept.emplace(key, round).second;
          EXPECT_EQ(fresh, model.emplace(key, round).second);
          break;
        }
        case 3:
          kept[key] = round;
          model[key] = round;
          break;
        case 4: case 5: {
          auto it = kept.find(key);
          ASSERT_EQ(it != kept.end(), model.count(key) == 1);
          if (it != kept.end()) {
            kept.erase(it);
            model.erase(key);
          }
          break;
        }
        case 6: {
          // Erase a run in order, as a write over several kept pages does.
          auto it = kept.lower_bound(key);
          for (int n = 0; n < 3 && it != kept.end(); ++n) {
            model.erase(it->first);
            it = kept.erase(it);
          }
          break;
        }
        default:
          if (random() % 200 == 0) {
            kept.clear();
            model.clear();
          }
      }
      if (round % 997 == 0) ExpectSame(kept, model);
    }
    ExpectSame(kept, model);
  }
}

}  // namespace
