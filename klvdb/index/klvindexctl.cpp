// Index control of a table: opening, closing, rebuilding and verifying its index
// files; one entry operation under the index file's lock; bringing the indexes
// from a record's old keys to its new ones.
#include "klvindexctl.h"
#include <cstdio>
#include <string>
#include "ipointer.h"
#include "ireslib.h"
#include "klvdbsearch.h"
#include "klvdbstrings.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvvdb.h"

namespace {

bool IsSharedMode(const KLVFile& file) {
  return file.openMode >= KLVFile::openSharedRead && file.openMode <= KLVFile::openSharedCreate;
}

// The wait pointer for the life of the object, through the program's count:
// the first to raise it keeps the pointer it replaces, the last restores it.
class WaitPointer {
public:
  WaitPointer() : program_(KLVDbProgram()) {
    if (program_ && program_->raiseWaitCount() == 1) {
      program_->setSavedPointer(IPointer::current());
      IPointer::showWait();
    }
  }
  ~WaitPointer() {
    if (program_ && program_->lowerWaitCount() <= 0) IPointer::restore(program_->getSavedPointer());
  }
  WaitPointer(const WaitPointer&) = delete;
  WaitPointer& operator=(const WaitPointer&) = delete;

private:
  KLVProgram* program_;
};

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
int ClearIndexFile(KLVDb* db, INDEX_TAG& tag) {
  if (!tag.file.isOpen) {
    KLVFile::openModes mode =
        db->openMode >= KLVFile::openSharedRead ? KLVFile::openSharedCreate : KLVFile::openCreate;
    if (IsError(tag.file.open(tag.fileName, mode))) {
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
  WaitPointer wait;
  // Others must not write while the files are rebuilt.
  if (LockAllIndexes(0, db, 1) != RC_OK) return RC_LOCK_REFUSED;

  bool anyFlagged = false;
  for (unsigned int i = 0; i < db->numIndexes; ++i) {
    INDEX_TAG& tag = db->indexTags[i];
    if (!(tag.flags & INDEX_FLAG_REBUILD)) continue;
    anyFlagged = true;
    int rc = ClearIndexFile(db, tag);
    if (rc != RC_OK) {
      UnlockAllIndexes(0, db);
      return rc;
    }
  }

  if (anyFlagged && proto) {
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
    if (failed != RC_OK) {
      UnlockAllIndexes(0, db);
      ShowDbFailure(DBSTR_REBUILD_UPDATE_FAILED, {});
      return RC_REBUILD_STOPPED;
    }
  }
  if (anyFlagged)
    for (unsigned int i = 0; i < db->numIndexes; ++i) db->indexTags[i].flags &= ~INDEX_FLAG_REBUILD;

  UnlockAllIndexes(0, db);
  return RC_OK;
}

int Verify(KLVDb* db, KLVRec* proto) {
  if (!proto) return RC_OK;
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
          IString text = FormatDbMessage(DBSTR_VERIFY_MISSING,
                                         {std::to_string(rec->recNum), tag.name ? tag.name : ""});
          if (KLVMsg::userMsg(text, KLVStyle::question, nullptr) != IMessageBox::yes) {
            delete rec;
            return RC_REBUILD_STOPPED;
          }
        }
        if (!(tag.flags & INDEX_FLAG_MULTIKEY)) break;
      }
    }
    rec = proto->newRec(DBCMD_NEXT, 0, rec, DBFLAG_DELETE_PASSED, &order, 0);
  }
  return RC_OK;
}

}  // namespace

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

int IndexControl(unsigned int, int command, KLVDb* db, KLVRec* proto, unsigned int indexNum) {
  switch (command) {
    case INDEXCMD_OPEN: {
      pmassert(indexNum < db->numIndexes || indexNum == 0);
      unsigned int first = indexNum, last = indexNum ? indexNum + 1 : db->numIndexes;
      bool created = false;
      for (unsigned int i = first; i < last; ++i) {
        INDEX_TAG& tag = db->indexTags[i];
        if (tag.file.isOpen) continue;
        int rc = tag.file.open(tag.fileName, KLVFile::openModes(db->openMode));
        if (IsError(rc)) return RC_OPEN_FAILED2;
        if (rc == RC_FILE_CREATED) {
          tag.flags |= INDEX_FLAG_REBUILD;
          created = true;
        }
      }
      return created ? RebuildFlagged(db, proto) : RC_OK;
    }
    case INDEXCMD_CLOSE: {
      pmassert(indexNum < db->numIndexes || indexNum == 0);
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
  // Files open for one user take no locks; a thread inside a save holds them already.
  bool locked = (lock & 1) && tag->file.isOpen && IsSharedMode(tag->file) && !tag->file.holdsWholeFileLock();
  KLVFile::lockModes mode = command == INDEXCMD_ADD || command == INDEXCMD_DELETE ? KLVFile::exclusiveLock
                                                                                   : KLVFile::sharedLock;
  if (locked) {
    int rc = tag->file.lockBlock(KLVFILE_ALL, 0, mode, nullptr, KLVFile::lockCommand, 1);
    if (rc != RC_OK) return rc;
  }
  int result = IndexTreeControl(0, command, db, tag, block, entry, out, search);
  if (locked) tag->file.lockBlock(KLVFILE_ALL, 0, mode, nullptr, KLVFile::unlockCommand, 1);
  return result;
}

int UpdateIndexes(unsigned int flags, KLVDb* db, KLVRec* newRec, KLVRec* oldRec) {
  // An old copy marked deleted may have lost its entries in a rebuild: its keys
  // are replaced even when they did not change.
  const bool oldMayBeMissing = oldRec && (oldRec->flags & RECFLAG_DELETED);
  for (unsigned int i = 0; i < db->numIndexes; ++i) {
    INDEX_TAG& tag = db->indexTags[i];
    if ((flags & 1) && !(tag.flags & INDEX_FLAG_REBUILD)) continue;
    if (tag.flags & INDEX_FLAG_QUICKLIST) {
      if (tag.indexObject) tag.indexObject->quickListUpdate(newRec, oldRec);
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
      if (!same) {
        if (oldKey) {
          int rc = IndexEntryControl(0, INDEXCMD_DELETE, db, &tag, nullptr, &oldEntry, nullptr, nullptr);
          if (IsUpdateFailure(rc)) return rc;
        }
        if (newKey) {
          int rc = IndexEntryControl(0, INDEXCMD_ADD, db, &tag, nullptr, &newEntry, nullptr, nullptr);
          if (IsUpdateFailure(rc)) return rc;
        }
      }
      if (!(tag.flags & INDEX_FLAG_MULTIKEY)) break;
    }
  }
  return RC_OK;
}
