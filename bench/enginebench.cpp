// Engine benchmark against SQLite, the same work on both sides: saves (new and
// again), look-ups by key, a walk in index order and a scan testing every record
// of a contact-sized record of 15 fields with 3 indexes; two processes saving into
// one table; then item searches (itembench.cpp). Each figure is the median of
// several runs; one table of operation, size, medium, ours, SQLite and the ratio
// ours / SQLite (above 1: ours is faster) is printed at the end.
//
// Fair pairing: a save of ours is on the disk when it returns (its data flushed
// once in the table's journal), so SQLite runs with synchronous=FULL (WAL); the single-user mode (files denied to others) is paired
// with SQLite's exclusive locking, the multi-user mode (shared files, locks) with
// its normal locking. SQLite's update sets only the column that changed, as ours
// leaves unchanged keys alone; an edit that reads the record before it writes
// is one transaction on SQLite's side (benchsqlite.h), its statements kept. Probes are built before the timed loops; every
// result count is checked on both sides.
//
// Run by hand: klvbench [--runs N] [--dir PATH] [--no-kept-blocks] [--no-kept-pages] [--no-mapped-pages] [--saves] [--table]
// [--items] [--contacts] [--engine [--ours]] [--lookups N] [--syscalls N] [--prepare DIR] [records ...]
// (default 3 runs, 10000 100000; --no-kept-blocks: index files keep no blocks in
// memory, for the figures without them from the same build; --no-kept-pages: record and
// body files keep no pages; --no-mapped-pages: they and the index files keep their
// pages and blocks as copies, none in a mapping of the file). The data lives in PATH (default /dev/shm when present, else the
// temporary folder); new saves are also timed on the temporary folder when that is
// a real disk. The medium of each figure is named. --saves: only the new saves
// on the temporary folder, single user, multi-user and two processes. After the
// table, the system calls of each operation on both sides (strace -c, on N
// records, default 10000; 0 none), and for the writes what those calls alone
// cost at each call's price measured here, the rest of each side's time, and the
// ratio ours could reach with no code of its own (benchcallcost.h); --table stops there. The item rows run each side in a process of
// its own, the peak memory of each printed after the table. --items: only the item rows; --contacts:
// only the contacts' rows and the edits in fresh processes (contactbench.cpp); --engine: only the
// engine's rows, each side in a child process, with its peak memory (and the system calls when
// --syscalls is given). --prepare DIR: only
// the files of the fresh processes (of the first size given) made in DIR, and the commands that run
// one of them by hand printed (for a profiler, say). --ours: with --engine, our sides alone (for a
// profiler); --lookups N: look-ups by key (default 20000). A fresh process of the edits run with
// KLVBENCH_SPLIT set prints the microseconds of its open, first edit, other edits and close on
// its standard error; with KLVBENCH_PERF_PHASE set, perf (benchcallgrind.h) counts its close alone.
#include <sqlite3.h>
#include <strings.h>
#include <linux/perf_event.h>
#include <sys/resource.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <typeinfo>
#include <vector>
#include "benchcallgrind.h"
#include "benchcallclock.h"
#include "benchcallcost.h"
#include "benchchild.h"
#include "benchfresh.h"
#include "benchsqlite.h"
#include "benchsyscalls.h"
#include "benchtable.h"
#include "iapp.h"
#include "klvfilecache.h"
#include "klvvdb.h"

namespace {

constexpr int kFields = 15;   // 1 type, 2 last name, 3 first name, 4 company, 5-7 address, 8 city, 9 state,
                              // 10 zip, 11-12 phones, 13 e-mail, 14 notes, 15 flags
constexpr unsigned int kEntryLen = 39;   // pointer, tie-breaker, 31 key bytes, as the item indexes

KLVRecDef* contactDef(KLVRec* prototype) {
  auto* def = new KLVRecDef(nullptr, 50, prototype, kFields, 0, "", "Contact");
  for (int f = 1; f <= kFields; ++f)
    def->setField(f, nullptr, f == 1 || f == 15 ? FIELD_TYPE_INT : FIELD_TYPE_STRING, 1, 0, 0, 0,
                  ("F" + std::to_string(f)).c_str(), 0);
  def->finishInit(0);
  return def;
}

class Contact : public KLVVDbRec {
public:
  // Bound to its definition, it stores the definition's type in its slot, as an item does.
  Contact(KLVRecDef* def, KLVDb* table) {
    db = table;
    if (!def) return;
    setItemDefAndInitItem(def);
    recordType.value = static_cast<int32_t>(def->recType);
  }
  KLVString& text(int f) { return *static_cast<KLVString*>(fieldData(f)); }
  KLVInt& number(int f) { return *static_cast<KLVInt*>(fieldData(f)); }
  KLVRec* newEmptyRec() override { return new Contact(nullptr, db); }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new Contact(recDef, db); }
  KLVRec* makeRecordOfType(unsigned long, unsigned int) override { return new Contact(recDef, db); }
  // Every field is stored, so a load sets the whole object.
  bool reusableFor(unsigned long) override { return true; }
};

// Key bytes 8-38: the indexed texts, each cut to 22 characters and zero-ended,
// or a 32-bit number.
void buildKey(int index, Contact* c, unsigned char* key) {
  std::memset(key, 0, 31);
  if (index == 2) {
    uint32_t v = uint32_t(c->number(1).value);
    std::memcpy(key, &v, 4);
    return;
  }
  size_t at = 0;
  for (int f : index == 0 ? std::vector<int>{2, 3} : std::vector<int>{10}) {
    std::string t = c->text(f).std().substr(0, 22);
    if (at + t.size() + 1 > 31) t.resize(31 - at - 1);
    std::memcpy(key + at, t.data(), t.size());
    at += t.size() + 1;
  }
}
int compareKey(int index, const unsigned char* a, const unsigned char* b) {
  if (index == 2) {
    uint32_t x, y;
    std::memcpy(&x, a, 4);
    std::memcpy(&y, b, 4);
    return x < y ? -1 : x > y;
  }
  for (int part = 0, at = 0; part < (index == 0 ? 2 : 1); ++part) {
    int c = strcasecmp(reinterpret_cast<const char*>(a + at), reinterpret_cast<const char*>(b + at));
    if (c) return c;
    at += int(std::strlen(reinterpret_cast<const char*>(a + at))) + 1;
  }
  return 0;
}

