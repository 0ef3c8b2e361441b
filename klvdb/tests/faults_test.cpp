// Faults in the save road: a disk that fills up (writes that stop short), a
// process that ends in the middle of a save, index and data files that are
// empty, cut or damaged. Afterwards every index holds exactly the entries of
// the stored records, and nothing a save reported as done is lost.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include "db2test.h"
#include "klvjournal.h"
#include "klvprog.h"

using namespace Db2Test;
using IndexTest::FastDir;
using IndexTest::Key;
using IndexTest::readAll;
using RecTest::VarRec;

namespace {

constexpr unsigned int kEntryLen = 200;   // 20 entries a block: splits and merges come soon
const char* const kWriteFailed = "Unable to write to the file";

// The note that the save of the killed process pid left in directory, when one
// holds a save (its record part begun), else empty.
std::vector<unsigned char> KilledSavesNote(const std::string& directory, long pid) {
  const std::string prefix = "save." + std::to_string(pid) + ".";
  std::vector<unsigned char> note;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    if (entry.path().filename().string().rfind(prefix, 0) != 0) continue;
    std::vector<unsigned char> bytes = readAll(entry.path().string());
    if (bytes.size() >= 516 && bytes[4] != 0) note = std::move(bytes);
  }
  return note;
}

// Two indexes: the number field and the small field (many equal keys).
std::unique_ptr<Table> openTable(const std::string& directory, KLVFile::openModes mode = KLVFile::openCreate) {
  auto t = std::make_unique<Table>(directory, 2, mode);
  t->db->indexTags[1].keyFn = smallKey;
  t->db->indexTags[1].name = "Small";
  for (int i = 0; i < 2; ++i) t->db->indexTags[i].entryLen = kEntryLen;
  t->open();
  return t;
}

// The keys index i must hold: those of the stored records not marked deleted.
std::set<Key> expectedKeys(Table& t, int i) {
  std::set<Key> keys;
  for (unsigned long n = 1; n <= t.db->numRecs(); ++n) {
    auto rec = t.get(n, 0);
    if (!rec) continue;
    uint32_t key = static_cast<uint32_t>(i == 0 ? rec->number().value : rec->small().value);
    keys.insert({key, Table::slot(n)});
  }
  return keys;
}

// Every index a whole tree holding exactly the stored records' keys. Records
// saved as deleted may keep their entries until the index is rebuilt.
std::string indexProblems(Table& t) {
  std::string problems;
  for (int i = 0; i < 2; ++i) {
    std::set<Key> want = expectedKeys(t, i);
    for (const Key& k : t.keys(i)) {
      auto rec = t.get(t.db->recNumAt(k.pointer));
      if (rec && (rec->flags & RECFLAG_DELETED)) want.insert(k);
    }
    std::string p = IndexTest::checkTree(readAll(t.names[i]), kEntryLen, want);
    if (!p.empty()) problems += t.names[i] + ": " + p + "; ";
  }
  return problems;
}

int saveNew(Table& t, int32_t number, int32_t small, const std::string& text) {
  auto rec = t.make(number, text);
  rec->small().value = small;
  return rec->save();
}

size_t countShown(const std::string& start) {
  size_t n = 0;
  for (const std::string& text : shownTexts()) n += text.rfind(start, 0) == 0;
  return n;
}

// Runs fn in a forked child that writes lines to out: its exit code (-1 when
// it did not exit) and the lines. Saves run in children so that the test
// process itself holds no intent file that a child could inherit.
std::pair<int, std::string> inChild(const std::function<void(FILE*)>& fn) {
  int fds[2];
  if (pipe(fds) != 0) return std::make_pair(-1, std::string());
  pid_t pid = fork();
  if (pid == 0) {
    ::close(fds[0]);
    FILE* out = fdopen(fds[1], "w");
    fn(out);
    std::fclose(out);
    _exit(0);
  }
  ::close(fds[1]);
  std::string lines;
  char buffer[512];
  for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;) lines.append(buffer, size_t(n));
  ::close(fds[0]);
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return std::make_pair(-1, lines);
  return std::make_pair(WEXITSTATUS(status), lines);
}

// A record as a save left it: its number field, text and deleted mark.
struct Version {
  int32_t number;
  std::string text;
  bool deleted;
  bool operator==(const Version& o) const { return number == o.number && text == o.text && deleted == o.deleted; }
};

