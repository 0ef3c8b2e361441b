// Folder records and their icon sub-records: definitions, icon ids, scaling,
// look-ups, new folders and the images of icons.
#include "folder.h"
#include <memory>
#include <string>
#include "klvfolderviews.h"
#include "klvgraphics.h"
#include "klvprog.h"
#include "klvuser.h"

namespace {

// Message of a folder that holds its 255 icons already.
constexpr const char* kFolderFull = "A folder holds at most 255 icons.  The icon will not be added.";

AFolder* OwningFolder(KLVSubRec* sub) {
  return sub->ownerArray ? dynamic_cast<AFolder*>(sub->ownerArray->parentRec) : nullptr;
}

KLVItemDef* FolderDef() { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)); }

}  // namespace

// The record is read through the general definition and its class decides, so a record of another
// type with this number does not count as a folder. The copy read is deleted on return.
bool FolderExists(unsigned long folderNum) {
  auto* general = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  if (folderNum == 0 || !general) return false;
  const std::unique_ptr<KLVRec> folder(general->getItem(folderNum, nullptr, 0, 0));
  return dynamic_cast<AFolder*>(folder.get()) != nullptr;
}

// The caller has to give back the use of the folder it gets and, unless it passes the record on,
// delete it. Null stands both for a record that cannot be taken and for one that is no folder; the
// latter is released here.
AFolder* TakeFolder(KLVItemDef* def, unsigned long folderNum) {
  KLVItem* rec = def ? def->getItem(folderNum, nullptr, 1, 0) : nullptr;
  auto* folder = dynamic_cast<AFolder*>(rec);
  if (rec && !folder) {
    rec->unuse();
    delete rec;
  }
  return folder;
}

void TellFolderGone(IWindow* owner) {
  KLVMsg::userMsg("The folder has been deleted.  The icon can not be stored in it.", KLVStyle::notice, owner);
}

// ---- Icon sub-records ----

int AFolderSubItem::save() {
  // The first save gives the icon its id from the folder's running counter: with lastIconId at 7
  // the icon becomes 8. Saves of an icon that has a number keep the id. The counter is a field of
  // the folder, so the caller has to save the folder too.
  if (recNum == 0) {
    AFolder* folder = OwningFolder(this);
    if (!folder) return RC_FAILED;
    // The count is one byte: a 256th icon would wrap it.
    if (folder->refuseWhenFull()) return RC_FAILED;
    folder->lastIconId.value += 1;
    iconId.value = folder->lastIconId.value;
  }
  return KLVSubItem::save();
}

int AFolderSubItem::setFunctionOptions(int functionId, int itemType, int command, int itemNum, int viewNum,
                                       int functionOption, int additional1, int additional2) {
  functionOptions = KLVFunctionOptions(functionId, itemType, command, itemNum, viewNum, functionOption, additional1,
                                       additional2);
  return save();
}

// True for an icon that views or browses folders, whichever folder it names; findIconOpeningFolder
// compares the number as well.
int AFolderSubItem::opensFolder() const {
  const int f = functionOptions.functionId.value;
  return (f == viewItemFunction || f == browseItemsFunction) &&
         functionOptions.itemType.value == static_cast<int32_t>(FOLDER_ITEM_TYPE);
}

// ---- Folder records ----

KLVRec* AFolder::newEmptyRec() {
  auto* rec = new AFolder;
  rec->icons.recDef = icons.recDef.get();
  return rec;
}

int AFolder::unpack(KLVPackBuffer& buffer, int option) {
  int rc = KLVItem::unpack(buffer, option);
  // Stored positions are turned into screen values once the record is unpacked, icons included;
  // save turns them back.
  if (rc == RC_OK && static_cast<unsigned long>(recordType.value) == FOLDER_ITEM_TYPE) scale(0);
  return rc;
}

// With inverse 0 stored values become screen values, with 1 the reverse. The second argument of
// scaleSigned is 1 for horizontal and 0 for vertical values. A call changes the values in place,
// so a second one in the same direction would scale them twice.
void AFolder::scale(int inverse) {
  xPos.value = KLVSystemInfo::scaleSigned(xPos.value, 1, inverse);
  width.value = KLVSystemInfo::scaleSigned(width.value, 1, inverse);
  yPos.value = KLVSystemInfo::scaleSigned(yPos.value, 0, inverse);
  height.value = KLVSystemInfo::scaleSigned(height.value, 0, inverse);
  for (int n = 1; n <= icons.numItems; ++n) {
    auto* icon = static_cast<AFolderSubItem*>(icons.item(n));
    icon->xPos.value = KLVSystemInfo::scaleSigned(icon->xPos.value, 1, inverse);
    icon->yPos.value = KLVSystemInfo::scaleSigned(icon->yPos.value, 0, inverse);
  }
}