template <int Index>
int contactKey(int role, int command, KLVDb*, INDEX_TAG*, KLVRec* rec, INDEX_ENTRY_E* a, INDEX_ENTRY_E* b,
               KLVDbSearch*, int keyNum) {
  switch (command) {
    case INDEXCMD_BUILDKEY: {
      if (keyNum != 1) return RC_NOT_FOUND;
      auto* c = static_cast<Contact*>(rec);
      a->blockOffset = 0;
      a->position = 0;
      uint32_t slot = uint32_t(c->slotOffset());
      IndexPut32(a->entryBytes, slot);
      IndexPut32(a->entryBytes + 4, slot);
      buildKey(Index, c, a->entryBytes + 8);
      return RC_OK;
    }
    case INDEXCMD_COMPARE: {
      // -10001: b sorts after a; -10002: b sorts before a.
      int c = compareKey(Index, b->entryBytes + 8, a->entryBytes + 8);
      if (c == 0 && !(role & 1)) {
        uint32_t x = IndexGet32(b->entryBytes + 4), y = IndexGet32(a->entryBytes + 4);
        c = x < y ? -1 : x > y;
      }
      return c == 0 ? RC_EQUAL : c > 0 ? RC_AFTER : RC_BEFORE;
    }
    case INDEXCMD_INRANGE:
    case INDEXCMD_STOPKEY:
      return RC_OK;
    default:
      return RC_NOT_FOUND;
  }
}

class Walk : public KLVDbSearch {
public:
  explicit Walk(int index) : KLVDbSearch(index) {}
  int hasStopKey() override { return 0; }
};
// Scans in record-number order, testing every record: its city holds a "7".
// The city is looked at in the stored bytes first, as SQLite's instr looks at
// the stored column: only records that hold it there are decoded.
class CityScan : public Walk {
public:
  CityScan() : Walk(0) {}
  int compareToRec(KLVRec* rec, void*) override {
    return std::strchr(static_cast<Contact*>(rec)->text(8).c_str(), '7') ? RC_OK : RC_NO_MATCH;
  }
  bool prepareStoredTest() override { return true; }
  bool mayMatchStored(KLVRec* navigating, unsigned long, unsigned int, const unsigned char* body,
                      unsigned long length) override {
    unsigned long at = 0, size = 0;
    return !navigating->storedField(body, length, 8, at, size) || std::memchr(body + at, '7', size);
  }
};

struct Person {
  std::string f[kFields + 1];
  int type;
};
Person person(int i, int version) {
  static const char* lasts[] = {"Smith", "Johnson", "Williams", "Brown", "Jones", "Garcia", "Miller", "Davis"};
  Person p;
  p.type = 3 + i % 5;
  p.f[2] = std::string(lasts[i % 8]) + std::to_string(i / 8);
  p.f[3] = "First" + std::to_string(i % 997);
  p.f[4] = "Company " + std::to_string(i % 1301) + " Ltd";
  p.f[5] = std::to_string(i % 9000 + 1) + " Main Street";
  p.f[6] = version ? "Suite " + std::to_string(version) : "";
  p.f[7] = "";
  p.f[8] = "City" + std::to_string(i % 503);
  p.f[9] = "ST";
  p.f[10] = std::to_string(10000 + i % 89999);
  p.f[11] = "555-" + std::to_string(1000000 + i);
  p.f[12] = "555-" + std::to_string(2000000 + i);
  p.f[13] = "person" + std::to_string(i) + "@example.com";
  p.f[14] = std::string(20 + i % 60, 'n');
  return p;
}

using Clock = std::chrono::steady_clock;
double seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

const int kResaveCount = 5000;
int lookupCount = 20000;   // --lookups N
bool oursOnly = false;     // --ours: the engine's rows of our side alone

// The last names that start with the prefix walked through the name index.
const char kPrefixText[] = "smith12";
constexpr int kPrefixRounds = 20;
bool hasPrefix(const std::string& name) { return strncasecmp(name.c_str(), kPrefixText, sizeof kPrefixText - 1) == 0; }

// The work of one run, made before anything is timed: the records, the changes of
// the saves again (record, version) and the look-up targets.
struct Work {
  int n;
  std::vector<Person> people;
  std::vector<std::pair<int, int>> resaves;
  std::vector<int> lookups;
  long cityMatches;     // records whose city holds a "7"
  long prefixMatches;   // records whose last name starts with kPrefixText
};
Work makeWork(int n) {
  Work w;
  w.n = n;
  for (int i = 0; i < n; ++i) w.people.push_back(person(i, 0));
  std::mt19937 rng(7);
  for (int k = 0; k < kResaveCount; ++k) w.resaves.emplace_back(int(rng() % unsigned(n)), k % 7 + 1);
  for (int k = 0; k < lookupCount; ++k) w.lookups.push_back(int(rng() % unsigned(n)));
  w.cityMatches = w.prefixMatches = 0;
  for (const Person& p : w.people) {
    w.cityMatches += p.f[8].find('7') != std::string::npos;
    w.prefixMatches += hasPrefix(p.f[2]);
  }
  return w;
}

// The operations timed (a rate per second) or counted (system calls per
// operation) on both sides.
enum Op { kNewSaves, kResaves, kLookups, kWalk, kScan, kPrefix, kOps };
const char* const kOpNames[kOps] = {"new saves", "saves again", "look-ups by key", "walk in index order",
                                    "scan testing every record", "\"starts with\" through the name index"};
// Carries out one operation: op, how many of it the work does, the work.
using Measure = std::function<void(Op op, double operations, const std::function<void()>& work)>;

struct Figures {
  double rate[kOps] = {};           // per second
  double instructions[kOps] = {};   // user-space instructions per operation; 0 unknown
  double callsUs[kOps] = {};        // the time inside the file calls per operation, timed where they run
};
// A counter of this thread's user-space instructions (perf_event_open), -1 when
// the system allows none (a virtual machine without counters): a figure that
// other work on the machine leaves alone. Without it, a run under
// valgrind --tool=callgrind --instr-atstart=no dumps each operation's counts
// apart, named by it.
class InstructionCounter {
public:
  InstructionCounter() {
    perf_event_attr attr{};
    attr.type = PERF_TYPE_HARDWARE;
    attr.size = sizeof attr;
    attr.config = PERF_COUNT_HW_INSTRUCTIONS;
    attr.exclude_kernel = 1;
    attr.exclude_hv = 1;
    fd_ = int(syscall(SYS_perf_event_open, &attr, 0, -1, -1, 0));
  }
  ~InstructionCounter() {
    if (fd_ >= 0) close(fd_);
  }
  long long read() const {
    long long value = 0;
    return fd_ >= 0 && ::read(fd_, &value, sizeof value) == ssize_t(sizeof value) ? value : -1;
  }

private:
  int fd_;
};
// The reads leave the table as it was: one that is over in less than
// kLeastRowSeconds runs again (the saves change the table and run once).
bool Repeatable(Op op) { return op == kLookups || op == kWalk || op == kScan || op == kPrefix; }
Measure Timing(Figures& out) {
  return [&out](Op op, double operations, const std::function<void()>& work) {
    static const InstructionCounter counter;
    long long before = 0, after = 0;
    int rounds = 0;
    {
      const CallgrindPiece piece(kOpNames[op]);
      const CallClock inCalls;
      before = counter.read();
      auto t0 = Clock::now();
      double took = 0;
      do {
        work();
        ++rounds;
        took = seconds(t0);
      } while (Repeatable(op) && !RUNNING_ON_VALGRIND && took < kLeastRowSeconds);
      out.rate[op] = rounds * operations / took;
      after = counter.read();
      out.callsUs[op] = inCalls.seconds() * 1e6 / (rounds * operations);
    }
    out.instructions[op] = before >= 0 && after >= before ? double(after - before) / (rounds * operations) : 0;
  };
}
struct Counts {
  SyscallCounts counted[kOps];   // system calls of each operation's work
  double operations[kOps] = {};
  std::string per(Op op) const { return SyscallsPer(counted[op], operations[op]); }
};
Measure Counting(Counts& out) {
  return [&out](Op op, double operations, const std::function<void()>& work) {
    out.counted[op] = CountSyscalls(work);
    out.operations[op] = operations;
  };
}

