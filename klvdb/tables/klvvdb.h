// Record tables of the database engine.
//
// KLVDb: a data file of fixed-size slots plus up to MAX_INDEXES index files.
//   Data file (.db), little-endian: 0-3 the value 1, then slot n (n = 1, 2, ...)
//   at 4 + (n - 1) x recSize. A record's number is its slot number; slots are
//   appended or rewritten in place, never reused; the record count is
//   (size - 4) / recSize. A fixed-slot record is stored as its byte encoding with
//   the flag byte first, zero-filled to the slot.
// KLVVDb: a table of 13-byte slots {status, type, body offset, body length} whose
//   record bodies (the encoding without the flag byte) lie in a body file (.dbv,
//   0-3 the value 1). A body is rewritten in place when the new one is not
//   longer, else appended; an empty body has offset and length 0. A table of the
//   older 10-byte layout (8-bit type) is only read.
// The journal (.dbj beside the data file) makes each save safe with one flush
//   (klvjournal.h).
// The change counters of a table open for several users (.dbc beside the data
//   file, slot n for the index at position n - 1, then the data, body and journal files):
//   the files' blocks are kept in memory by each user and used while nobody
//   changed the file.
// KLVDbRec, KLVVDbRec: the records of the two kinds of table.
//
// Navigation (newRec) and saving (save) of both record kinds, the index control
// and the record locks of the save road are in klvdbsearch.h and klvindexctl.h.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>
#include "index.h"
#include "klvchange.h"
#include "klvdbsearch.h"
#include "klvfile.h"
#include "klvindexctl.h"
#include "klvrec.h"

class KLVProgram;

// A table's index descriptors, each made on its first use, its file put in the
// lock order of its number: a table uses few of its MAX_INDEXES, and making all
// of them would have every open of a table touch the memory of them all. A
// descriptor stays where it was made until the table goes.
class KLVIndexTags {
public:
  KLVIndexTags() = default;
  ~KLVIndexTags();
  KLVIndexTags(const KLVIndexTags&) = delete;
  KLVIndexTags& operator=(const KLVIndexTags&) = delete;
  INDEX_TAG& operator[](unsigned int i) { return get(i); }
  const INDEX_TAG& operator[](unsigned int i) const { return get(i); }
  // The number of tag among the first count descriptors, or -1.
  int numberOf(const INDEX_TAG* tag, unsigned int count) const;

private:
  INDEX_TAG& get(unsigned int i) const {
    INDEX_TAG* tag = tags_[i].load(std::memory_order_acquire);
    return tag ? *tag : make(i);
  }
  INDEX_TAG& make(unsigned int i) const;
  mutable std::atomic<INDEX_TAG*> tags_[MAX_INDEXES]{};
};

// The engine's start-up: keeps the program object (its main window owns the
// engine's record messages). Returns 0.
int KLVDbInit(KLVProgram* program);
// The program object given to KLVDbInit, or null before.
KLVProgram* KLVDbProgram();

// KLVDb::flags.
enum : unsigned int {
  KLVDB_FLAG_VARIABLE = 0x02,   // a KLVVDb
};

constexpr unsigned int KLVDB_HEADER_SIZE = 4;
constexpr unsigned int KLVVDB_SLOT_SIZE = 13;
constexpr unsigned int KLVVDB_OLD_SLOT_SIZE = 10;   // 8-bit types, read only
constexpr unsigned int KLVDB_NAME_SIZE = 512;
// The change counter's slots of the data file and the body file (after those
// of the indexes, slot n for the index at position n - 1).
constexpr unsigned int KLVDB_DATA_COUNTER_SLOT = MAX_INDEXES + 1;
constexpr unsigned int KLVDB_BODY_COUNTER_SLOT = MAX_INDEXES + 2;
constexpr unsigned int KLVDB_JOURNAL_COUNTER_SLOT = MAX_INDEXES + 3;
// The slots that mark runs of writes to the table's files (every index held
// exclusively: saves, rebuilds, repairs), KLVDb::writesQuiet: a new value at
// each run's start, that value once no run is under way, the count of runs
// under way (KLVChangeCounter::beginWrites).
constexpr unsigned int KLVDB_WRITES_BEGUN_SLOT = MAX_INDEXES + 4;
constexpr unsigned int KLVDB_WRITES_ENDED_SLOT = MAX_INDEXES + 5;
constexpr unsigned int KLVDB_WRITERS_SLOT = MAX_INDEXES + 7;
// The count of saves under way with a note naming the table (klvintent.h):
// one left standing belongs to a user gone in the middle of a save.
constexpr unsigned int KLVDB_SAVES_SLOT = MAX_INDEXES + 6;
// The mark of the journal's last block whose changes reached their files
// (klvjournal.cpp).
constexpr unsigned int KLVDB_JOURNAL_MADE_SLOT = MAX_INDEXES + 8;