Version versionOf(VarRec& rec) { return {rec.number().value, rec.text().std(), (rec.flags & RECFLAG_DELETED) != 0}; }

// Saves rec in a child, with a line "B" before and "C" once it returned 0:
// record number, number field, text (no blanks) and deleted mark.
void reportedSave(FILE* out, VarRec& rec) {
  auto line = [&](char mark) {
    const Version v = versionOf(rec);
    std::fprintf(out, "%c %lu %d %s %d\n", mark, rec.recNum, v.number, v.text.c_str(), v.deleted ? 1 : 0);
    std::fflush(out);
  };
  line('B');
  if (rec.save() == RC_OK) line('C');
}

struct Reported {
  std::map<unsigned long, Version> committed;
  std::optional<Version> inFlight;   // begun, not returned; its number (0 new) in inFlightNum
  unsigned long inFlightNum = 0;
};

void readReport(const std::string& lines, Reported& r) {
  std::istringstream in(lines);
  char mark;
  unsigned long n;
  Version v;
  int deleted;
  r.inFlight.reset();
  while (in >> mark >> n >> v.number >> v.text >> deleted) {
    v.deleted = deleted != 0;
    if (mark == 'C') r.committed[n] = v, r.inFlight.reset();
    else r.inFlight = v, r.inFlightNum = n;
  }
}

// inChild, its lines read into r; the exit code.
int reportedChild(Reported& r, const std::function<void(FILE*)>& fn) {
  auto [status, lines] = inChild(fn);
  readReport(lines, r);
  return status;
}

// In a child, count records numbered from 0 with the texts prefix0, prefix1 ...,
// each reported into r; the exit code.
int saveBaseRecords(Reported& r, const std::string& directory, int count, const std::string& prefix) {
  return reportedChild(r, [&](FILE* out) {
    auto t = openTable(directory);
    for (int k = 0; k < count; ++k) {
      auto rec = t->make(k, prefix + std::to_string(k));
      reportedSave(out, *rec);
    }
  });
}

// The table's files as they are on disk now (not the intent notes).
std::map<std::string, std::vector<unsigned char>> snapshot(const std::string& directory) {
  std::map<std::string, std::vector<unsigned char>> files;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("save.", 0) != 0) files[name] = readAll(entry.path().string());
  }
  return files;
}

// A power cut: the files fall back to what the disk held at the snapshot but
// for the journal, which every save flushed; the system starts anew.
void powerCut(const std::string& directory, const std::map<std::string, std::vector<unsigned char>>& disk) {
  for (const auto& [name, bytes] : disk)
    if (name.size() < 4 || name.substr(name.size() - 4) != ".dbj") IndexTest::writeAll(directory + name, bytes);
  static int starts = 0;
  KLVJournalTesting::setBootId("a later start of the system, " + std::to_string(++starts));
}

class Faults : public ::testing::Test {
protected:
  void SetUp() override { ITesting::clearShownMessages(); }
  void TearDown() override {
    KLVFileTesting::failWritesAfter(-1);
    KLVFileTesting::crashAtWrite(0);
    KLVJournalTesting::setBootId("");
  }
};

// The table holds exactly the records of the saves that returned 0, each as its
// last such save left it.
void expectRecordsOfEverySaveThatReturned(Table& t, const Reported& report) {
  EXPECT_EQ(t.db->numRecs(), report.committed.size());
  for (const auto& [n, version] : report.committed) {
    auto stored = t.get(n);
    ASSERT_TRUE(stored) << "record " << n;
    EXPECT_TRUE(versionOf(*stored) == version) << "record " << n << ": " << stored->text().std();
  }
}

// Those records, and every index verifies clean.
void expectEverySaveThatReturned(Table& t, const Reported& report) {
  expectRecordsOfEverySaveThatReturned(t, report);
  EXPECT_EQ(indexProblems(t), "");
}

}  // namespace

