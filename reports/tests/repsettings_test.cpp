// The report designer's settings: the view each control type gets, the view
// following the type chosen in "Type:", the fields a display field offers by
// the section it stands in, and "Report View Settings".
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "controls.h"
#include "ibuttons.h"
#include "itemview_fixture.h"
#include "klvcontroltypeselect.h"
#include "klvdesignreports.h"
#include "klvdesignview.h"
#include "klvhandlers.h"
#include "klvrepviewsettings.h"
#include "klvsettingsviews.h"
#include "report_fixture.h"
#include "viewitem.h"

using namespace reportstest;
using itemviewtest::OpenRecordWindow;
using itemviewtest::PicturePath;

namespace {

// A null combo gives an empty list, because the loop tests the pointer before it asks for the
// count. A caller can pass the result of a failed cast, and its expectations about the texts then
// fail instead of the program.
std::vector<std::string> ItemTexts(KLVComboBox* combo) {
  std::vector<std::string> texts;
  for (unsigned long i = 0; combo && i < combo->count(); ++i) texts.push_back(combo->itemText(i).std());
  return texts;
}

bool Holds(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Holds one record window at a time on a control definition of the report. def and settings are
// plain pointers used for comparing and reading back. After a type change the window may show
// another view, so the tests go through shown() rather than settings.
class RepSettingsTest : public ::testing::Test {
protected:
  void SetUp() override {
    module = std::make_unique<KLVModule>(&db.dir.program, nullptr, "KLVOOT01");
    ASSERT_EQ(module->load(), 0);
    // ITesting keeps the shown messages across tests. Clearing them lets a test count just its
    // own, as the one for an empty name does when it expects exactly one.
    ITesting::clearShownMessages();
  }
  void TearDown() override {
    // The window goes before the switch, since its view refers to the switch as typeSelectHandler.
    browse.reset();
    typeSwitch.reset();
  }

  // The settings view the designer chooses for the definition, served by the
  // type switch, in a record window.
  void open(AControlDefSubItem* d) {
    // Tests call open() in loops. The old window has to be closed before the assignment to
    // typeSwitch below destroys the handler its view uses.
    browse.reset();
    def = d;
    // The view is chosen once, from the type the definition has now. Later choices in the type
    // list go through the switch, which can pick another view for the same type.
    settings = MakeControlSettingsView(module.get(), def->controlType.value, def->recDef);
    typeSwitch = std::make_unique<AControlTypeSelectHandler>(settings);
    browse = OpenRecordWindow(def, settings);
  }
  KLVRecView* shown() { return browse->currentView(); }
  template <class T>
  T* control(unsigned long id) {
    // Null when the shown view has no control with this id or when it is of another class.
    return dynamic_cast<T*>(shown()->viewWindow->windowWithId(id));
  }
  void chooseType(unsigned long type) {
    // Setting the list only announces the choice. The view is replaced while events are processed,
    // so without the wait below shown() could still give the old view.
    control<KLVComboBox>(5201)->setValue(type);
    ITesting::processEventsFor(10);
  }

  // db must stay declared before report, whose initializer uses both the database and its client
  // type. Members are destroyed in reverse, so the builder also deletes its record while the
  // database still exists.
  ReportDb db;
  ReportBuilder report{db, db.clientType};
  std::unique_ptr<KLVModule> module;
  std::unique_ptr<AControlTypeSelectHandler> typeSwitch;
  std::unique_ptr<KLVRecBrowse> browse;
  AControlDefSubItem* def = nullptr;
  AControlSettingsView* settings = nullptr;
};

// The dialog expected here is the one a definition opens on, which can differ from the one its
// type gets when chosen later. Type 3 opens on 5192 but is given 5181 when chosen, and type 11
// opens on 5181 but is given 5189.
TEST_F(RepSettingsTest, EachControlTypeGetsItsViewAndKeepsItWhileShown) {
  struct Case {
    int type;
    unsigned long dialog;
  };
  const Case cases[] = {{2, 5191}, {3, 5192}, {12, 5195}, {26, 5195}, {17, 5193}, {8, 5181}, {11, 5181}, {1, 5181}};
  for (const Case& c : cases) {
    open(report.control(c.type, 10, 20, 140, 30, "Title"));
    ITesting::processEventsFor(10);
    // Showing the definition's own type is no choice of another.
    EXPECT_EQ(shown(), settings) << c.type;
    EXPECT_EQ(settings->windowId, c.dialog) << c.type;
    EXPECT_EQ(settings->typeSelectHandler, typeSwitch.get()) << c.type;
    // Starts at 0, so that 140 can only come from the entry field, which shows the width passed to
    // control() above.
    long width = 0;
    ASSERT_NE(control<KLVEntryField>(5211), nullptr) << c.type;
    control<KLVEntryField>(5211)->getValue(width);
    EXPECT_EQ(width, 140) << c.type;
  }
}

TEST_F(RepSettingsTest, ChoosingATypeWithAViewOfItsOwnSwapsTheViewOnTheSameRecord) {
  open(report.text(10, 20, "Name:"));
  // Kept to compare pointers after the swap: the window must go on with the same record object,
  // not with an equal copy.
  KLVRec* rec = browse->curRec;
  // No save command follows in this test, so the new name can reach def only if the swap itself
  // reads the old view's controls.
  control<KLVEntryField>(5203)->setValue("Renamed");
  chooseType(11);
  ASSERT_NE(shown(), settings);
  EXPECT_EQ(shown()->windowId, 5189u);
  // The switch must move on to the new view, or it would handle the next choice for a view that is
  // no longer shown.
  EXPECT_EQ(typeSwitch->view, shown());
  EXPECT_EQ(browse->curRec, rec);
  // What the old view showed was read back first, and the new view shows it.
  EXPECT_EQ(def->controlType.value, 11);
  EXPECT_EQ(def->name, KLVString("Renamed"));
  KLVString name;
  control<KLVEntryField>(5203)->getValue(name);
  EXPECT_EQ(name, KLVString("Renamed"));

  // 11 again: handled, nothing replaced.
  KLVRecView* pushButtonView = shown();
  KLVViewWindow* window = pushButtonView->viewWindow;
  auto* type = control<KLVComboBox>(5201);
  // The event is handed straight to the switch so that its return value can be checked. True means
  // it took the event even though there was nothing to replace.
  IControlEvent again(type, IControlEvent::selectionChanged, type);
  EXPECT_TRUE(typeSwitch->dispatchHandlerEvent(again));
  ITesting::processEventsFor(10);
  // View and window are compared separately, because a view could stay the same object and still
  // have its window made again.
  EXPECT_EQ(shown(), pushButtonView);
  EXPECT_EQ(shown()->viewWindow, window);
}

// Choices made in quick succession must end as if only the last had been made. For {7, 13} the
// dialog is 5188, the same as for 13 alone, and not the 5190 that 7 would get. A chosen 2 gets
// 5181, although a text definition opens on 5191.
TEST_F(RepSettingsTest, TheTypeChosenLastDecidesTheView) {
  struct Case {
    std::vector<unsigned long> choices;
    unsigned long dialog;
  };
  const Case cases[] = {
      {{13}, 5188}, {{7}, 5190}, {{3}, 5181}, {{7, 13}, 5188}, {{11, 2}, 5181},
  };
  for (const Case& c : cases) {
    // Each case starts from a new text definition in a new window, so the view left by the case
    // before has no influence.
    open(report.text(10, 20, "Name:"));
    // Several choices before the window gets to replace the view.
    for (unsigned long t : c.choices) control<KLVComboBox>(5201)->setValue(t);
    ITesting::processEventsFor(10);
    EXPECT_EQ(shown()->windowId, c.dialog) << c.choices.back();
    // The record must hold the last choice as well, not one that was passed over on the way.
    EXPECT_EQ(static_cast<unsigned long>(def->controlType.value), c.choices.back());
  }
  // From the default view on, 11 still gets the push-button view.
  open(report.control(8, 10, 20, 100, 20, ""));
  chooseType(11);
  EXPECT_EQ(shown()->windowId, 5189u);
}

// The section covers x from 0 and y from 100, 400 wide and 100 high. The field's own corner
// decides: at 399,199 it still counts as inside although it is 50 wide and reaches past the edge.
// At 20,200 it is outside, because the upper edge no longer belongs to the section. Outside every
// section the report's own type applies.
TEST_F(RepSettingsTest, ADisplayFieldOffersTheFieldsOfTheSectionItStandsIn) {
  AControlDefSubItem* orders = report.section("Report Body", 0, 100, 400, 100);
  orders->recordType.value = static_cast<int32_t>(db.orderType);
  report.section("Page Header", 0, 300, 400, 50);   // of the report's own type
  struct Case {
    long x, y;
    bool orderFields;
  };
  const Case cases[] = {{20, 120, true}, {399, 199, true}, {20, 320, false}, {20, 20, false}, {20, 200, false}};
  for (const Case& c : cases) {
    open(report.field(c.x, c.y, 2, 50));
    auto fields = ItemTexts(control<KLVComboBox>(5205));
    // "Item" exists only in Order and "City" only in Client. Checking both refuses a mixed list as
    // well as an empty one.
    EXPECT_EQ(Holds(fields, "Item"), c.orderFields) << c.x << "," << c.y;
    EXPECT_EQ(Holds(fields, "City"), !c.orderFields) << c.x << "," << c.y;
  }
}

TEST_F(RepSettingsTest, ASectionsSettingsPicture) {
  AControlDefSubItem* body = report.section("Report Body", 0, 100, 400, 100);
  // The values are set before open(), since the view shows what the definition holds when the
  // window is made.
  body->recordType.value = static_cast<int32_t>(db.orderType);
  body->options.value = 1;
  body->additionalInfo1.value = 3;
  open(body);
  EXPECT_EQ(shown()->windowId, 5195u);
  KLVInt recType(0, 32, 1, 0);
  control<KLVComboBox>(5542)->getValue(recType);
  EXPECT_EQ(recType.value, static_cast<int32_t>(db.orderType));
  EXPECT_TRUE(ITesting::writePicture(*browse, PicturePath("report-section-settings.png")));
}

// The designer window as the dialog's owner: it keeps the units it is sent.
class UnitsOwner : public IFrameWindow, public KLVCustomMsgHandler {
public:
  UnitsOwner() : IFrameWindow(1, nullptr, nullptr, IRectangle(0, 0, 300, 200)) {
    // The object is both the window and the handler of its own messages, so it has to attach
    // itself before a dialog can reach customCommand().
    KLVCustomMsgHandler::handleEventsFor(this);
  }
  // Detached in the destructor body, while the window and handler bases are both still whole.
  ~UnitsOwner() override { KLVCustomMsgHandler::stopHandlingEventsFor(this); }
  int customCommand(unsigned long code, unsigned long value) override {
    // Kept in order of arrival: first the message code, which is 5252 for units, then the units
    // value.
    messages.emplace_back(code, value);
    return 1;
  }
  std::vector<std::pair<unsigned long, unsigned long>> messages;
};

// One owner serves every dialog of a test, so its messages add up over several calls of run()
// unless the test clears them.
class RepViewSettingsTest : public RepSettingsTest {
protected:
  void run(ITesting::ModalHook hook) {
    // The hook has to be queued before the dialog starts, because DoEntryWindow runs it modally
    // and the hook works it from inside. The hook must end the dialog with command 1 (save) or 2
    // (cancel). run() returns after that, so hooks may capture the test's local variables by
    // reference.
    ITesting::queueModalActions({std::move(hook)});
    DoEntryWindow(0, new ARepViewWindowSettingsView(REPORT_VIEW_SETTINGS_DIALOG_ID, &owner, nullptr, report.report));
  }
  static ISettingButton* button(IFrameWindow& dialog, unsigned long id) {
    return dynamic_cast<ISettingButton*>(dialog.windowWithId(id));
  }
  static KLVComboBox* list(IFrameWindow& dialog, unsigned long id) {
    return dynamic_cast<KLVComboBox*>(dialog.windowWithId(id));
  }
  AReportViewItem* rec() { return report.report; }

  UnitsOwner owner;
};

TEST_F(RepViewSettingsTest, ListsStartWithAnyTypeAndNoIndexAndShowTheReportsChoice) {
  AIndexItem* index = itemstest::MakeIndexRecord(db.dir, "By Name", db.clientType, {F_NAME}, 0);
  // The report refers to its index by record number, so the index object can be deleted once the
  // number is taken.
  rec()->indexRecNum.value = static_cast<int32_t>(index->recNum);
  delete index;
  // Filled inside the hook, because the dialog's controls cannot be read after run() has returned.
  std::vector<std::string> types, indexes;
  unsigned long shownType = 0, shownIndex = 0;
  KLVString shownName;
  run([&](IFrameWindow& dialog) {
    types = ItemTexts(list(dialog, 5469));
    indexes = ItemTexts(list(dialog, 5471));
    list(dialog, 5469)->getValue(shownType);
    list(dialog, 5471)->getValue(shownIndex);
    dynamic_cast<KLVEntryField*>(dialog.windowWithId(5343))->getValue(shownName);
    EXPECT_TRUE(ITesting::writePicture(dialog, PicturePath("report-view-settings.png")));
    ITesting::sendCommand(dialog, 2);
  });
  // At least three: the "<Any Type>" entry, Client and Order. Other types of the database may be
  // listed too, so the count is not exact.
  ASSERT_GE(types.size(), 3u);
  EXPECT_EQ(types[0], "<Any Type>");
  EXPECT_TRUE(Holds(types, "Client") && Holds(types, "Order"));
  // Exact, since the index made above is the only one for the client type.
  ASSERT_EQ(indexes.size(), 2u);
  EXPECT_EQ(indexes[0], "<No Index>");
  EXPECT_EQ(indexes[1], "By Name");
  EXPECT_EQ(shownType, db.clientType);
  EXPECT_EQ(shownIndex, static_cast<unsigned long>(rec()->indexRecNum.value));
  EXPECT_EQ(shownName, KLVString("Test report"));
  EXPECT_TRUE(owner.messages.empty()) << "Cancel sends no units";

  // A report of any type shows "<Any Type>", not an empty choice.
  rec()->recordType.value = 0;
  KLVString shownText;
  run([&](IFrameWindow& dialog) {
    list(dialog, 5469)->getValue(shownText);
    ITesting::sendCommand(dialog, 2);
  });
  EXPECT_EQ(shownText, KLVString("<Any Type>"));
}

// Inches send 20 and centimeters 12; with neither selected the dialog sends 20 too. The third case
// opens after centimeters were saved by the second, and so shows that the choice is not
// remembered.
TEST_F(RepViewSettingsTest, SaveSendsTheUnitsAndTheDialogAlwaysOpensOnInches) {
  struct Case {
    bool inches, centimeters;
    unsigned long units;
  };
  const Case cases[] = {{true, false, 20}, {false, true, 12}, {false, false, 20}};
  for (const Case& c : cases) {
    owner.messages.clear();
    bool openedOnInches = false;
    run([&](IFrameWindow& dialog) {
      // Read before the hook touches the buttons, otherwise it would see its own settings.
      openedOnInches = button(dialog, 5465)->isSelected() && !button(dialog, 5466)->isSelected();
      button(dialog, 5465)->select(c.inches);
      button(dialog, 5466)->select(c.centimeters);
      ITesting::sendCommand(dialog, 1);
    });
    EXPECT_TRUE(openedOnInches) << c.units;
    ASSERT_EQ(owner.messages.size(), 1u) << c.units;
    EXPECT_EQ(owner.messages[0].first, 5252u);
    EXPECT_EQ(owner.messages[0].second, c.units);
  }
}

TEST_F(RepViewSettingsTest, AnEmptyNameKeepsTheDialogOpenAndTheReportAsItWas) {
  // Cleared first, so that a flag found set at the end can only come from the dialog.
  rec()->ramFlags &= ~RECFLAG_CHANGED;
  bool stayedOpen = false;
  bool nameHasFocus = false;
  int32_t typeAfterRefusal = -1;
  run([&](IFrameWindow& dialog) {
    dialog.windowWithId(5343)->setText("");
    // The type is changed along with the empty name, so that a save which stored some of the
    // values before refusing would show.
    list(dialog, 5469)->setValue(db.orderType);
    ITesting::sendCommand(dialog, 1);
    stayedOpen = dialog.isVisible();
    nameHasFocus = dialog.windowWithId(5343)->hasFocus();
    // Read between the refused save and the cancel, to show that the refusal itself stored
    // nothing.
    typeAfterRefusal = rec()->recordType.value;
    // The refused dialog is still running and must be ended here, or run() would not return.
    ITesting::sendCommand(dialog, 2);
  });
  EXPECT_TRUE(stayedOpen);
  EXPECT_TRUE(nameHasFocus);
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text, IString("You must enter any View Name."));
  EXPECT_EQ(typeAfterRefusal, static_cast<int32_t>(db.clientType));
  EXPECT_EQ(rec()->name, KLVString("Test report"));
  EXPECT_FALSE(rec()->ramFlags & RECFLAG_CHANGED);
  // The units went to the designer all the same.
  EXPECT_EQ(owner.messages.size(), 1u);
}

// The first case saves the values the report already has and must leave the change flag clear.
// Each of the others differs in one value only, so each value is shown to set the flag by itself.
TEST_F(RepViewSettingsTest, SaveStoresNameTypeAndIndexAndEachIsAChange) {
  AIndexItem* index = itemstest::MakeIndexRecord(db.dir, "By City", db.clientType, {F_CITY}, 0);
  const auto indexNum = static_cast<int32_t>(index->recNum);
  delete index;
  struct Case {
    const char* name;
    unsigned long type;
    int32_t index;
    bool changed;
  };
  const Case cases[] = {
      {"Test report", db.clientType, 0, false},
      {"Test report", db.orderType, 0, true},
      {"Test report", db.clientType, indexNum, true},
      {"Client List", db.clientType, 0, true},
  };
  for (const Case& c : cases) {
    // Put back for every case, as the one before has stored its own values and perhaps set the
    // flag.
    rec()->name = "Test report";
    rec()->recordType.value = static_cast<int32_t>(db.clientType);
    rec()->indexRecNum.value = 0;
    rec()->ramFlags &= ~RECFLAG_CHANGED;
    run([&](IFrameWindow& dialog) {
      dialog.windowWithId(5343)->setText(c.name);
      list(dialog, 5469)->setValue(c.type);
      list(dialog, 5471)->setValue(static_cast<unsigned long>(c.index));
      ITesting::sendCommand(dialog, 1);
    });
    EXPECT_EQ(rec()->name, KLVString(c.name)) << c.name << c.type << c.index;
    EXPECT_EQ(rec()->recordType.value, static_cast<int32_t>(c.type)) << c.name << c.type << c.index;
    EXPECT_EQ(rec()->indexRecNum.value, c.index) << c.name << c.type << c.index;
    EXPECT_EQ((rec()->ramFlags & RECFLAG_CHANGED) != 0, c.changed) << c.name << c.type << c.index;
  }
  // Cancel stores nothing.
  run([&](IFrameWindow& dialog) {
    dialog.windowWithId(5343)->setText("Other");
    list(dialog, 5469)->setValue(db.orderType);
    ITesting::sendCommand(dialog, 2);
  });
  // The last case above left this name and the client type in the report, so these are the values
  // Cancel must keep.
  EXPECT_EQ(rec()->name, KLVString("Client List"));
  EXPECT_EQ(rec()->recordType.value, static_cast<int32_t>(db.clientType));
}

// The report designer's window asking for the settings of what was double-clicked.
class RepDesignSettingsTest : public RepSettingsTest {
protected:
  // The window was made with the search and the module, so it is closed before either of them
  // goes.
  void TearDown() override {
    window.reset();
    RepSettingsTest::TearDown();
  }
  void openDesign() {
    // The designer opens a record fetched by number, so the builder's report is saved first. The
    // tests then look at window->curRec and definition(n), not at the builder's record.
    const unsigned long recNum = report.save();
    search = std::make_unique<KLVItemSearch>(0, REPORT_ITEM_TYPE, "", nullptr, 0);
    KLVItem* rec = db.dir.def(REPORT_ITEM_TYPE)->getItem(recNum, search.get(), 0, 1);
    ASSERT_NE(rec, nullptr);
    window.reset(NewReportDesignWindow(module.get(), rec, REPORT_DESIGN_BROWSE_FLAGS, search.get()));
    window->showItem(window->curRec, nullptr);
    window->show();
    ITesting::processEventsFor(10);
  }
  ADesignView* view() { return window->designView(); }
  AControlDefSubItem* definition(int n) { return view()->controlDef(n); }
  // Sends the message the designer gets for a double-click instead of moving a mouse. The handle
  // says which window was meant, and a null window is sent as handle 0.
  void doubleClicked(IWindow* w) {
    window->sendEvent(KLVCustomMsgHandler::customMessage, IEventData(DESIGN_MSG_OPEN_SETTINGS),
                      IEventData(w ? w->handle() : 0ul));
  }

