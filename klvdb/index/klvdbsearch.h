// KLVDbSearch: the engine's search, a cursor in one index of a table (or a list
// of record numbers walked in its place), and the commands and flags of record
// navigation (newRec of KLVDbRec and KLVVDbRec).
#pragma once
#include <cstdint>
#include <cstring>
#include "index.h"
#include "klvarrays.h"
#include "klvsearch.h"

class KLVDb;
class KLVDbRec;
class KLVRec;
class KLVItemSearch;
class KLVItemTypeSearch;

// Navigation commands besides DBCMD_FIRST ... DBCMD_LAST (index.h).
enum : int {
  DBCMD_NEW = 71,      // a new empty record, number 0
  DBCMD_RECNUM = 72,   // the record with the given number (0: a new empty record)
};

// Navigation flags of newRec.
enum : unsigned int {
  DBFLAG_NEW_WHEN_NONE = 0x10000,    // nothing found: return a new empty record
  DBFLAG_ALLOW_DELETED = 0x40000,    // records marked deleted are returned like others
  DBFLAG_USE = 0x80000,              // take the returned record into use
  DBFLAG_ASK_DELETED = 0x100000,     // ask before returning a record marked deleted
  DBFLAG_KEEP_POSITION = 0x200000,   // leave the search's saved position alone
  DBFLAG_KEEP_PASSED = 0x1000000,    // never delete the record passed in
  DBFLAG_DELETE_PASSED = 0x2000000,  // delete the record passed in also when none is returned
  DBFLAG_FOR_READ = 0x4000000,       // makeRecordOfType: the record made is decoded into at once
};

class KLVDbSearch : public KLVSearch {
public:
  explicit KLVDbSearch(int indexNumber) : indexNum(indexNumber) {
    std::memset(&savedEntry, 0, sizeof savedEntry);
    std::memset(&curEntry, 0, sizeof curEntry);
  }
  ~KLVDbSearch() override = default;

  // 10001 when inactive records are skipped and this one is inactive; else 0.
  int compareToRec(KLVRec* rec, void* entry) override;
  // Whether the search has an upper bound for "last".
  virtual int hasStopKey() = 0;
  // Places the saved position on the record's entry in index indexNum: 0; 10012
  // when the record has no key there; the find's result when it is not -10003.
  virtual int setCurIndexEntryFromRec(KLVDbRec* rec, unsigned int lock);
  // A derived search may carry out a whole navigation itself: it sets result to
  // anything but -11010 and returns the record (or none). The base declines.
  virtual KLVRec* newRecHook(int& result, KLVRec* navigating, int command, unsigned long recNum,
                             KLVRec* passed, unsigned int flags, unsigned long extra);
  // Walks of variable-slot tables ask prepareStoredTest once per navigation;
  // when it is true, mayMatchStored is asked before each record is decoded for
  // compareToRec, with the navigating record, the stored type, flag byte and
  // body bytes. false only when the record cannot match: it is passed over
  // undecoded. The bytes may lie in the file itself, where another user's
  // write may change them while they are tested (the walk then asks again, of
  // the bytes as written): read only the length given, and keep nothing of them.
  virtual bool prepareStoredTest() { return false; }
  virtual bool mayMatchStored(KLVRec* /*navigating*/, unsigned long /*type*/, unsigned int /*status*/,
                              const unsigned char* /*body*/, unsigned long /*length*/) {
    return true;
  }
  virtual int usesIndex() { return indexNum > 0; }
  virtual void restorePosition() { IndexCopyEntry(curEntry, savedEntry, entryLen); }
  virtual void savePosition() { IndexCopyEntry(savedEntry, curEntry, entryLen); }
  // One step in index indexNum from curEntry: -10003 and the record's number, or
  // the index's result (no record).
  virtual int moveInIndex(int command, KLVDb* db, unsigned long& recNum);
  // Not virtual: a walk sets it before every step, and no search does more.
  void setPositioned(int value) { positioned = value; }
  // The search as the item layer's searches, or null: what a cast would give,
  // for the key functions' range tests, which ask once an index entry.
  virtual KLVItemTypeSearch* asItemTypeSearch() { return nullptr; }
  virtual KLVItemSearch* asItemSearch() { return nullptr; }
  virtual INDEX_ENTRY_E* currentEntry() { return positioned ? &curEntry : nullptr; }

  int32_t keyNum = 0;     // key of a record used in the index (0 means 1)
  int32_t indexNum;       // 1-based index walked; 0 = record-number order
  INDEX_ENTRY_E savedEntry;
  KLVIntArray recNumList{0, 0};
  INDEX_ENTRY_E curEntry;
  int32_t positioned = 0;
  // The entry length of the index the entries last came from: positions are
  // saved and put back once a row, and only so many of their bytes count.
  unsigned int entryLen = INDEX_MAX_ENTRY_LEN;
  // 1-based position in recNumList of the record last handed out (0 = none), so
  // that a list naming a record twice is walked by position and always ends.
  int32_t listPosition = 0;
  // Set by a walk around each of its index steps, cleared after: the index
  // file its lock step stands under now (holding the file's lock, or reading
  // it without locks while nobody writes the table) and the step's name,
  // unique on the thread. A kept leaf checked once under the step need not be
  // checked again before each entry: under the lock nobody changes it, and
  // without it the step confirms that nobody wrote before it hands a record out.
  const KLVFile* walkCover = nullptr;
  std::uint64_t walkStep = 0;
  // Set by a walk around its index steps as walkCover: the walk's look at the
  // entries a step in a kept leaf meets (IndexStepInKeptLeaf), null for none.
  KLVLeafPassOver* walkPassOver = nullptr;
};