// A disk that fills up in the middle of saves, at many points (inside headers,
// slots, bodies, index blocks and splits): a failed save leaves no record
// behind, the user hears of it once with its cause, and once there is room
// again every index verifies clean, in this process and after reopening.
TEST_F(Faults, AFullDiskLeavesEveryIndexRightOnceRoomIsBack) {
  for (long long room : {0LL, 3LL, 530LL, 1200LL, 4200LL, 9000LL, 13000LL, 26000LL, 60000LL}) {
    SCOPED_TRACE("room " + std::to_string(room));
    FastDir dir;
    auto t = openTable(dir.path);
    for (int k = 0; k < 60; ++k) ASSERT_EQ(saveNew(*t, (k * 37) % 101, k % 5, "r" + std::to_string(k)), RC_OK);
    ITesting::clearShownMessages();

    KLVFileTesting::failWritesAfter(room);
    int failed = 0;
    for (int k = 0; k < 24; ++k) {
      const unsigned long before = t->db->numRecs();
      int rc;
      if (k % 3 == 0) {
        // Saved again with other keys and a longer body (the body moves).
        auto rec = t->get(unsigned(k + 1));
        rec->number().value += 1000;
        rec->small().value = 7;
        rec->text() = (rec->text().std() + std::string(40, 'x')).c_str();
        rc = rec->save();
      } else {
        rc = saveNew(*t, 500 + k, k % 3, "new " + std::to_string(k));
        if (rc != RC_OK) {
          EXPECT_EQ(t->db->numRecs(), before) << "a failed save left a record";
        }
      }
      if (rc != RC_OK) {
        EXPECT_EQ(rc, RC_WRITE_FAILED);
        ++failed;
      }
    }
    KLVFileTesting::failWritesAfter(-1);
    if (failed) {
      EXPECT_EQ(countShown(kWriteFailed), 1u);
      EXPECT_NE(shownTexts().at(0).find("No space left on device"), std::string::npos) << shownTexts().at(0);
    }
    for (int k = 0; k < 30; ++k) ASSERT_EQ(saveNew(*t, 900 + (k * 7) % 30, k % 4, "after"), RC_OK);
    EXPECT_EQ(indexProblems(*t), "");

    t.reset();
    t = openTable(dir.path);
    EXPECT_EQ(indexProblems(*t), "");
  }
}

// An index that cannot follow a save: the save reports 0 (the record is there),
// the index is flagged and emptied, and the next user who opens it rebuilds it
// and says so. An index file of 0 bytes is rebuilt the same way.
TEST_F(Faults, AnIndexThatCouldNotBeUpdatedIsRebuiltWhenOpened) {
  FastDir dir;
  {
    auto t = openTable(dir.path, KLVFile::openSharedCreate);
    for (int k = 0; k < 30; ++k) ASSERT_EQ(saveNew(*t, k, k % 3, "r"), RC_OK);
    // Room for the journal's block (body and slot with their file names), the
    // body and the slot, not for the index blocks. The save's note and the
    // journal's header are stored in memory mapped onto their files: no writes.
    const long long journal = 24 + (11 + 8 + 40) + (11 + 7 + 13);
    KLVFileTesting::failWritesAfter(journal + 40 + 13);
    EXPECT_EQ(saveNew(*t, 77, 1, "r"), RC_OK);
    KLVFileTesting::failWritesAfter(-1);
    EXPECT_EQ(t->db->numRecs(), 31u);
    EXPECT_NE(t->db->indexTags[0].flags & INDEX_FLAG_REBUILD, 0u);
    EXPECT_EQ(readAll(t->names[0]).size(), 0u);

    ITesting::clearShownMessages();
    auto other = openTable(dir.path, KLVFile::openSharedCreate);   // another user opening the table
    EXPECT_EQ(indexProblems(*other), "");
    EXPECT_EQ(countShown("The index 'Number 1' was damaged or incomplete and has been rebuilt."), 1u)
        << ::testing::PrintToString(shownTexts());
  }
  IndexTest::writeAll(dir.path + "n2.dbi", {});
  ITesting::clearShownMessages();
  auto t = openTable(dir.path);
  EXPECT_EQ(indexProblems(*t), "");
  EXPECT_EQ(countShown("The index 'Small' was damaged"), 1u);
}

