// Definition-building functions: the records they build, and their messages
// when "Cur" holds no record of the right type or no control.
#include <gtest/gtest.h>
#include <functional>
#include "impexp_fixture.h"
#include "folder.h"
#include "viewitem.h"

namespace {

using namespace impexptest;

// Fixture for the builder functions, which work on the record in "Cur". A SetNew call puts a fresh
// record there, Add calls append to it, and the SetControl calls change the control added last.
// SaveRec stores the record and returns its number, with which load reads it back.
class Definitions : public ScriptRun {
protected:
  void SetUp() override {
    ScriptRun::SetUp();
    // With scaling on, the sizes and positions read back could differ from those passed in, and
    // the tests compare them exactly (width 400, xPos 10). TearDown turns the setting on again, so
    // that it does not carry over into later tests.
    SetAutoLinkAndScaling("OFF");
  }
  void TearDown() override {
    SetAutoLinkAndScaling("ON");
    ScriptRun::TearDown();
  }
  // The numbers passed on are mostly distinct, so that a value stored in the wrong member shows
  // up. The 4 ends up as the special control id, the 9 as the record type and "s2" as the second
  // additional string.
  int addControl(int type, const char* name, int x) {
    return AddControlDef(g, I(type), name, I(x), I(20), I(100), I(12), I(3), "text", I(1), I(2), I(3), I(4), I(5),
                         I(6), I(7), I(8), "s1", "s2", I(9));
  }
};

// The record type is checked before the control list. An empty "Cur" gives the same text as a
// record of the wrong type, and the second text appears only once a view or report is in place.
const char* const noView = "The current record type is not a View Item or Report Item.";
const char* const noControl = "No controls exist for this View Item or Report Item.";

// The name in each table entry also builds the expected text, "Error in <name>.  <reason>", so it
// must match the name that the function itself reports.
TEST_F(Definitions, EveryCheckShowsItsMessageAndGives10012) {
  struct Case {
    const char* name;
    std::function<int()> call;
    const char* reason;
  };
  const Case wrongType[] = {
      {"AddFieldDef", [this] { return AddFieldDef(g, I(2), I(0), I(0), I(0), "x"); },
       "The current record type is not a Definition Item."},
      {"AddControlDef", [this] { return AddControlDef(g, I(1), "", I(0), I(0), I(0), I(0), I(0), "", I(0), I(0), I(0),
                                                  I(0), I(0), I(0), I(0), I(0), "", "", I(0)); },
       noView},
      {"SetControlFontInfo", [this] { return SetControlFontInfo(g, "Helv", I(8)); }, noView},
      {"AddControlValue", [this] { return AddControlValue(g, "v"); }, noView},
      {"SetControlFunctionOptions", [this] { return SetControlFunctionOptions(g, 1, 2, 3, 4, 5, 6, 7, 8); }, noView},
      {"SetControlPrintCheckBoxOptions", [this] { return SetControlPrintCheckBoxOptions(g, 1, 2, 3, 4); }, noView},
      {"AddControlColumnInfo", [this] { return AddControlColumnInfo(g, I(1), I(50), "H", "", I(0)); }, noView},
      {"AddIndexField", [this] { return AddIndexField(g, 1); }, "The current record type is not an Index."},
  };
  // With "Cur" empty, then holding a record of another type (an index, or a
  // view for the index function).
  for (int round = 0; round < 2; ++round) {
    for (const Case& c : wrongType) {
      if (round == 1) {
        // An index would be the right record for AddIndexField, so that one function gets a view
        // as its wrong type.
        if (std::string(c.name) == "AddIndexField") SetNewView(g, "v", I(1), I(1), I(0), "", I(0));
        else SetNewIndex(g, "i", 0, 0);
      }
      // Reading the messages also empties the list. What the set-up left is dropped here, so the
      // count of one below belongs to the call under test.
      messages();
      EXPECT_EQ(c.call(), RC_FAILED) << c.name;
      auto shown = messages();
      ASSERT_EQ(shown.size(), 1u) << c.name;
      EXPECT_EQ(shown[0], std::string("Error in ") + c.name + ".  " + c.reason);
    }
    globals->UpdateRexxRecSlots(nullptr, "Cur");
    globals->UpdateRexxRecSlots(nullptr, "Cur");
  }
  // A view without controls.
  const std::pair<const char*, std::function<int()>> lastControl[] = {
      {"SetControlFontInfo", [this] { return SetControlFontInfo(g, "Helv", I(8)); }},
      {"AddControlValue", [this] { return AddControlValue(g, "v"); }},
      {"SetControlFunctionOptions", [this] { return SetControlFunctionOptions(g, 1, 2, 3, 4, 5, 6, 7, 8); }},
      {"SetControlPrintCheckBoxOptions", [this] { return SetControlPrintCheckBoxOptions(g, 1, 2, 3, 4); }},
      {"AddControlColumnInfo", [this] { return AddControlColumnInfo(g, I(1), I(50), "H", "", I(0)); }},
  };
  // A report passes the type check, so these calls get as far as the check for controls.
  // AddControlDef is not in the table because it needs no earlier control. The refused calls add
  // none, so one report serves the whole loop.
  SetNewReport(g, "r", I(1), I(1), I(0), "", I(0), I(0));
  for (const auto& [name, call] : lastControl) {
    EXPECT_EQ(call(), RC_FAILED) << name;
    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u) << name;
    EXPECT_EQ(shown[0], std::string("Error in ") + name + ".  " + noControl);
  }
}

