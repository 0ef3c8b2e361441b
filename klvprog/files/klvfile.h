// File access of the system: KLVFile (one open file with positioned block
// transfers, lines, whole-text load and save, copies with their dates, and the
// byte-range locks that let several users and threads share files), KLVFileName,
// and the plain functions for copying file sets.
//
// Paths may be written with "\" as separator; it is taken as "/".
// Every thread counts as a user of its own: a lock held by one thread conflicts
// with the locks of every other thread and process.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include "iresource.h"
#include "klvdefs.h"
#include "klvstring.h"

// Result codes of file access besides those of klvdefs.h.
constexpr int RC_DIRECTORY_NOT_SET = 10006;   // the drive or directory could not be made current
constexpr int RC_END_OF_FILE = 10020;         // end of file with nothing read
constexpr int RC_POSITION_FAILED = 11009;     // the file position could not be set

// Special file positions.
constexpr unsigned long KLVFILE_END = 0xFFFFFFFFUL;   // the end of the file
constexpr unsigned long KLVFILE_ALL = 0xFFFFFFFEUL;   // the whole file (lockBlock only)

class KLVFileName : public KLVString {
public:
  KLVFileName() = default;
  KLVFileName(const char* name) : KLVString(name) {}
  KLVFileName(const KLVString& name) : KLVString(name) {}
  KLVFileName(const IString& name) : KLVString(name) {}

  // 1 when the name is not empty and the file exists.
  int doesFileExist() const;
  // 0 erased; RC_FAILED for an empty name or a file that cannot be removed.
  int eraseFile();
  static int eraseFile(const char* path);
  // Copies the named file over destination, keeping its dates; 0 or RC_FAILED
  // (after the message "Can't copy '%s' to '%s'.").
  int copyFile(const char* destination);
  // Renames the file (never over an existing file); 0 and the object holds the
  // new name, or RC_FAILED after the message "Can't rename '%s' to '%s'.".
  int renameFile(const char* newName);
  // Keeps the directory part and puts newPart after it. Always 0.
  int replaceFileName(const char* newPart);
  // The text after the last ":", "\" or "/"; the whole name when it holds none.
  KLVString fileNamePart() const;
  // Makes the name held a free file name: blanks leave the name part and its
  // first 8 characters stay; when that name with the extension is taken (a
  // file of that name exists in the directory the name holds, or taken says
  // so of the name part), the first 6 characters followed by the first of 1 to
  // 99 that is free. The result keeps the directory and has the extension only
  // when addExtension is not 0. 0, or RC_FAILED with the name unchanged when
  // all 99 numbers are taken.
  int makeUniqueName(const char* extension, int addExtension,
                     const std::function<bool(const KLVString& namePart)>& taken = nullptr);
};

// The lock order. Every user takes the locks of a table in one order: record
// slots of the data file, then the index files in table order, then the
// journal; files of order none are locked alone (nothing else is waited for
// while they are held). A thread waits for a lock only while every whole-file
// lock it holds on another ordered file comes before it; else it first gives
// up the locks it may give up for a moment (KLVYieldingLock, the lock steps of
// walks), and when that is not enough it only tries the lock, without waiting:
// refused, the caller gives up what it holds and starts again. So no circle of
// users waiting for each other can arise. Shared slot locks of records in use
// are the users' own and stand outside the order: a conflict over them is a
// real one, and asks.
namespace KLVLockOrder {
constexpr int none = 0;
constexpr int recordSlots = 1;
constexpr int firstIndex = 100;   // index file i of a table: firstIndex + i
constexpr int journal = 1000;
}

struct KLVFileLocks;   // per-thread lock descriptors of one file (internal)
struct KLVFileBlocks;  // blocks of one file kept in memory (internal)
struct KLVFilePages;   // pages of a record or body file kept in memory (internal)
class KLVChangeCounter;
class KLVWriteBatch;

