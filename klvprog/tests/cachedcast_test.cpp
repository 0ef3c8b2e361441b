#include <gtest/gtest.h>

#include "idll.h"
#include "klvcachedcast.h"

namespace {

struct Base {
  virtual ~Base() = default;
  int base = 0;
};
struct Other {
  virtual ~Other() = default;
  int other = 0;
};
struct Left : Base {
  int left = 1;
};
// Other first: the Base part lies away from the object's start, so a cast from
// Base must move the pointer.
struct Both : Other, Base {
  int both = 2;
};

}  // namespace

// The kept answer must be the cast's own for every class met, in any order,
// also for a class met again after another one, and a cast that fails.
TEST(CachedCast, AnswersAsDynamicCastForEachClassInTurn) {
  Left left;
  Both both;
  Base plain;
  Base* seq[] = {&left, &both, &both, &plain, &left, &both, &plain, &plain, &left};
  for (Base* b : seq) {
    EXPECT_EQ(KLVCachedCast<Left>(b), dynamic_cast<Left*>(b));
    EXPECT_EQ(KLVCachedCast<Both>(b), dynamic_cast<Both*>(b));
    EXPECT_EQ(KLVCachedCast<Other>(b), dynamic_cast<Other*>(b));
  }
  EXPECT_EQ(KLVCachedCast<Both>(static_cast<Base*>(nullptr)), nullptr);
  // Through the other base of the same object: another distance from its start.
  Other* o = &both;
  EXPECT_EQ(KLVCachedCast<Base>(o), static_cast<Base*>(&both));
  EXPECT_EQ(KLVCachedCast<Base>(static_cast<Other*>(&both)), static_cast<Base*>(&both));
}

// A library let go may have held classes whose type information a later one
// reuses: the count of libraries let go rises, and the kept answers go with it.
TEST(CachedCast, ALibraryLetGoIsCounted) {
  const unsigned long before = IDynamicLinkLibrary::unloads();
  {
    IDynamicLinkLibrary module("KLVTESTMOD");
    ASSERT_TRUE(module.isLoaded()) << module.errorText().c_str();
    EXPECT_EQ(IDynamicLinkLibrary::unloads(), before);
  }
  EXPECT_EQ(IDynamicLinkLibrary::unloads(), before + 1);
  {
    IDynamicLinkLibrary missing("KLVNOSUCH");
    EXPECT_FALSE(missing.isLoaded());
  }
  EXPECT_EQ(IDynamicLinkLibrary::unloads(), before + 1) << "a library never loaded is not let go";
}
