// Item work on contacts as a contacts window does it, beside SQLite: a type of
// 15 fields with addresses and phones in sub-records (SQLite: the same values
// as columns of one row), a user index on last and first name that the search
// on the last name picks, multi-user. The rows: a fresh process opening the
// data directory and showing the first 100 contacts of the type's list, and
// the same in name order through the name index (SQLite: ORDER BY last and
// first name, by its index of the same collation, LIMIT 100); a
// contact found by its last name, loaded for change, edited and saved; the
// same as scripts and imports do it (FindRecGivenFieldData, then the record
// taken into use by its number) changing a phone; last names starting with a
// prefix; a scan testing every contact's e-mail address; a free-text search
// over every contact. SQLite's edits are each one transaction begun with the
// write lock (benchsqlite.h).
#include <sqlite3.h>
#include <stdlib.h>
#include <strings.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>
#include "benchcallclock.h"
#include "benchcallgrind.h"
#include "benchcallcost.h"
#include "benchchild.h"
#include "benchfresh.h"
#include "benchitems.h"
#include "benchsqlite.h"
#include "benchsyscalls.h"
#include "benchtable.h"
#include "counting_search.h"
#include "datadir_fixture.h"
#include "klvint.h"
#include "klvitemsearch.h"
#include "klvsubrec.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Fields 2-12 are texts, 13 a number, 14 the addresses, 15 the phones.
constexpr int kTexts = 12, kFlags = 13, kAddresses = 14, kPhones = 15;
const char* const kFieldNames[] = {"",        "Type",     "Last name", "First name", "Company", "Job title",
                                   "Department", "E-mail", "Web page", "Category",  "Spouse",  "Birthday",
                                   "Notes",   "Flags",    "Addresses", "Phones"};
const char kPrefix[] = "smith12";   // about 0.6% of the last names
const char kMailPart[] = "77@";     // about 1% of the e-mail addresses