// Bytes of a file lent in place from its mapping (KLVFile::lendPlaces): a walk
// that tests most records' stored bytes and passes them over reads them there,
// without a copy. They are the file's at every moment: a write of any user may
// change them while they are read, so a reader reads only within the range it
// was lent and asks right() after its reading; only then does what it read
// hold as a copy of them would (see KLVFile::readBlock). The mapping stays while
// the window holds it, even when the file is mapped anew meanwhile.
class KLVFilePlaces {
public:
  bool lent() const { return base_ != nullptr; }
  // Whether size bytes at position lie within the window.
  bool covers(unsigned long position, unsigned long size) const {
    return base_ && position <= to_ && size <= to_ - position;
  }
  const unsigned char* at(unsigned long position) const { return base_ + position; }
  // After a read of the bytes: whether nobody changed the file since they were
  // lent (the counter, this process's own writes) and the file was not cut
  // short under the mapping.
  bool right() const;
  void clear() { *this = KLVFilePlaces(); }

private:
  friend struct KLVFilePages;
  const unsigned char* base_ = nullptr;
  unsigned long to_ = 0;   // the window: the mapping's bytes before to_
  std::shared_ptr<const void> hold_;
  KLVChangeCounter* counter_ = nullptr;
  unsigned int slot_ = 0;
  std::uint64_t seen_ = 0;
  const std::atomic<bool>* cut_ = nullptr;
  const std::atomic<std::uint64_t>* own_ = nullptr;
  std::uint64_t ownSeen_ = 0;
};

class KLVFile {
public:
  enum openModes : unsigned char {
    openRead = 0,              // read, deny others; missing file fails
    openReadWrite = 1,         // read and write, deny others; missing file fails
    openCreate = 2,            // read and write, deny others; missing file created
    openSharedRead = 3,        // read, shared with others; missing file fails
    openSharedReadWrite = 4,   // read and write, shared; missing file fails
    openSharedCreate = 5,      // read and write, shared; missing file created
  };
  enum writeOptions : unsigned long {
    noWriteOptions = 0,
    keepSharedLock = 1,        // keep a shared lock on the written range after the write
  };
  enum lockModes : int { exclusiveLock = 0, sharedLock = 1 };
  enum lockBlockCommands : int { lockCommand = 0, unlockCommand = 1, changeCommand = 2 };

  KLVFile();
  // Frees what the object holds but does not close an open handle: owners close
  // first. Locks still held through the object go with it.
  ~KLVFile();
  KLVFile(const KLVFile&) = delete;
  KLVFile& operator=(const KLVFile&) = delete;

  // 0, RC_FILE_CREATED for a file this open created, RC_FAILED for an empty name,
  // RC_OPEN_FAILED (11003) for a missing file, RC_OPEN_FAILED2 (11006) for any other
  // failure (also when another user has the file open in a mode that denies this
  // one). The position is kept in the object: every transfer names its own.
  // An empty name reopens the name the object holds.
  int open(const KLVString& fileName, openModes mode);
  int close();   // always 0
  // Opened for reading only although a writable mode was asked for: the file's
  // directory cannot be written (the user was told once). Its open mode is then
  // openRead, and its writes fail.
  bool isReadOnly() const { return readOnly_; }
  // The size the last open found (its status call), or -1: what a size asked
  // for just after it would be, without another call.
  long long sizeAtOpen() const { return isOpen ? sizeAtOpen_ : -1; }
  // 1 when the directory of the file of that name cannot be written (a
  // read-only medium or folder): nothing there can be saved.
  static int inReadOnlyDirectory(const char* path);

  int setFilePos(unsigned long position, unsigned long* newPosition = nullptr);   // 0 or RC_POSITION_FAILED
  unsigned long filePos();                                                        // KLVFILE_END on failure
  int setFileSize(unsigned long size);                                            // 0 or RC_FAILED

  // Positioned transfers. On a shared file each takes a lock on its range unless
  // the calling thread holds a whole-file lock on the file.
  // Writes of a file with writeThrough set reach the disk before they return;
  // while a KLVWriteBatch captures on the calling thread they are kept in it.
  int readBlock(unsigned long position, unsigned long size, void* buffer);
  int writeBlock(unsigned long position, unsigned long size, const void* buffer,
                 unsigned long* actualPosition = nullptr, writeOptions options = noWriteOptions);

