// Record views and record windows without a database: the control table,
// showing, reading back and comparing by the check-box and radio rules, view
// windows and fitting, the button bar's sets and face sizes, records that show
// themselves, and leaving a changed record.
#include <gtest/gtest.h>
#include <memory>
#include "iwindowext.h"
#include "klvprog.h"
#include "klvproginit.h"
#include "klvprogram.h"
#include "recedit.h"
#include "recedit_fixtures.h"
#include "testing.h"

using RecEditTest::FormView;
using RecEditTest::Row;

namespace {
// Fields: 1 INT, 2 STRING, 3 DATE, 4 INT, 5 STRING, 6 DURATION.
class FormRec : public KLVRec {
public:
  // The prototype is made with a null definition, because it has to exist before the KLVRecDef
  // that is built from it. Records used in the tests pass def_ instead, and only then does the
  // record have a definition whose field numbers the accessors below can use.
  explicit FormRec(KLVRecDef* def) { setItemDefAndInitItem(def); }
  KLVRec* newEmptyRec() override { return new FormRec(nullptr); }
  // Command 71 alone yields a record, and by then the record passed in has been deleted, so a
  // caller must go on with the returned one. For other commands the result is null and the passed
  // record stays alive with its caller.
  KLVRec* newRec(int cmd, unsigned long, KLVRec* passed, unsigned int, KLVSearch*, unsigned long) override {
    if (cmd != 71) return nullptr;
    delete passed;
    return new FormRec(recDef);
  }
  int load(unsigned long) override { return 0; }
  // Each call counts, failed ones too. A successful save gives an unnumbered record the number 40
  // and clears the changed mark. With a nonzero saveResult the number and the mark stay as they
  // were, so the record still looks unsaved.
  int save() override {
    ++saves;
    if (saveResult == 0 && recNum == 0) recNum = 40;
    if (saveResult == 0) ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
    return saveResult;
  }
  unsigned long numRecs() override { return 0; }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new FormRec(recDef); }

  // These casts are unchecked: the number and the type must agree with the setField calls in
  // RecEditTestBase::SetUp. Field 6 has no accessor here, so a test that needs the duration casts
  // it in the same way.
  KLVInt& number() { return *static_cast<KLVInt*>(fieldData(1)); }
  KLVString& text() { return *static_cast<KLVString*>(fieldData(2)); }
  KLVDate& date() { return *static_cast<KLVDate*>(fieldData(3)); }
  KLVInt& choice() { return *static_cast<KLVInt*>(fieldData(4)); }
  KLVString& notes() { return *static_cast<KLVString*>(fieldData(5)); }

  int saves = 0;
  // Set by a test before the save it wants to fail; 0 means success.
  int saveResult = 0;
};

class TestProgram : public KLVProgram {
public:
  int showProductInfo(int) override { return 0; }
};

// Installs a program of its own and a six-field record definition around each test, and puts the
// earlier program back afterwards. Derived fixtures that override SetUp have to call this one
// first, since both the program and def_ come from it.
class RecEditTestBase : public ::testing::Test {
protected:
  void SetUp() override {
    // Remembered before KLVProgInit replaces it, so that TearDown can reinstall it. program_ is a
    // member and is destroyed with the fixture, so it must not stay installed after the test.
    previous_ = KLVGetProgram();
    // Automatic saving is off unless a test turns it on; the auto-save table sets it for each of
    // its rows.
    program_.setAutoSave(0);
    KLVProgInit(&program_, 0);
    ITesting::clearShownMessages();
    // The order matters: the prototype goes into the definition's constructor, then fields 1 to 6
    // are set, matching the count of 6 given there, and finishInit closes the definition before a
    // FormRec is built on it.
    proto_ = new FormRec(nullptr);
    def_ = new KLVRecDef(nullptr, 60, proto_, 6, 0, "", "Form Record");
    def_->setField(1, nullptr, FIELD_TYPE_INT, 1, 0, 0, 0, "Number", 0);
    def_->setField(2, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "Text", 0);
    def_->setField(3, nullptr, FIELD_TYPE_DATE, 1, 0, 1, 0, "Date", 0);
    def_->setField(4, nullptr, FIELD_TYPE_INT, 1, 0, 0, 0, "Choice", 0);
    def_->setField(5, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "Notes", 0);
    def_->setField(6, nullptr, FIELD_TYPE_DURATION, 1, 0, 0, 0, "Length", 0);
    def_->finishInit(0);
  }
  void TearDown() override {
    // The hook and the queued answers belong to ITesting and not to the fixture. An answer left
    // over from one test would otherwise be given to the first message box of the next.
    ITesting::setModalHook(nullptr);
    ITesting::queueResponses({});
    KLVProgInit(previous_, 0);
    delete def_;
  }
  // A browse window with a client canvas (and the flags given) showing rec in view.
  std::unique_ptr<KLVRecBrowse> browse(FormRec* rec, KLVRecView* view, unsigned int flags = 0) {
    // The record stays with the caller and has to outlive the window. The tests declare the record
    // before the window, so that the window is destroyed first. Views are made with new and handed
    // over here; no test deletes one.
    auto b = std::make_unique<KLVRecBrowse>(IResourceId(7001), nullptr, nullptr, IRectangle(IPoint(100, 100), ISize(300, 200)),
                                            IFrameWindow::defaultStyle(), "Browse", rec,
                                            flags | KLVBROWSE_CLIENT_CANVAS | KLVWIN_NO_COLORS, 0, view, nullptr,
                                            nullptr);
    b->show();
    return b;
  }

