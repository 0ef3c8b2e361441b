/*
 * Checks the integer and pointer arrays through the calls they share: fetching by command code,
 * finding or appending, indexing and destroying. Positions in these calls count from 1, with 0 for
 * no position, while operator[] counts from 0. A missing or refused item comes back as null; only
 * an index outside the items leaves a report. Reports gather in a store shared by the tests, so
 * the fixture empties it before each one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "klvtypes.h"
#include "types_reports.h"

namespace {
// Turns a missing item into -999, a value no test stores, so one table column can hold both
// outcomes.
int32_t at(void* address) { return address ? *static_cast<int32_t*>(address) : -999; }

// An owning list: counts the items it destroys.
class OwningList : public KLVPtrArray {
public:
  explicit OwningList(std::vector<std::string>* log) : KLVPtrArray(0, 0), log_(log) {}
  // The call belongs in this destructor: once the base destructor runs, a virtual call no longer
  // reaches this class's destroyItem.
  ~OwningList() override { destroyAllItems(); }
  int destroyItem(void* item) override {
    log_->push_back(*static_cast<std::string*>(item));
    delete static_cast<std::string*>(item);
    return 0;
  }
private:
  std::vector<std::string>* log_;
};
}  // namespace

class ArraysTest : public ::testing::Test {
protected:
  void SetUp() override { TypesReports::clear(); }
};

TEST_F(ArraysTest, EmptyArrays) {
  KLVIntArray ints(0, 0);
  KLVPtrArray ptrs(0, 0);
  int32_t ten = 10;
  int object = 0;
  EXPECT_EQ(ints.getItem(67, 0, 0), nullptr);
  EXPECT_EQ(ptrs.getItem(67, 0, 0), nullptr);
  EXPECT_EQ(ints.findItem(&ten), nullptr);
  EXPECT_EQ(ptrs.findItem(&object), nullptr);
  EXPECT_EQ(ints.items, nullptr);
  EXPECT_EQ(ints.itemSize, 4);
  EXPECT_EQ(ptrs.itemSize, 0);

  // The first argument makes three zeroed items at once; the second only lands in value and fills
  // nothing.
  KLVIntArray zeros(3, 7);
  EXPECT_EQ(zeros.numItems, 3);
  EXPECT_EQ(zeros.value, 7);
  EXPECT_EQ(zeros[0] | zeros[1] | zeros[2], 0);
  KLVPtrArray nulls(2, 0);
  EXPECT_EQ(nulls[0], nullptr);
  EXPECT_EQ(nulls[1], nullptr);
}

TEST_F(ArraysTest, PositionsOfTheNavigationCommands) {
  KLVIntArray a(0, 0);
  for (int32_t v : {10, 20, 30}) a.addItem(&v);
  struct Case { int cmd; int position; int current; int32_t want; };
  // With 10, 20, 30 held, 68 from current 2 gives the third item and from 3 nothing; 69 from 3
  // gives the second and from 1 nothing. 72 takes the position itself, so 0 and 4 both miss.
  const Case cases[] = {
      {67, 0, 0, 10}, {70, 0, 0, 30}, {68, 0, 2, 30}, {68, 0, 3, -999}, {69, 0, 1, -999},
      {69, 0, 3, 20}, {72, 2, 0, 20}, {72, 4, 0, -999}, {72, 0, 0, -999}, {99, 1, 0, 10},
  };
  for (const Case& c : cases) EXPECT_EQ(at(a.getItem(c.cmd, c.position, c.current)), c.want) << c.cmd;
  EXPECT_EQ(a[0], 10);
  EXPECT_EQ(a[2], 30);

  std::string x = "x", y = "y";
  KLVPtrArray p(0, 0);
  p.addItem(&x);
  p.addItem(&y);
  EXPECT_EQ(p.getItem(70, 0, 0), &y);
  EXPECT_EQ(p.getItem(69, 0, 2), &x);
  p[1] = &x;   // by reference
  EXPECT_EQ(p.getItem(70, 0, 0), &x);
  EXPECT_TRUE(TypesReports::texts().empty());
}

TEST_F(ArraysTest, SetItemFindsOrAppends) {
  KLVIntArray a(0, 0);
  for (int32_t v : {10, 20, 30}) a.addItem(&v);
  int32_t twenty = 20, forty = 40;
  // The search compares values, since twenty is a separate variable, yet the caller's own address
  // is returned. The second argument marks curPos, the third defaultPos.
  EXPECT_EQ(a.setItem(&twenty, 1, 0), &twenty);
  EXPECT_EQ(a.curPos, 2);
  EXPECT_EQ(a.defaultPos, 0);
  EXPECT_EQ(a.numItems, 3);
  EXPECT_EQ(a.setItem(&forty, 0, 1), &forty);
  EXPECT_EQ(a.defaultPos, 4);
  EXPECT_EQ(a.curPos, 2);
  EXPECT_EQ(a[3], 40);
  EXPECT_EQ(a.findItem(&forty), &forty);

  int one = 1, two = 2;
  KLVPtrArray p(0, 0);
  p.addItem(&one);
  EXPECT_EQ(p.setItem(&two, 1, 1), &two);
  EXPECT_EQ(p.curPos, 2);
  EXPECT_EQ(p.defaultPos, 2);
  EXPECT_EQ(p.setItem(&one, 1, 0), &one);
  EXPECT_EQ(p.curPos, 1);
  EXPECT_EQ(p.numItems, 2);
}

TEST_F(ArraysTest, AtMost255Items) {
  KLVIntArray a(0, 0);
  for (int32_t v = 1; v <= 255; ++v) ASSERT_EQ(a.addItem(&v), &v) << v;
  EXPECT_EQ(a.numItems, 255);
  int32_t more = 256;
  EXPECT_EQ(a.addItem(&more), nullptr);   // refused: the count would wrap to 0
  EXPECT_EQ(a.numItems, 255);
  // An append that is refused must leave both marks where they were.
  EXPECT_EQ(a.setItem(&more, 1, 1), nullptr);
  EXPECT_EQ(a.curPos, 0);
  EXPECT_EQ(a.defaultPos, 0);
  EXPECT_EQ(at(a.getItem(70, 0, 0)), 255);
  int32_t known = 17;
  EXPECT_EQ(a.setItem(&known, 1, 0), &known);   // a held item is still found
  EXPECT_EQ(a.curPos, 17);

  KLVPtrArray p(0, 0);
  for (int i = 0; i < 255; ++i) ASSERT_EQ(p.addItem(&p), &p);
  EXPECT_EQ(p.addItem(&more), nullptr);
  EXPECT_EQ(p.numItems, 255);
  EXPECT_EQ(p.setItem(nullptr, 0, 1), nullptr);
  EXPECT_EQ(p.defaultPos, 0);
}

TEST_F(ArraysTest, IndexOutsideTheItemsIsReported) {
  KLVIntArray a(0, 0);
  int32_t v = 5;
  a.addItem(&v);
  EXPECT_EQ(a[1], 0);
  EXPECT_TRUE(TypesReports::oneReport("elem < numItems", "KLVTYPES"));
  TypesReports::clear();
  KLVPtrArray p(0, 0);
  p.addItem(&v);
  // The operator returns a reference, so even a bad index needs a slot to refer to. That p[5] is
  // null after the write shows the slot is emptied again.
  void*& none = p[-1];
  EXPECT_EQ(none, nullptr);
  none = &v;   // writing through it touches no item
  EXPECT_EQ(p.numItems, 1);
  EXPECT_EQ(p[5], nullptr);
  EXPECT_EQ(TypesReports::texts().size(), 2u);
}

TEST_F(ArraysTest, OnlyOwningListsDestroyTheirItems) {
  std::vector<std::string> log;
  // Ownership passes to the owning list below, which deletes it, so the test has no delete of its
  // own.
  auto* kept = new std::string("kept");
  {
    KLVPtrArray plain(0, 0);
    plain.addItem(kept);
  }
  EXPECT_EQ(*kept, "kept");   // still alive
  {
    OwningList owning(&log);
    owning.addItem(kept);
    owning.addItem(new std::string("second"));
  }
  EXPECT_EQ(log, (std::vector<std::string>{"kept", "second"}));
}