  // Lines end with CR LF, LF or a lone CR. 0, RC_END_OF_FILE, or RC_READ_FAILED.
  int readLine(KLVString& line);
  int writeLine(const KLVString& text, int addLineEnd, int atEnd);

  // The whole file as one text in content (text mode: line ends become LF), and back
  // (text mode: every LF written as CR LF). A closed file is opened and closed again.
  int load(const KLVString& fileName, int textMode);
  int save(const KLVString& fileName);
  // The same as save for an open file whose content its last load left as the
  // file's bytes (no line end changed) and whose caller changed nothing before
  // byte from since: only content from there on is written, and the file cut to
  // its length (a list changed at its end costs the write of that end).
  // Otherwise the whole content, as save writes it.
  int saveFrom(unsigned long from);

  // Makes what was written to the open file reach the disk. 0 or RC_WRITE_FAILED.
  int flush();
  // The same for the file of that name, open here or not. 0 or RC_WRITE_FAILED
  // (a missing file has nothing to flush: 0).
  static int flushFile(const char* path);

  // Copies this open file to destination (a name ending with "\" or "/" gets this
  // file's name part) and gives the copy this file's dates. 1 copied, 0 failed.
  int copyFile(const KLVString& destination, int unused = 0);

  // Locks a range for the calling thread. offset may be KLVFILE_END (the current end,
  // given back through actualOffset) or KLVFILE_ALL (the whole file, which is the lock
  // of byte 0). With ask set a refusal asks the user to retry, abort or ignore.
  // 0 or RC_LOCK_REFUSED (110019). A refused unlock ends the process.
  int lockBlock(unsigned long offset, unsigned long length, lockModes mode,
                unsigned long* actualOffset, lockBlockCommands command, int ask);
  // The whole-file locks of several files in one request (a table's index
  // files): each taken as lockBlock(KLVFILE_ALL, 0, mode, nullptr, lockCommand,
  // ask) takes it, in the order given; on a refusal the ones taken are let go
  // again, in the reverse order, and RC_LOCK_REFUSED is given. unlockWholeFiles
  // lets them go in the reverse order of the list.
  // A use's lock of a range in one request: taken exclusively as
  // lockBlock(offset, length, exclusiveLock, nullptr, lockCommand, 0) takes it
  // (so that it is granted only while no other user holds any of it), then
  // changed to shared as lockBlock(..., sharedLock, nullptr, changeCommand, 1)
  // changes it. RC_LOCK_REFUSED when the exclusive lock is refused (nothing is
  // held); RC_OK otherwise, with shared telling whether the change was made
  // (false: the range is still held exclusively).
  int lockBlockForUse(unsigned long offset, unsigned long length, bool& shared);
  static int lockWholeFiles(KLVFile* const* files, unsigned int count, lockModes mode, int ask);
  static void unlockWholeFiles(KLVFile* const* files, unsigned int count, lockModes mode);