  TestProgram program_;
  KLVProgram* previous_ = nullptr;
  FormRec* proto_ = nullptr;
  KLVRecDef* def_ = nullptr;
};

class ViewTest : public RecEditTestBase {};
}  // namespace

TEST_F(ViewTest, TheControlTableHoldsOneEntryPerControl) {
  FormView view(def_, {});
  FormRec rec(def_);
  // A form without rows leaves the table pointer null. Showing and comparing must then do nothing
  // and return 0, even with a null window.
  view.setupControlInfo(0);
  EXPECT_EQ(view.controlInfo, nullptr);
  EXPECT_EQ(view.showItem(nullptr, &rec, 1), 0);
  EXPECT_EQ(view.hasItemChanged(nullptr, &rec), 0);
  view.initControlInfo(2);
  view.setControlInfo(1, nullptr, CONTROL_TYPE_ENTRY_FIELD, 10, 4, 0, 0);
  view.setControlInfo(2, nullptr, CONTROL_TYPE_CHECKBOX, 11, 4, 1, 7);
  EXPECT_EQ(view.findControlNumForField(4), 1);   // two bound to the field: the lower number
  EXPECT_EQ(view.findControlNumForField(9), 0);
  // Control numbers count from 1. Growing from two entries to three keeps numbers 1 and 2 and adds
  // an empty third of type 0; asking for number 4, past the end, gives null.
  view.setupControlInfo(3);   // grows and keeps what was set
  ASSERT_EQ(view.numControls(), 3);
  EXPECT_EQ(view.descriptor(2)->controlId, 11);
  EXPECT_EQ(view.descriptor(2)->extra, 7u);
  EXPECT_EQ(view.descriptor(3)->controlType, 0);
  EXPECT_EQ(view.descriptor(4), nullptr);
  // Unlike setupControlInfo(3) above, which kept the old entries, this starts the table anew and
  // with 0 leaves it empty.
  view.initControlInfo(0);
  EXPECT_EQ(view.numControls(), 0);
}

TEST_F(ViewTest, CheckBoxesFollowTheirMaskAndSense) {
  // With mask 0 the whole value counts: 1 is checked, and 2 is shown unchecked. With a mask only
  // that bit counts: for mask 4, value 5 is shown checked and reads back as 5 when checked or 1
  // when unchecked, so the other bits survive. CONTROL_OPTIONS_NEGATE swaps the sense: the same 5
  // is shown unchecked, and checking the box clears the bit and gives 1.
  struct Case {
    int mask, options, value;
    bool shownChecked;
    int readChecked, readUnchecked;
  } cases[] = {
      {0, 0, 1, true, 1, 0},
      {0, 0, 2, false, 1, 0},
      {4, 0, 5, true, 5, 1},
      {4, 0, 2, false, 6, 2},
      {0, CONTROL_OPTIONS_NEGATE, 0, true, 0, 1},
      {0, CONTROL_OPTIONS_NEGATE, 1, false, 0, 1},
      {4, CONTROL_OPTIONS_NEGATE, 5, false, 1, 5},
      {4, CONTROL_OPTIONS_NEGATE, 2, true, 2, 6},
  };
  for (const Case& c : cases) {
    auto* view = new FormView(def_, {{CONTROL_TYPE_CHECKBOX, 1, "Flag", 0, c.mask, c.options}});
    auto rec = std::make_unique<FormRec>(def_);
    rec->number().value = c.value;
    auto b = browse(rec.get(), view);
    b->showItem(rec.get(), nullptr);
    auto* box = view->control<KLVCheckBox>(0);
    ASSERT_NE(box, nullptr);
    // Value 2 with mask 0 shows how a box nobody touched can still report a change: it is shown
    // unchecked, which would be stored as 0, and 0 differs from 2.
    EXPECT_EQ(box->isSelected(), c.shownChecked) << c.mask << "/" << c.options << "/" << c.value;
    // A change is a value that reading back would store differently.
    EXPECT_EQ(view->hasItemChanged(b.get(), rec.get()), (c.shownChecked ? c.readChecked : c.readUnchecked) != c.value)
        << c.value;
    for (bool checked : {true, false}) {
      box->select(checked);
      // The start value is restored for each state, because reading back keeps the bits outside
      // the mask from the record. Without this the second pass would work on the result of the
      // first.
      rec->number().value = c.value;
      view->loadItemFromDisplay(b.get(), rec.get());
      EXPECT_EQ(rec->number().value, checked ? c.readChecked : c.readUnchecked)
          << c.mask << "/" << c.options << "/" << c.value << " checked " << checked;
    }
  }
}

