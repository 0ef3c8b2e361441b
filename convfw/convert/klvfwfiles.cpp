/*
 * Opens, reads and copies files by descriptor, so that the file that was checked is also the one
 * that is read. FwOpenRegular walks down from a directory one name at a time, and FwReadRegular
 * builds on it. FwCopyToNewFile takes such a descriptor and leaves closing it to the caller.
 */
#include "klvfwfiles.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include "klvfwcommon.h"

std::string FwAbsolutePath(const std::string& typed) {
  std::error_code ec;
  std::string out = std::filesystem::absolute(typed, ec).lexically_normal().string();
  if (ec) out = typed;
  while (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

int FwOpenRegular(const std::string& dir, const std::vector<std::string>& names) {
  if (names.empty()) return -1;
  int at = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  std::string path = dir;
  for (size_t i = 0; at >= 0 && i < names.size(); ++i) {
    const std::string found = FwFindEntry(path, names[i].c_str());
    const bool last = i + 1 == names.size();
    // O_NONBLOCK keeps the open from hanging on a FIFO with no writer; the fstat below then turns
    // it away. An empty found gives -1, which ends the loop.
    int next = found.empty() ? -1
                             : openat(at, found.c_str(),
                                      O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (last ? O_NONBLOCK : O_DIRECTORY));
    close(at);
    at = next;
    path += "/" + found;
  }
  struct stat st {};
  if (at >= 0 && (fstat(at, &st) != 0 || !S_ISREG(st.st_mode))) {
    close(at);
    at = -1;
  }
  return at;
}

bool FwReadRegular(const std::string& dir, const std::vector<std::string>& names, std::string& bytes) {
  bytes.clear();
  int fd = FwOpenRegular(dir, names);
  if (fd < 0) return false;
  char block[65536];
  ssize_t n;
  while ((n = read(fd, block, sizeof block)) > 0) bytes.append(block, static_cast<size_t>(n));
  close(fd);
  return n == 0;
}

bool FwCopyToNewFile(int fromFd, const std::string& path, bool& exists) {
  exists = false;
  int to = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (to < 0) {
    exists = errno == EEXIST;
    return false;
  }
  bool ok = true;
  char block[65536];
  ssize_t n;
  while (ok && (n = read(fromFd, block, sizeof block)) != 0) {
    if (n < 0) {
      // An interrupted read is tried again, as ok stays true; another error ends the loop.
      ok = errno == EINTR;
      continue;
    }
    for (ssize_t done = 0; ok && done < n;) {
      ssize_t w = write(to, block + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      // A write may take only part of the block, so done advances by w; a result of 0 counts as
      // failure, which keeps the loop from spinning.
      ok = w > 0;
      if (ok) done += w;
    }
  }
  // Closing can report a write error that came late, so its result counts before the file is kept.
  if (close(to) != 0) ok = false;
  if (!ok) unlink(path.c_str());
  return ok;
}

std::string FwMakePrivateDirectory() {
  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / "quorvale-fernwick-XXXXXX").string();
  if (ec) tmpl = "/tmp/quorvale-fernwick-XXXXXX";
  const char* made = mkdtemp(tmpl.data());   // mode 0700
  return made ? std::string(made) : std::string();
}

void FwRemoveTree(const std::string& dir) {
  if (dir.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
