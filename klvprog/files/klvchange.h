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
#include <atomic>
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

  // Mapped slots only: whether begun was left alone since seen (what it held
  // then) or changed by nobody but this counter's own runs alone. Each run alone of
  // beginWrites takes the value it replaces in the same step as it puts its
  // own; a run that replaces the last own value chains on, so that "from this
  // value to that one only through own runs" is known for sure. Another user's
  // or counter's value, a run with several writers at once, othersWritten
  // (the run writes what other users left), a close or a fork break the
  // chain: ownRunsSince is false then, as it is when the slots are not mapped.
  struct Seen {
    std::uint64_t value = 0;
    std::uint64_t chain = 0;
    std::uint64_t chainEnd = 0;
    std::uint64_t forks = 0;
  };
  bool see(unsigned int begun, Seen& seen) const;
  bool ownRunsSince(unsigned int begun, const Seen& seen) const;
  // The run under way writes what this counter's own runs did not make (what
  // a gone user left, rebuilt indexes): nothing seen before counts as own.
  void othersWritten();

private:
  // The own runs' chain on one begun slot (ownRunsSince), changed only by the
  // writer whose turn it is (takeTurn) and shown to readers through shown_.
  struct OwnRuns {
    unsigned int slot = 0;
    std::uint64_t chain = 0;   // a new number at each break and each new chain
    std::uint64_t start = 0;   // the value the chain's first run replaced
    std::uint64_t end = 0;     // the last own value; 0: no chain
    std::uint64_t forks = 0;   // the process's forks when it was made
    bool seeded = false;       // the state before the chain may seed it (no mixed runs)
    bool seeds = true;         // what is seen now may seed the next chain
  };
  // What readers see of own_: copied in by the writer before its turn ends,
  // taken out between two equal even turns (readShown).
  struct ShownRuns {
    std::atomic<unsigned int> slot{0};
    std::atomic<std::uint64_t> chain{0}, start{0}, end{0}, forks{0};
    std::atomic<bool> seeded{false};
  };
  void breakChain(bool seeds);
  // A writer's turn: odd while one writer changes own_; the turn to give back.
  std::uint64_t takeTurn();
  void giveTurn(std::uint64_t turn);
  // The begun slot's value with own_ as it stood at that moment.
  void readShown(unsigned int begun, std::uint64_t& value, OwnRuns& own) const;

  int fd_ = -1;
  bool writable_ = false;
  std::uint64_t* map_ = nullptr;
  std::string path_;
  // Writers are few and short (a save's start, an open, a close): they take
  // turns on one word. Readers change nothing: they copy again when a turn
  // began or ended during their copy.
  std::atomic<std::uint64_t> chainTurn_{0};
  OwnRuns own_;
  ShownRuns shown_;
};
