// Internals of file access: the blocks and the size of one open file kept in
// memory (KLVFile::keepBlocks), and whether they still belong to the file.
#pragma once
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <vector>
#include "klvpositionmap.h"

class KLVChangeCounter;
class KLVFilePlaces;

// A guarded read-only mapping of a file shared with the system's cache of it
// (klvmapguard.h), unmapped when its last holder lets it go or its owner's
// file is closed, whichever comes first.
struct KLVFileMapping {
  unsigned char* bytes;
  size_t length;
  KLVFileMapping(unsigned char* bytes, size_t length) : bytes(bytes), length(length) {}
  ~KLVFileMapping() { unmap(); }
  KLVFileMapping(const KLVFileMapping&) = delete;
  KLVFileMapping& operator=(const KLVFileMapping&) = delete;
  void unmap();
};

struct KLVFileBlocks {
  // The most blocks kept per file (128 MB of index blocks as copies; in a
  // mapping the system's cache holds them), so that a file of any size costs
  // a bounded amount of memory; past it one block gives way.
  // An index of a million records fits: at a ninth of it kept, as good as
  // every look-up read its leaf from the file.
  static constexpr size_t kMaxBlocks = 32768;

  KLVFileBlocks(KLVChangeCounter* counter, unsigned int slot, unsigned long maxBlock, bool sharedFile)
      : counter(counter), slot(slot), maxBlock(maxBlock), sharedFile(sharedFile) {
    changed();
  }
  ~KLVFileBlocks();
  KLVFileBlocks(const KLVFileBlocks&) = delete;
  KLVFileBlocks& operator=(const KLVFileBlocks&) = delete;

  // The file (a local one) mapped into memory at the first use of a kept
  // block's bytes, shared with the system's cache of it: the blocks are kept as
  // places in the mapping, not as copies, so that the index of a large table
  // costs the process no memory of its own. Their bytes are the file's at every moment:
  // a reader with the file's lock (or of a file of one user) meets no other
  // user's write, and one without it checks the table's write mark after its
  // reads, as it does for a copy taken while a write began. The mapping spans
  // every place a block can have, so that it never has to be made again as
  // the file grows; it is made anew when this process cuts the file short.
  void mapFile(int handle);

  // A copy of the kept block at position of exactly size bytes into buffer.
  bool find(unsigned long position, unsigned long size, void* buffer);
  // The same for a caller without the file's lock (KLVFileUnlockedReads): only
  // while the counter holds the value the blocks were checked under and no
  // write of this process is under way.
  bool findUnlocked(unsigned long position, unsigned long size, void* buffer);
  // The kept block at position of exactly size bytes itself, not a copy (null
  // when there is none), under find's or findUnlocked's conditions. A copy's
  // bytes never change: a block kept again where one is takes new bytes, so a
  // reader may go on reading the ones it has after the mutex is gone. A place
  // in the mapping holds what the file holds: a reader uses it only under the
  // version it took (see currentVersion), and one without the lock checks the
  // table's write mark after it.
  using Image = std::shared_ptr<const unsigned char[]>;
  Image image(unsigned long position, unsigned long size);
  Image imageUnlocked(unsigned long position, unsigned long size);
  // Keeps size bytes read or written at position (only blocks up to maxBlock):
  // the version (currentVersion) the blocks have with it, 0 when not kept.
  std::uint64_t keep(unsigned long position, unsigned long size, const void* bytes);
  // Forgets the kept blocks that overlap the range.
  void forget(unsigned long position, unsigned long size);
  // Forgets the kept blocks that reach beyond size.
  void cut(unsigned long size);
  void clear();
  // The file's size as kept (-1 unknown); a write that ends beyond it grows it.
  long long knownSize();
  void setSize(long long value);
  void grow(unsigned long end);

  // After the calling thread took a whole-file lock that keeps the writers out:
  // what is kept stays only when the counter holds the value last seen.
  void check();
  // Before a write: a new value in the counter, once per lock the writer holds
  // (held: it holds a whole-file lock). false when no value could be written,
  // so that the write must not be done: other users would go on trusting what
  // they keep of the file.
  bool raiseBeforeWrite(bool held);
  // Whether the kept blocks belong to the file for a caller with its whole-file
  // lock (shared files) or any caller (files open for one user).
  bool trusted() const { return !sharedFile || checked; }
  // Whether the benchmark turned keeping blocks off.
  static bool disabled();
  // Changes with every change of what is kept, or of whether a caller without
  // the lock may use it, to a value that no blocks of any file had before: a
  // block copied out of them is still what they hold while the value stays.
  std::uint64_t currentVersion() const { return version.load(std::memory_order_acquire); }
  // The same for a caller without the file's lock (findUnlocked's conditions);
  // 0 when such a caller's reads would not come from the kept blocks now.
  std::uint64_t unlockedVersion();