TEST_F(ViewTest, ACheckBoxCanStandForTheFlagByteOrADate) {
  auto* view = new FormView(def_, {{CONTROL_TYPE_CHECKBOX, RECFLAGS_FIELDNUM, "Deleted", 0, RECFLAG_DELETED, 0},
                                   {CONTROL_TYPE_CHECKBOX, RAMFLAGS_FIELDNUM, "Read only", 0, RECFLAG_READONLY, 0},
                                   {CONTROL_TYPE_CHECKBOX, 3, "Dated"}});
  auto rec = std::make_unique<FormRec>(def_);
  // The second bit has no check box. It is there to show that clearing the deleted bit through its
  // box leaves the rest of the flag byte alone.
  rec->flags = RECFLAG_DELETED | RECFLAG_INACTIVE;
  auto b = browse(rec.get(), view);
  b->showItem(rec.get(), nullptr);
  EXPECT_TRUE(view->control<KLVCheckBox>(0)->isSelected());
  EXPECT_FALSE(view->control<KLVCheckBox>(1)->isSelected());
  EXPECT_FALSE(view->control<KLVCheckBox>(2)->isSelected()) << "an empty date";
  view->control<KLVCheckBox>(0)->deselect();
  view->control<KLVCheckBox>(1)->select();
  view->control<KLVCheckBox>(2)->select();
  // All three boxes have been turned over, yet the record itself is untouched until
  // loadItemFromDisplay runs.
  EXPECT_EQ(view->hasItemChanged(b.get(), rec.get()), 1);
  view->loadItemFromDisplay(b.get(), rec.get());
  EXPECT_EQ(rec->flags, RECFLAG_INACTIVE);
  EXPECT_TRUE(rec->ramFlags & RECFLAG_READONLY);
  // Checking the box of an empty date stores the system date, so the expected code is worked out
  // the same way.
  KLVDate today(KLVDate::emptyCode);
  today.initToSystemDate();
  EXPECT_EQ(rec->date().code, today.code);
  EXPECT_EQ(view->hasItemChanged(b.get(), rec.get()), 0) << "a set date stays as it is";
  // Unchecking takes the date away altogether: the field goes back to the empty code, and the date
  // it held is not kept.
  view->control<KLVCheckBox>(2)->deselect();
  view->loadItemFromDisplay(b.get(), rec.get());
  EXPECT_EQ(rec->date().code, KLVDate::emptyCode);
}

TEST_F(ViewTest, RadioGroupsMultiLineTextsAndTheChangedMark) {
  auto* view = new FormView(def_, {{CONTROL_TYPE_RADIOBUTTONGROUP, 4, "Choice", 0, 0, 0, 2},
                                   {CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 5, "Notes"},
                                   {CONTROL_TYPE_ENTRY_FIELD, 6, "Length", FIELD_TYPE_DURATION}});
  auto rec = std::make_unique<FormRec>(def_);
  // The group object is itself the first button and buttons[] holds those after it, so value 2
  // turns on buttons[0] and leaves the group's own button off.
  rec->choice().value = 2;
  rec->notes() = "first\r\nsecond";
  static_cast<KLVDuration*>(rec->fieldData(6))->minutes = 90;
  auto b = browse(rec.get(), view);
  b->showItem(rec.get(), nullptr);
  auto* group = view->control<KLVRadioButtonGroup>(0);
  ASSERT_NE(group->buttons[0], nullptr);
  EXPECT_FALSE(group->isSelected());
  EXPECT_TRUE(group->buttons[0]->isSelected());
  EXPECT_EQ(IString(view->control<KLVEntryField>(2)->IEntryField::text()), IString("1:30"));
  EXPECT_EQ(view->hasItemChanged(b.get(), rec.get()), 0) << "carriage returns are no change";
  // The mark decides by itself: the fields still equal what is displayed, but the record counts as
  // changed.
  rec->ramFlags |= RECFLAG_CHANGED;
  EXPECT_EQ(view->hasItemChanged(b.get(), rec.get()), 1) << "a record marked changed is changed";
  // Cleared again so that the next answer from hasItemChanged comes from the fields and not from
  // the mark.
  rec->ramFlags = 0;
  // A value with no button of its own leaves every button off, and reads back as 0.
  rec->choice().value = 3;
  b->showItem(rec.get(), nullptr);
  EXPECT_FALSE(group->isSelected());
  EXPECT_FALSE(group->buttons[0]->isSelected());
  // Nobody touched the group, but with all buttons off it would store 0, which differs from the 3
  // in the record.
  EXPECT_EQ(view->hasItemChanged(b.get(), rec.get()), 1);
  view->loadItemFromDisplay(b.get(), rec.get());
  EXPECT_EQ(rec->choice().value, 0);
}