// The name index from the first last name with the prefix to the last one.
class PrefixWalk : public Walk {
public:
  PrefixWalk() : Walk(1) {}
  int hasStopKey() override { return 1; }
};
int prefixKey(int role, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a, INDEX_ENTRY_E* b,
              KLVDbSearch* search, int keyNum) {
  // Asked on every compare of a look-up: the search's own type, not a cast that
  // walks the class tree (the item indexes' keys ask nothing of the kind).
  if (search && typeid(*search) == typeid(PrefixWalk)) {
    const char* last = reinterpret_cast<const char*>(a->entryBytes + 8);
    switch (command) {
      case INDEXCMD_STARTKEY:
        std::memset(a->entryBytes, 0, sizeof a->entryBytes);
        std::memcpy(a->entryBytes + 8, kPrefixText, sizeof kPrefixText - 1);
        return RC_OK;
      case INDEXCMD_INRANGE:
        return hasPrefix(last) ? RC_OK : RC_NOT_FOUND;
      case INDEXCMD_STOPKEY:
        return strncasecmp(last, kPrefixText, sizeof kPrefixText - 1) > 0 ? RC_BEFORE : RC_OK;
      default:
        break;
    }
  }
  return contactKey<0>(role, command, db, tag, rec, a, b, search, keyNum);
}

// One table of contacts with its three indexes.
struct Table {
  Contact* prototype;
  KLVRecDef* def;   // held by the definition list while the table is open, as a program's types are
  std::string names[3];
  std::unique_ptr<KLVVDb> db;

  Table(const std::string& dir, KLVFile::openModes mode) : prototype(new Contact(nullptr, nullptr)) {
    def = contactDef(prototype);
    KLVRecDef::setItemDefList(def->recType, def);
    names[0] = dir + "/name.dbi";
    names[1] = dir + "/zip.dbi";
    names[2] = dir + "/type.dbi";
    db = std::make_unique<KLVVDb>((dir + "/item.db").c_str(), mode);
    prototype->db = db.get();
    static const char* display[3] = {"Name", "Zip", "Type"};
    KLVIndexKeyFn fns[3] = {prefixKey, contactKey<1>, contactKey<2>};
    // The fields each key reads (buildKey), as the item indexes name theirs.
    static const std::vector<int> keyFields[3] = {{2, 3}, {10}, {1}};
    for (int i = 0; i < 3; ++i) {
      db->indexTags[i].fileName = names[i].c_str();
      db->indexTags[i].name = display[i];
      db->indexTags[i].entryLen = kEntryLen;
      db->indexTags[i].keyFn = fns[i];
      db->indexTags[i].keyFields = keyFields[i];
      db->indexTags[i].keyFieldsUpTo = keyFields[i].back();
    }
    db->numIndexes = 3;
    IndexControl(0, INDEXCMD_OPEN, db.get(), prototype, 0);
  }
  // The list lets go of the definition (at once, or when the last record kept
  // of it goes), and the definition of the prototype.
  ~Table() {
    db.reset();
    KLVRecDef::setItemDefList(def->recType, nullptr);
  }
  static void fill(Contact& c, const Person& p) {
    c.number(1).value = p.type;
    for (int f = 2; f <= 14; ++f) c.text(f) = p.f[f].c_str();
  }
  void saveNew(const Person& p) {
    Contact c(def, db.get());
    fill(c, p);
    if (c.save() != RC_OK) std::abort();
  }
};

void runEngine(const std::string& dir, const Work& w, KLVFile::openModes mode, const Measure& measure) {
  Table t(dir, mode);
  const int n = w.n;
  measure(kNewSaves, n, [&] {
    for (int i = 0; i < n; ++i) t.saveNew(w.people[size_t(i)]);
  });

  std::vector<Person> changed;
  for (auto [i, version] : w.resaves) changed.push_back(person(i, version));
  measure(kResaves, double(w.resaves.size()), [&] {
    for (size_t k = 0; k < w.resaves.size(); ++k) {
      int i = w.resaves[k].first;
      std::unique_ptr<KLVRec> r(t.prototype->newRec(DBCMD_RECNUM, i + 1, nullptr, DBFLAG_KEEP_POSITION, nullptr, 0));
      auto* c = static_cast<Contact*>(r.get());
      Table::fill(*c, changed[k]);   // the address changes, the keys stay
      if (c->save() != RC_OK) std::abort();
    }
  });

  std::vector<INDEX_ENTRY_E> probes(w.lookups.size());
  for (size_t k = 0; k < w.lookups.size(); ++k) {
    Contact probe(t.def, t.db.get());
    Table::fill(probe, w.people[size_t(w.lookups[k])]);
    std::memset(&probes[k], 0, sizeof probes[k]);
    buildKey(0, &probe, probes[k].entryBytes + 8);
  }
  measure(kLookups, double(probes.size()), [&] {
    for (size_t k = 0; k < probes.size(); ++k) {
      INDEX_ENTRY_E found{};
      int rc =
          IndexEntryControl(1, INDEXCMD_FIND, t.db.get(), &t.db->indexTags[0], nullptr, &probes[k], &found, nullptr);
      // The probe's tie-breaker 0 sorts first: the find lands on the entry.
      if (rc != RC_BEFORE && rc != RC_FOUND) std::abort();
      std::unique_ptr<KLVRec> r(t.prototype->newRec(DBCMD_RECNUM, t.db->recNumAt(found.pointer()), nullptr,
                                                    DBFLAG_KEEP_POSITION, nullptr, 0));
      if (!r || static_cast<Contact*>(r.get())->text(2).std() != w.people[size_t(w.lookups[k])].f[2]) std::abort();
    }
  });

  auto walk = [&](KLVDbSearch& s) {
    long count = 0;
    for (KLVRec* r = t.prototype->newRec(DBCMD_FIRST, 0, nullptr, 0, &s, 0); r;
         r = t.prototype->newRec(DBCMD_NEXT, 0, r, DBFLAG_DELETE_PASSED, &s, 0))
      ++count;
    return count;
  };
  measure(kWalk, n, [&] {
    Walk byName(1);
    if (walk(byName) != n) std::abort();
  });
  measure(kScan, n, [&] {
    CityScan scan;
    if (walk(scan) != w.cityMatches) std::abort();
  });
  measure(kPrefix, double(kPrefixRounds) * double(w.prefixMatches), [&] {
    for (int k = 0; k < kPrefixRounds; ++k) {
      PrefixWalk prefix;
      if (walk(prefix) != w.prefixMatches) std::abort();
    }
  });
}

