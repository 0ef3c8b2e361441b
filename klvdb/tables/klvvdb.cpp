// Variable-length record tables: 13-byte slots (or the read-only 10-byte layout)
// pointing at record bodies in the body file.
#include <algorithm>
#include <cstring>
#include <utility>
#include <memory>
#include <optional>
#include "klvbulkwrites.h"
#include "klvindexctl.h"
#include "klvintent.h"
#include "klvjournal.h"
#include "klvprog.h"
#include "klvvdb.h"

namespace {

unsigned long fileSize(KLVFile& file) {
  unsigned long end = 0;
  IResourceLock lock(file.positionLock);
  return file.setFilePos(KLVFILE_END, &end) == RC_OK ? end : 0;
}

}  // namespace

void KLVVDb::newIdentity() {
  static std::atomic<std::uint64_t> last{0};
  identity_.store(last.fetch_add(1, std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

KLVVDb::KLVVDb(const char* name, KLVFile::openModes mode) : KLVDb(name, KLVVDB_SLOT_SIZE, mode) {
  flags |= KLVDB_FLAG_VARIABLE;
  newIdentity();
  bodyFile.keepPages(&changes, KLVDB_BODY_COUNTER_SLOT, true);
  int rc = bodyFile.open(KLVDbSideFileName(fileName, "dbv").c_str(), openMode);
  if (IsError(rc)) return;
  bodyFile.shared = 0;
  KLVDbCheckHeader(bodyFile, rc, openMode);
}

// The journal closes first: its last flush of the table's files reaches the
// bodies through the body file's own descriptor, not through an open of the
// file's name (two calls more, and the name may stand for another file by
// then).
KLVVDb::~KLVVDb() {
  JournalClose(this);
  bodyFile.close();
}

int KLVVDb::openFiles(KLVRec* proto) {
  bodySizeSeen_ = 0;
  newIdentity();
  KLVDb::openFiles(proto);
  int rc = bodyFile.open(KLVString(), openMode);
  if (!IsError(rc)) {
    bodyFile.shared = 0;
    KLVDbCheckHeader(bodyFile, rc, openMode);
  }
  return RC_OK;
}

int KLVVDb::closeFiles() {
  JournalClose(this);   // as the destructor does
  bodyFile.close();
  bodySizeSeen_ = 0;
  newIdentity();
  return KLVDb::closeFiles();
}

KLVFile* KLVVDb::fileNamed(const std::string& namePart) {
  if (bodyFile.isOpen && bodyFile.name.fileNamePart().std() == namePart) return &bodyFile;
  return KLVDb::fileNamed(namePart);
}

KLVFile* KLVVDb::bodyFileOf() { return &bodyFile; }

int KLVVDb::eraseFiles() {
  if (bodyFile.isOpen) bodyFile.close();
  bodyFile.name.eraseFile();
  return KLVDb::eraseFiles();
}

int KLVVDb::readSlot(unsigned long recNum, unsigned char image[KLVVDB_SLOT_SIZE]) {
  if (!uses8BitTypes) return file.readBlock(slotOffset(recNum), KLVVDB_SLOT_SIZE, image);
  unsigned char old[KLVVDB_OLD_SLOT_SIZE];
  int rc = file.readBlock(slotOffset(recNum), KLVVDB_OLD_SLOT_SIZE, old);
  if (rc != RC_OK) return rc;
  image[0] = old[0];
  KLVSlot::setType(image, old[1]);
  std::memcpy(image + 5, old + 2, 8);
  return RC_OK;
}

int KLVVDb::readSlots(unsigned long first, unsigned long count, unsigned char* images) {
  const unsigned int size = uses8BitTypes ? KLVVDB_OLD_SLOT_SIZE : KLVVDB_SLOT_SIZE;
  if (!uses8BitTypes) return file.readBlock(slotOffset(first), count * size, images);
  std::unique_ptr<unsigned char[]> old(new unsigned char[count * size]);
  int rc = file.readBlock(slotOffset(first), count * size, old.get());
  if (rc != RC_OK) return rc;
  for (unsigned long i = 0; i < count; ++i) {
    const unsigned char* from = old.get() + i * size;
    unsigned char* to = images + i * KLVVDB_SLOT_SIZE;
    to[0] = from[0];
    KLVSlot::setType(to, from[1]);
    std::memcpy(to + 5, from + 2, 8);
  }
  return RC_OK;
}

bool KLVVDb::bodyWithinFile(const unsigned char image[KLVVDB_SLOT_SIZE], unsigned long* knownSize) {
  const uint32_t length = KLVSlot::length(image), offset = KLVSlot::offset(image);
  // The slot comes from the file: its body must lie within the body file before
  // anything is allocated or read for it.
  if (length == 0) return true;
  // Bodies lie behind the file's header: one over it is damage.
  if (offset < KLVDB_HEADER_SIZE) return false;
  const uint64_t end = uint64_t(offset) + length;
  if (end <= bodySizeSeen_.load(std::memory_order_relaxed) || (knownSize && end <= *knownSize)) return true;
  const unsigned long size = fileSize(bodyFile);
  if (knownSize) *knownSize = size;
  unsigned long seen = bodySizeSeen_.load(std::memory_order_relaxed);
  while (size > seen && !bodySizeSeen_.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
  }
  return end <= size;
}

int KLVVDb::readBody(const unsigned char image[KLVVDB_SLOT_SIZE], KLVPackBuffer*& buffer, unsigned long* knownSize) {
  const uint32_t length = KLVSlot::length(image), offset = KLVSlot::offset(image);
  buffer = nullptr;
  if (!bodyWithinFile(image, knownSize)) return RC_READ_FAILED;
  auto body = std::make_unique<KLVPackBuffer>(length, 1024);
  if (length != 0) {
    if (!body->buffer) return RC_NO_MEMORY;
    int rc = bodyFile.readBlock(offset, length, body->buffer);
    if (rc != RC_OK) return rc;
  }
  buffer = body.release();
  return RC_OK;
}

int KLVVDb::readBodyBytes(const unsigned char image[KLVVDB_SLOT_SIZE], std::vector<unsigned char>& bytes,
                          unsigned long* knownSize) {
  const uint32_t length = KLVSlot::length(image), offset = KLVSlot::offset(image);
  if (!bodyWithinFile(image, knownSize)) {
    bytes.clear();
    return RC_READ_FAILED;
  }
  // Not cleared first: only bytes beyond the last body's are zeroed before the read.
  bytes.resize(length);
  return length == 0 ? RC_OK : bodyFile.readBlock(offset, length, bytes.data());
}

int KLVVDb::readBodyRun(const unsigned char image[KLVVDB_SLOT_SIZE], unsigned long runLength, bool backward,
                        KLVReadRoom& run, unsigned long& start, unsigned long& got, unsigned long* knownSize) {
  const unsigned long length = KLVSlot::length(image), offset = KLVSlot::offset(image);
  start = 0;
  got = 0;
  if (!bodyWithinFile(image, knownSize) || length == 0) return length == 0 ? RC_OK : RC_READ_FAILED;
  // The body lies within a size the file had: the run goes no further.
  const unsigned long size = std::max(bodySizeSeen_.load(std::memory_order_relaxed), knownSize ? *knownSize : 0UL);
  const unsigned long span = std::max(runLength, length);
  unsigned long from = offset, to = std::min(size, offset + span);
  if (backward) {
    to = offset + length;
    from = to - KLVDB_HEADER_SIZE > span ? to - span : KLVDB_HEADER_SIZE;
  }
  if (run.size() < to - from) {
    // Emptied first: the bytes of the last run would be copied into the new room.
    run.clear();
    run.resize(to - from);
  }
  const int rc = bodyFile.readBlock(from, to - from, run.data());
  if (rc != RC_OK) return rc;
  start = from;
  got = to - from;
  return RC_OK;
}

namespace {
thread_local std::function<void()> betweenSlotAndBody;
}

void KLVDbTesting::betweenSlotAndBody(std::function<void()> run) { ::betweenSlotAndBody = std::move(run); }

template <class ReadBody, class Discard>
int KLVVDb::readSlotThenBody(unsigned long recNum, unsigned char image[KLVVDB_SLOT_SIZE], ReadBody readBody,
                             Discard discard) {
  // Files open for one user, and a thread whose locks keep the writers out
  // (a walk's step, a save), need neither.
  const bool guarded = changes.isOpen() && file.readsLockRanges();
  bool locked = false;
  int rc = RC_OK;
  for (int attempt = 0;; ++attempt) {
    std::uint64_t stamp = 0;
    if (guarded && !locked && (attempt >= 2 || !writesQuiet(stamp))) {
      rc = file.lockBlock(slotOffset(recNum), recSize, KLVFile::sharedLock, nullptr, KLVFile::lockCommand, 1);
      if (rc != RC_OK) return rc;
      locked = true;
    }
    {
      KLVFileReadCover cover(locked ? &file : nullptr);
      // Without the slot's lock the write mark decides (quietSince below), so
      // a slot not kept in memory is read without a range lock of its own.
      KLVFileUnlockedReads unlocked(guarded && !locked ? &file : nullptr);
      rc = readSlot(recNum, image);
      if (rc == RC_OK && ::betweenSlotAndBody) std::exchange(::betweenSlotAndBody, nullptr)();
      if (rc == RC_OK) rc = readBody();
    }
    if (!guarded || locked || quietSince(stamp)) break;
    discard();
  }
  if (locked) file.lockBlock(slotOffset(recNum), recSize, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1);
  return rc;
}

int KLVVDb::readSlotAndBody(unsigned long recNum, unsigned char image[KLVVDB_SLOT_SIZE], KLVPackBuffer*& buffer,
                            unsigned long* knownSize) {
  buffer = nullptr;
  return readSlotThenBody(
      recNum, image, [&] { return readBody(image, buffer, knownSize); },
      [&] {
        delete buffer;
        buffer = nullptr;
      });
}

int KLVVDb::readSlotAndBodyBytes(unsigned long recNum, unsigned char image[KLVVDB_SLOT_SIZE],
                                 std::vector<unsigned char>& bytes, unsigned long* knownSize) {
  return readSlotThenBody(
      recNum, image, [&] { return readBodyBytes(image, bytes, knownSize); }, [] {});
}

int KLVVDb::saveTypeOnly(unsigned long recNum, unsigned long type, KLVRec* proto) {
  if (!holdsRecord(recNum)) return RC_BAD_RECNUM;
  const unsigned long offset = slotOffset(recNum);
  const unsigned int size = uses8BitTypes ? KLVVDB_OLD_SLOT_SIZE : KLVVDB_SLOT_SIZE;
  // A bulk job's change goes into its batch as a save's writes do: no flush of
  // its own, and made safe with the batch's saves through the journal.
  const bool batched = proto && !uses8BitTypes && KLVBulkWrites::active();
  if (batched)
    if (int rc = KLVBulkSaves::beforeSave(this)) return rc;
  // Locked as a save locks: the slot from its read to its write (else another
  // user's save in between would be written over with the old body's place),
  // and the indexes, whose run of writes tells the readers without locks.
  if (file.lockBlock(offset, recSize, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 1) != RC_OK)
    return RC_LOCK_REFUSED;
  int rc = LockAllIndexes(0, this, 1);
  if (rc == RC_OK) {
    // A change of type in place may make a record of a kind a walk looked for.
    NoteOthersWrites(this);
    std::optional<KLVSaveIntent> intent;
    if (batched) {
      intent.emplace(this, proto, recNum);
      if (!intent->ok()) rc = RC_WRITE_FAILED;
    }
    unsigned char slot[KLVVDB_SLOT_SIZE];
    if (rc == RC_OK && file.readBlock(offset, size, slot) != RC_OK) rc = RC_FAILED;
    if (rc == RC_OK) {
      if (uses8BitTypes) slot[1] = static_cast<unsigned char>(type);
      else KLVSlot::setType(slot, static_cast<uint32_t>(type));
      rc = file.writeBlock(offset, size, slot) == RC_OK ? RC_OK : RC_WRITE_FAILED;
    }
    if (intent) {
      if (rc == RC_OK) rc = intent->commit();
      if (rc == RC_OK) KLVBulkSaves::keepSlot(this, offset);
      else KLVBulkSaves::failureTold();
      // The note is taken back while the locks keep every other save out.
      intent.reset();
    }
    UnlockAllIndexes(0, this);
  }
  file.lockBlock(offset, recSize, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
  return rc;
}

int KLVVDb::getTypeWithoutLoading(unsigned long recNum, unsigned long& type) {
  type = 0;
  if (!holdsRecord(recNum)) return RC_BAD_RECNUM;
  unsigned char slot[KLVVDB_SLOT_SIZE];
  if (readSlot(recNum, slot) != RC_OK) return RC_FAILED;
  type = KLVSlot::type(slot);
  return RC_OK;
}

KLVVDbRec::KLVVDbRec() : recordType(0, 8, 0, 0) {}

int KLVVDbRec::pack(KLVPackBuffer& buffer, int) {
  slotImage[0] = flags;
  KLVSlot::setType(slotImage, static_cast<uint32_t>(recordType.value));
  return KLVRec::pack(buffer, 0);
}

void KLVVDbRec::takeSlotMarks() {
  flags = KLVSlot::status(slotImage);
  recordType.value = static_cast<int32_t>(KLVSlot::type(slotImage));
}

int KLVVDbRec::unpack(KLVPackBuffer& buffer, int) {
  takeSlotMarks();
  return KLVRec::unpack(buffer, 0);
}

void KLVVDbRec::loadSlotOnly(unsigned long number, const unsigned char image[KLVVDB_SLOT_SIZE]) {
  recNum = number;
  std::memcpy(slotImage, image, KLVVDB_SLOT_SIZE);
  takeSlotMarks();
}

int KLVVDbRec::load(unsigned long number) {
  bool empty = false;
  int rc = beginLoad(number, empty);
  if (rc != RC_OK || empty) return rc;
  unsigned char image[KLVVDB_SLOT_SIZE];
  KLVPackBuffer* body = nullptr;
  rc = static_cast<KLVVDb*>(db)->readSlotAndBody(number, image, body);
  std::unique_ptr<KLVPackBuffer> owned(body);
  return rc != RC_OK ? rc : loadFromBody(number, image, *body);
}

int KLVVDbRec::loadFromSlot(unsigned long number, const unsigned char image[KLVVDB_SLOT_SIZE],
                            unsigned long* knownBodySize) {
  if (!db) return RC_FAILED;
  recNum = number;
  std::memcpy(slotImage, image, KLVVDB_SLOT_SIZE);
  KLVPackBuffer* body = nullptr;
  int rc = static_cast<KLVVDb*>(db)->readBody(slotImage, body, knownBodySize);
  if (rc != RC_OK) return rc;
  std::unique_ptr<KLVPackBuffer> owned(body);
  return unpack(*body, 1) == RC_OK ? RC_OK : RC_READ_FAILED;
}

int KLVVDbRec::loadFromBody(unsigned long number, const unsigned char image[KLVVDB_SLOT_SIZE], KLVPackBuffer& body) {
  if (!db) return RC_FAILED;
  recNum = number;
  std::memcpy(slotImage, image, KLVVDB_SLOT_SIZE);
  return unpack(body, 1) == RC_OK ? RC_OK : RC_READ_FAILED;
}

namespace {
// A pack buffer over bytes it does not own: read only, never freed by it.
struct BorrowedBytes : KLVPackBuffer {
  BorrowedBytes(const unsigned char* bytes, unsigned long length) : KLVPackBuffer(0, 0) {
    buffer = length ? const_cast<unsigned char*>(bytes) : nullptr;
    bufferSize = static_cast<uint32_t>(length);
  }
  ~BorrowedBytes() { buffer = nullptr; }
};
}  // namespace

int KLVVDbRec::loadFromBytes(unsigned long number, const unsigned char image[KLVVDB_SLOT_SIZE],
                             const unsigned char* bytes, unsigned long length) {
  BorrowedBytes body(bytes, length);
  return loadFromBody(number, image, body);
}

bool KLVVDbRec::storedFieldsEnd(const unsigned char* body, unsigned long length, int lastField,
                                unsigned long& end) {
  if (lastField <= 0) {
    end = 0;
    return true;
  }
  unsigned long at = 0, size = 0;
  if (!storedField(body, length, lastField, at, size)) return false;
  // A text's size leaves out its zero byte.
  end = at + size + (fieldInfo[lastField].type == FIELD_TYPE_STRING ? 1 : 0);
  return end <= length;
}

int KLVVDbRec::placeBody(KLVPackBuffer& packed, const unsigned char* previousSlot) {
  const uint32_t length = packed.curOffset;
  KLVFile& bodyFile = static_cast<KLVVDb*>(db)->bodyFile;
  uint32_t offset = 0;
  if (length != 0) {
    if (previousSlot && KLVSlot::length(previousSlot) >= length) {
      offset = KLVSlot::offset(previousSlot);
      if (bodyFile.writeBlock(offset, length, packed.buffer) != RC_OK) return RC_WRITE_FAILED;
    } else {
      // Appended at the end just found: while a save holds its table (the
      // index locks, or the journal's) nobody else writes the body file, so
      // the end stays until the write.
      const unsigned long end = bodyFile.isOpen ? fileSize(bodyFile) : 0;
      if (end < KLVDB_HEADER_SIZE) return RC_WRITE_FAILED;
      if (bodyFile.writeBlock(end, length, packed.buffer) != RC_OK) return RC_WRITE_FAILED;
      offset = static_cast<uint32_t>(end);
    }
  }
  KLVSlot::setType(slotImage, static_cast<uint32_t>(recordType.value));
  KLVSlot::setOffset(slotImage, offset);
  KLVSlot::setLength(slotImage, length);
  return RC_OK;
}

KLVRec* KLVVDbRec::copyRec(int flag) {
  KLVRec* copy = KLVRec::copyRec(flag);
  if (auto* v = dynamic_cast<KLVVDbRec*>(copy)) {
    v->flags = flags;
    v->recordType.value = recordType.value;
  }
  return copy;
}