TEST_F(Definitions, AViewWithTwoControlsIsStoredInOrder) {
  ASSERT_EQ(SetNewView(g, "Person Form", I(400), I(300), I(77), "extra", I(1)), RC_OK);
  ASSERT_EQ(addControl(7, "First", 10), RC_OK);
  ASSERT_EQ(addControl(8, "Second", 30), RC_OK);
  // From here on the calls apply to "Second", the last control added. "First" keeps what
  // addControl gave it.
  EXPECT_EQ(SetControlFontInfo(g, "Helv", I(10)), RC_OK);
  EXPECT_EQ(AddControlValue(g, "Home"), RC_OK);
  EXPECT_EQ(AddControlValue(g, "Work"), RC_OK);
  // Eight different values tie each position to its member: the fifth argument is read back as
  // viewNum 5 and the eighth as additionalInfo2 8.
  EXPECT_EQ(SetControlFunctionOptions(g, 1, 2, 3, 4, 5, 6, 7, 8), RC_OK);
  EXPECT_EQ(AddControlColumnInfo(g, I(3), I(60), "Zip", "memo", I(0)), RC_OK);
  const unsigned long n = SaveRec(g, "");
  ASSERT_NE(n, 0u);
  EXPECT_TRUE(messages().empty());

  // The checks use a copy read from the database, not the record still in memory, so they cover
  // storing as well as building. The caller owns the copy and deletes it at the end.
  auto* view = dynamic_cast<AItemViewItem*>(load(n));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->name, "Person Form");
  EXPECT_EQ(view->width.value, 400);
  EXPECT_EQ(view->recDefNum.value, 77);
  EXPECT_EQ(view->options.value, 1);
  ASSERT_EQ(view->controls.numItems, 2);
  // Items are counted from 1, in the order in which they were added.
  auto* first = static_cast<AControlDefSubItem*>(view->controls.item(1));
  auto* second = static_cast<AControlDefSubItem*>(view->controls.item(2));
  EXPECT_EQ(first->name, "First");
  EXPECT_EQ(first->xPos.value, 10);
  EXPECT_EQ(first->recordType.value, 9);
  EXPECT_EQ(first->additionalString2, "s2");
  EXPECT_EQ(second->name, "Second");
  EXPECT_EQ(second->fontName, "Helv");
  EXPECT_EQ(second->pointSize.value, 10);
  ASSERT_EQ(second->values.numItems, 2);
  EXPECT_EQ(static_cast<AValueSubItem*>(second->values.item(2))->value, "Work");
  EXPECT_EQ(second->functionOptions.viewNum.value, 5);
  EXPECT_EQ(second->functionOptions.additionalInfo2.value, 8);
  ASSERT_EQ(second->columns.numItems, 1);
  auto* column = static_cast<AFieldColumnInfoSubItem*>(second->columns.item(1));
  EXPECT_EQ(column->fieldNum.value, 3);
  EXPECT_EQ(column->width.value, 60);
  EXPECT_EQ(column->title, "Zip");
  delete view;
}