TEST_F(ViewTest, ShowingSetsTitleInfoTextAndFocusUnlessFieldsOnly) {
  auto* view = new FormView(def_, {{CONTROL_TYPE_ENTRY_FIELD, 2, "Text"}, {CONTROL_TYPE_ENTRY_FIELD, 1, "Number", FIELD_TYPE_INT}});
  auto rec = std::make_unique<FormRec>(def_);
  rec->recNum = 12;
  rec->text() = "Hello";
  auto b = browse(rec.get(), view, KLVBROWSE_BUTTON_BAR);
  ITesting::processEventsFor(10);
  b->setInfoText("before");
  // The view is shown directly here and not through the browse window's showItem, so its window
  // has to be created and made visible by hand before it can take values or focus.
  view->createViewWindow(b.get());
  view->viewWindow->show();
  // The last argument 1 limits the call to the fields: the text arrives in its control, while the
  // title and the information text stay as set before. The calls below pass 0 and set those too.
  view->showItem(b.get(), rec.get(), 1);
  EXPECT_EQ(IString(view->control<KLVEntryField>(0)->IEntryField::text()), IString("Hello"));
  EXPECT_EQ(IString(b->title()), IString("Browse"));
  EXPECT_EQ(IString(b->buttonBar->info->text()), IString("before"));
  // The rows also fix the precedence: with both marks set, deleted wins over read only. Either one
  // replaces the plain record number text, and number 0 gives the text for a new record.
  struct Case {
    unsigned char flags;
    unsigned short ramFlags;
    unsigned long recNum;
    const char* info;
  } cases[] = {{0, 0, 12, "Record #12"},
               {RECFLAG_DELETED, RECFLAG_READONLY, 12, "DELETED<#12>"},
               {0, RECFLAG_READONLY, 12, "READONLY<#12>"},
               {0, 0, 0, "New Record"}};
  for (const Case& c : cases) {
    rec->flags = c.flags;
    rec->ramFlags = c.ramFlags;
    rec->recNum = c.recNum;
    view->showItem(b.get(), rec.get(), 0);
    EXPECT_EQ(IString(b->buttonBar->info->text()), IString(c.info));
  }
  EXPECT_EQ(IString(b->title()), IString("Browse - Form Record"));
  EXPECT_TRUE(view->control<KLVEntryField>(0)->hasFocus());
  // The title is put back first, since the calls above have already extended it; otherwise the
  // last check could not tell whether the flag held the title back. The flag is set on the open
  // window, so it has to be looked at on each showing.
  b->setTitle("Browse");
  b->browseFlags |= KLVBROWSE_NO_TITLE;
  view->showItem(b.get(), rec.get(), 0);
  EXPECT_EQ(IString(b->title()), IString("Browse"));
}

TEST_F(ViewTest, TheBrowseWindowFitsItselfToViewsAsItsFlagsSay) {
  // Without a fit flag the client area keeps its size for both views. The first-view flag fits it
  // once and leaves it alone on the switch; the each-view flag fits it again. The sizes can't be
  // confused: one row makes a form 12 + 28 = 40 high, three rows make 12 + 3 * 28 = 96.
  struct Case {
    unsigned int flags;
    bool fitsFirst, fitsSecond;
  } cases[] = {{0, false, false}, {KLVBROWSE_FIT_FIRST_VIEW, true, false}, {KLVBROWSE_FIT_EACH_VIEW, true, true}};
  for (const Case& c : cases) {
    auto* first = new FormView(def_, {{CONTROL_TYPE_ENTRY_FIELD, 2, "Text"}});
    auto* second = new FormView(def_, {{CONTROL_TYPE_ENTRY_FIELD, 2, "Text"}, {CONTROL_TYPE_ENTRY_FIELD, 2, "Again"},
                                       {CONTROL_TYPE_ENTRY_FIELD, 2, "More"}});
    auto rec = std::make_unique<FormRec>(def_);
    auto b = browse(rec.get(), first, c.flags);
    b->viewList.addItem(second);
    ITesting::processEventsFor(10);
    // Measured after pending events have run, so that it is the settled size before any view is
    // shown.
    ISize start = b->client()->size();
    b->showItem(rec.get(), first);
    ITesting::processEventsFor(10);
    ISize afterFirst = b->client()->size();
    EXPECT_EQ(afterFirst == ISize(FormView::width, first->height()), c.fitsFirst) << c.flags;
    // Differing from the form's size is not enough when no fitting is asked for: the window must
    // not have been resized at all.
    if (!c.fitsFirst) {
      EXPECT_EQ(afterFirst, start);
    }
    b->showItem(rec.get(), second);
    ITesting::processEventsFor(10);
    EXPECT_EQ(b->client()->size() == ISize(FormView::width, second->height()), c.fitsSecond) << c.flags;
    // Switching views finishes the one left: its window goes.
    EXPECT_EQ(first->viewWindow, nullptr);
    EXPECT_EQ(first->browse, nullptr);
    EXPECT_NE(second->viewWindow, nullptr);
  }
}

namespace {
// Returns the ids in child order, which the tests take as the order of the row. Children that are
// not graphic push buttons, such as the information text, are skipped.
std::vector<unsigned long> buttonIds(KLVBrowseButtonBar& bar) {
  std::vector<unsigned long> ids;
  for (IWindow* w : bar.children())
    if (dynamic_cast<IGraphicPushButton*>(w)) ids.push_back(w->id());
  return ids;
}

// Finds the first child that has both the group and the tab stop style, which is where the Tab key
// enters the bar. The result is null when no child has both.
IWindow* tabStart(KLVBrowseButtonBar& bar) {
  for (IWindow* w : bar.children())
    if ((w->style() & IWindow::group.asUnsignedLong()) && (w->style() & IWindow::tabStop.asUnsignedLong())) return w;
  return nullptr;
}

class ButtonBarTest : public RecEditTestBase {
protected:
  void SetUp() override {
    RecEditTestBase::SetUp();
    frame->show();
  }
  // Made with the fixture object, so before SetUp installs the program, and destroyed after
  // TearDown. The bars are locals of the tests and therefore go before their parent.
  std::unique_ptr<KLVFrameWindow> frame = std::make_unique<KLVFrameWindow>(
      7002, nullptr, nullptr, IRectangle(IPoint(0, 0), ISize(900, 200)), IFrameWindow::defaultStyle(), "Bar");
};
}  // namespace

