// KLVFileName: existence, erasing, copying and renaming a named file, and the
// name part of a path.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdio>
#include <string>
#include "klvfile.h"
#include "klvfileint.h"
#include "klvprog.h"

// Carries out operations on files by name with POSIX calls. Each path goes through nativePath just
// before the system call, which turns backslashes into slashes and a null into an empty string,
// while a KLVFileName's own text keeps its separators as given. A failed copy or rename shows the
// user a message, a failed erase only returns RC_FAILED. The lock code gets its descriptors for
// each thread through openAgain, which needs a file that is still open.
std::string KLVFileInternal::nativePath(const char* path) {
  std::string p = path ? path : "";
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

// Through the name again when it still stands for the open file: a shorter
// look-up than /proc/self/fd's. A name renamed, replaced or relative to another
// working directory by now goes through /proc. Not blocking, not taking a
// terminal: whatever stands under the name now is only looked at.
int KLVFileInternal::openAgain(int handle, std::uint64_t device, std::uint64_t inode, const char* name, int flags) {
  if (name && *name) {
    // The name is opened before it is checked, so flags must not hold O_CREAT or O_TRUNC: these
    // could change a file other than the one meant.
    const int fd = ::open(nativePath(name).c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd >= 0) {
      struct stat named;
      if (::fstat(fd, &named) == 0 && std::uint64_t(named.st_dev) == device && std::uint64_t(named.st_ino) == inode)
        return fd;
      ::close(fd);
    }
  }
  // Opening this entry makes a new open file description, where dup would share the old one and
  // with it the owner of its locks.
  const std::string self = "/proc/self/fd/" + std::to_string(handle);
  return ::open(self.c_str(), flags | O_CLOEXEC);
}

int KLVFileAccess::openAgain(KLVFile* file, int flags) {
  return KLVFileInternal::openAgain(file->handle, file->device_, file->inode_, file->name.c_str(), flags);
}

bool KLVFileInternal::platformCopy(const char* source, const char* destination) {
  std::string from = nativePath(source), to = nativePath(destination);
  int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // Checked before the destination is opened, so that a source that is no regular file leaves an
  // existing destination as it was. The times are also taken before the reads below can move the
  // access time.
  if (::fstat(in, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(in);
    return false;
  }
  int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ok = false;
      break;
    }
    if (n == 0) break;
    // A write may take only part: if 40960 of 65536 bytes went out, the next pass writes the
    // remaining 24576.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buffer + done, size_t(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  if (ok) {
    // Set after the last write, as each write gives the file a new modification time. A refusal
    // here does not fail the copy.
    struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(out, times);
  }
  // Some file systems report a failed write only at the close, so its result counts.
  if (::close(out) != 0) ok = false;
  ::close(in);
  return ok;
}

namespace {
// before + first + middle + second + after, held to 255 bytes: the names are
// shortened alike (never splitting a character) when the whole would pass that.
IString nameMessage(const char* before, const IString& first, const char* middle, const IString& second,
                    const char* after) {
  std::string fixed = std::string(before) + middle + after;
  // The copy message has 20 fixed bytes, which leaves 235. Names of 200 and 100 bytes: the second
  // fits its 118, so the first is cut to at most 135. Were both too long, they would get about
  // half each.
  size_t room = fixed.size() < 255 ? 255 - fixed.size() : 0;
  std::string a = first.std(), b = second.std();
  if (a.size() + b.size() > room) {
    size_t half = room / 2;
    if (a.size() <= half) b.resize(IText::cutLength(b, room - a.size()));
    else if (b.size() <= room - half) a.resize(IText::cutLength(a, room - b.size()));
    else {
      a.resize(IText::cutLength(a, half));
      b.resize(IText::cutLength(b, room - a.size()));
    }
  }
  return IString(std::string(before) + a + middle + b + after);
}
}  // namespace

int KLVFileName::doesFileExist() const {
  if (isEmpty()) return 0;
  return ::access(KLVFileInternal::nativePath(c_str()).c_str(), F_OK) == 0 ? 1 : 0;
}

