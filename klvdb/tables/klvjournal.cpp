// The table's journal: a block per save, flushed once; the repair from it.
#include "klvjournal.h"
#include "klvmapguard.h"
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>
#include "klvbulkwrites.h"
#include "klvindexctl.h"
#include "klvjournalsum.h"
#include "klvpertable.h"
#include "klvprog.h"
#include "klvvdb.h"
#include "klvwritebatch.h"

namespace {

constexpr unsigned long kHeaderSize = 64;
constexpr unsigned long kBlockHead = 24;
constexpr unsigned long kBootIdSize = 40;
// The journal is emptied once a block would take it past this size.
constexpr unsigned long kJournalLimit = 1UL << 20;
constexpr unsigned char kToBeMade = 0, kMade = 1, kVoid = 2;
const char kMagic[8] = {'K', 'L', 'V', 'J', 'R', 'N', 'L', '1'};
const char kBlockMagic[4] = {'K', 'L', 'V', 'J'};

std::string& testBootId() {
  static std::string id;
  return id;
}

const std::string& BootId() {
  if (!testBootId().empty()) return testBootId();
  // Read with the plain calls: a stream would set up a locale first, in every
  // fresh process that opens a table.
  static const std::string id = [] {
    char text[kBootIdSize + 1] = {};
    ssize_t n = 0;
    int fd = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
      n = ::read(fd, text, kBootIdSize);
      ::close(fd);
    }
    std::string line(text, n > 0 ? size_t(n) : 0);
    return line.substr(0, line.find('\n'));
  }();
  return id;
}

// The boot id is kept as the header stores it (zero-padded), so that the two
// reads and the write of the header a save makes take no heap block for it.
struct Header {
  uint32_t generation = 1;
  uint32_t end = kHeaderSize;
  uint32_t last = 0;
  char boot[kBootIdSize] = {};

  void setBoot(std::string_view id) {
    std::memset(boot, 0, sizeof boot);
    std::memcpy(boot, id.data(), std::min(id.size(), sizeof boot));
  }
  // The running system's (BootId), from its padded bytes where they are kept.
  void setBootNow();
  // As the header stores them: the text, then zeros.
  void setBootBytes(const char* raw) {
    std::memcpy(boot, raw, sizeof boot);
    for (size_t i = strnlen(boot, sizeof boot); i < sizeof boot; ++i) boot[i] = 0;
  }
  std::string_view bootId() const { return {boot, strnlen(boot, sizeof boot)}; }
  bool bootIsNow() const;
};

// The running system's boot id as a header stores it, kept for the real one
// (a test's is set at will): a save sets and compares it whole.
struct PaddedBoot {
  bool fits = false;   // the id fits the header's room
  char bytes[kBootIdSize] = {};
};
const PaddedBoot* RealBootPadded() {
  if (!testBootId().empty()) return nullptr;
  static const PaddedBoot padded = [] {
    PaddedBoot p;
    const std::string& id = BootId();
    p.fits = id.size() <= kBootIdSize && id.find('\0') == std::string::npos;
    std::memcpy(p.bytes, id.data(), std::min(id.size(), kBootIdSize));
    return p;
  }();
  return &padded;
}

void Header::setBootNow() {
  if (const PaddedBoot* padded = RealBootPadded()) std::memcpy(boot, padded->bytes, sizeof boot);
  else setBoot(BootId());
}

bool Header::bootIsNow() const {
  const PaddedBoot* padded = RealBootPadded();
  if (padded && padded->fits) return std::memcmp(boot, padded->bytes, sizeof boot) == 0;
  return bootId() == BootId();
}

// After the last slash or backslash: the last slash found from the end, then
// a backslash only in what follows it.
std::string_view NamePart(std::string_view name) {
  const void* slash = ::memrchr(name.data(), '/', name.size());
  size_t from = slash ? size_t(static_cast<const char*>(slash) - name.data()) + 1 : 0;
  if (const void* back = ::memrchr(name.data() + from, '\\', name.size() - from))
    from = size_t(static_cast<const char*>(back) - name.data()) + 1;
  return name.substr(from);
}