TEST_F(ButtonBarTest, TheFlagsChooseTheSet) {
  // ids lists the expected row from left to right. Flags 0 give the five navigation buttons, then
  // 1 and 2, and the information text. The tab start is usually the first button, but with print
  // and folder buttons added the row begins with 1203 and the tab start stays at 1.
  struct Case {
    unsigned long flags;
    std::vector<unsigned long> ids;
    bool info;
    unsigned long tabStart;
  } cases[] = {
      {0, {1228, 1230, 1229, 1231, 1227, 1, 2}, true, 1228},
      {KLVBROWSE_NO_NAVIGATION, {1, 2}, true, 1},
      {KLVBROWSE_NO_NAVIGATION | KLVBROWSE_PRINT | KLVBROWSE_SAVE_TO_FOLDER | KLVBROWSE_NO_INFO_TEXT,
       {1203, 1, 1236, 2}, false, 1},
      {KLVBROWSE_CLOSE_AT_ONCE, {2}, false, 2},
      {KLVBROWSE_CLOSE_AT_ONCE | KLVBROWSE_CALENDAR_DAY, {1606, 1602, 1601, 1605, 2}, false, 1606},
      {KLVBROWSE_FIND_SET, {1228, 1230, 1229, 1231, 1238, 1239, 1310, 2}, false, 1228},
      {KLVBROWSE_FIND_SET | KLVBROWSE_NO_ADVANCED, {1228, 1230, 1229, 1231, 1238, 1239, 2}, false, 1228},
      {KLVBROWSE_FIND_SET | KLVBROWSE_FIND_FIRST_ONLY, {1228, 2}, false, 1228},
      {KLVBROWSE_PRINT_SET, {1203, 1237, 1310, 2}, false, 1203},
      {KLVBROWSE_PRINT_SET | KLVBROWSE_NO_ADVANCED, {1203, 1237, 2}, false, 1203},
  };
  for (const Case& c : cases) {
    KLVBrowseButtonBar bar(62, frame.get(), c.flags);
    EXPECT_EQ(buttonIds(bar), c.ids) << std::hex << c.flags;
    EXPECT_EQ(bar.info != nullptr, c.info) << std::hex << c.flags;
    ASSERT_NE(bar.quit, nullptr);
    ASSERT_NE(tabStart(bar), nullptr) << std::hex << c.flags;
    EXPECT_EQ(tabStart(bar)->id(), c.tabStart) << std::hex << c.flags;
    // Not every set has a save button or a first button, so their captions are checked where the
    // button exists. The first button carries an empty caption, unlike save and quit.
    if (bar.save) {
      EXPECT_EQ(IString(bar.save->text()), IString("~Save"));
    }
    EXPECT_EQ(IString(bar.quit->text()), IString("~Quit"));
    if (bar.first) {
      EXPECT_EQ(IString(bar.first->text()), IString(""));
    }
  }
}

TEST_F(ButtonBarTest, FacesOfThreeSizes) {
  // Quit of the find set has a small face of its own.
  KLVBrowseButtonBar find(62, frame.get(), KLVBROWSE_FIND_SET | KLVBROWSE_FIND_FIRST_ONLY);
  // The size at the starting level, to compare with the smaller face this same set gets at the end
  // of the test.
  EXPECT_EQ(find.quit->graphic().size(), ISize(62, 27));
  ISetFontPointSize(*frame, 9);
  // Without an information text the bar only shrinks: too narrow, one step each call.
  KLVBrowseButtonBar print(62, frame.get(), KLVBROWSE_PRINT_SET);
  // Set after construction, so that the check below can tell whether a size change puts the
  // button's original caption back over it.
  print.advanced->setText("Adv");
  // 50 pixels can't hold the four buttons. A single call is enough to reach level 0, because it is
  // one step below the level a bar starts on.
  print.sizeTo(ISize(50, print.size().height()));
  print.adjustButtonSize();
  EXPECT_EQ(print.buttonSize, 0);
  EXPECT_EQ(print.quit->graphic().size(), ISize(32, 15));
  EXPECT_EQ(buttonIds(print), (std::vector<unsigned long>{1203, 1237, 1310, 2}));
  EXPECT_EQ(IString(print.advanced->text()), IString("Adv")) << "a window's text survives";
  // There is ample room now, so width can't be what keeps the bar at level 0.
  print.sizeTo(ISize(2000, print.size().height()));
  print.adjustButtonSize();
  EXPECT_EQ(print.buttonSize, 0) << "no information text: it never grows again";

  // At level 0 the find set's quit button is 41 by 18, where the print set's is 32 by 15: the
  // small face depends on the set as well as on the level.
  KLVBrowseButtonBar small(62, frame.get(), KLVBROWSE_FIND_SET | KLVBROWSE_FIND_FIRST_ONLY);
  small.sizeTo(ISize(10, small.size().height()));
  small.adjustButtonSize();
  EXPECT_EQ(small.quit->graphic().size(), ISize(41, 18)) << "face 132";
}