std::string scratch(const std::string& base) {
  std::string t = (std::filesystem::path(base) / "klvbench-XXXXXX").string();
  if (mkdtemp(t.data())) return t;
  // An empty name would put the files into the working directory.
  std::fprintf(stderr, "klvbench: cannot make a folder in %s\n", base.c_str());
  std::exit(2);
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    std::abort();
  }
}

sqlite3* openSqlite(const std::string& path, bool exclusive) {
  sqlite3* db = nullptr;
  if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
  sqlite3_busy_timeout(db, 10000);
  exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;");
  if (exclusive) exec(db, "PRAGMA locking_mode=EXCLUSIVE;");
  std::string create = "CREATE TABLE IF NOT EXISTS c(id INTEGER PRIMARY KEY, type INT";
  for (int f = 2; f <= 14; ++f) create += ", f" + std::to_string(f) + " TEXT";
  create += ", flags INT)";
  exec(db, create.c_str());
  exec(db, "CREATE INDEX IF NOT EXISTS name ON c(f2 COLLATE NOCASE, f3 COLLATE NOCASE);"
           "CREATE INDEX IF NOT EXISTS zip ON c(f10 COLLATE NOCASE); CREATE INDEX IF NOT EXISTS type ON c(type)");
  return db;
}

struct SqliteInsert {
  sqlite3_stmt* stmt = nullptr;
  explicit SqliteInsert(sqlite3* db) {
    std::string ins = "INSERT INTO c VALUES(?, ?";
    for (int f = 2; f <= 14; ++f) ins += ", ?";
    ins += ", 0)";
    sqlite3_prepare_v2(db, ins.c_str(), -1, &stmt, nullptr);
  }
  ~SqliteInsert() { sqlite3_finalize(stmt); }
  void run(const Person& p, long id) {   // id 0: the next one
    if (id) sqlite3_bind_int64(stmt, 1, id);
    else sqlite3_bind_null(stmt, 1);
    sqlite3_bind_int(stmt, 2, p.type);
    for (int f = 2; f <= 14; ++f) sqlite3_bind_text(stmt, f + 1, p.f[f].c_str(), -1, SQLITE_STATIC);
    if (sqlite3_step(stmt) != SQLITE_DONE) std::abort();
    sqlite3_reset(stmt);
  }
};

// Reads every column of a row, as the engine unpacks every field.
size_t readRow(sqlite3_stmt* s) {
  size_t bytes = 0;
  for (int c = 0; c < sqlite3_column_count(s); ++c) {
    const unsigned char* text = sqlite3_column_text(s, c);
    bytes += text ? std::strlen(reinterpret_cast<const char*>(text)) : 0;
  }
  return bytes;
}

