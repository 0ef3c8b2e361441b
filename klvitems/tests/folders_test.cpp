// Folder records and their icons: icon ids, the full folder, the stored form of
// the options and the choice of an icon's image.
#include <gtest/gtest.h>
#include "datadir_fixture.h"
#include "folder.h"
#include "klvfolderdrag.h"
#include "testing.h"

using namespace itemstest;

namespace {

// A data directory that also knows folder records. The folder definition goes into a static list
// of KLVRecDef, so a FolderDir must exist before a folder is made or read.
class FolderDir : public DataDir {
public:
  FolderDir() {
    KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                              ConstructFolderItemDef(module, FOLDER_ITEM_TYPE, db, "folder.ico", "item.db"));
  }
  // A destructor body runs before its base class is destroyed, so the sub-definitions are dropped
  // while the DataDir part still exists.
  ~FolderDir() { KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)->deleteAnySubRecDefs(); }

  AFolder* newFolder() { return static_cast<AFolder*>(def(FOLDER_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0)); }
  // Reads through the general definition, so the record's own type decides the class of the
  // object. The result is null if that is not a folder.
  AFolder* read(unsigned long recNum) { return dynamic_cast<AFolder*>(general->getItem(recNum, nullptr, 0, 0)); }
};

}  // namespace

// The next id comes from the folder's lastIconId and not from the number of icons: with 1 deleted
// and 2 remaining, the new icon gets 3. The counter is stored with the folder, so it still stands
// at 3 after reading back.
TEST(Folders, IconIdsCountOnAndAreNeverReused) {
  FolderDir dir;
  std::unique_ptr<AFolder> folder(dir.newFolder());
  EXPECT_EQ(folder->lastIconId.value, 0);
  AFolderSubItem* first = folder->addFolderIcon(newItem, "One", "", 0, 0);
  AFolderSubItem* second = folder->addFolderIcon(newItem, "Two", "", 0, 0);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->iconId.value, 1);
  EXPECT_EQ(second->iconId.value, 2);
  first->markDeleted();
  // The qualified name calls the save of KLVSubItem itself and passes over any override in the
  // icon's class.
  first->KLVSubItem::save();
  AFolderSubItem* third = folder->addFolderIcon(newItem, "Three", "", 0, 0);
  EXPECT_EQ(third->iconId.value, 3);
  third->setFunctionOptions(1, 5, 0, 34, 0, 0, -1, 7);
  ASSERT_EQ(folder->save(), RC_OK);

  std::unique_ptr<AFolder> back(dir.read(folder->recNum));
  ASSERT_TRUE(back);
  EXPECT_EQ(back->lastIconId.value, 3);
  // Stored as "Three" and asked for as "THREE", so the search by name ignores case.
  AFolderSubItem* found = back->findFolderSubItemGivenName("THREE");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->iconId.value, 3);
  EXPECT_EQ(found->functionOptions.itemType.value, 5);
  EXPECT_EQ(found->functionOptions.itemNum.value, 34);
  EXPECT_EQ(found->functionOptions.additionalInfo.value, -1);
  EXPECT_EQ(found->functionOptions.additionalInfo2.value, 7);
  EXPECT_EQ(back->findIconOpeningFolder(34), found);
  // The second argument is the sub-item number at which the search starts. Starting at the icon's
  // own number finds it; starting at 1, below it, does not.
  EXPECT_EQ(back->findSubItemGivenIconId(3, found->recNum), found);
  EXPECT_EQ(back->findSubItemGivenIconId(3, 1), nullptr);   // looked for downwards only
}

TEST(Folders, TheTwoHundredFiftySixthIconIsRefused) {
  FolderDir dir;
  std::unique_ptr<AFolder> folder(dir.newFolder());
  for (int n = 1; n <= MAX_FOLDER_ICONS; ++n) ASSERT_NE(folder->addFolderIcon(newItem, "Icon", "", 0, 0), nullptr);
  ITesting::clearShownMessages();
  EXPECT_EQ(folder->addFolderIcon(newItem, "One too many", "", 0, 0), nullptr);
  EXPECT_EQ(folder->icons.numItems, MAX_FOLDER_ICONS);
  // A refused icon uses up no id: the counter stays at 255, as does the number of icons.
  EXPECT_EQ(folder->lastIconId.value, MAX_FOLDER_ICONS);
  ASSERT_EQ(ITesting::shownMessages().size(), 1u);
  EXPECT_EQ(ITesting::shownMessages()[0].text, "A folder holds at most 255 icons.  The icon will not be added.");
  ASSERT_EQ(folder->save(), RC_OK);
  std::unique_ptr<AFolder> back(dir.read(folder->recNum));
  EXPECT_EQ(back->icons.numItems, MAX_FOLDER_ICONS);
}