std::string Directory(const KLVDb* db) {
  std::string name = db->fileName;
  size_t slash = name.find_last_of("/\\");
  return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A table open for one user: its data file denies every other opener, so
// nobody else reaches its journal.
bool OpenForOneUser(const KLVDb* db) { return db->file.isOpen && db->file.openMode <= KLVFile::openCreate; }

// The header is read and written by every save. On a local file system the
// journal is mapped into memory up to its largest size, and once the file holds
// a header it is read and stored there, without a system call; the flush of
// the journal takes it to the disk with the save's block. Users that keep pages
// of the journal learn of each store from its counter, raised after it (this
// process's own pages go too). So that the next save need not read its block
// back from the file, the last block this process made is remembered
// (generation, place, and the mark its place and check sum make).
//
// A new generation starts at the file's start again and the file keeps its
// length: a save's block mostly lands where the file was written before, which
// gave that room its place on disk. There it is stored into the mapping too,
// where other users keep pages of the journal (their counter tells them, and
// this process's own pages, of the store); the flush takes it to the disk the
// same as a write. Beyond what the file is known to hold it is written.
struct MappedHeader {
  unsigned char* map = nullptr;
  size_t size = 0;
  size_t held = 0;   // bytes the file holds for certain: its size when mapped, or more written since
  const std::atomic<bool>* cut = nullptr;
  bool holdsHeader = false;   // the file has its header: the mapped bytes are on disk
  bool raise = false;         // other users keep pages of the journal
  bool alone = false;         // nobody else uses the journal, and its file keeps no pages
  bool madeKnown = false;
  uint32_t madeGeneration = 0, madeBlock = 0;
  uint64_t madeMark = 0;
};
// Each table's; one guard for all, as the mapped bytes are shared by the threads.
std::mutex mappedGuard;
std::map<const KLVDb*, MappedHeader> mappedHeaders;

// Raised whenever a mapping goes: a thread that saw a table's header mapped
// knows it still is while the count stays as it was then (kept plus one, 0:
// not seen mapped), without the guard.
std::atomic<std::uint64_t> headerUnmaps{0};
thread_local KLVPerTable<std::uint64_t> headerSeenMapped;

void SeenMapped(const KLVDb* db, std::uint64_t unmaps) {
  const std::uint64_t now = unmaps + 1;
  headerSeenMapped.kept(db, [now](std::uint64_t seen) { return seen != now; }) = now;
}

// Mapped by the first save, not at the open: a process that only reads the
// table reads the header once, which costs less than a mapping and its page.
void MapHeader(KLVDb* db) {
  KLVFile& journal = db->journal;
  const bool alone = OpenForOneUser(db);
  if (!journal.isOpen || db->journalFlushesEachSave || !(alone || db->changes.isMapped())) return;
  const std::uint64_t unmaps = headerUnmaps.load(std::memory_order_acquire);
  if (const std::uint64_t* seen = headerSeenMapped.find(db); seen && *seen == unmaps + 1) return;
  {
    std::lock_guard<std::mutex> guard(mappedGuard);
    if (mappedHeaders.count(db)) {
      SeenMapped(db, unmaps);
      return;
    }
  }
  // The size under the save's hold of the journal.
  unsigned long size = 0;
  {
    IResourceLock guard(journal.positionLock);
    if (journal.setFilePos(KLVFILE_END, &size) != RC_OK) return;
  }
  // Guarded: another program may cut the file under the mapping.
  const size_t page = kJournalLimit;
  auto* p = static_cast<unsigned char*>(KLVMapGuarded(journal.handle, page, PROT_READ | PROT_WRITE));
  if (!p) return;
  std::lock_guard<std::mutex> guard(mappedGuard);
  // Another thread's save mapped it meanwhile.
  if (mappedHeaders.count(db)) {
    KLVUnmapGuarded(p, page);
    return;
  }
  MappedHeader& m = mappedHeaders[db];
  m.map = p;
  m.size = page;
  m.cut = KLVMappingCutFlag(p);
  m.holdsHeader = size >= kHeaderSize;
  m.held = size;
  m.raise = !alone;
  m.alone = alone;
  SeenMapped(db, unmaps);
}

void UnmapHeader(KLVDb* db) {
  std::lock_guard<std::mutex> guard(mappedGuard);
  auto m = mappedHeaders.find(db);
  if (m == mappedHeaders.end()) return;
  KLVUnmapGuarded(m->second.map, m->second.size);
  mappedHeaders.erase(m);
  headerUnmaps.fetch_add(1, std::memory_order_acq_rel);
}

// Whether the journal was cut short under the mapping (another program):
// the header is then read and written through the file, and the user told.
// The user is told after mappedGuard was let go.
bool HeaderCut(MappedHeader& m) {
  if (!KLVMappingCut(m.cut)) return false;
  m.holdsHeader = false;
  return true;
}

// The mapped header, with mappedGuard held; null when there is none yet.
MappedHeader* MappedHeaderLocked(const KLVDb* db) {
  auto m = mappedHeaders.find(db);
  return m == mappedHeaders.end() || !m->second.holdsHeader ? nullptr : &m->second;
}

// What the process remembers of the block it made last (RememberMade), as
// MadeHere tells it, taken with a read of the mapped header.
struct MadeSeen {
  bool taken = false;
  bool known = false;
  uint32_t generation = 0, block = 0;
  uint64_t mark = 0;
};

bool LoadMappedHeader(KLVDb* db, unsigned char* raw, MadeSeen* made = nullptr) {
  const void* cut = nullptr;
  {
    std::lock_guard<std::mutex> guard(mappedGuard);
    MappedHeader* m = MappedHeaderLocked(db);
    if (!m) return false;
    std::memcpy(raw, m->map, kHeaderSize);
    if (made) *made = {true, m->madeKnown, m->madeGeneration, m->madeBlock, m->madeMark};
    if (!HeaderCut(*m)) return true;
    cut = m->map;
  }
  KLVMappingCutTold(cut, db->journal.name.std());
  return false;
}

bool StoreMappedHeader(KLVDb* db, const unsigned char* raw) {
  const void* cut = nullptr;
  {
    std::lock_guard<std::mutex> guard(mappedGuard);
    MappedHeader* m = MappedHeaderLocked(db);
    if (!m) return false;
    std::memcpy(m->map, raw, kHeaderSize);
    if (!HeaderCut(*m)) {
      if (m->raise) db->changes.raise(KLVDB_JOURNAL_COUNTER_SLOT);
      return true;
    }
    cut = m->map;
  }
  KLVMappingCutTold(cut, db->journal.name.std());
  return false;
}

// Whether the mapped header holds raw as it is (a file cut short under the
// mapping holds none).
bool MappedHeaderIs(KLVDb* db, const unsigned char* raw) {
  const void* cut = nullptr;
  {
    std::lock_guard<std::mutex> guard(mappedGuard);
    MappedHeader* m = MappedHeaderLocked(db);
    if (!m) return false;
    const bool same = std::memcmp(m->map, raw, kHeaderSize) == 0;
    if (!HeaderCut(*m)) return same;
    cut = m->map;
  }
  KLVMappingCutTold(cut, db->journal.name.std());
  return false;
}

// A save's bytes (its block, or the state of its block) stored into the
// mapping where the file holds them already and other users learn of the store
// from the journal's counter, or where the table has one user and the journal
// keeps no pages that would miss the store; false where they are to be written
// through the file. A store costs no system call: the flush takes it to the
// disk the same as a write.
bool StoresMappedBytes(const MappedHeader* m, uint32_t at, size_t size) {
  return m && (m->raise || m->alone) && at >= kHeaderSize && at + size <= std::min(m->held, m->size);
}

// The store itself, with mappedGuard held and StoresMappedBytes true: false when
// the file was found cut short (the caller tells the user after the guard).
bool StoreMappedBytesLocked(KLVDb* db, MappedHeader& m, uint32_t at, const void* bytes, size_t size) {
  std::memcpy(m.map + at, bytes, size);
  if (HeaderCut(m)) return false;
  if (m.raise) db->changes.raise(KLVDB_JOURNAL_COUNTER_SLOT);
  return true;
}

bool StoreMappedBytes(KLVDb* db, uint32_t at, const void* bytes, size_t size) {
  const void* cut = nullptr;
  {
    std::lock_guard<std::mutex> guard(mappedGuard);
    MappedHeader* m = MappedHeaderLocked(db);
    if (!StoresMappedBytes(m, at, size)) return false;
    if (StoreMappedBytesLocked(db, *m, at, bytes, size)) return true;
    cut = m->map;
  }
  KLVMappingCutTold(cut, db->journal.name.std());
  return false;
}

// The file holds at least end bytes now: written through it by this process.
void HeldUpTo(KLVDb* db, size_t end) {
  std::lock_guard<std::mutex> guard(mappedGuard);
  auto m = mappedHeaders.find(db);
  if (m != mappedHeaders.end()) m->second.held = std::max(m->second.held, end);
}

// A header written through the file: from now on the mapped bytes are on disk.
void HeaderWritten(KLVDb* db) {
  std::lock_guard<std::mutex> guard(mappedGuard);
  auto m = mappedHeaders.find(db);
  if (m != mappedHeaders.end()) m->second.holdsHeader = true;
}

void RememberMade(KLVDb* db, uint32_t generation, uint32_t block, uint64_t mark) {
  std::lock_guard<std::mutex> guard(mappedGuard);
  auto m = mappedHeaders.find(db);
  if (m == mappedHeaders.end()) return;
  m->second.madeKnown = true;
  m->second.madeGeneration = generation;
  m->second.madeBlock = block;
  m->second.madeMark = mark;
}

// The made mark of the header's last block (MadeMark) when it is the one this
// process made last.
bool MadeHere(KLVDb* db, const Header& header, uint64_t& mark, const MadeSeen* made = nullptr) {
  if (made && made->taken) {
    if (!made->known || made->generation != header.generation || made->block != header.last) return false;
    mark = made->mark;
    return true;
  }
  std::lock_guard<std::mutex> guard(mappedGuard);
  auto m = mappedHeaders.find(db);
  if (m == mappedHeaders.end() || !m->second.madeKnown || m->second.madeGeneration != header.generation ||
      m->second.madeBlock != header.last)
    return false;
  mark = m->second.madeMark;
  return true;
}

// The journal open for this table's users; false when it cannot be.
bool OpenJournal(KLVDb* db) {
  if (db->journal.isOpen) return true;
  if (db->openMode == KLVFile::openRead || db->openMode == KLVFile::openSharedRead) return false;
  // Its header is read by every save: kept in pages, checked against the
  // change counter of a table open for several users like its data files.
  // For one user they stay right without, but are needed only where the header
  // is not mapped (MapHeader): elsewhere the saves store their bytes into the
  // header's mapping (StoreMappedBytes), which kept pages would not see.
  if (db->changes.isOpen()) db->journal.keepPages(&db->changes, KLVDB_JOURNAL_COUNTER_SLOT);
  else db->journal.keepBlocks(nullptr, 0, 0);   // nothing kept
  if (IsError(db->journal.open(KLVDbSideFileName(db->fileName, "dbj").c_str(), KLVFile::openSharedCreate)))
    return false;
  // Flushed where it must be, not at every write.
  db->journal.writeThrough = 0;
  // The mapping of a journal closed without the table (its files erased).
  UnmapHeader(db);
  // Users on other machines do not share this system's cache of the files: there
  // each save flushes its files before it lets go of its locks.
  db->journalFlushesEachSave = IsOnNetworkFileSystem(db->journal.handle);
  if (!db->changes.isOpen() && OpenForOneUser(db) && db->journalFlushesEachSave)
    db->journal.keepPages(nullptr, KLVDB_JOURNAL_COUNTER_SLOT);
  return true;
}

// made: what MadeHere would tell, where the header was read from the mapping.
bool ReadHeader(KLVDb* db, Header& header, MadeSeen* made = nullptr) {
  unsigned char raw[kHeaderSize];
  if (!LoadMappedHeader(db, raw, made) && db->journal.readBlock(0, kHeaderSize, raw) != RC_OK) return false;
  if (std::memcmp(raw, kMagic, 8) != 0) return false;
  header.generation = IndexGet32(raw + 8);
  header.end = IndexGet32(raw + 12);
  header.last = IndexGet32(raw + 16);
  const char* boot = reinterpret_cast<const char*>(raw + 20);
  header.setBootBytes(boot);
  return header.end >= kHeaderSize;
}

void HeaderBytes(const Header& header, unsigned char* raw) {
  std::memset(raw, 0, kHeaderSize);
  std::memcpy(raw, kMagic, 8);
  IndexPut32(raw + 8, header.generation);
  IndexPut32(raw + 12, header.end);
  IndexPut32(raw + 16, header.last);
  std::memcpy(raw + 20, header.boot, kBootIdSize);
}

int WriteHeaderThroughFile(KLVDb* db, const unsigned char* raw) {
  if (db->journal.writeBlock(0, kHeaderSize, raw) != RC_OK) return RC_WRITE_FAILED;
  HeaderWritten(db);
  return RC_OK;
}

int WriteHeader(KLVDb* db, const Header& header) {
  unsigned char raw[kHeaderSize];
  HeaderBytes(header, raw);
  if (StoreMappedHeader(db, raw)) return RC_OK;
  return WriteHeaderThroughFile(db, raw);
}

int SetState(KLVFile& journal, uint32_t block, unsigned char state) {
  return journal.writeBlock(block + 8, 1, &state) == RC_OK ? RC_OK : RC_WRITE_FAILED;
}

// A block made is marked in the journal (its state), or, where the table's
// change counter is mapped into memory, in the counter's slot: that costs the
// save no write of the journal. The slot holds the mark of the last block made,
// taken from its place and check sum; it is believed only while the system
// runs that wrote the journal's header (NeedsRepair), as the counter is not
// flushed. 0 is never a mark.
uint64_t MadeMark(uint32_t block, const unsigned char* sum) {
  unsigned char place[4];
  IndexPut32(place, block);
  const uint64_t mark = KLVJournalSum(KLVJournalSum(kJournalSumStart, place, 4), sum, 8);
  return mark ? mark : 1;
}

// After the save's changes reached their files: the block is made. true when
// it is marked in the change counter (and remembered by the process).
// sum: the block's check sum as stored (8 bytes).
bool MarkMade(KLVDb* db, uint32_t generation, uint32_t block, const unsigned char* sum) {
  if (db->changes.isMapped()) {
    const uint64_t mark = MadeMark(block, sum);
    if (db->changes.store(KLVDB_JOURNAL_MADE_SLOT, mark)) {
      RememberMade(db, generation, block, mark);
      return true;
    }
  }
  // Nobody else writes the journal of a table open for one user: the next save
  // need not read back the state just written (only once it is written).
  if ((StoreMappedBytes(db, block + 8, &kMade, 1) || SetState(db->journal, block, kMade) == RC_OK) &&
      OpenForOneUser(db))
    RememberMade(db, generation, block, MadeMark(block, sum));
  return false;
}

// The bytes of a block's head. Where the caller keeps every other writer of the
// journal out they are read straight from the file: with another user saving,
// the journal's kept pages are stale at nearly every save, and a read through
// them fetches and keeps a page or more (read ahead) for a few bytes, while
// the save holds the locks every other save waits for.
bool ReadBlockHead(KLVDb* db, uint32_t at, unsigned char* head, size_t n, bool writersOut) {
  if (!writersOut) return db->journal.readBlock(at, n, head) == RC_OK;
  ssize_t got;
  do got = ::pread(db->journal.handle, head, n, off_t(at));
  while (got < 0 && errno == EINTR);
  return got == ssize_t(n);
}

bool LastBlockToBeMade(KLVDb* db, const Header& header, bool writersOut, const MadeSeen* made) {
  if (header.last == 0) return false;
  std::uint64_t mark = 0;
  const bool marked = db->changes.isOpen() && db->changes.read(KLVDB_JOURNAL_MADE_SLOT, mark);
  // The state (byte 8) and the check sum (bytes 16-23) of the last block.
  unsigned char head[16];
  std::uint64_t madeHere = 0;
  // The process's own memory of the block it made: believed with the counter's
  // mark, or where nobody else writes the journal.
  if ((marked || OpenForOneUser(db)) && MadeHere(db, header, madeHere, made) && (!marked || mark == madeHere))
    return false;
  if (!ReadBlockHead(db, header.last + 8, head, sizeof head, writersOut) || head[0] != kToBeMade) return false;
  return !(marked && mark == MadeMark(header.last, head + 8));
}

// Whether the journal holds saves that may be missing from the files;
// writersOut: the caller keeps every other writer of the journal out.
bool NeedsRepair(KLVDb* db, const Header& header, bool writersOut, const MadeSeen* made = nullptr) {
  if (!header.bootIsNow()) return header.end > kHeaderSize || header.last != 0;
  return LastBlockToBeMade(db, header, writersOut, made);
}

// One change as the journal holds it.
struct Change {
  bool resize;
  uint32_t offset;
  std::string name;
  std::string bytes;
};

// One change into out, which has room for it (11 bytes, the name, the bytes);
// the end of what was put.
unsigned char* PutChange(unsigned char* out, bool resize, uint32_t offset, std::string_view name,
                         std::string_view bytes) {
  out[0] = resize ? 1 : 0;
  IndexPut32(out + 1, offset);
  IndexPut32(out + 5, static_cast<uint32_t>(bytes.size()));
  out[9] = static_cast<unsigned char>(name.size() & 0xFF);
  out[10] = static_cast<unsigned char>(name.size() >> 8);
  std::memcpy(out + 11, name.data(), name.size());
  std::memcpy(out + 11 + name.size(), bytes.data(), bytes.size());
  return out + 11 + name.size() + bytes.size();
}

// The changes of a block's body; false when they do not fit it.
bool ParseChanges(const std::string& body, std::vector<Change>& out) {
  size_t at = 0;
  while (at < body.size()) {
    if (body.size() - at < 11) return false;
    const auto* p = reinterpret_cast<const unsigned char*>(body.data() + at);
    Change c{p[0] == 1, IndexGet32(p + 1), {}, {}};
    const size_t length = IndexGet32(p + 5), nameLength = p[9] | (size_t(p[10]) << 8);
    at += 11;
    if (body.size() - at < nameLength || body.size() - at - nameLength < length) return false;
    c.name = body.substr(at, nameLength);
    c.bytes = body.substr(at + nameLength, length);
    at += nameLength + length;
    out.push_back(std::move(c));
  }
  return true;
}

// The head of a block of size bytes at p whose changes follow it (kBlockHead
// bytes of room first, then the changes). sum: the check sum's bytes as
// stored, also kept apart (a block sealed in the journal's mapping may be cut
// away under it).
void SealBlock(uint32_t generation, unsigned char* p, size_t size, unsigned char* sum = nullptr) {
  const size_t length = size - kBlockHead;
  std::memcpy(p, kBlockMagic, 4);
  IndexPut32(p + 4, generation);
  p[8] = kToBeMade;
  p[9] = p[10] = p[11] = 0;
  IndexPut32(p + 12, static_cast<uint32_t>(length));
  // The generation and the length summed as one run of eight bytes.
  unsigned char fields[8];
  IndexPut32(fields, generation);
  IndexPut32(fields + 4, static_cast<uint32_t>(length));
  uint64_t value = KLVJournalSum(kJournalSumStart, fields, 8);
  value = KLVJournalSum(value, p + kBlockHead, length);
  unsigned char bytes[8];
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<unsigned char>(value >> (8 * i));
  std::memcpy(p + 16, bytes, 8);
  if (sum) std::memcpy(sum, bytes, 8);
}

std::string BlockOf(uint32_t generation, const std::string& body) {
  std::string block(kBlockHead, '\0');
  block += body;
  SealBlock(generation, reinterpret_cast<unsigned char*>(block.data()), block.size());
  return block;
}

// The blocks of the generation in order, as far as they are whole: the state
// and the changes of each.
struct Block {
  unsigned char state;
  std::vector<Change> changes;
};

std::vector<Block> ReadBlocks(KLVFile& journal, const Header& header) {
  std::vector<Block> blocks;
  unsigned long size = 0;
  {
    IResourceLock guard(journal.positionLock);
    if (journal.setFilePos(KLVFILE_END, &size) != RC_OK) return blocks;
  }
  for (unsigned long at = kHeaderSize; at < size && size - at >= kBlockHead;) {
    unsigned char head[kBlockHead];
    if (journal.readBlock(at, kBlockHead, head) != RC_OK) break;
    const unsigned long length = IndexGet32(head + 12);
    if (std::memcmp(head, kBlockMagic, 4) != 0 || IndexGet32(head + 4) != header.generation ||
        length > size - at - kBlockHead)
      break;
    std::string body(length, '\0');
    if (length && journal.readBlock(at + kBlockHead, length, body.data()) != RC_OK) break;
    // A block cut short or written over in part does not add up to its sum.
    const std::string check = BlockOf(header.generation, body);
    if (std::memcmp(check.data() + 16, head + 16, 8) != 0) break;
    Block block{head[8], {}};
    if (!ParseChanges(body, block.changes)) break;
    blocks.push_back(std::move(block));
    at += kBlockHead + length;
  }
  return blocks;
}

// One file of the table flushed: through the table's own descriptor where it
// has the file open (whose writes are the ones to flush), without an open and
// a close of the name for it; else by its name.
int FlushTableFile(KLVFile* open, const char* name) {
  return open && open->isOpen ? open->flush() : KLVFile::flushFile(name);
}

// Every file of the table (data, bodies, indexes) flushed.
int FlushTableFiles(KLVDb* db) {
  int rc = FlushTableFile(&db->file, db->fileName);
  // A table whose body file is not open (or that has none) flushes it by its
  // name.
  KLVFile* body = db->bodyFileOf();
  if (int r = FlushTableFile(body, KLVDbSideFileName(db->fileName, "dbv").c_str())) rc = r;
  for (unsigned int i = 0; i < db->numIndexes; ++i)
    if (db->indexTags[i].fileName)
      if (int r = FlushTableFile(&db->indexTags[i].file, db->indexTags[i].fileName)) rc = r;
  return rc;
}

// Makes every block of the generation again, in order, then flushes the files
// and notes in the header that they hold what the journal holds.
int Replay(KLVDb* db, Header& header) {
  NoteOthersWrites(db);
  const std::string directory = Directory(db);
  {
    KLVDeferredFlush deferred;
    std::map<std::string, std::unique_ptr<KLVFile>> others;
    for (const Block& block : ReadBlocks(db->journal, header)) {
      if (block.state == kVoid) continue;
      for (const Change& c : block.changes) {
        KLVFile* file = db->fileNamed(c.name);
        if (!file) {
          auto& other = others[c.name];
          if (!other) {
            other = std::make_unique<KLVFile>();
            if (IsError(other->open((directory + c.name).c_str(), KLVFile::openSharedReadWrite))) other->close();
          }
          file = other->isOpen ? other.get() : nullptr;
        }
        if (!file) continue;
        int rc = c.resize ? file->setFileSize(c.offset) : file->writeBlock(c.offset, c.bytes.size(), c.bytes.data());
        if (rc != RC_OK) return RC_WRITE_FAILED;
      }
    }
    for (auto& [name, file] : others)
      if (file->isOpen) file->close();
  }
  if (FlushTableFiles(db) != RC_OK) return RC_WRITE_FAILED;
  if (header.last != 0 && SetState(db->journal, header.last, kMade) != RC_OK) return RC_WRITE_FAILED;
  header.setBootNow();
  if (WriteHeader(db, header) != RC_OK) return RC_WRITE_FAILED;
  return db->journal.flush();
}

// Flushes the table's files and starts a new generation: the journal is empty.
// Blocks added after a new generation that did not reach the disk would not be
// found again, so the new header is flushed unless the caller adds none.
int Restart(KLVDb* db, Header& header, bool flush = true) {
  if (FlushTableFiles(db) != RC_OK) return RC_WRITE_FAILED;
  header.generation += 1;
  header.end = kHeaderSize;
  header.last = 0;
  header.setBootNow();
  if (WriteHeader(db, header) != RC_OK) return RC_WRITE_FAILED;
  return flush ? db->journal.flush() : RC_OK;
}

// A thread's use of a table's journal: how deep, and whether it took the
// journal's own lock.
struct HeldJournal {
  unsigned int depth = 0;
  bool locked = false;
  // Without the journal's lock: its transfers take no range locks either.
  std::optional<KLVFileReadCover> cover;
  // The header as the file holds it, read under this hold's locks (which keep
  // every other writer out) or written by this thread since: the commit then
  // need not read it again. Only while the hold lasts, and only where locks
  // keep the others out (not for a table open for one user).
  Header header;
  bool headerKept = false;
  // Known: header is the one this thread's last commit left (its bytes and
  // the value of the journal's change counter after it are kept), its block
  // marked made in the counter. The next save's begin takes it instead of
  // reading the header and checking for a repair, as long as the counter holds
  // that value (every writer of the journal raises it) and the mapped header
  // those bytes.
  unsigned char leftBytes[kHeaderSize] = {};
  std::uint64_t leftCounter = 0;
  bool leftKnown = false;
};
// The table's entry stays for the thread's next save.
thread_local KLVPerTable<HeldJournal> heldJournals;

// Every writer of the journal holds each index of its table exclusively (a
// save, a repair from the journal, a table closing): with one index or more
// that keeps every other writer out, and the journal's own lock would only
// cost two calls a save. Without indexes the journal's lock does it.
bool IndexesHeld(KLVDb* db) {
  if (db->numIndexes == 0) return false;
  for (unsigned int i = 0; i < db->numIndexes; ++i)
    if (!db->indexTags[i].file.isOpen || !db->indexTags[i].file.holdsWholeFileLock()) return false;
  return true;
}

// Blocks of failed saves whose void mark could not be written (a full disk):
// marked before the journal is used again, so that no repair makes them.
std::mutex voidGuard;
std::map<const KLVDb*, std::vector<uint32_t>> unmarkedVoid;
// How many tables are listed: a save that finds none needs no guard. Changed
// under the guard, by a save or a close that holds the table's locks.
std::atomic<std::size_t> unmarkedVoidTables{0};

void MarkVoid(KLVDb* db, uint32_t block) {
  if (SetState(db->journal, block, kVoid) == RC_OK && db->journal.flush() == RC_OK) return;
  std::lock_guard<std::mutex> guard(voidGuard);
  unmarkedVoid[db].push_back(block);
  unmarkedVoidTables.store(unmarkedVoid.size(), std::memory_order_release);
}

void ForgetLeftVoid(KLVDb* db) {
  std::lock_guard<std::mutex> guard(voidGuard);
  unmarkedVoid.erase(db);
  unmarkedVoidTables.store(unmarkedVoid.size(), std::memory_order_release);
}

// false while a failed save's block is still not marked void.
bool MarkLeftVoid(KLVDb* db) {
  if (unmarkedVoidTables.load(std::memory_order_acquire) == 0) return true;
  std::lock_guard<std::mutex> guard(voidGuard);
  auto left = unmarkedVoid.find(db);
  if (left == unmarkedVoid.end()) return true;
  for (uint32_t block : left->second)
    if (SetState(db->journal, block, kVoid) != RC_OK) return false;
  if (db->journal.flush() != RC_OK) return false;
  unmarkedVoid.erase(left);
  unmarkedVoidTables.store(unmarkedVoid.size(), std::memory_order_release);
  return true;
}

// An index's own file, or another opening of it (found by its name). The
// table's data and body files, which every save changes, are neither: their
// names are not compared.
bool IsIndexFile(KLVDb* db, const KLVFile* file, INDEX_TAG** tagOut) {
  if (file == &db->file || file == db->bodyFileOf())
    return false;
  for (unsigned int i = 0; i < db->numIndexes; ++i)
    if (&db->indexTags[i].file == file) {
      if (tagOut) *tagOut = &db->indexTags[i];
      return true;
    }
  for (unsigned int i = 0; i < db->numIndexes; ++i) {
    INDEX_TAG& tag = db->indexTags[i];
    if (tag.fileName && std::strcmp(file->name.c_str(), tag.fileName) == 0) {
      if (tagOut) *tagOut = &tag;
      return true;
    }
  }
  return false;
}

// The order a held batch's changes reach their files in (empty: as made): the
// bodies first, then the slots that point to them, then the rest, each file's
// changes in the order they were made. A disk that fills up on the way so
// leaves no slot of the batch before its body, as a single save's order does.
std::vector<size_t> ApplyOrder(KLVDb* db, const KLVWriteBatch& batch) {
  std::vector<size_t> order;
  if (!batch.held()) return order;
  const KLVFile* body = db->bodyFileOf();
  auto rank = [&](size_t i) {
    const KLVFile* f = batch.changes()[i].file;
    return f == body ? 0 : f == &db->file ? 1 : 2;
  };
  order.resize(batch.changes().size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return rank(a) < rank(b); });
  return order;
}

