// The User record and its entries, the log-on and the current user.
#include "klvcmdline.h"
#include "klvuser.h"
#include "klvfile.h"
#include "klvitemsearch.h"
#include "klvprog.h"

namespace {

// Keeps the one current user of the process and the window layout stored in that user's record.
// setUser settles an id, finds or creates the record for it and passes it to getUserInfo, which
// owns it from then on in CurrentUser. Folder and icon positions are stored unscaled: newRec turns
// them into screen units as a record is handed out, save turns them back for the write, and
// screenUnits tells which units a record holds. The Construct functions describe the record and
// its two nested lists through prototype objects, and DeferUserItemDef registers the maker that
// builds them.
KLVUserItem* CurrentUser = nullptr;

// Stored and screen units: scaling works on magnitudes, so a window placed
// left of or below the screen keeps its sign.
void Scale(KLVInt& value, int horizontal, int inverse) {
  value.value = KLVSystemInfo::scaleSigned(value.value, horizontal, inverse);
}

KLVItemDef* UserDef() { return dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(USER_ITEM_TYPE, 0)); }

// The first User record whose id equals id (case ignored), owned by the
// caller. An empty id is a user's id like any other: it matches only an
// empty id, not every record as an empty search value would.
KLVItem* FindUserWithId(const KLVString& id) {
  return FindRecGivenFieldData(USER_ITEM_TYPE, USER_ID_FIELD, id, SEARCH_EQUAL, 1);
}

}  // namespace

AUserIconSubItem::AUserIconSubItem(KLVRecDef* definition) : KLVSubItem(nullptr) {
  if (definition) setItemDefAndInitItem(definition);
}

AUserFolderSubItem::AUserFolderSubItem(KLVRecDef* definition) : KLVSubItem(nullptr) {
  if (definition) setItemDefAndInitItem(definition);
}

// The constructor does not set the definition of the icon list, so the new folder takes it from
// this one. Without it the list would not know what its entries are.
KLVRec* AUserFolderSubItem::newEmptyRec() {
  auto* rec = new AUserFolderSubItem;
  rec->icons.recDef = icons.recDef.get();
  return rec;
}

KLVUserItem::KLVUserItem(KLVRecDef* definition) : KLVItem(nullptr) {
  if (definition) setItemDefAndInitItem(definition);
}

KLVRec* KLVUserItem::newEmptyRec() {
  auto* rec = new KLVUserItem;
  rec->folders.recDef = folders.recDef.get();
  return rec;
}

// Converts to screen units with inverse 0 and to stored units with 1. It leaves screenUnits alone,
// so callers must keep that flag true to the values.
void KLVUserItem::scaleLayout(int inverse) {
  for (int pos = 1; pos <= folders.numItems; ++pos) {
    auto* folder = dynamic_cast<AUserFolderSubItem*>(folders.item(pos));
    if (!folder) continue;
    Scale(folder->xPos, 1, inverse);
    Scale(folder->yPos, 0, inverse);
    Scale(folder->width, 1, inverse);
    Scale(folder->height, 0, inverse);
    for (int i = 1; i <= folder->icons.numItems; ++i) {
      auto* icon = dynamic_cast<AUserIconSubItem*>(folder->icons.item(i));
      if (!icon) continue;
      Scale(icon->xPos, 1, inverse);
      Scale(icon->yPos, 0, inverse);
    }
  }
}

KLVRec* KLVUserItem::newRec(int cmd, unsigned long number, KLVRec* curRec, unsigned int options, KLVSearch* search,
                            unsigned long extra) {
  KLVRec* rec = KLVItem::newRec(cmd, number, curRec, options, search, extra);
  // Every record handed out is a fresh object: one not yet in screen units was
  // just read (or made).
  if (rec && rec->recType() == USER_ITEM_TYPE) {
    auto* user = dynamic_cast<KLVUserItem*>(rec);
    // The flag prevents scaling twice: at a factor of 2, a stored 10 becomes 20 on screen, and a
    // second pass would make it 40.
    if (user && !user->screenUnits) {
      user->scaleLayout(0);
      user->screenUnits = 1;
    }
  }
  return rec;
}

int KLVUserItem::save() {
  if (!screenUnits) return KLVItem::save();
  scaleLayout(1);
  int rc = KLVItem::save();
  // Done whether or not the write succeeded, because the record stays in use with screenUnits set;
  // rc keeps the result of the write.
  scaleLayout(0);
  return rc;
}

KLVRec* KLVUserItem::copyRec(int flag) {
  KLVRec* copy = KLVItem::copyRec(flag);
  // The copy holds this record's values, in this record's units.
  if (auto* user = dynamic_cast<KLVUserItem*>(copy)) user->screenUnits = screenUnits;
  return copy;
}

