// The save road of both record kinds: the record's slot and every index file
// locked, the record (and its body) written, each index brought from the old
// keys to the new ones, the locks released.
#include "klvbulkwrites.h"
#include "klvcachedcast.h"
#include "klvdbstrings.h"
#include "klvindexctl.h"
#include "klvintent.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvvdb.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace {

// A read-only record is never written; a hook may refuse the save. Both give
// -10006 before anything is locked.
int MaySave(KLVRec* rec) {
  if (rec->ramFlags & RECFLAG_READONLY) {
    KLVProgram* program = KLVDbProgram();
    KLVMsg::userMsg(DBSTR_RECORD_READ_ONLY, KLVStyle::failure, program ? program->getMainWindow() : nullptr);
    return RC_SAVE_REFUSED;
  }
  for (KLVSaveHook* hook = rec->saveHooks; hook; hook = hook->next)
    if (hook->beforeSave(rec, 0) == RC_SAVE_REFUSED) return RC_SAVE_REFUSED;
  return RC_OK;
}

void AfterSave(KLVRec* rec, KLVRec* previous) {
  for (KLVSaveHook* hook = rec->saveHooks; hook; hook = hook->next) hook->afterSave(rec, previous, 0);
}

// The room a save packs its record into. The thread's own room is kept from
// save to save, so that a save takes no heap block for it; a save inside
// another one (from a hook) has a room of its own. A room grown by an
// unusually long record is not kept.
class PackRoom {
public:
  explicit PackRoom(unsigned long size) {
    Kept& kept = keptRoom();
    if (!kept.taken) {
      if (!kept.buffer || kept.buffer->bufferSize < size)
        kept.buffer = std::make_unique<KLVPackBuffer>(std::max(size, 1024UL), 1024);
      kept.taken = true;
      buffer_ = kept.buffer.get();
    } else {
      own_ = std::make_unique<KLVPackBuffer>(size, 1024);
      buffer_ = own_.get();
    }
    buffer_->curOffset = 0;
  }
  ~PackRoom() {
    if (own_) return;
    Kept& kept = keptRoom();
    kept.taken = false;
    if (kept.buffer->bufferSize > kKeptLimit) kept.buffer.reset();
  }
  PackRoom(const PackRoom&) = delete;
  PackRoom& operator=(const PackRoom&) = delete;
  KLVPackBuffer& buffer() { return *buffer_; }

private:
  static constexpr unsigned long kKeptLimit = 64 * 1024;
  struct Kept {
    std::unique_ptr<KLVPackBuffer> buffer;
    bool taken = false;
  };
  static Kept& keptRoom() {
    thread_local Kept kept;
    return kept;
  }
  KLVPackBuffer* buffer_ = nullptr;
  std::unique_ptr<KLVPackBuffer> own_;
};

// The copy of the record as stored, read under the save's locks so that no other
// save slips in between; also when it is marked deleted, so that its entries
// are replaced. It leaves the position of the table's default search alone.
KLVRec* StoredCopy(KLVDbRec* rec) {
  if (rec->recNum == 0) return nullptr;
  return rec->newRec(DBCMD_RECNUM, rec->recNum, nullptr, DBFLAG_ALLOW_DELETED | DBFLAG_KEEP_POSITION, nullptr, 0);
}

// The fields of the stored copy that the save reads: those its indexes' keys
// read, when each index says which and no hook is told of the copy; -1: all.
int FieldsOfCopyRead(KLVDbRec* rec) {
  if (rec->saveHooks) return -1;
  int upTo = 0;
  for (unsigned int i = 0; i < rec->db->numIndexes; ++i) {
    const int last = rec->db->indexTags[i].keyFieldsUpTo;
    if (last < 0) return -1;
    upTo = std::max(upTo, last);
  }
  return upTo;
}

// The width of the field at `at` of a body as pack wrote it, by its stored
// width (KLVRec::storedWidth; a text's is found at its zero byte). false when
// the body ends before the field or inside it.
bool FieldWidth(const unsigned char* body, unsigned long length, unsigned long at, long stored, unsigned long& width) {
  if (at >= length) return false;
  if (stored == KLVRec::storedText) {
    const void* zero = std::memchr(body + at, 0, length - at);
    if (!zero) return false;
    width = static_cast<unsigned long>(static_cast<const unsigned char*>(zero) - (body + at)) + 1;
    return true;
  }
  width = static_cast<unsigned long>(stored);
  return width <= length - at;
}