// What a commit's block holds of each change of its batch: the name part of
// the change's file, or none (an index file's change, left out), and the
// block's size.
class BlockPlan {
public:
  BlockPlan(KLVDb* db, const KLVWriteBatch& batch) : batch_(batch) {
    const auto& changes = batch.changes();
    if (changes.size() > kInPlace) {
      more_.resize(changes.size());
      names_ = more_.data();
    }
    for (size_t i = 0; i < changes.size(); ++i) {
      const KLVWriteBatch::Change& c = changes[i];
      if (IsIndexFile(db, c.file, nullptr)) continue;
      names_[i] = NamePart(c.file->name.std());
      size_ += 11 + names_[i].size() + c.bytes.size();
    }
  }
  BlockPlan(const BlockPlan&) = delete;
  BlockPlan& operator=(const BlockPlan&) = delete;
  size_t size() const { return size_; }
  // The block put at out (size() bytes) and sealed; sum: its check sum (SealBlock).
  void build(uint32_t generation, unsigned char* out, unsigned char* sum) const {
    unsigned char* put = out + kBlockHead;
    const auto& changes = batch_.changes();
    for (size_t i = 0; i < changes.size(); ++i) {
      const KLVWriteBatch::Change& c = changes[i];
      // A name part of a file in the block points into its name, also when empty.
      if (names_[i].data())
        put = PutChange(put, c.resize, static_cast<uint32_t>(c.offset), names_[i], c.bytes);
    }
    SealBlock(generation, out, size_, sum);
  }

private:
  // A save's slot, body and a block of each index, as a rule.
  static constexpr size_t kInPlace = 8;
  const KLVWriteBatch& batch_;
  std::string_view inPlace_[kInPlace];
  std::vector<std::string_view> more_;
  std::string_view* names_ = inPlace_;
  size_t size_ = kBlockHead;
};