TEST_F(ButtonBarTest, TheFontTestAndTheWidthMoveTheSizeOneStep) {
  // The font test: 68/6 x the average character width over the Quit button's width.
  struct Case {
    // Each call makes at most one width step and one font step. In the third row the bar does not
    // fit but is already at level 0, so only the large font acts and it ends at 1. In the fourth
    // the two steps cancel: 2 goes down to 1 and back up to 2.
    int fontPoints;
    long width;
    int start;
    int expected;
  } cases[] = {
      {4, 20, 1, 0},     // does not fit, small font: one step down
      {4, 20, 0, 0},     // already small: stays
      {40, 20, 0, 1},    // large font raises it
      {40, 20, 2, 2},    // down one, up one
      {4, 5000, 1, 1},   // fits, small font: stays
      {40, 5000, 1, 2},  // fits, large font: up
  };
  for (const Case& c : cases) {
    KLVBrowseButtonBar bar(62, frame.get(), KLVBROWSE_NO_NAVIGATION);
    ASSERT_NE(bar.info, nullptr);
    ISetFontPointSize(*bar.info, c.fontPoints);
    // A new bar is at level 1, so one call reaches either neighbour: a narrow bar with a small
    // font drops to 0, a wide one with a large font rises to 2. The case's own font is set again
    // afterwards, and its width further down.
    if (c.start != 1) {
      // Bring it to the starting level first.
      bar.sizeTo(ISize(c.start == 0 ? 20 : 5000, bar.size().height()));
      ISetFontPointSize(*bar.info, c.start == 0 ? 4 : 40);
      bar.adjustButtonSize();
      ISetFontPointSize(*bar.info, c.fontPoints);
    }
    ASSERT_EQ(bar.buttonSize, c.start);
    // Both texts are markers. The information text has to survive in every case, while the save
    // button's text shows whether the faces were redone: its own caption returns when the level
    // changed, and the typed text stays when it ended where it began.
    bar.info->setText("saved text");
    bar.save->setText("typed by the window");
    bar.sizeTo(ISize(c.width, bar.size().height()));
    bar.adjustButtonSize();
    EXPECT_EQ(bar.buttonSize, c.expected) << c.fontPoints << " " << c.width << " " << c.start;
    // The row keeps its order, the information text stays at the right end, and
    // captioned buttons get their captions back.
    std::vector<IWindow*> row = bar.children();
    ASSERT_FALSE(row.empty());
    EXPECT_EQ(buttonIds(bar), (std::vector<unsigned long>{1, 2}));
    EXPECT_EQ(IString(bar.save->text()), IString(c.expected != c.start ? "~Save" : "typed by the window"));
    EXPECT_EQ(IString(bar.info->text()), IString("saved text"));
    // The children's rectangles are compared next, so the layout has to be brought up to date
    // first.
    IUpdateLayout(bar);
    EXPECT_GT(bar.info->rect().left(), bar.quit->rect().left());
  }
}

namespace {
// A record without a definition: its own field table, and controls its
// presenter makes in the record window.
class SelfRec : public KLVRec {
public:
  KLVString name;
  KLVInt count{0, 32, 1, 0};
  KLVDate since{KLVDate::emptyCode};
  KLVString memo;
  int saves = 0;
  int saveResult = 0;

  // Every ordinary record shares the one static table. The int constructor must not call table():
  // it runs inside table() while proto is still null, and would start building another prototype
  // without end.
  SelfRec() { fieldInfo = table(); }
  explicit SelfRec(int) {}   // the prototype: the table's addresses
  ~SelfRec() override { releaseControls(); }

  // Built on the first call and then reused. The entries hold addresses inside the prototype, so
  // the prototype is kept for the whole run. The header in entry 0 carries the number of fields,
  // 4, and entries 1 to 4 are the field numbers that the presenter's controls are bound to.
  static KLVFieldDescriptor* table() {
    static SelfRec* proto = nullptr;
    static KLVFieldDescriptor t[5];
    if (!proto) {
      proto = new SelfRec(0);
      t[0] = {proto, FIELD_TYPE_HEADER, 4, 0, 0, 0, 0};
      t[1] = {&proto->name, FIELD_TYPE_STRING, 0, 1, 0, 0, 0};
      t[2] = {&proto->count, FIELD_TYPE_INT, 0, 1, 0, 0, 0};
      t[3] = {&proto->since, FIELD_TYPE_DATE, 0, 1, 0, 0, 0};
      t[4] = {&proto->memo, FIELD_TYPE_STRING, 0, 1, 0, 0, 0};
    }
    return t;
  }

  // Frees the table and its entries, but not the controls they point to. It runs from
  // finishControls and again from the destructor; the pointers are set to null so that the second
  // run deletes nothing.
  void releaseControls() {
    delete controlTable;
    delete[] entries;
    controlTable = nullptr;
    entries = nullptr;
  }

  KLVRec* newEmptyRec() override { return new SelfRec; }
  KLVRec* newRec(int, unsigned long, KLVRec*, unsigned int, KLVSearch*, unsigned long) override { return nullptr; }
  int load(unsigned long) override { return 0; }
  // Behaves as FormRec's save does, except that a new record gets the number 8.
  int save() override {
    ++saves;
    if (saveResult == 0 && recNum == 0) recNum = 8;
    if (saveResult == 0) ramFlags &= static_cast<unsigned short>(~RECFLAG_CHANGED);
    return saveResult;
  }
  unsigned long numRecs() override { return 0; }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new SelfRec; }

  KLVRecControlEntry* entries = nullptr;
  KLVEntryField* nameField = nullptr;
  KLVMultiLineEntryField* memoField = nullptr;
};

