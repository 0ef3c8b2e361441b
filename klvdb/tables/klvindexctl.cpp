// Index control of a table: opening, closing, rebuilding and verifying its index
// files; one entry operation under the index file's lock; bringing the indexes
// from a record's old keys to its new ones.
#include "klvindexctl.h"
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>
#include "ireslib.h"
#include "klvdbsearch.h"
#include "klvdbstrings.h"
#include "klvintent.h"
#include "klvjournal.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvwaitpointer.h"
#include "klvvdb.h"

namespace {

bool IsSharedMode(const KLVFile& file) {
  return file.openMode >= KLVFile::openSharedRead && file.openMode <= KLVFile::openSharedCreate;
}

// Walks a table in record-number order whatever its default search is.
class RecordOrder : public KLVDbSearch {
public:
  RecordOrder() : KLVDbSearch(0) {}
  int hasStopKey() override { return 0; }
};

// Failures of an entry operation inside an update: a duplicate entry, an entry
// that is already gone and the other outcomes are not failures.
bool IsUpdateFailure(int rc) { return IsError(rc) && rc != RC_NOT_FOUND; }

void ShowRebuildFailure(unsigned long stringId, const INDEX_TAG& tag) {
  ShowDbFailure(stringId, {tag.fileName ? tag.fileName : ""});
}

// Empties one flagged index file and writes its empty header. The file is
// emptied in place, not erased and made anew: other users that hold it open
// then see the rebuilt file instead of writing on into an erased one.
int ClearIndexFile(KLVDb* db, unsigned int i) {
  INDEX_TAG& tag = db->indexTags[i];
  if (!tag.file.isOpen) {
    KLVFile::openModes mode =
        db->openMode >= KLVFile::openSharedRead ? KLVFile::openSharedCreate : KLVFile::openCreate;
    if (IsError(OpenIndexFile(db, i, mode))) {
      ShowRebuildFailure(DBSTR_REBUILD_OPEN_FAILED, tag);
      return RC_OPEN_FAILED2;
    }
    if (tag.file.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 1) != RC_OK) {
      ShowRebuildFailure(DBSTR_REBUILD_LOCK_FAILED, tag);
      return RC_ABORTED;
    }
  }
  if (tag.file.setFileSize(0) != RC_OK) {
    ShowRebuildFailure(DBSTR_REBUILD_ERASE_FAILED, tag);
    return RC_ABORTED;
  }
  if (WriteEmptyIndexHeader(&tag) != RC_OK) {
    ShowRebuildFailure(DBSTR_REBUILD_WRITE_FAILED, tag);
    return RC_WRITE_FAILED;
  }
  return RC_OK;
}

int RebuildFlagged(KLVDb* db, KLVRec* proto) {
  // Others must not write while the files are rebuilt.
  if (LockAllIndexes(0, db, 1) != RC_OK) return RC_LOCK_REFUSED;
  int rc = RebuildFlaggedIndexes(db, proto);
  UnlockAllIndexes(0, db);
  return rc;
}

// The smallest file an index of that kind can be: its header.
unsigned long HeaderSize(const INDEX_TAG& tag) {
  return tag.flags & INDEX_FLAG_QUICKLIST ? sizeof "QuickList\n" - 1 : INDEX_HEADER_SIZE;
}

unsigned long FileSize(KLVFile& file) {
  unsigned long end = 0;
  IResourceLock guard(file.positionLock);
  return file.setFilePos(KLVFILE_END, &end) == RC_OK ? end : 0;
}