// Whether two bodies as pack wrote them (the stored and the packed one) hold
// the same bytes for every field up to prefix and for the named ones (in
// order, each once), walked side by side field by field as
// KLVRec::storedField reads them. false also when a compared field's place is
// not told by the bytes.
bool SameKeyFields(KLVVDbRec* rec, const unsigned char* a, unsigned long aLength, const unsigned char* b,
                   unsigned long bLength, int prefix, const int* named, int count) {
  const int last = std::max(prefix, count ? named[count - 1] : 0);
  if (last == 0) return true;
  if (last > rec->numFields()) return false;
  // Field 1 starts after what the record stores before its fields (an item's links).
  unsigned long aAt = 0, bAt = 0;
  if (!rec->storedFieldsEnd(a, aLength, 0, aAt) || !rec->storedFieldsEnd(b, bLength, 0, bAt)) return false;
  if (aAt > aLength || bAt > bLength) return false;
  if (const int same = rec->sameStoredFields(a + aAt, aLength - aAt, b + bAt, bLength - bAt, prefix, named, count);
      same >= 0)
    return same == 1;
  const KLVFieldDescriptor* table = rec->fieldInfo;
  const int* nextNamed = named;
  const int* const namedEnd = named + count;
  for (int f = 1; f <= last; ++f) {
    const bool isNamed = nextNamed != namedEnd && *nextNamed == f;
    nextNamed += isNamed;
    // The last field of the prefix and the named ones must be found in the bytes.
    const bool mustBeThere = isNamed || f == prefix;
    void* data = table[f].stored ? rec->fieldData(static_cast<unsigned long>(f)) : nullptr;
    if (!data) {
      if (mustBeThere) return false;
      continue;
    }
    const long stored = KLVRec::storedWidth(table[f].type, data);
    if (stored == KLVRec::storedUnknown) return false;
    unsigned long aWidth = 0;
    if (!FieldWidth(a, aLength, aAt, stored, aWidth)) return false;
    if (mustBeThere && aWidth == 0) return false;   // stores nothing
    if (isNamed || f <= prefix) {
      // b holds the field at bAt with the same width and bytes exactly when it
      // holds a's bytes there, a text's zero byte with them (which ends b's
      // text where a's ends): one compare, without a search of b.
      if (bAt >= bLength || aWidth > bLength - bAt || std::memcmp(a + aAt, b + bAt, aWidth) != 0) return false;
      aAt += aWidth;
      bAt += aWidth;
      continue;
    }
    unsigned long bWidth = 0;
    if (!FieldWidth(b, bLength, bAt, stored, bWidth)) return false;
    aAt += aWidth;
    bAt += bWidth;
  }
  return true;
}

// Whether no index can have other keys for the record than those of its
// stored copy: every index reads its keys from fields it names, or from the
// fields up to upTo (with the record's type and slot), none is a quick list
// (its line reads more, and is moved by each save), the stored slot's status
// byte and type are those of the save, and the stored body's bytes of those
// fields are the packed ones. Equal bytes decode to equal fields, so each
// index's update would find the old key equal to the new one and leave it.
bool KeysUnchanged(KLVVDbRec* rec, int upTo, const unsigned char* image, const std::vector<unsigned char>& body,
                   const KLVPackBuffer& packed) {
  if (upTo < 0) return false;
  // The fields up to prefix (of indexes that do not name theirs), and the
  // named ones in order, each once.
  constexpr int kMostNamed = 32;
  int named[kMostNamed];
  int count = 0, prefix = 0;
  for (unsigned int i = 0; i < rec->db->numIndexes; ++i) {
    const INDEX_TAG& tag = rec->db->indexTags[i];
    if (tag.flags & INDEX_FLAG_QUICKLIST) return false;
    if (tag.keyFields.empty()) {
      prefix = std::max(prefix, tag.keyFieldsUpTo);
      continue;
    }
    for (int f : tag.keyFields) {
      if (f < 1 || f > tag.keyFieldsUpTo) return false;
      int* at = std::lower_bound(named, named + count, f);
      if (at != named + count && *at == f) continue;
      if (count == kMostNamed) return false;
      std::copy_backward(at, named + count, named + count + 1);
      *at = f;
      ++count;
    }
  }
  if (KLVSlot::status(image) != KLVSlot::status(rec->slotImage) || (KLVSlot::status(image) & RECFLAG_DELETED) ||
      KLVSlot::type(image) != KLVSlot::type(rec->slotImage) || KLVSlot::type(image) != rec->recType())
    return false;
  return SameKeyFields(rec, body.data(), body.size(), packed.buffer, packed.curOffset, prefix, named, count);
}

