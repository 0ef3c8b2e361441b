// The module builders: where each module's records and icons land, the values
// other code relies on, the checker over each module, and the kit's checks.
#include <gtest/gtest.h>
#include <functional>
#include <map>
#include <sstream>
#include "item.h"
#include "klvbuildkit.h"
#include "klvmodules.h"
#include "klvrecdump.h"
#include "klvrecedit.h"
#include "modules_fixture.h"

namespace {

using namespace impexptest;

// One record a builder has to place, by its distance from N, the record count before the build.
// The first new record is N+1.
struct Placed {
  int offset;           // N + offset
  unsigned long type;
  const char* name;     // "" for a folder
};

// The cast to a view also has to catch reports, since the plans below check report names through
// it. A null record fails every cast and gives "", the same as a folder.
std::string NameOf(KLVItem* rec) {
  if (auto* d = dynamic_cast<AItemDefItem*>(rec)) return d->name.std();
  if (auto* v = dynamic_cast<AItemViewItem*>(rec)) return v->name.std();
  if (auto* x = dynamic_cast<AIndexItem*>(rec)) return x->name.std();
  return "";
}

// Fixture for the builders. Each test works from the record count before a build, because the
// builders append their records and refer to them by number.
class Builders : public ModuleRunTest {
protected:
  void SetUp() override {
    ModuleRunTest::SetUp();
    // Set before anything is built, since linking changes what a control holds: the Notes test
    // expects its link fields to be empty.
    SetAutoLinkAndScaling("OFF");
    // Made before any test counts records, because some builders take the number of this type and
    // put it into their own records.
    person = definePerson();
  }
  // Runs the builder and checks the records it placed and the references
  // they make; N.
  unsigned long build(const std::function<int()>& builder, const std::vector<Placed>& plan) {
    // Must be read before the builder runs, as every offset of the plan starts from it.
    const unsigned long n = count();
    EXPECT_EQ(builder(), RC_OK);
    // The plan has to be complete: one record more than it lists fails here, even if all the
    // listed ones are right.
    EXPECT_EQ(count(), n + plan.size());
    for (const Placed& p : plan) {
      std::unique_ptr<KLVItem> rec(read<KLVItem>(n + p.offset));
      // The record is tested for null first, so a missing record is reported with its offset and
      // does not crash the test.
      EXPECT_TRUE(rec && rec->recType() == p.type && NameOf(rec.get()) == p.name) << "N+" << p.offset;
    }
    // Starts at the first new record, so only what this build stored is checked.
    EXPECT_EQ(CheckReferences(n + 1), std::vector<std::string>{});
    EXPECT_EQ(messages(), std::vector<std::string>{});
    return n;
  }
  // The texts of the icons of the built-in folders that have any.
  std::map<unsigned long, std::vector<std::string>> iconTexts() {
    std::map<unsigned long, std::vector<std::string>> out;
    // A folder gets an entry only when its first icon is added. The size of the result is
    // therefore the number of folders with icons, and an empty result means no icons at all.
    for (unsigned long f = mainFolderNum; f <= jumpListFolderNum; ++f)
      for (const Icon& i : icons(f)) out[f].push_back(i.text);
    return out;
  }
};

using Texts = std::map<unsigned long, std::vector<std::string>>;

// The icons that after holds beyond before.
Texts Added(const Texts& before, const Texts& after) {
  // Relies on new icons going to the end of a folder: as many texts as were there before are
  // skipped without comparing them. With {44: a} before and {44: a, b} after the result is {44:
  // b}; a folder that did not grow is left out.
  Texts out;
  for (const auto& [folder, texts] : after) {
    const size_t had = before.count(folder) ? before.at(folder).size() : 0;
    if (texts.size() > had) out[folder].assign(texts.begin() + static_cast<long>(had), texts.end());
  }
  return out;
}

const unsigned long D = ITEMDEF_ITEM_TYPE, V = VIEW_ITEM_TYPE, R = REPORT_ITEM_TYPE, X = INDEX_ITEM_TYPE,
                    F = FOLDER_ITEM_TYPE;

TEST_F(Builders, EventDetailsIsTheTypeTheCalendarReads) {
  const unsigned long n = build([&] { return BuildEventDetails(g, person); },
                                {{1, D, "Event Details"}, {2, V, "Event Details"}, {3, X, "Event"}});
  auto def = read<AItemDefItem>(n + 1);
  // The definition is stored before its view and already holds the view's number. References like
  // this are why a module must know all its record numbers in advance.
  EXPECT_EQ(def->defaultView.value, static_cast<int32_t>(n + 2));
  EXPECT_EQ(def->dataStringFunctionId.value, 82);
  EXPECT_EQ(def->iconFileName, "schedule.ico");
  const std::pair<int, const char*> fields[] = {
      {FIELD_TYPE_DATE, "Date"}, {FIELD_TYPE_TIME, "Time"}, {FIELD_TYPE_INT, "Person"},
      {FIELD_TYPE_INT, "Frequency"}, {FIELD_TYPE_DATE, "Starting Date"}, {FIELD_TYPE_DATE, "Ending Date"},
      {FIELD_TYPE_INT, "Warning Frequency"}, {FIELD_TYPE_STRING, "Advance Warning"}};
  // Stops the test on a wrong count, because the loop below reads eight fields by position.
  ASSERT_EQ(def->fieldDefs.numItems, 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(field(def.get(), i + 1)->fieldType.value, fields[i].first) << i + 1;
    EXPECT_EQ(field(def.get(), i + 1)->name, fields[i].second);
    EXPECT_EQ(field(def.get(), i + 1)->specialFieldId.value, 0);
  }
  auto view = read<AItemViewItem>(n + 2);
  ASSERT_EQ(view->controls.numItems, 13);
  // The number handed to the builder comes out in this control, which is how the event form knows
  // the type of its persons.
  EXPECT_EQ(control(view.get(), 4)->additionalInfo1.value, static_cast<int32_t>(person));
  // A value list stores the chosen entry's position, counted from 1.
  auto* frequency = control(view.get(), 7);
  auto* warning = control(view.get(), 12);
  ASSERT_EQ(frequency->values.numItems, 5);
  ASSERT_EQ(warning->values.numItems, 13);
  // The last entry is checked because its position is what a record keeps: Yearly is stored as 5.
  // An entry put in before it would change the meaning of events already saved.
  EXPECT_EQ(static_cast<AValueSubItem*>(frequency->values.item(5))->value, "Yearly");
  EXPECT_EQ(static_cast<AValueSubItem*>(warning->values.item(13))->value, "Every 6 months");
  EXPECT_EQ(static_cast<AValueSubItem*>(warning->values.item(13))->handle.value, 0);
  // "Event" is a quick list without key fields.
  auto index = read<AIndexItem>(n + 3);
  EXPECT_EQ(index->isQuickList.value, 1);
  EXPECT_EQ(index->fields.numItems, 0);
  EXPECT_EQ(index->recType.value, static_cast<int32_t>(n + 1));

  auto texts = iconTexts();
  // The whole map is compared, so an icon in any other built-in folder fails too.
  EXPECT_EQ(texts, (std::map<unsigned long, std::vector<std::string>>{{38, {"Event Details"}}, {44, {"Event Details"}}}));
  // The new record numbers sit at different places of an icon's eight function numbers: the
  // definition is the second here, while the view in folder 44 is the fifth.
  EXPECT_EQ(icons(38)[0].fn, (std::vector<int32_t>{1, static_cast<int32_t>(n + 1), 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(icons(38)[0].bits, 1);
  EXPECT_EQ(icons(44)[0].fn, (std::vector<int32_t>{11, 0, 0, 0, static_cast<int32_t>(n + 2), 0, 0, 0}));
  EXPECT_EQ(icons(44)[0].iconFile, "schedule.ico");
}

// The folders that receive one icon each from the Expenses and the Recipes module. The Notes
// module uses them as well and adds one in folder 44.
const std::vector<unsigned long> kStandardFolders{33, 36, 41, 42, 45, 46, 47, 48, 50};

// Both modules follow one layout, so the same checks run over a table holding what differs: the
// names, the index key, the number of fields and the field with the description.
TEST_F(Builders, ExpensesAndRecipesMakeNineRecordsAndNineIcons) {
  struct Module {
    std::function<int()> build;
    const char* title;
    const char* type;
    const char* index;
    int key;
    int fields;
    int descriptionField;
  };
  const Module modules[] = {
      {[&] { return BuildExpensesModule(g, person); }, "Expenses", "Expense", "ExpClie", 2, 9, 9},
      {[this] { return BuildRecipesModule(g); }, "Recipes", "Recipe", "RecTitl", 1, 17, 2},
  };
  for (const Module& m : modules) {
    // Taken anew for each module, because the second one finds the icons of the first already in
    // the folders.
    const Texts before = iconTexts();
    // The plan keeps plain pointers into these strings, so they have to live until build returns.
    const std::string title = m.title, contents = title + " Table of Contents", listing = title + " Listing";
    const unsigned long n =
        build(m.build, {{1, D, m.type}, {2, V, m.type}, {3, D, contents.c_str()}, {4, V, contents.c_str()},
                        {5, F, ""}, {6, X, m.index}, {7, D, listing.c_str()}, {8, V, listing.c_str()},
                        {9, R, listing.c_str()}});
    auto def = read<AItemDefItem>(n + 1);
    EXPECT_EQ(def->defaultView.value, static_cast<int32_t>(n + 2));
    EXPECT_EQ(def->fieldDefs.numItems, m.fields);
    auto index = read<AIndexItem>(n + 6);
    ASSERT_EQ(index->fields.numItems, 1);
    // The single key is a field number of the module's own type: field 2 for an expense, field 1
    // for a recipe.
    EXPECT_EQ(static_cast<AIndexFieldSubItem*>(index->fields.item(1))->fieldNum.value, m.key);
    // The contents window's graphic push buttons: bitmaps 5100 to 5103, mnemonics A, B, F, R.
    auto contentsView = read<AItemViewItem>(n + 4);
    // Collected in the order of the controls, so the comparison covers the order of the buttons as
    // well as their bitmaps and letters.
    std::vector<std::pair<int, int>> buttons;
    for (int i = 1; i <= contentsView->controls.numItems; ++i)
      if (control(contentsView.get(), i)->controlType.value == CONTROL_TYPE_GRAPHIC_PUSHBUTTON)
        buttons.push_back({control(contentsView.get(), i)->additionalInfo1.value,
                           control(contentsView.get(), i)->additionalInfo2.value});
    EXPECT_EQ(buttons, (std::vector<std::pair<int, int>>{{5100, 'A'}, {5101, 'B'}, {5102, 'F'}, {5103, 'R'}}));
    // The print check box stands for the description.
    auto print = read<AItemViewItem>(n + 8);
    int boxes = 0;
    for (int i = 1; i <= print->controls.numItems; ++i)
      if (auto* c = control(print.get(), i); c->controlType.value == CONTROL_TYPE_PRINT_CHECKBOX) {
        ++boxes;
        // The default value is only the label; the field itself is named by its number in the
        // function options, 9 for an expense and 2 for a recipe, along with the type that number
        // belongs to.
        EXPECT_EQ(c->defaultValue, "Description");
        EXPECT_EQ(c->functionOptions.additionalInfo.value, m.descriptionField);
        EXPECT_EQ(c->functionOptions.itemType.value, static_cast<int32_t>(n + 1));
      }
    EXPECT_EQ(boxes, 1);
    Texts added = Added(before, iconTexts());
    // Nine folders in all and one icon in each listed folder together prove that no other folder
    // received anything.
    ASSERT_EQ(added.size(), kStandardFolders.size());
    for (unsigned long f : kStandardFolders) ASSERT_EQ(added[f].size(), 1u) << f;
    // The icon's text has a capital "Of", unlike the record name "Table of Contents", so the two
    // cannot be built from one string.
    EXPECT_EQ(added[42][0], title + " Table Of Contents");
    EXPECT_EQ(added[45][0], listing + " Report");
    // The icon needs three records at once: the listing definition N+7, the report N+9 and the
    // item type N+1 whose records are listed.
    EXPECT_EQ(icons(47).back().fn, (std::vector<int32_t>{15, static_cast<int32_t>(n + 7), 0, 0, 0, 0,
                                                         static_cast<int32_t>(n + 9), static_cast<int32_t>(n + 1)}));
    EXPECT_EQ(icons(48).back().fn, (std::vector<int32_t>{1, 5, 0, static_cast<int32_t>(n + 5), 0, 0, 0, 0}));
    // Icon ids count up within a folder, so the id of the newest icon equals the number of icons
    // there. On the second pass this shows that counting goes on after the first module's icon.
    EXPECT_EQ(icons(48).back().iconId, static_cast<int32_t>(icons(48).size()));
  }
}

TEST_F(Builders, ExpenseAndRecipeSpotValues) {
  const unsigned long n = count();
  BuildExpensesModule(g, person);
  auto expense = read<AItemDefItem>(n + 1);
  EXPECT_EQ(field(expense.get(), 1)->fieldType.value, FIELD_TYPE_RECNUM);
  EXPECT_EQ(field(expense.get(), 3)->specialFieldId.value, 1);   // the icon text is the client
  EXPECT_EQ(field(expense.get(), 5)->fieldType.value, FIELD_TYPE_MONEY);
  EXPECT_EQ(expense->dataStringFunctionId.value, 49);
  auto types = read<AItemViewItem>(n + 2);
  std::vector<std::string> kinds;
  // Entries are counted from 1. Their order is compared too, and it is not alphabetical.
  for (int i = 1; i <= control(types.get(), 9)->values.numItems; ++i)
    kinds.push_back(static_cast<AValueSubItem*>(control(types.get(), 9)->values.item(i))->value.std());
  EXPECT_EQ(kinds, (std::vector<std::string>{"Travel", "Personal", "Other", "Meals", "Lodging", "Entertaining"}));

  // Counted again after the first module, so the offsets of the recipe records start behind the
  // expense records.
  const unsigned long r = count();
  BuildRecipesModule(g);
  auto recipe = read<AItemDefItem>(r + 1);
  ASSERT_EQ(recipe->fieldDefs.numItems, 17);
  for (int i = 1; i <= 17; ++i) EXPECT_EQ(field(recipe.get(), i)->fieldType.value, FIELD_TYPE_STRING) << i;
  EXPECT_EQ(field(recipe.get(), 9)->name, "Calories From Fat");
  auto report = read<AReportViewItem>(r + 9);
  EXPECT_EQ(control(report.get(), 2)->defaultValue, "Recipes Listing Report");
  EXPECT_EQ(control(report.get(), 2)->fontName, "Times New Roman Bold Italic");
  EXPECT_EQ(control(report.get(), 3)->yPos.value, 260);
  EXPECT_EQ(control(report.get(), 4)->fontName, "Times New Roman Bold");
}

TEST_F(Builders, NotesForANewDatabase) {
  // The events have to be there first, because the notes look up that type and put its number into
  // their list of events.
  build([&] { return BuildEventDetails(g, person); },
        {{1, D, "Event Details"}, {2, V, "Event Details"}, {3, X, "Event"}});
  // The event module stored three records with its definition first, so that is the third from the
  // end. With 60 records it is 60 - 2 = 58.
  const auto eventType = static_cast<int32_t>(count() - 2);
  // Read after the events were built, so that their icon in folder 44 does not count as one of the
  // notes.
  const Texts before = iconTexts();
  const unsigned long n =
      build([this] { return BuildNotesModule(g, 0); },
            {{1, D, "Note"}, {2, V, "Note Event Details List"}, {3, V, "Note"}, {4, D, "Notes Table of Contents"},
             {5, V, "Notes Table of Contents"}, {6, F, ""}, {7, X, "NoteSum"}, {8, D, "Notes Listing"},
             {9, V, "Notes Listing"}, {10, R, "Note Listing"}});
  auto def = read<AItemDefItem>(n + 1);
  // The default view is N+3, not N+2 as in the other modules: the list of events is stored between
  // the definition and the Note view.
  EXPECT_EQ(def->defaultView.value, static_cast<int32_t>(n + 3));
  auto list = read<AItemViewItem>(n + 2);
  EXPECT_EQ(control(list.get(), 2)->additionalInfo1.value, eventType);
  auto note = read<AItemViewItem>(n + 3);
  EXPECT_EQ(control(note.get(), 4)->specialControlId.value, 53);
  // The Note view shows the list by its record number, here the record just before it.
  EXPECT_EQ(control(note.get(), 5)->functionOptions.viewNum.value, static_cast<int32_t>(n + 2));
  // Linking off: what the file holds of fields 15 to 19 is nothing.
  EXPECT_EQ(control(note.get(), 1)->fieldType.value, 0);
  EXPECT_EQ(control(note.get(), 1)->fieldSpecialId.value, 0);
  auto report = read<AReportViewItem>(n + 10);
  EXPECT_EQ(control(report.get(), 2)->defaultValue, "Notes Listing Report");
  auto contents = read<AItemViewItem>(n + 5);
  EXPECT_EQ(control(contents.get(), 5)->xPos.value, 10);
  EXPECT_EQ(control(contents.get(), 5)->yPos.value, 195);

  Texts texts = Added(before, iconTexts());
  // The nine standard folders and folder 44.
  EXPECT_EQ(texts.size(), 10u);
  EXPECT_EQ(texts[44], std::vector<std::string>{"Notes Event Details List"});
  EXPECT_EQ(texts[46], std::vector<std::string>{"Notes Listing Print Window"});
  // The design icon of the list comes between those of folders 41 and 42.
  std::vector<int> order;
  // Read from the table, because the stored folders cannot tell in which order icons of different
  // folders were added. get_if gives null for a step that is no icon, so the record steps are
  // passed over.
  for (const Step& s : NotesTable().steps)
    if (auto* icon = std::get_if<IconSpec>(&s.what)) order.push_back(icon->folder);
  EXPECT_EQ(order, (std::vector<int>{33, 36, 41, 44, 42, 45, 46, 47, 48, 50}));
}

// The notes can be built without the events. All ten records are made and no message appears, but
// the two places that would name the event type hold 0.
TEST_F(Builders, WithoutEventDetailsTheNotesNameTypeZero) {
  const unsigned long n = count();
  EXPECT_EQ(BuildNotesModule(g, 0), RC_OK);
  EXPECT_EQ(count(), n + 10);
  auto list = read<AItemViewItem>(n + 2);
  EXPECT_EQ(control(list.get(), 2)->additionalInfo1.value, 0);
  EXPECT_EQ(control(list.get(), 3)->functionOptions.additionalInfo.value, 0);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(Builders, PositionsAreStoredAsGivenAtAnyScreenScale) {
  // These factors are not tied to the test's objects, so they are put back before the first check;
  // a check that ends the test early then cannot leave them to a later test.
  KLVSystemInfo::setScaleFactors(2.0, 1.5);
  const unsigned long n = count();
  BuildRecipesModule(g);
  KLVSystemInfo::setScaleFactors(1.0, 1.0);
  const ModuleTable table = RecipesTable();
  // The second step of the table is the recipe view, the record at N+2. std::get throws if the
  // step is of another kind.
  const auto& recipeView = std::get<ViewSpec>(table.steps[1].what);
  auto view = read<AItemViewItem>(n + 2);
  // Must hold before the loop, which uses the same count for both lists. The stored controls count
  // from 1 and those of the table from 0, hence i - 1 below.
  ASSERT_EQ(view->controls.numItems, static_cast<int>(recipeView.controls.size()));
  for (int i = 1; i <= view->controls.numItems; ++i) {
    const ControlSpec& c = recipeView.controls[i - 1];
    // The four numbers are compared as one list, so a failure shows the whole position and size of
    // the control.
    EXPECT_EQ(std::vector<int>({control(view.get(), i)->xPos.value, control(view.get(), i)->yPos.value,
                                control(view.get(), i)->width.value, control(view.get(), i)->height.value}),
              std::vector<int>({c.x, c.y, c.w, c.h}))
        << i;
  }
  // The view's definition keeps its own name, default view and fields.
  auto def = read<AItemDefItem>(n + 1);
  EXPECT_EQ(def->defaultView.value, static_cast<int32_t>(n + 2));
  EXPECT_EQ(def->fieldDefs.numItems, 17);
}

// ---- The kit's checks ----

TEST_F(Builders, ARecordOffItsPlannedNumberStopsTheModule) {
  const ModuleTable table = ExpensesTable();
  // Planning fixes the record numbers from the count at this moment, with the definition at N+1.
  // Playing the table comes later as a step of its own, which leaves room for another record in
  // between.
  ModuleRun run = PlanModule(g, table, {static_cast<int32_t>(person)});
  const unsigned long n = count();
  // Takes the number N+1, so the module's first record goes to N+2 and everything that would refer
  // to it by number would be wrong.
  addPerson("Someone", "Else");   // another writer
  EXPECT_EQ(PlayModule(table, run), RC_FAILED);
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "The Expenses module was not completed: its item definition \"Expense\" was stored as "
                            "record #" + std::to_string(n + 2) + " instead of record #" + std::to_string(n + 1) + "."});
  // The person and the one definition that missed its number. That definition stays stored, but
  // nothing follows it.
  EXPECT_EQ(count(), n + 2);
  // The run stops at its first record, before any icon is added, so no folder shows an entry for a
  // module that is not complete.
  EXPECT_EQ(iconTexts().size(), 0u);
  EXPECT_EQ(RecordCount(table), 9);
}

TEST_F(Builders, ASecondRunOfAModuleIsSkipped) {
  BuildExpensesModule(g, person);
  const unsigned long n = count();
  const auto before = iconTexts();
  // Empties the messages of the first build, so that only those of the second are compared.
  messages();
  // Being skipped counts as success. The module is recognised by its index name, as the message
  // shows, and neither records nor icons are added again.
  EXPECT_EQ(BuildExpensesModule(g, person), RC_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{"The Expenses module was not added: the database has an index "
                                                 "named \"ExpClie\" already."});
  EXPECT_EQ(count(), n);
  EXPECT_EQ(iconTexts(), before);
}

TEST_F(Builders, AnIconWhoseFolderIsGoneIsLeftOut) {
  // Record 45 holds no folder.
  KLVItem* other = dir->def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
  // Giving the new item an existing record number makes save replace that record, so the folder is
  // gone while the number stays in use.
  other->recNum = designReportsFolderNum;
  ASSERT_EQ(other->save(), RC_OK);
  delete other;
  // Counted after the folder was replaced, so only the module's records add to it.
  const unsigned long n = count();
  // A missing folder costs only its own icon: the build still succeeds, stores all nine records
  // and fills the other eight folders.
  EXPECT_EQ(BuildRecipesModule(g), RC_OK);
  EXPECT_EQ(messages(), std::vector<std::string>{"Error in AddFolderIcon.  The current record type is not a Folder."});
  EXPECT_EQ(count(), n + 9);
  auto kept = read<KLVItem>(designReportsFolderNum);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->recType(), static_cast<unsigned long>(RESERVED_ITEM_TYPE));
  EXPECT_EQ(iconTexts().size(), 8u);
}

TEST_F(Builders, TheNotesUpgradeRebuildsOnlyANoteView) {
  // The two places where the upgrade looks for the Note view. With both false the type exists, but
  // neither place holds such a view.
  struct Case {
    const char* name;
    bool viewAfterDef;     // the Note view is the record after the definition
    bool viewElsewhere;    // the definition's default view is a Note view elsewhere
  };
  for (const Case& c : {Case{"after the definition", true, false}, Case{"as the default view", false, true},
                        Case{"none", false, false}}) {
    SCOPED_TRACE(c.name);
    // True for the second and third case. They start over, so that the Note type stored by the
    // case before is not found in place of their own.
    if (c.viewElsewhere || !c.viewAfterDef) {
      TearDown();
      SetUp();
    }
    BuildEventDetails(g, person);
    // An old Note type: definition D, then D+1, and maybe a view elsewhere.
    const auto d = static_cast<int32_t>(count() + 1);
    SetNewDef(g, "Note", I(c.viewAfterDef ? d + 1 : d + 2), "", I(0), I(0));
    AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Summary");
    AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Note");
    ASSERT_EQ(SaveRec(g, ""), static_cast<unsigned long>(d));
    // In the first case the view follows the definition directly. In the others an index takes
    // that place, so a search that trusted the position alone would hit a record of the wrong
    // type.
    if (c.viewAfterDef) SetNewView(g, "Note", I(300), I(200), I(d), "", I(0));
    else SetNewIndex(g, "Other", d, 1);
    ASSERT_EQ(SaveRec(g, ""), static_cast<unsigned long>(d + 1));
    // Always at d+2, but it is a Note view only in the second case. The name is in small letters
    // there, which shows that case does not matter; "Not Note" must not match.
    SetNewView(g, c.viewElsewhere ? "note" : "Not Note", I(300), I(200), I(d), "", I(0));
    ASSERT_EQ(SaveRec(g, ""), static_cast<unsigned long>(d + 2));
    const unsigned long n = count();
    const auto before = iconTexts();
    messages();

    EXPECT_EQ(BuildNotesModule(g, 1), RC_OK);
    // Without a view to rebuild the upgrade still returns RC_OK, but says so and changes neither
    // records nor icons.
    if (!c.viewAfterDef && !c.viewElsewhere) {
      EXPECT_EQ(messages(), std::vector<std::string>{"The view \"Note\" of the Note item type was not found.  The notes "
                                                     "will not be given their calendar controls."});
      EXPECT_EQ(count(), n);
      EXPECT_EQ(iconTexts(), before);
      continue;
    }
    EXPECT_EQ(messages(), std::vector<std::string>{});
    // One new record only, the list of events. The Note view is rebuilt under its old number, so
    // whatever refers to it stays valid.
    ASSERT_EQ(count(), n + 1);
    const unsigned long target = c.viewAfterDef ? d + 1 : d + 2;
    auto note = read<AItemViewItem>(target);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->recDefNum.value, d);
    ASSERT_EQ(note->controls.numItems, 5);
    // The rebuilt view points to the new list, while both views still belong to the old definition
    // d.
    EXPECT_EQ(control(note.get(), 5)->functionOptions.viewNum.value, static_cast<int32_t>(n + 1));
    auto list = read<AItemViewItem>(n + 1);
    EXPECT_EQ(list->name, "Note Event Details List");
    EXPECT_EQ(list->recDefNum.value, d);
    auto texts = iconTexts();
    EXPECT_EQ(texts[44].back(), "Notes Event Details List");
    // The list's design icon is the only one added; an upgrade does not repeat the icons of the
    // whole module.
    EXPECT_EQ(Added(before, texts), (Texts{{44, {"Notes Event Details List"}}}));
    if (!c.viewAfterDef) {
      EXPECT_TRUE(read<AIndexItem>(d + 1));   // the index stays
    }
    EXPECT_EQ(CheckReferences(n + 1), std::vector<std::string>{});
  }
}

// With no Note type at all there is nothing to upgrade, and that is not worth a message. A Note
// type without its view does give one, as the last case above shows.
TEST_F(Builders, TheNotesUpgradeWithoutANoteTypeDoesNothing) {
  const unsigned long n = count();
  EXPECT_EQ(BuildNotesModule(g, 1), RC_OK);
  EXPECT_EQ(count(), n);
  EXPECT_EQ(iconTexts().size(), 0u);
  EXPECT_EQ(messages(), std::vector<std::string>{});
}

TEST_F(Builders, DesignIconsGoToTheMaintenanceFolders) {
  // Icons that were there before stay first.
  GetRecByNum(g, maintenanceFolderNum, 0, 0);
  AddFolderIcon(g, "Options", "", 0, 19);
  SaveRec(g, "");
  EXPECT_EQ(AddDesignIconsToMaintenance(), 0);
  auto maintenance = icons(maintenanceFolderNum);
  // The earlier icon and two new ones. The new ids go on from it with 2 and 3.
  ASSERT_EQ(maintenance.size(), 3u);
  EXPECT_EQ(maintenance[1].text, "Design Views");
  EXPECT_EQ(maintenance[1].iconNum, 17);
  EXPECT_EQ(maintenance[1].iconId, 2);
  // The fourth function number is the folder to open, 41 for the views here and 45 for the reports
  // below.
  EXPECT_EQ(maintenance[1].fn, (std::vector<int32_t>{1, 5, 0, 41, 0, 0, 0, 0}));
  EXPECT_EQ(maintenance[2].text, "Design Reports");
  EXPECT_EQ(maintenance[2].iconNum, 0);
  EXPECT_EQ(maintenance[2].iconId, 3);
  EXPECT_EQ(maintenance[2].fn, (std::vector<int32_t>{1, 5, 0, 45, 0, 0, 0, 0}));
  auto advanced = icons(advancedMaintFolderNum);
  ASSERT_EQ(advanced.size(), 2u);
  EXPECT_EQ(advanced[0].text, "Browse Item Definitions (Design Mode)");
  EXPECT_EQ(advanced[0].fn, (std::vector<int32_t>{53, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(advanced[1].text, "Browse Views (Design Mode)");
  EXPECT_EQ(advanced[1].iconNum, 17);
  EXPECT_EQ(advanced[1].fn, (std::vector<int32_t>{10, 0, 7, 0, 0, 0, 0, 0}));

  // Folder 34 not a folder: its message; folder 35 still gets its icons.
  KLVItem* other = dir->def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
  other->recNum = maintenanceFolderNum;
  ASSERT_EQ(other->save(), RC_OK);
  delete other;
  // Empties the messages, so that the second call's message stands alone.
  messages();
  EXPECT_EQ(AddDesignIconsToMaintenance(), 0);
  EXPECT_EQ(messages(), std::vector<std::string>{
                            "The Maintenance folder was not found.  It will not be updated with new the icons."});
  // The second call adds its two icons behind the two from the first, which shows that the missing
  // Maintenance folder did not end the work early.
  EXPECT_EQ(icons(advancedMaintFolderNum).size(), 4u);
}

TEST_F(Builders, FindRecNumByName) {
  const auto expense = [&] {
    BuildExpensesModule(g, person);
    // The module has nine records and its definition is the first, so it is 8 before the last:
    // with 70 records, 62.
    return static_cast<unsigned long>(count() - 8);
  }();
  messages();
  // Names match without regard to case.
  EXPECT_EQ(FindRecNum(g, "EXPENSE", 1, 3), expense);
  // Definition, view and report of the listing share one name, so only the type number tells them
  // apart: 9 finds the report and 3 the view just before it.
  EXPECT_EQ(FindRecNum(g, "expenses listing", 9, 0), expense + 8);
  EXPECT_EQ(FindRecNum(g, "Expenses Listing", 3, 0), expense + 7);
  // A name that is not found gives 0. The last argument decides whether a message goes with it: 3
  // and 0 stay quiet, 1 reports the name and the type.
  EXPECT_EQ(FindRecNum(g, "Appointment", 1, 3), 0u);
  EXPECT_EQ(FindRecNum(g, "Appointment", 1, 0), 0u);
  EXPECT_EQ(messages(), std::vector<std::string>{});
  EXPECT_EQ(FindRecNum(g, "Appointment", 1, 1), 0u);
  EXPECT_EQ(FindRecNum(g, "Daily", 9, 1), 0u);
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "Error in FindRecNum when attempting to find the record# for 'Appointment' (type "
                            "itemDefType) . This change will not be made.",
                            "Error in FindRecNum when attempting to find the record# for 'Daily' (type reportType) . "
                            "This change will not be made."}));
}

// The expected text is spelled out with the record numbers filled in, since these depend on what
// the database already holds.
TEST_F(Builders, TheDumpIsOneStableLinePerField) {
  SetNewDef(g, "Tiny", I(0), "t.ico", I(0), I(0));
  AddFieldDef(g, I(FIELD_TYPE_INT), I(0), I(0), I(0), "Count");
  const unsigned long def = SaveRec(g, "");
  SetNewView(g, "Tiny", I(100), I(50), I(static_cast<long>(def)), "", I(0));
  AddControlDef(g, I(3), "", I(10), I(20), I(30), I(15), I(1), "Count:", I(0), I(0), I(0), I(0), I(1), I(0), I(0),
                I(0), "", "", I(0));
  const unsigned long view = SaveRec(g, "");
  GetRecByNum(g, jumpListFolderNum, 0, 0);
  // The text has quotes in it to show how the dump writes them: with a backslash before each, so
  // that a value always ends at a bare quote.
  AddFolderIcon(g, "Tiny \"one\"", "", 1, 0);
  SetFolderFunctionOptions(g, 1, static_cast<int>(def), 0, 0, 0, 0, 0, 0);
  SaveRec(g, "");
  std::ostringstream first, second;
  // Dumped twice, because dumps are only useful for comparing if unchanged records always give the
  // same text.
  ASSERT_EQ(DumpRecords(def, view, first), RC_OK);
  ASSERT_EQ(DumpRecords(def, view, second), RC_OK);
  EXPECT_EQ(first.str(), second.str());
  const std::string d = "#" + std::to_string(def);
  // Keeps the part before the view's first line, which is the definition alone. In ".6.1.2" the
  // numbers are the field, the entry within the array and the field of that entry; the array's own
  // line gives its number of entries.
  EXPECT_EQ(first.str().substr(0, first.str().find("\n#" + std::to_string(view) + " ") + 1),
            d + " type 1\n" + d + ".2 STRING \"Tiny\"\n" + d + ".3 RECNUM 0\n" + d + ".4 STRING \"t.ico\"\n" + d +
                ".5 INT 0\n" + d + ".6 ARRAY 1\n" + d + ".6.1.1 INT 1\n" + d + ".6.1.2 STRING \"Count\"\n" + d +
                ".6.1.3 INT 0\n" + d + ".6.1.4 INT 0\n" + d + ".6.1.5 INT 0\n" + d + ".6.1.6 INT 0\n" + d + ".7 INT 0\n");
  // The view's control with every stored value: fields 15 to 19 are not.
  EXPECT_NE(first.str().find(".6.1.14 ARRAY 0\n#" + std::to_string(view) + ".6.1.20 STRING"), std::string::npos);
  // An icon with its nine fields.
  std::ostringstream icon;
  DumpRecords(jumpListFolderNum, jumpListFolderNum, icon);
  const std::string t = std::to_string(def);
  // The icon's function is written as one line with its eight numbers, the second being the
  // definition's record.
  EXPECT_EQ(icon.str(), "#50 type 5\n#50.2 INT 0\n#50.3 INT 0\n#50.4 INT 0\n#50.5 INT 0\n#50.6 ARRAY 1\n#50.6.1.1 INT " + t +
                            "\n#50.6.1.2 INT 0\n#50.6.1.3 INT 0\n#50.6.1.4 STRING \"Tiny \\\"one\\\"\"\n"
                            "#50.6.1.5 CUSTOM 1 " + t + " 0 0 0 0 0 0\n#50.6.1.6 INT 0\n#50.6.1.7 INT 1\n"
                            "#50.6.1.8 STRING \"\"\n#50.6.1.9 INT 1\n#50.7 INT 1\n");
}

}  // namespace