// Whether an index file found at opening can be used: its header at least, and
// for a tree a header, a root and a first leaf that read as such (a file
// overwritten with other bytes reads as damage, not as an empty index).
// Read without waiting for a writer of the file: what looks damaged is looked
// at again under the index locks. Of a block only its head is read (its kind
// and count, which the block manager checks as it reads a block), the block
// lying wholly within the file: nothing is copied or kept that the walk after
// it does not check again when it reads the block. justOpened: the size the
// open found serves, as one asked for now would (unlocked, it may be old the
// same way; what looks damaged by it is looked at again).
bool LooksWhole(INDEX_TAG& tag, bool justOpened = false) {
  const long long atOpen = justOpened ? tag.file.sizeAtOpen() : -1;
  const unsigned long size = atOpen >= 0 ? static_cast<unsigned long>(atOpen) : FileSize(tag.file);
  if (size < HeaderSize(tag)) return false;
  if (tag.flags & INDEX_FLAG_QUICKLIST) return true;
  bool whole = true;
  {
    KLVFileUnlockedReads unlocked(&tag.file);
    // The header with the head of the block after it, where the first leaf
    // mostly lies: one read for both when the file holds a block there.
    unsigned char start[INDEX_HEADER_SIZE + INDEX_BLOCK_HEAD_SIZE];
    const bool both = size >= INDEX_HEADER_SIZE + INDEX_BLOCK_SIZE;
    INDEX_HEADER header{};
    whole = tag.file.readBlock(0, both ? sizeof start : INDEX_HEADER_SIZE, start) == RC_OK &&
            IndexParseHeader(start, header) == RC_OK;
    // A root that is also the first leaf is looked at once.
    const uint32_t places[] = {header.firstLeaf, header.root == header.firstLeaf ? 0 : header.root};
    for (uint32_t at : places) {
      if (!whole || at == 0) continue;
      unsigned char read[INDEX_BLOCK_HEAD_SIZE];
      const unsigned char* head = both && at == INDEX_HEADER_SIZE ? start + INDEX_HEADER_SIZE : read;
      whole = at <= size && size - at >= INDEX_BLOCK_SIZE &&
              (head != read || tag.file.readBlock(at, sizeof read, read) == RC_OK) &&
              IndexBlockHeadFits(head, tag.entryLen) && !(head[0] & BLOCK_FREE) &&
              (at != header.firstLeaf || !(head[0] & BLOCK_INTERIOR));
    }
  }
  // What the reads kept (a file of one user keeps them) is forgotten all the same.
  tag.file.dropKeptBlocks();
  return whole;
}


// Whether one of the record's keys in the index is the entry.
bool IsKeyOf(KLVDb* db, INDEX_TAG& tag, KLVRec* rec, INDEX_ENTRY_E& entry) {
  for (int key = 1;; ++key) {
    INDEX_ENTRY_E own{};
    if (tag.keyFn(KEYROLE_CURRENT, INDEXCMD_BUILDKEY, db, &tag, rec, &own, nullptr, nullptr, key) != RC_OK) return false;
    if (tag.keyFn(0, INDEXCMD_COMPARE, db, &tag, rec, &own, &entry, nullptr, key) == RC_EQUAL) return true;
    if (!(tag.flags & INDEX_FLAG_MULTIKEY)) return false;
  }
}

// The entries of one index along its leaf chain: each must sort after the one
// before it (an equal one is listed twice) and be a key of the record it
// points at. false when the user stops.
bool AskVerifyProblem(unsigned long stringId, unsigned long recNum, const INDEX_TAG& tag) {
  IString text = FormatDbMessage(stringId, {std::to_string(recNum), IndexDisplayName(tag)});
  return KLVMsg::userMsg(text, KLVStyle::question, nullptr) == KLVPrompt::yes;
}

int VerifyEntries(KLVDb* db, INDEX_TAG& tag, KLVRec* proto) {
  INDEX_HEADER header;
  if (IndexReadHeader(&tag, header) != RC_OK) return RC_OK;   // reported by the record pass
  auto block = std::make_unique<INDEX_BLOCK_E>();
  std::unordered_set<uint32_t> seen;
  INDEX_ENTRY_E previous{};
  bool havePrevious = false;
  for (uint32_t at = header.firstLeaf; at != 0 && seen.insert(at).second; at = block->nextLeaf) {
    if (IndexBlockControl(0, BLOCKCMD_READ, &tag, block.get(), at) != RC_OK || !block->isLeaf()) break;
    for (unsigned int pos = 1; pos <= block->count(); ++pos) {
      INDEX_ENTRY_E entry{};
      std::memcpy(entry.entryBytes, block->entry(pos, tag.entryLen), tag.entryLen);
      const unsigned long recNum = db->recNumAt(entry.pointer());
      if (havePrevious) {
        int order = tag.keyFn(0, INDEXCMD_COMPARE, db, &tag, nullptr, &previous, &entry, nullptr, 0);
        if (order == RC_EQUAL && !AskVerifyProblem(DBSTR_VERIFY_DUPLICATE, recNum, tag)) return RC_REBUILD_STOPPED;
        if (order == RC_BEFORE && !AskVerifyProblem(DBSTR_VERIFY_ORDER, recNum, tag)) return RC_REBUILD_STOPPED;
      }
      previous = entry;
      havePrevious = true;
      std::unique_ptr<KLVRec> rec(
          proto->newRec(DBCMD_RECNUM, recNum, nullptr, DBFLAG_ALLOW_DELETED | DBFLAG_KEEP_POSITION, nullptr, 0));
      if ((!rec || !IsKeyOf(db, tag, rec.get(), entry)) && !AskVerifyProblem(DBSTR_VERIFY_STALE, recNum, tag))
        return RC_REBUILD_STOPPED;
    }
  }
  return RC_OK;
}