TEST_F(Definitions, PrintCheckBoxOptionsKeepTheSpecialIdForZero) {
  SetNewReport(g, "Listing", I(800), I(600), I(0), "", I(5), I(0));
  addControl(3, "Print phones", 0);   // special control id 4
  // Nines in every option make the zeros expected below prove that the next call clears what it
  // does not set.
  SetControlFunctionOptions(g, 9, 9, 9, 9, 9, 9, 9, 9);
  // The arguments go to itemType (33), additionalInfo (12), the special control id and itemNum. An
  // id of 0 means no change, so the 4 from addControl stays.
  EXPECT_EQ(SetControlPrintCheckBoxOptions(g, 33, 12, 0, 0), RC_OK);
  auto* report = static_cast<AItemViewItem*>(globals->curRec);
  auto* control = static_cast<AControlDefSubItem*>(report->controls.item(1));
  EXPECT_EQ(control->specialControlId.value, 4);
  // A reference into the record in "Cur", which is not saved here. It therefore also shows the
  // effect of the second call, where the id 17 is not zero and replaces the 4, and itemNum becomes
  // 2.
  const KLVFunctionOptions& o = control->functionOptions;
  EXPECT_EQ(o.functionId.value, 0);
  EXPECT_EQ(o.itemType.value, 33);
  EXPECT_EQ(o.command.value, 0);
  EXPECT_EQ(o.itemNum.value, 0);
  EXPECT_EQ(o.viewNum.value, 0);
  EXPECT_EQ(o.functionOption.value, 0);
  EXPECT_EQ(o.additionalInfo.value, 12);
  EXPECT_EQ(o.additionalInfo2.value, 0);
  EXPECT_EQ(SetControlPrintCheckBoxOptions(g, 33, 12, 17, 2), RC_OK);
  EXPECT_EQ(control->specialControlId.value, 17);
  EXPECT_EQ(o.itemNum.value, 2);
}

TEST_F(Definitions, IndexDefinitionAndFieldsAreStored) {
  const unsigned long type = definePerson();
  // The record number of the stored definition serves as the item type that the index is for.
  SetNewIndex(g, "PerLast", static_cast<int>(type), 1);
  EXPECT_EQ(AddIndexField(g, LAST_NAME), RC_OK);
  EXPECT_EQ(AddIndexField(g, FIRST_NAME), RC_OK);
  const unsigned long n = SaveRec(g, "");
  auto* index = dynamic_cast<AIndexItem*>(load(n));
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->name, "PerLast");
  EXPECT_EQ(index->recType.value, static_cast<int32_t>(type));
  EXPECT_EQ(index->isQuickList.value, 1);
  ASSERT_EQ(index->fields.numItems, 2);
  // FIRST_NAME was added second and is field number 2, so this checks the order as well as the
  // value.
  EXPECT_EQ(static_cast<AIndexFieldSubItem*>(index->fields.item(2))->fieldNum.value, 2);
  delete index;

  // The stored definition gives the type its fields.
  KLVRecDef* def = KLVRecDef::getItemDef(type, 0);
  ASSERT_NE(def, nullptr);
  EXPECT_EQ(def->numFields(), 5);
  KLVString name;
  def->getFieldName(ZIP_CODE, name, 0, 0);
  EXPECT_EQ(name, "Zip Code");
}

// A list takes 255 sub-records and refuses the 256th. The limit is tried on a definition's fields
// and on a view's controls.
TEST_F(Definitions, AFullSubRecordListRefusesTheNextWith10012) {
  SetNewDef(g, "Wide", I(0), "", I(0), I(0));
  for (int i = 0; i < 255; ++i) ASSERT_EQ(AddFieldDef(g, I(2), I(0), I(0), I(0), "f"), RC_OK) << i;
  EXPECT_EQ(AddFieldDef(g, I(2), I(0), I(0), I(0), "f"), RC_FAILED);
  SetNewView(g, "v", I(1), I(1), I(0), "", I(0));
  for (int i = 0; i < 255; ++i) ASSERT_EQ(addControl(1, "c", i), RC_OK) << i;
  EXPECT_EQ(addControl(1, "c", 0), RC_FAILED);
}

// Adds the folder type's definition to the fixture, so that folders can be created, saved and
// loaded.
class FolderIcons : public Definitions {
protected:
  void SetUp() override {
    Definitions::SetUp();
    KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                              ConstructFolderItemDef(dir->module, FOLDER_ITEM_TYPE, dir->db, "folder.ico", "item.db"));
  }
  void TearDown() override {
    // The run state goes first, together with the records it holds, while the folder's sub-record
    // definitions still exist.
    globals.reset();
    KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)->deleteAnySubRecDefs();
    Definitions::TearDown();
  }
  // Gives null when the record is not a folder. The caller owns the result.
  AFolder* folderAt(unsigned long n) { return dynamic_cast<AFolder*>(load(n)); }
  static AFolderSubItem* icon(AFolder* folder, int n) { return static_cast<AFolderSubItem*>(folder->icons.item(n)); }
};

