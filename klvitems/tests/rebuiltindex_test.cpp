// An index made for records saved before it (a new index record opened with a
// rebuild) holds every one of them, and keeps its blocks between walks as the
// indexes opened at start-up do.
#include <gtest/gtest.h>

#include <string>
#include "counting_search.h"
#include "datadir_fixture.h"
#include "klvfile.h"
#include "klvitemsearch.h"

namespace {

TEST(RebuiltIndex, HoldsTheRecordsBeforeItAndWalksFromItsKeptBlocks) {
  itemstest::DataDir dir;
  const unsigned long type = itemstest::DefineBookType(dir);
  KLVItemDef* books = dir.def(type);
  for (int i = 0; i < 300; ++i) {
    KLVItem* book = books->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString title(((i % 2 ? "River " : "Stone ") + std::to_string(i)).c_str());
    book->setField(2, title);
    ASSERT_EQ(book->save(), RC_OK);
    delete book;
  }
  AIndexItem* index = itemstest::MakeIndexRecord(dir, "BYTITLE", type, {2}, 0);
  ASSERT_EQ(index->openIndex(0, 1), RC_OK);
  delete index;

  auto rivers = [&] {
    itemstest::CountingSearch search(0, type, "", nullptr, 0);
    search.addFieldMatch(type, 2, SEARCH_STARTS_WITH, "river", 0);
    search.setBestIndex(nullptr);
    EXPECT_GT(search.indexNum, 1);   // the title index, not the type index
    long found = 0;
    for (KLVItem* rec = books->getItem(firstItem, nullptr, &search, 1, 0); rec;
         rec = books->getItem(nextItem, rec, &search, 1, 0))
      ++found;
    EXPECT_EQ(search.reads, 150);   // the walk stays within the range
    return found;
  };
  EXPECT_EQ(rivers(), 150);
  const long before = KLVFileTesting::readsSoFar();
  EXPECT_EQ(rivers(), 150);
  EXPECT_EQ(KLVFileTesting::readsSoFar(), before) << "the second walk read nothing from the files";
}

}  // namespace