int Verify(KLVDb* db, KLVRec* proto) {
  if (!proto) return RC_OK;
  // Diagnostics check what the files hold, not what was kept of them.
  for (unsigned int i = 0; i < db->numIndexes; ++i) db->indexTags[i].file.dropKeptBlocks();
  RecordOrder order;
  for (KLVRec* rec = proto->newRec(DBCMD_FIRST, 0, nullptr, 0, &order, 0); rec;) {
    for (unsigned int i = 0; i < db->numIndexes; ++i) {
      INDEX_TAG& tag = db->indexTags[i];
      if (tag.flags & INDEX_FLAG_QUICKLIST) continue;
      for (int key = 1;; ++key) {
        INDEX_ENTRY_E entry{};
        if (tag.keyFn(KEYROLE_CURRENT, INDEXCMD_BUILDKEY, db, &tag, rec, &entry, nullptr, nullptr, key) != RC_OK)
          break;
        INDEX_ENTRY_E found{};
        int rc = IndexEntryControl(0, INDEXCMD_FIND, db, &tag, nullptr, &entry, &found, nullptr);
        if (rc != RC_FOUND) {
          if (!AskVerifyProblem(DBSTR_VERIFY_MISSING, rec->recNum, tag)) {
            delete rec;
            return RC_REBUILD_STOPPED;
          }
        }
        if (!(tag.flags & INDEX_FLAG_MULTIKEY)) break;
      }
    }
    rec = proto->newRec(DBCMD_NEXT, 0, rec, DBFLAG_DELETE_PASSED, &order, 0);
  }
  for (unsigned int i = 0; i < db->numIndexes; ++i) {
    INDEX_TAG& tag = db->indexTags[i];
    if (tag.flags & INDEX_FLAG_QUICKLIST) continue;
    if (VerifyEntries(db, tag, proto) != RC_OK) return RC_REBUILD_STOPPED;
  }
  return RC_OK;
}

}  // namespace

std::string IndexDisplayName(const INDEX_TAG& tag) {
  if (tag.name && *tag.name) return tag.name;
  if (!tag.fileName) return "";
  const char* slash = std::strrchr(tag.fileName, '/');
  return slash ? slash + 1 : tag.fileName;
}

void MarkIndexForRebuild(INDEX_TAG& tag) {
  tag.flags |= INDEX_FLAG_REBUILD;
  if (tag.file.isOpen) tag.file.setFileSize(0);
}

int RebuildFlaggedIndexes(KLVDb* db, KLVRec* proto) {
  KLVWaitPointer wait(KLVDbProgram());
  bool anyFlagged = false;
  for (unsigned int i = 0; i < db->numIndexes; ++i) {
    INDEX_TAG& tag = db->indexTags[i];
    if (!(tag.flags & INDEX_FLAG_REBUILD)) continue;
    if (!anyFlagged) NoteOthersWrites(db);
    anyFlagged = true;
    if (int rc = ClearIndexFile(db, i)) return rc;
  }
  if (!anyFlagged) return RC_OK;

  if (proto) {
    auto batch = [&](int begin) {
      int result = RC_OK;
      for (unsigned int i = 0; i < db->numIndexes; ++i) {
        INDEX_TAG& tag = db->indexTags[i];
        if ((tag.flags & INDEX_FLAG_REBUILD) && (tag.flags & INDEX_FLAG_QUICKLIST) && tag.indexObject)
          if (int rc = tag.indexObject->quickListBatch(begin)) result = rc;
      }
      return result;
    };
    batch(1);
    RecordOrder order;
    int failed = RC_OK;
    for (KLVRec* rec = proto->newRec(DBCMD_FIRST, 0, nullptr, 0, &order, 0); rec;) {
      failed = UpdateIndexes(1, db, rec, nullptr);
      if (failed != RC_OK) {
        delete rec;
        break;
      }
      KLVRec* next = proto->newRec(DBCMD_NEXT, 0, rec, DBFLAG_DELETE_PASSED, &order, 0);
      rec = next;
    }
    if (int rc = batch(0); failed == RC_OK) failed = rc;
    if (failed != RC_OK) {
      ShowDbFailure(DBSTR_REBUILD_UPDATE_FAILED, {});
      return RC_REBUILD_STOPPED;
    }
  }
  for (unsigned int i = 0; i < db->numIndexes; ++i) db->indexTags[i].flags &= ~INDEX_FLAG_REBUILD;
  return RC_OK;
}