// A save's block (plan) into the journal at at, then the header: the block
// built and sealed straight into the mapping, where it takes it, and the
// header stored there too, under one hold of mappedGuard; else the block built
// in the thread's room and both written. raw: room for the header's bytes, as
// written; sum: for the block's check sum (8 bytes).
int PutBlockAndHeader(KLVDb* db, uint32_t at, const BlockPlan& plan, const Header& header, unsigned char* raw,
                      unsigned char* sum) {
  HeaderBytes(header, raw);
  const void* cut = nullptr;
  bool blockStored = false;
  {
    std::lock_guard<std::mutex> guard(mappedGuard);
    MappedHeader* m = MappedHeaderLocked(db);
    if (!StoresMappedBytes(m, at, plan.size())) {
      // Not into the mapping: written as ever.
    } else {
      unsigned char* block = m->map + at;
      plan.build(header.generation, block, sum);
      if (!HeaderCut(*m)) {
        blockStored = true;
        // The header's store, as StoreMappedHeader makes it (the block's store
        // found the mapping whole, so it holds the header still); one raise of
        // the counter after both tells of them.
        std::memcpy(m->map, raw, kHeaderSize);
        const bool whole = !HeaderCut(*m);
        if (m->raise) db->changes.raise(KLVDB_JOURNAL_COUNTER_SLOT);
        if (whole) return RC_OK;
      }
      cut = m->map;
    }
  }
  if (cut) KLVMappingCutTold(cut, db->journal.name.std());
  if (blockStored) return WriteHeaderThroughFile(db, raw);
  // The thread's room for the block, kept from save to save (a commit inside
  // another one, which no caller makes, would have its own).
  thread_local std::string room;
  thread_local bool roomTaken = false;
  std::string own;
  const bool useRoom = !roomTaken;
  std::string& block = useRoom ? room : own;
  struct GiveBack {
    bool taken;
    ~GiveBack() {
      if (!taken) return;
      roomTaken = false;
      if (room.capacity() > kJournalLimit) std::string().swap(room);
    }
  } giveBack{useRoom};
  roomTaken = true;
  block.resize(plan.size());
  auto* const bytes = reinterpret_cast<unsigned char*>(block.data());
  plan.build(header.generation, bytes, sum);
  if (db->journal.writeBlock(at, block.size(), block.data()) != RC_OK) return RC_WRITE_FAILED;
  HeldUpTo(db, at + block.size());
  return WriteHeader(db, header);
}

}  // namespace

