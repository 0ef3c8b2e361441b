// KLVFile: open modes and sharing, block transfers, lines, whole-text load and
// save, copies; KLVFileName.
#include <sys/stat.h>
#include <unistd.h>
#include <filesystem>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include "file_fixtures.h"
#include "klvchange.h"
#include "klvfilecache.h"
#include "klvfileint.h"
#include "testing.h"
#include "threadreadcalls.h"

using filetest::readBytes;
using filetest::writeBytes;

namespace {
class FileTest : public filetest::ScratchDir {};
// What a file of n bytes holds before and after another user's change: every
// byte differs, and neither repeats within a page.
std::pair<std::string, std::string> BeforeAndAfter(size_t n) {
  std::string before(n, '\0'), after(n, '\0');
  for (size_t i = 0; i < n; ++i) {
    before[i] = char('a' + i % 23);
    after[i] = char('A' + i % 19);
  }
  return {before, after};
}
// size bytes of f at offset at, the read expected to succeed.
std::string ReadAt(KLVFile& f, unsigned long at, unsigned long size) {
  std::string got(size, '\0');
  EXPECT_EQ(f.readBlock(at, size, got.data()), RC_OK);
  return got;
}
// Files opened while it lives keep their pages as copies.
struct NoMappedPages {
  NoMappedPages() { KLVFileTesting::mapNoFiles(true); }
  ~NoMappedPages() { KLVFileTesting::mapNoFiles(false); }
};
}  // namespace

TEST_F(FileTest, OpenModesOnMissingAndExistingFiles) {
  struct Case {
    KLVFile::openModes mode;
    int missing;   // result on a missing file
    int shared;
  };
  const Case cases[] = {
      {KLVFile::openRead, RC_OPEN_FAILED, 0},           {KLVFile::openReadWrite, RC_OPEN_FAILED, 0},
      {KLVFile::openCreate, RC_FILE_CREATED, 0},        {KLVFile::openSharedRead, RC_OPEN_FAILED, 1},
      {KLVFile::openSharedReadWrite, RC_OPEN_FAILED, 1}, {KLVFile::openSharedCreate, RC_FILE_CREATED, 1},
  };
  // A name said to be new changes the order of the calls, never the outcome:
  // a file standing under it is opened as it is.
  for (const bool nameIsNew : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(int(c.mode)) + (nameIsNew ? " new name" : ""));
      std::string name = "m" + std::to_string(int(c.mode)) + (nameIsNew ? "n" : "") + ".dat";
      KLVFile f;
      f.nameIsNew = nameIsNew;
      EXPECT_EQ(f.open(name.c_str(), c.mode), c.missing);
      EXPECT_EQ(f.isOpen, c.missing == RC_FILE_CREATED ? 1 : 0);
      if (c.missing == RC_FILE_CREATED) {
        EXPECT_TRUE(std::filesystem::exists(path(name)));
        EXPECT_EQ(std::filesystem::file_size(path(name)), 0u);
        f.close();
      } else {
        EXPECT_FALSE(std::filesystem::exists(path(name)));
      }
      writeBytes(path(name), "x");
      EXPECT_EQ(f.open(name.c_str(), c.mode), RC_OK);
      EXPECT_EQ(f.shared, c.shared);
      EXPECT_NE(f.handle, 0);
      char got = 0;
      EXPECT_EQ(f.readBlock(0, 1, &got), RC_OK);
      EXPECT_EQ(got, 'x');
      f.close();
      EXPECT_EQ(f.handle, 0);
      EXPECT_EQ(f.isOpen, 0);
      EXPECT_EQ(readBytes(path(name)), "x");
    }
}

// Only a file that keeps its pages in a mapping has its file system looked at
// by the open; the scratch directory is a local one.
TEST_F(FileTest, TheOpenTellsALocalFileOnlyWhereItLookedAndWhileTheFileIsOpen) {
  writeBytes(path("l.dat"), "local");
  KLVFile plain, mapped;
  mapped.keepPages(nullptr, 1, true);
  ASSERT_EQ(plain.open("l.dat", KLVFile::openSharedRead), RC_OK);
  ASSERT_EQ(mapped.open("l.dat", KLVFile::openSharedRead), RC_OK);
  EXPECT_FALSE(plain.foundLocal());
  EXPECT_TRUE(mapped.foundLocal());
  mapped.close();
  EXPECT_FALSE(mapped.foundLocal());
  plain.close();
}

TEST_F(FileTest, OpenWithEmptyNameFailsOnAFreshObjectAndReopensOtherwise) {
  KLVFile f;
  EXPECT_EQ(f.open("", KLVFile::openCreate), RC_FAILED);
  EXPECT_EQ(f.isOpen, 0);
  writeBytes(path("first.dat"), "abc");
  ASSERT_EQ(f.open("first.dat", KLVFile::openRead), RC_OK);
  f.close();
  ASSERT_EQ(f.open("", KLVFile::openRead), RC_OK);
  char buffer[3];
  EXPECT_EQ(f.readBlock(0, 3, buffer), RC_OK);
  EXPECT_EQ(std::string(buffer, 3), "abc");
  f.close();
}

TEST_F(FileTest, OpenFailuresOtherThanAMissingFile) {
  KLVFile f;
  EXPECT_EQ(f.open("no-such-dir/x.dat", KLVFile::openCreate), RC_OPEN_FAILED2);
  std::filesystem::create_directory(path("adir"));
  EXPECT_EQ(f.open("adir", KLVFile::openRead), RC_OPEN_FAILED2);
  // Backslashes are directory separators.
  writeBytes(path("adir/in.dat"), "z");
  EXPECT_EQ(f.open("adir\\in.dat", KLVFile::openRead), RC_OK);
  f.close();
}

// Openers that deny others refuse and are refused by every other opener; sharing
// openers admit each other.
TEST_F(FileTest, SharingModesBetweenTwoOpeners) {
  writeBytes(path("s.dat"), "data");
  struct Case {
    KLVFile::openModes first, second;
    int secondResult;
  };
  const Case cases[] = {
      {KLVFile::openSharedReadWrite, KLVFile::openSharedRead, RC_OK},
      {KLVFile::openSharedRead, KLVFile::openSharedCreate, RC_OK},
      {KLVFile::openSharedReadWrite, KLVFile::openReadWrite, RC_OPEN_FAILED2},
      {KLVFile::openReadWrite, KLVFile::openSharedRead, RC_OPEN_FAILED2},
      {KLVFile::openRead, KLVFile::openRead, RC_OPEN_FAILED2},
      {KLVFile::openRead, KLVFile::openSharedReadWrite, RC_OPEN_FAILED2},
      {KLVFile::openCreate, KLVFile::openCreate, RC_OPEN_FAILED2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.first) + " then " + std::to_string(c.second));
    KLVFile a, b;
    ASSERT_EQ(a.open("s.dat", c.first), RC_OK);
    EXPECT_EQ(b.open("s.dat", c.second), c.secondResult);
    b.close();
    a.close();
    EXPECT_EQ(b.open("s.dat", c.second), RC_OK) << "closing the first opener frees the file";
    b.close();
  }
}

