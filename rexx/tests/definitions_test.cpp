// Definition functions through command files: the records they store match the
// built-in script API's byte for byte, and their refusals and messages.
#include <functional>
#include "folder.h"
#include "klvvdb.h"
#include "rexx_fixture.h"
#include "viewitem.h"

namespace {

using namespace rexxtest;

// The stored type and body of record n.
std::string Stored(KLVDb* db, unsigned long n) {
  auto* vdb = dynamic_cast<KLVVDb*>(db);
  unsigned char image[KLVVDB_SLOT_SIZE] = {};
  KLVPackBuffer* body = nullptr;
  unsigned long type = 0;
  // The steps depend on each other: the cast is tested before vdb is used, and readBody works from
  // the image that readSlot has just filled. If one of them fails, the fixed text is returned and
  // body is not touched.
  if (!vdb || vdb->readSlot(n, image) != RC_OK || vdb->readBody(image, body) != RC_OK) return "<unreadable>";
  vdb->getTypeWithoutLoading(n, type);
  // The type goes in front so that equal bodies under different types still differ. The body is
  // copied by its size and not as a C string, so zero bytes inside it take part in the comparison.
  std::string bytes = std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(body->buffer), body->bufferSize);
  delete body;
  return bytes;
}

// One step of a definition script, written twice. The list below is replayed in order on both
// sides, and its steps build on the current record: SetNew... or GetRec starts one, the Add... and
// Set... calls fill it, and SaveRec stores it. Moving an entry can therefore attach it to another
// control, icon or record.
struct Call {
  std::string rexx;            // a line of a command file
  std::function<void(RexxGlobals* g)> twin;  // the same through the built-in script API
};

// Item definitions, indexes, views, reports and folder icons, named as a
// definition script names its numbers (in any letter case).
const Call calls[] = {
    {"call SetNewDef 'Contact', 12, 'individ.ico', makeDataStringForIndividualFunction, 1",
     [](RexxGlobals* g) { SetNewDef(g, "Contact", I(12), "individ.ico", I(20), I(1)); }},
    {"call AddFieldDef field_type_string, 0, 0, iconTextFieldId, 'Code'",
     [](RexxGlobals* g) { AddFieldDef(g, I(2), I(0), I(0), I(1), "Code"); }},
    {"call AddFieldDef FIELD_TYPE_ARRAY, FIELDINFO_OPTIONS_USES_DEFAULTS, 12, 0, 'Addresses'",
     [](RexxGlobals* g) { AddFieldDef(g, I(5), I(1), I(12), I(0), "Addresses"); }},
    {"call SaveRec", [](RexxGlobals* g) { SaveRec(g, ""); }},
    {"call SetNewIndex 'IndLast', 7, 0", [](RexxGlobals* g) { SetNewIndex(g, "IndLast", 7, 0); }},
    {"call AddIndexField 5", [](RexxGlobals* g) { AddIndexField(g, 5); }},
    {"call AddIndexField 3", [](RexxGlobals* g) { AddIndexField(g, 3); }},
    {"call SaveRec", [](RexxGlobals* g) { SaveRec(g, ""); }},
    {"call SetNewView 'Individual', 400, 300, 77, 'individ.ico', 1",
     [](RexxGlobals* g) { SetNewView(g, "Individual", I(400), I(300), I(77), "individ.ico", I(1)); }},
    {"call AddControlDef CONTROL_TYPE_COMBOBOX, 'Kind', 10, 20, 100, 12, 1, 'Home', ALLOW_TABSTOP, 2, 3, 0, "
     "2, 0, 0, 1, 'a1', 'a2', 0",
     [](RexxGlobals* g) {
       // The numbers the script's names must resolve to are spelled out here:
       // CONTROL_TYPE_COMBOBOX is 7 and ALLOW_TABSTOP is 1. Both calls pass all nineteen values.
       AddControlDef(g, I(7), "Kind", I(10), I(20), I(100), I(12), I(1), "Home", I(1), I(2), I(3), I(0), I(2), I(0),
                     I(0), I(1), "a1", "a2", I(0));
     }},
    {"call SetControlFontInfo 'Helv', 10", [](RexxGlobals* g) { SetControlFontInfo(g, "Helv", I(10)); }},
    {"call AddControlValue 'Home'", [](RexxGlobals* g) { AddControlValue(g, "Home"); }},
    {"call AddControlValue 'Work'", [](RexxGlobals* g) { AddControlValue(g, "Work"); }},
    {"call AddControlValue 'Other'", [](RexxGlobals* g) { AddControlValue(g, "Other"); }},
    {"call SetControlFunctionOptions showPrintWindowFunction",
     [](RexxGlobals* g) { SetControlFunctionOptions(g, 15, 0, 0, 0, 0, 0, 0, 0); }},
    {"call AddControlDef 25, 'Phones', 10, 40, 80, 12, 0, '', 0, 0, 0, 4",
     [](RexxGlobals* g) {
       // The script line stops after its twelfth argument, the 4. The twin writes out what the
       // omitted ones must come to: 0 for numbers and an empty string for texts.
       AddControlDef(g, I(25), "Phones", I(10), I(40), I(80), I(12), I(0), "", I(0), I(0), I(0), I(4), I(0), I(0),
                     I(0), I(0), "", "", I(0));
     }},
    {"call SetControlPrintCheckBoxOptions 7, 3, 0, 12",
     [](RexxGlobals* g) { SetControlPrintCheckBoxOptions(g, 7, 3, 0, 12); }},
    {"call AddControlDef 16, 'Found', 0, 60, 300, 90",
     [](RexxGlobals* g) {
       // Here the script gives only the first six arguments, so the defaults have to cover the
       // remaining thirteen.
       AddControlDef(g, I(16), "Found", I(0), I(60), I(300), I(90), I(0), "", I(0), I(0), I(0), I(0), I(0), I(0), I(0),
                     I(0), "", "", I(0));
     }},
    {"call AddControlColumnInfo 0, 0, 'Name', '', 20",
     [](RexxGlobals* g) { AddControlColumnInfo(g, I(0), I(0), "Name", "", I(20)); }},
    {"call SaveRec", [](RexxGlobals* g) { SaveRec(g, ""); }},
    {"call SetNewReport 'Listing', 800, 610, 0, '', 7, 0",
     [](RexxGlobals* g) { SetNewReport(g, "Listing", I(800), I(610), I(0), "", I(7), I(0)); }},
    {"call AddControlDef 26, 'Section', 0, 0, 800, 100, 0, '', 0, 0, 0, 0, 0, 0, 0, 0, '', '', 7",
     [](RexxGlobals* g) {
       AddControlDef(g, I(26), "Section", I(0), I(0), I(800), I(100), I(0), "", I(0), I(0), I(0), I(0), I(0), I(0),
                     I(0), I(0), "", "", I(7));
     }},
    {"call SaveRec", [](RexxGlobals* g) { SaveRec(g, ""); }},
    {"call GetRec 'New', folderType", [](RexxGlobals* g) { GetRec(g, g->status, "New", 5, 0); }},
    {"call AddFolderIcon 'Individuals', 'individ.ico'",
     [](RexxGlobals* g) { AddFolderIcon(g, "Individuals", "individ.ico", 0, 0); }},
    {"call AddFolderIcon 'Find', '', ITEM_IS_TEMPLATE, FolderIconNum",
     [](RexxGlobals* g) { AddFolderIcon(g, "Find", "", 1, 14); }},
    {"call SetFolderIconFunctionOptions 1, 5, 0, 48",
     [](RexxGlobals* g) { SetFolderFunctionOptions(g, 1, 5, 0, 48, 0, 0, 0, 0); }},
    {"call SaveRec", [](RexxGlobals* g) { SaveRec(g, ""); }},
};