  std::mutex mutex;
  KLVChangeCounter* counter;
  unsigned int slot;
  unsigned long maxBlock;
  bool sharedFile;
  bool checked = false;        // the counter read as seen since the last check
  bool raised = false;         // a value was raised under the lock now held
  std::uint64_t seen = 0;
  long long size = -1;         // the file's size; -1 unknown
  struct Block {
    unsigned long size;
    // Shared with the readers of image(); null: its place in the mapping, not
    // made yet (placeMadeLocked).
    std::shared_ptr<unsigned char[]> bytes;
  };
  KLVPositionMap<Block> blocks;
  // The table of places (places_) is made once this many blocks are kept: a
  // process that reads a few (a fresh one's first list) finds them through the
  // map and touches no pages for a table that spans the whole file.
  static constexpr size_t kBlocksBeforePlaces = 256;

private:
  void forgetLocked(unsigned long position, unsigned long size);
  // Every removal of a kept block goes through these, so that places_ stays
  // the blocks' own.
  KLVPositionMap<Block>::iterator eraseLocked(KLVPositionMap<Block>::iterator it);
  void clearBlocksLocked();
  // The whole blocks (maxBlock bytes) kept as places in the mapping in use, by
  // position / maxBlock: where each starts within that stretch, plus one (0:
  // none; two such blocks never start in one stretch). A look-up finds them in
  // this small table, which stays in the cache, not through the map's slots
  // and nodes, each a miss of its own in a large index.
  std::vector<std::uint32_t> places_;
  void notePlaceLocked(unsigned long position, const Block& block);
  // The bytes of the whole block at position kept as a place in the mapping,
  // else null (the block may still be kept otherwise).
  const unsigned char* placeLocked(unsigned long position, unsigned long size) const;
  // The kept bytes of exactly size bytes at position (a place or a copy), else
  // null; the same as an image a reader may hold on to.
  const unsigned char* bytesLocked(unsigned long position, unsigned long size);
  Image imageLocked(unsigned long position, unsigned long size);
  // Whether the block has its bytes, its place in the mapping made where it
  // was to come; else (no mapping can be made) it is no longer kept.
  bool placeMadeLocked(KLVPositionMap<Block>::iterator it);
  bool usableUnlockedLocked();
  // Bytes for a block of size bytes at position: its place in the mapping when
  // it lies within it (null before the mapping is made), else a copy of bytes.
  std::shared_ptr<unsigned char[]> bytesFor(unsigned long position, unsigned long size, const void* bytes);
  // Whether a touch of the mapping met the file cut short by another program:
  // then nothing kept is right any more, and the mapping is given up (the
  // reads from the file that follow meet the damage).
  bool mappingCutLocked();
  void askForBlockLocked(unsigned long position, unsigned long size) const;
  void mapLocked();
  int mapHandle_ = -1;   // the file's descriptor while it is to be mapped
  bool localAsked_ = false;   // whether the file system was asked if the file is local
  // Every mapping made of the file, the one in use last; an older one stays
  // while a reader holds a block in it, all of them go at the close.
  std::vector<std::shared_ptr<KLVFileMapping>> maps_;
  unsigned char* map_ = nullptr;
  const std::atomic<bool>* mapCut_ = nullptr;
  // With mutex held (or in the constructor), after each change.
  void changed();
  std::atomic<std::uint64_t> version{0};
  // For unlockedVersion, set by changed(): whether a caller without the lock
  // may use the blocks (checked and no write under way), and the value seen.
  std::atomic<bool> unlockedUse_{false};
  std::atomic<std::uint64_t> unlockedSeen_{0};
};