// An open looks for the notes of gone users' saves while the table's count of
// saves under way is up: after a save killed with its note written, the next
// user's open rebuilds every index. Once a save has repaired the table and the
// count is down again, the open reads no note file of the directory (a note
// planted there leaves the indexes alone): the count says no save can have
// left one.
TEST_F(Faults, AnOpenReadsGoneUsersNotesOnlyWhileTheCountOfSavesIsUp) {
  FastDir dir;
  const auto shared = KLVFile::openSharedCreate;
  ASSERT_EQ(inChild([&](FILE*) {
              auto t = openTable(dir.path, shared);
              for (int k = 0; k < 20; ++k) saveNew(*t, k, k % 3, "base");
            }).first,
            0);
  std::vector<unsigned char> note;
  for (long at = 1; note.empty() && at < 40; ++at) {
    auto [status, lines] = inChild([&](FILE* out) {
      auto t = openTable(dir.path, shared);
      std::fprintf(out, "%d\n", int(::getpid()));
      std::fflush(out);
      KLVFileTesting::crashAtWrite(at);
      saveNew(*t, 500, 1, "cut short");
    });
    ASSERT_EQ(status, KLVFileTesting::kCrashExitCode) << "write " << at;
    note = KilledSavesNote(dir.path, std::stol(lines));
  }
  ASSERT_FALSE(note.empty()) << "no killed save left its note";

  const std::string rebuilt = "The index ";
  {
    SCOPED_TRACE("the count of saves is up");
    ITesting::clearShownMessages();
    auto t = openTable(dir.path, shared);
    EXPECT_EQ(countShown(rebuilt), 2u) << ::testing::PrintToString(shownTexts());
    EXPECT_EQ(indexProblems(*t), "");
  }
  // A save repairs the table, takes the notes away and brings the count down.
  ASSERT_EQ(inChild([&](FILE*) { saveNew(*openTable(dir.path, shared), 600, 2, "after"); }).first, 0);
  const std::string planted = dir.path + "save.999999.1.1.dbt";
  IndexTest::writeAll(planted, note);
  {
    SCOPED_TRACE("the count of saves is down");
    ITesting::clearShownMessages();
    auto t = openTable(dir.path, shared);
    EXPECT_EQ(countShown(rebuilt), 0u) << ::testing::PrintToString(shownTexts());
    EXPECT_EQ(indexProblems(*t), "");
    EXPECT_EQ(readAll(planted), note) << "the note was not read, nor taken";
  }
}

// A killed save's note is the record its save noted and nothing else, also
// where the thread's note file held a longer one before (a save of a table
// of a longer name in the same directory): the table's number and name, then
// zeros, as a gone user's save is recognised by them.
TEST_F(Faults, AKilledSavesNoteHoldsItsOwnRecordAlone) {
  FastDir dir;
  const auto shared = KLVFile::openSharedCreate;
  const std::string longer = "a-table-of-a-much-longer-name", shorter = "b";
  std::vector<unsigned char> note;
  for (long at = 1; note.empty() && at < 40; ++at) {
    auto [status, lines] = inChild([&](FILE* out) {
      Table first(dir.path, 1, shared, numberKey, longer);
      first.open();
      for (int k = 0; k < 3; ++k) first.make(k, "long")->save();
      Table second(dir.path, 1, shared, numberKey, shorter);
      second.open();
      second.make(7, "short")->save();
      std::fprintf(out, "%d\n", int(::getpid()));
      std::fflush(out);
      KLVFileTesting::crashAtWrite(at);
      second.make(8, "cut short")->save();
    });
    ASSERT_EQ(status, KLVFileTesting::kCrashExitCode) << "write " << at;
    note = KilledSavesNote(dir.path, std::stol(lines));
  }
  ASSERT_GE(note.size(), 516u) << "no killed save left its note";
  std::vector<unsigned char> expected(516, 0);
  expected[0] = 2;   // the number the appended record takes
  const std::string name = std::filesystem::canonical(dir.path).string() + "/" + shorter + ".db";
  std::copy(name.begin(), name.end(), expected.begin() + 4);
  EXPECT_EQ(std::vector<unsigned char>(note.begin(), note.begin() + 516), expected);
  for (size_t at = 516; at < note.size(); ++at) ASSERT_EQ(note[at], 0) << "byte " << at << " of a deeper note";
}