// Adds the folder definition to the base fixture and fixes the global switches that would change
// what is stored. Those switches are static, so a value left behind would reach later tests in the
// same process.
class RexxDefinitions : public RexxRunTest {
protected:
  void SetUp() override {
    // The base set-up has to come first, because the folder definition below is built from dir.
    RexxRunTest::SetUp();
    KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                              ConstructFolderItemDef(dir->module, FOLDER_ITEM_TYPE, dir->db, "folder.ico", "item.db"));
    // Stored as built, whatever the screen's scale: no linking of views, no scaling.
    KLVSystemInfo::setScaleFactors(1.5, 2.0);
    // A test that wants linking sets this back to 0 itself, after this set-up has run.
    AItemViewItem::disableAutoLink = 1;
    KLVSystemInfo::enableScaling(0);
  }
  void TearDown() override {
    AItemViewItem::disableAutoLink = 0;
    KLVSystemInfo::enableScaling(1);
    KLVSystemInfo::setScaleFactors(0.0, 0.0);
    // The sub-record definitions are dropped while the base fixture still stands, before its own
    // TearDown.
    KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)->deleteAnySubRecDefs();
    RexxRunTest::TearDown();
  }
  // Script lines that give names such as field_type_string and folderType their values. REXX lets
  // an unset symbol stand for its own name in capitals, so without these calls the functions would
  // get the text FIELD_TYPE_STRING in place of 2. Symbols ignore letter case, which is why the
  // calls can mix both spellings.
  static std::string loaders() {
    return "call LoadRequiredItems\ncall LoadFieldTypes\ncall LoadControlTypes\ncall LoadSpecialIds\n"
           "call LoadFunctionIds\ncall LoadIconNums\ncall LoadOptions\n";
  }
  // The tests take this count as the number of the last record, so the next one saved is expected
  // at numRecs() + 1.
  unsigned long numRecs() { return dir->db->numRecs(); }
};

