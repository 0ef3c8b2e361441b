// The item combo box: the quick list at once, the background load, and the
// races between the loader and values set meanwhile, with the loader held at
// each item by a gate so that every interleaving is forced, not hoped for.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>
#include "iapp.h"
#include "itemview_fixture.h"

namespace {

using namespace itemviewtest;

// Holds the loader before each item's line until the test lets it go on (or
// the load is asked to stop).
class LoaderGate {
public:
  void install(KLVItemComboBox* combo) {
    box = combo;
    KLVItemComboBox::loaderStepHook = [this](unsigned long) {
      std::unique_lock<std::mutex> lock(m);
      ++reached;
      cv.notify_all();
      // A stop request does not notify: look again now and then.
      while (!(allowed > 0 || open || box->loader.stopRequested)) cv.wait_for(lock, std::chrono::milliseconds(5));
      if (allowed > 0) --allowed;
    };
  }
  void openFully() {
    std::lock_guard<std::mutex> lock(m);
    open = true;
    cv.notify_all();
  }
  int reachedCount() {
    std::lock_guard<std::mutex> lock(m);
    return reached;
  }
  ~LoaderGate() { KLVItemComboBox::loaderStepHook = nullptr; }

  KLVItemComboBox* box = nullptr;
  std::mutex m;
  std::condition_variable cv;
  int allowed = 0;
  int reached = 0;
  bool open = false;
};

class ItemComboBox : public ItemViewTest {
protected:
  void SetUp() override {
    ItemViewTest::SetUp();
    // The title first: it is what the type's lines show.
    bookType = itemstest::DefineType(dir, "Book", {{FIELD_TYPE_STRING, "Title"}, {FIELD_TYPE_INT, "Pages"}});
    KLVItemDef* books = dir.def(bookType);
    for (int i = 12; i >= 1; --i) {
      KLVItem* book = books->getItem(::newItem, nullptr, nullptr, 0, 0);
      KLVString title(("Book " + std::string(i < 10 ? "0" : "") + std::to_string(i)).c_str());
      ASSERT_EQ(book->setField(1, title), RC_OK);
      ASSERT_EQ(book->save(), RC_OK);
      recNums.push_back(book->recNum);
      texts.push_back(book->dataString(nullptr, 1).std());
      delete book;
    }
    sorted = texts;
    std::sort(sorted.begin(), sorted.end(),
              [](const std::string& a, const std::string& b) { return IText::compareNoCase(a, b) < 0; });
  }

  KLVItemComboBox* make(unsigned long buttonId = 42) {
    auto* combo = new KLVItemComboBox(nullptr, 41, buttonId, bookType, &frame, &frame,
                                      IRectangle(IPoint(20, 20), ISize(250, 24)), IComboBox::defaultStyle(), 0,
                                      KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0);
    combo->loadInBackground = 1;
    return combo;
  }
  std::vector<std::string> lines(KLVComboBox* combo) {
    std::vector<std::string> out;
    for (unsigned long i = 0; i < combo->count(); ++i) out.push_back(combo->itemText(i).std());
    return out;
  }
  static bool waitDone(KLVItemComboBox* combo) {
    return ITesting::waitUntil([combo] { return combo->loadDone == 1 && !combo->loader.running; }, 10000);
  }
  static unsigned long selectedHandle(KLVComboBox* combo) {
    unsigned long i = combo->selection();
    return i == IBaseListControl::notFound ? 0 : combo->itemHandle(i);
  }
  static int linesWithHandle(KLVComboBox* combo, unsigned long handle) {
    int n = 0;
    for (unsigned long i = 0; i < combo->count(); ++i) n += combo->itemHandle(i) == handle;
    return n;
  }