TEST_F(FileTest, BlockTransfers) {
  KLVFile f;
  ASSERT_EQ(f.open("b.dat", KLVFile::openSharedCreate), RC_FILE_CREATED);
  unsigned long at = 99;
  EXPECT_EQ(f.writeBlock(0, 6, "abcdef", &at), RC_OK);
  EXPECT_EQ(at, 0u);
  EXPECT_EQ(f.writeBlock(KLVFILE_END, 4, "WXYZ", &at), RC_OK);
  EXPECT_EQ(at, 6u);
  EXPECT_EQ(f.writeBlock(2, 2, "cd", nullptr), RC_OK);
  char buffer[10] = {};
  EXPECT_EQ(f.readBlock(0, 10, buffer), RC_OK);
  EXPECT_EQ(std::string(buffer, 10), "abcdefWXYZ");
  EXPECT_EQ(f.filePos(), 10u);
  EXPECT_EQ(f.readBlock(6, 10, buffer), RC_READ_FAILED) << "10 bytes 4 before the end";
  unsigned long pos = 0;
  EXPECT_EQ(f.setFilePos(KLVFILE_END, &pos), RC_OK);
  EXPECT_EQ(pos, 10u);
  EXPECT_EQ(f.setFileSize(3), RC_OK);
  EXPECT_EQ(readBytes(path("b.dat")), "abc");
  f.close();

  KLVFile ro;
  ASSERT_EQ(ro.open("b.dat", KLVFile::openRead), RC_OK);
  EXPECT_EQ(ro.writeBlock(0, 1, "x", nullptr), RC_WRITE_FAILED);
  ro.close();
}

// What the calling thread stands under for each file (its read covers, its
// unlocked reads, its whole-file locks), as the reads ask it, after every begin
// and end of one of them: covers of several files and of one file twice, ended
// in the order they began, the other way round and out of turn.
TEST_F(FileTest, ReadCoversUnlockedReadsAndWholeLocksAreAskedPerFileAsTheyBeginAndEnd) {
  // c: read cover, w: read cover with writes, u: unlocked reads, l: whole-file
  // lock, each on file 0 or 1; e: the end of the one begun as the arg-th (from 0).
  struct Op {
    char kind;
    int arg;
  };
  struct Case {
    const char* name;
    std::vector<Op> ops;
  } cases[] = {
      {"nested, ended last first", {{'c', 0}, {'u', 1}, {'c', 1}, {'e', 2}, {'e', 1}, {'e', 0}}},
      {"ended first first", {{'c', 0}, {'c', 1}, {'u', 0}, {'u', 1}, {'e', 0}, {'e', 1}, {'e', 2}, {'e', 3}}},
      {"one file covered twice", {{'c', 0}, {'w', 0}, {'c', 0}, {'e', 1}, {'e', 0}, {'e', 2}}},
      {"unlocked twice, the older ended", {{'u', 0}, {'u', 1}, {'u', 0}, {'e', 0}, {'e', 2}, {'e', 1}}},
      {"ended out of turn", {{'w', 1}, {'c', 0}, {'w', 0}, {'u', 1}, {'e', 2}, {'e', 0}, {'e', 3}, {'e', 1}}},
      {"whole-file locks among them", {{'l', 0}, {'u', 0}, {'l', 1}, {'c', 1}, {'e', 0}, {'e', 3}, {'e', 2}, {'e', 1}}},
  };
  KLVFile files[2];
  ASSERT_EQ(files[0].open("a.dat", KLVFile::openSharedCreate), RC_FILE_CREATED);
  ASSERT_EQ(files[1].open("b.dat", KLVFile::openSharedCreate), RC_FILE_CREATED);
  struct Begun {
    char kind;
    int file;
    std::unique_ptr<KLVFileReadCover> cover;
    std::unique_ptr<KLVFileUnlockedReads> unlocked;
    bool live = true;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Begun> begun;
    for (size_t step = 0; step < c.ops.size(); ++step) {
      const Op& op = c.ops[step];
      if (op.kind == 'e') {
        Begun& b = begun.at(op.arg);
        b.cover.reset();
        b.unlocked.reset();
        if (b.kind == 'l') {
          ASSERT_EQ(files[b.file].lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1),
                    RC_OK);
        }
        b.live = false;
      } else {
        Begun b{op.kind, op.arg, nullptr, nullptr};
        KLVFile* f = &files[op.arg];
        if (op.kind == 'c' || op.kind == 'w') b.cover = std::make_unique<KLVFileReadCover>(f, op.kind == 'w');
        if (op.kind == 'u') b.unlocked = std::make_unique<KLVFileUnlockedReads>(f);
        if (op.kind == 'l') {
          ASSERT_EQ(f->lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::lockCommand, 1), RC_OK);
        }
        begun.push_back(std::move(b));
      }
      for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("after step " + std::to_string(step) + ", file " + std::to_string(i));
        int covers = 0, writes = 0, unlocked = 0, locks = 0;
        for (const Begun& b : begun) {
          if (!b.live || b.file != i) continue;
          covers += b.kind == 'c' || b.kind == 'w';
          writes += b.kind == 'w';
          unlocked += b.kind == 'u';
          locks += b.kind == 'l';
        }
        EXPECT_EQ(files[i].readsLockRanges(), covers == 0 && locks == 0);
        EXPECT_EQ(KLVFileAccess::writesCovered(&files[i]) != 0, writes > 0);
        EXPECT_EQ(files[i].readsWithoutLocks(), unlocked > 0);
        EXPECT_EQ(files[i].holdsWholeFileLock() != 0, locks > 0);
        EXPECT_EQ(files[i].heldOrReadUnlocked(),
                  (locks > 0 ? KLVFile::kHeldWhole : 0) | (unlocked > 0 ? KLVFile::kReadsUnlocked : 0));
      }
    }
  }

  // Each thread asks its own: another thread, the first time it asks and after
  // covers of its own ended, stands under none of this thread's.
  ASSERT_EQ(files[0].lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::lockCommand, 1), RC_OK);
  {
    KLVFileReadCover cover(&files[0], true);
    KLVFileUnlockedReads unlocked(&files[0]);
    auto asksNone = [&] {
      EXPECT_TRUE(files[0].readsLockRanges());
      EXPECT_EQ(KLVFileAccess::writesCovered(&files[0]), 0);
      EXPECT_EQ(files[0].heldOrReadUnlocked(), 0);
    };
    std::thread other([&] {
      asksNone();
      { KLVFileReadCover own(&files[0], true), again(&files[0]); }
      { KLVFileUnlockedReads own(&files[0]); }
      asksNone();
    });
    other.join();
    EXPECT_FALSE(files[0].readsLockRanges());
    EXPECT_EQ(files[0].heldOrReadUnlocked(), KLVFile::kHeldWhole | KLVFile::kReadsUnlocked);
  }
  files[0].lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::unlockCommand, 1);
}