// For the benchmark: with off set, no file keeps blocks from its next open on
// (the figures before and after the kept blocks, from one build).
namespace KLVFileTesting {
void keepNoBlocks(bool off);
// The same for the pages of record and body files alone.
void keepNoPages(bool off);
bool keepsNoPages();
// With off set, files opened from then on keep their pages and blocks as
// copies, none as places in a mapping of the file.
void mapNoFiles(bool off);
// For tests: with at set, a read at random fetched alone comes out of the
// mapping from the first one on, not only once a file has had many.
void mapAloneReadsAtOnce(bool at);
// For tests: the calls of KLVFile::keptBlock on the calling thread so far.
unsigned long keptBlocksAskedOnThisThread();
// For tests: the writes of the process stored into a file's mapping (no write
// call) so far, of those KLVFileTesting::writesSoFar counts.
long storesSoFar();
}

// The pages of a record or body file kept in memory (KLVFile::keepPages): runs
// of the file read kPageSize bytes at a time, used by every thread without a
// lock of its own, each use checked against the file's slot of a change counter
// mapped into memory. Every writer puts a new value into the slot before it
// writes and another one after: what a reader read while a write was under
// way carries a value that is gone by its next use.
struct KLVFilePages {
  static constexpr unsigned long kPageSize = 4096;
  // A random read (a record loaded alone) fetches little; a reader going
  // through the file in order reads ahead kReadAhead pages (128 KB) at once.
  // The most pages kept per file (256 MB: the bodies of a million contacts);
  // past it one page gives way.
  static constexpr size_t kMaxPages = 65536;
  // Pages read at once by a reader that goes through the file in order.
  static constexpr unsigned long kReadAhead = 32;
  // The first read in order reads ahead this many, each one after it twice as
  // many up to kReadAhead: a list of the first rows stops after a few pages.
  static constexpr unsigned long kFirstReadAhead = 4;

  // counter null: a file open for one user, whose pages stay right.
  // keeping false: nothing is kept (the benchmark's figures without), but the
  // writes still raise the slot for the users that keep pages.
  KLVFilePages(KLVChangeCounter* counter, unsigned int slot, bool keeping)
      : counter(counter), slot(slot), keeping(keeping) {
    std::fill(std::begin(onTrial), std::end(onTrial), kNoPlace);
    changedOwn();
  }
  ~KLVFilePages();
  KLVFilePages(const KLVFilePages&) = delete;
  KLVFilePages& operator=(const KLVFilePages&) = delete;

  // The file (a local one, of fileSize bytes when opened) mapped into memory,
  // shared with the system's cache of it, once it holds two pages: pages read
  // whole are then kept as places in the mapping, not as copies. A copy costs a fault for
  // each page of fresh memory it fills besides the read that fills it, which
  // makes most of the time of a first list in a new process; the mapping's pages
  // come from the system's cache, many at a fault. Their bytes are those of the
  // file at every moment, so a use of them is checked against the counter before
  // and after its copy, and none is made while this process writes the file.
  // Mapped at the first read that comes out of the mapping (a process that
  // reads a few records at random maps nothing); a mapping grows as the file
  // does, at the first read beyond it (a file made empty and filled in the same
  // process too).
  void mapFile(int handle);
  // The least a file holds before it is mapped.
  static constexpr long long kMapFrom = 2 * kPageSize;

