// The time-management modules: where their records and icons land, the
// script calls each builder makes (seen through a counting stand-in), and
// the values that the calendar, the lists and the reports rely on.
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <map>
#include "item.h"
#include "klvbuildkit.h"
#include "klvmodules.h"
#include "timemodules_fixture.h"

namespace {

using namespace impexptest;

// A stand-in of one script function that counts its calls and passes them on.
template <auto F>
struct Counted;
// The partial specialization takes the function pointer's type apart into R and A..., so call gets
// the same signature as F and can stand in its slot. Because F itself is the template argument,
// two functions with the same signature still get separate counters.
template <class R, class... A, R (*F)(A...)>
struct Counted<F> {
  // One counter per function for the whole program, not per CallCounter. It outlives the object
  // that reads it, which is why count sets it back to 0.
  inline static int calls = 0;
  // The count goes up before F runs, so a call that fails is counted too. The result of F goes
  // back unchanged, and the builder therefore does its real work while it is watched.
  static R call(A... a) {
    ++calls;
    return F(a...);
  }
};

// The calls of each script function made while it is alive.
class CallCounter {
public:
  CallCounter() {
    count<&::NumRecs>(f.NumRecs, "NumRecs");
// One name gives the function, its slot in f and the key in the map, so the three cannot drift
// apart. The leading :: picks the global function and not a member of the same name.
#define KLV_COUNT(fn) count<&::fn>(f.fn, #fn)
    KLV_COUNT(FindRecNum);
    KLV_COUNT(SetNewDef);
    KLV_COUNT(AddFieldDef);
    KLV_COUNT(SetNewView);
    KLV_COUNT(SetNewReport);
    KLV_COUNT(AddControlDef);
    KLV_COUNT(AddControlValue);
    KLV_COUNT(SetControlFunctionOptions);
    KLV_COUNT(SetControlFontInfo);
    KLV_COUNT(AddControlColumnInfo);
    KLV_COUNT(SetControlPrintCheckBoxOptions);
    KLV_COUNT(SetNewIndex);
    KLV_COUNT(AddIndexField);
    KLV_COUNT(GetRecByNum);
    KLV_COUNT(AddFolderIcon);
    KLV_COUNT(SetFolderFunctionOptions);
    KLV_COUNT(SaveRec);
#undef KLV_COUNT
    // Installed last, when the slots above are filled. The address of the member f is handed over,
    // so this object has to stay alive while scripts run through it.
    UseScriptFunctions(&f);
  }
  // Takes the table out of use before f goes. Without this, later script calls could still go
  // through a destroyed member.
  ~CallCounter() { UseScriptFunctions(nullptr); }
  // The calls so far, by function, the functions not called left out.
  std::map<std::string, int> calls() const {
    // Leaving out the zeros lets a module's expected map list just the functions it uses. A
    // function called once by surprise then appears as an extra entry and fails the comparison.
    std::map<std::string, int> out;
    for (const auto& [name, read] : readers)
      if (int n = read()) out[name] = n;
    return out;
  }

private:
  template <auto F, class P>
  void count(P& slot, const char* name) {
    Counted<F>::calls = 0;
    slot = Counted<F>::call;
    // The lambda reads the static counter when it is run, not now, so calls() gives the count up
    // to that moment.
    readers[name] = [] { return Counted<F>::calls; };
  }
  ScriptFunctions f;
  std::map<std::string, std::function<int()>> readers;
};

// The records as stored: linking and scaling stay off.
class TimeModules : public TimeModuleTest {
protected:
  // Notes the number the next stored record will get, then builds. The number has to be taken
  // first: with 20 records stored, eventType becomes 21, and after the build count() would give a
  // later number.
  void addEventDetails() {
    eventType = static_cast<int32_t>(count()) + 1;
    EXPECT_EQ(BuildEventDetails(g, static_cast<int32_t>(person)), RC_OK);
  }
  // The icons that each built-in folder gained since icons were taken.
  std::map<unsigned long, std::vector<Icon>> added(const std::map<unsigned long, size_t>& before) {
    // Compares with the counts taken by iconCounts and keeps the icons past the old count, which
    // relies on new icons being appended. A folder that gained nothing gets no entry, so at() on
    // the result throws for it and count() gives 0.
    std::map<unsigned long, std::vector<Icon>> out;
    for (unsigned long f = mainFolderNum; f <= jumpListFolderNum; ++f) {
      std::vector<Icon> all = icons(f);
      const size_t had = before.count(f) ? before.at(f) : 0;
      if (all.size() > had) out[f].assign(all.begin() + static_cast<long>(had), all.end());
    }
    return out;
  }
  std::map<unsigned long, size_t> iconCounts() {
    std::map<unsigned long, size_t> out;
    for (unsigned long f = mainFolderNum; f <= jumpListFolderNum; ++f) out[f] = icons(f).size();
    return out;
  }
  // The field numbers of an index in key order, read from item 1 on. A record that is no index
  // gives an empty list, the same as an index without key fields, so a test that expects an empty
  // list checks the record separately.
  std::vector<int> keys(unsigned long index) {
    std::vector<int> out;
    auto x = read<AIndexItem>(index);
    for (int k = 1; x && k <= x->fields.numItems; ++k)
      out.push_back(static_cast<AIndexFieldSubItem*>(x->fields.item(k))->fieldNum.value);
    return out;
  }
  static std::vector<std::string> texts(const std::vector<Icon>& list) {
    std::vector<std::string> out;
    for (const Icon& i : list) out.push_back(i.text);
    return out;
  }