int RebuildDamagedIndex(KLVDb* db, unsigned int i, KLVRec* proto) {
  if (!db || i >= db->numIndexes || !proto) return RC_FAILED;
  INDEX_TAG& tag = db->indexTags[i];
  // A directory that cannot be written was told of once; nothing is rebuilt there.
  if (tag.file.isReadOnly()) return RC_WRITE_FAILED;
  tag.flags |= INDEX_FLAG_REBUILD;
  int rc = RebuildFlagged(db, proto);
  if (rc == RC_OK) ShowDbFailure(DBSTR_INDEX_REBUILT, {IndexDisplayName(tag)});
  return rc;
}

int WriteEmptyIndexHeader(INDEX_TAG* tag) {
  int rc;
  if (tag->flags & INDEX_FLAG_QUICKLIST) {
    static const char header[] = "QuickList\n";
    rc = tag->file.writeBlock(0, sizeof header - 1, header);
  } else {
    unsigned char header[INDEX_HEADER_SIZE] = {1, 0, 0, 0};
    rc = tag->file.writeBlock(0, sizeof header, header);
  }
  return rc == RC_OK ? RC_OK : RC_WRITE_FAILED;
}

int OpenIndexFile(KLVDb* db, unsigned int i, int mode) {
  INDEX_TAG& tag = db->indexTags[i];
  const int rc = tag.file.open(tag.fileName, KLVFile::openModes(mode));
  if (!IsError(rc) && !(tag.flags & INDEX_FLAG_QUICKLIST)) tag.file.keepBlocks(&db->changes, i + 1, INDEX_BLOCK_SIZE);
  return rc;
}

int IndexControl(unsigned int, int command, KLVDb* db, KLVRec* proto, unsigned int indexNum) {
  switch (command) {
    case INDEXCMD_OPEN: {
      if (indexNum >= db->numIndexes && indexNum != 0) return RC_FAILED;
      unsigned int first = indexNum, last = indexNum ? indexNum + 1 : db->numIndexes;
      // Files found new, shorter than their header (a failed update empties an
      // index), or possibly left half-written by a gone user's save are rebuilt.
      std::vector<unsigned int> opened, damaged;
      for (unsigned int i = first; i < last; ++i) {
        INDEX_TAG& tag = db->indexTags[i];
        if (tag.file.isOpen) continue;
        int rc = OpenIndexFile(db, i, db->openMode);
        if (IsError(rc)) return RC_OPEN_FAILED2;
        if (rc == RC_FILE_CREATED) tag.flags |= INDEX_FLAG_REBUILD;
        else opened.push_back(i);
      }
      // Data files repaired from the journal: every index is rebuilt from them.
      bool repaired = false;
      if (!opened.empty() && proto && JournalNeedsRepair(db) && LockAllIndexes(0, db, 1) == RC_OK) {
        if (JournalBegin(db, repaired) == RC_OK) JournalEnd(db);
        UnlockAllIndexes(0, db);
      }
      if (!opened.empty() && proto && (repaired || GoneUserIntentsNameTable(db)))
        for (unsigned int i : opened) damaged.push_back(i);
      else
        for (unsigned int i : opened)
          if (!LooksWhole(db->indexTags[i], true)) damaged.push_back(i);
      bool any = !damaged.empty();
      for (unsigned int i = first; i < last; ++i) any = any || (db->indexTags[i].flags & INDEX_FLAG_REBUILD);
      if (!any) return RC_OK;
      if (LockAllIndexes(0, db, 1) != RC_OK) return RC_LOCK_REFUSED;
      std::vector<unsigned int> reported;
      // Another user may have rebuilt a short file while this one waited.
      const bool gone = !damaged.empty() && GoneUserIntentsNameTable(db);
      for (unsigned int i : damaged) {
        INDEX_TAG& tag = db->indexTags[i];
        if (repaired || gone || !LooksWhole(tag)) {
          tag.flags |= INDEX_FLAG_REBUILD;
          reported.push_back(i);
        }
      }
      int rc = RebuildFlaggedIndexes(db, proto);
      UnlockAllIndexes(0, db);
      if (rc == RC_OK)
        for (unsigned int i : reported)
          ShowDbFailure(DBSTR_INDEX_REBUILT, {IndexDisplayName(db->indexTags[i])});
      return rc;
    }
    case INDEXCMD_CLOSE: {
      if (indexNum >= db->numIndexes && indexNum != 0) return RC_FAILED;
      unsigned int first = indexNum, last = indexNum ? indexNum + 1 : db->numIndexes;
      for (unsigned int i = first; i < last; ++i)
        if (db->indexTags[i].file.isOpen) db->indexTags[i].file.close();
      return RC_OK;
    }
    case INDEXCMD_REBUILDALL:
      for (unsigned int i = 0; i < db->numIndexes; ++i) db->indexTags[i].flags |= INDEX_FLAG_REBUILD;
      return RebuildFlagged(db, proto);
    case INDEXCMD_REBUILD:
      return RebuildFlagged(db, proto);
    case INDEXCMD_VERIFY:
      return Verify(db, proto);
    default:
      return RC_OK;
  }
}

