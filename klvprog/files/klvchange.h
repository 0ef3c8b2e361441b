// Change counters shared by every user of a set of files: a small side file of
// 8-byte slots, one slot per watched file. A user about to write a watched file
// first puts a new value into its slot (while it holds the lock that keeps the
// other users out); a user that keeps blocks of the file in memory reads the
// slot and drops what it kept when the value is not the one it last saw. Values
// are never written twice, so a slot that is changed and changed again is
// never taken for one left alone.
//
// On a local file system the side file is mapped into memory: reading and
// raising a slot then cost no system call, and a slot can be changed from one
// value to another in one step (replace) that fails when any other user raised
// it meanwhile. On a network file system other machines would not see the
// mapped values: there the file is read and written.
//
// The side file is not locked: its readers and writers hold the watched file's
// lock while they use it, or (mapped slots) check the value around what they
// read. Its writes need no flush: the values only matter to users that are running.
#pragma once
#include <cstdint>
#include <string>

class KLVChangeCounter {
public:
  // The slots a mapped side file holds.
  static constexpr unsigned int kMappedSlots = 512;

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
  // Whether the slots are read and raised in memory (and replace is possible).
  bool isMapped() const { return map_ != nullptr; }

  // The value in slot (0 for a slot never raised). false when it cannot be read.
  bool read(unsigned int slot, std::uint64_t& value);
  // Puts a new value into slot: the value, or 0 when it could not be written.
  std::uint64_t raise(unsigned int slot);
  // Mapped slots only: a new value in place of expected, in one step. The new
  // value, or 0 when the slot held another value (nothing is changed then) or
  // the counter is not mapped for writing.
  std::uint64_t replace(unsigned int slot, std::uint64_t expected);

  // Mapped slots only: slot used as a count (raise is not used on it). add
  // gives the count after adding delta, store sets it; both false when the
  // counter is not mapped for writing.
  bool add(unsigned int slot, std::int64_t delta, std::uint64_t* after = nullptr);
  bool store(unsigned int slot, std::uint64_t value);

  // Mapped slots only: a sequence lock over three slots that fences runs of
  // writes to several files, for readers that take no locks; several writers
  // may run at once. beginWrites counts the run in writers and then puts a new
  // value into begun; it gives that value, or 0 when it cannot. alone: the
  // caller holds a lock that keeps every other writer out, so the count is set
  // to this run, which also drops what writers gone in the middle of a run left
  // in it. endWrites (with what beginWrites gave) takes the run out of the count,
  // and the last writer out puts the value begun holds into ended. So quiet
  // gives true and the value only when no run is under way (a writer that ended
  // in the middle leaves the slots apart, until a run alone ends or
  // writersGone takes it out); quietSince tells, after the reads, that no run
  // began meanwhile: what was read then belongs to one state of the files.
  // Older copies of the program count nothing and put their own value into
  // ended: with them alone the slots work as they did.
  std::uint64_t beginWrites(unsigned int begun, unsigned int writers, bool alone);
  void endWrites(unsigned int begun, unsigned int ended, unsigned int writers, std::uint64_t value);
  // Takes n runs of writers known to be gone out of the count (never below 0),
  // and puts the mark right when no run is left.
  void writersGone(unsigned int begun, unsigned int ended, unsigned int writers, std::uint64_t n);
  bool quiet(unsigned int begun, unsigned int ended, std::uint64_t& value) const;
  bool quietSince(unsigned int begun, std::uint64_t value) const;

private:
  int fd_ = -1;
  bool writable_ = false;
  std::uint64_t* map_ = nullptr;
  std::string path_;
};
