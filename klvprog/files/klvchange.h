// Change counters shared by every user of a set of files: a small side file of
// 8-byte slots, one slot per watched file. A user about to write a watched file
// first puts a new value into its slot (while it holds the lock that keeps the
// other users out); a user that keeps blocks of the file in memory reads the
// slot once it has taken its lock and drops what it kept when the value is not
// the one it last saw. Values are never written twice, so a slot that is
// changed and changed again is never taken for one left alone.
//
// The side file is not locked: its readers and writers hold the watched file's
// lock while they use it. Its writes need no flush: the values only matter to
// users that are running.
#pragma once
#include <cstdint>
#include <string>

class KLVChangeCounter {
public:
  KLVChangeCounter() = default;
  ~KLVChangeCounter();
  KLVChangeCounter(const KLVChangeCounter&) = delete;
  KLVChangeCounter& operator=(const KLVChangeCounter&) = delete;

  // Opens the side file, made when it is missing and writable is set. false
  // when it cannot be opened; a closed counter reads and raises nothing.
  bool open(const std::string& path, bool writable);
  void close();
  bool isOpen() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }

  // The value in slot (0 for a slot never raised). false when it cannot be read.
  bool read(unsigned int slot, std::uint64_t& value);
  // Puts a new value into slot: the value, or 0 when it could not be written.
  std::uint64_t raise(unsigned int slot);

private:
  int fd_ = -1;
  bool writable_ = false;
  std::string path_;
};