// The header check of a data or body file just opened (openResult: the open's
// result): an empty file gets its header when it may be written; a file shorter
// than its header is reported (message 12114) and closed, which leaves the table
// unusable rather than writing a slot or body over the header.
void KLVDbCheckHeader(KLVFile& file, int openResult, KLVFile::openModes mode);
// The name of a table's file with another extension (its body or counter file).
std::string KLVDbSideFileName(const char* fileName, const char* extension);

class KLVDb {
public:
  // Opens (in a creating mode: creates) the data file; a new file gets its header.
  // A file that cannot be opened leaves the table constructed but unusable.
  KLVDb(const char* fileName, unsigned int recSize, KLVFile::openModes openMode);
  virtual ~KLVDb();
  KLVDb(const KLVDb&) = delete;
  KLVDb& operator=(const KLVDb&) = delete;

  // Closes and erases the data file and every index file; an index file that
  // cannot be erased is reported and the others are still erased. 0.
  virtual int eraseFiles();
  // Closes every index file and the data file. 0.
  virtual int closeFiles();
  // Reopens the data file and opens the indexes (proto: a record of the table, for
  // rebuilding them). 0.
  virtual int openFiles(KLVRec* proto);

  unsigned long numRecs();
  // Whether a slot recNum (1-based) exists. Slots are never taken away, so a
  // number within a count seen before needs no look at the file.
  bool holdsRecord(unsigned long recNum);
  // Byte offset of slot recNum (1-based), and back.
  unsigned long slotOffset(unsigned long recNum) const { return KLVDB_HEADER_SIZE + (recNum - 1) * recSize; }
  unsigned long recNumAt(unsigned long offset) const {
    return recSize && offset >= KLVDB_HEADER_SIZE ? (offset - KLVDB_HEADER_SIZE) / recSize + 1 : 0;
  }
  // Writes recSize bytes over the record's slot, or, for a record without a number,
  // appends them and gives the record the number of the new slot. 0 or 110011.
  int writeSlot(KLVRec* rec, const void* bytes);

  unsigned int flags = 0;
  KLVFile::openModes openMode;
  KLVFile file;
  char fileName[KLVDB_NAME_SIZE];
  unsigned int recSize;
  KLVDbSearch* defaultSearch = nullptr;   // owned
  unsigned int numIndexes = 0;
  KLVIndexTags indexTags;
  // Kept blocks of the index files are checked against these (shared modes).
  KLVChangeCounter changes;
  // The table's journal (.dbj, klvjournal.h), open once a save needed it.
  KLVFile journal;
  // The journal lies on a network file system: each save flushes its files.
  bool journalFlushesEachSave = false;

  // Reads without locks of slots, bodies and index blocks that must belong to
  // one state of the table: writesQuiet before them (false: a run of writes is
  // under way, or the counter is not mapped: read under locks), quietSince
  // after them (false: read again). A run of writes is every time a user
  // holds all the table's indexes exclusively.
  bool writesQuiet(std::uint64_t& stamp) const {
    return changes.quiet(KLVDB_WRITES_BEGUN_SLOT, KLVDB_WRITES_ENDED_SLOT, stamp);
  }
  bool quietSince(std::uint64_t stamp) const { return changes.quietSince(KLVDB_WRITES_BEGUN_SLOT, stamp); }

  // The table's own open file of that name (without its directory), or null.
  virtual KLVFile* fileNamed(const std::string& namePart);
  // The table's body file, or null where it keeps none. Called while a table
  // is being destroyed, it answers as the part not yet gone: null once the
  // body file has been destroyed with its part.
  virtual KLVFile* bodyFileOf();
  // The data file's absolute name, resolved once while the files stay open.
  const std::string& absoluteFileName();
  // Files open for one user: a save has looked for gone users' notes since
  // they were opened (nobody else can leave new ones meanwhile).
  bool goneUsersLookedFor = false;
  // A save of the process noted its intent beside the table since the files
  // were opened (klvintent.h): the close lets the note files go.
  std::atomic<bool> intentsNoted{false};

protected:
  void openChangeCounter();

private:
  std::atomic<unsigned long> recsSeen_{0};
  std::string absoluteName_;   // empty: not resolved since the files were opened
};

