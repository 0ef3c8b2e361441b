// KLVFile: opening in the six modes, positions, positioned block transfers,
// lines, whole-text load and save, and copies with their dates.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <climits>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include "klvfile.h"
#include "klvchange.h"
#include "klvfilecache.h"
#include "klvfileint.h"
#include "klvwritebatch.h"
#include "ireslib.h"
#include "klvprog.h"

namespace {

constexpr unsigned long kMsgWriteFailed = 1171;   // %s file name, %s cause

// Write faults of the tests (KLVFileTesting).
std::atomic<long> writeCount{0};
std::atomic<long> storeCount{0};
std::atomic<long> readCount{0};
std::atomic<long> crashAt{0};
std::atomic<unsigned long> crashPartial{0};
std::atomic<long long> diskRoom{-1};

// The calling thread's last block read: whether it came from the file, and
// the kept blocks' version its keeping left (0: not kept as read).
struct LastRead {
  bool fromFile = true;
  std::uint64_t kept = 0;
};
thread_local LastRead lastRead;
thread_local unsigned long threadFileReadCount = 0;
thread_local unsigned long threadKeptBlockAsks = 0;

struct Admission {
  size_t bytes;          // how many of the bytes may reach the file
  bool crash;            // end the process once they have
  bool roomTaken = false;   // bytes were taken from the room left
};

Admission admitWrite(size_t size) {
  long n = writeCount.fetch_add(1, std::memory_order_relaxed) + 1;
  long at = crashAt.load(std::memory_order_relaxed);
  if (at != 0 && n >= at) return {std::min<size_t>(size, crashPartial.load()), true};
  long long room = diskRoom.load(std::memory_order_relaxed);
  if (room < 0) return {size, false};
  size_t give = size_t(std::min<long long>(room, (long long)size));
  diskRoom.fetch_sub((long long)give);
  return {give, false, true};
}

// A write admitted and then not made (its file's change counter could not be
// raised): the count and the room stay as if it had not been asked for.
void unadmitWrite(const Admission& admitted) {
  writeCount.fetch_sub(1, std::memory_order_relaxed);
  if (admitted.roomTaken) diskRoom.fetch_add((long long)admitted.bytes);
}

[[noreturn]] void crashHere() { ::_exit(KLVFileTesting::kCrashExitCode); }

// The user hears of failed writes once, until a write succeeds again: a full
// disk fails every write of a save, and one message says it.
std::atomic<bool> writeFailureShown{false};

void reportWriteFailure(const KLVFile& file, int err) {
  // The user has heard that nothing of that directory is saved.
  if (file.isReadOnly()) return;
  if (writeFailureShown.exchange(true)) return;
  std::string text = IResourceLibrary::user().loadString(kMsgWriteFailed).std();
  std::string name = file.name.std(), cause = err ? std::strerror(err) : "the file is not open";
  for (const std::string* arg : {&name, &cause}) {
    size_t at = text.find("%s");
    if (at == std::string::npos) break;
    text.replace(at, 2, *arg);
  }
  KLVMsg::userMsg(IString(text), KLVStyle::failure, nullptr);
}

void noteWriteSucceeded() {
  if (writeFailureShown.load(std::memory_order_relaxed)) writeFailureShown.store(false);
}

// The sharing modes live in a lock on one byte far beyond any offset the system
// uses (offsets are 32-bit): openers that deny others lock it exclusively, sharing
// openers lock it shared, so the two kinds refuse each other across threads and
// processes.
constexpr off_t sharingByte = 0x7FFFFFFF00000000LL;

bool parentExists(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return true;
  std::string dir = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool lockSharing(int fd, short type) {
  struct flock fl{};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = sharingByte;
  fl.l_len = 1;
  int rc;
  do rc = ::fcntl(fd, F_OFD_SETLK, &fl);
  while (rc != 0 && errno == EINTR);
  return rc == 0;
}

// Full transfers; -1 on an error, else the bytes moved (short only at the end of file).
ssize_t preadAll(int fd, void* buffer, size_t size, off_t offset) {
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::pread(fd, static_cast<char*>(buffer) + done, size - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return ssize_t(done);
}

// The same into rooms of a page each (length bytes at the most).
ssize_t preadRooms(int fd, const std::unique_ptr<unsigned char[]>* rooms, size_t length, off_t offset) {
  constexpr size_t kPage = KLVFilePages::kPageSize;
  struct iovec parts[KLVFilePages::kMostRooms];
  size_t done = 0;
  while (done < length) {
    int count = 0;
    for (size_t at = done; at < length; at = (at / kPage + 1) * kPage, ++count)
      parts[count] = {rooms[at / kPage].get() + at % kPage, std::min(length, (at / kPage + 1) * kPage) - at};
    ssize_t n = ::preadv(fd, parts, count, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) break;
    done += size_t(n);
  }
  return ssize_t(done);
}

// The admitted bytes of a write, those of pages stored into their mapping
// where it can be.
// Inlined into both callers: a write of a file that keeps blocks takes no
// call more than before.
[[gnu::always_inline]] inline ssize_t pwriteAdmitted(int fd, const void* buffer, size_t size, off_t offset, const Admission& admitted,
                       KLVFilePages* pages) {
  size_t done = 0;
  if (pages && admitted.bytes && pages->store((unsigned long)offset, admitted.bytes, buffer)) {
    done = admitted.bytes;
    storeCount.fetch_add(1, std::memory_order_relaxed);
  }
  while (done < admitted.bytes) {
    ssize_t n = ::pwrite(fd, static_cast<const char*>(buffer) + done, admitted.bytes - done, offset + off_t(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    done += size_t(n);
  }
  if (admitted.crash) crashHere();
  if (done < size) {
    errno = ENOSPC;
    return -1;
  }
  return ssize_t(done);
}

// pages: a write of the file's pages, stored into their mapping where it can be.
ssize_t pwriteAll(int fd, const void* buffer, size_t size, off_t offset, KLVFilePages* pages = nullptr) {
  return pwriteAdmitted(fd, buffer, size, offset, admitWrite(size), pages);
}

// A write of a file that keeps pages, where the caller needs no flush after
// it: the raise of the change counter before it, its store into the mapping
// and what follows the store take one step of the pages (storedWritten set)
// where the store takes the write whole; else it goes through the file.
// refused: the counter could not be raised, and nothing was written.
ssize_t pwriteKept(int fd, const void* buffer, size_t size, off_t offset, KLVFilePages& pages, bool& storedWritten,
                   bool& refused) {
  const Admission admitted = admitWrite(size);
  const bool whole = admitted.bytes == size && size && !admitted.crash;
  switch (pages.beginWrite((unsigned long)offset, size, buffer, whole)) {
    case KLVFilePages::WriteStart::refused:
      unadmitWrite(admitted);
      refused = true;
      return -1;
    case KLVFilePages::WriteStart::stored:
      storedWritten = true;
      storeCount.fetch_add(1, std::memory_order_relaxed);
      return ssize_t(size);
    case KLVFilePages::WriteStart::begun:
      break;
  }
  // Refused as store would refuse it: written through the file.
  return pwriteAdmitted(fd, buffer, size, offset, admitted, whole ? nullptr : &pages);
}

int truncateFile(int fd, off_t size) {
  if (admitWrite(0).crash) crashHere();
  int rc;
  do rc = ::ftruncate(fd, size);
  while (rc != 0 && errno == EINTR);
  return rc;
}

// Reads the file from offset 0 in chunks of up to size bytes until the end, handing
// each to take (bytes, offset); take answers false to stop. The offset reached, or
// -1 after a read error or a stop.
template <class Take>
off_t readChunks(int fd, char* buffer, size_t size, Take take) {
  off_t pos = 0;
  for (;;) {
    ssize_t n = ::pread(fd, buffer, size, pos);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return -1;
    if (n == 0) return pos;
    if (!take(size_t(n), pos)) return -1;
    pos += n;
  }
}

// A file that cannot be opened for writing because its directory cannot be
// written (a read-only medium or folder): the user hears it once for each
// directory, with its name, since nothing of what is changed there is saved.
std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

// A writable open refused because neither the file nor its directory may be
// written (not just the file: that is a fault of that file alone).
bool inUnwritableDirectory(const std::string& path, int err) {
  return (err == EROFS || err == EACCES) && ::access(directoryOf(path).c_str(), W_OK) != 0;
}

void tellUnwritableDirectory(const std::string& path, int err) {
  if (!inUnwritableDirectory(path, err)) return;
  std::string dir = directoryOf(path);
  char resolved[PATH_MAX];
  if (::realpath(dir.c_str(), resolved)) dir = resolved;
  static std::mutex guard;
  static std::set<std::string> told;
  {
    std::lock_guard<std::mutex> g(guard);
    if (!told.insert(dir).second) return;
  }
  KLVMsg::userMsg(IString("The data directory '") + IString(dir.c_str()) +
                      "' cannot be written.  Changes will not be saved.",
                  KLVStyle::failure, nullptr);
}

bool isSharingMode(KLVFile::openModes mode) { return mode >= KLVFile::openSharedRead && mode <= KLVFile::openSharedCreate; }

// Asks while a whole-file lock for load or copy is refused; true to try again.
bool askRetryLock(const IString& text) {
  return KLVMsg::userMsg(text, KLVPrompt::retryCancelButton | KLVPrompt::errorIcon | KLVPrompt::moveable,
                         nullptr) == KLVPrompt::retry;
}

}  // namespace

// ---------------------------------------------------------------------------

int KLVFile::open(const KLVString& fileName, openModes mode) {
  if (!fileName.isEmpty()) {
    if (!(fileName == name)) lockFileIndex = 0;   // the cached list position belongs to the old name
    name = fileName;
  }
  if (name.isEmpty()) return RC_FAILED;
  content = KLVString();
  loadedAsStored_ = false;
  openMode = mode;
  shared = isSharingMode(mode) ? 1 : 0;

  std::string path = KLVFileInternal::nativePath(name);
  bool writable = mode != openRead && mode != openSharedRead;
  bool create = mode == openCreate || mode == openSharedCreate;
  // Write-through is a flush after each write (writeThrough), so that a batch
  // of writes can reach the file with one flush for all of them.
  int flags = O_CLOEXEC | (writable ? O_RDWR : O_RDONLY);

  int fd = -1;
  bool created = false;
  for (bool make = create && nameIsNew;;) {
    if (make) {
      fd = ::open(path.c_str(), flags | O_CREAT | O_EXCL, 0666);
      if (fd >= 0) {
        created = true;
        break;
      }
      if (errno != EEXIST) break;   // else there is one (made just now, maybe): open it
    }
    fd = ::open(path.c_str(), flags);
    if (fd >= 0 || errno != ENOENT || !create) break;
    make = true;
  }
  // A file of a directory that cannot be written is still read: the user
  // looks at the data, and every change of it fails without a word more than
  // the one said of the directory. Nobody can change it, so it is read as a
  // file of one user, without locks.
  bool readOnly = false;
  if (fd < 0 && writable && inUnwritableDirectory(path, errno)) {
    const int refused = errno;
    fd = ::open(path.c_str(), O_CLOEXEC | O_RDONLY);
    if (fd >= 0) {
      readOnly = true;
      mode = openRead;
      openMode = mode;
      shared = 0;
      writable = false;
    }
    errno = refused;
  }
  if (fd < 0) {
    openErrno_ = errno;
    if (writable) tellUnwritableDirectory(path, openErrno_);
    errno = openErrno_;
    return errno == ENOENT && parentExists(path) ? RC_OPEN_FAILED : RC_OPEN_FAILED2;
  }
  openErrno_ = readOnly ? EROFS : 0;
  if (readOnly) tellUnwritableDirectory(path, EROFS);
  readOnly_ = readOnly;
  local_ = false;

  // The size found here is the file's end for the kept pages, as a size asked
  // for later would be, when the change counter read before the look has not
  // moved after it.
  std::uint64_t before = 0;
  const bool counted = counter_ && counter_->isMapped() && counter_->read(counterSlot_, before);
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(fd);
    return RC_OPEN_FAILED2;
  }
  device_ = std::uint64_t(st.st_dev);
  inode_ = std::uint64_t(st.st_ino);
  sizeAtOpen_ = static_cast<long long>(st.st_size);
  if (fd == 0) {   // 0 means "closed": never hand it out as a handle
    int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
    ::close(fd);
    if (moved < 0) return RC_OPEN_FAILED2;
    fd = moved;
  }

  // Deny-all opens need write access for their exclusive sharing lock; a read-only
  // open takes it through a second descriptor, or, for a file it may not write,
  // falls back to a shared one (it still refuses openers that deny others).
  int shareFd = fd;
  short shareType = isSharingMode(mode) ? F_RDLCK : F_WRLCK;
  if (!writable && shareType == F_WRLCK) {
    int rw = KLVFileInternal::openAgain(fd, device_, inode_, path.c_str(), O_RDWR);
    if (rw >= 0) shareFd = rw;
    else shareType = F_RDLCK;
  }
  if (!lockSharing(shareFd, shareType)) {
    if (shareFd != fd) ::close(shareFd);
    ::close(fd);
    return RC_OPEN_FAILED2;
  }

  KLVFileAccess::prepareLocks(this);
  // Lock descriptors left from a handle the caller did not close belong to that
  // other file: they must not serve this one; nor do blocks kept of it.
  if (isOpen) KLVFileAccess::dropAllLocks(this);
  KLVLockOrderState::forget(this);
  handle = fd;
  shareHandle_ = shareFd != fd ? shareFd : -1;
  isOpen = 1;
  position_.store(0, std::memory_order_relaxed);
  startKeeping();
  if (pages_) {
    const std::uint64_t stamp = pages_->stampBeforeRead();
    if (!(isSharingMode(openMode) && counter_) || (counted && stamp == before)) pages_->keepSize(st.st_size, stamp);
    // Every user of a local file sees the same pages of it.
    local_ = wantsMap_ && !IsOnNetworkFileSystem(fd);
    if (local_) pages_->mapFile(fd);
  }
  // A new handle may carry the number of one closed earlier.
  KLVFileAccess::updateFileLockList(this, 0);
  return created ? RC_FILE_CREATED : RC_OK;
}

int KLVFile::inReadOnlyDirectory(const char* path) {
  const std::string dir = directoryOf(KLVFileInternal::nativePath(path ? path : ""));
  return ::access(dir.c_str(), W_OK) != 0 && (errno == EROFS || errno == EACCES) ? 1 : 0;
}

int KLVFile::close() {
  if (KLVWriteBatch* batch = KLVWriteBatch::capturing(); batch && isOpen && batch->touches(this)) {
    batch->closeLater(this);
    return RC_OK;
  }
  if (handle != 0) {
    // The platform drops the locks of a closed handle; so do we, for every thread.
    KLVFileAccess::dropAllLocks(this);
    KLVLockOrderState::forget(this);
    ::close(handle);
  }
  if (shareHandle_ >= 0) ::close(shareHandle_);
  shareHandle_ = -1;
  handle = 0;
  isOpen = 0;
  readOnly_ = false;
  position_.store(0, std::memory_order_relaxed);
  delete blocks_;
  blocks_ = nullptr;
  delete pages_;
  pages_ = nullptr;
  return RC_OK;
}

void KLVFile::keepBlocks(KLVChangeCounter* counter, unsigned int slot, unsigned long maxBlock) {
  counter_ = counter;
  counterSlot_ = slot;
  maxBlock_ = maxBlock;
  wantsPages_ = false;
  wantsMap_ = false;
  startKeeping();
}

void KLVFile::keepPages(KLVChangeCounter* counter, unsigned int slot, bool inMapping) {
  counter_ = counter;
  counterSlot_ = slot;
  maxBlock_ = 0;
  wantsPages_ = true;
  wantsMap_ = inMapping;
  startKeeping();
}

void KLVFile::dropKeptBlocks() {
  // The blocks' mapping stays: it shows the file itself, and making it again
  // costs a fresh process an unmapping and a mapping of every index it opens.
  if (blocks_) blocks_->clear();
  else startKeeping();
}

std::uint64_t KLVFile::keptBlocksVersion() {
  if (!blocks_) return 0;
  if (KLVWriteBatch* batch = KLVWriteBatch::capturing(); batch && batch->touches(this)) return 0;
  // trustedBlocks() and readsUnlocked() with one look at the thread's locks.
  if (!blocks_->sharedFile) return blocks_->currentVersion();
  const int road = KLVFileAccess::lockedOrUnlocked(this);
  if ((road & KLVFileAccess::kInLockList) && blocks_->trusted()) return blocks_->currentVersion();
  return road & KLVFileAccess::kReadsUnlocked ? blocks_->unlockedVersion() : 0;
}

std::shared_ptr<const unsigned char[]> KLVFile::keptBlock(unsigned long position, unsigned long size) {
  ++threadKeptBlockAsks;
  if (!blocks_) return nullptr;
  // The roads of readBlock that end in the kept blocks, in its order.
  if (KLVWriteBatch* batch = KLVWriteBatch::capturing(); batch && batch->touches(this)) return nullptr;
  if (KLVFileBlocks* kept = trustedBlocks()) {
    if (auto image = kept->image(position, size)) return image;
  }
  return KLVFileAccess::readsUnlocked(this) ? blocks_->imageUnlocked(position, size) : nullptr;
}

std::uint64_t KLVFile::oneUserVersion() {
  if (!pages_ || pages_->counter || isSharingMode(openMode)) return 0;
  if (KLVWriteBatch* batch = KLVWriteBatch::capturing(); batch && batch->touches(this)) return 0;
  return pages_->ownVersion();
}

void KLVFile::startKeeping() {
  delete blocks_;
  blocks_ = nullptr;
  delete pages_;
  pages_ = nullptr;
  const bool sharedFile = isSharingMode(openMode);
  if (isOpen && wantsPages_) {
    pages_ = new KLVFilePages(sharedFile ? counter_ : nullptr, counterSlot_,
                              !KLVFileBlocks::disabled() && !KLVFileTesting::keepsNoPages());
    return;
  }
  if (!isOpen || maxBlock_ == 0 || KLVFileBlocks::disabled()) return;
  if (sharedFile && !counter_) return;
  blocks_ = new KLVFileBlocks(counter_, counterSlot_, maxBlock_, sharedFile);
  // Every user of a local file sees the same pages of it.
  if (!IsOnNetworkFileSystem(handle)) blocks_->mapFile(handle);
}

KLVFileBlocks* KLVFile::trustedBlocks() {
  if (!blocks_) return nullptr;
  if (blocks_->sharedFile && !KLVFileAccess::isInFileLockList(this)) return nullptr;
  return blocks_->trusted() ? blocks_ : nullptr;
}

bool KLVFile::beforeChange() {
  if (pages_) {
    if (pages_->beforeWrite()) return true;
    errno = EACCES;   // the change counter beside the file cannot be written
    return false;
  }
  if (!blocks_) return true;
  if (blocks_->raiseBeforeWrite(KLVFileAccess::isInFileLockList(this))) return true;
  errno = EACCES;   // the change counter beside the file cannot be written
  return false;
}

void KLVFile::afterWrite(unsigned long position, unsigned long size, const void* bytes, bool ok, bool pagesDone) {
  if (pages_ && !pagesDone) pages_->afterWrite(position, size, bytes, ok);
  if (!blocks_) return;
  KLVFileBlocks* kept = ok ? trustedBlocks() : nullptr;
  if (!kept) {
    // What a failed write left, or a write by a thread that keeps no blocks, is not known.
    blocks_->clear();
    return;
  }
  kept->keep(position, size, bytes);
  kept->grow(position + size);
}

bool KLVFile::flushWritten() {
  if (!writeThrough || KLVDeferredFlush::active()) return true;
  return flush() == RC_OK;
}

int KLVFile::flush() {
  if (!isOpen) return RC_WRITE_FAILED;
  int rc;
  do rc = ::fdatasync(handle);
  while (rc != 0 && errno == EINTR);
  return rc == 0 ? RC_OK : RC_WRITE_FAILED;
}

int KLVFile::flushFile(const char* path) {
  int fd = ::open(KLVFileInternal::nativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT ? RC_OK : RC_WRITE_FAILED;
  int rc;
  do rc = ::fdatasync(fd);
  while (rc != 0 && errno == EINTR);
  ::close(fd);
  return rc == 0 ? RC_OK : RC_WRITE_FAILED;
}

long long KLVFile::sizeOnDisk() {
  if (pages_) {
    long long end = pages_->knownSize();
    if (end >= 0) return end;
    const std::uint64_t stamp = pages_->stampBeforeRead();
    end = ::lseek(handle, 0, SEEK_END);
    if (end >= 0) pages_->keepSize(end, stamp);
    return end;
  }
  KLVFileBlocks* kept = trustedBlocks();
  long long end = kept ? kept->knownSize() : -1;
  if (end < 0) {
    end = ::lseek(handle, 0, SEEK_END);
    if (end < 0) return -1;
    if (kept) kept->setSize(end);
  }
  return end;
}

int KLVFile::setFilePos(unsigned long position, unsigned long* newPosition) {
  unsigned long FilePos = position;
  pmassert(FilePos != KLVFILE_ALL);
  if (!isOpen) return RC_POSITION_FAILED;
  if (FilePos == KLVFILE_END) {
    long long end = sizeOnDisk();
    if (end < 0) return RC_POSITION_FAILED;
    FilePos = static_cast<unsigned long>(end);
    if (KLVWriteBatch* batch = KLVWriteBatch::capturing(); batch && batch->touches(this))
      FilePos = batch->sizeOf(this, FilePos);
  }
  position_.store(FilePos, std::memory_order_relaxed);
  if (newPosition) *newPosition = FilePos;
  return RC_OK;
}

unsigned long KLVFile::filePos() { return isOpen ? position_.load(std::memory_order_relaxed) : KLVFILE_END; }

int KLVFile::setFileSize(unsigned long size) {
  if (KLVWriteBatch* batch = KLVWriteBatch::forWrite(this); batch && isOpen) {
    batch->addResize(this, size);
    return RC_OK;
  }
  if (!isOpen || !beforeChange()) return RC_FAILED;
  const bool ok = truncateFile(handle, off_t(size)) == 0;
  if (pages_) pages_->afterResize(size, ok);
  if (blocks_) {
    KLVFileBlocks* kept = ok ? trustedBlocks() : nullptr;
    if (kept) {
      kept->cut(size);
      kept->setSize(size);
    } else {
      blocks_->clear();
    }
  }
  return ok ? RC_OK : RC_FAILED;
}

int KLVFile::readBlock(unsigned long position, unsigned long size, void* buffer) {
  unsigned long FilePos = position;
  pmassert(FilePos != KLVFILE_END);
  pmassert(FilePos != KLVFILE_ALL);

  if (KLVWriteBatch* batch = KLVWriteBatch::capturing(); batch && batch->touches(this))
    return readThroughBatch(position, size, buffer);
  if (KLVFileBlocks* kept = trustedBlocks(); kept && kept->find(position, size, buffer)) {
    // Loaders on other threads read the same file: the position moves in one store.
    position_.store(position + size, std::memory_order_relaxed);
    lastRead.fromFile = false;
    return RC_OK;
  }
  const bool unlocked = KLVFileAccess::readsUnlocked(this);
  // A read that neither a lock of the thread nor the write mark keeps apart
  // from other users' writes takes a range lock of its own.
  const bool rangeLock = shared && !unlocked && !KLVFileAccess::readsCovered(this);
  if ((pages_ && pages_->find(position, size, buffer, !rangeLock)) ||
      (unlocked && blocks_ && blocks_->findUnlocked(position, size, buffer))) {
    position_.store(position + size, std::memory_order_relaxed);
    lastRead.fromFile = false;
    return RC_OK;
  }
  lastRead = {true, 0};
  ++threadFileReadCount;
  readCount.fetch_add(1, std::memory_order_relaxed);
  if (rangeLock) {
    int rc = lockBlock(position, size, sharedLock, nullptr, lockCommand, 1);
    if (rc > 0) return rc;
  }
  int result = RC_OK;
  {
    IResourceLock guard(positionLock);
    ssize_t n = !isOpen ? -1 : pages_ ? readIntoPages(position, size, buffer) : preadAll(handle, buffer, size, off_t(position));
    if (n < 0 || static_cast<unsigned long>(n) != size) {
      result = RC_READ_FAILED;
    } else {
      position_.store(position + size, std::memory_order_relaxed);
      if (KLVFileBlocks* kept = trustedBlocks()) lastRead.kept = kept->keep(position, size, buffer);
    }
  }
  if (rangeLock) lockBlock(position, size, sharedLock, nullptr, unlockCommand, 1);
  return result;
}

bool KLVFile::lendPlaces(unsigned long position, unsigned long size, KLVFilePlaces& places) {
  places.clear();
  if (!isOpen || !pages_) return false;
  // Where readBlock would not copy out of the mapping, nothing is lent either.
  if (KLVWriteBatch* batch = KLVWriteBatch::capturing(); batch && batch->touches(this)) return false;
  if (shared && !KLVFileAccess::readsUnlocked(this) && !KLVFileAccess::readsCovered(this)) return false;
  if (pages_->lend(position, size, places)) return true;
  // The size is not known after another user's change: found, then lent.
  return pages_->knownSize() < 0 && sizeOnDisk() >= 0 && pages_->lend(position, size, places);
}

bool KLVFile::readsLockRanges() { return shared && !KLVFileAccess::readsCovered(this); }
bool KLVFile::readsWithoutLocks() const { return KLVFileAccess::readsUnlocked(this) != 0; }

int KLVFile::heldOrReadUnlocked() const {
  static_assert(int(kHeldWhole) == int(KLVFileAccess::kInLockList) &&
                int(kReadsUnlocked) == int(KLVFileAccess::kReadsUnlocked));
  return KLVFileAccess::lockedOrUnlocked(this);
}

unsigned long KLVFile::threadFileReads() { return threadFileReadCount; }

int KLVFile::lastReadWasFromFile(std::uint64_t* keptVersion) {
  if (keptVersion) *keptVersion = lastRead.fromFile ? lastRead.kept : 0;
  return lastRead.fromFile ? 1 : 0;
}

// Whole pages around the range, so that the reads after it find them kept; the
// bytes beyond the range are kept only, never handed out, so they need no lock:
// a write among them changes the counter after it. A read at random in pages
// nobody read of late fetches its own bytes alone, out of the mapping where
// there is one (KLVFilePages::readMappedAlone, keepRead).
// size, or -1.
long KLVFile::readIntoPages(unsigned long position, unsigned long size, void* buffer) {
  std::uint64_t stamp = 0;
  unsigned long start = 0, length = 0;
  bool alone = false;
  const bool stays = pages_->readRange(position, size, start, length, alone, stamp);
  // A short read at random that would touch the mapping where it does not pay
  // yet is fetched by call as well (KLVFilePages::readByCall).
  const bool byCall = !alone && pages_->readByCall(start, length, position, size);
  if (alone || byCall) {
    if (byCall || !pages_->readMappedAlone(position, size, static_cast<unsigned char*>(buffer), stamp)) {
      const ssize_t n = preadAll(handle, buffer, size, off_t(position));
      if (n < 0 || static_cast<unsigned long>(n) != size) return -1;
    }
    pages_->keepRead(position, static_cast<const unsigned char*>(buffer), size, stamp);
    return long(size);
  }
  // A reader going through the file in order starts in the page where its last
  // read ended: the pages kept from the range's start on are copied, not read
  // again. The page of the last byte asked for is always read.
  auto* out = static_cast<unsigned char*>(buffer);
  const unsigned long end = position + size;
  const unsigned long lastPage = size ? (end - 1) - (end - 1) % KLVFilePages::kPageSize : start;
  const unsigned long skipped = pages_->copyKeptRun(start, lastPage, stamp, position, end, out);
  start += skipped;
  length -= skipped;
  const unsigned long needed = end - start;
  const long long known = pages_->knownSize();
  // Not beyond the end as last seen (the bytes asked for always).
  if (known >= 0 && (long long)(start + length) > known)
    length = std::max<unsigned long>(needed, known > (long long)start ? (unsigned long)(known - start) : 0);
  constexpr unsigned long kPage = KLVFilePages::kPageSize;
  const unsigned long count = (length + kPage - 1) / kPage;
  // Within the file's mapping: copied out of it, the pages kept as places in it.
  const unsigned long rest = std::max(position, start);   // the first byte asked for not copied yet
  if (pages_->readMapped(start, length, rest, end - rest, out + (rest - position), stamp, !stays)) return long(size);
  // The file's bytes straight into the rooms of the pages, as a rule.
  if (count <= KLVFilePages::kMostRooms) {
    KLVFilePages::Room rooms[KLVFilePages::kMostRooms];
    if (!pages_->takeRooms(start, count, !stays, rooms)) return long(preadAll(handle, buffer, size, off_t(position)));
    ssize_t n = preadRooms(handle, rooms, length, off_t(start));
    if (n < 0 || static_cast<unsigned long>(n) < needed) return -1;
    if (static_cast<unsigned long>(n) < length) pages_->keepSize(start + static_cast<unsigned long>(n), stamp);
    for (unsigned long at = std::max(position, start); at < end;) {
      const unsigned long page = (at - start) / kPage, upTo = std::min(end, start + (page + 1) * kPage);
      std::memcpy(out + (at - position), rooms[page].get() + (at - start) % kPage, upTo - at);
      at = upTo;
    }
    pages_->keepRooms(start, rooms, static_cast<unsigned long>(n), stamp, !stays);
    return long(size);
  }
  std::unique_ptr<unsigned char[]> run(new (std::nothrow) unsigned char[length]);
  if (!run) return long(preadAll(handle, buffer, size, off_t(position)));
  ssize_t n = preadAll(handle, run.get(), length, off_t(start));
  if (n < 0 || static_cast<unsigned long>(n) < needed) return -1;
  // Short only at the end of the file: its size, so that the next read there
  // asks for no more than the file holds.
  if (static_cast<unsigned long>(n) < length) pages_->keepSize(start + static_cast<unsigned long>(n), stamp);
  const unsigned long from = std::max(position, start);
  std::memcpy(out + (from - position), run.get() + (from - start), end - from);
  pages_->keep(start, run.get(), static_cast<unsigned long>(n), stamp);
  return long(size);
}

int KLVFile::readThroughBatch(unsigned long position, unsigned long size, void* buffer) {
  KLVWriteBatch* batch = KLVWriteBatch::capturing();
  long long disk = isOpen ? sizeOnDisk() : -1;
  if (disk < 0 || position + size > batch->sizeOf(this, static_cast<unsigned long>(disk))) return RC_READ_FAILED;
  auto* out = static_cast<unsigned char*>(buffer);
  const unsigned long onDisk = static_cast<unsigned long>(disk);
  const unsigned long have = position < onDisk ? std::min(size, onDisk - position) : 0;
  if (have) {
    KLVWriteBatch::Pause direct;
    if (int rc = readBlock(position, have, out)) return rc;
  }
  lastRead.kept = 0;   // the bytes handed out are the batch's, not the ones kept
  std::memset(out + have, 0, size - have);
  batch->overlay(this, position, size, out);
  position_.store(position + size, std::memory_order_relaxed);
  return RC_OK;
}

int KLVFile::writeBlock(unsigned long position, unsigned long size, const void* buffer,
                        unsigned long* actualPosition, writeOptions options) {
  unsigned long FilePos = position;
  pmassert(FilePos != KLVFILE_ALL);
  if (KLVWriteBatch* batch = KLVWriteBatch::forWrite(this))
    return writeIntoBatch(batch, position, size, buffer, actualPosition);
  return writeToFile(position, size, buffer, actualPosition, options);
}

int KLVFile::writeIntoBatch(KLVWriteBatch* batch, unsigned long position, unsigned long size, const void* buffer,
                            unsigned long* actualPosition) {
  unsigned long offset = position;
  if (!isOpen || (offset == KLVFILE_END && setFilePos(KLVFILE_END, &offset) != RC_OK)) {
    reportWriteFailure(*this, isOpen ? errno : openErrno_);
    return RC_WRITE_FAILED;
  }
  batch->addWrite(this, offset, buffer, size);
  position_.store(offset + size, std::memory_order_relaxed);
  if (actualPosition) *actualPosition = offset;
  return RC_OK;
}

int KLVFile::writeToFile(unsigned long position, unsigned long size, const void* buffer,
                         unsigned long* actualPosition, writeOptions options) {
  unsigned long offset = position;
  bool rangeLock = shared && !KLVFileAccess::writesNeedNoRangeLock(this);
  if (rangeLock) {
    // Resolves KLVFILE_END, so that the lock and the write use the same offset.
    int rc = lockBlock(position, size, exclusiveLock, &offset, lockCommand, 1);
    if (rc > 0) return rc;
  }
  int result = RC_OK;
  {
    IResourceLock guard(positionLock);
    errno = 0;
    if (offset == KLVFILE_END) {
      unsigned long end = 0;
      if (setFilePos(KLVFILE_END, &end) != RC_OK) result = RC_WRITE_FAILED;
      else offset = end;
    }
    // Without a flush to make, the kept pages take the raise before the write,
    // the write and what follows it in one step.
    const bool kept = result == RC_OK && isOpen && pages_ && !(writeThrough && !KLVDeferredFlush::active());
    if (result == RC_OK && isOpen && !kept && !beforeChange()) result = RC_WRITE_FAILED;
    if (result == RC_OK) {
      bool pagesDone = false, refused = false;
      ssize_t n = !isOpen ? -1
                  : kept  ? pwriteKept(handle, buffer, size, off_t(offset), *pages_, pagesDone, refused)
                          : pwriteAll(handle, buffer, size, off_t(offset), pages_);
      if (refused) {
        errno = EACCES;   // the change counter beside the file cannot be written
        result = RC_WRITE_FAILED;
      } else {
        if (actualPosition) *actualPosition = offset;
        if (n < 0 || static_cast<unsigned long>(n) != size || !flushWritten()) result = RC_WRITE_FAILED;
        else position_.store(offset + size, std::memory_order_relaxed);
        afterWrite(offset, size, buffer, result == RC_OK, pagesDone);
      }
    }
  }
  if (result == RC_OK) noteWriteSucceeded();
  else reportWriteFailure(*this, isOpen ? errno : openErrno_);
  if (rangeLock) {
    if (options & keepSharedLock) lockBlock(offset, size, sharedLock, nullptr, changeCommand, 1);
    else lockBlock(offset, size, exclusiveLock, nullptr, unlockCommand, 1);
  }
  return result;
}

int KLVFile::readLine(KLVString& line) {
  KLVFileInternal::takeThreadStep();
  line = KLVString();
  std::string& text = line.std();
  if (!isOpen) return RC_READ_FAILED;
  off_t pos = off_t(position_.load(std::memory_order_relaxed));

  char buffer[1024];
  bool pendingCR = false;   // the last chunk ended with a carriage return, left out of the text
  for (;;) {
    ssize_t n = preadAll(handle, buffer, 1023, pos);
    if (n < 0) return RC_READ_FAILED;
    if (n == 0) {
      position_.store(static_cast<unsigned long>(pos), std::memory_order_relaxed);
      return pendingCR || !text.empty() ? RC_OK : RC_END_OF_FILE;
    }
    if (pendingCR) {
      // A lone carriage return ends the line as well; with its line feed, both do.
      if (buffer[0] == '\n') ++pos;
      position_.store(static_cast<unsigned long>(pos), std::memory_order_relaxed);
      return RC_OK;
    }
    size_t count = size_t(n);
    size_t usable = buffer[count - 1] == '\r' ? count - 1 : count;
    size_t i = 0;
    while (i < usable && buffer[i] != '\r' && buffer[i] != '\n') ++i;
    if (i < usable) {
      text.append(buffer, i);
      size_t terminator = buffer[i] == '\r' && i + 1 < count && buffer[i + 1] == '\n' ? 2 : 1;
      pos += off_t(i + terminator);
      position_.store(static_cast<unsigned long>(pos), std::memory_order_relaxed);
      return RC_OK;
    }
    text.append(buffer, usable);
    pos += off_t(count);
    pendingCR = usable < count;
  }
}

int KLVFile::writeLine(const KLVString& text, int addLineEnd, int atEnd) {
  if (!isOpen) return RC_WRITE_FAILED;
  std::string data = text.std();
  if (addLineEnd) data += "\r\n";
  bool ok;
  // Outside the position's lock: a held batch may first make its changes.
  KLVWriteBatch* batch = KLVWriteBatch::forWrite(this);
  {
    IResourceLock guard(positionLock);
    if (atEnd && setFilePos(KLVFILE_END) != RC_OK) return RC_WRITE_FAILED;
    const unsigned long at = position_.load(std::memory_order_relaxed);
    if (batch) {
      batch->addWrite(this, at, data.data(), data.size());
      position_.store(at + data.size(), std::memory_order_relaxed);
      return RC_OK;
    }
    ok = beforeChange() && pwriteAll(handle, data.data(), data.size(), off_t(at)) == ssize_t(data.size()) &&
         flushWritten();
    if (ok) position_.store(at + data.size(), std::memory_order_relaxed);
    afterWrite(at, data.size(), data.data(), ok);
  }
  if (!ok) {
    reportWriteFailure(*this, errno);
    return RC_WRITE_FAILED;
  }
  noteWriteSucceeded();
  return RC_OK;
}

int KLVFile::load(const KLVString& fileName, int textMode) {
  loadTextMode = textMode;
  bool openedHere = false;
  if (!isOpen) {
    int rc = open(fileName, isSharingMode(openMode) ? openSharedRead : openRead);
    if (rc > 0) return rc;
    openedHere = true;
  }
  auto finish = [&](int result) {
    if (openedHere) close();
    return result;
  };

  bool wholeLock = shared && !KLVFileAccess::isInFileLockList(this);
  if (wholeLock) {
    for (;;) {
      int rc = lockBlock(KLVFILE_ALL, 0, sharedLock, nullptr, lockCommand, 0);
      if (rc == RC_OK) break;
      if (rc != RC_LOCK_REFUSED)
        return finish(RC_READ_FAILED);
      if (!askRetryLock("Unable to lock the file '" + name +
                        "'.  It is being used by another user.  Select RETRY to try again or CANCEL to abort "
                        "the operation."))
        return finish(RC_READ_FAILED);
    }
  }

  int result = RC_OK;
  {
    IResourceLock guard(positionLock);
    // All bytes are kept, a zero byte among them too.
    std::string& text = content.std();
    text.clear();
    // The whole file in one read where its size is known; in chunks after that
    // (a file that grows meanwhile).
    struct stat st;
    off_t end = 0;
    if (KLVWriteBatch* batch = KLVWriteBatch::capturing(); batch && batch->touches(this)) {
      // The changes a save of this thread holds back are part of the text.
      long long disk = sizeOnDisk();
      text.resize(disk < 0 ? 0 : batch->sizeOf(this, static_cast<unsigned long>(disk)));
      if (disk < 0 || readThroughBatch(0, text.size(), text.data()) != RC_OK) result = RC_READ_FAILED;
      end = -2;
    } else if (::fstat(handle, &st) == 0 && st.st_size > 0) {
      text.resize(size_t(st.st_size));
      ssize_t n = preadAll(handle, text.data(), text.size(), 0);
      text.resize(n < 0 ? 0 : size_t(n));
      end = n < 0 ? -1 : off_t(n);
    }
    if (end == -2) end = off_t(text.size());
    else if (end >= 0) {
      char buffer[4096];
      for (;;) {
        ssize_t n = ::pread(handle, buffer, sizeof buffer, end);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
          if (n < 0) end = -1;
          break;
        }
        text.append(buffer, size_t(n));
        end += n;
      }
    }
    if (end < 0) result = RC_READ_FAILED;
    position_.store(text.size(), std::memory_order_relaxed);
  }
  if (wholeLock) lockBlock(KLVFILE_ALL, 0, sharedLock, nullptr, unlockCommand, 1);
  finish(0);

  loadedAsStored_ = result == RC_OK && !openedHere;
  if (loadTextMode == 1) {
    // In place: the text only gets shorter, and a large list read on every save
    // of its records costs no second copy.
    std::string& text = content.std();
    // Up to the first CR nothing moves: a list written with LF alone is
    // looked at by memchr only.
    const void* firstCR = text.empty() ? nullptr : std::memchr(text.data(), '\r', text.size());
    if (firstCR) loadedAsStored_ = false;
    size_t out = firstCR ? static_cast<size_t>(static_cast<const char*>(firstCR) - text.data()) : text.size();
    for (size_t i = out; i < text.size(); ++i) {
      if (text[i] == '\r') {
        text[out++] = '\n';
        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      } else {
        text[out++] = text[i];
      }
    }
    text.resize(out);
  }
  return result;
}

int KLVFile::save(const KLVString& fileName) {
  bool openedHere = false;
  if (!isOpen) {
    KLVString held = content;   // open clears the content; what was held is what is written
    int rc = open(fileName, isSharingMode(openMode) ? openSharedCreate : openCreate);
    content = held;
    if (rc > 0) return rc;
    openedHere = true;
  }
  // A converted copy is written, so saving the same text twice writes it the same way.
  std::string converted;
  if (saveTextMode == 1) {
    converted.reserve(content.length() + content.length() / 16);
    for (char c : content.std()) {
      if (c == '\n') converted += '\r';
      converted += c;
    }
  }
  const std::string& data = saveTextMode == 1 ? converted : content.std();
  // A failed write keeps the file's length: cutting it there would leave the
  // part that was not written as zero bytes.
  int result = writeBlock(0, data.size(), data.data(), nullptr, noWriteOptions);
  if (result == RC_OK && setFileSize(data.size()) != RC_OK) result = RC_WRITE_FAILED;
  if (openedHere) close();
  return result;
}

int KLVFile::saveFrom(unsigned long from) {
  if (!isOpen || !loadedAsStored_ || saveTextMode != 0 || from > content.length()) return save("");
  const std::string& data = content.std();
  // As in save: a failed write keeps the file's length.
  int result = from == data.size() ? RC_OK : writeBlock(from, data.size() - from, data.data() + from, nullptr, noWriteOptions);
  if (result == RC_OK && setFileSize(data.size()) != RC_OK) result = RC_WRITE_FAILED;
  // What a failed write left of the end is not known: the next save writes all.
  if (result != RC_OK) loadedAsStored_ = false;
  return result;
}

int KLVFile::copyFile(const KLVString& destination, int) {
  if (!isOpen) return 0;
  KLVString target = destination;
  if (!target.isEmpty() && (target.std().back() == '\\' || target.std().back() == '/')) target += name.fileNamePart();

  KLVFile out;
  if (out.open(target, openCreate) > 0) return 0;

  // A thread that holds the whole-file lock already keeps it as it is.
  bool wholeLock = shared && !KLVFileAccess::isInFileLockList(this);
  if (wholeLock) {
    for (;;) {
      int rc = lockBlock(KLVFILE_ALL, 0, sharedLock, nullptr, lockCommand, 1);
      if (rc == RC_OK) break;
      if (rc != RC_LOCK_REFUSED ||
          !askRetryLock("Unable to lock the file.  It is being used by another user.  Select RETRY to try again or "
                        "CANCEL to abort the operation.")) {
        out.close();
        return 0;
      }
    }
  }

  // The source's dates as they were before this copy read it.
  struct stat sourceTimes;
  bool haveTimes = ::fstat(handle, &sourceTimes) == 0;
  bool complete = true;
  off_t copied = 0;
  {
    IResourceLock guard(positionLock);
    char buffer[10240];
    copied = readChunks(handle, buffer, sizeof buffer, [&](size_t n, off_t at) {
      return pwriteAll(out.handle, buffer, n, at) == ssize_t(n);
    });
    complete = copied >= 0;
  }
  if (complete) {
    // Cut a longer old file, then give the copy the source's dates. The platform
    // keeps no settable creation time; access and modification times are carried.
    complete = truncateFile(out.handle, copied) == 0 && out.flush() == RC_OK;
    if (complete && haveTimes) {
      struct timespec times[2] = {sourceTimes.st_atim, sourceTimes.st_mtim};
      ::futimens(out.handle, times);
    }
  }
  if (wholeLock) lockBlock(KLVFILE_ALL, 0, sharedLock, nullptr, unlockCommand, 1);
  out.close();
  return complete ? 1 : 0;
}

bool IsOnNetworkFileSystem(int handle) {
  struct statfs st;
  if (::fstatfs(handle, &st) != 0) return true;
  switch (static_cast<unsigned long>(st.f_type)) {
    case 0x6969UL:       // NFS
    case 0x517BUL:       // SMB
    case 0xFF534D42UL:   // CIFS
    case 0xFE534D42UL:   // SMB2
    case 0x65735546UL:   // FUSE (sshfs and the like)
    case 0x01021997UL:   // 9P
    case 0x00C36400UL:   // Ceph
    case 0x5346414FUL:   // AFS
    case 0x73757245UL:   // Coda
    case 0x01161970UL:   // GFS2
    case 0x7461636FUL:   // OCFS2
      return true;
    default:
      return false;
  }
}

void KLVFileTesting::failWritesAfter(long long bytes) { diskRoom = bytes < 0 ? -1 : bytes; }

void KLVFileTesting::crashAtWrite(long n, unsigned long partial) {
  crashPartial = partial;
  crashAt = n > 0 ? writeCount.load() + n : 0;
}

long KLVFileTesting::writesSoFar() { return writeCount.load(); }
long KLVFileTesting::storesSoFar() { return storeCount.load(); }

long KLVFileTesting::readsSoFar() { return readCount.load(); }

unsigned long KLVFileTesting::keptBlocksAskedOnThisThread() { return threadKeptBlockAsks; }