void KLVJournalTesting::setBootId(const std::string& id) { testBootId() = id.substr(0, kBootIdSize); }

int JournalBegin(KLVDb* db, bool& replayed) {
  replayed = false;
  HeldJournal& held = heldJournals.kept(db, [](const HeldJournal& h) { return h.depth == 0; });
  if (held.depth > 0) {
    ++held.depth;
    return RC_OK;
  }
  if (!OpenJournal(db)) return RC_WRITE_FAILED;
  held.locked = !OpenForOneUser(db) && !IndexesHeld(db);
  if (!held.locked) held.cover.emplace(&db->journal, true);
  else if (db->journal.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 1) != RC_OK)
    return RC_WRITE_FAILED;
  held.depth = 1;
  held.headerKept = false;
  MapHeader(db);
  if (!MarkLeftVoid(db)) {
    JournalEnd(db);
    return RC_WRITE_FAILED;
  }
  if (held.leftKnown) {
    held.leftKnown = false;
    std::uint64_t counter = 0;
    if (!OpenForOneUser(db) && db->changes.isMapped() && db->changes.read(KLVDB_JOURNAL_COUNTER_SLOT, counter) &&
        counter == held.leftCounter && MappedHeaderIs(db, held.leftBytes)) {
      held.leftKnown = true;
      held.headerKept = true;
      return RC_OK;
    }
  }
  Header header;
  // Read with what the process made last: under this save's locks nobody
  // changes either before the check.
  MadeSeen made;
  if (!ReadHeader(db, header, &made)) return RC_OK;
  if (!NeedsRepair(db, header, true, &made)) {
    held.header = header;
    held.headerKept = !OpenForOneUser(db);
    return RC_OK;
  }
  if (Replay(db, header) != RC_OK) {
    JournalEnd(db);
    return RC_WRITE_FAILED;
  }
  replayed = true;
  return RC_OK;
}