class KLVDbRec : public KLVRec {
public:
  KLVDbRec() = default;
  // Releases the record's slot lock when it is still in use.
  ~KLVDbRec() override;

  KLVRec* getItem(ItemCmd, int) override { return nullptr; }
  KLVRec* getItem(unsigned long, int) override { return nullptr; }
  KLVRec* newRec(int cmd, unsigned long recNum, KLVRec* passed, unsigned int flags, KLVSearch* search,
                 unsigned long extra) override;
  // Record 0: a new empty record. Otherwise the slot's bytes; 10009 beyond the last
  // slot, the read's code on a read failure, 110012 for bytes that do not decode.
  int load(unsigned long recNum) override;
  int save() override;
  unsigned long numRecs() override { return db ? db->numRecs() : 0; }
  int isInUse() override { return (ramFlags & RECFLAG_INUSE) != 0; }
  // Takes the record into use: a shared lock on its slot, so that other users can
  // read it but not change it. A slot held by another user asks message 1130:
  // Yes tries again, No gives the record read-only without a lock, Cancel 110019.
  int use() override;
  int unuse() override;

  // A new empty object of the concrete class (extra value and navigation flags
  // as given to newRec).
  virtual KLVRec* makeEmptyRecord(unsigned long extra, unsigned int flags) = 0;

  unsigned long slotOffset() const { return db ? db->slotOffset(recNum) : 0; }

  KLVDb* db = nullptr;   // not owned

protected:
  // The start of load: record 0 becomes a new empty record (empty set); a number
  // beyond the last slot gives 10009; otherwise the record takes the number.
  int beginLoad(unsigned long number, bool& empty);
  // Cleared by a class that decides at its own end what becomes of the field
  // objects (an item keeps them by its own rules).
  bool keepFieldsAtEnd_ = true;
};

// Room for bytes that a read fills whole: a vector whose growth leaves the
// bytes it adds as they are (a plain vector zeroes them first, only for the
// read to write over them).
template <class T>
struct KLVLeftAsIs : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = KLVLeftAsIs<U>;
  };
  KLVLeftAsIs() = default;
  template <class U>
  KLVLeftAsIs(const KLVLeftAsIs<U>&) noexcept {}
  template <class U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <class U, class... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};
using KLVReadRoom = std::vector<unsigned char, KLVLeftAsIs<unsigned char>>;

class KLVVDb : public KLVDb {
public:
  // The body file is the data file's name with the extension .dbv, opened in the
  // same mode; bodies take no locks of their own (the record's slot lock covers them).
  KLVVDb(const char* fileName, KLVFile::openModes openMode);
  ~KLVVDb() override;

  int eraseFiles() override;
  int closeFiles() override;
  int openFiles(KLVRec* proto) override;
  KLVFile* fileNamed(const std::string& namePart) override;
  KLVFile* bodyFileOf() override;