// A save process ended at every write of a run of saves (new records that split
// blocks, keys changed, a record deleted), with none or some of the bytes of
// that write on disk. The next user to open the table repairs what the gone
// save left: every index is then exact, and every save that had reported 0 is
// in the table.
TEST_F(Faults, SavesEndedAtAnyWriteLeaveNothingWrongForTheNextUser) {
  FastDir dir;
  ASSERT_EQ(inChild([&](FILE*) {
              auto t = openTable(dir.path);
              for (int k = 0; k < 35; ++k) saveNew(*t, (k * 13) % 50, k % 4, "base");
            }).first,
            0);

  // Each save is reported before it starts ("B") and once it has returned 0
  // ("C"), with the record's number, its number field and its deleted mark.
  struct State {
    int32_t number;
    bool deleted;
    bool operator==(const State& o) const { return number == o.number && deleted == o.deleted; }
  };
  std::map<unsigned long, State> committed;
  int kills = 0, round = 0;
  for (unsigned long partial : {0UL, 100UL}) {
    for (long at = 1;; ++at, ++round) {
      // Partial writes at every other write keep the test within seconds.
      if (partial && at % 2 == 0) continue;
      auto [status, lines] = inChild([&](FILE* out) {
        auto t = openTable(dir.path);
        KLVFileTesting::crashAtWrite(at, partial);
        auto save = [&](VarRec& rec) {
          std::fprintf(out, "B %lu %d %d\n", rec.recNum, rec.number().value, (rec.flags & RECFLAG_DELETED) ? 1 : 0);
          std::fflush(out);
          if (rec.save() != RC_OK) return;
          std::fprintf(out, "C %lu %d %d\n", rec.recNum, rec.number().value, (rec.flags & RECFLAG_DELETED) ? 1 : 0);
          std::fflush(out);
        };
        auto added = t->make(1000 + round, "new");
        added->small().value = round % 3;
        save(*added);
        auto changed = t->get(unsigned(2 + round % 30));
        changed->number().value += 100;
        changed->text() = "changed";
        save(*changed);
        auto gone = t->get(unsigned(5 + round % 25));
        gone->flags |= RECFLAG_DELETED;
        save(*gone);
      });
      const bool crashed = status == KLVFileTesting::kCrashExitCode;
      ASSERT_TRUE(crashed || status == 0) << status;

      auto t = openTable(dir.path);
      ASSERT_EQ(indexProblems(*t), "") << "write " << at << ", partial " << partial;
      std::istringstream in(lines);
      std::string mark;
      unsigned long rec = 0, inFlight = 0;
      State state{};
      int deleted = 0;
      std::optional<State> wanted;
      while (in >> mark >> rec >> state.number >> deleted) {
        state.deleted = deleted != 0;
        if (mark == "C") committed[rec] = state, inFlight = 0;
        else inFlight = rec, wanted = state;
      }
      for (const auto& [n, before] : committed) {
        auto stored = t->get(n);
        ASSERT_TRUE(stored) << "record " << n << " lost after write " << at;
        State now{stored->number().value, (stored->flags & RECFLAG_DELETED) != 0};
        // The save that was under way may have got as far as its slot.
        if (n == inFlight && wanted && now == *wanted) {
          committed[n] = now;
          continue;
        }
        EXPECT_TRUE(now == before) << "record " << n << " after write " << at << ": " << now.number;
      }
      if (!crashed) break;
      ++kills;
    }
  }
  EXPECT_GT(kills, 100);
  // The repair leaves no intent of the gone processes behind once a save ran.
  ASSERT_EQ(inChild([&](FILE*) {
              auto t = openTable(dir.path);
              saveNew(*t, 1, 1, "last");
              // Ended with its table open: the close would let its file go.
              (void)t.release();
            }).first,
            0);
  // (The last child's own file stays: it ended without its table's close or
  // its thread's clean-up. Its note was taken back: every record of 516 bytes
  // has an empty name.)
  int intentFiles = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    if (entry.path().filename().string().rfind("save.", 0) == 0) {
      ++intentFiles;
      const std::vector<unsigned char> notes = readAll(entry.path().string());
      EXPECT_EQ(notes.size() % 516, 0u);
      for (size_t at = 0; at + 516 <= notes.size(); at += 516) EXPECT_EQ(notes[at + 4], 0u) << "note " << at / 516;
    }
  EXPECT_EQ(intentFiles, 1);
}