int IndexEntryControl(unsigned int lock, int command, KLVDb* db, INDEX_TAG* tag, INDEX_BLOCK_E* block,
                      INDEX_ENTRY_E* entry, INDEX_ENTRY_E* out, KLVDbSearch* search) {
  if (tag->flags & INDEX_FLAG_QUICKLIST) return RC_QUICKLIST_ENTRY;
  // Files open for one user take no locks; a thread inside a save holds them
  // already; a walk's step that reads without locks checks afterwards.
  const bool writes = command == INDEXCMD_ADD || command == INDEXCMD_DELETE;
  // A walk's step that stands under the file (search->walkCover) says so
  // without a look at the thread's locks.
  bool locked = (lock & 1) && tag->file.isOpen && IsSharedMode(tag->file) &&
                !(!writes && search && search->walkCover == &tag->file);
  if (locked) {
    const int road = tag->file.heldOrReadUnlocked();
    locked = !(road & KLVFile::kHeldWhole) && !(!writes && (road & KLVFile::kReadsUnlocked));
  }
  KLVFile::lockModes mode = writes ? KLVFile::exclusiveLock : KLVFile::sharedLock;
  // A look-up by key first reads the kept blocks without the lock while
  // nobody writes the table. A save that began meanwhile, a block that had to
  // come from the file (the locked road keeps it) or a result that may be
  // damage sends it the locked road from the start; a block not kept where
  // the look-up would read it sends it there before it reads anything.
  if (locked && command == INDEXCMD_FIND && db && entry && out) {
    std::uint64_t stamp = 0;
    if (db->writesQuiet(stamp)) {
      const INDEX_ENTRY_E asked = *entry, given = *out;
      const unsigned long fileReads = KLVFile::threadFileReads();
      int result;
      {
        KLVFileUnlockedReads unlocked(&tag->file);
        result = IndexTreeControl(INDEXTREE_KEPT_ONLY, command, db, tag, block, entry, out, search);
      }
      if (!IsError(result) && KLVFile::threadFileReads() == fileReads && db->quietSince(stamp)) return result;
      *entry = asked;
      *out = given;
    }
  }
  if (locked) {
    int rc = tag->file.lockBlock(KLVFILE_ALL, 0, mode, nullptr, KLVFile::lockCommand, 1);
    if (rc != RC_OK) return rc;
  }
  int result;
  if (block || !IndexStepInKeptLeaf(command, db, tag, entry, out, search, &result)) {
    // A walk's step without the lock (its lock step goes without it) that
    // would read the file reads under the lock instead: the step after it
    // would take the lock for that anyway, and what is read under the lock
    // is kept. Refused, it reads as the step does, keeping nothing. Which
    // of the two the step stands under is looked at only then.
    const bool walkStep = !writes && (lock & 1) && search && search->walkCover == &tag->file && IsSharedMode(tag->file);
    const unsigned int options = walkStep ? unsigned(INDEXTREE_KEPT_ONLY) : 0u;
    result = IndexTreeControl(options, command, db, tag, block, entry, out, search);
    if (result == RC_INDEX_NOT_KEPT) {
      const bool took = tag->file.heldOrReadUnlocked() == KLVFile::kReadsUnlocked &&
                        tag->file.lockBlock(KLVFILE_ALL, 0, mode, nullptr, KLVFile::lockCommand, 0) == RC_OK;
      result = IndexTreeControl(0, command, db, tag, block, entry, out, search);
      if (took) tag->file.lockBlock(KLVFILE_ALL, 0, mode, nullptr, KLVFile::unlockCommand, 1);
    }
  }
  if (locked) tag->file.lockBlock(KLVFILE_ALL, 0, mode, nullptr, KLVFile::unlockCommand, 1);
  return result;
}