// A record or body file keeps the pages it reads (a read among bytes read of
// late; the first read at random keeps its own bytes alone, the test below). A
// read that runs on past the kept pages copies those at its start from memory
// and reads only the rest from the file: bytes changed on disk behind the
// reader's back (which no user's write does without raising the file's
// counter) show only past the kept pages. A file whose counter another user
// raised keeps nothing and reads all. Pages kept as copies: those in the
// file's mapping show what the file holds (the test after it).
TEST_F(FileTest, AReadPastKeptPagesReadsOnlyTheRestFromTheFile) {
  const NoMappedPages copies;
  constexpr unsigned long kPage = 4096;
  const auto [before, after] = BeforeAndAfter(6 * kPage - 100);
  struct Case {
    const char* what;
    unsigned long firstAt, firstSize, at, size;
    unsigned long oldUpTo;   // the bytes before it come from the kept pages
    bool counted;            // kept under a change counter, raised behind the reader
  };
  const Case cases[] = {
      {"pages 0 and 1 kept, 2 read", 0, 5000, 6000, 5000, 2 * kPage, false},
      {"page 0 kept, 1 and 2 read", 0, 100, 100, 8000, kPage, false},
      {"kept pages on to the file's end", 4 * kPage, 100, 4 * kPage + 100, 2 * kPage - 200, 5 * kPage, false},
      {"all within the kept pages", 0, 5000, 100, 7000, 2 * kPage, false},
      {"a page kept after the start", 2 * kPage, 100, kPage, 2 * kPage, 0, false},
      {"the counter raised", 0, 5000, 6000, 5000, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path("p.dat"), before);
    KLVChangeCounter counter;
    ASSERT_TRUE(counter.open(path("p.dbc"), true));
    KLVFile f;
    f.keepPages(c.counted ? &counter : nullptr, 1);
    ASSERT_EQ(f.open("p.dat", c.counted ? KLVFile::openSharedReadWrite : KLVFile::openReadWrite), RC_OK);
    std::string got(c.firstSize, '\0');
    ASSERT_EQ(f.readBlock(c.firstAt, 1, got.data()), RC_OK);
    ASSERT_EQ(f.readBlock(c.firstAt, c.firstSize, got.data()), RC_OK);
    EXPECT_EQ(got, before.substr(c.firstAt, c.firstSize));
    writeBytes(path("p.dat"), after);
    if (c.counted) {
      ASSERT_NE(counter.raise(1), 0u);
    }
    got.assign(c.size, '\0');
    ASSERT_EQ(f.readBlock(c.at, c.size, got.data()), RC_OK);
    std::string want;
    for (unsigned long i = c.at; i < c.at + c.size; ++i) want += i < c.oldUpTo ? before[i] : after[i];
    EXPECT_EQ(got, want);
    f.close();
  }
}

// Pages read whole from a local file lie in its mapping (made as the file grows
// to it, also when the user fills it after the open): read again they come
// from memory, with what the file holds now (the user's own writes, another
// user's after the counter moved); for several users only to a reader that no
// other user's write can meet unseen (here one whose lock keeps the writers
// out), others read them under their range lock. A file cut short under the
// mapping by another program ends nothing: the bytes past its new end fail to
// read, the rest read as the file holds them.
TEST_F(FileTest, PagesReadWholeLieInTheFilesMapping) {
  constexpr unsigned long kPage = 4096;
  const auto [before, after] = BeforeAndAfter(6 * kPage);
  auto read = [](KLVFile& f, unsigned long at, unsigned long size, std::string& got) {
    got.assign(size, '\0');
    return f.readBlock(at, size, got.data());
  };
  struct Case {
    const char* what;
    bool counted;
    bool filled;   // opened empty and filled by the user (the mapping made as it grew)
  } const cases[] = {{"one user", false, false}, {"several users", true, false}, {"filled after the open", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path("m.dat"), c.filled ? std::string() : before);
    KLVChangeCounter counter;
    ASSERT_TRUE(counter.open(path("m.dbc"), true));
    KLVFile f;
    f.keepPages(c.counted ? &counter : nullptr, 1, true);
    ASSERT_EQ(f.open("m.dat", c.counted ? KLVFile::openSharedReadWrite : KLVFile::openReadWrite), RC_OK);
    for (unsigned long at = 0; c.filled && at < before.size(); at += 1000)
      ASSERT_EQ(f.writeBlock(at, std::min(1000UL, before.size() - at), before.data() + at), RC_OK);
    std::optional<KLVFileReadCover> writersOut(std::in_place, c.counted ? &f : nullptr);
    std::string got;
    // In order from the start: the pages are read whole, ahead of the reader.
    ASSERT_EQ(read(f, 0, 100, got), RC_OK);
    ASSERT_EQ(read(f, 100, 3 * kPage, got), RC_OK);
    EXPECT_TRUE(got == before.substr(100, 3 * kPage));
    const long reads = KLVFileTesting::readsSoFar();
    ASSERT_EQ(read(f, 50, 2 * kPage, got), RC_OK);
    EXPECT_TRUE(got == before.substr(50, 2 * kPage));
    EXPECT_EQ(KLVFileTesting::readsSoFar(), reads) << "from memory";

    const std::string written(30, '#');
    ASSERT_EQ(f.writeBlock(kPage - 10, written.size(), written.data()), RC_OK);
    std::string mine = before;
    mine.replace(kPage - 10, written.size(), written);
    ASSERT_EQ(read(f, 0, 2 * kPage, got), RC_OK);
    EXPECT_TRUE(got == mine.substr(0, 2 * kPage)) << "the user's own write";
    EXPECT_EQ(KLVFileTesting::readsSoFar(), reads) << "from memory";
    if (c.counted) {
      writersOut.reset();
      ASSERT_EQ(read(f, 0, 2 * kPage, got), RC_OK);
      EXPECT_TRUE(got == mine.substr(0, 2 * kPage));
      EXPECT_EQ(KLVFileTesting::readsSoFar(), reads + 1) << "under its range lock";
      writersOut.emplace(&f);
    }

    if (c.counted) {
      writeBytes(path("m.dat"), after);
      ASSERT_NE(counter.raise(1), 0u);
      ASSERT_EQ(read(f, 0, 2 * kPage, got), RC_OK);
      EXPECT_TRUE(got == after.substr(0, 2 * kPage)) << "the counter raised";
      mine = after;
    }
    // Cut to two pages by another program, the counter left as it was.
    ASSERT_EQ(::truncate(path("m.dat").c_str(), off_t(2 * kPage)), 0);
    EXPECT_NE(read(f, 2 * kPage + 100, 100, got), RC_OK) << "past the new end";
    ASSERT_EQ(read(f, 100, kPage, got), RC_OK);
    EXPECT_TRUE(got == mine.substr(100, kPage));
    f.close();
  }
}

// A file is mapped at the first read that comes out of its mapping, not at its
// open: a process that only reads a few records at random (or none of an
// index) neither maps nor unmaps it. The mapping made then holds what the file
// holds, also where another program wrote it since the open.
TEST_F(FileTest, AFileIsMappedAtItsFirstReadOutOfTheMapping) {
  constexpr unsigned long kPage = 4096;
  const auto [before, after] = BeforeAndAfter(6 * kPage);
  auto mappings = [this] {
    const std::string maps = readBytes("/proc/self/maps"), file = path("l.dat");
    int n = 0;
    for (size_t at = maps.find(file); at != std::string::npos; at = maps.find(file, at + 1)) ++n;
    return n;
  };
  struct Case {
    const char* what;
    bool blocks;   // an index's blocks, else a record file's pages
  } const cases[] = {{"pages", false}, {"blocks", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path("l.dat"), before);
    KLVFile f;
    if (c.blocks) f.keepBlocks(nullptr, 0, kPage);
    else f.keepPages(nullptr, 1, true);
    ASSERT_EQ(f.open("l.dat", KLVFile::openReadWrite), RC_OK);
    EXPECT_EQ(mappings(), 0) << "the open";
    if (c.blocks) {
      // Grown past the open's size by another program.
      writeBytes(path("l.dat"), before + after);
      EXPECT_EQ(ReadAt(f, 8 * kPage, kPage), after.substr(2 * kPage, kPage));
      EXPECT_EQ(mappings(), 1) << "the first block kept";
      const auto image = f.keptBlock(8 * kPage, kPage);
      ASSERT_TRUE(image);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.get()), kPage), after.substr(2 * kPage, kPage));
    } else {
      EXPECT_EQ(ReadAt(f, 3 * kPage + 7, 100), before.substr(3 * kPage + 7, 100));
      EXPECT_EQ(mappings(), 0) << "a read at random, fetched alone";
      writeBytes(path("l.dat"), after);
      EXPECT_EQ(ReadAt(f, 0, 100), after.substr(0, 100));
      EXPECT_EQ(ReadAt(f, 100, 4 * kPage), after.substr(100, 4 * kPage)) << "in order";
      EXPECT_EQ(mappings(), 1) << "the reads in order";
    }
    f.close();
    EXPECT_EQ(mappings(), 0) << "the close";
  }
}

