// Item searches over a data directory of n books (title, pages) with an index
// on the title: a free-text search that reads and tests every book, and
// searches by title that walk only the index range their conditions give.
#include <chrono>
#include <cstdio>
#include <string>
#include "counting_search.h"
#include "datadir_fixture.h"
#include "klvint.h"
#include "klvitemsearch.h"

namespace {

using Clock = std::chrono::steady_clock;
using itemstest::CountingSearch;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

std::string Title(int i) {
  static const char* words[] = {"Garden", "River", "Winter", "Stone", "Harbour", "Lantern", "Orchard", "Meadow"};
  std::string t = std::string(words[i % 8]) + " " + std::to_string(i / 8);
  if (i % 1000 == 7) t += " needle";
  return t;
}

long Walk(KLVItemDef* def, KLVItemSearch& search) {
  long found = 0;
  for (KLVItem* rec = def->getItem(firstItem, nullptr, &search, 1, 0); rec;
       rec = def->getItem(nextItem, rec, &search, 1, 0))
    ++found;
  return found;
}

// Saves of a type with a quick list: each save rewrites the list's file, and
// the data string asks for the calendar's event type, which this database
// lacks. The time of each thousand saves shows whether a save costs more as
// the database grows.
void RunQuickListSaveBench(int n) {
  itemstest::DataDir dir;
  unsigned long type = itemstest::DefineType(dir, "Note", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Title"}});
  AIndexItem* index = itemstest::MakeIndexRecord(dir, "NOTES", type, {2}, 1);
  if (index->openIndex(0, 1) != RC_OK) std::abort();
  delete index;
  KLVItemDef* notes = dir.def(type);
  std::printf("%d saves of a type with a quick list (Note: title)\n", n);
  double first = 0;
  auto t0 = Clock::now(), all = t0;
  for (int i = 1; i <= n; ++i) {
    KLVItem* note = notes->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString title(Title(i).c_str());
    note->setField(2, title);
    if (note->save() != RC_OK) std::abort();
    delete note;
    if (i % 1000 == 0 && (i == 1000 || i % 5000 == 0)) {
      const double t = Seconds(t0);
      if (i == 1000) first = t;
      std::printf("  saves %5d-%5d %9.3f s per 1,000   (%.2f x the first thousand)\n", i - 999, i, t, t / first);
    }
    if (i % 1000 == 0) t0 = Clock::now();
  }
  std::printf("  %-46s %12.0f /s\n", "all saves", n / Seconds(all));
}

}  // namespace

void RunItemSearchBench(int n) {
  itemstest::DataDir dir;
  unsigned long type = itemstest::DefineBookType(dir);
  AIndexItem* index = itemstest::MakeIndexRecord(dir, "BYTITLE", type, {2}, 0);
  if (index->openIndex(0, 1) != RC_OK) std::abort();
  delete index;
  KLVItemDef* books = dir.def(type);

  auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) {
    KLVItem* book = books->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString title(Title(i).c_str());
    KLVInt pages(100 + i % 900, 32, 1, 0);
    book->setField(2, title);
    book->setField(3, pages);
    if (book->save() != RC_OK) std::abort();
    delete book;
  }
  const double saves = n / Seconds(t0);

  CountingSearch text(0, type, "NEEDLE", nullptr, 0);
  text.setBestIndex(nullptr);
  t0 = Clock::now();
  const long textFound = Walk(books, text);
  const double textTime = Seconds(t0);

  // One title each, chosen all over the index.
  const int lookups = 2000;
  long lookupReads = 0;
  t0 = Clock::now();
  for (int k = 0; k < lookups; ++k) {
    CountingSearch byTitle(0, type, "", nullptr, 0);
    byTitle.addFieldMatch(type, 2, SEARCH_EQUAL, Title(int((k * 7919L) % n)).c_str(), 0);
    byTitle.setBestIndex(nullptr);
    if (Walk(books, byTitle) != 1) std::abort();
    lookupReads += byTitle.reads;
  }
  const double lookupRate = lookups / Seconds(t0);

  // The same condition without an index: every book is read.
  CountingSearch scan(0, type, "", nullptr, 0);
  scan.addFieldMatch(type, 2, SEARCH_EQUAL, Title(n / 2).c_str(), 0);
  t0 = Clock::now();
  if (Walk(books, scan) != 1) std::abort();
  const double scanTime = Seconds(t0);

  // The titles that begin "River 1" (about 1 in 28 at 100,000).
  CountingSearch range(0, type, "", nullptr, 0);
  range.addFieldMatch(type, 2, SEARCH_STARTS_WITH, "river 1", 0);
  range.setBestIndex(nullptr);
  t0 = Clock::now();
  const long rangeFound = Walk(books, range);
  const double rangeTime = Seconds(t0);

  std::printf("%d items (books: title, pages; indexes: Item Type, title)\n", n);
  std::printf("  %-46s %12.0f /s\n", "new saves of items", saves);
  std::printf("  %-46s %9.1f ms  %7ld read, %ld found\n", "free-text search (any text \"needle\")", textTime * 1e3,
              text.reads, textFound);
  std::printf("  %-46s %9.3f ms  %7.1f read each (%.0f /s)\n", "indexed search, title equal to", 1e3 / lookupRate,
              double(lookupReads) / lookups, lookupRate);
  std::printf("  %-46s %9.1f ms  %7ld read\n", "same condition walked by type (no title index)", scanTime * 1e3,
              scan.reads);
  std::printf("  %-46s %9.1f ms  %7ld read, %ld found\n", "indexed search, title starts with \"river 1\"",
              rangeTime * 1e3, range.reads, rangeFound);

  static bool quickListsRun = false;
  if (!quickListsRun) RunQuickListSaveBench(20000);
  quickListsRun = true;
}
