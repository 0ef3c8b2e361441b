// Copying the record chosen in a search window into the window that opened it:
// into the opener's fields, or as a new line of its list of sub-records, and
// the messages when the choice does not fit.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>
#include "folder.h"
#include "function.h"
#include "itemview_fixture.h"
#include "select.h"

namespace {

using namespace itemviewtest;

constexpr int kSelectFirst = 67;

// Fixture with a Person type whose third field is an array of Address sub-records, and two stored
// persons: Ann with two addresses and Bob with none, so a choice can hold several sub-records or
// lack them. Two stored views serve each case: parentView shows the opener's name and addresses,
// searchView holds the select list.
class CopySelected : public ItemViewTest {
protected:
  void SetUp() override {
    ItemViewTest::SetUp();
    // Select lists walk the item database through the folders' definition.
    KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                              ConstructFolderItemDef(dir.module, FOLDER_ITEM_TYPE, dir.db, "folder.ico", "item.db"));
    // Address has to be saved first: its record number is the sub-record type of Person's array
    // field and of the list control in parentView.
    address = itemstest::DefineType(dir, "Address", {{FIELD_TYPE_STRING, "Street"}});
    // Built field by field, since DefineType takes only a type and a name for each field and has
    // no place for the sub-record type that "Addresses" needs.
    auto* rec = static_cast<AItemDefItem*>(dir.def(ITEMDEF_ITEM_TYPE)->getItem(::newItem, nullptr, nullptr, 0, 0));
    rec->name = "Person";
    rec->setFieldDef(::newItem, FIELD_TYPE_INT, 0, 0, 0, "Type");
    rec->setFieldDef(::newItem, FIELD_TYPE_STRING, 0, 0, 0, "Name");
    rec->setFieldDef(::newItem, FIELD_TYPE_ARRAY, 0, static_cast<int32_t>(address), 0, "Addresses");
    ASSERT_EQ(rec->save(), RC_OK);
    // The record number of the saved definition is the number of the new type, so it is read after
    // the save and before the delete.
    person = rec->recNum;
    delete rec;
    ann = savePerson("Ann", {"1 Elm", "2 Oak"});
    bob = savePerson("Bob", {});
    parentView = defineView({{.type = CONTROL_TYPE_ENTRY_FIELD, .x = 120, .text = "Name:", .fieldNum = 2,
                              .fieldType = FIELD_TYPE_STRING},
                             {.type = CONTROL_TYPE_SUBITEMLIST, .y = 60, .width = 300, .height = 120, .fieldNum = 3,
                              .fieldType = FIELD_TYPE_ARRAY, .subItemType = static_cast<int>(address)}});
    // The same Person and Address numbers tell the list which records and which sub-records it
    // deals with; special carries the id by which the test finds the control again.
    searchView = defineView({{.type = CONTROL_TYPE_ITEM_SELECTLIST, .width = 300, .height = 200,
                              .info1 = static_cast<int>(person), .info2 = static_cast<int>(address),
                              .special = searchResultsControlId}});
    // Both views belong to the type, whose field details they take when loaded.
    for (unsigned long n : {parentView, searchView}) {
      std::unique_ptr<AItemViewItem> v(dynamic_cast<AItemViewItem*>(dir.general->getItem(n, nullptr, 0, 0)));
      ASSERT_TRUE(v);
      v->recDefNum.value = static_cast<int32_t>(person);
      // The qualified call runs KLVItem's own save, even if AItemViewItem overrides it.
      ASSERT_EQ(v->KLVItem::save(), RC_OK);
    }
    AItemViewItem::disableAutoLink = 0;
  }

  void TearDown() override {
    // The windows go before the definitions are taken apart, because the records and views they
    // show rest on those definitions.
    windows.clear();
    KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)->deleteAnySubRecDefs();
    ItemViewTest::TearDown();
  }

  // Stores a Person and returns its record number. The streets become sub-records in the order
  // given, counted from 1, which the rows chosen in the cases rely on. A failed save is reported
  // but does not stop the caller.
  unsigned long savePerson(const char* name, const std::vector<const char*>& streets) {
    KLVItem* rec = dir.def(person)->getItem(::newItem, nullptr, nullptr, 0, 0);
    *static_cast<KLVString*>(rec->fieldData(2)) = name;
    auto* addresses = static_cast<KLVRecArray*>(rec->fieldData(3));
    for (const char* street : streets) {
      KLVRec* sub = addresses->getItem(::newItem, nullptr);
      *static_cast<KLVString*>(sub->fieldData(1)) = street;
      EXPECT_EQ(sub->save(), RC_OK);
    }
    EXPECT_EQ(rec->save(), RC_OK);
    const unsigned long n = rec->recNum;
    delete rec;
    return n;
  }

  static std::vector<std::string> lines(IBaseListControl& list) {
    std::vector<std::string> out;
    for (unsigned long i = 0; i < list.count(); ++i) out.push_back(list.itemText(i).std());
    return out;
  }

  unsigned long address = 0, person = 0, ann = 0, bob = 0, parentView = 0, searchView = 0;
};