// Verify finds entries listed twice, out of order, or not matching their record
// besides the missing ones.
TEST_F(Faults, VerifyFindsDuplicatedOutOfOrderAndStaleEntries) {
  FastDir dir;
  auto t = openTable(dir.path);
  for (int k = 0; k < 5; ++k) ASSERT_EQ(saveNew(*t, 10 * (k + 1), 0, "r"), RC_OK);
  // One leaf: the entries of records 1 to 5 of the number index. The second is
  // copied over the third, then the last two are swapped: 1 2 2 5 4.
  std::vector<unsigned char> file = readAll(t->names[0]);
  unsigned char* e = file.data() + 16 + INDEX_ENTRIES_START;
  std::memcpy(e + 2 * kEntryLen, e + 1 * kEntryLen, kEntryLen);
  std::vector<unsigned char> last(e + 4 * kEntryLen, e + 5 * kEntryLen);
  std::memcpy(e + 4 * kEntryLen, e + 3 * kEntryLen, kEntryLen);
  std::memcpy(e + 3 * kEntryLen, last.data(), kEntryLen);
  IndexTest::writeAll(t->names[0], file);
  ITesting::clearShownMessages();
  ITesting::setMessageResponder([](const ITesting::ShownMessage&) { return IMessageBox::yes; });
  EXPECT_EQ(IndexControl(0, INDEXCMD_VERIFY, t->db.get(), t->prototype, 0), RC_OK);
  ITesting::setMessageResponder(ITesting::answerDefault);
  std::vector<std::string> shown = shownTexts();
  auto has = [&](const std::string& text) { return std::find(shown.begin(), shown.end(), text) != shown.end(); };
  EXPECT_TRUE(has("Index Error:  Entry not found for record #3 in index 'Number 1'.  Run Diagnostics at the highest "
                  "level to fix.  Continue?"));
  EXPECT_TRUE(has("Index Error:  The entry of record #2 is listed more than once in index 'Number 1'.  Run "
                  "Diagnostics at the highest level to fix.  Continue?"))
      << ::testing::PrintToString(shown);
  EXPECT_TRUE(has("Index Error:  The entry of record #4 is out of order in index 'Number 1'.  Run Diagnostics at "
                  "the highest level to fix.  Continue?"));

  // A record changed behind the index's back: its old entry no longer matches.
  auto rec = t->get(1);
  rec->number().value = 99;
  ASSERT_EQ(RecTest::store(*rec, rec.get()), RC_OK);
  ITesting::clearShownMessages();
  ITesting::setMessageResponder([](const ITesting::ShownMessage&) { return IMessageBox::yes; });
  IndexControl(0, INDEXCMD_VERIFY, t->db.get(), t->prototype, 0);
  ITesting::setMessageResponder(ITesting::answerDefault);
  shown = shownTexts();
  EXPECT_TRUE(has("Index Error:  The entry of record #1 in index 'Number 1' does not match the record.  Run "
                  "Diagnostics at the highest level to fix.  Continue?"))
      << ::testing::PrintToString(shown);
}

// A data or body file shorter than its header: an empty one gets its header
// (nothing was stored in it), a cut one is refused with a message; no slot or
// body is ever placed inside the header.
TEST_F(Faults, DataFilesShorterThanTheirHeaderAreNeverWrittenOver) {
  FastDir dir;
  IndexTest::writeAll(dir.path + "item.db", {});
  IndexTest::writeAll(dir.path + "item.dbv", {});
  {
    auto t = openTable(dir.path);
    ASSERT_EQ(saveNew(*t, 5, 1, "first"), RC_OK);
    auto rec = t->get(1);
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->number().value, 5);
  }
  EXPECT_EQ(readAll(dir.path + "item.db").size(), 4u + 13u);
  EXPECT_EQ(readAll(dir.path + "item.db")[0], 1);
  EXPECT_EQ(readAll(dir.path + "item.dbv")[0], 1);

  for (const char* cut : {"item.db", "item.dbv"}) {
    FastDir other;
    IndexTest::writeAll(other.path + "item.db", {1, 0, 0, 0});
    IndexTest::writeAll(other.path + "item.dbv", {1, 0, 0, 0});
    IndexTest::writeAll(other.path + cut, {1, 0});
    ITesting::clearShownMessages();
    auto t = openTable(other.path);
    EXPECT_EQ(countShown("The data file '" + other.path + cut + "' is damaged: it is shorter than its header."), 1u)
        << ::testing::PrintToString(shownTexts());
    EXPECT_NE(saveNew(*t, 5, 1, "refused"), RC_OK);
    EXPECT_EQ(readAll(other.path + cut).size(), 2u) << cut;
  }
}