  // Stays 0 until addEventDetails has run.
  int32_t eventType = 0;
};

// Record numbers are unsigned long while the stored values compared with them are int32_t. The
// cast keeps both sides of a comparison the same type.
int32_t N(unsigned long n) { return static_cast<int32_t>(n); }

// What one builder is expected to do: how many records it adds, how often it calls each script
// function and which folders get its icons. A folder that gets two icons is listed twice.
struct Module {
  const char* name;
  std::function<int(RexxGlobals*, int32_t)> build;
  int records;
  std::map<std::string, int> calls;
  std::vector<unsigned long> folders;   // in icon order
};

// The order matters, since the test builds the modules one after another in one database. The
// number of folders listed equals the AddFolderIcon count: 10, 9 and 11, where the Hour Tracker
// lists 45 and 47 twice for its two reports. The Meeting Planner needs a lambda because its
// builder takes a third argument.
const Module kModules[] = {
    {"Meeting Planner",
     [](RexxGlobals* g, int32_t p) { return BuildMeetingPlannerModule(g, p, 0); },
     10,
     {{"NumRecs", 1}, {"FindRecNum", 1}, {"SetNewDef", 3}, {"AddFieldDef", 9}, {"SetNewView", 4},
      {"SetNewReport", 1}, {"AddControlDef", 52}, {"SetControlFunctionOptions", 13}, {"SetControlFontInfo", 1},
      {"AddControlColumnInfo", 6}, {"SetControlPrintCheckBoxOptions", 2}, {"SetNewIndex", 1}, {"AddIndexField", 1},
      {"GetRecByNum", 11}, {"AddFolderIcon", 10}, {"SetFolderFunctionOptions", 10}, {"SaveRec", 20}},
     {33, 36, 41, 44, 42, 45, 46, 47, 48, 50}},
    {"Phone Messages",
     BuildPhoneMessagesModule,
     13,
     {{"NumRecs", 1}, {"SetNewDef", 5}, {"AddFieldDef", 19}, {"SetNewView", 5}, {"SetNewReport", 1},
      {"AddControlDef", 60}, {"SetControlFunctionOptions", 12}, {"SetControlFontInfo", 1},
      {"AddControlColumnInfo", 4}, {"SetNewIndex", 1}, {"AddIndexField", 1}, {"GetRecByNum", 10},
      {"AddFolderIcon", 9}, {"SetFolderFunctionOptions", 9}, {"SaveRec", 22}},
     {33, 36, 41, 42, 45, 46, 47, 48, 50}},
    {"Hour Tracker",
     BuildHourTrackerModule,
     18,
     {{"NumRecs", 1}, {"SetNewDef", 5}, {"AddFieldDef", 16}, {"SetNewView", 5}, {"SetNewReport", 2},
      {"AddControlDef", 81}, {"SetControlFunctionOptions", 12}, {"SetControlFontInfo", 13},
      {"AddControlColumnInfo", 7}, {"SetNewIndex", 5}, {"AddIndexField", 6}, {"GetRecByNum", 10},
      {"AddFolderIcon", 11}, {"SetFolderFunctionOptions", 11}, {"SaveRec", 27}},
     {33, 36, 41, 42, 45, 45, 46, 47, 47, 48, 50}},
};

// Builds the three modules in one database, so each starts at the number after the last record of
// the one before. References, messages and icons are checked after each build, which ties a
// failure to the module named in the trace.
TEST_F(TimeModules, InModuleOrderEachNumbersOnFromTheLast) {
  addEventDetails();
  unsigned long expected = count();
  for (const Module& m : kModules) {
    SCOPED_TRACE(m.name);
    const auto before = iconCounts();
    const unsigned long n = count();
    EXPECT_EQ(n, expected);
    // Made just before the build and read right after it, so the test's own lookups are not
    // counted. It goes at the end of each pass, and the next module starts from zero again.
    CallCounter counter;
    EXPECT_EQ(m.build(g, N(person)), RC_OK);
    EXPECT_EQ(counter.calls(), m.calls);
    EXPECT_EQ(count(), n + m.records);
    EXPECT_EQ(CheckReferences(n + 1), std::vector<std::string>{});
    EXPECT_EQ(messages(), std::vector<std::string>{});
    // The icons in table order: folder by folder, each the next id of its folder.
    const auto gained = added(before);
    std::vector<unsigned long> folders;
    // The map runs through the folders in ascending number. An icon's id is its place in its
    // folder: if the folder had 4 icons, the first new one (k = 0) must have id 5 and the second
    // id 6.
    for (const auto& [folder, list] : gained)
      for (size_t k = 0; k < list.size(); ++k) {
        EXPECT_EQ(list[k].iconId, N(before.at(folder) + k + 1)) << folder;
        folders.push_back(folder);
      }
    // The table lists folders in the order the icons are made, for instance 44 before 42, while
    // the loop above collects them in ascending order. Sorting a copy makes the two comparable and
    // keeps the repeated folders.
    std::vector<unsigned long> sorted = m.folders;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(folders, sorted);
    expected = n + m.records;
  }
}

// n is the last record number before the build, so n + 1 is the module's first record and every
// other record is addressed by its fixed distance from n. Adding a record in the middle of a
// builder shifts all the later offsets here.
TEST_F(TimeModules, MeetingPlannerRecordsAndIcons) {
  addEventDetails();
  const auto before = iconCounts();
  const unsigned long n = count();
  ASSERT_EQ(BuildMeetingPlannerModule(g, N(person)), RC_OK);

  // What the calendar reads by number, and the person the check box takes.
  auto def = read<AItemDefItem>(n + 1);
  ASSERT_EQ(def->fieldDefs.numItems, 8);
  EXPECT_EQ(def->name, "Appointment");
  EXPECT_EQ(def->defaultView.value, N(n + 3));
  EXPECT_EQ(def->dataStringFunctionId.value, 48);
  // Pairs of field type and special field id. Fields are numbered from 1 and the vector from 0,
  // hence i - 1 in the loop.
  const std::vector<std::pair<int, int>> fields{{FIELD_TYPE_INT, 130}, {FIELD_TYPE_DATE, 0}, {FIELD_TYPE_TIME, 0},
                                                {FIELD_TYPE_TIME, 0},  {FIELD_TYPE_STRING, 0}, {FIELD_TYPE_STRING, 0},
                                                {FIELD_TYPE_STRING, 1}, {FIELD_TYPE_STRING, 0}};
  for (int i = 1; i <= 8; ++i)
    EXPECT_EQ(std::make_pair(field(def.get(), i)->fieldType.value, field(def.get(), i)->specialFieldId.value),
              fields[i - 1])
        << i;

  auto list = read<AItemViewItem>(n + 2);
  auto view = read<AItemViewItem>(n + 3);
  ASSERT_EQ(list->controls.numItems, 3);
  ASSERT_EQ(view->controls.numItems, 12);
  // The builder is not handed the event details' number and has to find that record itself. This
  // is why addEventDetails runs before the build.
  EXPECT_EQ(control(list.get(), 2)->additionalInfo1.value, eventType);
  EXPECT_EQ(control(list.get(), 3)->functionOptions.additionalInfo.value, eventType);
  EXPECT_EQ(control(view.get(), 2)->additionalInfo1.value, N(person));
  EXPECT_EQ(control(view.get(), 11)->specialControlId.value, 53);
  EXPECT_EQ(control(view.get(), 11)->additionalInfo2.value, 4);
  const KLVFunctionOptions& events = control(view.get(), 12)->functionOptions;
  EXPECT_EQ(events.functionId.value, 83);
  EXPECT_EQ(events.viewNum.value, N(n + 2));
  EXPECT_EQ(events.additionalInfo.value, eventType);

  EXPECT_EQ(read<AIndexItem>(n + 7)->name, "SchDate");
  // Field 2 is the date field in the list of fields above.
  EXPECT_EQ(keys(n + 7), std::vector<int>{2});
  auto report = read<AReportViewItem>(n + 10);
  ASSERT_EQ(report->controls.numItems, 13);
  EXPECT_EQ(control(report.get(), 6)->defaultValue, "StartTime");
  EXPECT_EQ(control(report.get(), 7)->defaultValue, "EndTime");
  EXPECT_EQ(control(report.get(), 11)->options.value, 3);
  // This report names no index, unlike the two of the Hour Tracker.
  EXPECT_EQ(report->indexRecNum.value, 0);

  // This local hides the fixture's icons() for the rest of the test.
  const auto icons = added(before);
  EXPECT_EQ(texts(icons.at(42)), std::vector<std::string>{"Meeting Planner Table of Contents"});
  EXPECT_EQ(texts(icons.at(44)), std::vector<std::string>{"Appointment Event Details List"});
  EXPECT_EQ(texts(icons.at(48)), std::vector<std::string>{"Appointments"});
  EXPECT_EQ(icons.at(48)[0].fn, (std::vector<int32_t>{1, 5, 0, N(n + 6), 0, 0, 0, 0}));
  // Eight stored numbers, of which three refer to records of this module: the window n + 8, the
  // report n + 10 and the Appointment definition n + 1.
  EXPECT_EQ(icons.at(47)[0].fn, (std::vector<int32_t>{15, N(n + 8), 0, 0, 0, 0, N(n + 10), N(n + 1)}));
  EXPECT_EQ(icons.at(33)[0].iconNum, 12);
}

// Sets fields on an unsaved appointment and compares the text it makes of itself. Field 4 (end
// time) and field 8 (notes) must add nothing, even when they are the only ones filled.
TEST_F(TimeModules, AnAppointmentsDataStringLeavesOutEndTimeAndNotes) {
  const unsigned long n = count();
  ASSERT_EQ(BuildMeetingPlannerModule(g, N(person)), RC_OK);
  // Field 1 of an appointment holds a record number, so a stored person is needed. The last case
  // expects that number to come out as the name "Ann Ames".
  const unsigned long ann = named(person, "Ann Ames");
  struct Value {
    unsigned long field;
    const char* kind;
    std::string text;
  };
  struct Case {
    std::vector<Value> values;
    const char* dataString;
  };
  // Empty fields must leave no separator behind: "Room 4" alone comes out without a comma, while
  // four filled fields are joined by ", ".
  const Case cases[] = {
      {{}, ""},
      {{{5, "", "Room 4"}}, "Room 4"},
      {{{4, "Time", "10:00"}, {8, "", "bring slides"}}, ""},
      {{{1, "Int", std::to_string(ann)}, {5, "", "Room 4"}, {6, "", "Review"}, {7, "", "Budget"}},
       "Ann Ames, Room 4, Review, Budget"},
  };
  for (const Case& c : cases) {
    // Record number 0 asks for a new record of the type, so no value from the case before is left
    // in the slot.
    GetRecByNum(g, 0, n + 1, 0);
    for (const Value& v : c.values) EXPECT_EQ(SetField(g, v.field, v.text.c_str(), v.kind, ""), RC_OK) << v.field;
    KLVRec* rec = globals->GetRexxRec("Cur");
    ASSERT_TRUE(rec);
    EXPECT_EQ(rec->dataString(nullptr, 0).std(), c.dataString);
  }
}

// A person type of 0 and no event details must not stop a build: the same 10 + 13 + 18 = 41
// records are made without a message, and the places that would refer to the other records hold 0.
TEST_F(TimeModules, WithoutEventDetailsOrPersonTypeTheModulesStoreZero) {
  const unsigned long n = count();
  ASSERT_EQ(BuildMeetingPlannerModule(g, 0), RC_OK);
  ASSERT_EQ(BuildPhoneMessagesModule(g, 0), RC_OK);
  ASSERT_EQ(BuildHourTrackerModule(g, 0), RC_OK);
  EXPECT_EQ(count(), n + 41);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  auto list = read<AItemViewItem>(n + 2);
  auto appointment = read<AItemViewItem>(n + 3);
  EXPECT_EQ(control(list.get(), 2)->additionalInfo1.value, 0);
  EXPECT_EQ(control(list.get(), 3)->functionOptions.additionalInfo.value, 0);
  EXPECT_EQ(control(appointment.get(), 12)->functionOptions.additionalInfo.value, 0);
  // Every person list and person search list of the three modules.
  int personLists = 0;
  // Goes through all the new records and skips those that do not read as a window. Lists that
  // point at a record, such as "From" and "Company" of the phone messages, have a nonzero
  // additionalInfo1 and are not counted.
  for (unsigned long r = n + 1; r <= count(); ++r) {
    auto v = read<AItemViewItem>(r);
    if (!v) continue;
    for (int i = 1; i <= v->controls.numItems; ++i) {
      AControlDefSubItem* c = control(v.get(), i);
      const int type = c->controlType.value;
      if (type != CONTROL_TYPE_DEFINEABLE_COMBOBOX && type != CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX) continue;
      if (c->additionalInfo1.value == 0) ++personLists;
    }
  }
  // Appointment, its contents and print window; To and Message Taker, two
  // search lists; the Hour's Person and two search lists.
  EXPECT_EQ(personLists, 3 + 4 + 3);
}

TEST_F(TimeModules, PhoneMessagesRecordsAndIcons) {
  const auto before = iconCounts();
  const unsigned long n = count();
  ASSERT_EQ(BuildPhoneMessagesModule(g, N(person)), RC_OK);
  auto def = read<AItemDefItem>(n + 1);
  ASSERT_EQ(def->fieldDefs.numItems, 16);
  EXPECT_EQ(def->iconFileName, "phoneMsg.ico");
  EXPECT_EQ(def->dataStringFunctionId.value, 41);
  auto view = read<AItemViewItem>(n + 2);
  ASSERT_EQ(view->controls.numItems, 24);
  // "From" lists the individuals, "Company" the companies.
  EXPECT_EQ(control(view.get(), 4)->additionalInfo1.value, N(n + 5));
  EXPECT_EQ(control(view.get(), 6)->additionalInfo1.value, N(n + 3));
  EXPECT_EQ(read<AItemDefItem>(n + 5)->name, "Phone Individual");
  EXPECT_EQ(read<AItemDefItem>(n + 3)->name, "Phone Company");
  EXPECT_EQ(control(view.get(), 6)->defaultValue, "CompanyName");
  EXPECT_EQ(control(view.get(), 13)->defaultValue, "MessageTaker");
  EXPECT_EQ(control(view.get(), 7)->specialControlId.value, 12);
  EXPECT_EQ(control(view.get(), 24)->functionOptions.functionId.value, 17);

  EXPECT_EQ(read<AIndexItem>(n + 10)->name, "PhMsgTo");
  // The index is keyed on field 1 of the message alone.
  EXPECT_EQ(keys(n + 10), std::vector<int>{1});
  // "Incomplete Only" in both windows: Completed Action equal to 0, negated.
  for (unsigned long window : {n + 8, n + 12}) {
    auto w = read<AItemViewItem>(window);
    AControlDefSubItem* box = control(w.get(), 5);
    EXPECT_EQ(box->controlType.value, CONTROL_TYPE_SEARCH_CHECKBOX);
    // Compared as one list, so a failure shows the four values together.
    EXPECT_EQ(std::vector<int32_t>({box->options.value, box->additionalInfo1.value, box->additionalInfo2.value,
                                    box->functionOptions.additionalInfo.value}),
              std::vector<int32_t>({2, 1, 3, 16}));
  }
  auto print = read<AItemViewItem>(n + 12);
  EXPECT_EQ(print->controls.numItems, 9);
  auto report = read<AReportViewItem>(n + 13);
  EXPECT_EQ(control(report.get(), 2)->defaultValue, "Phone Message Listing Report");
  EXPECT_EQ(control(report.get(), 10)->defaultValue, "Messge Taker");
  EXPECT_EQ(control(report.get(), 10)->fieldNum.value, 8);

  const auto icons = added(before);
  // The Meeting Planner is the module that puts an icon into folder 44, for its event details
  // list.
  EXPECT_EQ(icons.count(44), 0u);
  EXPECT_EQ(texts(icons.at(45)), std::vector<std::string>{"Phone Messages Listing Report"});
  EXPECT_EQ(icons.at(41)[0].iconFile, "phonemsg.ico");
  EXPECT_EQ(icons.at(50)[0].fn, (std::vector<int32_t>{9, N(n + 7), 0, 0, 0, 0, 0, 0}));
}

TEST_F(TimeModules, HourTrackerRecordsAndIcons) {
  const auto before = iconCounts();
  const unsigned long n = count();
  ASSERT_EQ(BuildHourTrackerModule(g, N(person)), RC_OK);
  // The two quick lists are expected to have no key fields. For the others the order counts as
  // well: {8, 6, 9} sorts by field 8 first, and {6, 8, 9} would fail.
  struct IndexCase {
    unsigned long rec;
    const char* name;
    int quickList;
    std::vector<int> keys;
  };
  for (const IndexCase& c : {IndexCase{n + 3, "HrTitle", 1, {}}, IndexCase{n + 6, "Service", 1, {}},
                             IndexCase{n + 12, "HrDate", 0, {2}}, IndexCase{n + 13, "HrPerDte", 0, {1, 2}},
                             IndexCase{n + 14, "HrCltTtl", 0, {8, 6, 9}}}) {
    auto x = read<AIndexItem>(c.rec);
    ASSERT_TRUE(x) << c.name;
    EXPECT_EQ(x->name, c.name);
    EXPECT_EQ(x->isQuickList.value, c.quickList);
    EXPECT_EQ(keys(c.rec), c.keys) << c.name;
  }
  auto hour = read<AItemDefItem>(n + 7);
  ASSERT_EQ(hour->fieldDefs.numItems, 13);
  EXPECT_EQ(field(hour.get(), 5)->fieldType.value, FIELD_TYPE_DURATION);
  EXPECT_EQ(field(hour.get(), 3)->specialFieldId.value, 119);
  EXPECT_EQ(read<AItemDefItem>(n + 15)->name, "Hour Reports");
  auto print = read<AItemViewItem>(n + 16);
  EXPECT_EQ(print->name, "Hours Report");
  EXPECT_EQ(std::make_pair(print->width.value, print->height.value), std::make_pair(620, 348));
  auto contents = read<AItemViewItem>(n + 10);
  AControlDefSubItem* contentsList = control(contents.get(), 12);
  EXPECT_EQ(contentsList->columns.numItems, 7);
  EXPECT_EQ(control(contents.get(), 7)->yPos.value, 200);
  EXPECT_EQ(control(contents.get(), 8)->yPos.value, 149);
  // The reports walk their indexes.
  auto daily = read<AReportViewItem>(n + 17);
  auto client = read<AReportViewItem>(n + 18);
  // Daily Hours follows HrPerDte (n + 13) and Client Hours follows HrCltTtl (n + 14), the indexes
  // checked at the top of this test. The order of the report's lines depends on this link.
  EXPECT_EQ(daily->indexRecNum.value, N(n + 13));
  EXPECT_EQ(client->indexRecNum.value, N(n + 14));
  EXPECT_EQ(daily->controls.numItems, 16);
  EXPECT_EQ(client->controls.numItems, 24);
  EXPECT_EQ(control(client.get(), 4)->pointSize.value, 12);

  const auto icons = added(before);
  EXPECT_EQ(icons.count(44), 0u);
  for (unsigned long folder : {45ul, 47ul})
    EXPECT_EQ(texts(icons.at(folder)), (std::vector<std::string>{"Daily Hours Report", "Client Hours Report"}));
  // The second icon belongs to the client report: it names the Hour Reports definition n + 15, the
  // report n + 18 and the Hour definition n + 7.
  EXPECT_EQ(icons.at(47)[1].fn, (std::vector<int32_t>{15, N(n + 15), 0, 0, 0, 0, N(n + 18), N(n + 7)}));
  EXPECT_EQ(texts(icons.at(48)), std::vector<std::string>{"Hours"});
}

}  // namespace
