// A record or body file's own writes and the reads its pages keep alone (two
// records loaded at random, far apart): a write that meets one puts its bytes
// there, one beside both or between them leaves them as they were, and a
// failed write that meets one gives it up, so that it is read from the file.
#include <string>
#include "file_fixtures.h"
#include "testing.h"

using filetest::writeBytes;

namespace {

class KeptWrites : public filetest::ScratchDir {};

// The far read crosses the end of a page (4096 bytes): a write of either page
// alone meets it.
constexpr unsigned long kAt = 10000, kSize = 100, kFar = 8 * 4096 - 20, kFarSize = 50;

struct WriteCase {
  const char* what;
  unsigned long position, length;
};

const WriteCase kWrites[] = {
    {"ends where the read starts", kAt - 50, 50},
    {"starts where the read ends", kAt + kSize, 30},
    {"between the two reads", 20000, 100},
    {"far before", 5000, 10},
    {"far after both", kFar + 5000, 10},
    {"over the read's start", kAt - 10, 30},
    {"within", kAt + 40, 20},
    {"over the read's end", kAt + kSize - 10, 40},
    {"the read's first byte", kAt, 1},
    {"the read's last byte", kAt + kSize - 1, 1},
    {"the read exactly", kAt, kSize},
    {"round the whole read", kAt - 500, 1000},
    {"the far read's last byte", kFar + kFarSize - 1, 1},
    {"the far read's first page alone", kFar + 5, 10},
    {"the far read's second page alone", 8 * 4096, 5},
    {"ends where the far read starts", kFar - 8, 8},
};

bool meets(const WriteCase& c, unsigned long at, unsigned long size) {
  return c.position < at + size && c.position + c.length > at;
}

}  // namespace

TEST_F(KeptWrites, AWriteFindsTheReadsKeptAloneItMeetsAndLeavesTheOthers) {
  // Both kept reads are read again after the write of c's bytes of 'w' or its
  // failure, the file's bytes changed to 'A' behind the writer's back as no
  // user's write changes them: a read still kept shows the bytes before, one
  // given up the file's. The failures come first: the last write succeeds, so
  // that the next failure is reported again.
  const std::string before(40000, 'r'), behind(40000, 'A');
  for (bool ok : {false, true}) {
    for (const WriteCase& c : kWrites) {
      SCOPED_TRACE(std::string(c.what) + (ok ? "" : ", failed"));
      writeBytes(path("p.dat"), before);
      KLVFile f;
      f.keepPages(nullptr, 1);
      ASSERT_EQ(f.open("p.dat", KLVFile::openReadWrite), RC_OK);
      auto read = [&](unsigned long at, unsigned long size) {
        std::string got(size, '\0');
        EXPECT_EQ(f.readBlock(at, size, got.data()), RC_OK);
        return got;
      };
      ASSERT_EQ(read(kAt, kSize), before.substr(kAt, kSize));
      ASSERT_EQ(read(kFar, kFarSize), before.substr(kFar, kFarSize));

      const std::string written(c.length, 'w');
      if (!ok) KLVFileTesting::failWritesAfter(0);
      EXPECT_EQ(f.writeBlock(c.position, c.length, written.data()), ok ? RC_OK : RC_WRITE_FAILED);
      KLVFileTesting::failWritesAfter(-1);
      std::string model = before;
      if (ok) model.replace(c.position, c.length, written);
      writeBytes(path("p.dat"), behind);

      const long reads = KLVFileTesting::readsSoFar();
      const std::string near = read(kAt, kSize), far = read(kFar, kFarSize);
      const bool lostNear = !ok && meets(c, kAt, kSize), lostFar = !ok && meets(c, kFar, kFarSize);
      EXPECT_EQ(near, lostNear ? behind.substr(kAt, kSize) : model.substr(kAt, kSize));
      EXPECT_EQ(far, lostFar ? behind.substr(kFar, kFarSize) : model.substr(kFar, kFarSize));
      EXPECT_EQ(KLVFileTesting::readsSoFar() - reads, long(lostNear) + long(lostFar))
          << "only a read given up comes from the file";
      f.close();
    }
  }
  ITesting::clearShownMessages();
}