// Saves cut short at every write (a body rewritten in place, a body that moves,
// a new record), with none or some bytes of that write on disk: the next user
// to open the table finds each record whole as it was before the save or as the
// save made it, never the new body under the old slot or the reverse; every
// index is exact.
TEST_F(Faults, ASaveCutShortLeavesEachRecordWholeOldOrNew) {
  FastDir dir;
  Reported report;
  ASSERT_EQ(saveBaseRecords(report, dir.path, 6, "base-record-"), 0);
  int kills = 0;
  for (unsigned long partial : {0UL, 9UL}) {
    for (long at = 1;; ++at) {
      auto [status, lines] = inChild([&](FILE* out) {
        auto t = openTable(dir.path);
        KLVFileTesting::crashAtWrite(at, partial);
        auto shorter = t->get(2);
        shorter->number().value += 10;
        shorter->text() = ("s" + std::to_string(at)).c_str();
        reportedSave(out, *shorter);
        auto longer = t->get(3);
        longer->number().value += 10;
        longer->text() = (longer->text().std() + "-longer-" + std::to_string(at)).c_str();
        reportedSave(out, *longer);
        auto added = t->make(100 + int(at), "added-" + std::to_string(at));
        reportedSave(out, *added);
      });
      ASSERT_TRUE(status == 0 || status == KLVFileTesting::kCrashExitCode) << status;
      readReport(lines, report);

      auto t = openTable(dir.path);
      ASSERT_EQ(indexProblems(*t), "") << "write " << at << ", partial " << partial;
      for (unsigned long n = 1; n <= t->db->numRecs(); ++n) {
        auto stored = t->get(n);
        ASSERT_TRUE(stored) << "record " << n << " unreadable after write " << at;
        const Version now = versionOf(*stored);
        const bool wanted = report.inFlight && (report.inFlightNum == n || report.inFlightNum == 0) &&
                            now == *report.inFlight;
        if (wanted) {
          report.committed[n] = now;
          continue;
        }
        auto before = report.committed.find(n);
        ASSERT_NE(before, report.committed.end()) << "record " << n << " of no save after write " << at;
        EXPECT_TRUE(now == before->second) << "record " << n << " after write " << at << ", partial " << partial
                                           << ": " << now.number << " " << now.text;
      }
      if (status == 0) break;
      ++kills;
    }
  }
  EXPECT_GT(kills, 20);
}

// A power cut after saves that returned: none of their writes reached the data
// and index files, but the journal has them all; the next start repairs every
// record from it and rebuilds the indexes.
TEST_F(Faults, APowerCutLosesNoSaveThatReturned) {
  FastDir dir;
  Reported report;
  ASSERT_EQ(reportedChild(report, [&](FILE* out) {
              auto t = openTable(dir.path);
              for (int k = 0; k < 30; ++k) {
                auto rec = t->make((k * 7) % 40, "base-" + std::to_string(k));
                rec->small().value = k % 3;
                reportedSave(out, *rec);
              }
            }),
            0);
  const auto disk = snapshot(dir.path);
  auto [status, lines] = inChild([&](FILE* out) {
    auto t = openTable(dir.path);
    for (int k = 0; k < 40; ++k) {
      auto rec = k % 4 == 3 ? t->make(200 + k, "new-" + std::to_string(k)) : t->get(unsigned(1 + (k * 11) % 30));
      rec->number().value += 50;
      rec->text() = (rec->text().std() + "-" + std::to_string(k)).c_str();
      if (k % 9 == 4) rec->flags |= RECFLAG_DELETED;
      reportedSave(out, *rec);
    }
    t.release();   // ended as by the power cut: nothing flushed at the close
  });
  ASSERT_EQ(status, 0);
  readReport(lines, report);
  ASSERT_FALSE(report.inFlight);

  powerCut(dir.path, disk);
  auto t = openTable(dir.path);
  expectEverySaveThatReturned(*t, report);
}

