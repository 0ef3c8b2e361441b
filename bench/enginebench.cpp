// Engine benchmark: saves (new and again), indexed look-ups by key, a full walk
// in index order and a scan that tests every record, for a contact-sized record
// of 15 fields with 3 indexes; the same work on SQLite (WAL, synchronous=NORMAL,
// one transaction per save, the same indexes) in the same process. Prints each
// figure and the ratio ours / SQLite (above 1: ours is faster).
// Then item searches over as many items (itembench.cpp).
// Run by hand: klvbench [records ...]   (default 10000 100000)
#include <sqlite3.h>
#include <strings.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>
#include "iapp.h"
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
  Contact(KLVRecDef* def, KLVDb* table) {
    db = table;
    if (def) setItemDefAndInitItem(def);
  }
  KLVString& text(int f) { return *static_cast<KLVString*>(fieldData(f)); }
  KLVInt& number(int f) { return *static_cast<KLVInt*>(fieldData(f)); }
  KLVRec* newEmptyRec() override { return new Contact(nullptr, db); }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new Contact(recDef, db); }
  KLVRec* makeRecordOfType(unsigned long, unsigned int) override { return new Contact(recDef, db); }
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
class CityScan : public Walk {
public:
  CityScan() : Walk(0) {}
  int compareToRec(KLVRec* rec, void*) override {
    return std::strchr(static_cast<Contact*>(rec)->text(8).c_str(), '7') ? RC_OK : RC_NO_MATCH;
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

struct Figures {
  double newSaves, resaves, lookups, walk, scan;   // per second
};

const int kResaves = 5000, kLookups = 20000;

Figures runEngine(const std::string& dir, int n, KLVFile::openModes mode) {
  Figures out{};
  auto* prototype = new Contact(nullptr, nullptr);
  std::unique_ptr<KLVRecDef> def(contactDef(prototype));
  // The index file names of this run's directory, alive as long as the table.
  const std::string names[3] = {dir + "/name.dbi", dir + "/zip.dbi", dir + "/type.dbi"};
  auto db = std::make_unique<KLVVDb>((dir + "/item.db").c_str(), mode);
  prototype->db = db.get();
  static const char* display[3] = {"Name", "Zip", "Type"};
  KLVIndexKeyFn fns[3] = {contactKey<0>, contactKey<1>, contactKey<2>};
  for (int i = 0; i < 3; ++i) {
    db->indexTags[i].fileName = names[i].c_str();
    db->indexTags[i].name = display[i];
    db->indexTags[i].entryLen = kEntryLen;
    db->indexTags[i].keyFn = fns[i];
  }
  db->numIndexes = 3;
  IndexControl(0, INDEXCMD_OPEN, db.get(), prototype, 0);

  auto fill = [&](Contact& c, const Person& p) {
    c.number(1).value = p.type;
    for (int f = 2; f <= 14; ++f) c.text(f) = p.f[f].c_str();
  };
  auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) {
    Contact c(def.get(), db.get());
    fill(c, person(i, 0));
    if (c.save() != RC_OK) std::abort();
  }
  out.newSaves = n / seconds(t0);

  std::mt19937 rng(7);
  t0 = Clock::now();
  for (int k = 0; k < kResaves; ++k) {
    int i = int(rng() % unsigned(n));
    std::unique_ptr<KLVRec> r(prototype->newRec(DBCMD_RECNUM, i + 1, nullptr, DBFLAG_KEEP_POSITION, nullptr, 0));
    auto* c = static_cast<Contact*>(r.get());
    fill(*c, person(i, k % 7 + 1));   // address grows or shrinks, the keys stay
    if (c->save() != RC_OK) std::abort();
  }
  out.resaves = kResaves / seconds(t0);

  t0 = Clock::now();
  for (int k = 0; k < kLookups; ++k) {
    int i = int(rng() % unsigned(n));
    Contact probe(def.get(), db.get());
    fill(probe, person(i, 0));
    INDEX_ENTRY_E key{};
    buildKey(0, &probe, key.entryBytes + 8);
    INDEX_ENTRY_E found{};
    int rc = IndexEntryControl(1, INDEXCMD_FIND, db.get(), &db->indexTags[0], nullptr, &key, &found, nullptr);
    // The probe's tie-breaker 0 sorts first: the find lands on the entry.
    if (rc != RC_BEFORE && rc != RC_FOUND) std::abort();
    std::unique_ptr<KLVRec> r(prototype->newRec(DBCMD_RECNUM, db->recNumAt(found.pointer()), nullptr,
                                                DBFLAG_KEEP_POSITION, nullptr, 0));
    if (!r || static_cast<Contact*>(r.get())->text(2).std() != person(i, 0).f[2]) std::abort();
  }
  out.lookups = kLookups / seconds(t0);

  auto walk = [&](KLVDbSearch& s) {
    int count = 0;
    for (KLVRec* r = prototype->newRec(DBCMD_FIRST, 0, nullptr, 0, &s, 0); r;
         r = prototype->newRec(DBCMD_NEXT, 0, r, DBFLAG_DELETE_PASSED, &s, 0))
      ++count;
    return count;
  };
  Walk byName(1);
  t0 = Clock::now();
  if (walk(byName) != n) std::abort();
  out.walk = n / seconds(t0);
  CityScan scan;
  t0 = Clock::now();
  walk(scan);
  out.scan = n / seconds(t0);

  db.reset();
  prototype = nullptr;
  return out;
}

void exec(sqlite3* db, const char* sql) {
  char* err = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "sqlite: %s\n", err);
    std::abort();
  }
}

