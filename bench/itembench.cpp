// Item searches over a data directory of n books (title, pages) with an index on
// the title, each beside the same work on SQLite (a table of books with the same
// indexes, WAL, synchronous=FULL): new saves, the first 100 books of the type's
// list, a title equal to a value through its index, titles starting with "river 1"
// and a free-text search that reads and tests every book. Result counts are
// checked on both sides. The look-ups by title are timed twice: their first
// pass over the files as the saves left them (first touches of ours' file
// mappings, SQLite's reads into its cache; "through its index"), and the same
// probes again until the row has run long enough, as the other rows run
// ("repeated").
#include <sqlite3.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "benchcallgrind.h"
#include "benchchild.h"
#include "benchitems.h"
#include "benchsyscalls.h"
#include "benchtable.h"
#include "calendar.h"
#include "counting_search.h"
#include "datadir_fixture.h"
#include "klvint.h"
#include "klvitemsearch.h"

namespace {

using Clock = std::chrono::steady_clock;
using itemstest::CountingSearch;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Searches per second of one search run at least `least` times and for at
// least kLeastRowSeconds: a few searches over a small table are over in milliseconds.
double RepeatedRate(int least, const std::function<void()>& search) {
  const auto t0 = Clock::now();
  int done = 0;
  double took = 0;
  do {
    search();
    took = Seconds(t0);
  } while (++done < least || took < kLeastRowSeconds);
  return done / took;
}

std::string Title(int i) {
  static const char* words[] = {"Garden", "River", "Winter", "Stone", "Harbour", "Lantern", "Orchard", "Meadow"};
  std::string t = std::string(words[i % 8]) + " " + std::to_string(i / 8);
  if (i % 1000 == 7) t += " needle";
  return t;
}

// The required records the program ships beside itself, with which every
// export to another database begins (no calendar types), copied into a new
// directory as its item database; the directory's name.
std::string RequiredRecordsDir() {
  char self[4096];
  const ssize_t got = readlink("/proc/self/exe", self, sizeof self - 1);
  const std::string exe(self, got > 0 ? size_t(got) : 0);
  const std::string system = exe.substr(0, exe.rfind('/') + 1) + "system/";
  std::string tmpl = (std::filesystem::temp_directory_path() / "klvbench-required-XXXXXX").string();
  const std::string dir = mkdtemp(tmpl.data());
  for (const char* ext : {"db", "dbv", "dbi"})
    std::filesystem::copy_file(system + "required." + ext, dir + "/item." + ext);
  return dir;
}

// Saves of a type with a quick list: each save rewrites the list's file, and
// the data string asks for the calendar's event type, which this database
// lacks. The time of each thousand saves shows whether a save costs more as
// the database grows; the walks of the definition records, whether the
// missing type is looked for again after the process's own saves (the files
// shared with other users, as the program opens them, or open for one). A
// directory made from nothing holds one definition record, the required
// records 16: a walk costs more there.
void QuickListSaves(int n, bool multiUser, const std::string& existing) {
  itemstest::DataDir dir(existing, multiUser);
  unsigned long type = itemstest::DefineType(dir, "Note", {{FIELD_TYPE_INT, "Type"}, {FIELD_TYPE_STRING, "Title"}});
  AIndexItem* index = itemstest::MakeIndexRecord(dir, "NOTES", type, {2}, 1);
  if (index->openIndex(0, 1) != RC_OK) std::abort();
  delete index;
  KLVItemDef* notes = dir.def(type);
  KLVCalendarEvent::findRecType(1);
  const unsigned long walksBefore = KLVItemDef::definitionWalks();
  std::printf("%d saves of a type with a quick list (Note: title), %s, %s\n", n, multiUser ? "multi-user" : "single user",
              existing.empty() ? "in a directory made from nothing" : "in a copy of the required records");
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
  std::printf("  %-46s %12.3f\n", "walks of the definitions per save",
              double(KLVItemDef::definitionWalks() - walksBefore) / n);
  // What one walk costs: names never asked before are looked for each time.
  const int walks = 2000;
  const auto w0 = Clock::now();
  for (int i = 0; i < walks; ++i)
    if (KLVItemDef::getDefType(KLVString(("Missing " + std::to_string(i)).c_str())) != 0) std::abort();
  std::printf("  %-46s %12.1f us\n", "one walk of the definitions", Seconds(w0) * 1e6 / walks);
  KLVCalendarEvent::findRecType(1);
}

void RunQuickListSaveBench(int n, bool multiUser, bool required) {
  const std::string existing = required ? RequiredRecordsDir() : "";
  QuickListSaves(n, multiUser, existing);
  std::error_code ec;
  if (required) std::filesystem::remove_all(existing, ec);
}

// System calls of the two searches that read many records, ours and SQLite's:
// per search.
struct ItemSyscalls {
  std::string startsWith[2], freeText[2];
};

void RunItemSearches(int n, const std::string& dirPath, BenchTable& table, BenchMemory* memory, ItemSyscalls* counts) {
  const std::string medium = BenchMedium(dirPath);
  std::vector<std::string> titles;
  for (int i = 0; i < n; ++i) titles.push_back(Title(i));
  const int lookups = 2000;
  // Each search that reads many items runs at least this many times (and for
  // at least kLeastRowSeconds).
  const int searches = 20;
  std::vector<std::string> probes;
  for (int k = 0; k < lookups; ++k) probes.push_back(titles[size_t((k * 7919L) % n)]);
  long riverOnes = 0, needles = 0;
  for (const std::string& t : titles) {
    riverOnes += t.rfind("River 1", 0) == 0;
    needles += t.find("needle") != std::string::npos;
  }

  // Each side's work, its rates into five figures.
  auto oursSide = [&](double* ours) {
    itemstest::DataDir dir(dirPath);
    unsigned long type = itemstest::DefineBookType(dir);
    AIndexItem* index = itemstest::MakeIndexRecord(dir, "BYTITLE", type, {2}, 0);
    if (index->openIndex(0, 1) != RC_OK) std::abort();
    delete index;
    KLVItemDef* books = dir.def(type);

    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
      KLVItem* book = books->getItem(newItem, nullptr, nullptr, 0, 0);
      KLVString title(titles[size_t(i)].c_str());
      KLVInt pages(100 + i % 900, 32, 1, 0);
      book->setField(2, title);
      book->setField(3, pages);
      if (book->save() != RC_OK) std::abort();
      delete book;
    }
    ours[0] = n / Seconds(t0);

    const int lists = 200;
    t0 = Clock::now();
    for (int k = 0; k < lists; ++k) {
      CountingSearch list(0, type, "", nullptr, 0);
      list.setBestIndex(nullptr);
      if (WalkItems(books, list, 100) != std::min(100, n)) std::abort();
    }
    ours[1] = lists / Seconds(t0);

    auto lookUps = [&] {
      for (const std::string& probe : probes) {
        CountingSearch byTitle(0, type, "", nullptr, 0);
        byTitle.addFieldMatch(type, 2, SEARCH_EQUAL, probe.c_str(), 0);
        byTitle.setBestIndex(nullptr);
        if (WalkItems(books, byTitle) != 1) std::abort();
      }
    };
    t0 = Clock::now();
    {
      CallgrindPiece piece("items: title equal to, first pass", 0);
      lookUps();
    }
    ours[2] = lookups / Seconds(t0);
    {
      CallgrindPiece piece("items: title equal to, repeated", 0);
      ours[5] = RepeatedRate(1, lookUps) * lookups;
    }

    auto startsWith = [&] {
      CountingSearch range(0, type, "", nullptr, 0);
      range.addFieldMatch(type, 2, SEARCH_STARTS_WITH, "river 1", 0);
      range.setBestIndex(nullptr);
      if (WalkItems(books, range) != riverOnes) std::abort();
    };
    auto freeText = [&] {
      CountingSearch text(0, type, "NEEDLE", nullptr, 0);
      text.setBestIndex(nullptr);
      if (WalkItems(books, text) != needles) std::abort();
    };
    ours[3] = RepeatedRate(searches, startsWith);
    ours[4] = RepeatedRate(searches, freeText);
    if (counts) {
      counts->startsWith[0] = SyscallsPer(CountSyscalls(startsWith), 1);
      counts->freeText[0] = SyscallsPer(CountSyscalls(freeText), 1);
    }
  };