TEST_F(FolderIcons, IconsAreAddedSetRenamedAndDeleted) {
  // Record number 0 with a type puts a new, empty folder of that type into "Cur".
  GetRecByNum(g, 0, FOLDER_ITEM_TYPE, 0);
  EXPECT_EQ(AddFolderIcon(g, "Individuals", "individ.ico", 0, 0), RC_OK);
  EXPECT_EQ(AddFolderIcon(g, "Second", "", 2, 14), RC_OK);
  // Applies to the last icon added, so "Second" gets itemType 5 and itemNum 48 while the first
  // icon's itemNum stays 0.
  EXPECT_EQ(SetFolderFunctionOptions(g, 1, 5, 0, 48, 0, 0, 0, 0), RC_OK);
  const unsigned long n = SaveRec(g, "");
  std::unique_ptr<AFolder> folder(folderAt(n));
  ASSERT_TRUE(folder);
  ASSERT_EQ(folder->icons.numItems, 2);
  EXPECT_EQ(icon(folder.get(), 1)->iconFile, "individ.ico");
  // Icons are numbered from 1 as they are added, and the folder stores the last number given, here
  // 2.
  EXPECT_EQ(icon(folder.get(), 1)->iconId.value, 1);
  EXPECT_EQ(icon(folder.get(), 1)->functionOptions.itemNum.value, 0);
  EXPECT_EQ(icon(folder.get(), 2)->iconId.value, 2);
  EXPECT_EQ(icon(folder.get(), 2)->bits.value, 2);
  EXPECT_EQ(icon(folder.get(), 2)->iconNum.value, 14);
  EXPECT_EQ(icon(folder.get(), 2)->functionOptions.itemType.value, 5);
  EXPECT_EQ(icon(folder.get(), 2)->functionOptions.itemNum.value, 48);
  EXPECT_EQ(folder->lastIconId.value, 2);

  // A folder number loads the folder first and saves it after.
  SetNewIndex(g, "i", 0, 0);
  // The index in "Cur" shows that the folder is fetched by its number. Names match without regard
  // to case, and the result is 1 when an icon was found, otherwise 0.
  EXPECT_EQ(ChangeFolderIconName(g, "INDIVIDUALS", "People", n), 1);
  folder.reset(folderAt(n));
  EXPECT_EQ(icon(folder.get(), 1)->text, "People");
  // Folder number 0 means the folder in "Cur", which the call before left there. A name that is
  // not found gives 0 and no message.
  EXPECT_EQ(ChangeFolderIconName(g, "nobody", "x", 0), 0);
  EXPECT_EQ(DeleteIconFromFolder(g, "second"), 1);
  EXPECT_EQ(DeleteIconFromFolder(g, "Second"), 0);
  EXPECT_TRUE(messages().empty());
  // Deleting changes only the folder in "Cur", so it has to be saved before it is read back.
  SaveRec(g, "");
  folder.reset(folderAt(n));
  ASSERT_EQ(folder->icons.numItems, 1);
  EXPECT_EQ(icon(folder.get(), 1)->text, "People");
}

TEST_F(FolderIcons, WrongRecordsAndEmptyFoldersShowTheirMessages) {
  const char* const notFolder = "The current record type is not a Folder.";
  SetNewIndex(g, "i", 0, 0);
  messages();
  EXPECT_EQ(AddFolderIcon(g, "x", "", 0, 0), RC_FAILED);
  EXPECT_EQ(SetFolderFunctionOptions(g, 1, 0, 0, 0, 0, 0, 0, 0), RC_FAILED);
  // Deleting and renaming report a wrong record with 0, the same result as for a name not found.
  // Only the message tells the two apart.
  EXPECT_EQ(DeleteIconFromFolder(g, "x"), 0);
  EXPECT_EQ(ChangeFolderIconName(g, "x", "y", 0), 0);
  // An empty folder passes the type check, so the next call fails for want of an icon instead.
  GetRecByNum(g, 0, FOLDER_ITEM_TYPE, 0);
  EXPECT_EQ(SetFolderFunctionOptions(g, 1, 0, 0, 0, 0, 0, 0, 0), RC_FAILED);
  // The messages of the five calls have piled up since the list was emptied, and are compared in
  // call order.
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            std::string("Error in AddFolderIcon.  ") + notFolder,
                            std::string("Error in SetFolderFunctionOptions.  ") + notFolder,
                            std::string("Error in DeleteIconFromFolder.  ") + notFolder,
                            std::string("Error in ChangeFolderIconName.  ") + notFolder,
                            "Error in SetFolderFunctionOptions.  No icons exist for this Folder.",
                        }));
}

}  // namespace
