// The To Do module, the action event details list and the calendar module on a
// database of Person, Event Details and Notes: where the records land, the
// values the calendar, item windows and report printer rely on, the builds
// with and without "Event Details", and the mends.
#include <gtest/gtest.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <map>
#include "browse.h"
#include "calendar_fixture.h"
#include "ipagerecord.h"
#include "iprinter.h"
#include "item.h"
#include "itemview_fixture.h"
#include "klvitemcombo.h"
#include "klvitemsearch.h"
#include "klvmodule.h"
#include "klvmodules.h"
#include "klvrecedit.h"
#include "klvreportoptions.h"
#include "modules_fixture.h"
#include "print.h"

namespace {

using namespace impexptest;

using Icons = std::map<unsigned long, std::vector<Icon>>;

// Short names for the record types, so that an expected build reads as one line per record. Tests
// with a local of the same letter would hide them.
const unsigned long D = ITEMDEF_ITEM_TYPE, V = VIEW_ITEM_TYPE, R = REPORT_ITEM_TYPE, X = INDEX_ITEM_TYPE,
                    F = FOLDER_ITEM_TYPE;

// The name lives in a different class for each kind of record, so the casts are tried in turn. A
// kind that matches none gives an empty text, which is what the plans expect of a folder.
std::string NameOf(KLVItem* rec) {
  if (auto* d = dynamic_cast<AItemDefItem*>(rec)) return d->name.std();
  if (auto* v = dynamic_cast<AItemViewItem*>(rec)) return v->name.std();
  if (auto* x = dynamic_cast<AIndexItem*>(rec)) return x->name.std();
  return "";
}

// Flattens function options to eight numbers in a fixed order: function, item type, command, item
// number, view number, option and the two additional infos. The expected lists below are read by
// that order: {83, 0, 0, 0, 5, 0, 9, 0} is function 83 with view 5 and additional info 9.
std::vector<int32_t> Fn(const KLVFunctionOptions& o) {
  return {o.functionId.value, o.itemType.value,        o.command.value,         o.itemNum.value,
          o.viewNum.value,    o.functionOption.value,  o.additionalInfo.value,  o.additionalInfo2.value};
}

// Builds the modules on small databases and reads the saved records back by number. The tests rely
// on records being numbered in the order they are saved, so a builder that saves one record more
// or less shifts the numbers after it.
class ToDoCalendar : public ModuleRunTest {
protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    // The records are examined as stored, so linking stays off. The window test turns it on once
    // its data is saved.
    SetAutoLinkAndScaling("OFF");
  }
  // Gives a loop a fresh database for its next round. The type numbers below are not cleared:
  // after database(false), eventType and noteType still hold the last round's values and must not
  // be used.
  void restart() {
    TearDown();
    SetUp();
  }
  // Person and, with events, Event Details and Notes; with contacts, small
  // "Individual" and "Business" types where the contacts module puts its own.
  void database(bool events, bool contacts = true) {
    // The next record saved gets number count() + 1, and a builder saves its definition first, so
    // the type's number is known before the build. This must be read before the builder runs.
    personType = static_cast<int32_t>(count() + 1);
    BuildModule(g, PersonTable());
    if (events) {
      eventType = static_cast<int32_t>(count() + 1);
      BuildEventDetails(g, personType);
      noteType = static_cast<int32_t>(count() + 1);
      BuildNotesModule(g, 0);
    }
    // The field counts matter to the listing test, which writes field 8 of Individual and field 2
    // of Business.
    if (contacts) {
      individual = defineType("Individual", 8);
      business = defineType("Business", 2);
    }
    // Stops a complaint from the set-up being taken for one from the module under test.
    EXPECT_EQ(messages(), std::vector<std::string>{});
  }
  int32_t defineType(const char* name, int fields) {
    SetNewDef(g, name, I(0), "", I(0), I(0));
    // The fields are all texts with the same name, since the tests reach them by number.
    for (int i = 0; i < fields; ++i) AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Field");
    // With an empty key SaveRec adds a new record and returns its number, which becomes the type's
    // number.
    return static_cast<int32_t>(SaveRec(g, ""));
  }
  // Takes a snapshot of the folders from the main folder to the jump list, both included. Tests
  // take one before a build and one after, and compare them with added().
  Icons allIcons() {
    Icons out;
    for (unsigned long f = mainFolderNum; f <= jumpListFolderNum; ++f) out[f] = icons(f);
    return out;
  }
  // The icons each folder gained, in order.
  static std::vector<std::pair<unsigned long, Icon>> added(const Icons& before, const Icons& after) {
    // New icons are taken to stand at the end of a folder: if it had two icons and now has three,
    // only the one at index 2 is reported. An icon changed in place goes unnoticed.
    std::vector<std::pair<unsigned long, Icon>> out;
    for (const auto& [folder, list] : after)
      for (size_t i = before.at(folder).size(); i < list.size(); ++i) out.push_back({folder, list[i]});
    return out;
  }
  // Checks type and name of the records from N+1 on; N.
  void expectPlaced(unsigned long n, const std::vector<std::pair<unsigned long, const char*>>& plan) {
    // The exact count catches records saved beyond the plan, which the loop below would not look
    // at.
    EXPECT_EQ(count(), n + plan.size());
    for (size_t k = 0; k < plan.size(); ++k) {
      // Entry k of the plan is record N + k + 1, as the list counts from 0 and the records from 1.
      std::unique_ptr<KLVItem> rec(read<KLVItem>(n + k + 1));
      // A record that cannot be read fails the check without being dereferenced, as the tests of
      // its type and name come after the null test.
      EXPECT_TRUE(rec && rec->recType() == plan[k].first && NameOf(rec.get()) == plan[k].second)
          << "N+" << k + 1 << " " << plan[k].second;
    }
  }
  // Adds up the yes answers as ones, over controls numbered from 1. Declaring this overload would
  // hide the count() of records inherited from the base class, so the using line below brings that
  // back.
  static int count(AItemViewItem* view, const std::function<bool(AControlDefSubItem*)>& which) {
    int n = 0;
    for (int i = 1; i <= view->controls.numItems; ++i) n += which(control(view, i));
    return n;
  }
  using ModuleRunTest::count;