// Replays the list twice into one database, first through the C++ twins and then as a command
// file, and compares the results pairwise. The twins' records start at first + 1 and the script's
// at second + 1, so record i of one run faces record i of the other.
TEST_F(RexxDefinitions, BothRoadsStoreTheSameBytes) {
  const unsigned long first = numRecs();
  {
    // The block ends the twins' globals before the script runs, so the two runs share no current
    // record.
    RexxGlobals globals(nullptr, nullptr);
    RexxGlobals* g = &globals;
    for (const Call& c : calls) c.twin(g);
  }
  const unsigned long second = numRecs();
  std::string script = loaders();
  for (const Call& c : calls) script += c.rexx + "\n";
  ASSERT_EQ(runScript(script), 0);
  EXPECT_TRUE(messages().empty());
  const unsigned long count = second - first;
  // The list holds five SaveRec calls: definition, index, view, report and folder. Without this
  // check the loop below would pass on an empty range.
  ASSERT_EQ(count, 5u);
  ASSERT_EQ(numRecs(), second + count);
  for (unsigned long i = 1; i <= count; ++i) EXPECT_EQ(Stored(dir->db, first + i), Stored(dir->db, second + i)) << i;

  // What the calls mean, on the REXX road's records.
  std::unique_ptr<KLVItem> view(load(second + 3));
  auto* v = dynamic_cast<AItemViewItem*>(view.get());
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(v->recDefNum.value, 77);   // linking off: kept
  // The controls are Kind, Phones and Found, in the order they were added; items are numbered from
  // 1.
  ASSERT_EQ(v->controls.numItems, 3);
  auto* kind = static_cast<AControlDefSubItem*>(v->controls.item(1));
  EXPECT_EQ(kind->xPos.value, 10);      // scaling off: the script's positions
  ASSERT_EQ(kind->values.numItems, 3);
  for (int n = 1; n <= 3; ++n) EXPECT_EQ(static_cast<AValueSubItem*>(kind->values.item(n))->handle.value, 0);
  // showPrintWindowFunction resolved to 15, and the options went to the control added last before
  // the call.
  EXPECT_EQ(kind->functionOptions.functionId.value, 15);
  auto* phones = static_cast<AControlDefSubItem*>(v->controls.item(2));
  EXPECT_EQ(phones->specialControlId.value, 4);
  // SetControlPrintCheckBoxOptions 7, 3, 0, 12 spreads over the function options: 7 is the item
  // type, 3 the additional information and 12 the item number.
  EXPECT_EQ(phones->functionOptions.itemType.value, 7);
  EXPECT_EQ(phones->functionOptions.additionalInfo.value, 3);
  EXPECT_EQ(phones->functionOptions.itemNum.value, 12);
  std::unique_ptr<KLVItem> folder(load(second + 5));
  auto* f = dynamic_cast<AFolder*>(folder.get());
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(f->icons.numItems, 2);
  EXPECT_EQ(static_cast<AFolderSubItem*>(f->icons.item(1))->iconId.value, 1);
  // The options were set after both icons had been added, so they belong to the second one: its
  // item number is 48 and the first keeps 0.
  EXPECT_EQ(static_cast<AFolderSubItem*>(f->icons.item(1))->functionOptions.itemNum.value, 0);
  EXPECT_EQ(static_cast<AFolderSubItem*>(f->icons.item(2))->iconId.value, 2);
  EXPECT_EQ(static_cast<AFolderSubItem*>(f->icons.item(2))->functionOptions.itemNum.value, 48);
}

// The counterpart of the fixture's usual setting: with linking on, the 77 given to SetNewView is
// replaced by the record number of a definition created along with the view. That definition takes
// the view's name, and the single control gives it a single field.
TEST_F(RexxDefinitions, WithLinkingOnANewViewDefinesANewItemType) {
  AItemViewItem::disableAutoLink = 0;
  const std::string body = "call SetNewView 'Pets', 200, 100, 77, 'pet.ico'\n"
                           "call AddControlDef 3, 'Name', 10, 10, 80, 12, 1, '', 0, 0, 0, 0, 2\n"
                           "call DisplayMessage SaveRec()\n";
  ASSERT_EQ(runScript(body), 0);
  // SaveRec returns the number of the stored view, and the script hands it over as its only
  // message.
  const unsigned long n = std::stoul(messages().at(0));
  AItemViewItem::disableAutoLink = 1;
  std::unique_ptr<KLVItem> view(load(n));
  auto* v = dynamic_cast<AItemViewItem*>(view.get());
  ASSERT_NE(v, nullptr);
  EXPECT_NE(v->recDefNum.value, 77);
  std::unique_ptr<KLVItem> def(load(static_cast<unsigned long>(v->recDefNum.value)));
  auto* d = dynamic_cast<AItemDefItem*>(def.get());
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->name, "Pets");
  EXPECT_EQ(d->fieldDefs.numItems, 1);
}