void JournalEnd(KLVDb* db) {
  HeldJournal* held = heldJournals.find(db);
  if (!held || held->depth == 0) return;
  if (--held->depth > 0) return;
  held->headerKept = false;
  const bool locked = held->locked;
  held->locked = false;
  held->cover.reset();
  if (locked) db->journal.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
}

int JournalCommit(KLVDb* db, KLVWriteBatch& batch) {
  batch.stop();
  const BlockPlan plan(db, batch);

  KLVFile& journal = db->journal;
  // Kept from the begin of this thread's hold, or read (under the same locks).
  HeldJournal* held = heldJournals.find(db);
  const bool holding = held && held->depth > 0;
  Header header;
  if (holding && held->headerKept) {
    header = held->header;
  } else if (!ReadHeader(db, header)) {
    header = Header{};
    header.setBootNow();
  }
  // From here on the file's header may differ from the kept one until the
  // commit is through.
  if (holding) held->headerKept = held->leftKnown = false;
  // Sealed after the restart, with the generation it lands in.
  if (header.end > kHeaderSize && header.end + plan.size() > kJournalLimit && Restart(db, header) != RC_OK)
    return RC_WRITE_FAILED;
  const uint32_t at = header.end;
  header.end = at + static_cast<uint32_t>(plan.size());
  header.last = at;
  header.setBootNow();
  unsigned char raw[kHeaderSize], sum[8];
  if (PutBlockAndHeader(db, at, plan, header, raw, sum) != RC_OK || journal.flush() != RC_OK) {
    // The block may be on disk whole: it must never be made later.
    MarkVoid(db, at);
    return RC_WRITE_FAILED;
  }

  // The save is safe: its changes go to their files, flushed later together.
  // Few, and none as a rule: looked through in a row.
  std::vector<const KLVFile*> failedIndexes;
  {
    KLVDeferredFlush deferred;
    const std::vector<size_t> order = ApplyOrder(db, batch);
    for (size_t k = 0; k < batch.changes().size(); ++k) {
      const size_t i = order.empty() ? k : order[k];
      const KLVFile* file = batch.changes()[i].file;
      if (!failedIndexes.empty() && std::find(failedIndexes.begin(), failedIndexes.end(), file) != failedIndexes.end())
        continue;
      if (batch.apply(i) == RC_OK) continue;
      INDEX_TAG* tag = nullptr;
      if (IsIndexFile(db, file, &tag)) {
        MarkIndexForRebuild(*tag);
        failedIndexes.push_back(file);
        continue;
      }
      MarkVoid(db, at);
      return RC_WRITE_FAILED;
    }
  }
  const bool markedInCounter = MarkMade(db, header.generation, at, sum);
  batch.closeWaitingFiles();
  // Every save of a table on a network file system starts a new generation
  // itself, so no block is left for users of other machines to repair from.
  const bool restarted = !db->journalFlushesEachSave || Restart(db, header, false) == RC_OK;
  if (holding && restarted) {
    held->header = header;
    held->headerKept = !OpenForOneUser(db);
    // Known for the next save while nobody else writes the journal; the next
    // commit on this thread renews it, a close drops it.
    std::uint64_t counter = 0;
    if (held->headerKept && markedInCounter && !db->journalFlushesEachSave &&
        db->changes.read(KLVDB_JOURNAL_COUNTER_SLOT, counter) && counter != 0) {
      std::memcpy(held->leftBytes, raw, kHeaderSize);
      held->leftCounter = counter;
      held->leftKnown = true;
    }
  }
  return RC_OK;
}