  // Changes the stored type of a record without loading it or updating its
  // indexes. Locked as a save is: the slot from its read to its write, and the
  // indexes, so that readers without locks see a run of writes. 10009 out of
  // range, 110019 when a lock is refused, 10012 when the slot cannot be read,
  // the write's code. With a record of the table (proto), inside a bulk job's
  // batch (KLVBulkWrites) the change joins the batch like a save.
  int saveTypeOnly(unsigned long recNum, unsigned long type, KLVRec* proto = nullptr);
  // type = the stored type of the record, 0 on failure. 10009 out of range, 10012
  // when the slot cannot be read.
  int getTypeWithoutLoading(unsigned long recNum, unsigned long& type);
  // The slot of record recNum in the 13-byte form (a 10-byte slot widened).
  // 0 or the read's code; the caller checks the range.
  int readSlot(unsigned long recNum, unsigned char image[KLVVDB_SLOT_SIZE]);
  // The slots of records first to first + count - 1 in one read, each in the
  // 13-byte form, into images (count x 13 bytes). 0 or the read's code; the caller
  // checks the range.
  int readSlots(unsigned long first, unsigned long count, unsigned char* images);
  // Reads the body that a slot names into buffer (allocated to the body's length).
  // A body that does not lie within the body file gives 110012. knownSize, when
  // given, is a size the body file had (it only grows): the file is asked again
  // only for a body beyond it, and the answer is kept there.
  int readBody(const unsigned char image[KLVVDB_SLOT_SIZE], KLVPackBuffer*& buffer,
               unsigned long* knownSize = nullptr);
  // The same body into bytes, which the caller keeps from record to record (it
  // grows to the longest body): the checks and results of readBody, no buffer made.
  int readBodyBytes(const unsigned char image[KLVVDB_SLOT_SIZE], std::vector<unsigned char>& bytes,
                    unsigned long* knownSize = nullptr);
  // The slot of recNum and the body it names (into buffer, as readBody), read
  // as one state of the table: a save rewrites a body in place before its
  // slot, and a slot read before it must not meet the new body. Without locks
  // while no run of writes is under way (read again when one began meanwhile),
  // else under the slot's shared lock, which every save of the record holds
  // exclusively. 0, or the result of the slot's or the body's read.
  int readSlotAndBody(unsigned long recNum, unsigned char image[KLVVDB_SLOT_SIZE], KLVPackBuffer*& buffer,
                      unsigned long* knownSize = nullptr);
  // The same with the body into bytes, which the caller keeps from record to
  // record (readBodyBytes).
  int readSlotAndBodyBytes(unsigned long recNum, unsigned char image[KLVVDB_SLOT_SIZE],
                           std::vector<unsigned char>& bytes, unsigned long* knownSize = nullptr);

  // The body a slot names as part of a run of the body file: from position
  // start, run holds up to runLength bytes around it (from the body on, or
  // ending with it when backward), not beyond the file; its first `length`
  // bytes. Checks and results as readBody. run, which the caller keeps from
  // run to run, grows to the longest run and is never made shorter: a walk
  // reads runs of many lengths. A growth neither zeroes the room nor copies
  // the bytes it held: the read fills it.
  int readBodyRun(const unsigned char image[KLVVDB_SLOT_SIZE], unsigned long runLength, bool backward,
                  KLVReadRoom& run, unsigned long& start, unsigned long& length, unsigned long* knownSize = nullptr);
  // Changes whenever the files are opened or closed, unique in the process:
  // what was read of one open is not taken for another's.
  std::uint64_t filesIdentity() const { return identity_.load(std::memory_order_relaxed); }

  KLVFile bodyFile;
  int uses8BitTypes = 0;

private:
  // readSlotAndBody with the body's read (0 or its code) and the undoing of a
  // read that must be made again.
  template <class ReadBody, class Discard>
  int readSlotThenBody(unsigned long recNum, unsigned char image[KLVVDB_SLOT_SIZE], ReadBody readBody,
                       Discard discard);
  // Whether the body a slot names lies within the body file (see readBody).
  bool bodyWithinFile(const unsigned char image[KLVVDB_SLOT_SIZE], unsigned long* knownSize);
  // A size the body file had; it only grows.
  std::atomic<unsigned long> bodySizeSeen_{0};
  std::atomic<std::uint64_t> identity_{0};
  void newIdentity();
};

// Fields of a 13-byte slot image.
struct KLVSlot {
  static unsigned char status(const unsigned char* s) { return s[0]; }
  static uint32_t type(const unsigned char* s) { return IndexGet32(s + 1); }
  static uint32_t offset(const unsigned char* s) { return IndexGet32(s + 5); }
  static uint32_t length(const unsigned char* s) { return IndexGet32(s + 9); }
  static void setType(unsigned char* s, uint32_t v) { IndexPut32(s + 1, v); }
  static void setOffset(unsigned char* s, uint32_t v) { IndexPut32(s + 5, v); }
  static void setLength(unsigned char* s, uint32_t v) { IndexPut32(s + 9, v); }
};

class KLVVDbRec : public KLVDbRec {
public:
  KLVVDbRec();
  ~KLVVDbRec() override = default;

  // The body: the fields without the flag byte. pack puts the flag byte and the
  // record type into the slot image, unpack takes them from it.
  int pack(KLVPackBuffer& buffer, int) override;
  int unpack(KLVPackBuffer& buffer, int) override;
  KLVRec* newRec(int cmd, unsigned long recNum, KLVRec* passed, unsigned int flags, KLVSearch* search,
                 unsigned long extra) override;
  // Record 0: a new empty record. Otherwise the slot and the body; 10009 beyond the
  // last slot, the read's code on a read failure, 110012 for a body outside the body
  // file or bytes that do not decode.
  int load(unsigned long recNum) override;
  int save() override;
  // The copy carries this record's flag byte and record type.
  KLVRec* copyRec(int flag) override;

