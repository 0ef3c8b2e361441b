// The index number a report's index record names: record number 1 is always
// the first index, other records the open index built from them.
#include <gtest/gtest.h>
#include "index.h"
#include "report_fixture.h"
#include "reports.h"

namespace reportstest {

TEST(IndexNumber, RecordOneIsTheFirstIndexAndOthersTheirOpenIndex) {
  ReportDb db;
  KLVDb* items = db.dir.db;
  ASSERT_GT(items->numIndexes, 0u);
  AIndexItem* index = itemstest::MakeIndexRecord(db.dir, "ByName", db.clientType, {F_NAME}, 0);
  ASSERT_EQ(index->openIndex(0, 1), RC_OK);
  const unsigned long byName = index->recNum;
  delete index;
  const int last = static_cast<int>(items->numIndexes);
  struct Case {
    unsigned long recNum;
    int want;
  } cases[] = {{1, 1}, {byName, last}, {999999, 0}, {0, 0}};
  for (const Case& c : cases) EXPECT_EQ(FindIndexNumGivenRecNum(items, c.recNum), c.want) << c.recNum;
  EXPECT_EQ(FindIndexNumGivenRecNum(nullptr, 1), 0);
}

}  // namespace reportstest
