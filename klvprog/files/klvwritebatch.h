// Writes held back for one save. While a batch captures on a thread, that
// thread's writes and size changes of any KLVFile are kept in the batch instead
// of reaching the file, and its reads, sizes and loads of those files see them
// as if they had been made. The save then writes what it keeps somewhere safe
// first (the table's journal) and only afterwards lets the changes reach their
// files, in the order they were made, without a flush each.
//
// A held batch (a bulk job's, KLVWriteBatch::hold) keeps its changes from save
// to save: the thread's reads still see them, but it takes only the writes
// made while a batch nested in it lives (a save); a nested batch that ends
// without keep() takes its writes back out. Any other write of a file it
// touches first has the holder make the held changes, then reaches its file.
#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

class KLVFile;

class KLVWriteBatch {
public:
  struct Change {
    KLVFile* file;
    bool resize;            // a size change: offset is the new size, bytes empty
    unsigned long offset;
    std::string bytes;
  };

  // Starts capturing on the calling thread. A batch started while another one
  // captures leaves the outer one capturing (the outer save writes it all).
  KLVWriteBatch();
  ~KLVWriteBatch();
  KLVWriteBatch(const KLVWriteBatch&) = delete;
  KLVWriteBatch& operator=(const KLVWriteBatch&) = delete;

  // Whether this batch is the one that captures (not nested in another).
  bool owns() const { return owner_; }
  // Held from now on (see above); makeChanges is called before a write that
  // would overtake the held changes, and must end the capture (stop).
  void hold(std::function<void()> makeChanges);
  bool held() const { return held_; }
  // Whether writes are kept now: not held, or a nested batch lives.
  bool takesWrites() const { return !held_ || nested_ > 0; }
  // A nested batch's writes stay in the held one it ends in.
  void keep() { kept_ = true; }
  // The batch a write of file goes to, or null: it goes to the file (after a
  // held batch that touches the file made its changes).
  static KLVWriteBatch* forWrite(const KLVFile* file);
  // Ends the capture: later writes go to their files again.
  void stop();
  std::span<const Change> changes() const { return {changes_.data(), count_}; }
  // Makes change i in its file (no flush); 0 or the write's code.
  int apply(size_t i);
  // Closes the files whose close waited for their changes (also when the batch
  // goes without its changes made).
  void closeWaitingFiles();

  // The batch capturing on the calling thread, or null.
  static KLVWriteBatch* capturing();

  // For KLVFile: what the batch holds of a file.
  bool touches(const KLVFile* file) const;
  void addWrite(KLVFile* file, unsigned long offset, const void* bytes, unsigned long size);
  void addResize(KLVFile* file, unsigned long size);
  // A file with changes held here stays open until they are made.
  void closeLater(KLVFile* file);
  // The file's size with the changes made, from its size on disk.
  unsigned long sizeOf(const KLVFile* file, unsigned long onDisk) const;
  // Lays the changes over size bytes at position read from the file (bytes the
  // file did not have are zeros).
  void overlay(const KLVFile* file, unsigned long position, unsigned long size, unsigned char* buffer) const;

  // While it lives the calling thread's writes go to their files (a note that
  // must not wait for the save, such as the save's intent).
  class Pause {
  public:
    Pause();
    ~Pause();
    Pause(const Pause&) = delete;
    Pause& operator=(const Pause&) = delete;

  private:
    KLVWriteBatch* paused_;
  };

private:
  // Where each file's changes stand in changes_ (held batches only: a plain
  // save's few changes are looked through in a row).
  struct FileChanges {
    std::vector<size_t> at;
    std::unordered_map<unsigned long, size_t> lastWrite;   // offset -> change
  };
  struct Undo {
    size_t change;
    std::string bytes;
  };
  bool rewrites(const FileChanges& fc, unsigned long offset, unsigned long size, size_t& change) const;
  void index(size_t change);
  void rollBack(size_t changes, size_t undo);
  template <class F>
  void eachOf(const KLVFile* file, F&& f) const;

  // The changes are the first count_ entries; those after them are left from
  // an earlier batch of the thread, their rooms kept for the next writes.
  std::vector<Change> changes_;
  size_t count_ = 0;
  std::vector<KLVFile*> waitingToClose_;
  bool owner_ = false;
  bool stopped_ = false;
  // Held: the holder's call, the files' changes and the bytes of earlier
  // changes a nested batch rewrote (for its take-back), made by hold(): a
  // save's own batch, which is never held, makes and drops none of them.
  struct HeldState {
    std::function<void()> makeChanges;
    std::unordered_map<const KLVFile*, FileChanges> files;
    std::vector<Undo> undo;
  };
  bool held_ = false;
  std::unique_ptr<HeldState> heldState_;
  unsigned int nested_ = 0;
  size_t rewriteFloor_ = 0;   // changes before it belong to saves kept already
  // Nested in a held batch: where it stood when this one began.
  KLVWriteBatch* heldOuter_ = nullptr;
  size_t markChanges_ = 0, markUndo_ = 0, markFloor_ = 0;
  bool kept_ = false;
};

// While it lives the calling thread's writes are not flushed one by one (the
// changes of a batch, made once the journal is safe; the caller flushes).
class KLVDeferredFlush {
public:
  KLVDeferredFlush();
  ~KLVDeferredFlush();
  KLVDeferredFlush(const KLVDeferredFlush&) = delete;
  KLVDeferredFlush& operator=(const KLVDeferredFlush&) = delete;
  static bool active();

private:
  bool outer_;
};
