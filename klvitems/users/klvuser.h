// Users of a shared data directory: the User record (type 21) with the user's
// own layout of the folder windows, the log-on that makes one user current for
// the run, the functions through which folder windows keep their layout per
// user, and the views of the User record and its entries.
#pragma once
#include <cstdint>
#include "igeometry.h"
#include "item.h"
#include "klvframe.h"
#include "recedit.h"

class IWindow;
class KLVEntryField;

// Fields of the User record and of its entries.
enum : unsigned long {
  USER_ID_FIELD = 2,
  USER_NAME_FIELD = 3,
  USER_FOLDERS_FIELD = 4,

  USER_FOLDER_RECNUM_FIELD = 1,
  USER_FOLDER_X_FIELD = 2,
  USER_FOLDER_Y_FIELD = 3,
  USER_FOLDER_WIDTH_FIELD = 4,
  USER_FOLDER_HEIGHT_FIELD = 5,
  USER_FOLDER_ICONS_FIELD = 6,

  USER_ICON_ID_FIELD = 1,
  USER_ICON_X_FIELD = 2,
  USER_ICON_Y_FIELD = 3,
};

// The id the log-on dialog leaves behind when it was cancelled.
inline constexpr const char* USER_ID_CANCELED = "<canceled>";

// One icon of a folder as the user placed it.
class AUserIconSubItem : public KLVSubItem {
public:
  explicit AUserIconSubItem(KLVRecDef* definition = nullptr);
  KLVRec* newEmptyRec() override { return new AUserIconSubItem; }

  KLVInt iconId{0, 32, 1, 0};   // the icon's id within its folder, not 0
  KLVInt xPos{0, 32, 1, 0};
  KLVInt yPos{0, 32, 1, 0};
};

// One folder window as the user arranged it.
class AUserFolderSubItem : public KLVSubItem {
public:
  explicit AUserFolderSubItem(KLVRecDef* definition = nullptr);
  KLVRec* newEmptyRec() override;

  KLVInt folderRecNum{0, 32, 0, 0};   // the folder record (type 5)
  KLVInt xPos{0, 32, 1, 0};
  KLVInt yPos{0, 32, 1, 0};
  KLVInt width{0, 32, 1, 0};
  KLVInt height{0, 32, 1, 0};
  KLVRecArray icons{this, 0};         // AUserIconSubItem
};

class KLVUserItem : public KLVItem {
public:
  explicit KLVUserItem(KLVRecDef* definition = nullptr);
  KLVRec* newEmptyRec() override;
  // The engine's navigation; a User record it reads has its layout turned into
  // screen units.
  KLVRec* newRec(int cmd, unsigned long recNum, KLVRec* curRec, unsigned int options, KLVSearch* search,
                 unsigned long extra) override;
  // Saved in stored units; the record keeps screen units. The save's result.
  int save() override;
  KLVRec* copyRec(int flag) override;

  // Every folder's x, y, width and height and every icon's x and y, to the
  // screen (inverse 0) or back to the stored units (inverse 1).
  void scaleLayout(int inverse);

  // Logs a user on by id (null or empty: the environment's USER_ID, else the
  // log-on dialog owned by owner); the user's record is made when there is
  // none. 0, or 10018 when the dialog was cancelled.
  static int setUser(const char* id, IWindow* owner);
  // The current user (null: none). With a user or replace set, the current
  // record is first deleted and user (possibly null) becomes current.
  static KLVUserItem* getUserInfo(KLVUserItem* user, int replace);

  KLVString userId;
  KLVString userName;
  KLVRecArray folders{this, 0};   // AUserFolderSubItem
  // Whether the layout values are in screen units (records read through this
  // class's navigation, and new ones); a record read otherwise holds the
  // stored units and is saved as it is.
  int32_t screenUnits = 0;
};

KLVItemDef* ConstructUserItemDef(KLVModule* module, unsigned long number, KLVDb* db);
// The same, built at the type's first use (the log-on's, say).
void DeferUserItemDef(KLVModule* module, unsigned long number, KLVDb* db);

// ---- Per-user folder layout ----

// The user's entry for the folder, or null.
AUserFolderSubItem* FindUserFolder(KLVUserItem* user, unsigned long FolderRecNum);
// The folder's entry for the icon, or null.
AUserIconSubItem* FindUserFolderIcon(AUserFolderSubItem* folder, unsigned long IconId);
// Stores the window's rectangle (left, bottom, right, top) in the folder's
// entry, made when missing; the user record itself is not saved. The entry's
// save result; 10005 without a user, 10012 when no entry can be made.
int SetUserFolderWindowRect(KLVUserItem* user, unsigned long FolderRecNum, const IRectangle& rect);
// Stores an icon's position, entries made when missing; as SetUserFolderWindowRect.
int SetUserFolderIconPos(KLVUserItem* user, unsigned long FolderRecNum, unsigned long IconId, int32_t x, int32_t y);
// The stored rectangle; all zero when the user has no entry for the folder.
IRectangle GetUserFolderWindowRect(KLVUserItem* user, unsigned long FolderRecNum);
// x and y become 0, then the stored position when the entries exist.
void GetUserFolderIconPos(KLVUserItem* user, unsigned long FolderRecNum, unsigned long IconId, int32_t& x,
                          int32_t& y);
// Makes sure the current user has entries for the folder and the icon (saving
// the user record when saveUser is set). 0; 10005 when no user is logged on;
// 10012 when no entry can be made; else the user record's save result.
int TouchUserFolderIcon(unsigned long FolderRecNum, unsigned long IconId, int saveUser);
// Deletes the current user's entry for the icon. 0; 10005 without a current
// user, folder entry or icon entry; else the user record's save result.
int DeleteUserFolderIcon(unsigned long FolderRecNum, unsigned long IconId, int saveUser);

// ---- Views and the log-on dialog ----

class AUserItemView : public KLVRecView {
public:
  AUserItemView(KLVModule* module, KLVRecDef* def) : KLVRecView(5492, module, def) {}
  int initControls(KLVViewWindow* window) override;
};

class AUserFolderView : public KLVRecView {
public:
  AUserFolderView(KLVModule* module, KLVRecDef* def) : KLVRecView(5500, module, def) {}
  int initControls(KLVViewWindow* window) override;
};

class AUserIconView : public KLVRecView {
public:
  AUserIconView(KLVModule* module, KLVRecDef* def) : KLVRecView(5510, module, def) {}
  int initControls(KLVViewWindow* window) override;
};

// The view factory of the User record and its entries (by view window id).
KLVRecView* MakeUserView(KLVModule* viewModule, int viewId, KLVRecDef* def, int viewFlag);

// Asks for a user id: Accept puts the typed id into *id, Cancel (or closing
// the window) puts USER_ID_CANCELED there.
class AUserIdEntryWindow : public KLVEntryWindow {
public:
  AUserIdEntryWindow(IWindow* owner, KLVString* id);
  int save(unsigned int) override { return 0; }

  KLVEntryField* idField;

protected:
  int command(ICommandEvent& event) override;
};
