// The shared lock file lockfile.dbt: user slots, the list of lockable index files
// and the lock regions that carry shared locks as one-byte marks per thread.
//
// Layout: "KLV", version byte 6, an 8000-byte list of index file names each ended
// by ";", then user slot k at byte 8004 + k (k = 1 to 99), the regions of the listed
// index files at 8105 + 100 * i and the regions of the record slots of item.db at
// 18205 + 100 * s. The file is 8005 bytes long: the regions are never written,
// only locked.
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include "ithread.h"
#include "klvfile.h"
#include "klvfileint.h"
#include "klvprog.h"
#include "klvprogram.h"

namespace {

constexpr int FALSE = 0;
constexpr unsigned long listOffset = 4;
constexpr unsigned long listSize = 8000;
constexpr unsigned long slotBase = 8004;
constexpr unsigned long maxSlots = 99;
constexpr unsigned long indexRegionBase = 8105;
constexpr unsigned long recordRegionBase = 18205;
constexpr unsigned long regionSize = 100;
constexpr unsigned char lockFileVersion = 6;
// Times an exclusive lock waits for a region to be free of marks before it is refused.
constexpr int kExclusiveRounds = 3;

bool isIndexFile(KLVFile* file) { return IText::containsNoCase(file->name.std(), ".dbi"); }

unsigned long threadVariableNumber(const char* key) { return IThread::variable(key).asUnsigned(); }

// The calling thread's user slot, claimed on its first request.
unsigned long getSharedLockFileThreadNumber(KLVFile* lockFile) {
  unsigned long slot = threadVariableNumber("ThreadNumber");
  if (slot != 0) return slot;
  for (unsigned long k = 1; k <= maxSlots; ++k) {
    if (KLVFileAccess::setFileLocks(lockFile, slotBase + k, 1, KLVFile::exclusiveLock, KLVFile::lockCommand, 1) ==
        RC_OK) {
      IThread::setVariable("ThreadNumber", IString(k));
      return k;
    }
  }
  return 0;   // all taken: go on without a slot, and search again next time
}

// The file's position (1 to 99) in the lock file's list, adding its name when it is
// not there; 0 when the list is full. The list area stays locked from the read to
// the write, so that two users adding names at once cannot lose one.
std::uint32_t getLockFileIndex(KLVFile* file, KLVFile* lockFile) {
  int Result = lockFile->lockBlock(listOffset, listSize, KLVFile::exclusiveLock, nullptr, KLVFile::lockCommand, 1);
  if (Result != RC_OK) return 0;   // region 0, as for a full list

  char buffer[listSize + 1];
  std::memset(buffer, 0, sizeof buffer);
  Result = lockFile->readBlock(listOffset, listSize, buffer);
  if (Result != RC_OK) {
    // The file was cut short under a running program: region 0, as for a full list.
    lockFile->lockBlock(listOffset, listSize, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);
    return 0;
  }

  const std::string& fileName = file->name.std();
  std::string_view list(buffer, std::strlen(buffer));
  std::uint32_t index = 0;
  std::uint32_t entries = 0;
  size_t pos = 0;
  // Whole entries only: a name never matches inside a longer one.
  while (pos < list.size()) {
    size_t end = list.find(';', pos);
    if (end == std::string_view::npos) end = list.size();
    ++entries;
    if (IText::compareNoCase(list.substr(pos, end - pos), fileName) == 0) {
      index = entries;
      break;
    }
    pos = end + 1;
  }
  if (index == 0) {
    std::string grown(list);
    grown += fileName;
    grown += ';';
    if (grown.size() <= listSize) {
      std::memset(buffer, 0, sizeof buffer);
      std::memcpy(buffer, grown.data(), grown.size());
      Result = lockFile->writeBlock(listOffset, listSize, buffer, nullptr, KLVFile::noWriteOptions);
      // A list that cannot be written (the file layer has said why) keeps the
      // file in region 0 for now, as a full list does.
      index = Result == RC_OK ? entries + 1 : 0;
    } else {
      index = 100;   // no room for the name: as a full list
    }
  }
  lockFile->lockBlock(listOffset, listSize, KLVFile::exclusiveLock, nullptr, KLVFile::unlockCommand, 1);

  if (index < 100) return index;   // 0 after a failed write
  KLVMsg::userMsg("Too many files have been detected in the lock file list.  Please have all users exit the program, "
                  "then delete lockfile.dbt from the data directory - it will be recreated when needed.",
                  KLVPrompt::okButton | KLVPrompt::errorIcon | KLVPrompt::moveable, nullptr);
  return 0;
}

// The thread's count of shared locks on a mark after adding delta. Index files are
// not counted: each shared lock takes the mark and each shared unlock frees it.
int adjustSharedLockCount(KLVFile* file, unsigned long mark, int delta) {
  if (isIndexFile(file)) return delta >= 1 ? delta : 0;
  std::string list = IThread::variable("SharedLockList").std();
  std::string key = ";" + std::to_string(mark) + "=";
  long count = 0;
  size_t at = list.find(key);
  if (at != std::string::npos) {
    size_t digits = at + key.size();
    size_t end = list.find(';', digits);
    if (end == std::string::npos) end = list.size();
    count = IString(list.substr(digits, end - digits)).asInt();
    list.erase(at, end - at);
  }
  count += delta;
  if (count > 0) list += key + std::to_string(count);
  IThread::setVariable("SharedLockList", list);
  return int(count);
}

// A lock file found shorter than its 8005 bytes (cut, or made by another user a
// moment ago) is completed: the header and list bytes it holds stay, the rest
// is zeros, as a new file has them. Another user completing it at the same time
// writes the same bytes.
void completeLockFile(KLVFile& lockFile) {
  unsigned long size = 0;
  {
    IResourceLock guard(lockFile.positionLock);
    if (lockFile.setFilePos(KLVFILE_END, &size) != RC_OK) return;
  }
  if (size >= slotBase + 1) return;
  std::string area(slotBase + 1, '\0');
  std::memcpy(area.data(), "KLV", 3);
  area[3] = char(lockFileVersion);
  const unsigned long from = size < listOffset ? 0 : size;
  lockFile.writeBlock(from, area.size() - from, area.data() + from, nullptr, KLVFile::noWriteOptions);
}

}  // namespace