  // Keeps the blocks of up to maxBlock bytes that are read or written through
  // this object in memory, with the file's size, as long as they are known to
  // be right: on a file open for one user always; on a shared file for a thread
  // that holds a whole-file lock on it, while slot of counter (the change
  // counter of the file's users) holds the value last seen. The counter is read
  // whenever a thread takes its whole-file lock; every write raises it first and
  // fails when it cannot. The blocks go when the file is closed or opened again;
  // the counter stays with the object (later opens keep blocks again, and their
  // writes raise it). A null counter keeps nothing of a shared file.
  void keepBlocks(KLVChangeCounter* counter, unsigned int slot, unsigned long maxBlock);
  // Forgets the blocks kept so far (a check of what the file itself holds).
  void dropKeptBlocks();
  // A value that stays the same while the calling thread's block reads of this
  // file come from the kept blocks and those blocks do not change (keeps,
  // forgets, the counter check, this process's writes on any thread): a block
  // such a read gave (lastReadWasFromFile 0) may be used again in place of the
  // same read while the value is the same. 0 when the thread's reads would not
  // come from the kept blocks now.
  std::uint64_t keptBlocksVersion();
  // The kept block of exactly size bytes at position itself (klvfilecache.h's
  // image) when the calling thread's readBlock of it would copy it out of the
  // kept blocks now; else null, and such a read goes to the file. Its bytes are
  // the ones the read would give and never change while it is held.
  std::shared_ptr<const unsigned char[]> keptBlock(unsigned long position, unsigned long size);
  // For a record or body file open for one user (keepPages), which only this
  // process can change: a value that stays the same while the file's bytes and
  // size do, and that no other open file had; what the calling thread read of
  // the file under it still holds while the value is the same. 0 for shared
  // files, while a write is under way, and while a write batch of the calling
  // thread holds changes to the file (its reads see them, and later ones).
  std::uint64_t oneUserVersion();
  // Keeps what is read of a record or body file in pages (klvfilecache.h),
  // used by every thread without a lock while slot of counter holds the value
  // seen when they were read; on a file open for one user always. Every write
  // puts a new value into the slot before and after it (and fails when it
  // cannot). A counter that is not mapped into memory keeps nothing, but is
  // still raised. Set before the file is opened, so that its first write raises.
  // inMapping: the pages read whole lie in a mapping of the file (a local file),
  // for the files read most (records and bodies), not those read seldom.
  void keepPages(KLVChangeCounter* counter, unsigned int slot, bool inMapping = false);
  // The file's mapping lent in place (KLVFilePlaces), up to the file's size,
  // when size bytes at position lie within it, to a caller whose readBlock of
  // them could copy them out of the mapping: no range lock of its own, no write
  // batch of its own holding the file, the pages right and no write of this
  // process under way. false, places cleared, when nothing is lent.
  bool lendPlaces(unsigned long position, unsigned long size, KLVFilePlaces& places);

  // Whether the calling thread's block reads of this file take range locks of
  // their own (a shared file, no whole-file lock or read cover of the thread).
  bool readsLockRanges();
  // Whether a KLVFileUnlockedReads of the calling thread names this file (its
  // reads then need, and take, no lock).
  bool readsWithoutLocks() const;
  // holdsWholeFileLock and readsWithoutLocks with one look at the calling
  // thread's locks (an index step asks both): kHeldWhole, kReadsUnlocked, both or 0.
  enum { kHeldWhole = 1, kReadsUnlocked = 2 };
  int heldOrReadUnlocked() const;
  // 1 when the calling thread holds a whole-file lock on this file (its transfers
  // then take no range locks of their own).
  int holdsWholeFileLock();
  // Forgets the calling thread's whole-file locks (a thread starting afresh).
  static void clearThreadFileLockList();
  // 1 when the calling thread's last block read came from the file, 0 when it
  // came from the blocks kept in memory (what was checked once need not be again).
  // keptVersion: when it came from the file and was kept as read, the
  // keptBlocksVersion() its keeping left (a later one says the blocks changed
  // since); else 0.
  static int lastReadWasFromFile(std::uint64_t* keptVersion = nullptr);
  // How many block reads the calling thread has made from files (not from the
  // blocks and pages kept in memory) so far.
  static unsigned long threadFileReads();
  // How often the calling thread's lock requests have had to wait for another
  // user so far: what it read before such a wait may have changed meanwhile.
  static unsigned long threadLockWaits();

  // The process's lock file lockfile.dbt of the current directory, open (created
  // when missing).
  static KLVFile* sharedLockFile();
  // 1 when the lock file is to be used (always for other operating-system types than
  // 1; for type 1 when lockfile.dbt exists in the current directory).
  static int shouldUseLockFile();
  // Gives up the calling thread's user slot of the lock file. Always 0 unless the
  // unlock fails.
  static int releaseSharedLockFileThreadNumber();