  // A copy of size bytes at position into buffer, when kept pages hold them all
  // and nobody changed the file since they were read.
  // Pages in the mapping only with mappedToo: for a reader that no write of
  // another user can meet unseen (one that holds a lock keeping the writers
  // out, or checks the table's write mark after its reads, or a file of one
  // user). The others read them under their range lock.
  bool find(unsigned long position, unsigned long size, void* buffer, bool mappedToo);
  // The value a read from the file is kept under: taken before the read.
  std::uint64_t stampBeforeRead();
  // Keeps the pages of bytes read at a page's start (the last may be short: the
  // end of the file) when stamp is still the value seen.
  void keep(unsigned long start, const unsigned char* bytes, unsigned long size, std::uint64_t stamp);
  // The whole pages kept under stamp in a row from start (a page's start) up to
  // limit: how many bytes they hold, those of them within from to to copied
  // into out (which holds the bytes from from on). 0 when none are.
  unsigned long copyKeptRun(unsigned long start, unsigned long limit, std::uint64_t stamp, unsigned long from,
                            unsigned long to, unsigned char* out);
  // The range a read of size bytes at position should fetch: whole pages, more
  // of them when the reads go through the file in order. false: its pages are
  // to be kept on trial, as none of them was read in order or given up of late.
  // alone: none of them is kept or was read of late either, nor is the file's
  // first page among them, so that the read fetches its bytes alone (keepRead).
  // stamp: the value the read is kept under, taken first as stampBeforeRead
  // takes it, in the same hold of the mutex.
  bool readRange(unsigned long position, unsigned long size, unsigned long& start, unsigned long& length,
                 bool& alone, std::uint64_t& stamp);
  // A read at random fetched alone, kept on trial until kReadsKept reads at
  // random came after it: the rest of its pages is seldom read, and fetching
  // and keeping them would cost every such read more than it saves. A second
  // read in those pages fetches them whole; the pages of a read that gives way
  // count as given up.
  static constexpr unsigned long kMostAlone = kPageSize;
  static constexpr size_t kReadsKept = 16;
  void keepRead(unsigned long position, const unsigned char* bytes, unsigned long size, std::uint64_t stamp);
  // The same as keep for a read straight into rooms of a page each (at most
  // kMostRooms): takeRooms gives count of them, false when memory ran out;
  // keepRooms takes those that are kept, the others stay with the caller.
  // onTrial: the pages are kept in the rooms of the few pages on trial, the
  // oldest of which gives way to the next one. A page first touched costs as
  // much as many reads of it: rooms for pages read once at random (records
  // loaded one by one) would cost more than they save, while a load and the
  // save after it read the same pages.
  static constexpr unsigned long kMostRooms = 2 * kReadAhead;
  using Room = std::unique_ptr<unsigned char[]>;
  // The same as takeRooms, the read and keepRooms for pages that lie within the
  // mapping: size bytes at position copied out of it into out and the pages
  // from start on (length bytes, up to the file's end as kept) kept as places
  // in it. false, with nothing done, when the mapping cannot serve them.
  bool readMapped(unsigned long start, unsigned long length, unsigned long position, unsigned long size,
                  unsigned char* out, std::uint64_t stamp, bool onTrial);
  // A read fetched alone (readRange's alone) copied out of the mapping, under
  // readMapped's conditions, its pages kept as nothing: a record loaded at
  // random costs no system call, and the system maps the pages around the one
  // it touches (a later read among them costs no fault either). Only once the
  // file has had kAloneFromFile such reads, or where this process touched the
  // mapping before: that first touch costs more than a read call, and a
  // process that reads a few records and saves them (a script, a fresh open)
  // comes off better reading the file, its save storing into the one page,
  // while a page it touched already costs it nothing. false, with nothing
  // done, when the mapping is not to serve it.
  static constexpr unsigned long kAloneFromFile = 1024;
  // From then on, too, only where the copy costs no fault or the reads there
  // show that it pays: where this process touched the mapping before (the pages
  // the system maps around a page first touched, kAroundPages of them, count as
  // touched), at a read of bytes read by call before (the process goes over the
  // same records again: each later pass finds them there), or at the
  // kCallsBeforeTouch-th read by call within such a stretch (the fault costs
  // some seven read calls). Records read at random out of a file many times
  // larger than the stretches ever touched (a million contacts) would each pay
  // the fault; a file read all over comes into the mapping a stretch at a time.
  static constexpr unsigned long kAroundPages = 16;
  static constexpr unsigned kCallsBeforeTouch = 8;
  // The positions of the last reads by call, by a hash of each (a read that
  // meets an older one's place is taken for a new one).
  static constexpr size_t kCalledReads = 4096;
  // The table is made at this many reads by call: a fresh process that reads a
  // few records (a first list) touches no pages for it.
  static constexpr unsigned long kCallsBeforeTable = 64;
  bool readMappedAlone(unsigned long position, unsigned long size, unsigned char* out, std::uint64_t stamp);
  // Whether a read at random that is not fetched alone (readRange: it meets a
  // page read before, given up or of late), of at most kPagesByCall pages
  // (length bytes from start) none of which is kept, is to be fetched by call
  // all the same, as the reads alone are, rather than out of the mapping: where
  // the process has not touched the mapping there and the reads there have not
  // shown that it pays (aloneFromMapLocked; such a read counts among them). In
  // a file read here and there, a second record in the page of an earlier one
  // would cost a fault for the pages the system maps around it, and their
  // unmapping at the close, much more than the call. Never the file's first
  // page, which is fetched whole.
  static constexpr unsigned long kPagesByCall = 2;
  bool readByCall(unsigned long start, unsigned long length, unsigned long position, unsigned long size);
  bool takeRooms(unsigned long start, unsigned long count, bool onTrial, Room* rooms);
  void keepRooms(unsigned long start, Room* rooms, unsigned long size, std::uint64_t stamp, bool onTrial);
  // The file's size as kept (-1 unknown), and keeping one read under stamp.
  long long knownSize();
  void keepSize(long long size, std::uint64_t stamp);