// A local file's mapping lent in place holds the file's bytes as they are at
// every moment; they are right while nobody changed the file since the lend.
// The user's own write, another user's raise of the counter and a cut under
// the mapping by another program each make them wrong; a reader whose reads
// take range locks is lent nothing, and a window keeps its mapping when the
// file grows and is mapped anew.
TEST_F(FileTest, TheMappingLentInPlaceIsRightUntilTheFileChanges) {
  constexpr unsigned long kPage = 4096;
  const std::string before = BeforeAndAfter(6 * kPage).first;
  auto bytesAt = [](const KLVFilePlaces& p, unsigned long at, unsigned long size) {
    return std::string(reinterpret_cast<const char*>(p.at(at)), size);
  };
  for (const bool counted : {false, true}) {
    SCOPED_TRACE(counted ? "several users" : "one user");
    writeBytes(path("l.dat"), before);
    KLVChangeCounter counter;
    ASSERT_TRUE(counter.open(path("l.dbc"), true));
    KLVFile f;
    f.keepPages(counted ? &counter : nullptr, 1, true);
    ASSERT_EQ(f.open("l.dat", counted ? KLVFile::openSharedReadWrite : KLVFile::openReadWrite), RC_OK);
    KLVFilePlaces places;
    if (counted) {
      EXPECT_FALSE(f.lendPlaces(100, 50, places)) << "a reader under its range locks";
    }
    KLVFileReadCover writersOut(counted ? &f : nullptr);
    ASSERT_TRUE(f.lendPlaces(kPage + 10, 100, places));
    EXPECT_TRUE(places.covers(0, before.size()));
    EXPECT_FALSE(places.covers(before.size() - 10, 11)) << "past the file's end";
    EXPECT_EQ(bytesAt(places, kPage + 10, 100), before.substr(kPage + 10, 100));
    EXPECT_TRUE(places.right());
    EXPECT_FALSE(f.lendPlaces(before.size() - 10, 11, places)) << "a range past the file's end";

    const std::string written(30, '#');
    ASSERT_TRUE(f.lendPlaces(kPage, 100, places));
    ASSERT_EQ(f.writeBlock(2 * kPage, written.size(), written.data()), RC_OK);
    EXPECT_EQ(bytesAt(places, 2 * kPage, 30), written) << "the file's bytes as they are now";
    EXPECT_FALSE(places.right()) << "the user's own write";
    if (counted) {
      ASSERT_TRUE(f.lendPlaces(kPage, 100, places));
      ASSERT_NE(counter.raise(1), 0u);
      EXPECT_FALSE(places.right()) << "another user's write";
    }

    // Grown far past its mapping and read through in order: mapped anew.
    ASSERT_TRUE(f.lendPlaces(kPage, 100, places));
    const KLVFilePlaces old = places;
    const std::string more(3 << 20, 'm');
    ASSERT_EQ(f.writeBlock(before.size(), more.size(), more.data()), RC_OK);
    std::string got(64 * 1024, '\0');
    for (unsigned long at = 0; at + got.size() <= before.size() + more.size(); at += got.size())
      ASSERT_EQ(f.readBlock(at, got.size(), got.data()), RC_OK);
    ASSERT_TRUE(f.lendPlaces(before.size() + more.size() - 100, 100, places)) << "the new mapping";
    EXPECT_NE(places.at(0), old.at(0));
    EXPECT_EQ(bytesAt(old, kPage, 100), before.substr(kPage, 100)) << "the old one still mapped";
    EXPECT_TRUE(places.right());

    // Cut to two pages by another program, the counter left as it was: the
    // bytes past the new end read as zeros, and the lend is wrong.
    ASSERT_EQ(::truncate(path("l.dat").c_str(), off_t(2 * kPage)), 0);
    EXPECT_EQ(bytesAt(places, 4 * kPage, 10), std::string(10, '\0'));
    EXPECT_FALSE(places.right()) << "cut under the mapping";
    EXPECT_FALSE(f.lendPlaces(kPage, 100, places));
    f.close();
  }
}

// A write of a mapped file within its size, into pages the process read out of
// the mapping, is stored into the mapping, with no write call: the file holds
// its bytes at once, for every reader. One into pages not touched yet, and one
// that reaches past the end (the file grows), go through the file. A file cut
// short under the mapping by another program ends nothing: the store meets the
// cut and the write goes through the file, which holds it where it was asked.
TEST_F(FileTest, WritesWithinAMappedFileAreStoredIntoItsMapping) {
  constexpr unsigned long kPage = 4096;
  const std::string before = BeforeAndAfter(6 * kPage).first;
  for (const bool counted : {false, true}) {
    SCOPED_TRACE(counted ? "several users" : "one user");
    writeBytes(path("s.dat"), before);
    KLVChangeCounter counter;
    ASSERT_TRUE(counter.open(path("s.dbc"), true));
    KLVFile f;
    f.keepPages(counted ? &counter : nullptr, 1, true);
    ASSERT_EQ(f.open("s.dat", counted ? KLVFile::openSharedReadWrite : KLVFile::openReadWrite), RC_OK);
    KLVFileReadCover writersOut(counted ? &f : nullptr);
    std::string mine = before;
    {
      const std::string untouched(20, 'u');
      const long stores = KLVFileTesting::storesSoFar();
      ASSERT_EQ(f.writeBlock(2 * kPage + 100, untouched.size(), untouched.data()), RC_OK);
      EXPECT_EQ(KLVFileTesting::storesSoFar(), stores) << "a page not touched yet: through the file";
      mine.replace(2 * kPage + 100, untouched.size(), untouched);
      EXPECT_TRUE(filetest::readBytes(path("s.dat")) == mine);
    }
    struct Write {
      const char* what;
      unsigned long at, size;
      bool stored;   // into the mapping, else through the file
    } const writes[] = {{"within a page", kPage + 10, 30, true},
                        {"over two pages", 3 * kPage - 20, 40, true},
                        {"the last byte", before.size() - 1, 1, true},
                        {"past the end", before.size() - 10, 30, false}};
    for (const Write& w : writes) {
      SCOPED_TRACE(w.what);
      // Read whole first, out of the mapping (a mapping made writable at the
      // first store is touched anew).
      std::string all(mine.size(), '\0');
      ASSERT_EQ(f.readBlock(0, all.size(), all.data()), RC_OK);
      EXPECT_TRUE(all == mine);
      const std::string bytes(w.size, w.what[0]);
      const long stores = KLVFileTesting::storesSoFar(), counted0 = KLVFileTesting::writesSoFar();
      ASSERT_EQ(f.writeBlock(w.at, bytes.size(), bytes.data()), RC_OK);
      EXPECT_EQ(KLVFileTesting::storesSoFar() - stores, w.stored ? 1 : 0);
      EXPECT_EQ(KLVFileTesting::writesSoFar() - counted0, 1) << "counted as a write";
      mine.resize(std::max(mine.size(), w.at + w.size));
      mine.replace(w.at, w.size, bytes);
      EXPECT_TRUE(filetest::readBytes(path("s.dat")) == mine);
    }
    // Cut to two pages by another program, the counter left as it was.
    ASSERT_EQ(::truncate(path("s.dat").c_str(), off_t(2 * kPage)), 0);
    const std::string late(20, 'L');
    const long stores = KLVFileTesting::storesSoFar();
    ASSERT_EQ(f.writeBlock(4 * kPage, late.size(), late.data()), RC_OK);
    EXPECT_EQ(KLVFileTesting::storesSoFar(), stores) << "through the file";
    std::string cut = mine.substr(0, 2 * kPage) + std::string(2 * kPage, '\0') + late;
    EXPECT_TRUE(filetest::readBytes(path("s.dat")) == cut);
    f.close();
    ITesting::clearShownMessages();
  }
}

