// Internals of file access shared by its units; not for other callers.
#pragma once
#include <string>
#include "klvfile.h"
#include "klvprog.h"
#include "klvprogram.h"

// Byte-range lock requests of the platform layer, with the waits of the lock
// protocol: tries 0 is one attempt of the long wait, 1 one attempt of the short
// wait, more that many attempts of the long wait.
struct KLVFileAccess {
  // 0 or RC_LOCK_REFUSED; a refused unlock shows its message and ends the process.
  static int setFileLocks(KLVFile* file, unsigned long offset, unsigned long length,
                          KLVFile::lockModes mode, KLVFile::lockBlockCommands command, int tries);
  // A lock granted at once or refused, without waiting.
  static int tryFileLocks(KLVFile* file, unsigned long offset, unsigned long length, KLVFile::lockModes mode);
  static int lockBlockWithLockFile(KLVFile* file, unsigned long offset, unsigned long length,
                                   KLVFile::lockModes mode, KLVFile::lockBlockCommands command,
                                   unsigned long requestedOffset);
  // The part of lockBlock past its quick road (klvlock.cpp): requested as the
  // caller gave it, first the quick road's refusal or -1.
  static int lockBlockAsking(KLVFile* file, unsigned long offset, unsigned long length, KLVFile::lockModes mode,
                             unsigned long* actualOffset, KLVFile::lockBlockCommands command, int ask,
                             unsigned long requested, int first);
  // lockBlock itself, with whether the lock file is used given (klvlock.cpp).
  static int lockBlockOf(KLVFile* file, unsigned long offset, unsigned long length, KLVFile::lockModes mode,
                         unsigned long* actualOffset, KLVFile::lockBlockCommands command, int ask, bool lockFile);
  static int isInFileLockList(KLVFile* file);
  // 1 when the calling thread's reads of the file need no range lock: it holds a
  // whole-file lock on it, or covers it with a KLVFileReadCover.
  static int readsCovered(KLVFile* file);
  // 1 when a KLVFileUnlockedReads of the calling thread names the file.
  static int readsUnlocked(const KLVFile* file);
  // Both questions at once (a walk asks them once a row): kInLockList,
  // kReadsUnlocked or both.
  enum { kInLockList = 1, kReadsUnlocked = 2 };
  static int lockedOrUnlocked(const KLVFile* file);
  // 1 when a KLVFileReadCover of the calling thread covers the file's writes too.
  static int writesCovered(KLVFile* file);
  // Whether the calling thread's writes of the file need no range lock of
  // their own: it holds a whole-file lock on it or covers its writes (both
  // questions with one look at the thread's lists, as every write asks).
  static int writesNeedNoRangeLock(KLVFile* file);
  static void updateFileLockList(KLVFile* file, int add);
  // Drops the descriptors (and so the locks) of every thread on this file.
  static void dropAllLocks(KLVFile* file);
  static void forgetFile(KLVFile* file);
  // Gives the file its lock descriptors and lists it among the live files, once,
  // before its first open takes effect (a thread that ends then finds its locks).
  static void prepareLocks(KLVFile* file);
  static KLVFileLocks* locksOf(KLVFile* file);
  // KLVFileInternal::openAgain for the open file.
  static int openAgain(KLVFile* file, int flags);
};

namespace KLVFileInternal {
// "\" taken as "/".
std::string nativePath(const char* path);
// Another open file description of the file open as handle under that name,
// whose device and inode its open found (flags as for open(2), close-on-exec
// added); -1 when none opens.
int openAgain(int handle, std::uint64_t device, std::uint64_t inode, const char* name, int flags);
// Whether the program object asks for the lock file (in line: every lock
// request asks), and its operating-system type.
inline bool useLockFile() {
  KLVProgram* program = KLVGetProgram();
  return program && program->getUseLockFile() != 0;
}
int osType();
// Copies source over destination (replacing it) and gives it the source's access and
// modification times. true when the whole file was copied.
bool platformCopy(const char* source, const char* destination);
// Runs the fatal path of a refused unlock: message, then the program's layer ends
// the process (a prompter that does not end it leaves the caller its refusal).
void unlockRefused();
}

// The calling thread's place in the lock order (klvfile.h, KLVLockOrder).
struct KLVLockOrderState {
  // Whether the thread holds a whole-file lock on another file whose order is
  // not before this file's.
  static bool holdsAtOrAfter(const KLVFile* file);
  // Gives up the thread's yielding locks whose order is not before this file's.
  static void yieldAtOrAfter(const KLVFile* file);
  // After a whole-file lock, unlock or change of an ordered file.
  static void noteWholeFile(const KLVFile* file, int command);
  // The platform dropped the thread's locks of the file (closed, opened again).
  static void forget(const KLVFile* file);
};

// The calling thread's step (KLVFileSteps), taken where set.
namespace KLVFileInternal {
extern thread_local void (*threadStep)();
inline void takeThreadStep() {
  if (void (*step)() = threadStep) step();
}
}
