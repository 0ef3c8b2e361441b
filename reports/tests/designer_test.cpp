// The report designer: what sets it apart from the form designer that shares
// its sources (palette, units, control windows, stored positions, commands,
// folder icons, copying), both designers in one process, and that a text
// prints where the designer shows it.
#include <algorithm>
#include "ihelp.h"
#include "itoolbar.h"
#include "klvdesignview.h"
#include "klvunits.h"
#include "repdesign_fixture.h"

namespace reportstest {

namespace {
// In palette order, which is not numeric: the report body's 19109 stands before the page footer's
// 19108. The comparison below checks the order as well as the ids.
const std::vector<unsigned long> kTools = {19103, 19104, 19105, 19107, 19109, 19108, 19106, 19110, 19111, 19112};
}  // namespace

// Opens a new report with number 0. Only the first button may start a group, so the loop over the
// others begins at index 1.
TEST_F(ReportDesignTest, PaletteHoldsTheTenReportToolsInOneGroup) {
  open(0);
  EXPECT_EQ(designtest::BarIds(window->paletteToolBar), kTools);
  EXPECT_TRUE(window->paletteToolBar->startsGroup(window->paletteButton(19103)));
  for (size_t i = 1; i < kTools.size(); ++i)
    EXPECT_FALSE(window->paletteToolBar->startsGroup(window->paletteButton(kTools[i]))) << kTools[i];
  EXPECT_EQ(window->objectTitle().std().rfind("Design Reports", 0), 0u) << window->objectTitle().std();
  // The status canvas is a fixed 280 pixels; its two lines share its height.
  EXPECT_EQ(window->statusArea->size().width(), 280);
  EXPECT_EQ(window->statusUpper->size().width(), 280);
  // Positions count from the lower edge, so the upper line begins at half the height.
  EXPECT_EQ(window->statusUpper->position().y(), window->statusArea->size().height() / 2);
}

// Creating a control takes two commands: the tool's own arms the surface handler and sets the
// default size, then the create command places the control in newControlRect. The cases share one
// report, so each also shows that the earlier controls stay.
TEST_F(ReportDesignTest, EachToolCreatesItsControlOnTheNextClick) {
  struct Case {
    unsigned long tool;
    int type;
    const char* text;
    int fieldType;
    ISize extent;
  };
  const ISize small(40, 15), section(200, 80);
  const Case cases[] = {
      {19103, CONTROL_TYPE_TEXT, "Name:", 0, small},
      {19104, CONTROL_TYPE_DISPLAY_FIELD, "", 2, small},
      {19105, CONTROL_TYPE_SECTIONBOX, "Report Header", 0, section},
      {19107, CONTROL_TYPE_SECTIONBOX, "Page Header", 0, section},
      {19109, CONTROL_TYPE_SECTIONBOX, "Report Body", 0, section},
      {19108, CONTROL_TYPE_SECTIONBOX, "Page Footer", 0, section},
      {19106, CONTROL_TYPE_SECTIONBOX, "Report Footer", 0, section},
      {19110, CONTROL_TYPE_SECTIONBOX, "Report Break", 0, section},
      {19111, CONTROL_TYPE_SECTIONBOX, "Report SubTotal", 0, section},
      {19112, CONTROL_TYPE_SECTIONBOX, "SubList", 0, section},
  };
  open(0);
  int count = 0;
  for (const Case& c : cases) {
    ITesting::sendCommand(*window, c.tool);
    EXPECT_EQ(record()->controls.numItems, count) << c.tool << ": the press creates nothing";
    EXPECT_EQ(window->surfaceHandler->toolArmed, 1);
    EXPECT_EQ(window->surfaceHandler->defaultControlSize, c.extent) << c.tool;
    // Stands in for the user's click. Each control goes 10 pixels higher than the one before.
    window->newControlRect = IRectangle(IPoint(40, 50 + 10 * count), c.extent);
    ITesting::sendCommand(*window, DESIGN_CMD_CREATE_CONTROL);
    // Raises the expected count within the check; from here on count is also the new control's
    // number, since controls count from 1.
    ASSERT_EQ(record()->controls.numItems, ++count) << c.tool;
    AControlDefSubItem* def = view()->controlDef(count);
    EXPECT_EQ(def->controlType.value, c.type) << c.tool;
    EXPECT_EQ(def->defaultValue.std(), c.text) << c.tool;
    EXPECT_EQ(def->name.std(), "");
    EXPECT_EQ(def->fieldNum.value, 0);
    EXPECT_EQ(def->fieldType.value, c.fieldType) << c.tool;
    EXPECT_EQ(ISize(def->width.value, def->height.value), c.extent);
    ASSERT_NE(view()->mainWindowOf(count), nullptr) << c.tool;
    EXPECT_EQ(view()->mainWindowOf(count)->id(), DESIGN_RECREATED_WINDOW_ID + count);
  }
  EXPECT_TRUE(record()->ramFlags & RECFLAG_CHANGED);
  // The form designer's tools arm nothing here.
  ITesting::sendCommand(*window, 17103);
  // Still the tool of the last case, so the foreign command did not reach the handler.
  EXPECT_EQ(window->surfaceHandler->lastToolId, 19112u);
}

// 100 pixels at 3691 a metre are 27.09 mm, which is 271 in tenths of a millimetre and 107 in
// hundredths of an inch. Minus 30 pixels are -8.13 mm and give -81, so negative lengths round to
// the nearest unit as well.
TEST_F(ReportDesignTest, ReportsMeasure3691DesignPixelsToTheMetre) {
  EXPECT_EQ(designPixelsToLoMetricX(100), 271);
  EXPECT_EQ(designPixelsToLoEnglishX(100), 107);
  EXPECT_EQ(designPixelsToLoMetricY(-30), -81);
  EXPECT_EQ(DesignBuild.pixelsPerMeter, 3691ul);
}

TEST_F(ReportDesignTest, ControlWindowsByTypeAndTheirIds) {
  ReportBuilder b(db, db.clientType);
  b.text(20, 200, "Client:");
  AControlDefSubItem* field = b.field(120, 200, F_NAME, 150, 20);
  field->additionalString = "Name";
  // The heading is set after the builder made the field, so the field is saved again before the
  // report is opened.
  ASSERT_EQ(field->save(), RC_OK);
  b.section("Report Body", 0, 150, 400, 100);
  b.control(CONTROL_TYPE_GROUPBOX, 0, 20, 400, 100, "Totals");
  // Types a report cannot hold (a script may write them) get no window.
  b.control(CONTROL_TYPE_ENTRY_FIELD, 10, 10, 100, 20, "");
  b.control(CONTROL_TYPE_CHECKBOX, 10, 40, 100, 20, "Check");
  open(b.save());
  ADesignView* v = view();
  // All six definitions count as controls, including the two that get no window; their numbers
  // stay valid but their descriptors hold a null control.
  ASSERT_EQ(v->numControls(), 6);
  // The ids are not evenly spaced: the display field at 5806 has its heading at 5807, and the next
  // control follows at 5810.
  const unsigned long windowIds[] = {5803, 5806, 5810, 5813};
  for (int i = 1; i <= 4; ++i) {
    ASSERT_NE(v->mainWindowOf(i), nullptr) << i;
    EXPECT_EQ(v->mainWindowOf(i)->id(), windowIds[i - 1]) << i;
  }
  auto* display = dynamic_cast<KLVDisplayField*>(v->descriptor(2)->control);
  ASSERT_NE(display, nullptr);
  ASSERT_NE(display->heading, nullptr);
  EXPECT_EQ(display->heading->id(), 5807ul);
  // A group box stands as a section box with its title.
  EXPECT_NE(dynamic_cast<KLVSectionBoxControl*>(v->descriptor(4)->control), nullptr);
  EXPECT_EQ(v->mainWindowOf(4)->text().std(), "Totals");
  EXPECT_NE(dynamic_cast<KLVSectionBoxControl*>(v->descriptor(3)->control), nullptr);
  for (int i : {5, 6}) EXPECT_EQ(v->descriptor(i)->control, nullptr) << i;
  EXPECT_TRUE(ITesting::shownMessages().empty());
  // Only the windows that exist can be picked: the view window and four controls.
  EXPECT_EQ(v->selectionList.numItems(), 6);   // the heading is an entry of its own
}

// A display field with a heading consists of two windows but stores a single position, which has
// to be the left edge of the pair.
TEST_F(ReportDesignTest, AMovedDisplayFieldStoresItsHeadingsLeftEdge) {
  ReportBuilder b(db, db.clientType);
  AControlDefSubItem* field = b.field(100, 100, F_NAME, 150, 20);
  field->additionalString = "Name";
  ASSERT_EQ(field->save(), RC_OK);
  open(b.save());
  ADesignView* v = view();
  AControlDefSubItem* def = v->controlDef(1);
  // Read from the opened view, so the check measures the move alone and not what opening may do to
  // the stored values.
  const long x = def->xPos.value, width = def->width.value;
  IWindow* data = v->mainWindowOf(1);
  auto* display = dynamic_cast<KLVDisplayField*>(v->descriptor(1)->control);
  ASSERT_NE(display, nullptr);
  IWindow* heading = display->heading;
  ASSERT_NE(heading, nullptr);
  // Moves heading and data together, as a drag of the whole field would. Only the data window is
  // then reported to the view, which must find the heading by itself.
  for (IWindow* w : {heading, data}) w->moveTo(w->position() + IPoint(20, 0));
  v->moveControlWindow(data);
  EXPECT_EQ(def->xPos.value, x + 20);
  EXPECT_EQ(def->xPos.value, heading->rect().left());
  // A move must not be taken for a resize.
  EXPECT_EQ(def->width.value, width);
}

// The second report is there so that a navigation command would have another record to go to; with
// only one, an unchanged record would prove nothing.
TEST_F(ReportDesignTest, NoNavigationAndOnlyItsOwnUnitCode) {
  ReportBuilder first(db, db.clientType);
  const unsigned long one = first.save();
  ReportBuilder second(db, db.clientType);
  second.report->name = "Second";
  second.save();
  open(one);
  KLVRec* shown = window->curRec;
  for (unsigned long command : {1228ul, 1229ul, 1230ul, 1231ul}) {
    ITesting::sendCommand(*window, command);
    EXPECT_EQ(window->curRec, shown) << command;
  }
  // The form designer's message code returns 0 for not handled and leaves the units in hundredths
  // of an inch. The report designer's own code returns 1 and switches them.
  EXPECT_EQ(window->customCommand(DESIGN_MSG_UNIT_MODE, DESIGN_UNITS_LOMETRIC), 0);
  EXPECT_EQ(view()->unitMode, DESIGN_UNITS_LOENGLISH);
  EXPECT_EQ(window->customCommand(REPORT_DESIGN_MSG_UNIT_MODE, DESIGN_UNITS_LOMETRIC), 1);
  EXPECT_EQ(view()->unitMode, DESIGN_UNITS_LOMETRIC);
  EXPECT_NE(window->statusLowerText().std().find("cm"), std::string::npos);
}

// Follows one report through its first save, a second save and a copy, counting the icons in
// folders 45 and 47 after each. The steps build on each other, so their order matters.
TEST_F(ReportDesignTest, ANewReportGetsItsIconsOnceAndACopyItsOwn) {
  open(0);
  record()->name = "Labels";
  record()->recordType.value = static_cast<int32_t>(db.clientType);
  ITesting::sendCommand(*window, 19103);
  window->newControlRect = IRectangle(IPoint(40, 50), ISize(40, 15));
  ITesting::sendCommand(*window, DESIGN_CMD_CREATE_CONTROL);
  ITesting::sendCommand(*window, KLVCMD_SAVE);
  // DesignReports stays open, on a new empty report as record windows do.
  ASSERT_NE(record(), nullptr);
  EXPECT_EQ(record()->recNum, 0ul);
  KLVItemSearch reports(0, REPORT_ITEM_TYPE, "", nullptr, 0);
  // The window has already moved on to an empty report, so the saved one is fetched from the
  // database as the last of its type.
  std::unique_ptr<KLVItem> saved(reportDef()->getItem(lastItem, nullptr, &reports, 0, 0));
  ASSERT_NE(saved, nullptr);
  const unsigned long num = saved->recNum;
  const int n = static_cast<int>(num);
  EXPECT_EQ(icons(45), (std::vector<Icon>{{"Labels", 14, n}}));
  // The print icon prints the report's own record type.
  EXPECT_EQ(icons(47), (std::vector<Icon>{{"Labels", 12, n, static_cast<int>(db.clientType)}}));

  // Saving the report again adds nothing.
  open(num);
  // Marks the report as changed by hand, so that there is something to save without altering its
  // contents.
  record()->ramFlags |= RECFLAG_CHANGED;
  ITesting::sendCommand(*window, KLVCMD_SAVE);
  EXPECT_EQ(icons(45).size(), 1u);
  EXPECT_EQ(icons(47).size(), 1u);

  // A changed report is offered for saving before it is copied; the copy is
  // the report as it stands, and its first save gives it icons of its own.
  record()->ramFlags |= RECFLAG_CHANGED;
  ITesting::clearShownMessages();
  // Answers yes to the question that copyRec asks; without the responder the default answer would
  // decide.
  ITesting::setMessageResponder([](const ITesting::ShownMessage&) { return IMessageBox::yes; });
  window->copyRec();
  ASSERT_FALSE(ITesting::shownMessages().empty());
  EXPECT_NE(ITesting::shownMessages()[0].text.std().find("Do you want to save it?"), std::string::npos);
  ASSERT_NE(record(), nullptr);
  // Number 0 means the copy is not stored yet, so the next save is its first, even though it has
  // the original's name and control.
  EXPECT_EQ(record()->recNum, 0ul);
  EXPECT_EQ(record()->controls.numItems, 1);
  EXPECT_EQ(record()->name.std(), "Labels");
  ITesting::sendCommand(*window, KLVCMD_SAVE);
  // One icon for the original and one for the copy in each folder, although both reports are
  // called Labels.
  EXPECT_EQ(icons(45).size(), 2u);
  EXPECT_EQ(icons(47).size(), 2u);
}

// Guards against positions creeping through repeated conversion between stored and window
// coordinates. Each round saves the open report and reads it back from the database, not from the
// window.
TEST_F(ReportDesignTest, SavingTwiceStoresTheSamePositions) {
  ReportBuilder b(db, db.clientType);
  b.section("Report Body", 0, 0, 400, 100);
  b.text(37, 40, "Client:");
  const unsigned long num = b.save();
  open(num);
  std::vector<std::vector<long>> stored[2];
  for (auto& positions : stored) {
    record()->ramFlags |= RECFLAG_CHANGED;
    ITesting::sendCommand(*window, KLVCMD_SAVE);
    auto again = reread(num);
    ASSERT_NE(again, nullptr);
    for (int i = 1; i <= again->controls.numItems; ++i) {
      auto* c = dynamic_cast<AControlDefSubItem*>(again->controls.item(i));
      positions.push_back({c->xPos.value, c->yPos.value, c->width.value, c->height.value});
    }
  }
  EXPECT_EQ(stored[0], stored[1]);
  // Index 1 is the text, the second control built. Comparing it with its original place shows that
  // the first save did not shift it either, which two equal rounds alone would not reveal.
  EXPECT_EQ(stored[0][1], (std::vector<long>{37, 40, 100, 10}));
}

// DesignReport runs its window modally and returns only when that closes, so the checks inside the
// window are queued before the call.
TEST_F(ReportDesignTest, DesignReportClosesAfterASaveAndBracketsItsWindow) {
  ReportBuilder b(db, db.clientType);
  b.text(37, 40, "Client:");
  const unsigned long num = b.save();
  std::string title;
  // Starts as true so that the test fails if the queued action never runs.
  bool navigation = true;
  ITesting::queueModalActions({[&](IFrameWindow& w) {
    title = w.title().std();
    auto* browse = dynamic_cast<KLVRecBrowse*>(&w);
    navigation = browse && browse->buttonBar && browse->buttonBar->first;
    // This save is the only command the window gets, so it must be what ends the modal run.
    ITesting::sendCommand(w, KLVCMD_SAVE);
  }});
  EXPECT_EQ(DesignReport(db.dir.module, num), 0);
  ASSERT_EQ(ITesting::shownModals().size(), 1u);
  EXPECT_TRUE(ITesting::shownModals()[0].ended);
  EXPECT_EQ(title.rfind("Design Reports", 0), 0u) << title;
  EXPECT_FALSE(navigation);
}

}  // namespace reportstest