struct ContactValues {
  std::string f[kTexts + 1];
  std::string street, city, state, zip, phone[2];
};
ContactValues Values(int i) {
  static const char* lasts[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis"};
  ContactValues c;
  c.f[2] = std::string(lasts[i % 8]) + std::to_string(i / 8);
  c.f[3] = "First" + std::to_string(i % 997);
  c.f[4] = "Company " + std::to_string(i % 1301) + " Ltd";
  c.f[5] = "Manager";
  c.f[6] = "Dept " + std::to_string(i % 17);
  c.f[7] = "person" + std::to_string(i) + "@example.com";
  c.f[8] = "www.example" + std::to_string(i % 211) + ".com";
  c.f[9] = "Customer";
  c.f[10] = "";
  c.f[11] = std::to_string(1950 + i % 50) + "-0" + std::to_string(1 + i % 9) + "-1" + std::to_string(i % 10);
  c.f[12] = std::string(20 + i % 60, 'n');
  c.street = std::to_string(i % 9000 + 1) + " Main Street";
  c.city = "City" + std::to_string(i % 503);
  c.state = "ST";
  c.zip = std::to_string(10000 + i % 89999);
  c.phone[0] = "555-" + std::to_string(1000000 + i);
  c.phone[1] = "555-" + std::to_string(2000000 + i);
  return c;
}

unsigned long DefineContactType(itemstest::DataDir& dir) {
  const unsigned long address = itemstest::DefineType(
      dir, "Address", {{FIELD_TYPE_STRING, "Street"}, {FIELD_TYPE_STRING, "City"}, {FIELD_TYPE_STRING, "State"},
                       {FIELD_TYPE_STRING, "Zip"}});
  const unsigned long phone = itemstest::DefineType(dir, "Phone", {{FIELD_TYPE_STRING, "Kind"}, {FIELD_TYPE_STRING, "Number"}});
  auto* rec = static_cast<AItemDefItem*>(dir.def(ITEMDEF_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  rec->name = "Contact";
  for (int f = 1; f <= kPhones; ++f) {
    auto* d = static_cast<AFieldDefSubItem*>(rec->fieldDefs.addItem(nullptr));
    d->fieldType.value = f == 1 || f == kFlags ? FIELD_TYPE_INT : f >= kAddresses ? FIELD_TYPE_ARRAY : FIELD_TYPE_STRING;
    d->additionalInfo.value = int32_t(f == kAddresses ? address : f == kPhones ? phone : 0);
    d->name = kFieldNames[f];
  }
  if (rec->save() != RC_OK) std::abort();
  const unsigned long type = rec->recNum;
  delete rec;
  return type;
}

void AddSub(KLVItem* rec, int field, const std::vector<const std::string*>& values) {
  KLVRec* sub = static_cast<KLVRecArray*>(rec->fieldData(field))->getItem(::newItem, nullptr);
  for (size_t k = 0; k < values.size(); ++k) *static_cast<KLVString*>(sub->fieldData(int(k) + 1)) = values[k]->c_str();
  if (sub->save() != RC_OK) std::abort();
}

void SaveContact(KLVItemDef* def, const ContactValues& c) {
  KLVItem* rec = def->getItem(newItem, nullptr, nullptr, 0, 0);
  for (int f = 2; f <= kTexts; ++f) *static_cast<KLVString*>(rec->fieldData(f)) = c.f[f].c_str();
  AddSub(rec, kAddresses, {&c.street, &c.city, &c.state, &c.zip});
  static const std::string kinds[2] = {"Work", "Home"};
  for (int p = 0; p < 2; ++p) AddSub(rec, kPhones, {&kinds[p], &c.phone[p]});
  if (rec->save() != RC_OK) std::abort();
  delete rec;
}

const char kSqliteFile[] = "/contacts.sqlite";

sqlite3* OpenContactsSqlite(const std::string& dir) {
  sqlite3* db = nullptr;
  if (sqlite3_open((dir + kSqliteFile).c_str(), &db) != SQLITE_OK) std::abort();
  sqlite3_busy_timeout(db, 10000);
  SqliteExec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;"
           "CREATE TABLE IF NOT EXISTS c(id INTEGER PRIMARY KEY, type INT, last TEXT, first TEXT, company TEXT,"
           " title TEXT, dept TEXT, email TEXT, web TEXT, category TEXT, spouse TEXT, birthday TEXT, notes TEXT,"
           " flags INT, street TEXT, city TEXT, state TEXT, zip TEXT, kind1 TEXT, phone1 TEXT, kind2 TEXT,"
           " phone2 TEXT);"
           "CREATE INDEX IF NOT EXISTS ctype ON c(type);"
           "CREATE INDEX IF NOT EXISTS cname ON c(last COLLATE NOCASE, first COLLATE NOCASE)");
  return db;
}

// The contacts' type with its name index, and the contacts saved; the type.
unsigned long FillContactItems(itemstest::DataDir& dir, const std::vector<ContactValues>& values) {
  const unsigned long type = DefineContactType(dir);
  AIndexItem* index = itemstest::MakeIndexRecord(dir, "CONTACTS", type, {2, 3}, 0);
  if (index->openIndex(0, 1) != RC_OK) std::abort();
  delete index;
  KLVItemDef* contacts = dir.def(type);
  for (const ContactValues& c : values) SaveContact(contacts, c);
  return type;
}

// The same contacts as rows of SQLite's table.
void FillContactsSqlite(sqlite3* db, const std::vector<ContactValues>& values) {
  SqliteExec(db, "BEGIN");
  sqlite3_stmt* insert;
  sqlite3_prepare_v2(db, "INSERT INTO c VALUES(?, 300, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?, ?, 'Work', ?, 'Home', ?)",
                     -1, &insert, nullptr);
  for (size_t i = 0; i < values.size(); ++i) {
    const ContactValues& c = values[i];
    sqlite3_bind_int(insert, 1, int(i) + 1);
    for (int f = 2; f <= kTexts; ++f) sqlite3_bind_text(insert, f, c.f[f].c_str(), -1, SQLITE_STATIC);
    const std::string* rest[] = {&c.street, &c.city, &c.state, &c.zip, &c.phone[0], &c.phone[1]};
    for (int k = 0; k < 6; ++k) sqlite3_bind_text(insert, kTexts + 1 + k, rest[k]->c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  SqliteExec(db, "COMMIT");
}

// The rows timed (a rate per second) or counted (system calls per operation).
enum Row { kFreshList, kFreshNames, kEdit, kFindEdit, kStartsWith, kScan, kFreeText, kRows };
const char* const kRowNames[kRows] = {"items, fresh process: open, first 100 contacts",
                                      "items, fresh process: open, first 100 by name",
                                      "items: contact found by name, edited, saved",
                                      "items: FindRecGivenFieldData, phone saved",
                                      "items: contacts' last name starts with",
                                      "items: contacts scanned, e-mail contains",
                                      "items: free text over all contacts"};
struct RowFigures {
  double rate[kRows][2] = {};   // [row][ours, SQLite]
  double callsUs[kRows][2] = {};
  std::string calls[kRows][2];
  SyscallCounts counted[kRows][2];   // of the rows after the fresh ones
  // The rates of each turn of the fresh rows, [0] in the order of entry, [1] in name order.
  std::vector<std::pair<double, double>> freshLists[2];
  // The rates of each round of the find-and-edit row, ours and SQLite's.
  std::vector<std::pair<double, double>> findRounds;
  // The memory of the rows after the fresh ones, each side in a process; of the
  // fresh rows' processes, [row][side] the turn that took most.
  ChildMemory rowsMemory[2];
  ChildMemory freshMemory[2][2];
};
// One side's rates of the rows after the fresh ones, made in a process of its
// own, and the contacts' type (ours).
// The find-and-edit row runs in rounds of kFindEdits records drawn at random,
// each round a figure of its own: one round lasts some 10 ms.
constexpr int kFindEdits = 300, kFindRounds = 7;
struct SideRates {
  double rate[kRows] = {};
  double findRounds[kFindRounds] = {};
  double callsUs[kRows] = {};   // the time inside the file calls per operation, timed where they run
  unsigned long type = 0;
};

// Edits of some 150 ms a side: one pause of a shared machine moves the rate little.
constexpr int kEdits = 5000, kScans = 3;
// Searches of about 0.6% of the contacts: as many as make some 100 ms of work.
int Searches(int n) { return std::max(10, 1000000 / n); }

// Fresh processes showing the first list, of each side in turns: a child's
// millisecond moves with the machine's other work, so a run takes several.
constexpr int kFreshLists = 9;

void RunContacts(int n, const std::string& dirPath, bool countCalls, RowFigures& out) {
  std::vector<ContactValues> values;
  for (int i = 0; i < n; ++i) values.push_back(Values(i));
  long prefixed = 0, mailed = 0;
  for (const ContactValues& c : values) {
    prefixed += strncasecmp(c.f[2].c_str(), kPrefix, sizeof kPrefix - 1) == 0;
    mailed += c.f[7].find(kMailPart) != std::string::npos;
  }
  const int searches = Searches(n);
  std::vector<int> edits;
  for (int k = 0; k < kEdits; ++k) edits.push_back(int((k * 7919L) % n));
  std::vector<int> findPicks[kFindRounds];
  for (int round = 0; round < kFindRounds; ++round) {
    std::mt19937 rng(unsigned(13 + round));
    for (int k = 0; k < kFindEdits; ++k) findPicks[round].push_back(int(rng() % unsigned(n)));
  }
  auto newPhone = [](int round, int k) { return "555-9" + std::to_string(round * kFindEdits + k); };
  // The free text occurs in the e-mail addresses only, as kMailPart.
  long texted = mailed;
  // The walks' rates count the contacts they hand out (the scan's those it
  // tests), their system calls each walk.
  auto measure = [&](SideRates& into, Row row, int side, double operations, const std::function<void()>& work) {
    if (countCalls) {
      const double walks = row == kStartsWith ? searches : row == kScan || row == kFreeText ? kScans : operations;
      out.counted[row][side] = CountSyscalls(work);
      out.calls[row][side] = SyscallsPer(out.counted[row][side], walks);
    } else {
      const CallgrindPiece piece(kRowNames[row], side);
      const CallClock inCalls;
      // The walks leave the items as they are (kLeastRowSeconds).
      const bool again = (row == kStartsWith || row == kScan || row == kFreeText) && !RUNNING_ON_VALGRIND;
      auto t0 = Clock::now();
      int rounds = 0;
      double took = 0;
      do {
        work();
        ++rounds;
        took = Seconds(t0);
      } while (again && took < kLeastRowSeconds);
      into.rate[row] = rounds * operations / took;
      into.callsUs[row] = inCalls.seconds() * 1e6 / (rounds * operations);
    }
  };

  auto oursSide = [&](SideRates& r) {
    itemstest::DataDir dir(dirPath, true);
    const unsigned long type = r.type = FillContactItems(dir, values);
    KLVItemDef* contacts = dir.def(type);

    measure(r, kEdit, 0, kEdits, [&] {
      for (int k = 0; k < kEdits; ++k) {
        const ContactValues& c = values[size_t(edits[size_t(k)])];
        itemstest::CountingSearch byName(0, type, "", nullptr, 0);
        byName.addFieldMatch(type, 2, SEARCH_EQUAL, c.f[2].c_str(), 0);
        byName.setBestIndex(nullptr);
        std::unique_ptr<KLVItem> rec(contacts->getItem(firstItem, nullptr, &byName, 0, 1));
        if (!rec || rec->getField(3, 0, 0).std() != c.f[3]) std::abort();
        *static_cast<KLVString*>(rec->fieldData(12)) = ("edited " + std::to_string(k)).c_str();
        if (rec->save() != RC_OK) std::abort();
      }
    });
    for (int round = 0; round < kFindRounds; ++round) {
      measure(r, kFindEdit, 0, kFindEdits, [&] {
        for (int k = 0; k < kFindEdits; ++k) {
          const ContactValues& c = values[size_t(findPicks[round][size_t(k)])];
          std::unique_ptr<KLVItem> found(FindRecGivenFieldData(type, 2, c.f[2].c_str(), SEARCH_EQUAL));
          if (!found) std::abort();
          const unsigned long number = found->recNum;
          found.reset();
          std::unique_ptr<KLVItem> rec(contacts->getItem(number, nullptr, 1, 0));
          if (!rec || !rec->isInUse() || rec->getField(3, 0, 0).std() != c.f[3]) std::abort();
          KLVRec* phone = static_cast<KLVRecArray*>(rec->fieldData(kPhones))->getItem(1UL, nullptr);
          if (!phone) std::abort();
          *static_cast<KLVString*>(phone->fieldData(2)) = newPhone(round, k).c_str();
          if (phone->save() != RC_OK || rec->save() != RC_OK) std::abort();
        }
      });
      r.findRounds[round] = r.rate[kFindEdit];
    }
    {
      // The last round's last edit is stored.
      const int k = kFindEdits - 1;
      const ContactValues& c = values[size_t(findPicks[kFindRounds - 1][k])];
      std::unique_ptr<KLVItem> rec(FindRecGivenFieldData(type, 2, c.f[2].c_str(), SEARCH_EQUAL));
      KLVRec* phone = rec ? static_cast<KLVRecArray*>(rec->fieldData(kPhones))->getItem(1UL, nullptr) : nullptr;
      if (!phone || static_cast<KLVString*>(phone->fieldData(2))->std() != newPhone(kFindRounds - 1, k)) std::abort();
    }
    measure(r, kStartsWith, 0, double(searches) * double(prefixed), [&] {
      for (int k = 0; k < searches; ++k) {
        itemstest::CountingSearch range(0, type, "", nullptr, 0);
        range.addFieldMatch(type, 2, SEARCH_STARTS_WITH, kPrefix, 0);
        range.setBestIndex(nullptr);
        if (WalkItems(contacts, range) != prefixed) std::abort();
        // Through the name index: only the contacts in its range are read.
        if (range.reads > prefixed + 1) std::abort();
      }
    });
    measure(r, kScan, 0, double(kScans) * double(n), [&] {
      for (int k = 0; k < kScans; ++k) {
        itemstest::CountingSearch scan(0, type, "", nullptr, 0);
        scan.addFieldMatch(type, 7, SEARCH_CONTAINS, kMailPart, 0);
        scan.setBestIndex(nullptr);
        if (WalkItems(contacts, scan) != mailed) std::abort();
      }
    });
    measure(r, kFreeText, 0, double(kScans) * double(n), [&] {
      for (int k = 0; k < kScans; ++k) {
        itemstest::CountingSearch text(0, type, kMailPart, nullptr, 0);
        text.setBestIndex(nullptr);
        if (WalkItems(contacts, text) != texted) std::abort();
      }
    });
  };

  auto sqliteSide = [&](SideRates& r) {
    sqlite3* db = OpenContactsSqlite(dirPath);
    FillContactsSqlite(db, values);
    sqlite3_stmt *starts, *scan, *text;
    SqliteEdit edit(db, "SELECT id, first FROM c WHERE last = ? COLLATE NOCASE LIMIT 1",
                    "UPDATE c SET notes = ? WHERE id = ?");
    SqliteEdit phoneEdit(db, "SELECT id, first FROM c WHERE last = ? COLLATE NOCASE LIMIT 1",
                         "UPDATE c SET phone1 = ? WHERE id = ?");
    const std::string range = std::string("SELECT * FROM c WHERE last LIKE '") + kPrefix + "%'";
    sqlite3_prepare_v2(db, range.c_str(), -1, &starts, nullptr);
    const std::string contains = std::string("SELECT * FROM c WHERE email LIKE '%") + kMailPart + "%'";
    sqlite3_prepare_v2(db, contains.c_str(), -1, &scan, nullptr);
    // Every text column, as the free text is looked for in every text field and sub-record.
    std::string anyText = "SELECT * FROM c WHERE type = 300 AND (";
    const char* const textColumns[] = {"last", "first", "company", "title", "dept", "email", "web", "category",
                                       "spouse", "birthday", "notes", "street", "city", "state", "zip", "kind1",
                                       "phone1", "kind2", "phone2"};
    for (const char* column : textColumns)
      anyText += std::string(column == textColumns[0] ? "" : " OR ") + column + " LIKE '%" + kMailPart + "%'";
    anyText += ")";
    sqlite3_prepare_v2(db, anyText.c_str(), -1, &text, nullptr);
    // The edit reads the row's number and first name, as ours checks the first name.
    auto findAndChange = [&](SqliteEdit& e, const ContactValues& c, const std::string& value) {
      e.begin();
      sqlite3_bind_text(e.read, 1, c.f[2].c_str(), -1, SQLITE_STATIC);
      if (sqlite3_step(e.read) != SQLITE_ROW) std::abort();
      const long id = sqlite3_column_int64(e.read, 0);
      if (c.f[3] != reinterpret_cast<const char*>(sqlite3_column_text(e.read, 1))) std::abort();
      sqlite3_reset(e.read);
      sqlite3_bind_text(e.update, 1, value.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int64(e.update, 2, id);
      e.commit();
    };
    measure(r, kEdit, 1, kEdits, [&] {
      for (int k = 0; k < kEdits; ++k) {
        findAndChange(edit, values[size_t(edits[size_t(k)])], "edited " + std::to_string(k));
      }
    });
    for (int round = 0; round < kFindRounds; ++round) {
      measure(r, kFindEdit, 1, kFindEdits, [&] {
        for (int k = 0; k < kFindEdits; ++k)
          findAndChange(phoneEdit, values[size_t(findPicks[round][size_t(k)])], newPhone(round, k));
      });
      r.findRounds[round] = r.rate[kFindEdit];
    }
    measure(r, kStartsWith, 1, double(searches) * double(prefixed), [&] {
      for (int k = 0; k < searches; ++k)
        if (SqliteRows(starts) != prefixed) std::abort();
    });
    measure(r, kScan, 1, double(kScans) * double(n), [&] {
      for (int k = 0; k < kScans; ++k)
        if (SqliteRows(scan) != mailed) std::abort();
    });
    measure(r, kFreeText, 1, double(kScans) * double(n), [&] {
      for (int k = 0; k < kScans; ++k)
        if (SqliteRows(text) != texted) std::abort();
    });
    edit.finish();
    phoneEdit.finish();
    for (auto* s : {starts, scan, text}) sqlite3_finalize(s);
    sqlite3_close(db);
  };

  // Timed, each side in a process of its own; counted (the system calls'
  // strings cross no pipe), here.
  SideRates ours, theirs;
  if (countCalls) {
    oursSide(ours);
    sqliteSide(theirs);
  } else {
    out.rowsMemory[0] = InChild<SideRates>(ours, oursSide);
    out.rowsMemory[1] = InChild<SideRates>(theirs, sqliteSide);
  }
  for (int round = 0; round < kFindRounds; ++round)
    out.findRounds.emplace_back(ours.findRounds[round], theirs.findRounds[round]);
  for (int row = kFreshNames + 1; row < kRows; ++row)
    for (int side = 0; side < 2; ++side) {
      out.rate[row][side] = (side ? theirs : ours).rate[row];
      out.callsUs[row][side] = (side ? theirs : ours).callsUs[row];
    }

  const std::string typeText = std::to_string(ours.type);
  auto fresh = [&](Row row, int side) {
    std::vector<std::string> args = {"items-list", side ? "sqlite" : "ours", dirPath, typeText, countCalls ? "count" : "time"};
    if (row == kFreshNames) args.push_back("names");
    const std::vector<FreshAnswer> answer = RunFresh({args});
    out.calls[row][side] = answer.front().syscalls;
    ChildMemory& most = out.freshMemory[row == kFreshNames][side];
    if (answer.front().memory.beyondKb() > most.beyondKb()) most = answer.front().memory;
    return countCalls ? 0 : FreshRate(answer, 1);
  };
  for (int turn = 0; turn < (countCalls ? 1 : kFreshLists); ++turn)
    for (Row row : {kFreshList, kFreshNames}) {
      const double mine = fresh(row, 0);
      out.freshLists[row == kFreshNames].emplace_back(mine, fresh(row, 1));
    }
}

// A folder of its own in base: another run of the benchmark at the same time
// (or one killed earlier) has folders of other names.
std::string FreshFolder(const std::string& base, const char* name) {
  std::string path = base + "/" + name + "-XXXXXX";
  if (!mkdtemp(path.data())) {
    std::fprintf(stderr, "klvbench: cannot make a folder in %s\n", base.c_str());
    std::exit(2);
  }
  return path;
}

}  // namespace

void RunContactBench(int n, const std::string& base, BenchTable& table, BenchMemory& memory) {
  const std::string dir = FreshFolder(base, "klvbench-contacts");
  RowFigures figures;
  RunContacts(n, dir, false, figures);
  std::filesystem::remove_all(dir);
  const std::string medium = BenchMedium(base);
  for (int names = 0; names < 2; ++names)
    for (auto [ours, theirs] : figures.freshLists[names])
      table.add(kRowNames[names ? kFreshNames : kFreshList], n, medium, ours, theirs);
  for (auto [ours, theirs] : figures.findRounds) table.add(kRowNames[kFindEdit], n, medium, ours, theirs);
  for (int row = kFreshNames + 1; row < kRows; ++row)
    if (row != kFindEdit) table.add(kRowNames[row], n, medium, figures.rate[row][0], figures.rate[row][1]);
  CallsInPlace().add(kRowNames[kEdit], n, medium, figures.callsUs[kEdit][0], figures.callsUs[kEdit][1]);
  for (int names = 0; names < 2; ++names)
    memory.add(kRowNames[names ? kFreshNames : kFreshList], n, figures.freshMemory[names][0],
               figures.freshMemory[names][1]);
  memory.add("items: contacts: edits, starts with, scan", n, figures.rowsMemory[0], figures.rowsMemory[1]);
}

void RunContactSyscallCounts(const std::string& base, int n, const BenchTable& rates) {
  const std::string dir = FreshFolder(base, "klvbench-contacts-syscalls");
  RowFigures figures;
  RunContacts(n, dir, true, figures);
  std::filesystem::remove_all(dir);
  std::printf("\nsystem calls of the contact rows, %d items (strace -c; per operation, the walks per walk)\n"
              "%-48s %-48s %s\n",
              n, "operation", "ours", "SQLite");
  for (int row = 0; row < kRows; ++row)
    std::printf("%-48s %-48s %s\n", kRowNames[row], figures.calls[row][0].c_str(), figures.calls[row][1].c_str());
  const CallCosts costs = MeasureCallCosts(base);
  PrintCallFloors({{kRowNames[kEdit], CallsMicroseconds(figures.counted[kEdit][0], kEdits, costs),
                    CallsMicroseconds(figures.counted[kEdit][1], kEdits, costs)}},
                  rates, costs, n);
}

// The data directory and SQLite file of the first row's fresh processes, of n
// contacts in dirPath, for running one by hand (under a profiler, say); the type.
unsigned long PrepareContacts(int n, const std::string& dirPath) {
  std::vector<ContactValues> values;
  for (int i = 0; i < n; ++i) values.push_back(Values(i));
  unsigned long type = 0;
  {
    itemstest::DataDir dir(dirPath, true);
    type = FillContactItems(dir, values);
  }
  sqlite3* db = OpenContactsSqlite(dirPath);
  FillContactsSqlite(db, values);
  sqlite3_close(db);
  return type;
}

// The fresh process of the first two rows: args ours|sqlite, data directory, type, time|count,
// and "names" for the list in name order (through the name index; SQLite's by its index of
// the same collation), else in the order of entry.
int ContactFreshChild(const std::vector<std::string>& args) {
  if (args.size() != 4 && args.size() != 5) return 2;
  const bool sqlite = args[0] == "sqlite", count = args[3] == "count";
  const bool names = args.size() == 5 && args[4] == "names";
  const std::string& path = args[1];
  const unsigned long type = std::stoul(args[2]);
  // Under callgrind or perf the work alone is counted (benchcallgrind.h);
  // asked before the clock starts, so that a timed run pays nothing for it.
  const char* const row = kRowNames[names ? kFreshNames : kFreshList];
  const bool profiled = RUNNING_ON_VALGRIND || std::getenv("KLVBENCH_PERF_CTL");
  std::optional<CallgrindPiece> piece;
  if (sqlite) {
    AnswerFresh(count, 1, [&] {
      if (profiled) piece.emplace(row, 1);
      sqlite3* db = OpenContactsSqlite(path);
      sqlite3_stmt* list;
      sqlite3_prepare_v2(db,
                         names ? "SELECT * FROM c ORDER BY last COLLATE NOCASE, first COLLATE NOCASE LIMIT 100"
                               : "SELECT * FROM c WHERE type = 300 ORDER BY id",
                         -1, &list, nullptr);
      if (SqliteRows(list, 100) != 100) std::abort();
      sqlite3_finalize(list);
      sqlite3_close(db);
      piece.reset();
    });
    return 0;
  }
  std::optional<itemstest::DataDir> dir;
  AnswerFresh(count, 1, [&] {
    if (profiled) piece.emplace(row, 0);
    dir.emplace(path, true);
    itemstest::CountingSearch list(0, type, "", nullptr, 0);
    if (names) list.setBestIndex(type, 2, "", "", nullptr);
    else list.setBestIndex(nullptr);
    if (WalkItems(dir->def(type), list, 100) != 100) std::abort();
    piece.reset();
  });
  return 0;
}