// A file whose change counter cannot be raised (its side file open to read
// only) takes no write, with a flush after each write or without: the write
// fails, the file keeps its bytes, and it is counted as no write (so that the
// tests' faults by write number fall where they fell).
TEST_F(FileTest, AWriteWhoseChangeCounterCannotBeRaisedIsNeitherMadeNorCounted) {
  writeBytes(path("r.dat"), std::string(4096, 'r'));
  {
    KLVChangeCounter made;
    ASSERT_TRUE(made.open(path("r.dbc"), true));
  }
  for (const bool flushes : {true, false}) {
    SCOPED_TRACE(flushes ? "flushed" : "not flushed");
    KLVChangeCounter counter;
    ASSERT_TRUE(counter.open(path("r.dbc"), false));
    KLVFile f;
    f.keepPages(&counter, 1, true);
    ASSERT_EQ(f.open("r.dat", KLVFile::openSharedReadWrite), RC_OK);
    f.writeThrough = flushes ? 1 : 0;
    KLVFileReadCover writersOut(&f);
    std::string all(4096, '\0');
    ASSERT_EQ(f.readBlock(0, all.size(), all.data()), RC_OK);
    const long counted = KLVFileTesting::writesSoFar();
    const std::string bytes(30, 'w');
    EXPECT_EQ(f.writeBlock(100, bytes.size(), bytes.data()), RC_WRITE_FAILED);
    EXPECT_EQ(KLVFileTesting::writesSoFar(), counted);
    EXPECT_TRUE(filetest::readBytes(path("r.dat")) == std::string(4096, 'r'));
    f.close();
    ITesting::clearShownMessages();
  }
}

// A window still lent when its file is closed does not keep the file open:
// what the open held on it goes with the close (here the other users kept out
// by an open for one user), as without the window.
TEST_F(FileTest, AWindowLentPastTheCloseKeepsNothingOfTheFileHeld) {
  writeBytes(path("w.dat"), std::string(6 * 4096, 'w'));
  KLVFilePlaces places;
  {
    KLVFile f;
    f.keepPages(nullptr, 1, true);
    ASSERT_EQ(f.open("w.dat", KLVFile::openReadWrite), RC_OK);
    ASSERT_TRUE(f.lendPlaces(100, 10, places));
    f.close();
  }
  KLVFile other;
  EXPECT_EQ(other.open("w.dat", KLVFile::openReadWrite), RC_OK) << "the file is free for one user again";
  other.close();
  places.clear();
}

// A first read at random in a record or body file fetches and keeps its own
// bytes alone: read again (or a part of them) it comes from memory, the user's
// own writes among them show, and bytes changed on disk behind the reader's
// back (as no user's write does without raising the counter) stay unseen. A
// read among them that asks for other bytes reads the file and keeps its pages
// whole. Another user's raise of the counter drops what was kept.
TEST_F(FileTest, AFirstReadAtRandomKeepsItsOwnBytesAlone) {
  constexpr unsigned long kPage = 4096;
  const auto [before, after] = BeforeAndAfter(6 * kPage);
  {
    writeBytes(path("p.dat"), before);
    KLVFile f;
    f.keepPages(nullptr, 1);
    ASSERT_EQ(f.open("p.dat", KLVFile::openReadWrite), RC_OK);
    long reads = KLVFileTesting::readsSoFar();
    EXPECT_EQ(ReadAt(f, kPage + 100, 200), before.substr(kPage + 100, 200));
    EXPECT_EQ(KLVFileTesting::readsSoFar(), ++reads);
    const std::string written(30, '#');
    ASSERT_EQ(f.writeBlock(kPage + 250, written.size(), written.data()), RC_OK);
    writeBytes(path("p.dat"), after);
    std::string mine = before.substr(kPage + 100, 200);
    mine.replace(150, 30, written);
    EXPECT_EQ(ReadAt(f, kPage + 100, 200), mine) << "kept, with the user's own write";
    EXPECT_EQ(ReadAt(f, kPage + 150, 50), mine.substr(50, 50));
    EXPECT_EQ(KLVFileTesting::readsSoFar(), reads) << "both from memory";
    EXPECT_EQ(ReadAt(f, kPage + 50, 100), after.substr(kPage + 50, 100)) << "other bytes of the page";
    EXPECT_EQ(KLVFileTesting::readsSoFar(), ++reads);
    EXPECT_EQ(ReadAt(f, kPage, kPage), after.substr(kPage, kPage)) << "the page kept whole";
    EXPECT_EQ(KLVFileTesting::readsSoFar(), reads);
    f.close();
  }
  writeBytes(path("p.dat"), before);
  KLVChangeCounter counter;
  ASSERT_TRUE(counter.open(path("p.dbc"), true));
  KLVFile f;
  f.keepPages(&counter, 1);
  ASSERT_EQ(f.open("p.dat", KLVFile::openSharedReadWrite), RC_OK);
  EXPECT_EQ(ReadAt(f, 3 * kPage + 7, 100), before.substr(3 * kPage + 7, 100));
  writeBytes(path("p.dat"), after);
  ASSERT_NE(counter.raise(1), 0u);
  const long reads = KLVFileTesting::readsSoFar();
  EXPECT_EQ(ReadAt(f, 3 * kPage + 7, 100), after.substr(3 * kPage + 7, 100)) << "the counter raised";
  EXPECT_EQ(KLVFileTesting::readsSoFar(), reads + 1);
  f.close();
}

// A read at random fetched alone reads what the file holds whichever way it
// goes: out of the mapping (once a file has had many such reads, here from the
// first), to the file while it has had few, or with no mapping at all; its
// bytes are kept alone all the same. A file cut short under the mapping by
// another program ends nothing: a read past the new end fails, one before it
// reads what the file holds.
TEST_F(FileTest, AReadAtRandomAloneReadsWhatTheFileHoldsInTheMappingOrNot) {
  constexpr unsigned long kPage = 4096;
  const std::string before = BeforeAndAfter(8 * kPage).first;
  struct AtOnce {
    AtOnce() { KLVFileTesting::mapAloneReadsAtOnce(true); }
    ~AtOnce() { KLVFileTesting::mapAloneReadsAtOnce(false); }
  };
  enum Way { kMappedAtOnce, kMappedLater, kCopies };
  for (Way way : {kMappedAtOnce, kMappedLater, kCopies}) {
    SCOPED_TRACE(way == kMappedAtOnce ? "out of the mapping" : way == kMappedLater ? "few reads yet" : "as copies");
    std::optional<NoMappedPages> copies;
    std::optional<AtOnce> atOnce;
    if (way == kCopies) copies.emplace();
    if (way == kMappedAtOnce) atOnce.emplace();
    writeBytes(path("r.dat"), before);
    KLVFile f;
    f.keepPages(nullptr, 1, true);
    ASSERT_EQ(f.open("r.dat", KLVFile::openReadWrite), RC_OK);
    auto read = [&](unsigned long at, unsigned long size, std::string& got) {
      got.assign(size, '\0');
      return f.readBlock(at, size, got.data());
    };
    std::string got;
    ASSERT_EQ(read(5 * kPage + 10, 300, got), RC_OK);
    EXPECT_EQ(got, before.substr(5 * kPage + 10, 300));
    const long reads = KLVFileTesting::readsSoFar();
    ASSERT_EQ(read(5 * kPage + 20, 100, got), RC_OK);
    EXPECT_EQ(got, before.substr(5 * kPage + 20, 100));
    EXPECT_EQ(KLVFileTesting::readsSoFar(), reads) << "kept alone";
    // A record's bytes across two pages.
    ASSERT_EQ(read(3 * kPage - 150, 300, got), RC_OK);
    EXPECT_EQ(got, before.substr(3 * kPage - 150, 300));
    // Cut to two pages by another program.
    ASSERT_EQ(::truncate(path("r.dat").c_str(), off_t(2 * kPage)), 0);
    EXPECT_NE(read(7 * kPage + 100, 200, got), RC_OK) << "past the new end";
    ASSERT_EQ(read(kPage + 100, 200, got), RC_OK);
    EXPECT_EQ(got, before.substr(kPage + 100, 200));
    f.close();
  }
}

