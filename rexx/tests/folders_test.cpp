// Folder maintenance through command files: shifted and merged icons, deleted
// icons and changed item numbers.
#include "folder.h"
#include "rexx_fixture.h"

namespace {

using namespace rexxtest;

// The parts of an icon that these tests vary; makeFolder gives the other options fixed values.
struct IconSpec {
  const char* text;
  int functionId;
  int itemNum;
};

class RexxFolders : public RexxRunTest {
protected:
  void SetUp() override {
    RexxRunTest::SetUp();
    KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                              ConstructFolderItemDef(dir->module, FOLDER_ITEM_TYPE, dir->db, "folder.ico", "item.db"));
  }
  void TearDown() override {
    // Done before the base TearDown, while the definitions are still in place.
    KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)->deleteAnySubRecDefs();
    RexxRunTest::TearDown();
  }

  // Stores a new folder with the given icons and returns its record number. The number is read
  // after the save and before the folder is deleted, since the folder object is owned here.
  unsigned long makeFolder(std::vector<IconSpec> icons) {
    auto* folder = static_cast<AFolder*>(
        dir->def(FOLDER_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
    for (const IconSpec& s : icons) {
      AFolderSubItem* icon = folder->addFolderIcon(newItem, s.text, "", 0, 0);
      icon->setFunctionOptions(s.functionId, 3, 0, s.itemNum, 0, 0, 0, 0);
    }
    EXPECT_EQ(folder->save(), RC_OK);
    const unsigned long n = folder->recNum;
    delete folder;
    return n;
  }

  // "text:function:item" of every icon, in order.
  std::vector<std::string> iconsOf(unsigned long n) {
    // Works on a freshly loaded record, so a change a script made but did not save is not seen.
    // Each string also ends with the icon's id: "own:1:157:1" is text own, function 1, item 157,
    // id 1.
    std::unique_ptr<KLVItem> rec(load(n));
    std::vector<std::string> out;
    auto* folder = dynamic_cast<AFolder*>(rec.get());
    // A record of another type gives this one entry, which shows up plainly in a failed
    // comparison.
    if (!folder) return {"<no folder>"};
    for (int i = 1; i <= folder->icons.numItems; ++i) {
      auto* icon = static_cast<AFolderSubItem*>(folder->icons.item(i));
      out.push_back(icon->text.std() + ":" + std::to_string(icon->functionOptions.functionId.value) + ":" +
                    std::to_string(icon->functionOptions.itemNum.value) + ":" + std::to_string(icon->iconId.value));
    }
    return out;
  }
};

using Icons = std::vector<std::string>;

// Item 57 moves while 56 stays, which pins the boundary between the two. Item 0 stays, and so does
// item 100 under function 4, so the number alone does not decide. The cases build on each other
// because each script saves: 57 + 100 = 157, then 157 - 50 = 107.
TEST_F(RexxFolders, ShiftMovesOnlyIconsOfTheDatabasesOwnRecords) {
  const unsigned long n = makeFolder({{"own", 1, 57}, {"system", 1, 56}, {"none", 2, 0}, {"other", 4, 100}});
  struct Case {
    const char* shift;
    Icons icons;
  } cases[] = {
      {"100", {"own:1:157:1", "system:1:56:2", "none:2:0:3", "other:4:100:4"}},
      {"-50", {"own:1:107:1", "system:1:56:2", "none:2:0:3", "other:4:100:4"}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(runScript("call GetRec " + std::to_string(n) + "\ncall ShiftFolderSubItems " + c.shift +
                        "\ncall SaveRec\n"),
              0);
    EXPECT_EQ(iconsOf(n), c.icons) << c.shift;
  }
  EXPECT_TRUE(messages().empty());
}

// An icon counts as present only if its item number matches too. B is already in the target, so
// only A is added, and the second merge adds nothing. With a shift of 10, A becomes item 70, no
// longer equals the stored 60 and is added as a third icon.
TEST_F(RexxFolders, MergeAddsEachIconOnceAndShiftsTheCurrentFolderToo) {
  const unsigned long from = makeFolder({{"A", 1, 60}, {"B", 4, 7}});
  const unsigned long to = makeFolder({{"B", 4, 7}});
  const std::string get = "call GetRec " + std::to_string(from) + "\n";
  const std::string merge = "call MergeFolders " + std::to_string(to) + ", ";
  // There is no SaveRec here, so MergeFolders stores the output folder itself. The current folder
  // is stored only by an explicit SaveRec, as in the next script.
  ASSERT_EQ(runScript(get + merge + "0\n" + merge + "0\n"), 0);
  EXPECT_EQ(iconsOf(to), (Icons{"B:4:7:1", "A:1:60:2"}));
  // With a shift the copy and, once saved, the current folder follow.
  ASSERT_EQ(runScript(get + merge + "10\ncall SaveRec\n"), 0);
  EXPECT_EQ(iconsOf(to), (Icons{"B:4:7:1", "A:1:60:2", "A:1:70:3"}));
  EXPECT_EQ(iconsOf(from), (Icons{"A:1:70:1", "B:4:7:2"}));
  EXPECT_TRUE(messages().empty());

  // A record that is no folder: nothing changes, not even the current folder.
  ASSERT_EQ(runScript(get + "call MergeFolders 1, 10\ncall SaveRec\n" + "call MergeFolders 'x', 10\n"), 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Error in MergeFolders.  The output record type is not a Folder.",
                                                  "The 1st argument to MergeFolders ('x') is not a valid number."}));
  // Had the failed merge shifted the current folder, the SaveRec after it would have stored A with
  // item 80.
  EXPECT_EQ(iconsOf(from), (Icons{"A:1:70:1", "B:4:7:2"}));
  // The current record must be a folder.
  ASSERT_EQ(runScript("call GetRec 1\n" + merge + "0\ncall ShiftFolderSubItems 1\n"), 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Error in MergeFolders.  The current record type is not a Folder.",
                                                  "Error in ShiftFolderSubItems.  The current record type is not a "
                                                  "Folder."}));
  EXPECT_EQ(iconsOf(to).size(), 3u);
}