  // A new empty record of the class that belongs to a record type.
  virtual KLVRec* makeRecordOfType(unsigned long type, unsigned int flags) = 0;
  // A new empty record of a variable-length table is made by its type.
  KLVRec* makeEmptyRecord(unsigned long extra, unsigned int flags) override { return makeRecordOfType(extra, flags); }

  // load from a slot already read: takes the number and the slot image, reads the
  // body and decodes it. Results as load.
  int loadFromSlot(unsigned long recNum, const unsigned char image[KLVVDB_SLOT_SIZE],
                   unsigned long* knownBodySize = nullptr);
  // The same with the body already read: takes the number and the slot image
  // and decodes body. 0, or 110012 for bytes that do not decode.
  int loadFromBody(unsigned long recNum, const unsigned char image[KLVVDB_SLOT_SIZE], KLVPackBuffer& body);
  // The same from length body bytes that stay the caller's (nothing is copied).
  int loadFromBytes(unsigned long recNum, const unsigned char image[KLVVDB_SLOT_SIZE], const unsigned char* bytes,
                    unsigned long length);
  // What loadFromBytes gives a record whose field objects hold the decoding of
  // the body already: the number, the slot image and what is read from it.
  void loadSlotOnly(unsigned long recNum, const unsigned char image[KLVVDB_SLOT_SIZE]);
  // A record of that type, as makeRecordOfType would make it, whose field
  // objects hold what decoding body (length bytes) gives them already: the
  // one the thread kept whole when it went, sealed at seal (KLVRec::sealFields)
  // and unchanged since. null when there is none; this class has none.
  virtual KLVVDbRec* takeSealedRecord(unsigned long /*type*/, std::uint64_t /*seal*/, const unsigned char* /*body*/,
                                      unsigned long /*length*/) {
    return nullptr;
  }
  // Whether a walk that would delete this object may read the next record, of that
  // type, into it instead of making a new one. Only a class whose load sets every
  // part of the object, or that has put itself back as new when it answers yes,
  // answers yes; this one does not.
  virtual bool reusableFor(unsigned long /*type*/) { return false; }
  // How many of a body's first bytes (as pack wrote it) hold fields 1 to
  // lastField (0: none), in end; decoding only those gives every later field
  // the value of a body written before the definition gained it. false when
  // the bytes do not tell without decoding: the body ends before, or a field
  // before has no width of its own (an array).
  virtual bool storedFieldsEnd(const unsigned char* body, unsigned long length, int lastField, unsigned long& end);
  // Places the packed body (packed.curOffset bytes) for a save: nothing for an empty
  // body (offset 0), over the previous body when that is not shorter, else at the
  // end of the body file. The slot image takes the record type, the offset and the
  // length. previousSlot: the slot of the record as stored before, or null. 0 or
  // the write's code.
  int placeBody(KLVPackBuffer& packed, const unsigned char* previousSlot);

  KLVInt recordType;                        // 8-bit width; the slot stores 32 bits
  unsigned char slotImage[KLVVDB_SLOT_SIZE] = {};

private:
  // The flag byte and the record type from the slot image.
  void takeSlotMarks();
};

// A load for use (DBFLAG_USE), or of one record alone outside a walk, that
// read record recNum's slot image and body after the table's write mark
// (KLVDb::writesQuiet) gave mark: the calling thread keeps them (its last
// such load only), and a save of the record on
// the thread takes them for the stored record when nobody wrote the table
// since the mark, instead of reading them again. The body's bytes are taken
// (body is left holding others: the room of the load before).
void KLVKeepLoadedForSave(KLVVDb* table, unsigned long recNum, std::uint64_t mark,
                          const unsigned char image[KLVVDB_SLOT_SIZE], std::vector<unsigned char>& body);

// For tests: run once, on the calling thread's next readSlotAndBody, between
// the read of the slot and the read of its body (null: nothing).
// beforeUse: run once, on the calling thread's next read for use, between the
// read of the record and the lock of its slot.
namespace KLVDbTesting {
void betweenSlotAndBody(std::function<void()> run);
void beforeUse(std::function<void()> run);
// How many takes by number on the calling thread took the object of the record
// a find had handed out, as it was, in place of decoding the find's bytes.
unsigned long sealedTakes();
}