int KLVFileName::eraseFile() { return eraseFile(c_str()); }

// std::remove also takes away an empty directory.
int KLVFileName::eraseFile(const char* path) {
  if (!path || !*path) return RC_FAILED;
  return std::remove(KLVFileInternal::nativePath(path).c_str()) == 0 ? RC_OK : RC_FAILED;
}

int KLVFileName::copyFile(const char* destination) {
  if (!isEmpty() && destination && *destination && KLVFileInternal::platformCopy(c_str(), destination)) return RC_OK;
  KLVMsg::userMsg(nameMessage("Can't copy '", *this, "' to '", destination, "'."),
                  KLVPrompt::okButton | KLVPrompt::errorIcon | KLVPrompt::moveable, nullptr);
  return RC_FAILED;
}

int KLVFileName::renameFile(const char* newName) {
  bool ok = false;
  if (!isEmpty() && newName && *newName) {
    std::string from = KLVFileInternal::nativePath(c_str()), to = KLVFileInternal::nativePath(newName);
    // The platform's rename refuses an existing target rather than replacing it.
    ok = ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
    // link refuses an existing target too, so this road replaces nothing either. Both names stand
    // for the file until the unlink.
    if (!ok && errno == EINVAL) {   // a file system without that flag
      ok = ::link(from.c_str(), to.c_str()) == 0;
      if (ok) ::unlink(from.c_str());
    }
  }
  if (!ok) {
    KLVMsg::userMsg(nameMessage("Can't rename '", *this, "' to '", newName, "'."),
                    KLVPrompt::okButton | KLVPrompt::errorIcon | KLVPrompt::moveable, nullptr);
    return RC_FAILED;
  }
  *this = KLVFileName(newName);
  return RC_OK;
}

namespace {
// For C:\dir\a.txt the last separator is at 6 and the name starts at 7. A path ending in a
// separator has an empty name part.
size_t namePartStart(const std::string& s) {
  size_t at = s.find_last_of(":\\/");
  return at == std::string::npos ? 0 : at + 1;
}
}  // namespace

// Works on a copy, so newPart may point into this object's own text. A null newPart leaves just
// the directory with its separator.
int KLVFileName::replaceFileName(const char* newPart) {
  std::string s = std();
  s.resize(namePartStart(s));
  if (newPart) s += newPart;
  std() = s;
  return RC_OK;
}

KLVString KLVFileName::fileNamePart() const { return KLVString(std().substr(namePartStart(std()))); }

// With "My Report 2024" the base is "MyReport"; if that is taken, "MyRepo1" to "MyRepo99" are
// tried, still within 8 bytes. When all are taken the object keeps its text.
int KLVFileName::makeUniqueName(const char* extension, int addExtension,
                                const std::function<bool(const KLVString&)>& taken) {
  const std::string whole = std();
  const size_t start = namePartStart(whole);
  const std::string directory = whole.substr(0, start);
  std::string base;
  for (char c : whole.substr(start))
    if (c != ' ') base += c;
  base = base.substr(0, 8);
  const std::string ext = extension ? extension : "";
  // The callback sees the bare name, the disk is asked with directory and extension, also when
  // addExtension is 0. Nothing is created, so the name is not reserved.
  auto isFree = [&](const std::string& name) {
    if (taken && taken(KLVString(name.c_str()))) return false;
    return !KLVFileName((directory + name + ext).c_str()).doesFileExist();
  };
  std::string chosen;
  if (isFree(base)) {
    chosen = base;
  } else {
    for (int n = 1; n < 100 && chosen.empty(); ++n) {
      std::string candidate = base.substr(0, 6) + std::to_string(n);
      if (isFree(candidate)) chosen = candidate;
    }
    if (chosen.empty()) return RC_FAILED;
  }
  std() = directory + chosen + (addExtension ? ext : std::string());
  return RC_OK;
}