void runSqlite(const std::string& dir, const Work& w, bool exclusive, const Measure& measure) {
  sqlite3* db = openSqlite(dir + "/bench.sqlite", exclusive);
  const int n = w.n;
  sqlite3_stmt *update, *lookup, *walk, *scan, *prefix;
  sqlite3_prepare_v2(db, "UPDATE c SET f6=? WHERE id=?", -1, &update, nullptr);
  sqlite3_prepare_v2(db, "SELECT * FROM c WHERE f2=? COLLATE NOCASE AND f3=? COLLATE NOCASE", -1, &lookup, nullptr);
  sqlite3_prepare_v2(db, "SELECT * FROM c ORDER BY f2 COLLATE NOCASE, f3 COLLATE NOCASE", -1, &walk, nullptr);
  sqlite3_prepare_v2(db, "SELECT * FROM c WHERE instr(f8, '7') > 0", -1, &scan, nullptr);
  // The range of the prefix in the name index: from the prefix to the prefix
  // with its last letter raised.
  std::string stop = kPrefixText;
  stop.back() = char(stop.back() + 1);
  const std::string range = std::string("SELECT * FROM c WHERE f2 >= '") + kPrefixText + "' COLLATE NOCASE AND f2 < '" +
                            stop + "' COLLATE NOCASE ORDER BY f2 COLLATE NOCASE, f3 COLLATE NOCASE";
  sqlite3_prepare_v2(db, range.c_str(), -1, &prefix, nullptr);
  measure(kNewSaves, n, [&] {
    SqliteInsert insert(db);
    for (int i = 0; i < n; ++i) insert.run(w.people[size_t(i)], i + 1);
  });
  std::vector<std::string> suites;
  for (auto [i, version] : w.resaves) suites.push_back(person(i, version).f[6]);
  measure(kResaves, double(w.resaves.size()), [&] {
    for (size_t k = 0; k < w.resaves.size(); ++k) {
      sqlite3_bind_text(update, 1, suites[k].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_int(update, 2, w.resaves[k].first + 1);
      if (sqlite3_step(update) != SQLITE_DONE || sqlite3_changes(db) != 1) std::abort();
      sqlite3_reset(update);
    }
  });
  measure(kLookups, double(w.lookups.size()), [&] {
    for (int i : w.lookups) {
      const Person& p = w.people[size_t(i)];
      sqlite3_bind_text(lookup, 1, p.f[2].c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(lookup, 2, p.f[3].c_str(), -1, SQLITE_STATIC);
      if (sqlite3_step(lookup) != SQLITE_ROW) std::abort();
      readRow(lookup);
      if (sqlite3_step(lookup) != SQLITE_DONE) std::abort();   // exactly one
      sqlite3_reset(lookup);
    }
  });
  auto rowsOf = [](sqlite3_stmt* s) {
    long rows = 0;
    while (sqlite3_step(s) == SQLITE_ROW) readRow(s), ++rows;
    sqlite3_reset(s);
    return rows;
  };
  measure(kWalk, n, [&] {
    if (rowsOf(walk) != n) std::abort();
  });
  measure(kScan, n, [&] {
    if (rowsOf(scan) != w.cityMatches) std::abort();
  });
  measure(kPrefix, double(kPrefixRounds) * double(w.prefixMatches), [&] {
    for (int k = 0; k < kPrefixRounds; ++k)
      if (rowsOf(prefix) != w.prefixMatches) std::abort();
  });
  for (auto* s : {update, lookup, walk, scan, prefix}) sqlite3_finalize(s);
  sqlite3_close(db);
}

// ---- Edits in fresh processes ----
// A user starting the program to change a few records: the tables open and
// every file's pages cold for the process (the system's file cache warm).

constexpr int kFreshEdits = 300;
const char* const kFreshEditNames[2] = {"multi-user, fresh process: 300 random edits",
                                        "two users, fresh processes: disjoint edits (total)"};

// count records drawn at random from those whose index i has i % parts == part:
// the users of several processes edit disjoint records.
std::vector<int> freshPicks(int n, int count, int part, int parts) {
  std::mt19937 rng(unsigned(11 + part));
  const int span = (n - part + parts - 1) / parts;
  std::vector<int> picks;
  for (int k = 0; k < count; ++k) picks.push_back(int(rng() % unsigned(span)) * parts + part);
  return picks;
}

// With KLVBENCH_SPLIT set, a fresh process's open, first edit, other edits and
// close in microseconds on its standard error.
struct SplitClock {
  bool on = std::getenv("KLVBENCH_SPLIT") != nullptr;
  Clock::time_point last = Clock::now();
  std::string text;
  void mark() {
    if (!on) return;
    const Clock::time_point now = Clock::now();
    text += std::to_string(std::chrono::duration<double, std::micro>(now - last).count()) + " ";
    last = now;
  }
  ~SplitClock() {
    if (on) std::fprintf(stderr, "split %s\n", text.c_str());
  }
};

// In the fresh process: each record loaded for change (ours: its slot taken
// into use; SQLite: read), its address changed, saved.
int freshEdits(bool sqlite, const std::string& dir, int n, int count, int part, int parts, bool countCalls) {
  const std::vector<int> picks = freshPicks(n, count, part, parts);
  std::vector<Person> changed;
  for (size_t k = 0; k < picks.size(); ++k) changed.push_back(person(picks[k], int(k % 7) + 1));
  // Under callgrind or perf the work alone is counted (benchcallgrind.h);
  // asked before the clock starts, so that a timed run pays nothing for it.
  const bool profiled = RUNNING_ON_VALGRIND || std::getenv("KLVBENCH_PERF_CTL");
  std::optional<CallgrindPiece> piece;
  if (sqlite) {
    AnswerFresh(countCalls, count, [&] {
      if (profiled) piece.emplace(kFreshEditNames[parts > 1], 1);
      SplitClock split;
      sqlite3* db = openSqlite(dir + "/bench.sqlite", false);
      // A read-modify-write in one transaction, as a careful program does it:
      // the write lock first, then the column the edit checks, the update, the commit.
      SqliteEdit edit(db, "SELECT f2 FROM c WHERE id=?", "UPDATE c SET f6=? WHERE id=?");
      split.mark();
      for (size_t k = 0; k < picks.size(); ++k) {
        if (k == 1) split.mark();
        edit.begin();
        sqlite3_bind_int(edit.read, 1, picks[k] + 1);
        if (sqlite3_step(edit.read) != SQLITE_ROW ||
            changed[k].f[2] != reinterpret_cast<const char*>(sqlite3_column_text(edit.read, 0)))
          std::abort();
        sqlite3_reset(edit.read);
        sqlite3_bind_text(edit.update, 1, changed[k].f[6].c_str(), -1, SQLITE_STATIC);
        sqlite3_bind_int(edit.update, 2, picks[k] + 1);
        edit.commit();
      }
      split.mark();
      edit.finish();
      sqlite3_close(db);
      split.mark();
      piece.reset();
    });
  } else {
    AnswerFresh(countCalls, count, [&] {
      // KLVBENCH_PERF_PHASE=close: perf counts the close alone.
      static const bool closeAlone = std::getenv("KLVBENCH_PERF_PHASE") != nullptr;
      if (profiled && !closeAlone) piece.emplace(kFreshEditNames[parts > 1], 0);
      SplitClock split;
      std::optional<Table> t(std::in_place, dir, KLVFile::openSharedReadWrite);
      split.mark();
      for (size_t k = 0; k < picks.size(); ++k) {
        if (k == 1) split.mark();
        std::unique_ptr<KLVRec> r(t->prototype->newRec(DBCMD_RECNUM, unsigned(picks[k] + 1), nullptr,
                                                      DBFLAG_USE | DBFLAG_KEEP_POSITION, nullptr, 0));
        if (!r) std::abort();
        auto* c = static_cast<Contact*>(r.get());
        if (c->text(2).std() != changed[k].f[2]) std::abort();
        Table::fill(*c, changed[k]);
        if (c->save() != RC_OK) std::abort();
      }
      split.mark();
      if (profiled && closeAlone) piece.emplace(kFreshEditNames[parts > 1], 0);
      t.reset();
      split.mark();
      piece.reset();
    });
  }
  return 0;
}

// The fresh processes' edits of the tables in ours (multi-user) and lite, n
// records each: one user, then two users on disjoint records at once; rates,
// or with countCalls system calls per edit.
struct FreshEditFigures {
  double rate[2][2] = {};          // [one user, two users][ours, SQLite]
  std::string calls[2][2];
};
FreshEditFigures freshEditRows(const std::string& ours, const std::string& lite, int n, bool countCalls) {
  FreshEditFigures out;
  for (int side = 0; side < 2; ++side)
    for (int users = 1; users <= 2; ++users) {
      std::vector<std::vector<std::string>> each;
      for (int part = 0; part < users; ++part)
        each.push_back({"edits", side ? "sqlite" : "ours", side ? lite : ours, std::to_string(n),
                        std::to_string(kFreshEdits), std::to_string(part), std::to_string(users),
                        countCalls ? "count" : "time"});
      const std::vector<FreshAnswer> answers = RunFresh(each);
      out.rate[users - 1][side] = FreshRate(answers, double(users * kFreshEdits));
      out.calls[users - 1][side] = answers.front().syscalls;
    }
  return out;
}
void printFreshEditCalls(const FreshEditFigures& fresh) {
  for (int users = 0; users < 2; ++users)
    std::printf("%-40s %-48s %s\n", kFreshEditNames[users], fresh.calls[users][0].c_str(), fresh.calls[users][1].c_str());
}

// The system calls of each operation in multi-user mode, ours beside SQLite's
// with normal locking, on a table of n records (strace is slow: a small one);
// then the writes' calls by themselves beside the multi-user rates.
void RunSyscallCounts(const std::string& base, int n, const BenchTable& rates) {
  const Work w = makeWork(n);
  Counts ours, theirs;
  std::string d[2] = {scratch(base), scratch(base)};
  runEngine(d[0], w, KLVFile::openSharedCreate, Counting(ours));
  runSqlite(d[1], w, false, Counting(theirs));
  const FreshEditFigures fresh = freshEditRows(d[0], d[1], n, true);
  for (auto& dir : d) std::filesystem::remove_all(dir);
  std::printf("\nsystem calls per operation, multi-user, %d records (strace -c while the operation runs; walks and "
              "scans per row)\n%-40s %-48s %s\n",
              n, "operation", "ours", "SQLite");
  for (int op = 0; op < kOps; ++op)
    std::printf("%-40s %-48s %s\n", kOpNames[op], ours.per(Op(op)).c_str(), theirs.per(Op(op)).c_str());
  printFreshEditCalls(fresh);
  const CallCosts costs = MeasureCallCosts(base);
  std::vector<CallFloorRow> floors;
  for (Op op : {kNewSaves, kResaves})
    floors.push_back({std::string("multi-user: ") + kOpNames[op],
                      CallsMicroseconds(ours.counted[op], ours.operations[op], costs),
                      CallsMicroseconds(theirs.counted[op], theirs.operations[op], costs)});
  PrintCallFloors(floors, rates, costs, n);
}

// New saves alone, on the given folder (for a real disk, where each costs a flush).
double oursNewSaves(const std::string& dir, const Work& w, int count, KLVFile::openModes mode = KLVFile::openCreate) {
  Table t(dir, mode);
  auto t0 = Clock::now();
  for (int i = 0; i < count; ++i) t.saveNew(w.people[size_t(i)]);
  return count / seconds(t0);
}
double sqliteNewSaves(const std::string& dir, const Work& w, int count, bool exclusive = true) {
  sqlite3* db = openSqlite(dir + "/bench.sqlite", exclusive);
  double rate;
  {
    SqliteInsert insert(db);
    auto t0 = Clock::now();
    for (int i = 0; i < count; ++i) insert.run(w.people[size_t(i)], i + 1);
    rate = count / seconds(t0);
  }
  sqlite3_close(db);
  return rate;
}

// The system calls of the fresh processes' edits alone, on tables of n records.
void RunFreshEditSyscallCounts(const std::string& base, int n) {
  const Work w = makeWork(n);
  std::string d[2] = {scratch(base), scratch(base)};
  oursNewSaves(d[0], w, n, KLVFile::openSharedCreate);
  sqliteNewSaves(d[1], w, n, false);
  const FreshEditFigures fresh = freshEditRows(d[0], d[1], n, true);
  for (auto& dir : d) std::filesystem::remove_all(dir);
  std::printf("\nsystem calls per edit in fresh processes, multi-user, %d records (strace -c)\n%-40s %-48s %s\n", n,
              "operation", "ours", "SQLite");
  printFreshEditCalls(fresh);
}

// Two processes saving new records into one table at the same time; the rate of
// both together. The table holds every record afterwards.
double twoProcesses(const std::string& dir, const Work& w, int each, bool sqlite) {
  if (sqlite) sqlite3_close(openSqlite(dir + "/bench.sqlite", false));
  else Table(dir, KLVFile::openSharedCreate);
  auto t0 = Clock::now();
  pid_t kids[2];
  for (int k = 0; k < 2; ++k) {
    kids[k] = fork();
    if (kids[k] == 0) {
      if (sqlite) {
        sqlite3* db = openSqlite(dir + "/bench.sqlite", false);
        {
          SqliteInsert insert(db);
          for (int i = 0; i < each; ++i) insert.run(w.people[size_t(k * each + i)], 0);
        }
        sqlite3_close(db);
      } else {
        Table t(dir, KLVFile::openSharedCreate);
        for (int i = 0; i < each; ++i) t.saveNew(w.people[size_t(k * each + i)]);
      }
      _exit(0);
    }
  }
  for (pid_t kid : kids) {
    int status = 0;
    if (waitpid(kid, &status, 0) != kid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) std::abort();
  }
  double rate = 2 * each / seconds(t0);
  long count = 0;
  if (sqlite) {
    sqlite3* db = openSqlite(dir + "/bench.sqlite", false);
    sqlite3_stmt* s;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM c", -1, &s, nullptr);
    if (sqlite3_step(s) == SQLITE_ROW) count = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    sqlite3_close(db);
  } else {
    Table t(dir, KLVFile::openSharedCreate);
    count = long(t.db->numRecs());
  }
  if (count != 2 * each) std::abort();
  return rate;
}

// New saves alone in a folder (a real disk: every save waits for the disk), in
// both modes and from two processes at once; medians of runs.
void RunNewSavesBench(const std::string& dir, int runs, int count) {
  const std::string medium = BenchMedium(dir);
  std::printf("durability: ours on the disk when a save returns, SQLite WAL with synchronous=FULL\n"
              "data in %s (%s); %d runs each, medians; the machine may be shared with other work\n",
              dir.c_str(), medium.c_str(), runs);
  const Work w = makeWork(2 * count);
  BenchTable table;
  for (int run = 0; run < runs; ++run) {
    std::fprintf(stderr, "new saves, run %d of %d\n", run + 1, runs);
    std::string d[6];
    for (auto& one : d) one = scratch(dir);
    table.add("single user: new saves", count, medium, oursNewSaves(d[0], w, count),
              sqliteNewSaves(d[1], w, count, true));
    table.add("multi-user: new saves", count, medium, oursNewSaves(d[2], w, count, KLVFile::openSharedCreate),
              sqliteNewSaves(d[3], w, count, false));
    table.add("two processes: new saves together", count, medium, twoProcesses(d[4], w, count / 2, false),
              twoProcesses(d[5], w, count / 2, true));
    for (auto& one : d) std::filesystem::remove_all(one);
  }
  table.print();
}

// One run's figures of both modes as rows: the rates into each of rateTables,
// the time inside the calls into CallsInPlace, the instructions into
// instructions when given.
void AddModeRows(const Figures& single, const Figures& liteX, const Figures& multi, const Figures& liteN, int n,
                 const std::string& medium, std::initializer_list<BenchTable*> rateTables,
                 BenchTable* instructions = nullptr) {
  const std::pair<const char*, std::pair<const Figures*, const Figures*>> modes[] = {
      {"single user", {&single, &liteX}}, {"multi-user", {&multi, &liteN}}};
  for (const auto& [mode, f] : modes)
    for (int op = 0; op < kOps; ++op) {
      const std::string row = std::string(mode) + ": " + kOpNames[op];
      for (BenchTable* into : rateTables) into->add(row, n, medium, f.first->rate[op], f.second->rate[op]);
      if (instructions) instructions->add(row, n, medium, f.first->instructions[op], f.second->instructions[op]);
      CallsInPlace().add(row, n, medium, f.first->callsUs[op], f.second->callsUs[op]);
    }
}

// --engine: the engine's rows alone, each side of each mode in a process of its
// own, with the peak memory of each side.
void RunEngineRows(const std::string& base, const std::string& medium, int n, int runs, BenchTable& rates) {
  const Work w = makeWork(n);
  BenchTable table;
  BenchMemory memory;
  BenchTable instructions;
  for (int run = 0; run < runs; ++run) {
    std::fprintf(stderr, "%d records, run %d of %d\n", n, run + 1, runs);
    std::string d[4] = {scratch(base), scratch(base), scratch(base), scratch(base)};
    Figures single, multi, liteX, liteN;
    auto ours = [&](Figures& f, KLVFile::openModes mode, const std::string& dir) {
      return InChild<Figures>(f, [&](Figures& g) { runEngine(dir, w, mode, Timing(g)); });
    };
    auto lite = [&](Figures& f, bool exclusive, const std::string& dir) {
      if (oursOnly) return ChildMemory{};
      return InChild<Figures>(f, [&](Figures& g) { runSqlite(dir, w, exclusive, Timing(g)); });
    };
    const ChildMemory singleKb = ours(single, KLVFile::openCreate, d[0]);
    const ChildMemory multiKb = ours(multi, KLVFile::openSharedCreate, d[1]);
    const ChildMemory liteXKb = lite(liteX, true, d[2]), liteNKb = lite(liteN, false, d[3]);
    for (auto& dir : d) std::filesystem::remove_all(dir);
    AddModeRows(single, liteX, multi, liteN, n, medium, {&table, &rates}, &instructions);
    memory.add("single user", n, singleKb, liteXKb);
    memory.add("multi-user", n, multiKb, liteNKb);
  }
  table.print();
  if (instructions.any()) {
    std::printf("\nuser-space instructions per operation (ratio: ours / SQLite, below 1: ours does fewer)");
    instructions.print();
  }
  memory.print();
}

}  // namespace

std::string BenchMedium(const std::string& dir) {
  struct statfs st;
  if (statfs(dir.c_str(), &st) != 0) return "?";
  return st.f_type == 0x01021994 /* TMPFS_MAGIC */ ? "tmpfs" : "disk";
}

void BenchTable::add(const std::string& op, int size, const std::string& medium, double ours, double theirs) {
  for (Entry& e : entries_)
    if (e.op == op && e.size == size && e.medium == medium) {
      e.ours.push_back(ours);
      e.theirs.push_back(theirs);
      return;
    }
  entries_.push_back({op, size, medium, {ours}, {theirs}});
}

bool BenchTable::any() const {
  for (const Entry& e : entries_)
    for (size_t k = 0; k < e.ours.size(); ++k)
      if (e.ours[k] != 0 || e.theirs[k] != 0) return true;
  return false;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::vector<BenchTable::Medians> BenchTable::mediansOf(const std::string& op) const {
  std::vector<Medians> out;
  for (const Entry& e : entries_)
    if (e.op == op) out.push_back({e.size, Median(e.ours), Median(e.theirs)});
  return out;
}

void BenchTable::print() const {
  std::printf("\n%-50s %7s %-6s %12s %12s %7s\n", "operation (per second, median)", "size", "medium", "ours",
              "SQLite", "ratio");
  for (const Entry& e : entries_) {
    double o = Median(e.ours), t = Median(e.theirs);
    const int digits = o < 100 && t < 100 ? 2 : 0;   // the rows of ratios
    std::printf("%-50s %7d %-6s %12.*f %12.*f %7.2f\n", e.op.c_str(), e.size, e.medium.c_str(), digits, o, digits, t,
                o / t);
  }
}

// The item searches of one run (itembench.cpp), with their SQLite counterparts.
void RunItemSearchBench(int n, const std::string& dir, BenchTable& table, BenchMemory& memory);
// The system calls of its searches over many records (itembench.cpp).
void RunItemSyscallCounts(const std::string& base, int n);
// The calendar over its events (calendarbench.cpp).
void RunCalendarBench(int n);

// Contacts as a contacts window meets them (contactbench.cpp): the rows, and
// their system calls; the fresh process of its first row.
void RunContactBench(int n, const std::string& base, BenchTable& table, BenchMemory& memory);
// rates: the table of the timed rows, beside which the edit's calls are put.
void RunContactSyscallCounts(const std::string& base, int n, const BenchTable& rates);
int ContactFreshChild(const std::vector<std::string>& args);
unsigned long PrepareContacts(int n, const std::string& dirPath);

// The options that turn the files' keeping off reach the fresh processes in
// this variable: b no kept blocks, p no kept pages, m no mapped pages.
constexpr char kKeepingOff[] = "KLVBENCH_KEEPING_OFF";
void passKeepingOff(char what) {
  const char* was = std::getenv(kKeepingOff);
  setenv(kKeepingOff, (std::string(was ? was : "") + what).c_str(), 1);
}

// The work of a fresh process (benchfresh.h): its kind, then its arguments.
int FreshChild(const std::vector<std::string>& args) {
  if (args.empty()) return 2;
  if (const char* off = std::getenv(kKeepingOff)) {
    if (std::strchr(off, 'b')) KLVFileTesting::keepNoBlocks(true);
    if (std::strchr(off, 'p')) KLVFileTesting::keepNoPages(true);
    if (std::strchr(off, 'm')) KLVFileTesting::mapNoFiles(true);
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "items-list") return ContactFreshChild(rest);
  // edits ours|sqlite, folder, records, edits, part, parts, time|count
  if (args[0] != "edits" || rest.size() != 7) return 2;
  return freshEdits(rest[0] == "sqlite", rest[1], std::stoi(rest[2]), std::stoi(rest[3]), std::stoi(rest[4]),
                    std::stoi(rest[5]), rest[6] == "count");
}

// Whole-program start-up over a data directory of n items (startbench.cpp).
void RunStartUpBench(int n);
// A one-line list of n items into the PDF queue (reportbench.cpp).
void RunReportBench(int n);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  IApplication::initialize(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--fresh") return FreshChild(std::vector<std::string>(argv + 2, argv + argc));
  int runs = 3;
  bool startUpOnly = false;   // --startup: only the program's start-up
  bool savesOnly = false;     // --saves: only the new saves on the temporary folder
  bool tableOnly = false;     // --table: the table and the system calls, no start-up, report or calendar
  bool itemsOnly = false;     // --items: only the item searches' rows
  bool contactRowsOnly = false;   // --contact-rows: only the contacts' item rows
  bool freshOnly = false;     // --contacts: only the contacts' rows and the fresh processes' edits
  bool engineOnly = false;    // --engine: only the engine's rows, each side in a process, with its memory
  int countOn = 10000;        // --syscalls N: records of the system-call counts (0: none)
  bool countsAsked = false;   // --engine counts them only when asked
  std::string prepare;        // --prepare DIR: only the fresh processes' files, in DIR
  std::string base = std::filesystem::exists("/dev/shm") ? "/dev/shm" : std::filesystem::temp_directory_path().string();
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--runs" && i + 1 < argc) runs = std::max(1, std::atoi(argv[++i]));
    else if (a == "--startup") startUpOnly = true;
    else if (a == "--saves") savesOnly = true;
    else if (a == "--table") tableOnly = true;
    else if (a == "--items") itemsOnly = true;
    else if (a == "--contact-rows") contactRowsOnly = true;
    else if (a == "--contacts") freshOnly = true;
    else if (a == "--engine") engineOnly = true;
    else if (a == "--ours") oursOnly = true;
    else if (a == "--lookups" && i + 1 < argc) lookupCount = std::max(1, std::atoi(argv[++i]));
    else if (a == "--syscalls" && i + 1 < argc) countOn = std::max(0, std::atoi(argv[++i])), countsAsked = true;
    else if (a == "--dir" && i + 1 < argc) base = argv[++i];
    else if (a == "--prepare" && i + 1 < argc) prepare = argv[++i];
    else if (a == "--no-kept-blocks") KLVFileTesting::keepNoBlocks(true), passKeepingOff('b');
    else if (a == "--no-kept-pages") KLVFileTesting::keepNoPages(true), passKeepingOff('p');
    else if (a == "--no-mapped-pages") KLVFileTesting::mapNoFiles(true), passKeepingOff('m');
    else if (std::atoi(argv[i]) > 0) sizes.push_back(std::atoi(argv[i]));
    else {
      std::fprintf(stderr, "klvbench: '%s' is no number of records\n", argv[i]);
      return 2;
    }
  }
  std::error_code made;
  std::filesystem::create_directories(base, made);
  if (startUpOnly) {
    for (int n : sizes) RunStartUpBench(n);
    return 0;
  }
  if (!prepare.empty()) {
    // The fresh processes' files, kept for running one by hand.
    const int n = sizes.empty() ? 10000 : sizes.front();
    const std::string edits[2] = {prepare + "/edits-ours", prepare + "/edits-sqlite"};
    for (const std::string& d : edits) std::filesystem::create_directories(d);
    const Work w = makeWork(n);
    oursNewSaves(edits[0], w, n, KLVFile::openSharedCreate);
    sqliteNewSaves(edits[1], w, n, false);
    const std::string contacts = prepare + "/contacts";
    std::filesystem::create_directories(contacts);
    const unsigned long type = PrepareContacts(n, contacts);
    std::printf("klvbench --fresh edits ours|sqlite %s|%s %d %d 0 1 time|count\n"
                "klvbench --fresh items-list ours|sqlite %s %lu time|count [names]\n",
                edits[0].c_str(), edits[1].c_str(), n, kFreshEdits, contacts.c_str(), type);
    return 0;
  }
  const std::string temp = std::filesystem::temp_directory_path().string();
  if (sizes.empty() && !savesOnly) sizes = {10000, 100000};
  const std::string medium = BenchMedium(base), tempMedium = BenchMedium(temp);
  if (savesOnly) {
    RunNewSavesBench(temp, runs, sizes.empty() ? 300 : sizes.front());
    return 0;
  }
  std::printf("durability: ours on the disk when a save returns (one flush of the table's journal), SQLite WAL with "
              "synchronous=FULL\nsingle user: files denied to others / SQLite locking_mode=EXCLUSIVE; multi-user: "
              "shared files with locks / SQLite normal locking\ndata in %s (%s); %d runs each, medians; the machine "
              "may be shared with other work\n",
              base.c_str(), medium.c_str(), runs);
  if (engineOnly) {
    BenchTable rates;
    for (int n : sizes) RunEngineRows(base, medium, n, runs, rates);
    if (countsAsked && countOn) RunSyscallCounts(base, countOn, rates);
    return 0;
  }
  BenchTable table;
  BenchMemory memory;   // of the item rows, each side in a process of its own
  if (freshOnly) {
    for (int n : sizes) {
      const Work w = makeWork(n);
      for (int run = 0; run < runs; ++run) {
        std::string d[2] = {scratch(base), scratch(base)};
        oursNewSaves(d[0], w, n, KLVFile::openSharedCreate);
        sqliteNewSaves(d[1], w, n, false);
        const FreshEditFigures fresh = freshEditRows(d[0], d[1], n, false);
        for (int users = 0; users < 2; ++users)
          table.add(kFreshEditNames[users], n, medium, fresh.rate[users][0], fresh.rate[users][1]);
        for (auto& dir : d) std::filesystem::remove_all(dir);
        RunContactBench(n, base, table, memory);
      }
    }
    table.print();
    memory.print();
    if (countOn) {
      RunFreshEditSyscallCounts(base, countOn);
      RunContactSyscallCounts(base, countOn, table);
    }
    return 0;
  }
  if (contactRowsOnly) {
    for (int n : sizes)
      for (int run = 0; run < runs; ++run) RunContactBench(n, base, table, memory);
    table.print();
    memory.print();
    if (countsAsked && countOn) RunContactSyscallCounts(base, countOn, table);
    return 0;
  }
  if (itemsOnly) {
    for (int n : sizes)
      for (int run = 0; run < runs; ++run) {
        std::string items = scratch(base);
        RunItemSearchBench(n, items, table, memory);
        std::filesystem::remove_all(items);
        RunContactBench(n, base, table, memory);
      }
    table.print();
    memory.print();
    if (countOn) RunItemSyscallCounts(base, countOn);
    if (countOn) RunContactSyscallCounts(base, countOn, table);
    return 0;
  }
  for (int n : sizes) {
    const Work w = makeWork(n);
    for (int run = 0; run < runs; ++run) {
      std::fprintf(stderr, "%d records, run %d of %d\n", n, run + 1, runs);
      std::string d[4] = {scratch(base), scratch(base), scratch(base), scratch(base)};
      Figures single, multi, liteX, liteN;
      runEngine(d[0], w, KLVFile::openCreate, Timing(single));
      runEngine(d[1], w, KLVFile::openSharedCreate, Timing(multi));
      runSqlite(d[2], w, true, Timing(liteX));
      runSqlite(d[3], w, false, Timing(liteN));
      const FreshEditFigures fresh = freshEditRows(d[1], d[3], n, false);
      for (auto& dir : d) std::filesystem::remove_all(dir);
      AddModeRows(single, liteX, multi, liteN, n, medium, {&table});
      table.add("multi / single user: look-ups (ours, SQLite)", n, medium, multi.rate[kLookups] / single.rate[kLookups],
                liteN.rate[kLookups] / liteX.rate[kLookups]);
      table.add("multi / single user: walk (ours, SQLite)", n, medium, multi.rate[kWalk] / single.rate[kWalk],
                liteN.rate[kWalk] / liteX.rate[kWalk]);
      for (int users = 0; users < 2; ++users)
        table.add(kFreshEditNames[users], n, medium, fresh.rate[users][0], fresh.rate[users][1]);

      const int each = std::min(n / 2, 2000);
      std::string p1 = scratch(base), p2 = scratch(base);
      table.add("two processes: new saves together", 2 * each, medium, twoProcesses(p1, w, each, false),
                twoProcesses(p2, w, each, true));
      std::filesystem::remove_all(p1);
      std::filesystem::remove_all(p2);
      if (tempMedium == "disk" && medium != "disk") {
        const int count = std::min(n, 300);
        std::string k1 = scratch(temp), k2 = scratch(temp);
        table.add("single user: new saves", count, tempMedium, oursNewSaves(k1, w, count), sqliteNewSaves(k2, w, count));
        std::filesystem::remove_all(k1);
        std::filesystem::remove_all(k2);
      }
      std::string items = scratch(base);
      RunItemSearchBench(n, items, table, memory);
      std::filesystem::remove_all(items);
      RunContactBench(n, base, table, memory);
    }
  }
  table.print();
  memory.print();
  if (countOn) {
    RunSyscallCounts(base, countOn, table);
    RunItemSyscallCounts(base, countOn);
    RunContactSyscallCounts(base, countOn, table);
  }
  if (tableOnly) return 0;
  for (int n : sizes) RunStartUpBench(n);
  RunReportBench(10000);
  RunCalendarBench(10000);
  return 0;
}
