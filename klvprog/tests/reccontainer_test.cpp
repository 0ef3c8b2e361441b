// Record containers over a fake search of numbered records that can be made
// slow: dynamic blocks, trimming, background requests, cancellation.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "iapp.h"
#include "iframe.h"
#include "ithread.h"
#include "klvrec.h"
#include "klvreccontainer.h"
#include "testing.h"

namespace {

// Records 1 to count in order; each fetch takes delayMs on the fetching thread.
struct FakeSource {
  unsigned long count = 0;
  int delayMs = 0;
  std::atomic<int> fetches{0};
  std::atomic<int> mainThreadFetches{0};
};

class FakeRec : public KLVRec {
public:
  FakeRec(FakeSource* source, unsigned long number) : source_(source) { recNum = number; }
  KLVRec* newEmptyRec() override { return new FakeRec(source_, 0); }
  KLVRec* newRec(int cmd, unsigned long number, KLVRec* current, unsigned int options, KLVSearch*,
                 unsigned long) override {
    ++source_->fetches;
    if (IThread::isMainThread()) ++source_->mainThreadFetches;
    if (source_->delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(source_->delayMs));
    unsigned long at = current ? current->recNum : 0, found = 0;
    switch (cmd) {
      case LOAD_FIRST: found = source_->count ? 1 : 0; break;
      case LOAD_LAST: found = source_->count; break;
      case LOAD_NEXT: found = at < source_->count ? at + 1 : 0; break;
      case LOAD_PREVIOUS: found = at > 1 ? at - 1 : 0; break;
      case LOAD_AROUND_RECNUM: found = number >= 1 && number <= source_->count ? number : 0; break;
    }
    // The record passed in is released when another is returned, and with
    // 0x2000000 also when none is.
    if (current && (found || (options & 0x2000000))) delete current;
    return found ? new FakeRec(source_, found) : nullptr;
  }
  int load(unsigned long) override { return 0; }
  int save() override { return 0; }
  unsigned long numRecs() override { return source_->count; }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new FakeRec(source_, 0); }

private:
  FakeSource* source_;
};

// Counts insertions off the main thread; can refuse every record.
class TestContainer : public KLVRecContainer {
public:
  using KLVRecContainer::KLVRecContainer;
  // The loader calls this class's insertions: it ends before this part goes.
  ~TestContainer() override { destroy(); }
  KLVCnrObj* addRecord(KLVRec* rec, int atFront) override {
    if (!IThread::isMainThread()) ++offMainInsertions;
    if (refuseAll) return nullptr;
    return KLVRecContainer::addRecord(rec, atFront);
  }
  std::atomic<int> offMainInsertions{0};
  bool refuseAll = false;
};

class RecContainerTest : public ::testing::Test {
protected:
  void SetUp() override {
    ITesting::clearShownMessages();
    frame = std::make_unique<IFrameWindow>(1, nullptr, nullptr, IRectangle(0, 0, 300, 300), IFrameWindow::defaultStyle(),
                                           "Records");
    title = std::make_unique<IFrameWindow>(2, nullptr, nullptr, IRectangle(0, 0, 100, 100),
                                           IFrameWindow::defaultStyle(), "Items");
    make(KLVCNR_DYNAMIC_LOAD | KLVCNR_BACKGROUND);
  }
  void make(unsigned long flags) {
    cnr = new TestContainer(10, frame.get(), IRectangle(0, 0, 280, 280), flags);
    cnr->prototype = &proto;
    cnr->objectFactory = [](KLVRec* rec) { return new KLVCnrObj(rec->recNum); };
    cnr->titleWindow = title.get();
  }
  void TearDown() override {
    delete cnr;
    cnr = nullptr;
  }
  bool waitIdle(unsigned long ms = 20000) {
    return ITesting::waitUntil([&] { return !cnr->isLoading(); }, ms);
  }
  unsigned long recAt(unsigned long pos) { return static_cast<KLVCnrObj*>(cnr->objectAt(pos))->recNum; }
  unsigned long last() { return recAt(cnr->objectCount() - 1); }