  // The mapping lent in place (KLVFile::lendPlaces) up to the file's size as
  // kept, when size bytes at position lie within it. Lent only while find could
  // copy them out of the mapping (mappedToo): the pages right, no write of this
  // process under way. false: the mapping or the file's size cannot serve them
  // now (lent again after the size is known), places left as they were.
  bool lend(unsigned long position, unsigned long size, KLVFilePlaces& places);

  // A write of the calling process: beforeWrite puts the new value into the
  // slot (false when none could be written: the write must not be done), then
  // afterWrite puts the bytes written into the pages it overlaps, or forgets
  // them, and the second new value into the slot. resized: a change of the
  // file's size to end (else a write of size bytes at position).
  bool beforeWrite();
  void afterWrite(unsigned long position, unsigned long size, const void* bytes, bool ok);
  // Between them: size bytes at position stored into the mapping, where they
  // lie within the file's size as kept (so within the room the file has on
  // disk), the mapping may be written and the process touched their pages in it
  // before (a record read and saved again: else the store's fault costs more
  // than the write call); the system's cache of the file takes them as it takes
  // a write, and a flush of the file takes them to the disk. false, when the
  // write is to go through the file (a mapping met cut short stored nothing of
  // the file's).
  bool store(unsigned long position, unsigned long size, const void* bytes);
  // beforeWrite, store (where mayStore: the whole write may reach the file)
  // and afterWrite of the write it made whole, in one hold of the mutex:
  // stored; begun, where store would store nothing (the caller writes, then
  // calls afterWrite); refused, with nothing done, where beforeWrite is false.
  enum class WriteStart { stored, begun, refused };
  WriteStart beginWrite(unsigned long position, unsigned long size, const void* bytes, bool mayStore);
  void afterResize(unsigned long end, bool ok);

  // What the file held when this process last changed it, for a file open for
  // one user (KLVFile::oneUserVersion): a value that no pages of any file had,
  // renewed after every write and size change; 0 while one is under way.
  std::uint64_t ownVersion() const { return ownVersion_.load(std::memory_order_acquire); }

  // Whether a value in the slot other than the one seen shows a change: the
  // pages are dropped then. Called with mutex held.
  bool currentLocked();
  void clearLocked();
  void afterChangeLocked();