  // Fields, read and written by callers directly.
  KLVFileName name;
  KLVString content;
  openModes openMode = openCreate;
  // Set by open for the sharing modes; transfers lock only while 1. The same
  // for every thread: what one thread may skip is its own (KLVFileReadCover).
  std::atomic<int> shared{0};
  int loadTextMode = 1;
  int saveTextMode = 1;
  unsigned char version = 0;   // version byte of files with a 4-byte header
  int handle = 0;              // 0 while closed
  IPrivateResource positionLock;
  std::uint32_t lockFileIndex = 0;   // position in the lock file's list; 0 = not yet known
  int isOpen = 0;
  // Each write is flushed before it returns (files whose writes are made safe
  // another way, such as notes that only matter while their writer runs, clear it).
  int writeThrough = 1;
  // The name is one its maker made unique, so the file is missing as a rule:
  // an open that may create it makes it at once, and opens the file standing
  // under the name only when there is one (a look-up less).
  bool nameIsNew = false;
  // The last open found the file on a local file system (false also when it
  // did not look: only files that keep pages in a mapping are looked at).
  bool foundLocal() const { return isOpen && local_; }
  // Where the file's locks stand in the lock order (KLVLockOrder).
  int lockOrder = KLVLockOrder::none;

private:
  friend struct KLVFileAccess;
  friend class KLVWriteBatch;   // a change made goes straight to writeToFile
  // The kept blocks when the calling thread may use them, else null.
  KLVFileBlocks* trustedBlocks();
  // Before and after every change of the file's bytes or size.
  bool beforeChange();
  // pagesDone: the kept pages took the write already (KLVFilePages::beginWrite).
  void afterWrite(unsigned long position, unsigned long size, const void* bytes, bool ok, bool pagesDone = false);
  // After a write that succeeded: the flush that write-through asks for.
  bool flushWritten();
  // A read of a file whose changes a batch of the calling thread holds.
  int readThroughBatch(unsigned long position, unsigned long size, void* buffer);
  // writeBlock's two roads: into the batch that captures the thread's writes
  // (a save's, as a rule: kept apart, it sets up nothing the file's road needs),
  // and to the file (also a batch's change made, with no batch capturing).
  [[gnu::noinline]] int writeIntoBatch(KLVWriteBatch* batch, unsigned long position, unsigned long size, const void* buffer,
                     unsigned long* actualPosition);
  int writeToFile(unsigned long position, unsigned long size, const void* buffer, unsigned long* actualPosition,
                  writeOptions options);
  // The file's size on disk (or as kept); -1 when it cannot be found.
  long long sizeOnDisk();

  int shareHandle_ = -1;         // extra descriptor holding the sharing mode (open mode 0)
  int openErrno_ = 0;            // why the last open failed, for the write failure's message
  long long sizeAtOpen_ = -1;    // st_size of the last open's status call
  bool readOnly_ = false;        // opened for reading only: its directory cannot be written
  bool local_ = false;           // the last open found the file on a local file system
  std::uint64_t device_ = 0, inode_ = 0;   // the open file's identity, as its open found it
  // The file position, kept here: every transfer is positioned. Where it ends
  // is only told (filePos, the line transfers), never what a positioned transfer
  // goes by: a transfer that needs nothing else under positionLock moves it alone.
  std::atomic<unsigned long> position_{0};
  KLVFileLocks* locks_ = nullptr;
  KLVFileBlocks* blocks_ = nullptr;
  KLVFilePages* pages_ = nullptr;
  bool wantsPages_ = false;
  bool wantsMap_ = false;
  bool loadedAsStored_ = false;  // content holds the file's bytes as the last load read them
  // A read through the kept pages: whole pages from the file, kept.
  long readIntoPages(unsigned long position, unsigned long size, void* buffer);
  // What keepBlocks (or keepPages) asked for; maxBlock 0: nothing.
  KLVChangeCounter* counter_ = nullptr;
  unsigned int counterSlot_ = 0;
  unsigned long maxBlock_ = 0;
  void startKeeping();
};