  // Zero means that the type was not built, which is also the number the builders store for a
  // missing type.
  int32_t personType = 0, eventType = 0, noteType = 0, individual = 0, business = 0;
};

// Runs the same checks on both forms of the module. With Event Details one more view is saved at
// N+5, so the records after it move up by one: the Action view is N+6 instead of N+5 and the
// report N+13 instead of N+12. Adding e to a number makes up for that.
TEST_F(ToDoCalendar, ToDoWithAndWithoutEventDetails) {
  for (int e : {1, 0}) {
    SCOPED_TRACE(e ? "with Event Details" : "without Event Details");
    if (!e) restart();
    database(e);
    const unsigned long n = count();
    // Record numbers are unsigned, but the stored fields are 32-bit signed, so the expected values
    // are converted here.
    const auto N = [&](int k) { return static_cast<int32_t>(n) + k; };
    const Icons before = allIcons();
    // The Action definition is the fourth record of the build, so its number, N+4, is forecast and
    // passed in before it exists.
    EXPECT_EQ(BuildToDoModule(g, N(4), personType), RC_OK);
    std::vector<std::pair<unsigned long, const char*>> plan{
        {D, "Action Type"}, {V, "Action Type"}, {X, "Action"}, {D, "Action"}, {V, "Action Event Details List"},
        {V, "Action"}, {D, "To Do Table of Contents"}, {V, "To Do Table of Contents"}, {F, ""}, {X, "ActnUsr"},
        {D, "To Do Listing"}, {V, "To Do Listing"}, {R, "To Do Listing"}};
    // Index 4 is the event details list, the one record that the build without events leaves out.
    if (!e) plan.erase(plan.begin() + 4);
    expectPlaced(n, plan);
    // Starting at n + 1 limits the check to records of this build.
    EXPECT_EQ(CheckReferences(n + 1), std::vector<std::string>{});
    EXPECT_EQ(messages(), std::vector<std::string>{});

    auto action = read<AItemDefItem>(n + 4);
    EXPECT_EQ(action->defaultView.value, N(5 + e));
    EXPECT_EQ(action->dataStringFunctionId.value, 45);
    EXPECT_EQ(action->iconFileName, "todo.ico");
    std::vector<int> specials;
    for (int i = 1; i <= action->fieldDefs.numItems; ++i) specials.push_back(field(action.get(), i)->specialFieldId.value);
    EXPECT_EQ(specials, (std::vector<int>{125, 126, 127, 128, 0, 130, 1, 131}));
    EXPECT_EQ(field(action.get(), 2)->options.value, FIELDINFO_OPTIONS_UINT8);

    auto view = read<AItemViewItem>(n + 5 + e);
    // The event controls are added at the end, as 12 and 13, so the first eleven keep their
    // positions in both forms.
    ASSERT_EQ(view->controls.numItems, 11 + 2 * e);
    EXPECT_EQ(control(view.get(), 1)->additionalInfo1.value, individual);
    EXPECT_EQ(control(view.get(), 1)->additionalInfo2.value, business);
    // The action types listed here are records of the build's own first definition.
    EXPECT_EQ(control(view.get(), 3)->additionalInfo1.value, N(1));
    EXPECT_EQ(control(view.get(), 8)->additionalInfo1.value, personType);
    if (e) {
      EXPECT_EQ(control(view.get(), 12)->specialControlId.value, 53);
      // In the order of Fn: function 83, the list view N+5 as view number and the event type as
      // additional info.
      EXPECT_EQ(Fn(control(view.get(), 13)->functionOptions), (std::vector<int32_t>{83, 0, 0, 0, N(5), 0, eventType, 0}));
      auto list = read<AItemViewItem>(n + 5);
      // The list view belongs to the Action definition, while its second control names the event
      // type.
      EXPECT_EQ(list->recDefNum.value, N(4));
      EXPECT_EQ(control(list.get(), 2)->additionalInfo1.value, eventType);
    }

    // The print window: seven controls with function options of their own,
    // eleven print check boxes.
    auto print = read<AItemViewItem>(n + 11 + e);
    ASSERT_EQ(print->controls.numItems, 26);
    // The yardstick for the count below: a control has options of its own if one of its eight
    // numbers differs from these.
    const KLVFunctionOptions fresh(1, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(count(print.get(),
                    [&](AControlDefSubItem* c) {
                      return c->controlType.value != CONTROL_TYPE_PRINT_CHECKBOX &&
                             Fn(c->functionOptions) != Fn(fresh);
                    }),
              7);
    // Collected in control order, so an index into boxes counts check boxes and not controls.
    std::vector<std::vector<int32_t>> boxes;
    for (int i = 1; i <= 26; ++i)
      if (control(print.get(), i)->controlType.value == CONTROL_TYPE_PRINT_CHECKBOX)
        boxes.push_back(Fn(control(print.get(), i)->functionOptions));
    ASSERT_EQ(boxes.size(), 11u);
    EXPECT_EQ(boxes[0], (std::vector<int32_t>{0, N(4), 0, 0, 0, 0, 8, 0}));
    // A box for the contacts names two types at once: individual as item type and business as item
    // number.
    EXPECT_EQ(boxes[1], (std::vector<int32_t>{0, individual, 0, business, 0, 0, -50, 0}));
    EXPECT_EQ(boxes[10], (std::vector<int32_t>{0, individual, 0, business, 0, 0, -70, 0}));

    auto report = read<AReportViewItem>(n + 12 + e);
    // Comparing a pair shows both sizes in one failure message.
    EXPECT_EQ(std::make_pair(report->width.value, report->height.value), std::make_pair(800, 940));
    EXPECT_EQ(report->recordType.value, N(4));
    ASSERT_EQ(report->controls.numItems, 38);
    // Controls 10 and 23 are the places where the report names the two contact types. Without
    // contacts both hold zero, as a later test shows.
    EXPECT_EQ(control(report.get(), 10)->recordType.value, individual);
    EXPECT_EQ(control(report.get(), 23)->recordType.value, business);
    EXPECT_EQ(control(report.get(), 38)->specialControlId.value, 41);
    EXPECT_EQ(control(report.get(), 38)->additionalString, "");   // the page number alone

    // The contents window keeps the name the item windows look for.
    auto contents = read<AItemViewItem>(n + 7 + e);
    EXPECT_EQ(contents->name, "To Do Table of Contents");
    EXPECT_EQ(contents->controls.numItems, 16);
    EXPECT_EQ(control(contents.get(), 16)->columns.numItems, 4);

    // The icons come out by folder number, because the snapshots are sorted maps, and within a
    // folder in the order they were added.
    std::vector<std::pair<unsigned long, std::string>> gained;
    for (const auto& [folder, icon] : added(before, allIcons())) gained.push_back({folder, icon.text});
    std::vector<std::pair<unsigned long, std::string>> expected{
        {33, "To Do"}, {36, "Action"}, {38, "Action Type"}, {41, "Action"}, {42, "To Do Table of Contents"},
        {44, "Action Type"}, {44, "Action Event Details List"}, {45, "To Do Listing Report"},
        {46, "To Do Print Window"}, {47, "To Do Listing Report"}, {48, "Actions"}, {50, "To Do"}};
    // Index 6 is the icon of the event details list, the second one in folder 44.
    if (!e) expected.erase(expected.begin() + 6);
    EXPECT_EQ(gained, expected);
    const Icon reports = icons(reportsFolderNum).back();
    // The numbers tie three records together: the listing's definition as item type, the report as
    // additional info and the Action type as the second additional info.
    EXPECT_EQ(reports.fn, (std::vector<int32_t>{15, N(10 + e), 0, 0, 0, 0, N(12 + e), N(4)}));
    EXPECT_EQ(icons(mainFolderNum).back().iconNum, 13);
    // The item number names the folder record that the build itself saved, N+9 with events and N+8
    // without.
    EXPECT_EQ(icons(dataFolderNum).back().fn, (std::vector<int32_t>{1, 5, 0, N(8 + e), 0, 0, 0, 0}));
  }
}

// Saves two actions, one with its fields filled and one nearly empty, and compares the line of
// text that the record makes of itself.
TEST_F(ToDoCalendar, TheActionDataString) {
  database(true);
  const unsigned long n = count();
  BuildToDoModule(g, static_cast<int32_t>(n + 4), personType);
  // Record number 0 with a type starts a new record of that type; the SaveRec that follows adds
  // it.
  GetRecByNum(g, 0, n + 1, 0);
  SetField(g, 1, "Call", "", "");
  const unsigned long call = SaveRec(g, "");
  // The expected text uses the same date formatting as the program, so the test holds for
  // whichever format is in force.
  const std::string date = KLVDate(KLVDate::codeOf(14, 3, 2024)).asString().std();
  struct Case {
    bool typed;
    // "1" gives the word Completed in the text and "0" gives Incomplete.
    const char* completed;
    const char* time;
    const char* summary;
    std::string text;
  } cases[] = {
      {true, "1", "10:30 AM", "Ring Bob", "Call: " + date + " 10:30 AM, Completed, Ring Bob"},
      {false, "0", "", "", ": " + date + ", Incomplete"},
  };
  // In the second case the type is 0, so nothing stands before the colon, and the empty time and
  // summary leave no gap or extra comma: ": ", the date, then ", Incomplete".
  for (const Case& c : cases) {
    GetRecByNum(g, 0, n + 4, 0);
    // The string made by to_string lasts until the end of this statement, so its c_str() must not
    // be moved out into a variable.
    SetField(g, 1, c.typed ? std::to_string(call).c_str() : "0", "Int", "");
    SetField(g, 2, c.completed, "Int", "");
    SetField(g, 3, date.c_str(), "Date", "");
    SetField(g, 4, c.time, "Time", "");
    SetField(g, 7, c.summary, "", "");
    // The record is read back by its new number, so the text comes from what was stored.
    std::unique_ptr<KLVItem> rec(read<KLVItem>(SaveRec(g, "")));
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->dataString(nullptr, 0).std(), c.text);
  }
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// Passes a number one too high, as if a record had been miscounted. The builder reports the
// mismatch and returns a failure, but still saves its 13 records.
TEST_F(ToDoCalendar, AnActionTypeOffTheForecastKeepsTheModulesOwnNumbers) {
  database(true);
  const unsigned long n = count();
  // The number the definition really gets, as it is the fourth record saved.
  const auto own = static_cast<int32_t>(n + 4);
  EXPECT_EQ(BuildToDoModule(g, own + 1, personType), RC_FAILED);
  EXPECT_EQ(messages(), std::vector<std::string>{"ActionType should be defined as #" + std::to_string(own) +
                                                 " but is defined as #" + std::to_string(own + 1)});
  // Built all the same, every record naming the definition it belongs to.
  EXPECT_EQ(count(), n + 13);
  EXPECT_EQ(CheckReferences(n + 1), std::vector<std::string>{});
  // The view, the index, the report and the icon must name the real definition. Had the builder
  // used the number passed in, they would point at own + 1, which is a view.
  EXPECT_EQ(read<AItemViewItem>(n + 6)->recDefNum.value, own);
  EXPECT_EQ(read<AIndexItem>(n + 10)->recType.value, own);
  EXPECT_EQ(read<AReportViewItem>(n + 13)->recordType.value, own);
  // Element 1 is the item type in the order of Fn.
  EXPECT_EQ(icons(newItemFolderNum).back().fn[1], own);
}

// Missing contacts are no failure: the build returns RC_OK and shows no message, and the places
// for the two types hold 0.
TEST_F(ToDoCalendar, WithoutContactsTheirTypesAreZero) {
  database(true, false);
  const unsigned long n = count();
  EXPECT_EQ(BuildToDoModule(g, static_cast<int32_t>(n + 4), personType), RC_OK);
  // Events were built, so the numbers are those of the longer form: the Action view at n + 6 and
  // the report at n + 13.
  auto view = read<AItemViewItem>(n + 6);
  EXPECT_EQ(control(view.get(), 1)->additionalInfo1.value, 0);
  EXPECT_EQ(control(view.get(), 1)->additionalInfo2.value, 0);
  auto report = read<AReportViewItem>(n + 13);
  EXPECT_EQ(control(report.get(), 10)->recordType.value, 0);
  EXPECT_EQ(control(report.get(), 23)->recordType.value, 0);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

// ---- The action event details list ----

TEST_F(ToDoCalendar, AnOldActionTypeGetsItsEventDetails) {
  // The To Do module of a database without events, which come later.
  database(false);
  // The definition is the fourth record from here. Without events its view follows directly, at a
  // + 1.
  const auto a = static_cast<int32_t>(count() + 4);
  BuildToDoModule(g, a, personType);
  const int32_t e = static_cast<int32_t>(count() + 1);
  BuildEventDetails(g, personType);
  const unsigned long n = count();
  // Taken after the event details are built, so their own icons are not counted as gained.
  const Icons before = allIcons();

  EXPECT_EQ(BuildActionEventDetails(g, personType), RC_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  // One record is new, the list view. The Action view is rewritten under its old number, so it
  // adds nothing to the count.
  EXPECT_EQ(count(), n + 1);
  auto list = read<AItemViewItem>(n + 1);
  EXPECT_EQ(list->name, "Action Event Details List");
  EXPECT_EQ(list->recDefNum.value, a);
  EXPECT_EQ(control(list.get(), 2)->additionalInfo1.value, e);
  auto view = read<AItemViewItem>(a + 1);
  EXPECT_EQ(view->name, "Action");
  // The eleven controls of the form without events, plus the two for events.
  ASSERT_EQ(view->controls.numItems, 13);
  EXPECT_EQ(Fn(control(view.get(), 13)->functionOptions),
            (std::vector<int32_t>{83, 0, 0, 0, static_cast<int32_t>(n + 1), 0, e, 0}));
  // Action Type is the first record of the module and Action the fourth, hence a - 3. The rebuilt
  // view must find this type again, although it was saved by an earlier build.
  EXPECT_EQ(control(view.get(), 3)->additionalInfo1.value, a - 3);   // "Action Type"
  EXPECT_EQ(control(view.get(), 1)->additionalInfo1.value, individual);
  const auto gained = added(before, allIcons());
  ASSERT_EQ(gained.size(), 1u);
  EXPECT_EQ(gained[0].first, 44u);
  EXPECT_EQ(gained[0].second.text, "Action Event Details List");
  EXPECT_EQ(gained[0].second.fn, (std::vector<int32_t>{11, 0, 0, 0, static_cast<int32_t>(n + 1), 0, 0, 0}));
  // Checks from record 1, because the rebuilt view lies before the records counted in n.
  EXPECT_EQ(CheckReferences(1), std::vector<std::string>{});
}

// In these three cases the builder returns RC_OK and adds neither a record nor an icon. What
// differs is whether the view after the definition is rebuilt and whether a message is shown.
TEST_F(ToDoCalendar, TheActionEventDetailsBuilderLeavesOutWhatItCannotPlace) {
  struct Case {
    const char* what;
    bool toDo;           // the To Do module was built
    bool events;         // "Event Details" existed when it was
    bool otherView;      // the record after "Action" is another view
    int controls;        // of the rebuilt Action view; 0: nothing changes
    // The messages expected, in order; an empty list means that the builder says nothing.
    std::vector<std::string> shown;
  } cases[] = {
      {"no Action type", false, true, false, 0, {}},
      {"no Event Details: the view alone", true, false, false, 11, {}},
      {"the record after the definition is the event list", true, true, false, 0,
       {"The view \"Action\" of the Action item type was not found.  The actions will not be given their calendar "
        "controls."}},
  };
  // In the third case the To Do module was built with events, so a + 1 holds the event details
  // list and not the view "Action". The builder finds the wrong name there, shows its message and
  // leaves the view alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    database(c.events);
    // Without the To Do module this is a number past the end of the database, so a + 1 cannot be
    // read below.
    const auto a = static_cast<int32_t>(count() + 4);
    if (c.toDo) BuildToDoModule(g, a, personType);
    // A stand-in Action view of one control shows whether it was rebuilt.
    if (c.controls) {
      // With one control in place of eleven, a rebuild shows in the count: it goes from 1 to 11,
      // and not to 13, since there are no events.
      SetNewView(g, "Action", I(100), I(100), I(a), "", I(0));
      AddControlDef(g, I(CONTROL_TYPE_TEXT), "", I(1), I(1), I(10), I(10), I(0), "Old", I(0), I(0), I(0), I(0), I(0),
                    I(0), I(0), I(0), "", "", I(0));
      // Saving under the number a + 1 replaces the existing view. If a new record were added
      // instead, the returned number would differ and the test would stop.
      ASSERT_EQ(SaveRec(g, std::to_string(a + 1).c_str()), static_cast<unsigned long>(a + 1));
    }
    const unsigned long n = count();
    const Icons before = allIcons();
    std::unique_ptr<AItemViewItem> next(read<AItemViewItem>(a + 1));
    // -1 stands for no readable record, so the first case compares -1 before with -1 after.
    const int had = next ? next->controls.numItems : -1;

    EXPECT_EQ(BuildActionEventDetails(g, personType), RC_OK);
    EXPECT_EQ(messages(), c.shown);
    EXPECT_EQ(count(), n);
    EXPECT_TRUE(added(before, allIcons()).empty());
    next = read<AItemViewItem>(a + 1);
    // Where no change is expected the old number of controls is the measure, so the table need not
    // repeat it.
    EXPECT_EQ(next ? next->controls.numItems : -1, c.controls ? c.controls : had);
  }
}

// ---- The calendar module ----

TEST_F(ToDoCalendar, TheCalendarModule) {
  // The calendar refers to the Action type if there is one. The two cases show that it builds the
  // same seven records either way.
  struct Case {
    const char* what;
    bool toDo;
  } cases[] = {{"after the To Do module", true}, {"without Action", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    database(true);
    // Stays 0 without the To Do module, and so serves below as the expected type in both cases.
    int32_t action = 0;
    if (c.toDo) {
      // The forecast must be taken before the To Do module is built and n after it, or the
      // calendar's numbers would be off by 13.
      action = static_cast<int32_t>(count() + 4);
      BuildToDoModule(g, action, personType);
    }
    const unsigned long n = count();
    const auto N = [&](int k) { return static_cast<int32_t>(n) + k; };
    const Icons before = allIcons();
    EXPECT_EQ(BuildCalendarModule(g, personType), RC_OK);
    EXPECT_EQ(messages(), std::vector<std::string>{});
    expectPlaced(n, {{D, "Day"}, {V, "Day"}, {D, "Daily Activity Report"}, {V, "Daily Activity Report"},
                     {R, "Daily Activity Report"}, {D, "Reminder"}, {V, "Reminder"}});
    // "Appointment" comes with a module not in this database: its button
    // names no type, and says so when pressed.
    std::vector<std::string> problems{"#" + std::to_string(n + 2) +
                                      ": control 6 function 1 item type names #0, not a record of type 1"};
    // Without Action its button names no type either, which adds a second entry. The order follows
    // the control numbers, 6 before 7.
    if (!c.toDo)
      problems.push_back("#" + std::to_string(n + 2) + ": control 7 function 1 item type names #0, not a record of type 1");
    EXPECT_EQ(CheckReferences(n + 1), problems);

    auto day = read<AItemDefItem>(n + 1);
    EXPECT_EQ(day->iconFileName, "todo.ico");
    ASSERT_EQ(day->fieldDefs.numItems, 2);
    EXPECT_EQ(field(day.get(), 1)->fieldType.value, FIELD_TYPE_DATE);
    EXPECT_EQ(field(day.get(), 2)->fieldType.value, FIELD_TYPE_RECNUM);
    auto dayView = read<AItemViewItem>(n + 2);
    ASSERT_EQ(dayView->controls.numItems, 9);
    EXPECT_EQ(control(dayView.get(), 1)->specialControlId.value, 49);
    EXPECT_EQ(control(dayView.get(), 3)->specialControlId.value, 55);
    EXPECT_EQ(control(dayView.get(), 3)->additionalInfo1.value, personType);
    EXPECT_EQ(control(dayView.get(), 4)->specialControlId.value, 48);
    std::vector<int32_t> adds;
    // Controls 6 to 8 are the buttons that add an item. The first names type 0, as its module is
    // absent, and the others the Action and Notes types.
    for (int i = 6; i <= 8; ++i) adds.push_back(control(dayView.get(), i)->functionOptions.itemType.value);
    EXPECT_EQ(adds, (std::vector<int32_t>{0, action, noteType}));

    auto print = read<AItemViewItem>(n + 4);
    ASSERT_EQ(print->controls.numItems, 12);
    std::vector<int> specials;
    // 50 and 51 are the ids under which the report asks for its first and last date. The printing
    // test answers to the same two numbers.
    for (int i : {4, 5, 6, 9}) specials.push_back(control(print.get(), i)->specialControlId.value);
    EXPECT_EQ(specials, (std::vector<int>{56, 50, 51, 52}));
    // The print window has a definition of its own, yet its controls name N+1, the Day type, which
    // is also the record type of the report.
    EXPECT_EQ(Fn(control(print.get(), 9)->functionOptions), (std::vector<int32_t>{0, N(1), 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Fn(control(print.get(), 6)->functionOptions), (std::vector<int32_t>{0, N(1), 5, 0, 0, 0, 1, 0}));

    auto report = read<AReportViewItem>(n + 5);
    EXPECT_EQ(std::make_pair(report->width.value, report->height.value), std::make_pair(800, 671));
    EXPECT_EQ(report->recordType.value, N(1));
    ASSERT_EQ(report->controls.numItems, 24);
    std::vector<int32_t> subLists;
    // The report's three lists name the same types as the add buttons of the Day view, 0 included.
    for (int i : {9, 16, 20}) subLists.push_back(control(report.get(), i)->recordType.value);
    EXPECT_EQ(subLists, (std::vector<int32_t>{0, action, noteType}));
    EXPECT_EQ(control(report.get(), 5)->name, "Event Break");
    EXPECT_EQ(control(report.get(), 7)->defaultValue, "Reminder Break");

    auto reminder = read<AItemDefItem>(n + 6);
    // The Reminder definition at N+6 opens the view saved right after it.
    EXPECT_EQ(reminder->defaultView.value, N(7));
    auto reminderView = read<AItemViewItem>(n + 7);
    ASSERT_EQ(reminderView->controls.numItems, 2);
    EXPECT_EQ(control(reminderView.get(), 1)->specialControlId.value, 48);
    EXPECT_EQ(control(reminderView.get(), 2)->specialControlId.value, 54);

    std::vector<std::pair<unsigned long, std::string>> gained;
    // Keyed by the icon's text, so of several icons with one text the last wins. The three looked
    // up below occur once each.
    std::map<std::string, std::vector<int32_t>> fns;
    for (const auto& [folder, icon] : added(before, allIcons())) {
      gained.push_back({folder, icon.text});
      fns[icon.text] = icon.fn;
    }
    // Jump list: "Show Calendar" before the Reminder records, "Show Reminders" after.
    EXPECT_EQ(gained, (std::vector<std::pair<unsigned long, std::string>>{
                          {33, "Calendar"}, {37, "Day"}, {43, "Day"}, {45, "Daily Activity Report"},
                          {46, "Daily Activity Report"}, {47, "Daily Activity Report"}, {49, "Check Reminders"},
                          {50, "Show Calendar"}, {50, "Show Reminders"}}));
    // Checking and showing reminders use the same function, 59, and differ in the option alone: 3
    // here and 0 for showing.
    EXPECT_EQ(fns["Check Reminders"], (std::vector<int32_t>{59, 0, 0, 0, 0, 3, 0, 0}));
    EXPECT_EQ(fns["Show Reminders"], (std::vector<int32_t>{59, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(fns["Show Calendar"], (std::vector<int32_t>{58, 0, 0, 0, 0, 0, 0, 0}));
    // The item type is the print window's definition, N+3. The additional infos name the report,
    // N+5, and the type it prints, N+1.
    EXPECT_EQ(icons(reportsFolderNum).back().fn, (std::vector<int32_t>{15, N(3), 0, 0, 0, 0, N(5), N(1)}));
  }
}

// ---- The windows the records make ----

TEST_F(ToDoCalendar, TheActionWindow) {
  database(true);
  const unsigned long n = count();
  BuildToDoModule(g, static_cast<int32_t>(n + 4), personType);
  // Two action types are saved, which is the number the combo box must list.
  for (const char* type : {"Call", "Visit"}) {
    GetRecByNum(g, 0, n + 1, 0);
    SetField(g, 1, type, "", "");
    SaveRec(g, "");
  }
  GetRecByNum(g, 0, static_cast<unsigned long>(personType), 0);
  SetField(g, 1, "Pat", "", "");
  SaveRec(g, "");
  // Takes the messages of the set-up out of the way, so that the check after the window is about
  // the window.
  messages();
  // As the program shows them: linked to their definitions.
  SetAutoLinkAndScaling("ON");
  struct Window {
    const char* picture;
    unsigned long type, view;
    // A control number; 0 skips the check of the list.
    int combo;      // a combo box listing records
    size_t listed;  // its entries
  } windows[] = {
      {"todo-action.png", n + 4, n + 6, 3, 2},          // the two action types
      // The contents, print, Day and Reminder windows wait for the select
      // lists, search controls and print check boxes of the item windows.
  };
  for (const Window& w : windows) {
    SCOPED_TRACE(w.picture);
    KLVItem* rec = dir->def(w.type)->getItem(newItem, nullptr, nullptr, 0, 0);
    ASSERT_NE(rec, nullptr);
    // Declared before the window, so it is destroyed after it: the record must outlive the window
    // that shows it.
    std::unique_ptr<KLVItem> owner(rec);
    // The view is loaded against the record's own definition, so the record has to exist first.
    KLVRecView* view = LoadItemView(w.view, rec->recDef);
    ASSERT_NE(view, nullptr);
    KLVRecBrowse window(IResourceId(5000), nullptr, nullptr, IRectangle(IPoint(100, 100), ISize(640, 400)),
                        IFrameWindow::defaultStyle(), "Item", rec,
                        KLVBROWSE_CLIENT_CANVAS | KLVBROWSE_BUTTON_BAR | KLVBROWSE_FIT_FIRST_VIEW, 0, view, nullptr,
                        nullptr);
    window.showItem(rec, nullptr);
    window.show();
    ITesting::processEventsFor(10);
    if (w.combo) {
      auto* general = dynamic_cast<AGeneralItemView*>(window.currentView());
      ASSERT_NE(general, nullptr);
      auto* combo = dynamic_cast<KLVItemComboBox*>(general->descriptor(w.combo)->control);
      ASSERT_NE(combo, nullptr);
      // The list is filled by a loader, so counting at once could give too few entries. The wait
      // ends when loading is done and the loader has stopped, or fails after ten seconds.
      ASSERT_TRUE(ITesting::waitUntil([combo] { return combo->loadDone == 1 && !combo->loader.running; }, 10000));
      EXPECT_EQ(combo->count(), w.listed);
    }
    // A second round of events lets the loaded list be painted before the picture is taken.
    ITesting::processEventsFor(20);
    EXPECT_TRUE(ITesting::writePicture(window, itemviewtest::PicturePath(w.picture)));
    EXPECT_EQ(messages(), std::vector<std::string>{});
  }
}

// ---- The daily activity report, printed by the reports library ----

// What the print window offers the report: its print check boxes as the
// record stores them, the dates the user typed, the box "Reminders" chosen.
class PrintWindowOptions : public KLVRecView, public AReportOptions {
public:
  // Takes over the print check boxes of the stored window. The last argument becomes the state of
  // each box found, so it switches them together: one box in the daily report's window, eleven in
  // the To Do listing's.
  PrintWindowOptions(AItemViewItem* window, std::map<int, unsigned short> dates, bool reminders)
      : KLVRecView(1, nullptr, nullptr), dates(std::move(dates)) {
    for (int i = 1; i <= window->controls.numItems; ++i) {
      auto* c = static_cast<AControlDefSubItem*>(window->controls.item(i));
      // Other controls offer the report nothing here; the dates come from the map.
      if (c->controlType.value != CONTROL_TYPE_PRINT_CHECKBOX) continue;
      const KLVFunctionOptions& o = c->functionOptions;
      // A box is known by its item type, item number, additional info and special id, copied from
      // the stored control, so the report matches it by the values the builder saved.
      boxes.push_back({static_cast<unsigned long>(o.itemType.value), static_cast<unsigned long>(o.itemNum.value),
                       o.additionalInfo.value, c->specialControlId.value, reminders});
    }
  }
  // There is no real window behind this view, so it has no controls to set up.
  int initControls(KLVViewWindow*) override { return 0; }
  bool integerValue(int, long&) override { return false; }
  bool dateValue(int id, KLVDate& date) override {
    // An id missing from the map returns false and leaves the date untouched. The report then uses
    // today, which the case with empty dates relies on.
    auto it = dates.find(id);
    if (it == dates.end()) return false;
    date = KLVDate(it->second);
    return true;
  }
  std::vector<PrintCheckBox> printCheckBoxes() override { return boxes; }

  // Date codes by the special control id that asks for them.
  std::map<int, unsigned short> dates;
  std::vector<PrintCheckBox> boxes;
};

// Prints one report over several date ranges and compares the dates and headings in the order they
// were drawn. 2024 is a leap year, so the range from 28 February to 1 March must include the 29th.
TEST_F(ToDoCalendar, TheDailyActivityReportPrintsDayByDay) {
  using itemstest::Day;
  // Fixes today as 15 March 2024, the date expected when no range is given. It lies outside the
  // other ranges, so a wrong fall back to today would show.
  itemstest::SetClock clock{2024, 3, 15, 12, 0};
  itemstest::CalendarData::resetTypes();
  database(true);
  const unsigned long n = count();
  BuildToDoModule(g, static_cast<int32_t>(n + 4), personType);
  // The number the Day definition will get. The print window is then day + 3 and the report day +
  // 4.
  const unsigned long day = count() + 1;
  BuildCalendarModule(g, personType);
  // An action on 28 February, and one on 1 March that reminds two days ahead.
  auto schedule = [&](const char* summary, unsigned short date, int warning, const char* advance) {
    GetRecByNum(g, 0, n + 4, 0);
    SetField(g, 3, KLVDate(date).asString(), "Date", "");
    SetField(g, 7, summary, "", "");
    const unsigned long action = SaveRec(g, "");
    itemstest::EventFields f;
    // The event is dated on the day it starts.
    f.date = f.start = date;
    f.warning = warning;
    f.advance = advance;
    KLVItem* event = dir->def(static_cast<unsigned long>(eventType))->getItem(newItem, nullptr, nullptr, 0, 0);
    itemstest::CalendarData::fill(event, f);
    // The link must be added before save(), which is what stores it.
    event->addLink(action, 0, "", 0);
    EXPECT_EQ(event->save(), RC_OK);
    // getItem hands over a plain pointer, so the record is deleted here once it is saved.
    delete event;
  };
  schedule("Ring Bob", Day(28, 2, 2024), WARNING_NEVER, "");
  // Two days before 1 March is 28 February in a leap year, so the reminder falls on the first day
  // of the printed range.
  schedule("Dentist", Day(1, 3, 2024), WARNING_ONCE, "2 D");
  messages();

  KLVModule library(nullptr, nullptr, "KLVOOT01");
  ASSERT_EQ(library.load(), 0);
  using PrintFn = int (*)(KLVModule*, unsigned long, KLVPrinter*, KLVItemSearch*, unsigned int, KLVRecView*,
                          KLVRecView*);
  // The function is found by its decorated name and cast, so the compiler cannot check that
  // PrintFn fits it. A change to the function's parameters must be made in both places.
  auto print = KLVModule::as<PrintFn>(
      library.entry("PrintItemReport__FP9KLVModuleUlP10KLVPrinterP13KLVItemSearchUiP10KLVRecViewT6"));
  ASSERT_NE(print, nullptr);
  std::unique_ptr<AItemViewItem> window(read<AItemViewItem>(day + 3));
  ASSERT_TRUE(window);

  // Formatted as the report formats them, because the outline below compares whole texts.
  const std::string d28 = KLVDate(Day(28, 2, 2024)).asString().std(), d29 = KLVDate(Day(29, 2, 2024)).asString().std(),
                    d1 = KLVDate(Day(1, 3, 2024)).asString().std(), d15 = KLVDate(Day(15, 3, 2024)).asString().std();
  struct Case {
    const char* what;
    unsigned short from, to;
    bool reminders;
    std::vector<std::string> outline;   // the dates and the band headings
    // With the range of three days the count is 3. The case that prints 1 March alone gives one
    // line, so the other two come from the days before, as reminders. With the box cleared the
    // event's own line remains.
    int dentists;                       // lines naming the 1 March action
    const char* pdf;
  } cases[] = {
      {"three days", Day(28, 2, 2024), Day(1, 3, 2024), true,
       {d28, "Events:", "Reminders:", d29, "Events:", "Reminders:", d1, "Events:", "Reminders:"}, 3,
       "daily-activity-report.pdf"},
      {"\"Reminders\" cleared", Day(28, 2, 2024), Day(1, 3, 2024), false, {d28, d29, d1}, 1, nullptr},
      {"start after stop", Day(1, 3, 2024), Day(28, 2, 2024), true, {d1, "Events:", "Reminders:"}, 1, nullptr},
      {"empty dates: today", 0, 0, true, {d15, "Events:", "Reminders:"}, 0, nullptr},
  };
  // A start after the stop prints the start day alone, neither swapping the two dates nor printing
  // nothing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<int, unsigned short> dates;
    // With from at 0 the map stays empty, so both dates are unanswered and not answered with a
    // zero date.
    if (c.from) dates = {{50, c.from}, {51, c.to}};
    PrintWindowOptions options(window.get(), dates, c.reminders);
    // Confirms that the constructor found the one check box; without it the case with the box
    // cleared would prove nothing.
    ASSERT_EQ(options.boxes.size(), 1u);
    KLVPrinter pdf(IPrintQueues::pdfQueueName, "Letter", 0);
    // The process id in the name keeps test runs at the same time from writing to one file.
    const std::string file =
        (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-daily-activity.pdf")).string();
    pdf.outputFileName = file;
    IPageRecorder::start();
    // No search is passed: the days to print come from the options, unlike the To Do listing,
    // which is given one.
    EXPECT_EQ(print(&library, day + 4, &pdf, nullptr, 0, &options, nullptr), 0);
    IPageRecorder::stop();
    std::vector<std::string> outline;
    int dentists = 0;
    std::vector<IPageRecorder::Entry> texts = IPageRecorder::entries();
    // The next line reads the first entry, so an empty recording must end the test here.
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0].text.std(), "Daily Activity Report");
    for (const auto& e : texts) {
      const std::string t = e.text.std();
      // Only a text that equals a date or heading as a whole counts, so a date inside a longer
      // line does not disturb the outline. The date of today is included so that it would show up
      // where it does not belong.
      if (t == d28 || t == d29 || t == d1 || t == d15 || t == "Events:" || t == "Reminders:") outline.push_back(t);
      // The comparison adds 1 or 0, so texts are counted and not occurrences within a text.
      dentists += t.find("Dentist") != std::string::npos;
    }
    EXPECT_EQ(outline, c.outline);
    EXPECT_EQ(dentists, c.dentists);
    // The picture folder gets a copy for the first case alone. It must be made before the
    // temporary file is removed.
    if (c.pdf) std::filesystem::copy_file(file, itemviewtest::PicturePath(c.pdf), std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(file);
  }
  EXPECT_EQ(messages(), std::vector<std::string>{});
  itemstest::CalendarData::resetTypes();
}

// Prints one action linked to a contact of each type, first with the print boxes checked and then
// with them cleared. The note follows the boxes, while title, summary and contacts print both
// times.
TEST_F(ToDoCalendar, TheToDoListingPrintsAnActionWithItsContacts) {
  database(true);
  const unsigned long n = count();
  BuildToDoModule(g, static_cast<int32_t>(n + 4), personType);
  // Saves a contact with a single field filled and returns its number for the link.
  auto contact = [&](int32_t type, unsigned long field, const char* text) {
    GetRecByNum(g, 0, static_cast<unsigned long>(type), 0);
    SetField(g, field, text, "", "");
    return SaveRec(g, "");
  };
  // The names go into field 8 of one type and field 2 of the other, the last field of each small
  // type.
  const unsigned long someone = contact(individual, 8, "Acme Ltd"), garage = contact(business, 2, "Bob's Garage");
  GetRecByNum(g, 0, n + 4, 0);
  SetField(g, 3, KLVDate(KLVDate::codeOf(14, 3, 2024)).asString(), "Date", "");
  SetField(g, 7, "Ring Bob", "", "");
  SetField(g, 8, "Bring the invoice", "", "");
  // Links are added to a record object and not through the field functions, so the saved action is
  // read back, linked and saved once more.
  std::unique_ptr<KLVItem> action(read<KLVItem>(SaveRec(g, "")));
  ASSERT_TRUE(action);
  action->addLink(someone, 0, "", 0);
  action->addLink(garage, 0, "", 0);
  ASSERT_EQ(action->save(), RC_OK);
  messages();

  KLVModule library(nullptr, nullptr, "KLVOOT01");
  ASSERT_EQ(library.load(), 0);
  using PrintFn = int (*)(KLVModule*, unsigned long, KLVPrinter*, KLVItemSearch*, unsigned int, KLVRecView*,
                          KLVRecView*);
  auto print = KLVModule::as<PrintFn>(
      library.entry("PrintItemReport__FP9KLVModuleUlP10KLVPrinterP13KLVItemSearchUiP10KLVRecViewT6"));
  // Events were built, so the print window is n + 12 and the report n + 13.
  std::unique_ptr<AItemViewItem> window(read<AItemViewItem>(n + 12));
  for (bool boxes : {true, false}) {
    SCOPED_TRACE(boxes ? "every box checked" : "no box checked");
    // No dates are given. The last argument sets the eleven boxes together.
    PrintWindowOptions options(window.get(), {}, boxes);
    ASSERT_EQ(options.boxes.size(), 11u);
    // Selects the records of the Action type. The search and the printer are made anew for each
    // round, so nothing is left over from the first printing.
    KLVItemSearch search(0, n + 4, "", nullptr, 0);
    KLVPrinter pdf(IPrintQueues::pdfQueueName, "Letter", 0);
    const std::string file =
        (std::filesystem::temp_directory_path() / (std::to_string(getpid()) + "-todo-listing.pdf")).string();
    pdf.outputFileName = file;
    IPageRecorder::start();
    EXPECT_EQ(print(&library, n + 13, &pdf, &search, 0, &options, nullptr), 0);
    IPageRecorder::stop();
    std::string all;
    // The line break after each text keeps a search from matching across two neighbouring texts.
    for (const auto& e : IPageRecorder::entries()) all += e.text.std() + "\n";
    // These must appear in both rounds, so clearing the boxes must not drop the contacts' names.
    for (const char* shown : {"To Do Listing Report", "Ring Bob", "Acme Ltd", "Bob's Garage"})
      EXPECT_NE(all.find(shown), std::string::npos) << shown << " in\n" << all;
    // The note prints only while its box is checked.
    EXPECT_EQ(all.find("Bring the invoice") != std::string::npos, boxes) << all;
    if (boxes) std::filesystem::copy_file(file, itemviewtest::PicturePath("todo-listing.pdf"),
                                          std::filesystem::copy_options::overwrite_existing);
    // Both rounds use the same file name, so the file is removed before the next one prints.
    std::filesystem::remove(file);
  }
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

}  // namespace
