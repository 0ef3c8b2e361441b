// Record navigation of both record kinds (newRec): first, next, previous and
// last record in the order of a search (an index, a list of record numbers or
// record-number order), a new empty record, or the record with a number.
#include <cstring>
#include "klvdbsearch.h"
#include "klvdbstrings.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvvdb.h"

namespace {

enum class Read { ok, skipped, none, giveUp };

// What differs between the two record kinds: making an empty object and reading
// a stored record.
class RecordSource {
public:
  virtual ~RecordSource() = default;
  virtual KLVRec* makeEmpty(unsigned long extra, unsigned int flags) = 0;
  // rec receives the record when the result is ok. acceptDeleted decides about a
  // record marked deleted (and asks when it must).
  virtual Read read(unsigned long recNum, unsigned int flags, bool (*acceptDeleted)(unsigned int), KLVRec*& rec) = 0;
};

bool AcceptDeleted(unsigned int flags) {
  if (flags & DBFLAG_ALLOW_DELETED) return true;
  if (!(flags & DBFLAG_ASK_DELETED)) return false;
  KLVProgram* program = KLVDbProgram();
  return KLVMsg::userMsg(DBSTR_RECORD_DELETED, KLVStyle::question, program ? program->getMainWindow() : nullptr) ==
         IMessageBox::yes;
}

bool Unusable(KLVRec* rec) { return !rec || (rec->ramFlags & RECFLAG_DISCARD); }

class FixedSlotSource : public RecordSource {
public:
  FixedSlotSource(KLVDbRec* self, unsigned long extra) : self_(self), extra_(extra) {}
  KLVRec* makeEmpty(unsigned long extra, unsigned int flags) override { return self_->makeEmptyRecord(extra, flags); }
  Read read(unsigned long recNum, unsigned int flags, bool (*acceptDeleted)(unsigned int), KLVRec*& rec) override {
    rec = self_->makeEmptyRecord(extra_, flags);
    if (Unusable(rec)) {
      delete rec;
      return Read::giveUp;
    }
    if (rec->load(recNum) != RC_OK) {
      delete rec;
      return Read::none;
    }
    if ((rec->flags & RECFLAG_DELETED) && !acceptDeleted(flags)) {
      delete rec;
      return Read::skipped;
    }
    return Read::ok;
  }

private:
  KLVDbRec* self_;
  unsigned long extra_;
};

class VariableSource : public RecordSource {
public:
  explicit VariableSource(KLVVDbRec* self) : self_(self) {}
  KLVRec* makeEmpty(unsigned long extra, unsigned int flags) override { return self_->makeRecordOfType(extra, flags); }
  Read read(unsigned long recNum, unsigned int flags, bool (*acceptDeleted)(unsigned int), KLVRec*& rec) override {
    auto* db = static_cast<KLVVDb*>(self_->db);
    unsigned char image[KLVVDB_SLOT_SIZE];
    if (db->readSlot(recNum, image) != RC_OK) return Read::giveUp;
    // The slot tells whether the record is deleted before any object is made.
    if ((KLVSlot::status(image) & RECFLAG_DELETED) && !acceptDeleted(flags)) return Read::skipped;
    KLVRec* made = self_->makeRecordOfType(KLVSlot::type(image), flags);
    if (Unusable(made)) {
      delete made;
      return Read::giveUp;
    }
    auto* vrec = static_cast<KLVVDbRec*>(made);
    if (vrec->loadFromSlot(recNum, image) != RC_OK) {
      delete made;
      return Read::giveUp;
    }
    rec = made;
    return Read::ok;
  }

private:
  KLVVDbRec* self_;
};

// The next record number of a walk through the search's list, by position: a
// number that occurs twice cannot send the walk round in a circle.
unsigned long ListStep(KLVDbSearch* search, int state, unsigned long recNum, int& position) {
  KLVIntArray& list = search->recNumList;
  const int count = list.numItems;
  if (count == 0) return 0;
  if (state == DBCMD_FIRST) {
    position = 1;
  } else if (state == DBCMD_LAST) {
    position = count;
  } else {
    // Where the walk stands: the remembered position while it still names recNum,
    // else recNum's first occurrence.
    if (position < 1 || position > count || static_cast<unsigned long>(list[position - 1]) != recNum) {
      position = 0;
      for (int i = 1; i <= count && !position; ++i)
        if (static_cast<unsigned long>(list[i - 1]) == recNum) position = i;
      if (!position) return 0;
    }
    position += state == DBCMD_NEXT ? 1 : -1;
    if (position < 1 || position > count) return 0;
  }
  return static_cast<uint32_t>(list[position - 1]);
}

KLVRec* Navigate(KLVDbRec* self, RecordSource& source, int cmd, unsigned long recNum, KLVRec* passed,
                 unsigned int flags, KLVSearch* search, unsigned long extra) {
  KLVDb* db = self->db;
  if (!search && db) search = db->defaultSearch;
  auto* dbSearch = dynamic_cast<KLVDbSearch*>(search);

  if (dbSearch) {
    int result = RC_NOT_HANDLED;
    KLVRec* hooked = dbSearch->newRecHook(result, self, cmd, recNum, passed, flags, extra);
    if (result != RC_NOT_HANDLED) return hooked;
  }

  auto handOut = [&](KLVRec* rec) {
    if (passed && passed != rec && !(flags & DBFLAG_KEEP_PASSED)) delete passed;
    return rec;
  };
  auto giveUp = [&]() -> KLVRec* {
    if (passed && (flags & DBFLAG_DELETE_PASSED) && !(flags & DBFLAG_KEEP_PASSED)) delete passed;
    return nullptr;
  };
  auto newEmpty = [&]() -> KLVRec* {
    KLVRec* rec = source.makeEmpty(extra, flags);
    if (Unusable(rec)) {
      delete rec;
      return giveUp();
    }
    rec->recNum = 0;
    rec->init(DBCMD_NEW);
    if ((flags & DBFLAG_USE) && rec->use() != RC_OK) {
      delete rec;
      return giveUp();
    }
    return handOut(rec);
  };
  auto none = [&]() -> KLVRec* { return (flags & DBFLAG_NEW_WHEN_NONE) ? newEmpty() : giveUp(); };

  if (cmd == DBCMD_NEW || (cmd == DBCMD_RECNUM && recNum == 0)) return newEmpty();
  if (!db || cmd < DBCMD_FIRST || cmd > DBCMD_RECNUM) return none();

  const unsigned long n = db->numRecs();
  int state = cmd;
  if (search && state != DBCMD_RECNUM && search->pinnedRecNum) {
    if (state == DBCMD_NEXT || state == DBCMD_PREV) return none();
    state = DBCMD_RECNUM;
    recNum = search->pinnedRecNum;
    flags |= DBFLAG_ASK_DELETED;
  }
  const bool byNumber = state == DBCMD_RECNUM;
  const bool indexed = dbSearch && dbSearch->usesIndex() && !byNumber;
  const bool listed = !indexed && !byNumber && dbSearch && (search->options & SEARCH_USE_RECNUM_LIST);
  if (indexed) dbSearch->restorePosition();
  else if (!byNumber) recNum = passed ? passed->recNum : self->recNum;
  int listPosition = listed ? dbSearch->listPosition : 0;

  for (;;) {
    if (dbSearch) dbSearch->setPositioned(0);
    if (indexed) {
      if (dbSearch->moveInIndex(state, db, recNum) != RC_FOUND) return none();
    } else if (listed) {
      recNum = ListStep(dbSearch, state, recNum, listPosition);
    } else if (state == DBCMD_FIRST) {
      recNum = 1;
    } else if (state == DBCMD_LAST) {
      recNum = n;
    } else if (state == DBCMD_NEXT) {
      ++recNum;
    } else if (state == DBCMD_PREV) {
      recNum = recNum ? recNum - 1 : 0;
    }
    if (recNum == 0 || recNum > n) return none();

    KLVRec* rec = nullptr;
    Read got = source.read(recNum, flags, AcceptDeleted, rec);
    if (got == Read::giveUp) return giveUp();
    if (got == Read::none) return none();
    if (got == Read::ok && !byNumber && search &&
        search->compareToRec(rec, dbSearch ? dbSearch->currentEntry() : nullptr) == RC_NO_MATCH) {
      delete rec;
      got = Read::skipped;
    }
    if (got == Read::skipped) {
      if (byNumber) return none();
      if (state == DBCMD_FIRST) state = DBCMD_NEXT;
      else if (state == DBCMD_LAST) state = DBCMD_PREV;
      continue;
    }

    if (dbSearch && !(flags & DBFLAG_KEEP_POSITION)) {
      if (dbSearch->usesIndex()) {
        if (byNumber) dbSearch->setCurIndexEntryFromRec(static_cast<KLVDbRec*>(rec), 1);
        else dbSearch->savePosition();
      }
      if (listed) dbSearch->listPosition = listPosition;
      else if (byNumber) dbSearch->listPosition = 0;
    }
    if (flags & DBFLAG_USE) {
      if (passed && passed->recNum == rec->recNum && passed->isInUse()) {
        // The caller's record holds the slot already: its lock passes to the new object.
        passed->ramFlags &= static_cast<unsigned short>(~RECFLAG_INUSE);
        rec->ramFlags |= RECFLAG_INUSE;
      } else if (rec->use() != RC_OK) {
        delete rec;
        return giveUp();
      }
    }
    return handOut(rec);
  }
}

}  // namespace

KLVRec* KLVDbRec::newRec(int cmd, unsigned long recNum, KLVRec* passed, unsigned int flags, KLVSearch* search,
                         unsigned long extra) {
  FixedSlotSource source(this, extra);
  return Navigate(this, source, cmd, recNum, passed, flags, search, extra);
}

KLVRec* KLVVDbRec::newRec(int cmd, unsigned long recNum, KLVRec* passed, unsigned int flags, KLVSearch* search,
                          unsigned long extra) {
  VariableSource source(this);
  return Navigate(this, source, cmd, recNum, passed, flags, search, extra);
}
