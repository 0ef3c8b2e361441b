// Fixed-slot record tables and their records: the data file, slot arithmetic,
// loading a slot, and taking a record into use for several users.
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <typeinfo>
#include "istring.h"
#include "ithread.h"
#include "klvcmdline.h"
#include "klvprog.h"
#include "klvdbstrings.h"
#include "klvintent.h"
#include "klvjournal.h"
#include "klvprogram.h"
#include "klvvdb.h"
#include "klvwaitpointer.h"

namespace {

constexpr unsigned long kMsgRecordInUse = 1130;

IWindow* mainWindow() {
  KLVProgram* program = KLVDbProgram();
  return program ? program->getMainWindow() : nullptr;
}

// Writes the 4-byte header of a file the open has just created.
void writeHeader(KLVFile& file) {
  unsigned char one[4] = {1, 0, 0, 0};
  file.writeBlock(0, sizeof one, one);
}

}  // namespace

void KLVDbCheckHeader(KLVFile& file, int openResult, KLVFile::openModes mode) {
  if (IsError(openResult)) return;
  unsigned long size = 0;
  {
    IResourceLock lock(file.positionLock);
    if (file.setFilePos(KLVFILE_END, &size) != RC_OK) size = 0;
  }
  if (size >= KLVDB_HEADER_SIZE) return;
  // An empty file holds nothing yet (its header write failed, or another user
  // made it a moment ago): it gets its header. A file cut inside its header is
  // not used, so that no slot or body is ever placed over the header.
  const bool writable = mode != KLVFile::openRead && mode != KLVFile::openSharedRead;
  if (size == 0 && (openResult == RC_FILE_CREATED || writable)) {
    if (writable) writeHeader(file);
    return;
  }
  if (size == 0) return;
  ShowDbFailure(DBSTR_TABLE_HEADER_MISSING, {file.name.std()});
  file.close();
}

std::string KLVDbSideFileName(const char* fileName, const char* extension) {
  char source[256], side[256];
  std::string_view text(fileName);
  size_t n = IText::cutLength(text, sizeof source - 1);
  std::memcpy(source, text.data(), n);
  source[n] = '\0';
  side[0] = '\0';
  FormatFileName(0, FILENAME_REPLACE_EXTENSION, source, side, extension);
  return side;
}

KLVIndexTags::~KLVIndexTags() {
  for (unsigned int i = MAX_INDEXES; i-- > 0;) delete tags_[i].load(std::memory_order_relaxed);
}

INDEX_TAG& KLVIndexTags::make(unsigned int i) const {
  auto* made = new INDEX_TAG;
  made->file.lockOrder = KLVLockOrder::firstIndex + int(i);
  INDEX_TAG* found = nullptr;
  if (tags_[i].compare_exchange_strong(found, made, std::memory_order_acq_rel)) return *made;
  delete made;   // another thread made it first
  return *found;
}

int KLVIndexTags::numberOf(const INDEX_TAG* tag, unsigned int count) const {
  for (unsigned int i = 0; i < count && i < MAX_INDEXES; ++i)
    if (tag && tags_[i].load(std::memory_order_acquire) == tag) return int(i);
  return -1;
}

KLVDb::KLVDb(const char* name, unsigned int size, KLVFile::openModes mode) : openMode(mode), recSize(size) {
  std::string_view text(name ? name : "");
  size_t n = IText::cutLength(text, KLVDB_NAME_SIZE - 1);
  std::memcpy(fileName, text.data(), n);
  fileName[n] = '\0';
  // Every user locks a table's files in this order (klvfile.h); the indexes'
  // files get theirs with their descriptors.
  file.lockOrder = KLVLockOrder::recordSlots;
  journal.lockOrder = KLVLockOrder::journal;
  // The counter before the file: the header written to a new file raises it.
  openChangeCounter();
  file.keepPages(&changes, KLVDB_DATA_COUNTER_SLOT, true);
  KLVDbCheckHeader(file, file.open(fileName, openMode), openMode);
}