// The self record's part in its window: four controls bound to its fields.
class SelfRecPresenter : public KLVRecPresenter {
public:
  // The cast relies on the presenter being registered for SelfRec and no other type. The record
  // ends up owning the table built here, and releaseControls frees it.
  int initControls(KLVRec* record, KLVRecBrowse* w) override {
    auto* rec = static_cast<SelfRec*>(record);
    IWindow* parent = w;
    // Rows are 30 apart and 24 high, so the controls do not overlap: row 0 is placed at 150 and
    // row 3 at 60.
    auto place = [](int row) { return IRectangle(IPoint(10, 150 - 30 * row), ISize(200, 24)); };
    auto* n = new KLVEntryField(8101, parent, place(0), 0, FIELD_TYPE_STRING, 0, 0);
    auto* c = new KLVEntryField(8102, parent, place(1), 0, FIELD_TYPE_INT, 0, 0);
    auto* d = new KLVEntryField(8103, parent, place(2), 0, FIELD_TYPE_DATE, 0, 0);
    auto* m = new KLVMultiLineEntryField(8104, parent, parent, place(3), IMultiLineEdit::defaultStyle(), 0, 0, 0, 0);
    // In each entry the number after the control id is the field number, an index into
    // SelfRec::table(). The array length, the count in the control table and the table's header
    // all have to say 4.
    rec->entries = new KLVRecControlEntry[4]{
        {static_cast<KLVControl*>(n), CONTROL_TYPE_ENTRY_FIELD, 8101, 1, 0, 0},
        {static_cast<KLVControl*>(c), CONTROL_TYPE_ENTRY_FIELD, 8102, 2, 0, 0},
        {static_cast<KLVControl*>(d), CONTROL_TYPE_ENTRY_FIELD, 8103, 3, 0, 0},
        {static_cast<KLVControl*>(m), CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD, 8104, 4, 0, 0}};
    rec->controlTable = new KLVRecControlTable{4, rec->entries};
    // The name field is where the focus is expected once the record has been displayed.
    w->initialFocusWindow = n;
    rec->nameField = n;
    rec->memoField = m;
    return 0;
  }
  int finishControls(KLVRec* rec) override {
    static_cast<SelfRec*>(rec)->releaseControls();
    return 0;
  }
};

class SelfRecTest : public RecEditTestBase {
protected:
  // Declared before the registration that refers to it. Members are destroyed in reverse order, so
  // the registration goes while the presenter still exists.
  SelfRecPresenter presenter_;
  KLVRecPresenterRegistration registration_{typeid(SelfRec), presenter_};
  static KLVRecPresenter& presenter(SelfRec* rec) { return KLVRecPresenter::of(rec); }
  // No view is passed, and therefore the window turns to the record's presenter for its controls.
  std::unique_ptr<KLVRecBrowse> selfBrowse(SelfRec* rec) {
    auto b = std::make_unique<KLVRecBrowse>(IResourceId(7003), nullptr, nullptr,
                                            IRectangle(IPoint(100, 100), ISize(300, 200)), IFrameWindow::defaultStyle(),
                                            "Self", rec, 0u | KLVBROWSE_BUTTON_BAR | KLVWIN_NO_COLORS, 0, nullptr, nullptr,
                                            nullptr);
    b->show();
    ITesting::processEventsFor(10);
    return b;
  }
};
}  // namespace

TEST_F(SelfRecTest, ARecordWithoutADefinitionShowsItselfThroughItsTable) {
  auto rec = std::make_unique<SelfRec>();
  rec->recNum = 5;
  rec->name = "Ada";
  rec->count.value = 36;
  rec->memo = "one\r\ntwo";
  auto b = selfBrowse(rec.get());
  ASSERT_NE(rec->controlTable, nullptr) << "the window lets the record make its controls";
  // Until this call the controls exist but do not show the record's values.
  presenter(rec.get()).displayRec(rec.get(), b.get());
  EXPECT_EQ(IString(rec->nameField->IEntryField::text()), IString("Ada"));
  EXPECT_EQ(IString(b->buttonBar->info->text()), IString("Record #5"));
  EXPECT_TRUE(rec->nameField->hasFocus());
  EXPECT_EQ(presenter(rec.get()).hasRecChanged(rec.get(), b.get()), 0) << "carriage returns are no change";
  rec->nameField->setText("Ada King");
  EXPECT_EQ(presenter(rec.get()).hasRecChanged(rec.get(), b.get()), 1);
  presenter(rec.get()).loadRecFromDisplay(rec.get(), b.get());
  EXPECT_EQ(IString(rec->name), IString("Ada King"));
  // Reading back stores the text without its carriage returns, although the record held them
  // before. That is why the comparison above has to ignore them.
  EXPECT_EQ(IString(rec->memo), IString("one\ntwo"));
  EXPECT_EQ(presenter(rec.get()).hasRecChanged(rec.get(), b.get()), 0);
  rec->ramFlags |= RECFLAG_CHANGED;
  EXPECT_EQ(presenter(rec.get()).hasRecChanged(rec.get(), b.get()), 1);
}