int KLVFileInternal::osType() {
  KLVProgram* program = KLVGetProgram();
  return program ? program->getOS() : 1;
}

int KLVFileAccess::lockBlockWithLockFile(KLVFile* file, unsigned long offset, unsigned long length,
                                         KLVFile::lockModes mode, KLVFile::lockBlockCommands command,
                                         unsigned long requestedOffset) {
  using F = KLVFile;
  if (mode == F::exclusiveLock && command == F::unlockCommand)
    return setFileLocks(file, offset, length, F::exclusiveLock, command, 0);

  bool recordLock = requestedOffset != KLVFILE_ALL &&
                    IText::compareNoCase(file->name.fileNamePart().std(), "item.db") == 0;
  bool indexLock = !recordLock && requestedOffset == KLVFILE_ALL && isIndexFile(file);
  // Everything else goes to the platform, always exclusive: in this mode the
  // platform takes no shared locks.
  if (!recordLock && !indexLock) return setFileLocks(file, offset, length, F::exclusiveLock, command, 0);

  KLVFile* lockFile = F::sharedLockFile();
  unsigned long region;
  if (recordLock) {
    // One region per 13-byte slot after the 4-byte header. Offsets within the
    // header wrap, as 32-bit offsets do, to a region of their own far beyond.
    std::uint32_t slotOffset = std::uint32_t(offset) - 4u;
    region = recordRegionBase + regionSize * (slotOffset / 13u);
  } else {
    if (file->lockFileIndex == 0) file->lockFileIndex = getLockFileIndex(file, lockFile);
    region = indexRegionBase + regionSize * file->lockFileIndex;
  }
  unsigned long mark = region + getSharedLockFileThreadNumber(lockFile);

  if (mode == F::exclusiveLock && command == F::lockCommand) {
    for (int round = 1;; ++round) {
      int rc = setFileLocks(file, offset, length, F::exclusiveLock, F::lockCommand, 0);
      if (rc != RC_OK) return rc;
      // Granted only while no thread holds a mark in the region.
      if (tryFileLocks(lockFile, region, regionSize, F::exclusiveLock) == RC_OK) {
        setFileLocks(lockFile, region, regionSize, F::exclusiveLock, F::unlockCommand, 0);
        return RC_OK;
      }
      // The marks are waited for with the range let go: a thread holding a
      // mark may need the range to raise its lock (the save of a record it
      // has in use) and would wait for it while this one waits for its mark.
      setFileLocks(file, offset, length, F::exclusiveLock, F::unlockCommand, 0);
      if (round == kExclusiveRounds ||
          setFileLocks(lockFile, region, regionSize, F::exclusiveLock, F::lockCommand, 0) != RC_OK)
        return RC_LOCK_REFUSED;
      setFileLocks(lockFile, region, regionSize, F::exclusiveLock, F::unlockCommand, 0);
    }
  }
  if (mode == F::sharedLock && command == F::lockCommand) {
    // A record the thread holds shared already (one it has in use) is only
    // counted: nobody can hold it exclusively, and another user who waits for
    // it with the range locked must not keep this user from reading it.
    if (recordLock && adjustSharedLockCount(file, mark, 0) > 0) {
      adjustSharedLockCount(file, mark, +1);
      return RC_OK;
    }
    // Held for a moment, so that a thread holding the range exclusively refuses it.
    int rc = setFileLocks(file, offset, length, F::exclusiveLock, F::lockCommand, 0);
    if (rc != RC_OK) return rc;
    int result = RC_OK;
    if (adjustSharedLockCount(file, mark, +1) == 1) {
      result = setFileLocks(lockFile, mark, 1, F::exclusiveLock, F::lockCommand, 0);
      if (result != RC_OK) adjustSharedLockCount(file, mark, -1);
    }
    setFileLocks(file, offset, length, F::exclusiveLock, F::unlockCommand, 0);
    return result;
  }
  if (mode == F::sharedLock && command == F::unlockCommand) {
    if (adjustSharedLockCount(file, mark, -1) != 0) return RC_OK;
    int rc = setFileLocks(lockFile, mark, 1, F::exclusiveLock, F::unlockCommand, 0);
    if (rc != RC_OK) adjustSharedLockCount(file, mark, +1);
    return rc;
  }
  if (mode == F::exclusiveLock && command == F::changeCommand) {
    int rc = setFileLocks(file, offset, length, F::exclusiveLock, F::lockCommand, 0);
    if (rc != RC_OK) return rc;
    if (adjustSharedLockCount(file, mark, -1) == 0) setFileLocks(lockFile, mark, 1, F::exclusiveLock, F::unlockCommand, 0);
    return RC_OK;
  }
  if (mode == F::sharedLock && command == F::changeCommand) {
    if (adjustSharedLockCount(file, mark, +1) == 1) {
      int rc = setFileLocks(lockFile, mark, 1, F::exclusiveLock, F::lockCommand, 0);
      if (rc != RC_OK) {
        adjustSharedLockCount(file, mark, -1);
        return rc;   // the range stays locked exclusively
      }
    }
    setFileLocks(file, offset, length, F::exclusiveLock, F::unlockCommand, 0);
    return RC_OK;
  }
  pmassert(FALSE);
  return RC_LOCK_REFUSED;
}