// A file that has had few reads at random yet: one where this process touched
// the mapping comes out of it (no read call) with what the file holds now,
// another user's change after the counter moved, the user's own write; one
// where it never touched the mapping reads the file (the first touch would
// cost more than the call).
TEST_F(FileTest, AnEarlyReadAtRandomWhereTheMappingWasTouchedComesOutOfIt) {
  constexpr unsigned long kPage = 4096;
  const auto [before, after] = BeforeAndAfter(64 * kPage);
  if (ThreadReadCalls() < 0) GTEST_SKIP() << "no count of read calls";
  // The read calls of one read (less the look's own).
  auto calls = [](auto&& work) {
    const long first = ThreadReadCalls();
    work();
    return ThreadReadCalls() - first - 1;
  };
  writeBytes(path("t.dat"), before);
  KLVChangeCounter counter;
  ASSERT_TRUE(counter.open(path("t.dbc"), true));
  KLVFile f;
  f.keepPages(&counter, 1, true);
  ASSERT_EQ(f.open("t.dat", KLVFile::openSharedReadWrite), RC_OK);
  const KLVFileReadCover writersOut(&f);
  // In order from the start: the first pages touched in the mapping.
  EXPECT_EQ(ReadAt(f, 0, 100), before.substr(0, 100));
  EXPECT_TRUE(ReadAt(f, 100, 4 * kPage) == before.substr(100, 4 * kPage));
  // Another user's change: what was kept goes (the end too, looked for anew),
  // the touched pages stay mapped.
  writeBytes(path("t.dat"), after);
  ASSERT_NE(counter.raise(1), 0u);
  unsigned long end = 0;
  ASSERT_EQ(f.setFilePos(KLVFILE_END, &end), RC_OK);
  ASSERT_EQ(end, after.size());
  std::string got;
  EXPECT_EQ(calls([&] { got = ReadAt(f, 2 * kPage + 10, 200); }), 0) << "out of the mapping";
  EXPECT_EQ(got, after.substr(2 * kPage + 10, 200));
  const std::string written(40, '#');
  ASSERT_EQ(f.writeBlock(3 * kPage + 500, written.size(), written.data()), RC_OK);
  std::string mine = after;
  mine.replace(3 * kPage + 500, written.size(), written);
  EXPECT_EQ(calls([&] { got = ReadAt(f, 3 * kPage + 480, 100); }), 0) << "out of the mapping";
  EXPECT_EQ(got, mine.substr(3 * kPage + 480, 100)) << "the user's own write";
  EXPECT_EQ(calls([&] { got = ReadAt(f, 48 * kPage + 10, 200); }), 1) << "never touched: from the file";
  EXPECT_EQ(got, mine.substr(48 * kPage + 10, 200));
  f.close();
}

// The end a file with kept pages has when it is opened serves as its end from
// then on, as the end found by a later look would: a file grown behind the
// user's back (as no user's write does without raising the counter) keeps the
// end it had; for several users another user's raise of the counter makes the
// next look find the end anew.
TEST_F(FileTest, TheEndFoundAtTheOpenServesUntilTheCounterMoves) {
  struct Case {
    const char* name;
    bool counted;
    KLVFile::openModes mode;
  } const cases[] = {{"one user", false, KLVFile::openReadWrite},
                     {"several users", true, KLVFile::openSharedReadWrite}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path("e.dat"), std::string(5000, 'a'));
    KLVChangeCounter counter;
    ASSERT_TRUE(counter.open(path("e.dbc"), true));
    KLVFile f;
    f.keepPages(c.counted ? &counter : nullptr, 2);
    ASSERT_EQ(f.open("e.dat", c.mode), RC_OK);
    writeBytes(path("e.dat"), std::string(9000, 'b'));
    unsigned long end = 0;
    ASSERT_EQ(f.setFilePos(KLVFILE_END, &end), RC_OK);
    EXPECT_EQ(end, 5000u);
    if (c.counted) {
      ASSERT_NE(counter.raise(2), 0u);
      ASSERT_EQ(f.setFilePos(KLVFILE_END, &end), RC_OK);
      EXPECT_EQ(end, 9000u) << "the counter raised";
    }
    f.close();
  }
}

// Another program cuts a change counter's file short under its mapping: the
// slots read from then on are the file's (0 beyond its end, then what another
// user writes there), never the zeros that stand in the mapping's place, and
// the user is told once.
TEST_F(FileTest, ACounterCutShortUnderItsMappingReadsTheFileFromThenOn) {
  KLVChangeCounter counter;
  ASSERT_TRUE(counter.open(path("c.dbc"), true));
  ASSERT_TRUE(counter.isMapped());
  const std::uint64_t raised = counter.raise(3);
  std::uint64_t value = 0;
  ASSERT_TRUE(counter.read(3, value));
  EXPECT_EQ(value, raised);

  ASSERT_EQ(::truncate(path("c.dbc").c_str(), 0), 0);
  ITesting::clearShownMessages();
  ASSERT_TRUE(counter.read(3, value));
  EXPECT_EQ(value, 0u) << "beyond the end of the file";
  const std::uint64_t written = 0x0102030405060708ULL;
  std::string slots(4 * 8, '\0');
  for (int i = 0; i < 8; ++i) slots[size_t(3 * 8 + i)] = char(written >> (8 * i));
  writeBytes(path("c.dbc"), slots);
  for (int again = 0; again < 2; ++again) {
    ASSERT_TRUE(counter.read(3, value));
    EXPECT_EQ(value, written) << again;
  }
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);
}

TEST_F(FileTest, ReadLineSplitsAtEveryKindOfLineEnd) {
  std::string longLine(1022, 'q');
  struct Case {
    std::string name, bytes;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {"crlf-lf-none", "ab\r\ncd\nef", {"ab", "cd", "ef"}},
      // The first chunk of 1023 bytes ends with the carriage return.
      {"crlf split across chunks", longLine + "\r\nnext\r\n", {longLine, "next"}},
      {"lone cr", "a\rb\r", {"a", "b"}},
      {"lone cr at a chunk end", longLine + "\rz", {longLine, "z"}},
      {"empty lines", "\n\r\n\n", {"", "", ""}},
      {"zero byte kept", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path("lines.txt"), c.bytes);
    KLVFile f;
    ASSERT_EQ(f.open("lines.txt", KLVFile::openRead), RC_OK);
    std::vector<std::string> got;
    KLVString line;
    int rc;
    while ((rc = f.readLine(line)) == RC_OK && got.size() < 10) got.push_back(line.std());
    EXPECT_EQ(rc, RC_END_OF_FILE);
    EXPECT_EQ(got, c.lines);
    f.close();
  }
}