TEST_F(SelfRecTest, AutoSaveAsksSavesOrLeavesTheRecordAlone) {
  using R = IMessageBox::Response;
  // A row reads as option, state of the record, program setting, command and queued answer, then
  // what is expected. For an edited record, automatic saving skips the question on quit but not on
  // abort. AUTOSAVE_NEW_ONLY leaves an edited record with a number alone, while
  // AUTOSAVE_NEW_SILENT asks about it; both save a new one unasked. RC_SAVED_ON_LEAVE needs
  // reportSave and a save that succeeded.
  struct Case {
    KLVRecPresenter::autoSaveOptions option;
    unsigned long recNum;
    bool edited;
    int automatic;
    int command;
    R answer;
    int reportSave;
    int saveResult;
    bool asked;
    int saves;
    int result;
  } cases[] = {
      {KLVRecPresenter::AUTOSAVE_ASK, 5, false, 0, KLVCMD_QUIT, R::yes, 0, 0, false, 0, 0},
      {KLVRecPresenter::AUTOSAVE_ASK, 5, true, 0, KLVCMD_QUIT, R::cancel, 0, 0, true, 0, RC_SAVE_REFUSED},
      {KLVRecPresenter::AUTOSAVE_ASK, 5, true, 0, KLVCMD_QUIT, R::no, 0, 0, true, 0, 0},
      {KLVRecPresenter::AUTOSAVE_ASK, 5, true, 0, KLVCMD_QUIT, R::yes, 0, 0, true, 1, 0},
      {KLVRecPresenter::AUTOSAVE_ASK, 5, true, 0, KLVCMD_QUIT, R::yes, 1, 0, true, 1, RC_SAVED_ON_LEAVE},
      {KLVRecPresenter::AUTOSAVE_ASK, 5, true, 1, KLVCMD_QUIT, R::cancel, 0, 0, false, 1, 0},
      {KLVRecPresenter::AUTOSAVE_ASK, 5, true, 1, KLVCMD_ABORT, R::yes, 0, 0, true, 1, 0},
      {KLVRecPresenter::AUTOSAVE_NEW_ONLY, 5, true, 0, KLVCMD_QUIT, R::yes, 0, 0, false, 0, 0},
      {KLVRecPresenter::AUTOSAVE_NEW_ONLY, 0, false, 0, KLVCMD_QUIT, R::cancel, 0, 0, false, 1, 0},
      {KLVRecPresenter::AUTOSAVE_NEW_SILENT, 0, false, 0, KLVCMD_QUIT, R::cancel, 0, 0, false, 1, 0},
      {KLVRecPresenter::AUTOSAVE_NEW_SILENT, 5, true, 0, KLVCMD_QUIT, R::yes, 0, 0, true, 1, 0},
      // A save that fails keeps the window on the record.
      {KLVRecPresenter::AUTOSAVE_ASK, 5, true, 0, KLVCMD_QUIT, R::yes, 0, RC_WRITE_FAILED, true, 1, RC_SAVE_REFUSED},
      {KLVRecPresenter::AUTOSAVE_ASK, 5, true, 0, KLVCMD_QUIT, R::yes, 1, RC_WRITE_FAILED, true, 1, RC_SAVE_REFUSED},
  };
  for (const Case& c : cases) {
    ITesting::clearShownMessages();
    program_.setAutoSave(c.automatic);
    auto rec = std::make_unique<SelfRec>();
    rec->recNum = c.recNum;
    rec->saveResult = c.saveResult;
    auto b = selfBrowse(rec.get());
    presenter(rec.get()).displayRec(rec.get(), b.get());
    if (c.edited) rec->nameField->setText("edited");
    ITesting::queueResponses({c.answer});
    int result = presenter(rec.get()).autoSave(rec.get(), b.get(), c.command, c.option, c.reportSave);
    auto shown = ITesting::shownMessages();
    // The pointer difference prints the index of the failing row.
    EXPECT_EQ(!shown.empty(), c.asked) << &c - cases;
    if (!shown.empty()) {
      EXPECT_EQ(shown[0].style & IMessageBox::buttonMask, IMessageBox::yesNoCancelButton.asUnsignedLong());
      EXPECT_EQ(shown[0].style & IMessageBox::iconMask, IMessageBox::warningIcon.asUnsignedLong());
    }
    EXPECT_EQ(rec->saves, c.saves) << &c - cases;
    EXPECT_EQ(result, c.result) << &c - cases;
    // After a successful save the bar must describe the record as it is now: a new one has gone
    // from number 0 to 8 by this point, and the expected text is built from that.
    if (c.saves && c.saveResult == 0) {
      EXPECT_EQ(IString(b->buttonBar->info->text()), IString(KLVRecInfoText(rec.get())));
    }
    // Rows that expect no question leave their answer in the queue, where the next row would pick
    // it up.
    ITesting::queueResponses({});
  }
}

// With a null window there is no display to compare, so the changed mark alone decides. The
// unmarked record is left without a question or a save; once marked, it is saved on the answer
// yes.
TEST_F(SelfRecTest, AutoSaveWithoutAWindowSavesTheRecordItself) {
  SelfRec rec;
  rec.recNum = 5;
  EXPECT_EQ(presenter(&rec).autoSave(&rec, nullptr, KLVCMD_QUIT, KLVRecPresenter::AUTOSAVE_ASK, 0), 0);
  EXPECT_EQ(rec.saves, 0) << "unchanged";
  rec.ramFlags |= RECFLAG_CHANGED;
  ITesting::queueResponses({IMessageBox::yes});
  EXPECT_EQ(presenter(&rec).autoSave(&rec, nullptr, KLVCMD_QUIT, KLVRecPresenter::AUTOSAVE_ASK, 0), 0);
  EXPECT_EQ(rec.saves, 1);
}
