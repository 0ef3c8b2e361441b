// Save intents and the repair of the indexes that a gone user's save may have
// left half-written.
#include "klvintent.h"
#include "klvfirstpage.h"
#include <dirent.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>
#include "klvbulkwrites.h"
#include "klvindexctl.h"
#include "klvjournal.h"
#include "klvpertable.h"
#include "klvprog.h"
#include "klvvdb.h"

namespace {

constexpr size_t kRecordSize = 516;
constexpr size_t kNameSize = kRecordSize - 4;
constexpr const char* kPrefix = "save.";
constexpr const char* kSuffix = ".dbt";

// The absolute name of a table's data file, and its directory.
const std::string& AbsoluteName(KLVDb* db) { return db->absoluteFileName(); }

std::string_view DirectoryPart(std::string_view path) {
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string DirectoryOf(const std::string& path) { return std::string(DirectoryPart(path)); }

// n in decimal after text, as std::to_string writes it. The note's name is
// made without the library's table of digit pairs: a fresh process's first
// save would touch its page for that alone.
void AppendDecimal(std::string& text, long long n) {
  char digits[24];
  size_t at = sizeof digits;
  unsigned long long rest = n < 0 ? 0ULL - static_cast<unsigned long long>(n) : static_cast<unsigned long long>(n);
  do {
    digits[--at] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (n < 0) digits[--at] = '-';
  text.append(digits + at, sizeof digits - at);
}

// A note's record into out (kRecordSize bytes): the number, then the table's
// name, zero-ended.
void PutRecord(char* out, unsigned long recNum, const std::string& table) {
  std::memset(out, 0, kRecordSize);
  IndexPut32(reinterpret_cast<unsigned char*>(out), static_cast<uint32_t>(recNum));
  std::memcpy(out + 4, table.data(), std::min(table.size(), kNameSize - 1));
}

// One thread's intent file in one directory. Made on the thread's first save
// there and erased when no table there noted in is open any more, or when the
// thread ends; a file left behind is a gone user's.
//
// On a local file system the file's first page is also mapped into memory: a
// record written once through the file (which gives it its room on disk) is
// from then on noted and taken back by a store into the mapping, not a write.
// Other users read those bytes from the system's cache like written ones, and
// they stay when the process ends; the disk sees the same bytes either way.
struct IntentFile {
  KLVFile file;
  unsigned int depth = 0;
  unsigned char* map = nullptr;
  size_t mapped = 0;    // bytes of the mapping
  size_t written = 0;   // bytes of records written through the file
  const std::atomic<bool>* cut = nullptr;
  bool cutSeen = false;
  // A child made by fork takes its parent's thread's files with the thread's
  // state: letting go of them there erases none of the parent's.
  pid_t maker;

  explicit IntentFile(pid_t process) : maker(process) {}

  // For the records of the first depths: how many of their first bytes the
  // file may hold other than zero (kRecordSize: not known). A note or a take
  // back stored into the mapping stores only those and the note's own, which
  // leaves the record as a store of it whole would.
  static constexpr unsigned int kKnownDepths = 4;
  size_t inUse[kKnownDepths] = {kRecordSize, kRecordSize, kRecordSize, kRecordSize};

  // local: the file's directory is known to lie on a local file system.
  void mapFirstPage(bool local) {
    map = local ? MapLocalFirstPage(file.handle, mapped) : MapFirstPage(file.handle, mapped);
    cut = KLVMappingCutFlag(map);
  }
  bool storesMapped(size_t at) const { return map && !cutSeen && at + kRecordSize <= std::min(written, mapped); }
  // After a store into the mapping: false when another program cut the file
  // short (written through the file from now on).
  bool storedWhole() {
    if (!KLVMappingCut(cut)) return true;
    KLVMappingCutTold(map, file.name.std());
    cutSeen = true;
    return false;
  }
  // The record whole (used: its bytes from there on are zeros).
  int put(size_t at, const char* record, size_t used = kRecordSize) {
    const unsigned int depth = static_cast<unsigned int>(at / kRecordSize);
    size_t* known = depth < kKnownDepths ? &inUse[depth] : nullptr;
    if (storesMapped(at)) {
      std::memcpy(map + at, record, kRecordSize);
      if (storedWhole()) {
        if (known) *known = used;
        return RC_OK;
      }
    }
    const int rc = file.writeBlock(at, kRecordSize, record);
    if (rc == RC_OK) written = std::max(written, at + kRecordSize);
    if (known) *known = rc == RC_OK ? used : kRecordSize;
    return rc;
  }
  // A note's record at depth (PutRecord).
  int note(unsigned int depth, unsigned long recNum, const std::string& table) {
    const size_t at = depth * kRecordSize;
    const size_t name = std::min(table.size(), kNameSize - 1), used = 4 + name;
    if (depth < kKnownDepths && storesMapped(at)) {
      unsigned char* p = map + at;
      IndexPut32(p, static_cast<uint32_t>(recNum));
      std::memcpy(p + 4, table.data(), name);
      if (inUse[depth] > used) std::memset(p + used, 0, inUse[depth] - used);
      inUse[depth] = used;
      if (storedWhole()) return RC_OK;
    }
    char record[kRecordSize];
    PutRecord(record, recNum, table);
    return put(at, record, used);
  }
  // A record of zeros at depth: the note taken back.
  int takeBack(unsigned int depth) {
    const size_t at = depth * kRecordSize;
    if (depth < kKnownDepths && storesMapped(at)) {
      std::memset(map + at, 0, inUse[depth]);
      inUse[depth] = 0;
      if (storedWhole()) return RC_OK;
    }
    static const char none[kRecordSize] = {};
    return put(at, none, 0);
  }
  ~IntentFile() {
    KLVUnmapGuarded(map, mapped);
    if (!file.isOpen) return;
    file.close();
    if (maker == ::getpid()) file.name.eraseFile();
  }
};

// Found by a view of the directory's name: a save makes no string for it.
// Marked ended when its thread's end takes it: a table closed after that (by
// an object of the thread or the process ending later) finds none to let go.
thread_local bool intentFilesEnded = false;
struct ThreadIntentFiles : std::map<std::string, std::unique_ptr<IntentFile>, std::less<>> {
  ~ThreadIntentFiles() { intentFilesEnded = true; }
  // The file of the table noted last, by the table's name: the next note of
  // the table finds it without a look-up of its directory, until a file of
  // the thread is let go.
  std::string lastTable;
  IntentFile* lastFile = nullptr;
};
thread_local ThreadIntentFiles intentFiles;

// The tables of the process that noted intents since their files were opened,
// and how many of them are open in each directory. Every intent file holds a
// descriptor and a guarded mapping (of which the process has few): one kept
// for a directory whose tables are all closed would stay until its thread
// ends, and a thread going through many directories would use them all up.
// Never destroyed: a table may close during the process's exit.
struct NotingTables {
  std::mutex guard;
  std::map<const KLVDb*, std::string> tables;
  std::map<std::string, unsigned long, std::less<>> open;
  // Raised whenever a directory is left with none: each thread then looks
  // through its intent files at its next note.
  std::atomic<std::uint64_t> emptied{0};
};
NotingTables& Noting() {
  static NotingTables* noting = new NotingTables;
  return *noting;
}
thread_local std::uint64_t emptiedSeen = 0;

void NoteTable(KLVDb* db, std::string_view directoryName) {
  if (db->intentsNoted.load(std::memory_order_acquire)) return;
  NotingTables& noting = Noting();
  std::lock_guard<std::mutex> guard(noting.guard);
  if (db->intentsNoted.load(std::memory_order_relaxed)) return;
  auto open = noting.open.find(directoryName);
  if (open == noting.open.end()) open = noting.open.emplace(std::string(directoryName), 0).first;
  ++open->second;
  noting.tables[db] = open->first;
  db->intentsNoted.store(true, std::memory_order_release);
}

// The calling thread's intent files in directories without a noting table
// open, none of them in a save's use (a save hook may close a table), closed
// and erased after the guard is let go.
void DropLeftIntentFiles() {
  if (intentFilesEnded) return;
  NotingTables& noting = Noting();
  std::vector<std::unique_ptr<IntentFile>> left;
  {
    std::lock_guard<std::mutex> guard(noting.guard);
    emptiedSeen = noting.emptied.load(std::memory_order_relaxed);
    for (auto it = intentFiles.begin(); it != intentFiles.end();) {
      if ((it->second && it->second->depth != 0) || noting.open.count(it->first)) {
        ++it;
        continue;
      }
      left.push_back(std::move(it->second));
      it = intentFiles.erase(it);
      intentFiles.lastFile = nullptr;
    }
  }
}

IntentFile* IntentFileFor(KLVDb* db) {
  const std::string& table = AbsoluteName(db);
  const bool noted = db->intentsNoted.load(std::memory_order_acquire);
  if (noted && !intentFilesEnded && Noting().emptied.load(std::memory_order_acquire) == emptiedSeen) {
    IntentFile* last = intentFiles.lastFile;
    if (last && last->file.isOpen && intentFiles.lastTable == table) return last;
  }
  const std::string_view directoryName = DirectoryPart(table);
  NoteTable(db, directoryName);
  if (Noting().emptied.load(std::memory_order_acquire) != emptiedSeen) DropLeftIntentFiles();
  auto found = intentFiles.find(directoryName);
  if (found == intentFiles.end()) found = intentFiles.emplace(std::string(directoryName), nullptr).first;
  const std::string& directory = found->first;
  auto& slot = found->second;
  auto remember = [&](IntentFile* file) {
    intentFiles.lastTable = table;
    intentFiles.lastFile = file;
    return file;
  };
  if (slot && slot->file.isOpen) return remember(slot.get());
  static const long long start = std::chrono::steady_clock::now().time_since_epoch().count();
  const pid_t process = ::getpid();
  std::string base = directory + "/" + kPrefix;
  AppendDecimal(base, process);
  base += '.';
  AppendDecimal(base, ::syscall(SYS_gettid));
  base += '.';
  AppendDecimal(base, start);
  // Between the file's making and its sharing lock another user looking for
  // gone users' notes may take it (and erase it, empty): the next name is tried.
  for (int attempt = 0; attempt < 8; ++attempt) {
    slot = std::make_unique<IntentFile>(process);
    const std::string name = base + (attempt ? "." + std::to_string(attempt) : std::string()) + kSuffix;
    // Named by this thread: missing unless a gone thread of the same numbers left it.
    slot->file.nameIsNew = true;
    const int opened = slot->file.open(name.c_str(), KLVFile::openCreate);
    if (IsError(opened)) continue;
    // The note matters while its writer runs or right after it ended (the system
    // keeps it); what must outlive the system is in the table's journal.
    slot->file.writeThrough = 0;
    // A file made by this open is empty already.
    if (opened != RC_FILE_CREATED) slot->file.setFileSize(0);
    // It lies beside the table's data file, on that file's file system.
    slot->mapFirstPage(db->file.foundLocal());
    return remember(slot.get());
  }
  slot.reset();
  intentFiles.lastFile = nullptr;
  return nullptr;
}

struct Intent {
  unsigned long recNum;
  std::string table;
};

std::vector<Intent> ParseIntents(const std::string& bytes) {
  std::vector<Intent> out;
  for (size_t at = 0; at + kRecordSize <= bytes.size(); at += kRecordSize) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const char* name = bytes.data() + at + 4;
    // A record with no name was taken back.
    if (*name) out.push_back({IndexGet32(p), std::string(name, strnlen(name, kNameSize))});
  }
  return out;
}

std::string RecordOf(const Intent& intent) {
  std::string record(kRecordSize, '\0');
  PutRecord(record.data(), intent.recNum, intent.table);
  return record;
}

bool IsIntentFileName(const char* name) {
  size_t n = std::strlen(name), p = std::strlen(kPrefix), s = std::strlen(kSuffix);
  return n > p + s && std::strncmp(name, kPrefix, p) == 0 && std::strcmp(name + n - s, kSuffix) == 0;
}

// An intent file that can be opened denying others belongs to nobody alive. Its
// intents naming the table are the result; the file stays open (and so taken)
// in file until the caller has repaired them.
std::vector<Intent> TakeGoneIntents(const std::string& path, const std::string& table, KLVFile& file,
                                    std::vector<Intent>& others) {
  if (IsError(file.open(path.c_str(), KLVFile::openReadWrite))) return {};
  file.saveTextMode = 0;
  std::vector<Intent> mine;
  if (file.load(KLVString(), 0) != RC_OK) return mine;
  for (Intent& intent : ParseIntents(file.content.std()))
    (intent.table == table ? mine : others).push_back(std::move(intent));
  return mine;
}

}  // namespace

namespace {
bool MayHoldGoneUsersIntents(KLVDb* db);

// Whether the next save's begin may repair the table: a gone user's notes, or
// an index flagged for rebuilding.
bool RepairMayBeDue(KLVDb* db) {
  for (unsigned int i = 0; i < db->numIndexes; ++i)
    if (db->indexTags[i].flags & INDEX_FLAG_REBUILD) return true;
  return MayHoldGoneUsersIntents(db);
}
}  // namespace

KLVSaveIntent::KLVSaveIntent(KLVDb* db, KLVRec* proto, unsigned long recNum) : db_(db) {
  // A repair of the table writes its files at once: a held batch's changes,
  // made later, would overtake it.
  if (KLVBulkSaves::holds(db) && RepairMayBeDue(db)) KLVBulkSaves::beforeRepair(db);
  {
    // A save inside another one's held-back writes notes itself at once.
    KLVWriteBatch::Pause direct;
    ok_ = begin(proto, recNum);
  }
  if (!ok_) return;
  KLVBulkSaves::join(db);
  batch_.emplace();
}

namespace {

// This thread's saves under way per table (a save hook may save into the
// table again); the table's count of saves (KLVDB_SAVES_SLOT) holds them with
// those of everybody else, who cannot be in a save of the table while this
// thread holds its locks: more in it are saves whose user went away in their
// middle (or right before or after its note), so their notes are looked for.
thread_local KLVPerTable<std::uint64_t> ownSaves;

bool MayHoldGoneUsersIntents(KLVDb* db) {
  // Files open for one user: only notes from before the open can be there.
  if (!db->changes.isOpen()) return !db->goneUsersLookedFor;
  std::uint64_t count = 0;
  if (!db->changes.isMapped() || !db->changes.read(KLVDB_SAVES_SLOT, count)) return true;
  const std::uint64_t* own = ownSaves.find(db);
  return count != (own ? *own : 0);
}

}  // namespace

bool KLVSaveIntent::begin(KLVRec* proto, unsigned long recNum) {
  bool repaired = false;
  if (JournalBegin(db_, repaired) != RC_OK) return false;
  journal_ = true;
  if (repaired)
    for (unsigned int i = 0; i < db_->numIndexes; ++i) db_->indexTags[i].flags |= INDEX_FLAG_REBUILD;
  const bool look = MayHoldGoneUsersIntents(db_);
  repaired_ = repaired || look;
  for (unsigned int i = 0; !repaired_ && i < db_->numIndexes; ++i)
    repaired_ = (db_->indexTags[i].flags & INDEX_FLAG_REBUILD) != 0;
  // Nothing flagged and no gone user's notes to look for: nothing to repair.
  if (repaired_ && RepairTableIndexes(db_, proto, look) == RC_OK && look) {
    db_->goneUsersLookedFor = true;
    db_->changes.store(KLVDB_SAVES_SLOT, ownSaves[db_]);
  }
  // Counted before the note is written and after it is taken back: a user gone
  // in between leaves the count up.
  if (db_->changes.add(KLVDB_SAVES_SLOT, 1)) {
    counted_ = true;
    ++ownSaves[db_];
  }

  const std::string& table = AbsoluteName(db_);
  IntentFile* intents = IntentFileFor(db_);
  if (!intents) return false;
  depth_ = intents->depth;
  if (intents->note(depth_, recNum ? recNum : db_->numRecs() + 1, table) != RC_OK) return false;
  ++intents->depth;
  file_ = intents;
  return true;
}

int KLVSaveIntent::commit() {
  if (!ok_ || !batch_) return RC_WRITE_FAILED;
  batch_->stop();
  int rc = RC_OK;
  if (batch_->owns()) rc = JournalCommit(db_, *batch_);
  else batch_->keep();
  batch_.reset();
  return rc;
}

// The note of a held batch's writes: like a save's, for the table as a whole.
int CommitHeldWrites(KLVDb* db, KLVWriteBatch& batch) {
  batch.stop();
  const bool counted = db->changes.add(KLVDB_SAVES_SLOT, 1);
  if (counted) ++ownSaves[db];
  IntentFile* intents = IntentFileFor(db);
  int rc = RC_WRITE_FAILED;
  if (intents) {
    const unsigned int depth = intents->depth;
    if (intents->note(depth, db->numRecs() + 1, AbsoluteName(db)) == RC_OK) {
      ++intents->depth;
      rc = JournalCommit(db, batch);
      intents->depth = depth;
      intents->takeBack(depth);
    }
  }
  if (counted) {
    db->changes.add(KLVDB_SAVES_SLOT, -1);
    if (--ownSaves[db] == 0) ownSaves.erase(db);
  }
  return rc;
}

KLVSaveIntent::~KLVSaveIntent() {
  // Writes never committed are dropped with the batch.
  batch_.reset();
  KLVWriteBatch::Pause direct;
  if (auto* intents = static_cast<IntentFile*>(file_)) {
    intents->depth = depth_;
    // Taken back by a record of zeros (no name): a write in place, where
    // cutting the file would give its page back and the next note take a new
    // one. The file then holds the same bytes whatever was noted.
    intents->takeBack(depth_);
  }
  if (counted_) {
    db_->changes.add(KLVDB_SAVES_SLOT, -1);
    if (--ownSaves[db_] == 0) ownSaves.erase(db_);
  }
  if (journal_) JournalEnd(db_);
}

void SaveIntentsTableClosing(KLVDb* db) {
  if (!db->intentsNoted.load(std::memory_order_acquire)) return;
  NotingTables& noting = Noting();
  {
    std::lock_guard<std::mutex> guard(noting.guard);
    db->intentsNoted.store(false, std::memory_order_relaxed);
    auto table = noting.tables.find(db);
    if (table == noting.tables.end()) return;
    auto open = noting.open.find(table->second);
    if (open != noting.open.end() && --open->second == 0) {
      noting.open.erase(open);
      noting.emptied.fetch_add(1, std::memory_order_release);
    }
    noting.tables.erase(table);
  }
  DropLeftIntentFiles();
}

namespace {

struct Taken {
  std::unique_ptr<KLVFile> file;
  std::vector<Intent> others;
  bool namesTable = false;
};

// Takes every intent file of a gone user in the table's directory; true when
// one of them names the table.
bool TakeGoneUsersFiles(const std::string& table, std::vector<Taken>& taken) {
  const std::string directory = DirectoryOf(table);
  bool named = false;
  DIR* dir = ::opendir(directory.c_str());
  if (!dir) return false;
  while (dirent* entry = ::readdir(dir)) {
    if (!IsIntentFileName(entry->d_name)) continue;
    Taken t{std::make_unique<KLVFile>(), {}};
    std::vector<Intent> mine = TakeGoneIntents(directory + "/" + entry->d_name, table, *t.file, t.others);
    if (!t.file->isOpen) continue;
    t.namesTable = !mine.empty();
    named = named || t.namesTable;
    taken.push_back(std::move(t));
  }
  ::closedir(dir);
  return named;
}

}  // namespace

bool GoneUserIntentsNameTable(KLVDb* db) {
  // No save under way and none left by a gone user: no note can name the table,
  // and the directory need not be read.
  if (!MayHoldGoneUsersIntents(db)) return false;
  std::vector<Taken> taken;
  bool named = TakeGoneUsersFiles(AbsoluteName(db), taken);
  for (Taken& t : taken) t.file->close();
  return named;
}

int RepairTableIndexes(KLVDb* db, KLVRec* proto, bool lookForGoneUsers) {
  std::vector<Taken> taken;
  bool repair = lookForGoneUsers && TakeGoneUsersFiles(AbsoluteName(db), taken);
  for (unsigned int i = 0; i < db->numIndexes; ++i) {
    if (repair) db->indexTags[i].flags |= INDEX_FLAG_REBUILD;
    if (db->indexTags[i].flags & INDEX_FLAG_REBUILD) repair = true;
  }
  int rc = repair ? RebuildFlaggedIndexes(db, proto) : RC_OK;
  unsigned int goneWriters = 0;
  for (Taken& t : taken) {
    // Intents of other tables stay for the users of those tables.
    if (rc == RC_OK) {
      // Each was in a run of writes of the table (one per thread) when it went.
      if (t.namesTable) ++goneWriters;
      std::string rest;
      for (const Intent& intent : t.others) rest += RecordOf(intent);
      if (rest.empty()) {
        t.file->close();
        t.file->name.eraseFile();
        continue;
      }
      if (t.file->writeBlock(0, rest.size(), rest.data()) == RC_OK) t.file->setFileSize(rest.size());
    }
    t.file->close();
  }
  ForgetGoneWriters(db, goneWriters);
  return rc;
}