  // Declared before window, so that it is also destroyed after it.
  std::unique_ptr<KLVItemSearch> search;
  std::unique_ptr<ADesignBrowse> window;
};

TEST_F(RepDesignSettingsTest, TheViewFrameOpensTheReportsSettingsWhoseUnitsTheDesignerTakes) {
  report.text(10, 20, "Name:");
  openDesign();
  // 12 stands for centimeters, as the dialog sends it. The dialog still opens on inches, so the
  // hook has to select centimeters for the designer to be sent 12.
  view()->unitMode = 12;
  bool onInches = false;
  ITesting::queueModalActions({[&](IFrameWindow& dialog) {
    onInches = dynamic_cast<ISettingButton*>(dialog.windowWithId(5465))->isSelected();
    dynamic_cast<ISettingButton*>(dialog.windowWithId(5466))->select();
    dialog.windowWithId(5343)->setText("Client Labels");
    ITesting::sendCommand(dialog, 1);
  }});
  // Right after opening, the first entry of the selection list is the view's own frame, which
  // leads to the report's settings instead of a control's.
  doubleClicked(view()->selectionList.first()->window);
  auto modals = ITesting::shownModals();
  ASSERT_FALSE(modals.empty());
  EXPECT_EQ(modals.back().title, IString("Report View Settings"));
  EXPECT_TRUE(onInches);
  EXPECT_EQ(view()->unitMode, 12);
  EXPECT_EQ(dynamic_cast<AItemViewItem*>(window->curRec)->name, KLVString("Client Labels"));
}

TEST_F(RepDesignSettingsTest, AControlsSettingsFollowTheTypeChosenAndTheControlIsMadeAgain) {
  report.section("Report Body", 0, 100, 400, 100);
  report.text(10, 120, "Name:");
  openDesign();
  unsigned long before = 0, after = 0;
  ITesting::queueModalActions({[&](IFrameWindow& record) {
    auto* browse = dynamic_cast<KLVRecBrowse*>(&record);
    ASSERT_NE(browse, nullptr);
    before = browse->currentView()->windowId;
    // The definition opens on 5191 as a text. Choosing 12 leads to 5181, although a definition
    // that already has type 12 opens on 5195.
    dynamic_cast<KLVComboBox*>(browse->currentView()->viewWindow->windowWithId(5201))->setValue(12);
    ITesting::processEventsFor(10);
    after = browse->currentView()->windowId;
    ITesting::sendCommand(record, 1);   // Save Record
  }});
  // Controls are numbered from 1 in the order they were added: the section is 1 and the text 2.
  doubleClicked(view()->mainWindowOf(2));
  EXPECT_EQ(before, 5191u);
  EXPECT_EQ(after, 5181u);
  EXPECT_EQ(definition(2)->controlType.value, 12);
  // A group box on a report is a section box, made again where the text was.
  ASSERT_NE(view()->mainWindowOf(2), nullptr);
  // The window is asked for again rather than kept from before, because saving replaced it.
  EXPECT_EQ(view()->mainWindowOf(2)->id(), 5902u);

  // The section's own settings view.
  ITesting::queueModalActions({[&](IFrameWindow& record) {
    before = dynamic_cast<KLVRecBrowse*>(&record)->currentView()->windowId;
    ITesting::sendCommand(record, 2);
  }});
  doubleClicked(view()->mainWindowOf(1));
  EXPECT_EQ(before, 5195u);
}

}  // namespace