// What a save of a variable-length table knows of the record as stored, read
// straight from its slot and body (the save holds the slot): the slot, and an
// object of the stored type unless the indexes' keys cannot have changed
// (keysKept: no index is updated). Only the fields the save reads are decoded:
// the later ones of a copy that nobody else sees keep their first values.
struct Stored {
  bool found = false;   // image holds the stored slot
  bool keysKept = false;
  unsigned char image[KLVVDB_SLOT_SIZE] = {};
  KLVVDbRec* copy = nullptr;
  // The slot the new body may take the place of: the copy's, or the one read
  // when no copy is needed.
  const unsigned char* previousSlot() const { return copy ? copy->slotImage : keysKept ? image : nullptr; }
};

// The slot and body the thread's last load alone read (KLVKeepLoadedForSave).
struct LoadedForSave {
  const KLVVDb* table = nullptr;   // null: none kept
  unsigned long recNum = 0;
  std::uint64_t mark = 0;
  unsigned char image[KLVVDB_SLOT_SIZE] = {};
  std::vector<unsigned char> body;
};
thread_local LoadedForSave loadedForSave;

// Whether the bytes the record's load read are still those stored, taken
// into stored.image and body. Another user may have saved the record since
// the load (a record in use keeps other saves out only from its lock on,
// which came after the read), and a repair of a gone user's save writes
// slots without their locks: so nobody may have written the table between
// the load's mark and this save's index locks (every writer of the data file
// holds all of them and changes the mark, older copies of the program its
// other slot), and this save's begin, which repairs under this save's own
// locks, repaired nothing. Taken or not, they are not kept for a later save.
bool TakeLoaded(KLVVDbRec* rec, KLVVDb* table, bool mayTakeLoaded, Stored& stored, std::vector<unsigned char>& body) {
  LoadedForSave& kept = loadedForSave;
  if (kept.table != table) return false;
  kept.table = nullptr;
  if (!mayTakeLoaded || kept.recNum != rec->recNum || !NoWritesSinceMark(table, kept.mark))
    return false;
  std::memcpy(stored.image, kept.image, sizeof stored.image);
  body.swap(kept.body);
  return true;
}

void ReadStored(KLVVDbRec* rec, const KLVPackBuffer& packed, bool mayTakeLoaded, Stored& stored) {
  auto* table = static_cast<KLVVDb*>(rec->db);
  if (rec->recNum == 0 || !table->holdsRecord(rec->recNum)) return;
  // The thread's room of the longest body read, taken while the copy is made
  // (making an object may load a definition, which a save inside would use).
  thread_local std::vector<unsigned char> room;
  std::vector<unsigned char> body = std::move(room);
  struct GiveBack {
    std::vector<unsigned char>& body;
    ~GiveBack() { room = std::move(body); }
  } giveBack{body};
  if (!TakeLoaded(rec, table, mayTakeLoaded, stored, body) &&
      table->readSlotAndBodyBytes(rec->recNum, stored.image, body) != RC_OK)
    return;
  stored.found = true;
  const int upTo = FieldsOfCopyRead(rec);
  if (KeysUnchanged(rec, upTo, stored.image, body, packed)) {
    stored.keysKept = true;
    return;
  }
  KLVRec* made = rec->makeRecordOfType(KLVSlot::type(stored.image), DBFLAG_ALLOW_DELETED | DBFLAG_KEEP_POSITION);
  auto* copy = KLVCachedCast<KLVVDbRec>(made);
  if (!copy || (copy->ramFlags & RECFLAG_DISCARD)) {
    delete made;
    return;
  }
  // A record belongs to the table it was read from, whatever its type's definition names.
  copy->db = table;
  unsigned long fieldsEnd = 0;
  const bool part = upTo >= 0 && copy->storedFieldsEnd(body.data(), body.size(), upTo, fieldsEnd);
  if (part && copy->loadFromBytes(rec->recNum, stored.image, body.data(), fieldsEnd) == RC_OK) {
    stored.copy = copy;
    return;
  }
  // Whole (also when a class's own decoding wants more than the first fields).
  if (copy->loadFromBytes(rec->recNum, stored.image, body.data(), body.size()) != RC_OK) {
    delete copy;
    return;
  }
  stored.copy = copy;
}

// Under the save's locks: repairs what a crash or a gone user's save may have
// left, then notes this save's intent; its writes are held back until commit.
bool BeginWrites(KLVDbRec* rec, std::optional<KLVSaveIntent>& intent) {
  intent.emplace(rec->db, rec, rec->recNum);
  return intent->ok();
}