// Reads and replaces the current user. (nullptr, 0) just returns it, a user given takes its place,
// and (nullptr, 1) deletes it and leaves none. Pointers obtained earlier are invalid after a
// replacement; passing the current user again deletes nothing.
KLVUserItem* KLVUserItem::getUserInfo(KLVUserItem* user, int replace) {
  if (user || replace) {
    if (CurrentUser != user) delete CurrentUser;
    CurrentUser = user;
  }
  return CurrentUser;
}

int KLVUserItem::setUser(const char* givenId, IWindow* owner) {
  KLVString id(givenId ? givenId : "");
  if (id.isEmpty()) id = GetEnvironmentVariable("USER_ID");
  if (id.isEmpty()) {
    // Reached when neither the caller nor the environment gives an id. The window writes its
    // answer into id, and cancelling returns before the current user is touched.
    DoEntryWindow(0, new AUserIdEntryWindow(owner, &id));
    if (id == USER_ID_CANCELED) return RC_LOGON_CANCELLED;
  }
  KLVItem* found = FindUserWithId(id);
  auto* user = dynamic_cast<KLVUserItem*>(found);
  if (!user) {
    // Either nothing was found, and deleting null does nothing, or the record is of another class
    // and still has to be freed.
    delete found;
    KLVItemDef* def = UserDef();
    if (!def) return RC_FAILED;
    user = dynamic_cast<KLVUserItem*>(def->getItem(newItem, nullptr, nullptr, 0, 0));
    if (!user) return RC_FAILED;
    user->userId = id;
    user->save();
  }
  getUserInfo(user, 1);
  return RC_OK;
}

namespace {

KLVSubItemDef* ConstructUserIconSubItemDef(KLVModule* module) {
  auto* proto = new AUserIconSubItem;
  // The 3 equals the number of setField calls below, as do the 6 and the 4 in the other two
  // builders; keep them in step when adding a field.
  auto* def = new KLVSubItemDef(module, 0, proto, 3, 0, "", "");
  def->setField(USER_ICON_ID_FIELD, &proto->iconId, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(USER_ICON_X_FIELD, &proto->xPos, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(USER_ICON_Y_FIELD, &proto->yPos, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setView(MakeUserView, module, 5510);
  def->finishInit(0);
  return def;
}

KLVSubItemDef* ConstructUserFolderSubItemDef(KLVModule* module) {
  auto* proto = new AUserFolderSubItem;
  auto* def = new KLVSubItemDef(module, 0, proto, 6, 0, "", "");
  def->setField(USER_FOLDER_RECNUM_FIELD, &proto->folderRecNum, FIELD_TYPE_RECNUM, 1, 0, 0, 0, "", 0);
  def->setField(USER_FOLDER_X_FIELD, &proto->xPos, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(USER_FOLDER_Y_FIELD, &proto->yPos, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(USER_FOLDER_WIDTH_FIELD, &proto->width, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(USER_FOLDER_HEIGHT_FIELD, &proto->height, FIELD_TYPE_INT, 1, 0, 0, 0, "", 0);
  def->setField(USER_FOLDER_ICONS_FIELD, &proto->icons, FIELD_TYPE_ARRAY, 1, 0, 0, 0, "", 0);
  def->setView(MakeUserView, module, 5500);
  def->finishInit(0);
  // newEmptyRec hands this definition on from the prototype to each new folder, and does the same
  // for the folder list of a user.
  proto->icons.recDef = ConstructUserIconSubItemDef(module);
  return def;
}

// Shared by the definition and its deferred registration, so that both use the same name.
constexpr const char* kUserTypeName = "User";

}  // namespace

KLVItemDef* ConstructUserItemDef(KLVModule* module, unsigned long number, KLVDb* db) {
  auto* proto = new KLVUserItem;
  auto* def = new KLVItemDef(module, number, "item.db", proto, 4, 0, db, "", kUserTypeName, 1);
  def->setField(1, &proto->recordType, FIELD_TYPE_INT, 0, 0, 0, 0, "", 0);
  def->setField(USER_ID_FIELD, &proto->userId, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->setField(USER_NAME_FIELD, &proto->userName, FIELD_TYPE_STRING, 1, 0, 0, 0, "", 0);
  def->setField(USER_FOLDERS_FIELD, &proto->folders, FIELD_TYPE_ARRAY, 1, 0, 0, 0, "", 0);
  def->setView(MakeUserView, module, 5492);
  def->finishInit(0);
  proto->folders.recDef = ConstructUserFolderSubItemDef(module);
  return def;
}

void DeferUserItemDef(KLVModule* module, unsigned long number, KLVDb* db) {
  // The maker can run after this function has returned, so it captures copies. The module and the
  // database are copied as pointers and must still exist then.
  KLVRecDef::setItemDefMaker(number, kUserTypeName, [=] { return ConstructUserItemDef(module, number, db); });
}