Figures runSqlite(const std::string& dir, int n) {
  Figures out{};
  sqlite3* db = nullptr;
  sqlite3_open((dir + "/bench.sqlite").c_str(), &db);
  exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  std::string create = "CREATE TABLE c(id INTEGER PRIMARY KEY, type INT";
  for (int f = 2; f <= 14; ++f) create += ", f" + std::to_string(f) + " TEXT";
  create += ", flags INT)";
  exec(db, create.c_str());
  exec(db, "CREATE INDEX name ON c(f2 COLLATE NOCASE, f3 COLLATE NOCASE); CREATE INDEX zip ON c(f10 COLLATE NOCASE);"
           "CREATE INDEX type ON c(type)");
  std::string ins = "INSERT INTO c VALUES(?, ?";
  for (int f = 2; f <= 14; ++f) ins += ", ?";
  ins += ", 0)";
  std::string upd = "UPDATE c SET type=?";
  for (int f = 2; f <= 14; ++f) upd += ", f" + std::to_string(f) + "=?";
  upd += " WHERE id=?";
  sqlite3_stmt *insert, *update, *lookup, *walk, *scan;
  sqlite3_prepare_v2(db, ins.c_str(), -1, &insert, nullptr);
  sqlite3_prepare_v2(db, upd.c_str(), -1, &update, nullptr);
  sqlite3_prepare_v2(db, "SELECT * FROM c WHERE f2=? COLLATE NOCASE AND f3=? COLLATE NOCASE", -1, &lookup, nullptr);
  sqlite3_prepare_v2(db, "SELECT * FROM c ORDER BY f2 COLLATE NOCASE, f3 COLLATE NOCASE", -1, &walk, nullptr);
  sqlite3_prepare_v2(db, "SELECT * FROM c WHERE instr(f8, '7') > 0", -1, &scan, nullptr);
  auto bind = [](sqlite3_stmt* s, int first, const Person& p) {
    sqlite3_bind_int(s, first, p.type);
    for (int f = 2; f <= 14; ++f) sqlite3_bind_text(s, first + f - 1, p.f[f].c_str(), -1, SQLITE_TRANSIENT);
  };
  // Reads every column of a row, as the engine unpacks every field.
  auto readRow = [](sqlite3_stmt* s) {
    size_t bytes = 0;
    for (int c = 0; c < sqlite3_column_count(s); ++c) bytes += std::strlen(reinterpret_cast<const char*>(
                                                                   sqlite3_column_text(s, c) ? sqlite3_column_text(s, c)
                                                                                             : (const unsigned char*)""));
    return bytes;
  };

  auto t0 = Clock::now();
  for (int i = 0; i < n; ++i) {
    sqlite3_bind_int(insert, 1, i + 1);
    bind(insert, 2, person(i, 0));
    if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
    sqlite3_reset(insert);
  }
  out.newSaves = n / seconds(t0);
  std::mt19937 rng(7);
  t0 = Clock::now();
  for (int k = 0; k < kResaves; ++k) {
    int i = int(rng() % unsigned(n));
    bind(update, 1, person(i, k % 7 + 1));
    sqlite3_bind_int(update, 15, i + 1);
    if (sqlite3_step(update) != SQLITE_DONE) std::abort();
    sqlite3_reset(update);
  }
  out.resaves = kResaves / seconds(t0);
  t0 = Clock::now();
  for (int k = 0; k < kLookups; ++k) {
    int i = int(rng() % unsigned(n));
    Person p = person(i, 0);
    sqlite3_bind_text(lookup, 1, p.f[2].c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(lookup, 2, p.f[3].c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(lookup) != SQLITE_ROW) std::abort();
    readRow(lookup);
    sqlite3_reset(lookup);
  }
  out.lookups = kLookups / seconds(t0);
  t0 = Clock::now();
  int rows = 0;
  while (sqlite3_step(walk) == SQLITE_ROW) readRow(walk), ++rows;
  if (rows != n) std::abort();
  out.walk = n / seconds(t0);
  t0 = Clock::now();
  while (sqlite3_step(scan) == SQLITE_ROW) readRow(scan);
  out.scan = n / seconds(t0);
  for (auto* s : {insert, update, lookup, walk, scan}) sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

std::string scratch() {
  std::string t = (std::filesystem::temp_directory_path() / "klvbench-XXXXXX").string();
  return mkdtemp(t.data()) ? t : std::string();
}

void print(const char* what, double ours, double theirs) {
  std::printf("  %-28s %12.0f /s %12.0f /s   ours/SQLite %5.2f\n", what, ours, theirs, ours / theirs);
}

}  // namespace

void RunItemSearchBench(int n);
void RunReportBench(int n);

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  IApplication::initialize(argc, argv);
  std::vector<int> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::atoi(argv[i]));
  if (sizes.empty()) sizes = {10000, 100000};
  for (int n : sizes) {
    std::string d1 = scratch(), d2 = scratch(), d3 = scratch();
    Figures single = runEngine(d1, n, KLVFile::openCreate);
    Figures multi = runEngine(d2, n, KLVFile::openSharedCreate);
    Figures lite = runSqlite(d3, n);
    for (auto& d : {d1, d2, d3}) std::filesystem::remove_all(d);
    std::printf("%d records (15 fields, 3 indexes)%45s\n", n, "ours        SQLite");
    const std::pair<const char*, const Figures*> modes[] = {{"single user (exclusive files)", &single},
                                                             {"multi-user (shared files, locks)", &multi}};
    for (const auto& [title, f] : modes) {
      std::printf(" %s:\n", title);
      print("new saves", f->newSaves, lite.newSaves);
      print("saves again", f->resaves, lite.resaves);
      print("look-ups by key", f->lookups, lite.lookups);
      print("walk in index order", f->walk, lite.walk);
      print("scan testing every record", f->scan, lite.scan);
    }
    std::printf(" multi-user / single-user: new saves %.2f, saves again %.2f, look-ups %.2f\n",
                multi.newSaves / single.newSaves, multi.resaves / single.resaves, multi.lookups / single.lookups);
    RunItemSearchBench(n);
  }
  RunReportBench(10000);
  return 0;
}