void KLVDb::openChangeCounter() {
  // Files open for one user keep their blocks without a counter. An open
  // closes what the counter had open first.
  if (openMode < KLVFile::openSharedRead || openMode > KLVFile::openSharedCreate) {
    if (changes.isOpen()) changes.close();
    return;
  }
  changes.open(KLVDbSideFileName(fileName, "dbc"), openMode != KLVFile::openSharedRead);
}

KLVDb::~KLVDb() {
  delete defaultSearch;
  JournalClose(this);
  SaveIntentsTableClosing(this);
  IndexControl(0, INDEXCMD_CLOSE, this, nullptr, 0);
  for (unsigned int i = 0; i < numIndexes && i < MAX_INDEXES; ++i) {
    delete indexTags[i].indexObject;
    indexTags[i].indexObject = nullptr;
  }
  file.close();
}

int KLVDb::closeFiles() {
  JournalClose(this);
  SaveIntentsTableClosing(this);
  IndexControl(0, INDEXCMD_CLOSE, this, nullptr, 0);
  file.close();
  changes.close();
  recsSeen_ = 0;
  absoluteName_.clear();
  goneUsersLookedFor = false;
  return RC_OK;
}

int KLVDb::openFiles(KLVRec* proto) {
  // A data file that is found missing and created again gets its header, so that
  // slots keep their places.
  openChangeCounter();
  KLVDbCheckHeader(file, file.open(fileName, openMode), openMode);
  recsSeen_ = 0;
  absoluteName_.clear();
  goneUsersLookedFor = false;
  IndexControl(0, INDEXCMD_OPEN, this, proto, 0);
  return RC_OK;
}

int KLVDb::eraseFiles() {
  if (file.isOpen) file.close();
  KLVFileName::eraseFile(fileName);
  // The saves in the journal belong to the erased files.
  if (journal.isOpen) journal.close();
  KLVFileName::eraseFile(KLVDbSideFileName(fileName, "dbj").c_str());
  if (changes.isOpen()) {
    changes.close();
    KLVFileName::eraseFile(KLVDbSideFileName(fileName, "dbc").c_str());
  }
  recsSeen_ = 0;
  for (unsigned int i = 0; i < numIndexes && i < MAX_INDEXES; ++i) {
    INDEX_TAG& tag = indexTags[i];
    if (tag.file.isOpen) tag.file.close();
    KLVFileName indexName(tag.fileName ? tag.fileName : "");
    if (!indexName.doesFileExist()) continue;
    if (indexName.eraseFile() != RC_OK) {
      IString text = IString("Unable to delete index file '") + indexName +
                     "'.  Data may not be consistent.  To recover: Exit program, Erase *.DBI from data "
                     "directory, and restart program.";
      KLVMsg::userMsg(text, KLVStyle::failure, nullptr);
    }
  }
  return RC_OK;
}

const std::string& KLVDb::absoluteFileName() {
  if (absoluteName_.empty()) {
    char resolved[PATH_MAX];
    absoluteName_ = ::realpath(fileName, resolved) ? resolved : fileName;
  }
  return absoluteName_;
}

KLVFile* KLVDb::fileNamed(const std::string& namePart) {
  return file.isOpen && file.name.fileNamePart().std() == namePart ? &file : nullptr;
}

KLVFile* KLVDb::bodyFileOf() { return nullptr; }

unsigned long KLVDb::numRecs() {
  unsigned long end = 0;
  {
    IResourceLock lock(file.positionLock);
    if (file.setFilePos(KLVFILE_END, &end) != RC_OK) end = 0;
  }
  const unsigned long count = end > KLVDB_HEADER_SIZE && recSize ? (end - KLVDB_HEADER_SIZE) / recSize : 0;
  unsigned long seen = recsSeen_.load(std::memory_order_relaxed);
  while (count > seen && !recsSeen_.compare_exchange_weak(seen, count, std::memory_order_relaxed)) {
  }
  return count;
}

bool KLVDb::holdsRecord(unsigned long recNum) {
  return recNum != 0 && (recNum <= recsSeen_.load(std::memory_order_relaxed) || recNum <= numRecs());
}