TEST(Folders, StoredCoordinatesAreScaledToTheScreen) {
  FolderDir dir;
  KLVSystemInfo::setScaleFactors(1.25, 1.5);
  std::unique_ptr<AFolder> folder(dir.newFolder());
  folder->width.value = 400;
  folder->height.value = 300;
  AFolderSubItem* icon = folder->addFolderIcon(newItem, "Icon", "", 0, 0);
  // One odd and one negative value, so that both rounding and the sign are put to the test.
  icon->xPos.value = 101;
  icon->yPos.value = -33;
  ASSERT_EQ(folder->save(), RC_OK);
  // The shown values stay exact after a save.
  EXPECT_EQ(folder->width.value, 400);
  EXPECT_EQ(icon->xPos.value, 101);
  std::unique_ptr<AFolder> back(dir.read(folder->recNum));
  // The expected stored values are worked out while the factors 1.25 and 1.5 are still in force.
  // After the reset below the same calls would use factors of 1.
  const int32_t storedWidth = KLVSystemInfo::scaleSigned(400, 1, 1);
  const int32_t storedY = KLVSystemInfo::scaleSigned(-33, 0, 1);
  // With factors of 1 the next read shows the numbers as they lie in the database, whereas back
  // was read under the old factors and shows screen values.
  KLVSystemInfo::setScaleFactors(1.0, 1.0);
  std::unique_ptr<AFolder> stored(dir.read(folder->recNum));
  ASSERT_TRUE(back && stored);
  EXPECT_NE(storedWidth, 400);
  EXPECT_EQ(stored->width.value, storedWidth);
  EXPECT_EQ(static_cast<AFolderSubItem*>(stored->icons.item(1))->yPos.value, storedY);
  EXPECT_LT(storedY, 0);
  // Scaling there and back rounds to whole numbers, so a difference of 1 is accepted.
  EXPECT_NEAR(back->width.value, 400, 1);
  EXPECT_NEAR(static_cast<AFolderSubItem*>(back->icons.item(1))->xPos.value, 101, 1);
}

// A file name wins over type and number, as "mine.ico" shows. Without one, a type with its own
// image gives that image, and with type 0 the icon number decides, as 19 gives options.ico. What
// matches none of these gets default.ico.
TEST(Folders, AnIconShowsItsFileOrItsTypesOrItsNumbersImage) {
  FolderDir dir;
  struct Case {
    const char* file;
    unsigned long type;
    unsigned long number;
    const char* loaded;
  } cases[] = {
      {"", 0, 0, "default.ico"},         {"", 7, 22, "default.ico"},       {"", 7, 0, "default.ico"},
      {"", FOLDER_ITEM_TYPE, 0, "folder.ico"}, {"", 0, 19, "options.ico"}, {"mine.ico", 7, 22, "mine.ico"},
      {"", 0, 1, "contacts.ico"},       {"", 0, 21, "phonemsg.ico"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IconFileFor(c.file, c.type, c.number), c.loaded) << c.file << " " << c.type << " " << c.number;
  EXPECT_EQ(FolderHelpPanel(mainFolderNum), "MainFolderHelp");
  EXPECT_EQ(FolderHelpPanel(jumpListFolderNum), "JumpListFolderHelp");
  EXPECT_EQ(FolderHelpPanel(51), "GeneralFolderHelp");
}

TEST(Folders, DroppedItemsNameARecordOfTheirOwnTypeOnly) {
  IDMItem record;
  record.type = kRecordDragType;
  // The literal is split because a hex escape takes in all hex digits that follow it: written
  // together, "\x01" and "7" would become one character. The record number is the part before the
  // first separator, here 12.
  record.name = std::string("12\x01") + "7\x01Smith";
  AFolderIconDragItem fromRecord(record);
  EXPECT_TRUE(fromRecord.accepted);
  EXPECT_EQ(fromRecord.itemNum, 12);
  EXPECT_EQ(fromRecord.supportedOperations(), unsigned(dmCopy));   // a record is only ever copied in

  // Refused in turn are the number zero, an empty name, a number that does not start with a digit,
  // and one too large for 32 bits.
  for (const char* name : {"0\x01" "7\x01" "Nothing", "", "x12\x01" "7", "99999999999\x01" "7"}) {
    record.name = name;
    EXPECT_FALSE(AFolderIconDragItem(record).accepted) << name;
  }
  // The name would be a valid record number, so only the foreign type can be the reason for the
  // refusal.
  IDMItem other;
  other.type = "SomeoneElsesType";
  other.name = "12";
  EXPECT_FALSE(AFolderIconDragItem(other).accepted);
  EXPECT_EQ(AFolderIconDragItem(other).supportedOperations(), unsigned(dmNone));
  AFolderIconProvider provider;
  EXPECT_FALSE(provider.allowsDrop(nullptr, {other}));
}