  FakeSource source;
  FakeRec proto{&source, 0};
  std::unique_ptr<IFrameWindow> frame, title;
  TestContainer* cnr = nullptr;
};

TEST_F(RecContainerTest, BigSearchLoadsInBlocksOnTheLoaderAndKeepsAtMostTheMaximum) {
  source.count = 100000;
  source.delayMs = 1;
  cnr->backgroundLoadItems(LOAD_FIRST, 0, 0, nullptr);
  // The title says so while the loader runs, and is given back afterwards.
  EXPECT_TRUE(ITesting::waitUntil([&] { return std::string(title->text().c_str()) == "Items  Loading...."; }, 5000));
  ASSERT_TRUE(waitIdle());
  EXPECT_TRUE(ITesting::waitUntil([&] { return std::string(title->text().c_str()) == "Items"; }, 5000));
  ASSERT_EQ(cnr->objectCount(), 100u);
  EXPECT_EQ(recAt(0), 1u);
  EXPECT_EQ(last(), 100u);
  EXPECT_EQ(source.mainThreadFetches, 0);   // records were fetched on the loader
  EXPECT_EQ(cnr->offMainInsertions, 0);     // and every insertion ran on the main thread

  source.delayMs = 0;
  for (int i = 0; i < 50; ++i) {
    cnr->reportDelta(IContainer::nearBottom);
    ASSERT_TRUE(waitIdle());
  }
  EXPECT_EQ(cnr->objectCount(), 1000u);
  EXPECT_EQ(recAt(0), 101u);
  EXPECT_EQ(last(), 1100u);

  cnr->reportDelta(IContainer::nearTop);
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(cnr->objectCount(), 1000u);
  EXPECT_EQ(recAt(0), 81u);
  EXPECT_EQ(last(), 1080u);

  // The first block is already there: nothing changes without force.
  cnr->loadItems(LOAD_FIRST, 0, 0);
  cnr->loadItems(LOAD_FIRST, 0, 0);
  EXPECT_EQ(recAt(0), 1u);
  int before = source.fetches;
  EXPECT_EQ(cnr->loadItems(LOAD_FIRST, 0, 0), 1);
  EXPECT_EQ(source.fetches, before + 1);
  EXPECT_EQ(cnr->objectCount(), 100u);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

TEST_F(RecContainerTest, AroundARecordAndLastBlock) {
  source.count = 100000;
  cnr->loadItems(LOAD_AROUND_RECNUM, 50000, 0);
  ASSERT_EQ(cnr->objectCount(), 100u);
  EXPECT_EQ(recAt(0), 49951u);
  EXPECT_EQ(recAt(49), 50000u);
  EXPECT_EQ(last(), 50050u);

  cnr->loadItems(LOAD_LAST, 0, 0);
  ASSERT_EQ(cnr->objectCount(), 100u);
  EXPECT_EQ(recAt(0), 99901u);
  EXPECT_EQ(last(), 100000u);
  // The posted cursor move reaches the last object.
  EXPECT_TRUE(ITesting::waitUntil([&] { return cnr->isSelected(cnr->objectAt(99)); }, 5000));
}

TEST_F(RecContainerTest, OfTwoQuickRequestsOnlyTheLaterSurvives) {
  source.count = 100000;
  source.delayMs = 2;
  cnr->backgroundLoadItems(LOAD_FIRST, 0, 0, nullptr);
  cnr->backgroundLoadItems(LOAD_AROUND_RECNUM, 70000, 0, nullptr);
  ASSERT_TRUE(waitIdle());
  ASSERT_EQ(cnr->objectCount(), 100u);
  EXPECT_EQ(recAt(0), 69951u);
  EXPECT_EQ(last(), 70050u);
  EXPECT_EQ(cnr->getObjectGivenRecNum(1), nullptr);
}

TEST_F(RecContainerTest, ClosingTheWindowStopsAndJoinsTheLoader) {
  source.count = 100000;
  source.delayMs = 5;
  cnr->setDynamicLoading(0xFFFFFFFF, 0, 0, 0);   // load everything: the loader would run for minutes
  cnr->backgroundLoadItems(LOAD_FIRST, 0, 0, nullptr);
  ASSERT_TRUE(ITesting::waitUntil([&] { return cnr->objectCount() >= 3; }, 5000));
  delete cnr;
  cnr = nullptr;
  int after = source.fetches;
  ITesting::processEventsFor(50);
  EXPECT_EQ(source.fetches, after);   // the loader has ended
}

// The loader has taken a request for the next block and waits for the main
// thread to say where the rows end when the window closes: it ends quietly,
// with no assertion (which would end the whole program from the loader).
TEST_F(RecContainerTest, ClosingTheWindowAsTheLoaderStartsEndsItQuietly) {
  source.count = 1000;
  ASSERT_EQ(cnr->loadItems(LOAD_FIRST, 0, 0), 0);
  ASSERT_EQ(cnr->objectCount(), 100u);
  cnr->titleWindow = nullptr;
  int before = source.fetches;
  cnr->backgroundLoadItems(LOAD_NEXT, 0, 0, nullptr);
  // Not dispatching: the loader blocks in its first question to the window.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  delete cnr;
  cnr = nullptr;
  EXPECT_EQ(source.fetches, before);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

TEST_F(RecContainerTest, AroundARecordThatIsGoneStartsAtTheFirst) {
  source.count = 300;
  cnr->loadItems(LOAD_AROUND_RECNUM, 150, 0);
  source.count = 120;   // another user deleted the rest, 150 among them
  cnr->loadItems(LOAD_AROUND_RECNUM, 150, 0);
  ASSERT_EQ(cnr->objectCount(), 100u);
  EXPECT_EQ(recAt(0), 1u);
  EXPECT_EQ(last(), 100u);
  source.count = 0;
  cnr->loadItems(LOAD_AROUND_RECNUM, 150, 0);
  EXPECT_EQ(cnr->objectCount(), 0u);
  EXPECT_TRUE(ITesting::shownMessages().empty());
}

TEST_F(RecContainerTest, EmptySearchAndRefusedRecords) {
  source.count = 0;
  EXPECT_EQ(cnr->loadItems(LOAD_FIRST, 0, 0), 1);
  EXPECT_EQ(cnr->objectCount(), 0u);
  EXPECT_TRUE(ITesting::shownMessages().empty());

  source.count = 5;
  cnr->refuseAll = true;
  cnr->backgroundLoadItems(LOAD_FIRST, 0, 0, nullptr);
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(cnr->objectCount(), 0u);
  ASSERT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_EQ(std::string(ITesting::shownMessages()[0].text.c_str()),
            "No records matching current search criteria were found.");
}

TEST_F(RecContainerTest, WholeLoadAndObjectLookups) {
  delete cnr;
  make(0);
  source.count = 30;
  EXPECT_EQ(cnr->loadItems(LOAD_FIRST, 0, 0), 0);
  EXPECT_EQ(cnr->objectCount(), 30u);
  unsigned long offset = 0;
  ASSERT_NE(cnr->getObjectAndOffsetGivenRecNum(7, offset), nullptr);
  EXPECT_EQ(offset, 7u);
  EXPECT_EQ(cnr->getObjectAndOffsetGivenRecNum(99, offset), nullptr);
  EXPECT_EQ(offset, 30u);
  cnr->deleteRangeOfObjects(0, 0xFFFFFFFF);
  cnr->deleteRangeOfObjects(5, 4);
  EXPECT_EQ(cnr->objectCount(), 30u);
  cnr->deleteRangeOfObjects(0, 9);
  EXPECT_EQ(cnr->objectCount(), 20u);
  EXPECT_EQ(recAt(0), 11u);
  ICnrObj* obj = nullptr;
  EXPECT_EQ(cnr->getFirstSelected(obj), RC_FAILED);
}

}  // namespace