  auto sqliteSide = [&](double* theirs) {
    sqlite3* db = nullptr;
    if (sqlite3_open((dirPath + "/books.sqlite").c_str(), &db) != SQLITE_OK) std::abort();
    SqliteExec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
             "CREATE TABLE b(id INTEGER PRIMARY KEY, type INT, title TEXT, pages INT);"
             "CREATE INDEX btype ON b(type); CREATE INDEX btitle ON b(title COLLATE NOCASE)");
    sqlite3_stmt *insert, *list, *equal, *starts, *text;
    sqlite3_prepare_v2(db, "INSERT INTO b VALUES(?, 300, ?, ?)", -1, &insert, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM b WHERE type = 300 ORDER BY id", -1, &list, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM b WHERE title = ? COLLATE NOCASE", -1, &equal, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM b WHERE title LIKE 'river 1%'", -1, &starts, nullptr);
    sqlite3_prepare_v2(db, "SELECT * FROM b WHERE title LIKE '%needle%'", -1, &text, nullptr);
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) {
      sqlite3_bind_int(insert, 1, i + 1);
      sqlite3_bind_text(insert, 2, titles[size_t(i)].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(insert, 3, 100 + i % 900);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    theirs[0] = n / Seconds(t0);
    t0 = Clock::now();
    for (int k = 0; k < 200; ++k)
      if (SqliteRows(list, 100) != std::min(100, n)) std::abort();
    theirs[1] = 200 / Seconds(t0);
    auto lookUps = [&] {
      for (const std::string& probe : probes) {
        sqlite3_bind_text(equal, 1, probe.c_str(), -1, SQLITE_STATIC);
        if (SqliteRows(equal) != 1) std::abort();
      }
    };
    t0 = Clock::now();
    {
      CallgrindPiece piece("items: title equal to, first pass", 1);
      lookUps();
    }
    theirs[2] = lookups / Seconds(t0);
    {
      CallgrindPiece piece("items: title equal to, repeated", 1);
      theirs[5] = RepeatedRate(1, lookUps) * lookups;
    }
    theirs[3] = RepeatedRate(searches, [&] {
      if (SqliteRows(starts) != riverOnes) std::abort();
    });
    theirs[4] = RepeatedRate(searches, [&] {
      if (SqliteRows(text) != needles) std::abort();
    });
    if (counts) {
      counts->startsWith[1] = SyscallsPer(CountSyscalls([&] { SqliteRows(starts); }), 1);
      counts->freeText[1] = SyscallsPer(CountSyscalls([&] { SqliteRows(text); }), 1);
    }
    for (auto* s : {insert, list, equal, starts, text}) sqlite3_finalize(s);
    sqlite3_close(db);
  };

  // Timed, each side in a process of its own, its memory beside; counted (the
  // system calls' strings cross no pipe), here.
  struct Rates {
    double rate[6] = {};
  } ours, theirs;
  if (counts) {
    oursSide(ours.rate);
    sqliteSide(theirs.rate);
  } else {
    const ChildMemory oursKb = InChild<Rates>(ours, [&](Rates& r) { oursSide(r.rate); });
    const ChildMemory theirsKb = InChild<Rates>(theirs, [&](Rates& r) { sqliteSide(r.rate); });
    memory->add("items: books: saves, list, look-ups, searches", n, oursKb, theirsKb);
  }

  // The look-ups' two rows side by side.
  static const char* names[6] = {"items: new saves", "items: first 100 rows of the type's list",
                                 "items: title equal to, through its index", "items: title starts with \"river 1\"",
                                 "items: free text over all items", "items: title equal to, repeated"};
  for (int k : {0, 1, 2, 5, 3, 4}) table.add(names[k], n, medium, ours.rate[k], theirs.rate[k]);

}

}  // namespace