// While it lives, the calling thread's block reads of file take no range locks of
// their own. For a caller that holds a lock which keeps every writer of the file
// out (a shared lock on an index of its table, which every save holds
// exclusively while it writes). Writes are covered only with writesToo: for a
// caller that holds every index of the table exclusively, or the slot it
// writes, as a save does.
// Null covers nothing.
class KLVFileReadCover {
public:
  explicit KLVFileReadCover(KLVFile* file, bool writesToo = false);
  ~KLVFileReadCover();
  KLVFileReadCover(const KLVFileReadCover&) = delete;
  KLVFileReadCover& operator=(const KLVFileReadCover&) = delete;

private:
  KLVFile* file_;
  bool writesToo_;
};

// While it lives, the calling thread's block reads of file use the blocks kept
// of it without a lock, as long as the file's change counter holds the value
// they were checked under, and read anything else from the file without range
// locks (keeping none of it). For a caller that makes sure afterwards that
// nobody wrote the file meanwhile (KLVDb::quietSince) and reads again under a
// lock when somebody did. Null covers nothing.
class KLVFileUnlockedReads {
public:
  explicit KLVFileUnlockedReads(KLVFile* file);
  ~KLVFileUnlockedReads();
  KLVFileUnlockedReads(const KLVFileUnlockedReads&) = delete;
  KLVFileUnlockedReads& operator=(const KLVFileUnlockedReads&) = delete;

private:
  KLVFile* file_;
};

// A whole-file lock that its thread may give up for a moment and take again
// later (the lock step of a walk). While it is registered as held, the thread
// gives it up (giveUp, which must call notHeld) before it waits for a lock that
// does not come after it in the lock order.
class KLVYieldingLock {
public:
  KLVYieldingLock() = default;
  KLVYieldingLock(const KLVYieldingLock&) = delete;
  KLVYieldingLock& operator=(const KLVYieldingLock&) = delete;
  // The calling thread holds the lock on file, which carries its order.
  void heldOn(const KLVFile* file);
  void notHeld();
  virtual void giveUp() = 0;

protected:
  ~KLVYieldingLock() { notHeld(); }

private:
  bool registered_ = false;
};

// A step of the calling thread's own, taken at each of its lock requests and
// line reads while set (a bulk job's held batch made safe once it is old
// enough, whatever the job does between two saves: reading its input, walking
// records, looking others up). Null: none. The step may itself lock and read.
namespace KLVFileSteps {
void setThreadStep(void (*step)());
}

// Lock waits are the platform's (5000 ms per attempt, 1000 ms per user-slot try).
// Tests shorten them; 0 restores the defaults.
//
// Write faults, for tests only. Every write and size change of any KLVFile in the
// process counts. failWritesAfter(n): once n more bytes have been written, writes
// stop short and fail as on a full disk (ENOSPC); -1 ends the fault. crashAtWrite(n, partial): the nth write or size change from now
// writes its first `partial` bytes (size changes: none) and ends the process with
// exit code kCrashExitCode, as a process killed there; 0 ends the fault.
// writesSoFar: the writes and size changes counted since the process started;
// readsSoFar: the block reads.
namespace KLVFileTesting {
void setLockWaits(unsigned long attemptMs, unsigned long slotTryMs);
// The platform lock calls the calling thread made so far.
unsigned long threadLockCalls();
void failWritesAfter(long long bytes);
void crashAtWrite(long n, unsigned long partial = 0);
long writesSoFar();
long readsSoFar();
constexpr int kCrashExitCode = 86;
}

// ---- Copying ----

// copyMode 0: plain file copy; else through KLVFile with its locks. 1 copied, 0 failed.
int CopyOneFile(const char* source, const char* destination, int copyMode);
// Copies every file matching the pattern of the source's name part; "*.A" to "*.B"
// renames by extension. 1 done (also nothing matched, unless failWhenNone), 0 failed.
int CopyFiles(const char* sourcePattern, const char* destination, int failWhenNone, int copyMode);

// Whether the open file lies on a network file system (or its kind cannot be
// told): users on other machines do not share this system's cache of it.
bool IsOnNetworkFileSystem(int handle);