bool JournalNeedsRepair(KLVDb* db) {
  if (!OpenJournal(db)) return false;
  Header header;
  if (!ReadHeader(db, header)) return false;
  // A journal without a block asks for no repair whichever start of the system
  // wrote it: the open of a journal emptied at its last close reads no boot id,
  // which costs a fresh process three calls.
  if (header.end == kHeaderSize && header.last == 0) return false;
  return NeedsRepair(db, header, false);
}

void JournalClose(KLVDb* db) {
  KLVBulkSaves::tableClosing(db);
  // A close inside this thread's save (which holds the indexes) may start a
  // new generation under it.
  if (HeldJournal* held = heldJournals.find(db)) held->headerKept = held->leftKnown = false;
  if (!db->journal.isOpen) {
    UnmapHeader(db);
    return;
  }
  // The indexes first, in table order, as every save takes them: a save that
  // holds them takes no journal lock (IndexesHeld). One this thread holds
  // already keeps the savers out as it is.
  std::vector<KLVFile*> indexesLocked;
  bool ready = true;
  for (unsigned int i = 0; ready && i < db->numIndexes; ++i) {
    KLVFile& index = db->indexTags[i].file;
    if (!index.isOpen || index.holdsWholeFileLock()) continue;
    ready = index.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0) == RC_OK;
    if (ready) indexesLocked.push_back(&index);
  }
  if (ready &&
      db->journal.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 0) == RC_OK) {
    Header header;
    if (MarkLeftVoid(db) && ReadHeader(db, header) && header.end > kHeaderSize &&
        !NeedsRepair(db, header, true))
      Restart(db, header);
    db->journal.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  }
  for (auto it = indexesLocked.rbegin(); it != indexesLocked.rend(); ++it)
    (*it)->lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  ForgetLeftVoid(db);
  UnmapHeader(db);
  db->journal.close();
}