// Texts match without regard to case and only the first match is changed: TWIN turns item 60 into
// 99 and leaves 61 alone. The second delete returns FALSE because the first removed the icon.
// SaveRec must precede GetRec 1, which replaces the current record; on that record the function
// returns an empty string, seen as [].
TEST_F(RexxFolders, IconsFoundByTextAreDeletedOrChanged) {
  const unsigned long n = makeFolder({{"Twin", 1, 60}, {"twin", 1, 61}, {"Gone", 1, 62}});
  const std::string body = "call GetRec " + std::to_string(n) + "\n"
                           "call DisplayMessage ChangeFolderIconFunctionRecNum('TWIN', 99)\n"
                           "call DisplayMessage ChangeFolderIconFunctionRecNum('nobody', 99)\n"
                           "call DisplayMessage DeleteIconFromFolder('gONE')\n"
                           "call DisplayMessage DeleteIconFromFolder('Gone')\n"
                           "call SaveRec\n"
                           "call GetRec 1\n"
                           "call DisplayMessage '[' || DeleteIconFromFolder('Twin') || ']'\n";
  ASSERT_EQ(runScript(body), 0);
  EXPECT_EQ(messages(), (std::vector<std::string>{
                            "TRUE", "FALSE", "TRUE", "FALSE",
                            "Error in DeleteIconFromFolder.  The current record type is not a Folder.", "[]"}));
  EXPECT_EQ(iconsOf(n), (Icons{"Twin:1:99:1", "twin:1:61:2"}));
  // Other argument counts are refused.
  EXPECT_EQ(runScript("call GetRec " + std::to_string(n) + "\ncall ShiftFolderSubItems 1, 2\n"), RC_FAILED);
  // One argument too many fails the file above, and one too few does so here.
  EXPECT_EQ(runScript("call GetRec " + std::to_string(n) + "\ncall ChangeFolderIconFunctionRecNum 'Twin'\n"),
            RC_FAILED);
  messages();
}

}  // namespace
