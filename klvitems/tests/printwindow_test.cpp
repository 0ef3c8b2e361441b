// The print window and printing over a view's search, with a report entry of
// the test in place of the reports library.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "itemwindows_fixture.h"
#include "klvitemsearch.h"
#include "klvmodule.h"
#include "klvprintwindow.h"

namespace {

using namespace itemwindowstest;

// What the fake entry saw of one call. Of the search only its recType is kept, with 0 standing for
// a call without a search, so nothing here refers to the search once the call has returned.
struct PrintCall {
  unsigned long reportNum;
  unsigned long searchType;
  unsigned int options;
  KLVRecView* optionsView;
  KLVRecView* parentView;
};
// Outlives the single test, so SetUp empties it; the fake entry adds one element per report call,
// in call order.
std::vector<PrintCall> gCalls;

int FakePrintItemReport(KLVModule*, unsigned long reportNum, KLVPrinter*, KLVItemSearch* search, unsigned int options,
                        KLVRecView* optionsView, KLVRecView* parentView) {
  gCalls.push_back({reportNum, search ? search->recType : 0, options, optionsView, parentView});
  return 0;
}

// Stands in for BindPrintItemReport: it hands out the fake entry without looking at the module, so
// no library has to be loaded.
int FakeBinder(KLVModule&, KLVPrintItemReportEntry& entry) {
  entry = FakePrintItemReport;
  return 0;
}

class PrintWindow : public ItemWindowsTest {
protected:
  void SetUp() override {
    ItemWindowsTest::SetUp();
    gCalls.clear();
    PrintItemReportBinder = FakeBinder;
    printType = defineType("Print Options", {{FIELD_TYPE_STRING, "Name"}});
    printView = defineView({{.type = CONTROL_TYPE_ENTRY_FIELD, .x = 120, .text = "Name:", .fieldNum = 1,
                             .fieldType = FIELD_TYPE_STRING}});
  }
  // The binder is a global, so the real one is put back here; otherwise a later test would still
  // print into gCalls.
  void TearDown() override {
    PrintItemReportBinder = BindPrintItemReport;
    ItemWindowsTest::TearDown();
  }
  unsigned long printType = 0, printView = 0;
};

// The window is opened with the screen bit already set beside 0x10. Printing must clear that bit
// (0x10) and printing to the screen must set it (0x11), while 0x10 passes through both.
TEST_F(PrintWindow, PrinterAndScreenDifferOnlyInBitZero) {
  KLVItem* rec = newItem(printType);
  KLVRecView* parent = nullptr;
  bool seen = false;
  // Queued before ShowPrintWindow because that call runs the window modally; the checks inside run
  // while it is open, and the quit command at their end lets the call return.
  ITesting::queueModalActions({[&](IFrameWindow& frame) {
    seen = true;
    auto* window = dynamic_cast<KLVPrintWindow*>(&frame);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->id(), PRINT_WINDOW_ID);
    EXPECT_EQ(window->title().std().rfind("Print Dialog", 0), 0u);
    // Masking first means that these bits must be set, while further flags may be set as well.
    EXPECT_EQ(window->browseFlags & (0x21271u | KLVBROWSE_PRINT_SET), 0x21271u | KLVBROWSE_PRINT_SET);
    EXPECT_TRUE(ITesting::writePicture(frame, itemviewtest::PicturePath("print-window.png").c_str()));
    ITesting::sendCommand(frame, KLVCMD_PRINT);
    ITesting::sendCommand(frame, KLVCMD_PRINT_TO_SCREEN);
    ASSERT_EQ(gCalls.size(), 2u);
    // Compared here because the window and its current view still exist at this point.
    EXPECT_EQ(gCalls[0].optionsView, window->currentView());
    ITesting::sendCommand(frame, KLVCMD_QUIT);
  }});
  EXPECT_EQ(ShowPrintWindow(nullptr, rec, nullptr, LoadItemView(printView, rec->recDef), 0, 77, cal.eventType,
                            KLVPRINT_TO_SCREEN | 0x10, parent, 0),
            0);
  // Without this, a window that never opened would skip the checks in the queued action unnoticed.
  EXPECT_TRUE(seen);
  ASSERT_EQ(gCalls.size(), 2u);
  EXPECT_EQ(gCalls[0].options, 0x10u);
  EXPECT_EQ(gCalls[1].options, 0x11u);
  for (const PrintCall& c : gCalls) {
    EXPECT_EQ(c.reportNum, 77u);
    EXPECT_EQ(c.searchType, cal.eventType);
    EXPECT_EQ(c.parentView, nullptr);
  }
  // The record stays the caller's, and the window left it.
  EXPECT_FALSE(rec->isInUse());
}

TEST_F(PrintWindow, MissingLibraryOrEntryTellsTheUserAndCallsNothing) {
  KLVModule missing(&dir().program, nullptr, "KLVNOPE1");
  // Starts out non-null, so the null check below shows that a failed bind clears the entry.
  KLVPrintItemReportEntry entry = FakePrintItemReport;
  EXPECT_EQ(BindPrintItemReport(missing, entry), RC_LIBRARY_NOT_LOADED);
  EXPECT_EQ(entry, nullptr);
  EXPECT_FALSE(missing.isLoaded);
  ASSERT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_NE(shownTexts()[0].find("KLVNOPE1"), std::string::npos);
  // A library that loads but lacks the entry: the same message, unloaded again.
  KLVModule lacking(&dir().program, nullptr, "KLVOOP01");
  EXPECT_EQ(BindPrintItemReport(lacking, entry), RC_LIBRARY_NOT_LOADED);
  EXPECT_FALSE(lacking.isLoaded);
  EXPECT_EQ(ITesting::shownMessages().size(), 2u);
}

// The two calls differ only in the KLVPRINT_PARENT_DATA option. With it and no parent view, one
// message appears and nothing prints; without it, the report runs over a search of the given type.
TEST_F(PrintWindow, ParentDataWithoutAShownRecordPrintsNothing) {
  IFrameWindow owner(0, nullptr, nullptr, IRectangle(IPoint(0, 0), ISize(100, 100)));
  PrintReportFunction(&owner, nullptr, 5, KLVPRINT_PARENT_DATA, cal.actionType, nullptr);
  EXPECT_TRUE(gCalls.empty());
  EXPECT_EQ(ITesting::shownMessages().size(), 1u);
  PrintReportFunction(&owner, nullptr, 5, 0, cal.actionType, nullptr);
  ASSERT_EQ(gCalls.size(), 1u);
  EXPECT_EQ(gCalls[0].searchType, cal.actionType);
}

}  // namespace