  unsigned long bookType = 0;
  std::vector<unsigned long> recNums;   // in the order saved: Book 12 first
  std::vector<std::string> texts;
  std::vector<std::string> sorted;
  IFrameWindow frame{5000, nullptr, nullptr, IRectangle(IPoint(0, 0), ISize(400, 200)), IFrameWindow::defaultStyle(),
                     "Combo"};
};

TEST_F(ItemComboBox, QuickListIsCompleteAtOnceWithoutALoader) {
  AIndexItem* quick = itemstest::MakeIndexRecord(dir, "BOOKQL", bookType, {1}, 1);
  ASSERT_EQ(quick->openIndex(0, 1), RC_OK);
  delete quick;
  LoaderGate gate;
  KLVItemComboBox* combo = make();
  gate.install(combo);
  combo->emptyAllowed = 0;
  ASSERT_EQ(combo->loadItemList(1, 0), 0);
  EXPECT_EQ(combo->loadDone, 1);
  EXPECT_FALSE(combo->loader.isStarted());
  std::vector<std::string> expected = {"<Any Book>"};
  expected.insert(expected.end(), sorted.begin(), sorted.end());
  EXPECT_EQ(lines(combo), expected);
  EXPECT_EQ(combo->itemHandle(0), 0u);
  KLVInt zero(0, 32, 1, 0);
  combo->setGeneralValue(&zero, FIELD_TYPE_RECNUM);
  EXPECT_EQ(combo->selection(), 0u);
  EXPECT_EQ(gate.reachedCount(), 0);
}

TEST_F(ItemComboBox, BackgroundLoadFillsTheListAndShowsLoadingOnTheButton) {
  LoaderGate gate;
  KLVItemComboBox* combo = make();
  gate.install(combo);
  ASSERT_EQ(combo->loadItemList(0, 1), 0);
  EXPECT_EQ(combo->loadDone, 0);
  ASSERT_TRUE(ITesting::waitUntil([&] { return gate.reachedCount() == 1; }, 10000));
  ASSERT_TRUE(ITesting::waitUntil([&] { return combo->addNewButton->text().std() == "Loading..."; }, 10000));
  EXPECT_FALSE(combo->addNewButton->isEnabled());
  gate.openFully();
  ASSERT_TRUE(waitDone(combo));
  EXPECT_EQ(lines(combo), sorted);
  EXPECT_EQ(combo->selection(), 0u);   // selectFirst without a value set meanwhile
  EXPECT_EQ(combo->addNewButton->text().std(), "Add New");
  EXPECT_TRUE(combo->addNewButton->isEnabled());
}

TEST_F(ItemComboBox, ValueSetBeforeTheLoaderReachesItIsListedOnce) {
  LoaderGate gate;
  KLVItemComboBox* combo = make();
  gate.install(combo);
  ASSERT_EQ(combo->loadItemList(1, 1), 0);
  ASSERT_TRUE(ITesting::waitUntil([&] { return gate.reachedCount() == 1; }, 10000));
  // Book 01 was saved last: the loader, walking by record number, reaches it last.
  KLVInt value(static_cast<int32_t>(recNums.back()), 32, 1, 0);
  ASSERT_EQ(combo->setGeneralValue(&value, FIELD_TYPE_RECNUM), 0);
  EXPECT_EQ(selectedHandle(combo), recNums.back());
  EXPECT_EQ(combo->itemText(combo->selection()).std(), texts.back());
  gate.openFully();
  ASSERT_TRUE(waitDone(combo));
  EXPECT_EQ(linesWithHandle(combo, recNums.back()), 1);
  EXPECT_EQ(combo->count(), recNums.size() + 1);
  EXPECT_EQ(combo->itemText(0).std(), "<Any Book>");
  // selectFirst gave way to the value.
  EXPECT_EQ(selectedHandle(combo), recNums.back());
  KLVInt read(0, 32, 1, 0);
  combo->getGeneralValue(&read, FIELD_TYPE_RECNUM);
  EXPECT_EQ(read.value, static_cast<int32_t>(recNums.back()));
  EXPECT_EQ(combo->hasGeneralValueChanged(&value, FIELD_TYPE_RECNUM), 0);
}

TEST_F(ItemComboBox, TextSetDuringTheLoadSelectsItsLineWhenItArrives) {
  LoaderGate gate;
  KLVItemComboBox* combo = make(0);
  gate.install(combo);
  ASSERT_EQ(combo->loadItemList(0, 1), 0);
  ASSERT_TRUE(ITesting::waitUntil([&] { return gate.reachedCount() == 1; }, 10000));
  std::string wanted = texts.back();
  std::string typed = wanted;
  std::transform(typed.begin(), typed.end(), typed.begin(), [](unsigned char c) { return std::toupper(c); });
  KLVString value(typed.c_str());
  ASSERT_EQ(combo->setGeneralValue(&value, FIELD_TYPE_STRING), 0);
  EXPECT_EQ(combo->IComboBox::text().std(), typed);
  gate.openFully();
  ASSERT_TRUE(waitDone(combo));
  ASSERT_NE(combo->selection(), IBaseListControl::notFound);
  EXPECT_EQ(combo->itemText(combo->selection()).std(), wanted);
  EXPECT_EQ(combo->count(), recNums.size());
}

TEST_F(ItemComboBox, SecondLoadRestartsAndClosingWaitsForTheLoader) {
  LoaderGate gate;
  KLVItemComboBox* combo = make();
  gate.install(combo);
  ASSERT_EQ(combo->loadItemList(0, 0), 0);
  ASSERT_TRUE(ITesting::waitUntil([&] { return gate.reachedCount() == 1; }, 10000));
  // The held load is asked to stop and waited for; the new one starts afresh.
  ASSERT_EQ(combo->loadItemList(0, 0), 0);
  EXPECT_EQ(combo->loadDone, 0);
  ASSERT_TRUE(ITesting::waitUntil([&] { return gate.reachedCount() == 2; }, 10000));
  {
    std::lock_guard<std::mutex> lock(gate.m);
    gate.allowed = 3;
    gate.cv.notify_all();
  }
  ASSERT_TRUE(ITesting::waitUntil([&] { return gate.reachedCount() == 5; }, 10000));
  // Closing while held: the destruction stops the loader and waits for its end.
  delete combo;
  EXPECT_LT(gate.reachedCount(), static_cast<int>(recNums.size()) + 1);

  KLVItemComboBox* again = make();
  gate.install(again);
  ASSERT_EQ(again->loadItemList(0, 0), 0);
  ASSERT_TRUE(ITesting::waitUntil([&] { return gate.reachedCount() >= 6; }, 10000));
  ASSERT_EQ(again->loadItemList(0, 0), 0);
  gate.openFully();
  ASSERT_TRUE(waitDone(again));
  EXPECT_EQ(lines(again), sorted);
}

TEST_F(ItemComboBox, ItemTypeZeroListsNoRecords) {
  // A stored item type 0 (a module built without its person type) names no
  // type: neither the list nor a value set on it brings in records.
  for (int background : {0, 1})
    for (int withAny : {0, 1}) {
      SCOPED_TRACE(std::to_string(background) + std::to_string(withAny));
      auto* combo = new KLVItemComboBox(nullptr, 41, 0, 0, &frame, &frame, IRectangle(IPoint(20, 20), ISize(250, 24)),
                                        IComboBox::defaultStyle(), 0, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0);
      combo->loadInBackground = background;
      ASSERT_EQ(combo->loadItemList(withAny, 1), 0);
      ASSERT_TRUE(waitDone(combo));
      EXPECT_EQ(combo->count(), static_cast<unsigned long>(withAny));
      KLVInt book(static_cast<int32_t>(recNums.front()), 32, 1, 0);
      combo->setGeneralValue(&book, FIELD_TYPE_RECNUM);
      EXPECT_EQ(linesWithHandle(combo, recNums.front()), 0);
      delete combo;
    }
}

}  // namespace
