// KLVWriteBatch: a save's writes held back until they are made, and a held
// batch keeping the writes of the saves nested in it from save to save.
#include <string>
#include <vector>
#include "file_fixtures.h"
#include "klvwritebatch.h"

using filetest::readBytes;
using filetest::writeBytes;

namespace {

class WriteBatchTest : public filetest::ScratchDir {
protected:
  void SetUp() override {
    ScratchDir::SetUp();
    writeBytes(path("data"), std::string(32, '.'));
    ASSERT_EQ(file.open(path("data").c_str(), KLVFile::openReadWrite), RC_OK);
  }
  void TearDown() override {
    file.close();
    ScratchDir::TearDown();
  }
  // What the thread reads of the file (through any batch capturing).
  std::string seen(unsigned long at = 0, unsigned long size = 32) {
    std::string got(size, '\0');
    EXPECT_EQ(file.readBlock(at, size, got.data()), RC_OK);
    return got;
  }
  int write(unsigned long at, const std::string& bytes) { return file.writeBlock(at, bytes.size(), bytes.data()); }
  // Every change of the batch made in its file, in order.
  static void makeAll(KLVWriteBatch& batch) {
    batch.stop();
    for (size_t i = 0; i < batch.changes().size(); ++i) ASSERT_EQ(batch.apply(i), RC_OK);
  }
  std::string onDisk() { return readBytes(path("data")); }
  // batch held; a write that would overtake its changes has them all made
  // first, counted in made.
  static void holdMakingAll(KLVWriteBatch& batch, int& made) {
    batch.hold([&batch, &made] {
      ++made;
      makeAll(batch);
    });
  }

  KLVFile file;
};

TEST_F(WriteBatchTest, APlainBatchHoldsItsWritesBackUntilTheyAreMade) {
  {
    KLVWriteBatch batch;
    ASSERT_TRUE(batch.owns());
    EXPECT_FALSE(batch.held());
    ASSERT_EQ(write(4, "abcd"), RC_OK);
    ASSERT_EQ(write(6, "XY"), RC_OK);
    // The thread sees its own writes; the file has none of them yet.
    EXPECT_EQ(seen(0, 10), "....abXY..");
    EXPECT_EQ(onDisk(), std::string(32, '.'));
    ASSERT_EQ(batch.changes().size(), 2u);
    EXPECT_TRUE(batch.touches(&file));
    makeAll(batch);
  }
  EXPECT_EQ(onDisk().substr(0, 10), "....abXY..");
  // A batch that ends without its changes made writes nothing.
  {
    KLVWriteBatch dropped;
    ASSERT_EQ(write(0, "zz"), RC_OK);
  }
  EXPECT_EQ(onDisk().substr(0, 2), "..");
}

// The saves nested in a held batch: one that ends without keep() takes its
// writes back out, also where it wrote over bytes an earlier save kept (a
// block rewritten in place) or lengthened the file's last change; one that
// keeps them leaves them for the holder.
TEST_F(WriteBatchTest, AHeldBatchTakesBackTheWritesOfASaveThatDoesNotKeepThem) {
  struct Case {
    const char* name;
    unsigned long at;
    std::string bytes;
    bool keep;
    std::string afterwards;   // what the thread then reads of bytes 0-15
  };
  const Case cases[] = {
      {"rewrite kept", 0, "BBBB", true, "BBBB............"},
      {"rewrite dropped", 0, "BBBB", false, "AAAA............"},
      {"append kept", 4, "CC", true, "AAAACC.........."},
      {"append dropped", 4, "CC", false, "AAAA............"},
      {"elsewhere kept", 10, "DD", true, "AAAA......DD...."},
      {"elsewhere dropped", 10, "DD", false, "AAAA............"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeBytes(path("data"), std::string(32, '.'));
    file.close();
    ASSERT_EQ(file.open(path("data").c_str(), KLVFile::openReadWrite), RC_OK);
    int madeEarly = 0;
    KLVWriteBatch held;
    holdMakingAll(held, madeEarly);
    ASSERT_TRUE(held.held());
    EXPECT_FALSE(held.takesWrites());
    {
      KLVWriteBatch first;
      EXPECT_FALSE(first.owns());
      ASSERT_EQ(write(0, "AAAA"), RC_OK);
      first.keep();
    }
    {
      KLVWriteBatch second;
      EXPECT_TRUE(held.takesWrites());
      ASSERT_EQ(write(c.at, c.bytes), RC_OK);
      EXPECT_EQ(seen(c.at, c.bytes.size()), c.bytes);
      if (c.keep) second.keep();
    }
    EXPECT_EQ(seen(0, 16), c.afterwards);
    EXPECT_EQ(onDisk(), std::string(32, '.'));
    EXPECT_EQ(madeEarly, 0);
    makeAll(held);
    EXPECT_EQ(onDisk().substr(0, 16), c.afterwards);
  }
}

// A write of a file the held batch touches, made outside any save nested in
// it, has the holder make the held changes first, so that it lands after them.
TEST_F(WriteBatchTest, AWriteOutsideTheNestedSavesHasTheHeldChangesMadeFirst) {
  KLVFile other;
  writeBytes(path("other"), std::string(8, '-'));
  ASSERT_EQ(other.open(path("other").c_str(), KLVFile::openReadWrite), RC_OK);
  int madeEarly = 0;
  KLVWriteBatch held;
  holdMakingAll(held, madeEarly);
  {
    KLVWriteBatch save;
    ASSERT_EQ(write(0, "EEEE"), RC_OK);
    save.keep();
  }
  // A file the batch does not touch is written at once, the held changes left.
  ASSERT_EQ(other.writeBlock(0, 2, "oo"), RC_OK);
  EXPECT_EQ(madeEarly, 0);
  EXPECT_EQ(readBytes(path("other")), "oo------");
  ASSERT_EQ(write(2, "ff"), RC_OK);
  EXPECT_EQ(madeEarly, 1);
  EXPECT_EQ(onDisk().substr(0, 6), "EEff..");
  other.close();
}

}  // namespace