int KLVDb::writeSlot(KLVRec* rec, const void* bytes) {
  if (rec->recNum != 0) {
    return file.writeBlock(slotOffset(rec->recNum), recSize, bytes) == RC_OK ? RC_OK : RC_WRITE_FAILED;
  }
  // Appended at the next slot place: a partial slot that a failed write left at
  // the end is written over instead of moving every later slot off its place.
  if (!file.isOpen) return RC_WRITE_FAILED;
  const unsigned long number = numRecs() + 1;
  if (file.writeBlock(slotOffset(number), recSize, bytes) != RC_OK) return RC_WRITE_FAILED;
  rec->recNum = number;
  return RC_OK;
}

KLVDbRec::~KLVDbRec() {
  if (isInUse()) KLVDbRec::unuse();
  // A record read, changed and saved goes again at once: the next record of
  // its definition takes these field objects (and the room its texts had) in
  // place of making new ones. Only of a plain definition, which holds nothing
  // but its fields, and while the list holds it.
  if (keepFieldsAtEnd_ && ramFieldData && recDef && typeid(*recDef) == typeid(KLVRecDef)) {
    const unsigned long changes = KLVRecDef::listChanges();
    if (KLVRecDef::listHeld(recDef, changes)) keepFieldObjects(changes);
  }
}

int KLVDbRec::beginLoad(unsigned long number, bool& empty) {
  empty = number == 0;
  if (empty) {
    recNum = 0;
    init(DBCMD_NEW);
    return RC_OK;
  }
  if (!db || !db->holdsRecord(number)) return RC_BAD_RECNUM;
  recNum = number;
  return RC_OK;
}

int KLVDbRec::load(unsigned long number) {
  bool empty = false;
  int rc = beginLoad(number, empty);
  if (rc != RC_OK || empty) return rc;
  KLVPackBuffer buffer(db->recSize, 1024);
  if (!buffer.buffer) return RC_NO_MEMORY;
  rc = db->file.readBlock(db->slotOffset(number), db->recSize, buffer.buffer);
  if (rc != RC_OK) return rc;
  return unpack(buffer, 1) == RC_OK ? RC_OK : RC_READ_FAILED;
}

int KLVDbRec::use() {
  if (recNum == 0 || !db) {
    ramFlags |= RECFLAG_INUSE;
    return RC_OK;
  }
  const unsigned long offset = db->slotOffset(recNum);
  // An exclusive lock succeeds only while no other user holds the slot at all.
  // Another user's hold keeps it waiting for seconds: the wait pointer shows
  // meanwhile (on the main thread, whose windows it is over).
  // The exclusive lock is changed to shared in the same request.
  bool shared = false;
  auto lockSlot = [&] {
    std::optional<KLVWaitPointer> busy;
    if (IThread::isMainThread()) busy.emplace(KLVGetProgram());
    return db->file.lockBlockForUse(offset, db->recSize, shared);
  };
  while (lockSlot() != RC_OK) {
    int answer = KLVMsg::userMsg(kMsgRecordInUse, KLVStyle::questionCancel, mainWindow());
    if (answer == KLVPrompt::yes) continue;
    if (answer == KLVPrompt::no) {
      ramFlags |= RECFLAG_READONLY;
      return RC_OK;
    }
    return RC_LOCK_REFUSED;
  }
  if (!shared) {
    KLVMsg::userMsg("KLVDbRec::use - Can't change to a shared lock", KLVStyle::failure, nullptr);
    db->file.lockBlock(offset, db->recSize, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
    return RC_LOCK_REFUSED;
  }
  ramFlags |= RECFLAG_INUSE;
  return RC_OK;
}

int KLVDbRec::unuse() {
  if (isInUse() && recNum != 0 && db)
    db->file.lockBlock(db->slotOffset(recNum), db->recSize, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1);
  ramFlags &= static_cast<unsigned short>(~RECFLAG_INUSE);
  return RC_OK;
}