int IndexFindRebuilding(unsigned int lock, KLVDb* db, unsigned int i, INDEX_ENTRY_E* key, INDEX_ENTRY_E* found,
                        KLVDbSearch* search, KLVRec* proto) {
  if (!db || i >= db->numIndexes) return RC_FAILED;
  INDEX_TAG* tag = &db->indexTags[i];
  const INDEX_ENTRY_E probe = *key;
  int rc = IndexEntryControl(lock, INDEXCMD_FIND, db, tag, nullptr, key, found, search);
  if (rc != RC_READ_FAILED && rc != RC_QUICKLIST_ENTRY) return rc;
  // A thread inside a save or a walk's lock step holds index locks: the
  // rebuild, which takes them all, is left to the search that meets the damage
  // next.
  for (unsigned int j = 0; j < db->numIndexes; ++j)
    if (db->indexTags[j].file.holdsWholeFileLock()) return rc;
  if (RebuildDamagedIndex(db, i, proto) != RC_OK) return rc;
  // The remembered place pointed into the old tree.
  *key = probe;
  key->blockOffset = 0;
  key->position = 0;
  return IndexEntryControl(lock, INDEXCMD_FIND, db, tag, nullptr, key, found, search);
}

int UpdateIndexes(unsigned int flags, KLVDb* db, KLVRec* newRec, KLVRec* oldRec) {
  // An old copy marked deleted may have lost its entries in a rebuild: its keys
  // are replaced even when they did not change.
  const bool oldMayBeMissing = oldRec && (oldRec->flags & RECFLAG_DELETED);
  for (unsigned int i = 0; i < db->numIndexes; ++i) {
    INDEX_TAG& tag = db->indexTags[i];
    if ((flags & 1) && !(tag.flags & INDEX_FLAG_REBUILD)) continue;
    if (tag.flags & INDEX_FLAG_QUICKLIST) {
        int rc = tag.indexObject ? tag.indexObject->quickListUpdate(newRec, oldRec) : RC_OK;
      if (IsError(rc) && rc != RC_NOT_QUICKLIST) {
        if (flags & 1) return rc;
        MarkIndexForRebuild(tag);
      }
      continue;
    }
    bool haveNew = newRec != nullptr, haveOld = oldRec != nullptr;
    for (int key = 1; haveNew || haveOld; ++key) {
      INDEX_ENTRY_E newEntry{}, oldEntry{};
      bool newKey = false, oldKey = false;
      if (haveNew) {
        int rc = tag.keyFn(KEYROLE_CURRENT, INDEXCMD_BUILDKEY, db, &tag, newRec, &newEntry, nullptr, nullptr, key);
        if (rc == RC_OK) newKey = true;
        else if (rc != RC_NO_KEY) haveNew = false;
      }
      if (haveOld) {
        int rc = tag.keyFn(KEYROLE_PREVIOUS, INDEXCMD_BUILDKEY, db, &tag, oldRec, &oldEntry, nullptr, nullptr, key);
        if (rc == RC_OK) oldKey = true;
        else if (rc != RC_NO_KEY) haveOld = false;
      }
      if (!haveNew && !haveOld) break;
      bool same = newKey && oldKey && !oldMayBeMissing &&
                  tag.keyFn(KEYROLE_UPDATE, INDEXCMD_COMPARE, db, &tag, newRec, &newEntry, &oldEntry, nullptr,
                            key) == RC_EQUAL;
      int rc = RC_OK;
      if (!same && oldKey) rc = IndexEntryControl(0, INDEXCMD_DELETE, db, &tag, nullptr, &oldEntry, nullptr, nullptr);
      if (!same && newKey && !IsUpdateFailure(rc))
        rc = IndexEntryControl(0, INDEXCMD_ADD, db, &tag, nullptr, &newEntry, nullptr, nullptr);
      if (IsUpdateFailure(rc)) {
        if (flags & 1) return rc;
        MarkIndexForRebuild(tag);
        break;
      }
      if (!(tag.flags & INDEX_FLAG_MULTIKEY)) break;
    }
  }
  return RC_OK;
}