// The held-back writes made safe and written. A record appended by a save that
// failed here has no number.
int CommitWrites(KLVDbRec* rec, std::optional<KLVSaveIntent>& intent, unsigned long numberBefore) {
  const int rc = intent->commit();
  intent.reset();
  if (rc != RC_OK) rec->recNum = numberBefore;
  return rc;
}

// Releases the locks of a failed save and gives its result. Its note is taken
// back first, while the locks keep every other save out.
int Fail(KLVDb* db, KLVDbRec* rec, KLVRec* previous, int result, std::optional<KLVSaveIntent>* intent = nullptr) {
  if (intent) intent->reset();
  KLVBulkSaves::failureTold();
  UnlockRec(db, rec);
  delete previous;
  return result;
}

}  // namespace

void KLVKeepLoadedForSave(KLVVDb* table, unsigned long recNum, std::uint64_t mark,
                          const unsigned char image[KLVVDB_SLOT_SIZE], std::vector<unsigned char>& body) {
  LoadedForSave& kept = loadedForSave;
  kept.table = table;
  kept.recNum = recNum;
  kept.mark = mark;
  std::memcpy(kept.image, image, sizeof kept.image);
  kept.body.swap(body);
}

int KLVDbRec::save() {
  if (int rc = MaySave(this)) return rc;
  if (!db) return RC_FAILED;

  // The slot is written whole: what the record leaves of it is zeros.
  PackRoom room(db->recSize);
  KLVPackBuffer& buffer = room.buffer();
  if (!buffer.buffer) return RC_NO_MEMORY;
  std::memset(buffer.buffer, 0, db->recSize);
  if (int rc = pack(buffer, 1)) return rc;

  if (int rc = KLVBulkSaves::beforeSave(db)) return rc;
  if (int rc = LockRec(db, this, 1)) return rc;
  std::optional<KLVSaveIntent> intent;
  const unsigned long numberBefore = recNum;
  if (!BeginWrites(this, intent)) return Fail(db, this, nullptr, RC_WRITE_FAILED, &intent);
  KLVRec* previous = StoredCopy(this);
  if (int rc = db->writeSlot(this, buffer.buffer)) return Fail(db, this, previous, rc, &intent);
  // The record is stored: an index that cannot follow is flagged for rebuilding.
  UpdateIndexes(0, db, this, previous);
  if (int rc = CommitWrites(this, intent, numberBefore)) return Fail(db, this, previous, rc);
  KLVBulkSaves::keepSlot(db, db->slotOffset(recNum));
  UnlockRec(db, this);

  ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
  AfterSave(this, previous);
  delete previous;
  return RC_OK;
}

int KLVVDbRec::save() {
  if (int rc = MaySave(this)) return rc;
  auto* table = static_cast<KLVVDb*>(db);
  // Tables of the old 10-byte slots are only read.
  if (!table || table->uses8BitTypes) return RC_FAILED;

  // Room most bodies fit; a larger one grows.
  PackRoom room(1024);
  KLVPackBuffer& buffer = room.buffer();
  if (!buffer.buffer) return RC_NO_MEMORY;
  if (int rc = pack(buffer, 0)) return rc;

  if (int rc = KLVBulkSaves::beforeSave(db)) return rc;
  if (int rc = LockRec(db, this, 1)) return rc;
  std::optional<KLVSaveIntent> intent;
  const unsigned long numberBefore = recNum;
  if (!BeginWrites(this, intent)) return Fail(db, this, nullptr, RC_WRITE_FAILED, &intent);
  Stored stored;
  ReadStored(this, buffer, !intent->repaired(), stored);
  KLVVDbRec* previous = stored.copy;
  if (int rc = placeBody(buffer, stored.previousSlot())) return Fail(db, this, previous, rc, &intent);
  if (int rc = db->writeSlot(this, slotImage)) return Fail(db, this, previous, rc, &intent);
  // The record is stored: an index that cannot follow is flagged for rebuilding.
  if (!stored.keysKept) UpdateIndexes(0, db, this, previous);
  if (int rc = CommitWrites(this, intent, numberBefore)) return Fail(db, this, previous, rc);
  KLVBulkSaves::keepSlot(db, db->slotOffset(recNum));

  // The hooks run while the record and its indexes are still locked; the
  // stored copy, this save's own, goes after the locks, which others wait for.
  ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
  AfterSave(this, previous);
  UnlockRec(db, this);
  delete previous;
  return RC_OK;
}