int AFolder::save() {
  // Scaling back and forth can drift by one: keep the exact screen values.
  struct Saved {
    int32_t x, y;
  };
  // The values are scaled in place for storing, so the shown ones are copied first and put back
  // whether or not the save succeeds. Icons count from 1 and the copies from 0: icon 1 goes with
  // shown[0].
  std::vector<Saved> shown;
  shown.reserve(icons.numItems);
  for (int n = 1; n <= icons.numItems; ++n) {
    auto* icon = static_cast<AFolderSubItem*>(icons.item(n));
    shown.push_back({icon->xPos.value, icon->yPos.value});
  }
  const int32_t x = xPos.value, y = yPos.value, w = width.value, h = height.value;
  scale(1);
  int rc = KLVItem::save();
  xPos.value = x;
  yPos.value = y;
  width.value = w;
  height.value = h;
  // The second bound keeps the loop inside the copies should the number of icons differ after the
  // save.
  for (int n = 1; n <= icons.numItems && n <= static_cast<int>(shown.size()); ++n) {
    auto* icon = static_cast<AFolderSubItem*>(icons.item(n));
    icon->xPos.value = shown[n - 1].x;
    icon->yPos.value = shown[n - 1].y;
  }
  return rc;
}

AFolderSubItem* AFolder::addFolderIcon(ItemCmd cmd, KLVString iconText, KLVString iconFileName, int32_t flagBits,
                                       int32_t builtInIconNum) {
  // Asked before the array is told to make the icon, so a full folder is left untouched; only a
  // new icon needs room.
  if (cmd == newItem && refuseWhenFull()) return nullptr;
  auto* icon = dynamic_cast<AFolderSubItem*>(icons.getItem(cmd, nullptr));
  if (!icon) return nullptr;
  icon->text = iconText;
  icon->iconFile = iconFileName;
  icon->bits.value = flagBits;
  icon->iconNum.value = builtInIconNum;
  if (icon->save() != RC_OK) {
    // An icon still numbered 0 was never stored and is deleted here; one with a number stays with
    // its array.
    if (icon->recNum == 0) delete icon;
    return nullptr;
  }
  return icon;
}

int AFolder::refuseWhenFull() {
  // Tells the user as well as answering: with 254 icons one more is accepted, with 255 it is
  // refused.
  if (icons.numItems < MAX_FOLDER_ICONS) return 0;
  KLVMsg::userMsg(kFolderFull, KLVStyle::failure);
  return 1;
}

AFolderSubItem* AFolder::findFolderSubItemGivenName(KLVString name) {
  for (int n = 1; n <= icons.numItems; ++n) {
    auto* icon = static_cast<AFolderSubItem*>(icons.item(n));
    // Icons marked as deleted can still be in the array and have to be passed over.
    if (!(icon->flags & RECFLAG_DELETED) && IText::compareNoCase(icon->text.std(), name.std()) == 0) return icon;
  }
  return nullptr;
}

// Compares the text, the image, the bits and the whole function options, but not the position or
// the id, so copies of one icon in different places are equal.
bool SameFolderIcon(const AFolderSubItem* a, const AFolderSubItem* b) {
  const KLVFunctionOptions& x = a->functionOptions;
  const KLVFunctionOptions& y = b->functionOptions;
  return a->text == b->text && a->iconFile == b->iconFile && a->bits.value == b->bits.value &&
         a->iconNum.value == b->iconNum.value && x.functionId.value == y.functionId.value &&
         x.itemType.value == y.itemType.value && x.command.value == y.command.value &&
         x.itemNum.value == y.itemNum.value && x.viewNum.value == y.viewNum.value &&
         x.functionOption.value == y.functionOption.value && x.additionalInfo.value == y.additionalInfo.value &&
         x.additionalInfo2.value == y.additionalInfo2.value;
}

AFolderSubItem* AFolder::findMatchingFolderSubItem(AFolderSubItem* other) {
  for (int n = 1; n <= icons.numItems; ++n) {
    auto* icon = static_cast<AFolderSubItem*>(icons.item(n));
    if (!(icon->flags & RECFLAG_DELETED) && SameFolderIcon(icon, other)) return icon;
  }
  return nullptr;
}