  std::mutex mutex;
  KLVChangeCounter* counter;
  unsigned int slot;
  bool keeping;
  std::uint64_t seen = 0;
  bool known = false;          // seen is a value read from the slot
  std::uint64_t raisedAt = 0;  // the value this process put in before its write under way
  int writing = 0;             // writes under way in this process
  long long size = -1;
  unsigned long nextInOrder = ~0UL;   // the page after the last one read from the file
  unsigned long readAhead = kFirstReadAhead;   // pages the next read in order reads ahead
  // The places of the pages on trial, oldest first from trialNext (kNoPlace:
  // none), and the numbers of those given up, by number modulo kGivenUp.
  static constexpr size_t kOnTrial = 16, kGivenUp = 1024;
  static constexpr unsigned long kNoPlace = ~0UL;
  static constexpr std::uint32_t kNoPage = ~std::uint32_t(0);
  unsigned long onTrial[kOnTrial];
  size_t trialNext = 0;
  bool givenUp(std::uint32_t number) const { return givenUp_ && givenUp_[number % kGivenUp] == number; }
  void giveUp(std::uint32_t number);
  struct Page {
    unsigned long size;
    std::unique_ptr<unsigned char[]> bytes;   // null: the page's place in the mapping
    bool onTrial = false;
  };
  KLVPositionMap<Page> pages;
  // The reads fetched alone (size 0: none), oldest first from readsNext; their
  // rooms stay for the next ones.
  struct KeptRead {
    unsigned long position = 0, size = 0, room = 0;
    std::unique_ptr<unsigned char[]> bytes;
  };
  KeptRead reads[kReadsKept];
  size_t readsNext = 0;
  // Holds every read kept alone (widened as each is kept, never narrowed):
  // a write outside [readsFrom, readsTo) meets none of them.
  unsigned long readsFrom = ~0UL, readsTo = 0;
  // For each page number modulo kReadBuckets, how many pages of the reads
  // kept alone fall there: a write whose pages all find 0 meets none of them
  // (reads spread over the file leave most buckets empty).
  static constexpr unsigned long kReadBuckets = 256;
  std::uint16_t readsInBucket[kReadBuckets] = {};

private:
  bool findRead(unsigned long position, unsigned long size, unsigned char* out) const;
  bool readOfLate(unsigned long start, unsigned long end) const;
  // The oldest read kept alone given up, its entry emptied for the next one.
  KeptRead& dropOldestRead();
  // r's pages counted in (delta 1) or out (-1) of readsInBucket; an empty
  // entry counts nothing.
  void countRead(const KeptRead& r, int delta);
  bool mayMeetRead(unsigned long position, unsigned long length) const;
  // r emptied, its pages counted out.
  void forgetRead(KeptRead& r) {
    countRead(r, -1);
    r.size = 0;
  }
  void afterWriteOfReads(unsigned long position, unsigned long size, const unsigned char* bytes, bool ok);
  bool beforeWriteLocked();
  bool storeLocked(unsigned long position, unsigned long size, const void* bytes);
  void afterWriteLocked(unsigned long position, unsigned long size, const void* bytes, bool ok);
  void changedOwn();
  std::unique_ptr<unsigned char[]> trialRoomLocked(unsigned long place);
  // The bytes of the page kept at start; null for a page in the mapping while
  // this process writes the file (its bytes may be half written).
  const unsigned char* pageBytesLocked(unsigned long start, const Page& page) const;
  // After bytes were copied out of the mapping: whether they are the file's as
  // the pages were kept (no other user changed it meanwhile, nor cut it short
  // under the mapping). Else every page is forgotten, and the mapping too when cut.
  bool mappedCopyRightLocked();
  // A mapping that reaches end at least, in place of the one there is (whose
  // pages stay kept: they lie at the same places of the new one).
  void mapLocked(unsigned long end);
  int mapHandle_ = -1;            // the file's descriptor, while it is to be mapped
  // The mappings made of the file that a window lent of them may still hold,
  // the one in use last: each is unmapped when nothing holds it, and all of
  // them when the file is closed, whoever holds them. A mapping keeps the file
  // open, and the locks taken on it held, beyond its close.
  using Mapping = KLVFileMapping;
  std::vector<std::shared_ptr<Mapping>> maps_;
  void dropUnheldMaps();
  const unsigned char* map_ = nullptr;
  unsigned char* writableMap_ = nullptr;   // map_, where the file's handle may write
  bool writable_ = false;                  // mapped writable from the first store on
  unsigned long mapLength_ = 0;   // whole pages; the file may end before
  const std::atomic<bool>* mapCut_ = nullptr;
  unsigned long aloneReads_ = 0;   // reads fetched alone so far (readMappedAlone)
  // The pages of map_ this process touched (a bit each, cleared with every new
  // mapping), and the reads alone by call in each stretch of kAroundPages pages
  // of the file (up to kCallsBeforeTouch).
  std::vector<std::uint64_t> touched_;
  std::vector<std::uint8_t> calledIn_;
  std::unique_ptr<unsigned long[]> calledAt_;   // kCalledReads places, made at kCallsBeforeTable reads by call
  unsigned long callsBeforeTable_ = 0;
  // Whether a read alone at position was made by call before; it is one from now on.
  bool calledBeforeLocked(unsigned long position);
  bool touchedLocked(unsigned long position, unsigned long size) const;
  // The pages of size bytes at position stored into, or those the system maps
  // around a read of them (around).
  void touchLocked(unsigned long position, unsigned long size, bool around);
  // Whether a read alone of size bytes at position is to come out of the mapping.
  bool aloneFromMapLocked(unsigned long position, unsigned long size);
  // Whether size bytes at position lie in the mapping, or would once it is made.
  bool mappableLocked(unsigned long position, unsigned long size) const;
  // The mapping made, or grown, to reach end where the file is to be mapped:
  // whether it reaches end.
  bool mappedLocked(unsigned long end);
  // Made at the first page given up: a file whose pages are read in order or
  // kept whole gives none up, and its open touches no fresh page for the list.
  std::unique_ptr<std::uint32_t[]> givenUp_;
  std::atomic<std::uint64_t> ownVersion_{0};
};