// A user alone whose journal started a new generation, so that each save's
// block and its made mark land where the file was written before (into the
// journal's mapping, with no write call), then a power cut: the repair from
// the journal brings every save back.
TEST_F(Faults, APowerCutLosesNoSaveOfAUserAloneInARoomOfTheJournalWrittenBefore) {
  FastDir dir;
  Reported report;
  const std::string journal = dir.path + "item.dbj";
  auto generation = [&] {
    const std::vector<unsigned char> bytes = readAll(journal);
    return bytes.size() < 64 ? 0u : IndexGet32(bytes.data() + 8);
  };
  // Long texts fill the journal soon; closed, it is emptied and keeps its length.
  ASSERT_EQ(reportedChild(report, [&](FILE* out) {
              auto t = openTable(dir.path);
              for (int k = 0; generation() < 2; ++k)
                reportedSave(out, *t->make(k % 40, std::string(2000, char('a' + k % 26))));
            }),
            0);
  const auto disk = snapshot(dir.path);
  const size_t room = readAll(journal).size();
  ASSERT_GT(room, 100000u);
  auto [status, lines] = inChild([&](FILE* out) {
    auto t = openTable(dir.path);
    for (int k = 0; k < 30; ++k) {
      auto rec = k % 3 == 2 ? t->make(100 + k, "new-" + std::to_string(k)) : t->get(unsigned(1 + (k * 7) % 40));
      rec->number().value += 10;
      rec->text() = ("again-" + std::to_string(k)).c_str();
      reportedSave(out, *rec);
    }
    t.release();   // ended as by the power cut: nothing flushed at the close
  });
  ASSERT_EQ(status, 0);
  readReport(lines, report);
  ASSERT_FALSE(report.inFlight);
  const std::vector<unsigned char> written = readAll(journal);
  ASSERT_EQ(written.size(), room) << "the blocks were not put into the journal's room";
  ASSERT_GT(IndexGet32(written.data() + 12), 64u + 30u * 24u) << "the saves' blocks are not in the journal";

  powerCut(dir.path, disk);
  auto t = openTable(dir.path);
  expectRecordsOfEverySaveThatReturned(*t, report);
}

// Two users of one table saving in turn, each with the journal's header in a
// mapping of its own and pages of the journal kept, then a power cut: each
// save's block was put after the other user's last one, so the repair from the
// journal brings every save back.
TEST_F(Faults, APowerCutLosesNoSaveOfTwoUsersTakingTurns) {
  FastDir dir;
  Reported report;
  ASSERT_EQ(reportedChild(report, [&](FILE* out) {
              auto t = openTable(dir.path, KLVFile::openSharedCreate);
              for (int k = 0; k < 20; ++k) reportedSave(out, *t->make(k, "base-" + std::to_string(k)));
            }),
            0);
  const auto disk = snapshot(dir.path);
  ASSERT_EQ(reportedChild(report, [&](FILE* out) {
              std::unique_ptr<Table> users[2] = {openTable(dir.path, KLVFile::openSharedCreate),
                                                 openTable(dir.path, KLVFile::openSharedCreate)};
              for (int k = 0; k < 30; ++k) {
                Table& t = *users[k % 2];
                auto rec = k % 3 == 2 ? t.make(100 + k, "new-" + std::to_string(k)) : t.get(unsigned(1 + k % 20));
                rec->number().value += 40;
                rec->text() = ("user" + std::to_string(k % 2) + "-" + std::to_string(k)).c_str();
                reportedSave(out, *rec);
              }
              for (auto& t : users) t.release();   // ended as by the power cut: nothing flushed at the close
            }),
            0);
  ASSERT_FALSE(report.inFlight);

  powerCut(dir.path, disk);
  auto t = openTable(dir.path, KLVFile::openSharedCreate);
  expectEverySaveThatReturned(*t, report);
}

// A disk that fills up at many points of a run of saves, then a power cut: the
// saves that reported a failure do not come back from the journal, those that
// returned 0 do.
TEST_F(Faults, SavesThatFailedOnAFullDiskDoNotComeBackAfterAPowerCut) {
  for (long long room : {0LL, 560LL, 640LL, 700LL, 740LL, 780LL, 820LL, 1400LL, 2100LL, 5200LL}) {
    SCOPED_TRACE("room " + std::to_string(room));
    FastDir dir;
    Reported report;
    ASSERT_EQ(saveBaseRecords(report, dir.path, 8, "base-"), 0);
    const auto disk = snapshot(dir.path);
    auto [status, lines] = inChild([&](FILE* out) {
      auto t = openTable(dir.path);
      KLVFileTesting::failWritesAfter(room);
      for (int k = 0; k < 4; ++k) {
        auto rec = k % 2 ? t->make(300 + k, "new-" + std::to_string(k)) : t->get(unsigned(2 + k));
        rec->text() = ("changed-on-a-full-disk-" + std::to_string(k)).c_str();
        reportedSave(out, *rec);
      }
      KLVFileTesting::failWritesAfter(-1);
      auto last = t->get(1);
      last->text() = "after-room-came-back";
      reportedSave(out, *last);
      t.release();
    });
    ASSERT_EQ(status, 0);
    readReport(lines, report);

    powerCut(dir.path, disk);
    auto t = openTable(dir.path);
    expectEverySaveThatReturned(*t, report);
  }
}