// A wrong number or a wrong current record gives a message and leaves the script running, so one
// file can collect ten lines. The 13 shows that the refused SetNewDef left the index as the
// current record. SetControlFontInfo without arguments gets the message about missing controls and
// does not end the script, so that check comes before the arguments are counted.
TEST_F(RexxDefinitions, MessagesComeVerbatimAndTheScriptGoesOn) {
  const std::string notView = "The current record type is not a View Item or Report Item.";
  const std::string body =
      "call SetNewIndex 'Idx'\n"
      "call SetNewDef 'A', 'x'\n"
      "call DisplayMessage GetRecType()\n"
      "call AddFieldDef 2, 0, 0, 1, 'Code'\n"
      "call SetNewView 'List'\n"
      "call SetControlFontInfo\n"
      "call AddFieldDef 2\n"
      "call AddFolderIcon 'x'\n"
      "call AddControlDef 3, 'c', 'q'\n"
      "call SetNewDef 'D'\n"
      "call AddIndexField 1\n"
      "call GetRec 'New', 5\n"
      "call SetFolderIconFunctionOptions 9\n"
      "call AddFolderIcon 'a', 'b', 'z'\n";
  ASSERT_EQ(runScript(body), 0);
  EXPECT_EQ(messages(),
            (std::vector<std::string>{
                "The 2nd argument to SetNewDef ('x') is not a valid number.",
                "13",
                "Error in AddFieldDef.  The current record type is not a Definition Item.",
                "Error in SetControlFontInfo.  No controls exist for this View Item or Report Item.",
                "Error in AddFieldDef.  The current record type is not a Definition Item.",
                "Error in AddFolderIcon.  The current record type is not a Folder.",
                "The 3rd argument to AddControlDef ('q') is not a valid number.",
                "Error in AddIndexField.  The current record type is not an Index.",
                "Error in SetFolderFunctionOptions.  No icons exist for this Folder.",
                "The 3rd argument to AddFolderIcon ('z') is not a valid number.",
            }));
}

// Unlike a bad number, a missing argument fails the whole command file. The bodies first create
// the control or folder the call needs; otherwise the complaint about the current record would
// come first and the file would carry on.
TEST_F(RexxDefinitions, TooFewArgumentsAreRefused) {
  const char* const refused[] = {
      "call SetNewDef",
      "call SetNewView 'v'\ncall AddControlDef 1\ncall SetControlFontInfo 'Helv'",
      "call SetNewView 'v'\ncall AddControlDef 1\ncall SetControlFunctionOptions",
      "call GetRec 'New', 5\ncall AddFolderIcon",
  };
  for (const char* body : refused) {
    EXPECT_EQ(runScript(std::string(body) + "\n"), RC_FAILED) << body;
    // The messages of the failed run are fetched and dropped; only the return code is tested here.
    messages();
  }
}

// Tries 256 additions on a definition and on a folder; both are stored with 255. Only the folder
// reports the refusal, so two messages are expected: that one and the line with the two record
// numbers.
TEST_F(RexxDefinitions, A256thSubRecordIsRefusedWithoutChange) {
  const std::string body = "call SetNewDef 'Wide'\n"
                           "do 256\n  call AddFieldDef 2, 0, 0, 0, 'f'\nend\n"
                           "d = SaveRec()\n"
                           "call GetRec 'New', 5\n"
                           "do 256\n  call AddFolderIcon 'i'\nend\n"
                           "f = SaveRec()\n"
                           "call DisplayMessage d f\n";
  ASSERT_EQ(runScript(body), 0);
  auto shown = messages();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0], "A folder holds at most 255 icons.  The icon will not be added.");
  const std::string numbers = shown[1];
  // REXX joins d and f with one blank. The first stoul stops at it, and the second starts on it
  // and skips it as leading white space.
  const unsigned long d = std::stoul(numbers), f = std::stoul(numbers.substr(numbers.find(' ')));
  std::unique_ptr<KLVItem> def(load(d));
  ASSERT_NE(dynamic_cast<AItemDefItem*>(def.get()), nullptr);
  EXPECT_EQ(static_cast<AItemDefItem*>(def.get())->fieldDefs.numItems, 255);
  std::unique_ptr<KLVItem> folder(load(f));
  ASSERT_NE(dynamic_cast<AFolder*>(folder.get()), nullptr);
  EXPECT_EQ(static_cast<AFolder*>(folder.get())->icons.numItems, 255);
  // The refused icon used up no id.
  EXPECT_EQ(static_cast<AFolder*>(folder.get())->lastIconId.value, 255);
}

}  // namespace