AFolderSubItem* AFolder::findSubItemGivenIconId(unsigned long iconId, unsigned long position) {
  if (iconId == 0 || position == 0) return nullptr;
  // The search starts at the given position, lowered to the number of icons, and goes down, as
  // removing icons before it lowers an icon's place. Position 9 in a folder of 6 starts at 6. An
  // empty folder starts at 0 and the loop does not run.
  unsigned long from = std::min<unsigned long>(position, static_cast<unsigned long>(icons.numItems));
  for (unsigned long n = from; n >= 1; --n) {
    auto* icon = static_cast<AFolderSubItem*>(icons.item(static_cast<int>(n)));
    if (static_cast<unsigned long>(icon->iconId.value) == iconId) return icon;
  }
  return nullptr;
}

AFolderSubItem* AFolder::findIconOpeningFolder(unsigned long folderNum) {
  for (int n = 1; n <= icons.numItems; ++n) {
    auto* icon = static_cast<AFolderSubItem*>(icons.item(n));
    if (!(icon->flags & RECFLAG_DELETED) && icon->opensFolder() &&
        static_cast<unsigned long>(icon->functionOptions.itemNum.value) == folderNum)
      return icon;
  }
  return nullptr;
}

// ---- Definitions ----

KLVSubItemDef* ConstructFolderSubItemDef(KLVModule* module, unsigned long type) {
  // The fields are described by pointing at the prototype's members, and the prototype is handed
  // to the definition, not deleted here. The 9 matches the number of setField calls that follow.
  auto* proto = new AFolderSubItem;
  auto* def = new KLVSubItemDef(module, type, proto, 9, 0, "", "");
  // Field 1 is the item type inside the options: written twice, read back from field 5 last.
  def->setField(1, &proto->functionOptions.itemType, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(2, &proto->xPos, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(3, &proto->yPos, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(4, &proto->text, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->setField(5, &proto->functionOptions, FIELD_TYPE_CUSTOM, 1, 0, 0, 0, "", 0);
  def->setField(6, &proto->iconNum, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(7, &proto->bits, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(8, &proto->iconFile, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->setField(9, &proto->iconId, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  SetFolderRecordView(def, module, 5271);
  def->finishInit(0);
  return def;
}

KLVItemDef* ConstructFolderItemDef(KLVModule* module, unsigned long type, KLVDb* db, KLVString iconFileName,
                                   KLVString dataFileName) {
  auto* proto = new AFolder;
  auto* def = new KLVItemDef(module, type, dataFileName, proto, 7, 0, db, iconFileName, "Folder", 1);
  def->setField(1, &proto->recordType, FIELD_TYPE_INT, 0, 0, 0, 0, "", 0);
  def->setField(2, &proto->xPos, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(3, &proto->yPos, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(4, &proto->width, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(5, &proto->height, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(6, &proto->icons, FIELD_TYPE_ARRAY, 1, 0, 0, 0, "", 0);
  def->setField(7, &proto->lastIconId, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  SetFolderRecordView(def, module, 5290);
  def->finishInit(0);
  proto->icons.recDef = ConstructFolderSubItemDef(module, 0);
  return def;
}

void DeleteFolderItemDef(KLVItemDef* def) {
  // Its icons' sub-definition goes with it, and only once no record uses it.
  if (def) def->conditionallyDelete();
}

unsigned long CreateEmptyFolder() {
  KLVItemDef* def = FolderDef();
  if (pmassert(def != nullptr)) return 0;
  KLVItem* folder = def->getItem(newItem, nullptr, nullptr, 0, 1);
  if (!folder) return 0;
  // The number is read before the record goes, and 0 reports failure, as FolderExists takes 0 for
  // no folder.
  unsigned long number = folder->save() == RC_OK ? folder->recNum : 0;
  folder->unuse();
  delete folder;
  return number;
}

int AddIconToFolderRecord(unsigned long folderNum, KLVString text, KLVString iconFile, int32_t flagBits,
                          const KLVFunctionOptions& options) {
  KLVItemDef* def = FolderDef();
  if (pmassert(def != nullptr)) return RC_FAILED;
  // If the folder is open in a window, the window's record is changed, not a second copy, so that
  // the two do not drift apart. That record stays the window's: its use is given back at the end
  // but it is not deleted.
  AFolderWindow* window = AFolderWindow::getFolderWindowIfOpen(folderNum, nullptr);
  AFolder* folder = window ? window->takeFolderAfresh() : TakeFolder(def, folderNum);
  // A folder deleted meanwhile takes nothing (its window has said so and closes).
  if (!folder) {
    // The message is for a folder that is really gone. One that exists but could not be taken
    // gives only the return code.
    if (!window && !FolderExists(folderNum)) TellFolderGone(nullptr);
    return RC_RECORD_MISSING;
  }
  AFolderSubItem* sub = folder->addFolderIcon(newItem, text, iconFile, flagBits, 0);
  if (sub) {
    sub->functionOptions = options;
    sub->save();
  }
  folder->save();
  folder->unuse();
  // The icon belongs to the folder's array, so it is used here, before the folder is deleted;
  // afterwards sub is only tested for null.
  if (sub) TouchUserFolderIcon(folderNum, static_cast<unsigned long>(sub->iconId.value), 1);
  if (window && sub) window->container->addIcon(sub);
  if (!window) delete folder;
  // A full folder refused the icon with its message.
  return sub ? RC_OK : RC_FAILED;
}

int AddChildFolderIcon(KLVString text, unsigned long childFolderNum, unsigned long parentFolderNum) {
  // The icon opens the child by its number, and 0 names no folder.
  if (pmassert(childFolderNum != 0)) return RC_FAILED;
  AddIconToFolderRecord(parentFolderNum, text, "", 0,
                        KLVFunctionOptions(viewItemFunction, FOLDER_ITEM_TYPE, 0, static_cast<int>(childFolderNum), 0,
                                           0, 0, 0));
  return RC_OK;
}

// ---- Images ----

KLVString IconFileFor(KLVString iconFileName, unsigned long itemType, unsigned long builtInIconNum) {
  static const char* const builtIn[] = {
      "contacts.ico", "checking.ico", "software.ico", "document.ico", "filecab.ico",  "hours.ico",   "house.ico",
      "library.ico",  "notes.ico",    "property.ico", "recipe.ico",   "schedule.ico", "todo.ico",    "folder.ico",
      "backup.ico",   "browse.ico",   "design.ico",   "impexp.ico",   "options.ico",  "expense.ico", "phonemsg.ico"};
  // The order is the file given, the type's own icon, the built-in icon, the default. A built-in
  // number switches the type's icon off, so 14 gives folder.ico whatever the type; 22 is past the
  // list and gives default.ico.
  if (!iconFileName.isEmpty()) return iconFileName;
  if (builtInIconNum == 0 && itemType != 0) {
    KLVRecDef* def = KLVRecDef::getItemDef(itemType, 0);
    if (def && !def->iconFileName.isEmpty()) return def->iconFileName;
  }
  if (builtInIconNum >= 1 && builtInIconNum <= 21) return KLVString(builtIn[builtInIconNum - 1]);
  return KLVString("default.ico");
}

IBitmapHandle LoadIcon(KLVString iconFileName, unsigned long itemType, unsigned long builtInIconNum) {
  return LoadIconFile(IconFileFor(iconFileName, itemType, builtInIconNum));
}

KLVString FolderHelpPanel(unsigned long folderNum) {
  static const char* const panels[] = {
      "MainFolderHelp",          "MaintFolderHelp",           "AdvMaintFolderHelp",        "TemplateFolderHelp",
      "SystemItemsFolderHelp",   "SubItemsFolderHelp",        "FindItemFolderHelp",        "SearchResultsFolderHelp",
      "DesignViewsFolderHelp",   "DesignSearchWinFolderHelp", "DesignSystemItemsFolderHelp", "DesignSubItemsFolderHelp",
      "DesignReportsFolderHelp", "DesignPrintWinFolderHelp",  "ReportsFolderHelp",         "DataFolderHelp",
      "StartUpFolderHelp",       "JumpListFolderHelp"};
  // The panels follow the folder numbers in order from mainFolderNum to jumpListFolderNum, so a
  // number added in that range needs its panel at the same place. mainFolderNum itself gives
  // panels[0], MainFolderHelp.
  if (folderNum >= mainFolderNum && folderNum <= jumpListFolderNum) return KLVString(panels[folderNum - mainFolderNum]);
  return KLVString("GeneralFolderHelp");
}
