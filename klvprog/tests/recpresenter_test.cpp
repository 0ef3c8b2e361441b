// Which presenter a record window asks for a record: the one registered for
// the record's own class while its registration lives, else the generic one.
#include <memory>
#include <optional>
#include "rec_fixtures.h"
#include "recedit.h"

namespace {
class DerivedRec : public RecTest::TestRec {};

// Adds nothing to its base: the tests tell presenters apart by address, so separate objects are
// enough.
class NamedPresenter : public KLVRecPresenter {};

TEST(RecPresenter, ARecordClassFindsItsRegisteredPresenterOnly) {
  // The presenter given for a null record serves as the reference address for "nothing
  // registered".
  KLVRecPresenter& generic = KLVRecPresenter::of(nullptr);
  RecTest::TestRec base;
  DerivedRec derived;
  EXPECT_EQ(&KLVRecPresenter::of(&base), &generic) << "nothing registered";

  NamedPresenter forBase, forDerived;
  KLVRecPresenterRegistration baseRegistration(typeid(RecTest::TestRec), forBase);
  struct Case {
    bool derivedRegistered;
    KLVRec* rec;
    KLVRecPresenter* expected;
  } cases[] = {
      {false, &base, &forBase},
      {false, &derived, &generic},   // a class derived from a registered one is not paired by it
      {true, &base, &forBase},
      {true, &derived, &forDerived},
  };
  for (const Case& c : cases) {
    // Declared inside the loop so that a registration made in one pass ends with that pass. The
    // last case registers DerivedRec, and the check after the loop relies on that pairing being
    // gone again while baseRegistration still lives.
    std::optional<KLVRecPresenterRegistration> derivedRegistration;
    if (c.derivedRegistered) derivedRegistration.emplace(typeid(DerivedRec), forDerived);
    EXPECT_EQ(&KLVRecPresenter::of(c.rec), c.expected) << &c - cases;
  }
  EXPECT_EQ(&KLVRecPresenter::of(&derived), &generic) << "the registration that went took its pairing along";
}

TEST(RecPresenter, TheLatestRegistrationOfAClassStandsUntilItGoes) {
  RecTest::TestRec rec;
  KLVRecPresenter& generic = KLVRecPresenter::of(nullptr);
  NamedPresenter first, second, third;
  {
    KLVRecPresenterRegistration a(typeid(RecTest::TestRec), first);
    // Held by pointer, unlike the first one, so that it can go while the later third registration
    // still stands; plain locals would go in reverse order.
    auto b = std::make_unique<KLVRecPresenterRegistration>(typeid(RecTest::TestRec), second);
    EXPECT_EQ(&KLVRecPresenter::of(&rec), &second);
    auto c = std::make_unique<KLVRecPresenterRegistration>(typeid(RecTest::TestRec), third);
    EXPECT_EQ(&KLVRecPresenter::of(&rec), &third);
    b.reset();
    EXPECT_EQ(&KLVRecPresenter::of(&rec), &third) << "one going from below leaves the latest standing";
    c.reset();
    EXPECT_EQ(&KLVRecPresenter::of(&rec), &first) << "the earlier one again";
  }
  // The first registration went at the end of the block, which leaves the class with none.
  EXPECT_EQ(&KLVRecPresenter::of(&rec), &generic);
}
}  // namespace