void RunItemSearchBench(int n, const std::string& dirPath, BenchTable& table, BenchMemory& memory) {
  RunItemSearches(n, dirPath, table, &memory, nullptr);
  static bool quickListsRun = false;
  if (!quickListsRun)
    for (auto [multiUser, required] : {std::pair{false, false}, {true, false}, {true, true}})
      RunQuickListSaveBench(20000, multiUser, required);
  quickListsRun = true;
}

void RunItemSyscallCounts(const std::string& base, int n) {
  BenchTable unused;
  ItemSyscalls counts;
  // A folder of this run's own: benches run side by side must not share it.
  std::string dir = base + "/klvbench-items-syscalls-XXXXXX";
  if (!mkdtemp(dir.data())) {
    std::fprintf(stderr, "klvbench: cannot make a folder in %s\n", base.c_str());
    return;
  }
  RunItemSearches(n, dir, unused, nullptr, &counts);
  std::filesystem::remove_all(dir);
  std::printf("\nsystem calls of the item searches, %d items (strace -c while the search runs; per search)\n%-40s "
              "%-48s %s\n",
              n, "operation", "ours", "SQLite");
  std::printf("%-40s %-48s %s\n", "items: title starts with \"river 1\"", counts.startsWith[0].c_str(),
              counts.startsWith[1].c_str());
  std::printf("%-40s %-48s %s\n", "items: free text over all items", counts.freeText[0].c_str(),
              counts.freeText[1].c_str());
}

long WalkItems(KLVItemDef* def, KLVItemSearch& search, long limit) {
  long found = 0;
  for (KLVItem* rec = def->getItem(firstItem, nullptr, &search, 1, 0); rec;
       rec = def->getItem(nextItem, rec, &search, 1, 0)) {
    if (++found == limit) {
      delete rec;
      break;
    }
  }
  return found;
}

void SqliteExec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    std::abort();
  }
}

long SqliteRows(sqlite3_stmt* s, long limit) {
  long rows = 0;
  size_t bytes = 0;
  while ((limit < 0 || rows < limit) && sqlite3_step(s) == SQLITE_ROW) {
    ++rows;
    for (int c = 0; c < sqlite3_column_count(s); ++c) {
      const unsigned char* text = sqlite3_column_text(s, c);
      bytes += text ? std::strlen(reinterpret_cast<const char*>(text)) : 0;
    }
  }
  sqlite3_reset(s);
  (void)bytes;
  return rows;
}