TEST_F(FileTest, WriteLineAppendsLineEndsAndGoesToTheEnd) {
  writeBytes(path("w.txt"), "head");
  KLVFile f;
  ASSERT_EQ(f.open("w.txt", KLVFile::openReadWrite), RC_OK);
  EXPECT_EQ(f.writeLine("one", 1, 1), RC_OK);
  EXPECT_EQ(f.writeLine("two", 0, 0), RC_OK);
  ASSERT_EQ(f.setFilePos(0), RC_OK);
  EXPECT_EQ(f.writeLine("H", 0, 0), RC_OK);
  f.close();
  EXPECT_EQ(readBytes(path("w.txt")), "Headone\r\ntwo");
}

// A save from a byte on writes only the content from there when the load kept
// the file's bytes: a disk with room for that end alone takes it. After a load
// that changed line ends the whole content is written (no CR stays before the
// byte), as without a load.
TEST_F(FileTest, SaveFromWritesTheChangedEndOfWhatWasLoaded) {
  const struct {
    const char* what;
    std::string stored, loaded;   // the file's bytes, the content its load gives
    size_t erase, erased;         // then the content's bytes taken out (none: erased 0)
    std::string appended;
    bool tailOnly;                // the write is the content from the change on
  } cases[] = {
      {"a line appended", "QuickList\n1         one\n", "QuickList\n1         one\n", 0, 0, "2         two\n", true},
      {"a line taken out, one appended", "h\none\ntwo\nthree\n", "h\none\ntwo\nthree\n", 6, 4, "four\n", true},
      {"the last line taken out", "h\none\ntwo\n", "h\none\ntwo\n", 6, 4, "", true},
      {"CR LF in the file", "h\r\none\r\n", "h\none\n", 0, 0, "two\n", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeBytes(path("s.txt"), c.stored);
    KLVFile f;
    ASSERT_EQ(f.open("s.txt", KLVFile::openReadWrite), RC_OK);
    ASSERT_EQ(f.load("", 1), RC_OK);
    ASSERT_EQ(f.content.std(), c.loaded);
    std::string& text = f.content.std();
    const size_t from = c.erased ? c.erase : text.size();
    text.erase(from, c.erased);
    text += c.appended;
    const std::string expected = text;
    f.saveTextMode = 0;
    // Room for the changed end only.
    KLVFileTesting::failWritesAfter(static_cast<long long>(expected.size() - from));
    const int rc = f.saveFrom(from);
    KLVFileTesting::failWritesAfter(-1);
    if (c.tailOnly) {
      EXPECT_EQ(rc, RC_OK);
    } else {
      EXPECT_NE(rc, RC_OK) << "the whole content is more than the room";
      ASSERT_EQ(f.saveFrom(from), RC_OK);
    }
    f.close();
    EXPECT_EQ(readBytes(path("s.txt")), expected);
  }
}

// Wherever the first CR stands (none, at the start, late, last), every line end
// becomes one LF and every other byte stays.
TEST_F(FileTest, LoadInTextModeTurnsLineEndsFromTheFirstCR) {
  const struct {
    std::string bytes, text;
  } cases[] = {
      {"one\ntwo\nthree\n", "one\ntwo\nthree\n"},
      {"\r\none\ntwo", "\none\ntwo"},
      {"one\ntwo\nthree\r\nfour\rfive\n", "one\ntwo\nthree\nfour\nfive\n"},
      {"one\ntwo\r", "one\ntwo\n"},
      {"one\n\r\r\n", "one\n\n\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    writeBytes(path("t.txt"), c.bytes);
    KLVFile f;
    ASSERT_EQ(f.load("t.txt", 1), RC_OK);
    EXPECT_EQ(f.content.std(), c.text);
  }
}

TEST_F(FileTest, LoadInTextModeTurnsLineEndsIntoLineFeeds) {
  writeBytes(path("t.txt"), std::string("a\r\nb\rc\n\0d", 9));
  KLVFile f;
  EXPECT_EQ(f.load("t.txt", 1), RC_OK);
  EXPECT_EQ(f.content.std(), std::string("a\nb\nc\n\0d", 8)) << "a zero byte does not cut the text";
  EXPECT_EQ(f.isOpen, 0) << "a file opened by load is closed again";
  EXPECT_EQ(f.load("t.txt", 0), RC_OK);
  EXPECT_EQ(f.content.std(), std::string("a\r\nb\rc\n\0d", 9));
  EXPECT_EQ(f.load("missing.txt", 1), RC_OPEN_FAILED);
}

TEST_F(FileTest, SaveInTextModeWritesCrLfAndCutsALongerFile) {
  writeBytes(path("s.txt"), "an older and much longer text");
  KLVFile f;
  f.content = "a\nb";
  EXPECT_EQ(f.save("s.txt"), RC_OK) << "a closed object writes the content it held";
  EXPECT_EQ(readBytes(path("s.txt")), "a\r\nb");
  EXPECT_EQ(f.save("s.txt"), RC_OK);
  EXPECT_EQ(readBytes(path("s.txt")), "a\r\nb") << "a second save writes the same bytes";
  f.saveTextMode = 0;
  f.content = "x\ny";
  EXPECT_EQ(f.save("new.txt"), RC_OK);
  EXPECT_EQ(readBytes(path("new.txt")), "x\ny");
}

// A write that fails part-way (a full disk) keeps the file's length: no tail
// of zero bytes. The user is told once, with the cause, until a write succeeds;
// a file that could not be opened names the open's cause.
TEST_F(FileTest, FailedWritesKeepTheLengthAndAreReportedOnceWithTheirCause) {
  writeBytes(path("s.txt"), "0123456789");
  ITesting::clearShownMessages();
  KLVFile f;
  f.saveTextMode = 0;
  f.content = "abcdefghijklmnopqrst";
  KLVFileTesting::failWritesAfter(5);
  EXPECT_EQ(f.save(path("s.txt")), RC_WRITE_FAILED);
  EXPECT_EQ(f.save(path("s.txt")), RC_WRITE_FAILED);
  KLVFileTesting::failWritesAfter(-1);
  EXPECT_EQ(readBytes(path("s.txt")), "abcde56789");
  ASSERT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_EQ(ITesting::shownMessages()[0].text.std(),
            "Unable to write to the file '" + path("s.txt") + "': No space left on device.  The changes were not saved.");

  EXPECT_EQ(f.save(path("s.txt")), RC_OK);
  std::filesystem::create_directories(path("ro"));
  std::filesystem::permissions(path("ro"), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  if (::access(path("ro").c_str(), W_OK) != 0) {   // root writes anywhere
    ITesting::clearShownMessages();
    KLVFile g;
    g.content = "x";
    EXPECT_EQ(g.save(path("ro/new.txt")), RC_OPEN_FAILED2);
    EXPECT_EQ(g.writeBlock(0, 1, "x"), RC_WRITE_FAILED);
    ASSERT_EQ(ITesting::shownMessages().size(), 1u);
    EXPECT_NE(ITesting::shownMessages()[0].text.std().find("Permission denied"), std::string::npos);
  }
  std::filesystem::permissions(path("ro"), std::filesystem::perms::owner_all);
}

TEST_F(FileTest, CopyFileIntoADirectoryKeepsTheDatesAndEqualsTheSource) {
  std::filesystem::create_directories(path("DATA"));
  std::filesystem::create_directories(path("BACKUP"));
  writeBytes(path("DATA/ITEM.DB"), "source bytes");
  writeBytes(path("BACKUP/ITEM.DB"), "an older, longer file in the way");
  struct timespec times[2] = {{1000000000, 0}, {1200000000, 0}};

  for (const char* destination : {"BACKUP\\", "BACKUP/"}) {
    SCOPED_TRACE(destination);
    ASSERT_EQ(::utimensat(AT_FDCWD, path("DATA/ITEM.DB").c_str(), times, 0), 0);
    KLVFile f;
    ASSERT_EQ(f.open("DATA\\ITEM.DB", KLVFile::openSharedReadWrite), RC_OK);
    EXPECT_EQ(f.copyFile(destination), 1);
    f.close();
    struct stat st;   // before reading it, which moves its access time
    ASSERT_EQ(::stat(path("BACKUP/ITEM.DB").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtim.tv_sec, 1200000000);
    EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
    EXPECT_EQ(readBytes(path("BACKUP/ITEM.DB")), "source bytes");
    writeBytes(path("BACKUP/ITEM.DB"), "longer than the source file");
  }

  KLVFile closed;
  EXPECT_EQ(closed.copyFile("BACKUP/other.db"), 0) << "the source must be open";
  KLVFile f;
  ASSERT_EQ(f.open("DATA/ITEM.DB", KLVFile::openRead), RC_OK);
  EXPECT_EQ(f.copyFile("no-such-dir/x.db"), 0);
  f.close();
}

TEST(FileName, NamePartsAndReplacing) {
  struct Case {
    const char *name, *part, *replaced;
  };
  const Case cases[] = {
      {"C:\\DATA\\OLD.DBI", "OLD.DBI", "C:\\DATA\\NEW.DBI"},
      {"OLD.DBI", "OLD.DBI", "NEW.DBI"},
      {"/home/u/data/old.dbi", "old.dbi", "/home/u/data/NEW.DBI"},
      {"A:OLD", "OLD", "A:NEW.DBI"},
      {"dir/", "", "dir/NEW.DBI"},
  };
  for (const Case& c : cases) {
    KLVFileName n(c.name);
    EXPECT_EQ(n.fileNamePart().std(), c.part) << c.name;
    EXPECT_EQ(n.replaceFileName("NEW.DBI"), 0);
    EXPECT_EQ(n.std(), c.replaced);
  }
  KLVFileName n("dir\\x.dat");
  n.replaceFileName(nullptr);
  EXPECT_EQ(n.std(), "dir\\");
}

TEST_F(FileTest, FileNameExistsEraseCopyRename) {
  ITesting::clearShownMessages();
  writeBytes(path("a.dat"), "A");
  KLVFileName a("a.dat");
  EXPECT_EQ(a.doesFileExist(), 1);
  EXPECT_EQ(KLVFileName().doesFileExist(), 0);
  EXPECT_EQ(KLVFileName("b.dat").doesFileExist(), 0);

  EXPECT_EQ(a.copyFile("b.dat"), RC_OK);
  EXPECT_EQ(readBytes(path("b.dat")), "A");
  EXPECT_EQ(a.copyFile("no-dir/b.dat"), RC_FAILED);

  EXPECT_EQ(a.renameFile("b.dat"), RC_FAILED) << "an existing file is not replaced";
  EXPECT_EQ(a.std(), "a.dat");
  EXPECT_EQ(a.renameFile("c.dat"), RC_OK);
  EXPECT_EQ(a.std(), "c.dat");
  EXPECT_EQ(readBytes(path("c.dat")), "A");
  EXPECT_FALSE(std::filesystem::exists(path("a.dat")));

  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text.std(), "Can't copy 'a.dat' to 'no-dir/b.dat'.");
  EXPECT_EQ(shown[1].text.std(), "Can't rename 'a.dat' to 'b.dat'.");
  EXPECT_EQ(shown[1].style & IMessageBox::iconMask, IMessageBox::errorIcon.asUnsignedLong());

  EXPECT_EQ(a.eraseFile(), RC_OK);
  EXPECT_EQ(a.eraseFile(), RC_FAILED);
  EXPECT_EQ(KLVFileName::eraseFile(""), RC_FAILED);
  EXPECT_EQ(KLVFileName::eraseFile("b.dat"), RC_OK);
}

TEST_F(FileTest, LongNamesInMessagesAreCutWithoutSplittingACharacter) {
  ITesting::clearShownMessages();
  std::string longName;
  for (int i = 0; i < 200; ++i) longName += "\xC3\xA9";   // "é", two bytes each
  KLVFileName n(longName.c_str());
  EXPECT_EQ(n.renameFile((longName + "x").c_str()), RC_FAILED);
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  const std::string& text = shown[0].text.std();
  EXPECT_LE(text.size(), 255u);
  EXPECT_EQ(text.substr(0, 15), "Can't rename '\xC3");
  EXPECT_EQ(text.substr(text.size() - 2), "'.");
  // Both names are shortened to whole characters.
  size_t to = text.find("' to '");
  ASSERT_NE(to, std::string::npos);
  std::string first = text.substr(14, to - 14), second = text.substr(to + 6, text.size() - 2 - (to + 6));
  for (const std::string& part : {first, second}) {
    EXPECT_GT(part.size(), 100u);
    EXPECT_EQ(part.size() % 2, 0u);
    EXPECT_EQ(part, longName.substr(0, part.size()));
  }
}

TEST_F(FileTest, UniqueNamesSkipTakenFilesAndKeepTheDirectory) {
  std::filesystem::create_directory(path("data"));
  struct Case {
    const char* name;
    std::vector<std::string> existing;   // files in data/
    int addExtension;
    const char* expected;
  };
  const Case cases[] = {
      {"data/My Client List", {}, 0, "data/MyClient"},
      {"data/My Client List", {}, 1, "data/MyClient.dbi"},
      {"data/My Client List", {"MyClient.dbi"}, 0, "data/MyClie1"},
      {"data/My Client List", {"MyClient.dbi", "MyClie1.dbi", "MyClie2.dbi"}, 1, "data/MyClie3.dbi"},
      {"data/Notes", {"Notes.txt"}, 0, "data/Notes"},   // only the extension asked for counts
      {"data/ab", {"ab.dbi"}, 0, "data/ab1"},
  };
  for (const Case& c : cases) {
    for (const std::string& f : c.existing) writeBytes(path("data/" + f), "x");
    KLVFileName name(c.name);
    EXPECT_EQ(name.makeUniqueName(".dbi", c.addExtension), RC_OK) << c.name;
    EXPECT_EQ(std::string(name.c_str()), c.expected) << c.name;
    for (const std::string& f : c.existing) std::filesystem::remove(path("data/" + f));
  }
  // A file in the current directory does not take a name of data/.
  writeBytes(path("Index.dbi"), "x");
  KLVFileName inData("data/Index");
  ASSERT_EQ(inData.makeUniqueName(".dbi", 0), RC_OK);
  EXPECT_EQ(std::string(inData.c_str()), "data/Index");
}

TEST_F(FileTest, UniqueNamesAskTheCallerAndFailWhenAllNumbersAreTaken) {
  KLVFileName name("Clients");
  ASSERT_EQ(name.makeUniqueName(".dbi", 0, [](const KLVString& n) { return n == KLVString("Clients"); }), RC_OK);
  EXPECT_EQ(std::string(name.c_str()), "Client1");

  writeBytes(path("Client.dbi"), "x");
  for (int n = 1; n <= 99; ++n) writeBytes(path("Client" + std::to_string(n) + ".dbi"), "x");
  KLVFileName full("Client");
  EXPECT_EQ(full.makeUniqueName(".dbi", 1), RC_FAILED);
  EXPECT_EQ(std::string(full.c_str()), "Client");
}