// Each case opens a new Person named "Target" as the opener and a search window on top of it,
// selects a row, runs the copy function, then compares the messages, the search window, the
// opener's record and the opener's controls.
TEST_F(CopySelected, TheChosenRecordOrSubRecordGoesToTheOpener) {
  struct Case {
    const char* what;
    int option;                   // 1: into the opener's list of sub-records
    unsigned long recordRow;      // the record row chosen (0: none)
    unsigned long subRow;         // and the sub-record under it (0: the record row itself)
    std::vector<std::string> streets;   // the opener's addresses afterwards
    const char* name;                   // the opener's name field afterwards
    const char* message;                // "" when the window closes
  };
  // With option 1, Ann's second address row brings "2 Oak", while her own row brings "1 Elm", the
  // first of her addresses.
  const std::vector<Case> cases = {
      {"an address under a person", 1, ann, 2, {"2 Oak"}, "Target", ""},
      {"a person's current address", 1, ann, 0, {"1 Elm"}, "Target", ""},
      {"a person without addresses", 1, bob, 0, {}, "Target",
       "The selected record does not contain any Addresses.  Select a different record."},
      {"nothing chosen", 1, 0, 0, {}, "Target",
       "No Address is selected.  You must select an existing Address or a record that contains Addresses."},
      {"a person into the opener's fields", 0, bob, 0, {}, "Bob", ""},
      {"an address where a person is wanted", 0, ann, 1, {}, "Target",
       "No Person is selected.  You must select an existing Person or a record that contains Persons."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    KLVItem* target = newItem(person);
    *static_cast<KLVString*>(target->fieldData(2)) = "Target";
    KLVRecBrowse* opener = open(target, parentView);
    AGeneralItemView* openerView = viewOf(opener);
    ASSERT_NE(openerView, nullptr);

    // The search window gets an empty Person of its own, so nothing it holds can be mistaken for a
    // change to the target.
    KLVItem* holder = newItem(person);
    KLVRecView* view = LoadItemView(searchView, holder->recDef);
    windows.push_back(std::make_unique<KLVRecBrowse>(
        IResourceId(5000), nullptr, nullptr, IRectangle(IPoint(150, 150), ISize(400, 300)),
        IFrameWindow::defaultStyle(), "Copy", holder, unsigned(KLVBROWSE_CLIENT_CANVAS) | KLVWIN_NO_COLORS, 0, view, nullptr,
        openerView));
    KLVRecBrowse* search = windows.back().get();
    search->showItem(holder, nullptr);
    search->show();
    auto* list = dynamic_cast<KLVItemSelectList*>(viewOf(search)->findSpecialControl(searchResultsControlId));
    ASSERT_NE(list, nullptr);
    list->loadItems(kSelectFirst, 0, 1);
    // Loading goes on after loadItems returns, and a row looked up before it ends might not be
    // there yet.
    ASSERT_TRUE(ITesting::waitUntil([list] { return !list->isLoading(); }, 10000));
    if (c.recordRow) {
      ICnrObj* row = list->findRow(c.recordRow);
      ASSERT_NE(row, nullptr);
      // childAt counts from 0 but subRow from 1: subRow 2 asks for child 1, which is "2 Oak".
      if (c.subRow) row = list->childAt(row, c.subRow - 1);
      ASSERT_NE(row, nullptr);
      list->setSelected(row);
    }

    // Cleared only after the list has loaded, so that the texts compared below come from the copy
    // alone.
    ITesting::clearShownMessages();
    KLVFunctionOptions options(copySelectedRecordFunction, 0, 0, 0, 0, c.option, 0, 0);
    // The result is 0 even for a choice that does not fit; only the message and the window that
    // stays open tell the cases apart.
    EXPECT_EQ(options.executeFunction(viewOf(search), nullptr, nullptr), 0);
    ITesting::processEventsFor(10);

    const std::vector<std::string> shown = shownTexts();
    if (*c.message) {
      EXPECT_EQ(shown, std::vector<std::string>{c.message});
      EXPECT_TRUE(search->isVisible());
    } else {
      // The streamed text is evaluated only when the check fails, so front() is never called on an
      // empty vector.
      EXPECT_TRUE(shown.empty()) << shown.front();
      EXPECT_FALSE(search->isVisible()) << "the search window closes";
    }
    auto* streets = static_cast<KLVRecArray*>(target->fieldData(3));
    std::vector<std::string> got;
    for (int i = 1; i <= streets->numItems; ++i) got.push_back(streets->item(i)->getField(1, 0, 0).std());
    EXPECT_EQ(got, c.streets);
    // Only an added sub-record marks the record as changed. Copying Bob into the fields leaves the
    // flag unset, which is why the name is read from the entry field below and not from the
    // record.
    EXPECT_EQ((target->ramFlags & RECFLAG_CHANGED) != 0, !c.streets.empty());
    KLVSubItemList* shownList = openerView->findSubItemList(address);
    ASSERT_NE(shownList, nullptr);
    // The opener's list must show the new line at once, not just hold it in the record's array.
    EXPECT_EQ(shownList->count(), c.streets.size());
    KLVControl* name = openerView->findFirstControlGivenType(CONTROL_TYPE_ENTRY_FIELD, 0);
    IWindow* nameField = name ? name->controlWindow() : nullptr;
    ASSERT_NE(nameField, nullptr);
    EXPECT_EQ(nameField->text().std(), c.name);
    // The next case starts without these windows; if an ASSERT leaves the test early, TearDown
    // clears them instead.
    windows.clear();
  }
}

}  // namespace