KLVFile* KLVFile::sharedLockFile() {
  static std::mutex openMutex;
  static KLVFile* lockFile = nullptr;   // kept for the life of the process
  std::lock_guard<std::mutex> g(openMutex);
  if (!lockFile) lockFile = new KLVFile;
  if (!lockFile->isOpen) {
    int Result = lockFile->open("lockfile.dbt", openSharedCreate);
    if (Result == RC_FILE_CREATED) {
      lockFile->version = lockFileVersion;
      char area[slotBase + 1] = {'K', 'L', 'V', char(lockFileVersion)};
      Result = lockFile->writeBlock(0, sizeof area, area, nullptr, noWriteOptions);
      pmassert(Result == RC_OK);
    } else if (!IsError(Result)) {
      completeLockFile(*lockFile);
    }
    pmassert(!IsError (Result));
  }
  return lockFile;
}

int KLVFile::shouldUseLockFile() {
  // Files of a directory that cannot be written are only read (klvfile.cpp):
  // they take no locks, and the lock file could hold none.
  if (inReadOnlyDirectory("lockfile.dbt")) return 0;
  if (KLVFileInternal::osType() != 1) return 1;
  return KLVFileName("lockfile.dbt").doesFileExist();
}

int KLVFile::releaseSharedLockFileThreadNumber() {
  unsigned long slot = threadVariableNumber("ThreadNumber");
  if (!KLVFileInternal::useLockFile() || slot == 0) return RC_OK;
  int rc = KLVFileAccess::setFileLocks(sharedLockFile(), slotBase + slot, 1, exclusiveLock, unlockCommand, 0);
  IThread::setVariable("ThreadNumber", "0");
  return rc;
}
