// Folders: records of type 5 whose icons are the sub-records of one array field.
// Each icon carries the function options that run when it is opened. A folder is
// shown in a folder window: a frame whose client is an icon view holding one
// AFolderIcon per icon sub-record.
#pragma once
#include "function.h"
#include "icontainer.h"
#include "igraphic.h"
#include "item.h"
#include "klvframe.h"
#include "klvhandlers.h"
#include "klvreccontainer.h"

class AFolderWindow;
class AFolderContainer;

// The built-in folders of the item database.
enum : unsigned long {
  mainFolderNum = 33,
  maintenanceFolderNum = 34,
  advancedMaintFolderNum = 35,
  newItemFolderNum = 36,
  newItemSystemItemsFolderNum = 37,
  newItemSubItemsFolderNum = 38,
  findItemFolderNum = 39,
  searchResultsFolderNum = 40,
  designFolderNum = 41,
  designSearchWindowsFolderNum = 42,
  designSystemItemsFolderNum = 43,
  designSubItemsFolderNum = 44,
  designReportsFolderNum = 45,
  designPrintWindowsFolderNum = 46,
  reportsFolderNum = 47,
  dataFolderNum = 48,
  startupFolderNum = 49,
  jumpListFolderNum = 50,
};

// Icon flag bits.
enum : int32_t {
  FOLDER_ICON_TEMPLATE = 0x1,
  FOLDER_ICON_READ_ONLY = 0x2,
};

// A folder, an icon's sub-record or an icon's item that is gone.
constexpr int RC_RECORD_MISSING = -10006;
constexpr int RC_ICON_MISSING = -10008;

// A folder holds at most this many icons (the array's count is one byte).
constexpr int MAX_FOLDER_ICONS = 255;

class AFolderSubItem : public KLVSubItem {
public:
  explicit AFolderSubItem(KLVRecDef* definition = nullptr) : KLVSubItem(definition) {}
  KLVRec* newEmptyRec() override { return new AFolderSubItem; }
  // A new icon takes the folder's next icon id; a full folder refuses it with a
  // message (10012).
  int save() override;
  // Sets the eight function options and saves the icon.
  int setFunctionOptions(int functionId, int itemType, int command, int itemNum, int viewNum, int functionOption,
                         int additional1, int additional2);
  // An icon opens a folder: function 1 or 2 on item type 5.
  int opensFolder() const;

  KLVInt xPos{0, 32, 1, 0};
  KLVInt yPos{0, 32, 1, 0};
  KLVString text;
  KLVFunctionOptions functionOptions{1, 0, 0, 0, 0, 0, 0, 0};
  KLVInt iconNum{0, 32, 1, 0};
  KLVInt bits{0, 32, 1, 0};
  KLVString iconFile;
  KLVInt iconId{0, 32, 1, 0};
};

// Whether two icons are alike in text, file, bits, image number and all eight options.
bool SameFolderIcon(const AFolderSubItem* a, const AFolderSubItem* b);

class AFolder : public KLVItem {
public:
  explicit AFolder(KLVRecDef* definition = nullptr) : KLVItem(definition) {}
  KLVRec* newEmptyRec() override;
  // Every read of a folder, through whichever definition, is scaled to the screen.
  int unpack(KLVPackBuffer& buffer, int option) override;
  // Stored in reference units, then scaled to the screen again.
  int save() override;

  // A new icon (cmd newItem) or an existing one, set and saved; null when the
  // folder takes no more icons.
  AFolderSubItem* addFolderIcon(ItemCmd cmd, KLVString iconText, KLVString iconFileName, int32_t flagBits,
                                int32_t builtInIconNum);
  // 1, with the message, when the folder holds its 255 icons already.
  int refuseWhenFull();
  // The first icon whose text equals name without regard to case, or null.
  AFolderSubItem* findFolderSubItemGivenName(KLVString name);
  // The first icon equal to the given one in text, file, bits, image and options.
  AFolderSubItem* findMatchingFolderSubItem(AFolderSubItem* icon);
  // The icon with that id, looked for from position down to 1; null without id.
  AFolderSubItem* findSubItemGivenIconId(unsigned long iconId, unsigned long position);
  // The first icon that opens the folder folderNum.
  AFolderSubItem* findIconOpeningFolder(unsigned long folderNum);
  void scale(int inverse);

  KLVInt xPos{0, 32, 1, 0};
  KLVInt yPos{0, 32, 1, 0};
  KLVInt width{0, 32, 1, 0};
  KLVInt height{0, 32, 1, 0};
  KLVRecArray icons{this, 0};
  KLVInt lastIconId{0, 32, 1, 0};
  unsigned long itemTypeFilter = 0;   // not stored; 0 shows every icon
};

KLVItemDef* ConstructFolderItemDef(KLVModule* module, unsigned long type, KLVDb* db, KLVString iconFileName,
                                   KLVString dataFileName);
KLVSubItemDef* ConstructFolderSubItemDef(KLVModule* module, unsigned long type);
// Lets go of a definition made by ConstructFolderItemDef for a database of its
// own (one the definition list does not hold), with its icons' definition.
void DeleteFolderItemDef(KLVItemDef* def);

// The image of a folder icon: the icon file, else the item type's icon file for
// icon number 0, else the built-in image of numbers 1 to 21, else "default.ico".
IBitmapHandle LoadIcon(KLVString iconFileName, unsigned long itemType, unsigned long builtInIconNum);
// The file LoadIcon loads for those values.
KLVString IconFileFor(KLVString iconFileName, unsigned long itemType, unsigned long builtInIconNum);

// ---- Folder windows ----

class AFolderIcon : public ICnrObj {
public:
  explicit AFolderIcon(AFolderSubItem* sub);
  AFolderIcon(KLVString text, KLVString iconFileName, int32_t flagBits, int32_t builtInIconNum, int loadImage);
  AFolderIcon(const AFolderIcon& other, int keepIdentity);

  // Opens the folder the icon names (a window already open comes forward): 0,
  // 10012 for a template (with its message), -10006 when the folder is missing.
  int showFolder(AFolderContainer* container, unsigned long filter, AFolder* folder);
  // Opens the item the icon names in its record window (a new one when it
  // names none): 0, -10006 when missing.
  int showItem(AFolderContainer* container);
  // Opens the Find window on the stored search the icon names (fromTemplate
  // passed on): 0, -10006 when the search record is missing.
  int findItem(AFolderContainer* container, int fromTemplate);
  // The settings dialog, modal. 0. The caller stores the icon afterwards.
  int showSettings(AFolderContainer* container);
  void loadImage();
  int isTemplate() const { return (bits.value & FOLDER_ICON_TEMPLATE) != 0; }

  int32_t iconNum = 0;
  int32_t iconId = 0;
  KLVString iconFile;
  KLVInt bits{0, 32, 1, 0};
  IGuard<AFolderWindow> openWindow;   // not owned
  KLVFunctionOptions functionOptions{1, 0, 0, 0, 0, 0, 0, 0};
  int32_t arrayPos = 0;
  IBitmapHandle image;
};

class AFolderContainer : public KLVContainer {
public:
  AFolderContainer(IWindow* parent, AFolder* folder);
  ~AFolderContainer() override;

  // Shows the folder's icons (of the filter's type when it has one).
  void loadItems();
  // Adds an icon made from the sub-record and places it.
  AFolderIcon* addIcon(AFolderSubItem* sub);
  // Places one icon: the stored or the user's position, else the container arranges.
  void placeIcon(AFolderIcon* icon, int32_t x, int32_t y);
  AFolderIcon* selectedIcon();
  // Replaces the folder shown (the old one is deleted).
  void setFolder(AFolder* folder);
  // Whether the container still exists (its window may close while a record
  // window opened from one of its icons runs).
  static bool isOpen(const AFolderContainer* container);

  AFolder* folderItem = nullptr;   // owned
  int closing = 0;
};

// Attached to the record window opened from an icon: a saved record gives the
// icon its title, and an icon that named no record yet the record's number.
class AFolderIconBrowseHandler : public KLVBrowseHandler {
public:
  AFolderIconBrowseHandler(AFolderContainer* container, AFolderIcon* icon) : container(container), icon(icon) {}
  int afterSave(KLVRec* record, int how, int wasNew) override;

  IGuard<AFolderContainer> container;   // not owned
  IGuard<AFolderIcon> icon;             // not owned
};

class AFolderWindow : public KLVFrameWindow,
                      public ICommandHandler,
                      public IKeyboardHandler,
                      public KLVCustomMsgHandler {
public:
  // Only the frame: finishSetup completes it.
  AFolderWindow(unsigned long id, IWindow* owner, AFolderIcon* icon);
  // A folder window of its own, for the icon's folder (or the one given).
  AFolderWindow(AFolderIcon* icon, IWindow* owner, unsigned long id, AFolder* folder);
  ~AFolderWindow() override;

  // The container, the tool bar and the handlers of a frame-only window.
  void finishSetup(AFolderIcon* icon);
  // The rectangle of the folder record (or the user's), else the platform's default.
  void setDefaultSizeAndPos();
  // Writes the icons and the rectangle back into the folder (or the user's entries).
  void saveFolder();
  void saveMultiUserFolder();
  // Reads the window's folder again by number, replacing the container's copy.
  // Null when it cannot be taken; a folder deleted meanwhile closes the window
  // (saying so when tellWhenGone is set).
  AFolder* takeFolderAfresh(int tellWhenGone = 1);
  // Whether the folder is still stored; when not, the window says so and closes.
  bool folderStillStored();
  // The folder is gone: the window closes without saving it (after telling
  // the user when tell is set; the main window only tells).
  void folderGone(int tell);
  // Closes, unsaved, every folder window showing folderNum (it is being deleted).
  static void closeWindowsOfFolder(unsigned long folderNum);
  // Saves and closes every open folder window but except, each letting go of
  // its folder record at once (before the data files close).
  static void closeAllFolderWindows(AFolderWindow* except);
  // The open window of folderNum, looked for from start (null: the main window).
  static AFolderWindow* getFolderWindowIfOpen(unsigned long folderNum, AFolderWindow* start);

  // The pop-up menu of an icon (no delete items for a template).
  void showIconMenu(AFolderIcon* icon, const IPoint& at);
  // Create Another, Copy Item, Delete Icon (and Item), Settings, Edit Text.
  void iconCommand(unsigned long id, AFolderIcon* icon);

  AFolderContainer* container = nullptr;   // deleted with the window
  IGuard<AFolderIcon> folderIcon;          // the icon it was opened from, not owned
  int constructed = 1;
  int folderDeleted = 0;                   // the folder record is gone: nothing is saved

protected:
  int command(ICommandEvent& event) override;
  int systemCommand(ICommandEvent& event) override;
  int customCommand(unsigned long code, unsigned long parameter) override;
  // Esc closes a folder window as it does an item window (not the main folder).
  bool virtualKeyPress(IKeyboardEvent& event) override;
  // Saves the folder, forgets the window in its icon and closes it.
  void closeFolder();
  void showHelpPanel();

private:
  void setUp();
  class IPopUpMenu* iconMenu_ = nullptr;
};

// The new-folder rule: a plain icon that opens folder 0 gets a new empty
// folder (also the shown icon, when given).
void ApplyNewFolderRule(AFolderSubItem* sub, AFolderIcon* icon);
// The icon's text, options, bits, image number, file and position into the sub-record.
void FillFolderSubItem(AFolderSubItem* sub, const AFolderIcon* icon, IPoint position);
// Stores the icon in the window's folder (or the folder folderNum without a
// window): update replaces only the text of its sub-record when there is one;
// show adds it to the folder's open window (newObject: a new object made from
// the sub-record). 0; -10006 when the folder is missing.
int AddToFolder(AFolderWindow* window, unsigned long folderNum, AFolderIcon* icon, int update, int show,
                int newObject);
// Writes the shown icon's values and place into its sub-record: 0, -10008 when it is gone.
int SaveUpdatedFolderIcon(AFolderWindow* window, AFolderIcon* icon);
// Takes the icon out of its window and folder (and with deleteItem deletes the
// item it names). The icon object is deleted. 0, -10006, -10008.
int DeleteFolderIcon(AFolderWindow* window, AFolderIcon* icon, int deleteItem);
// Posted actions (start-up folder, jump list) that dial or start a program run
// only when the user agrees: 1 to run.
int ConfirmPostedAction(const KLVFunctionOptions& options, IWindow* owner);
// Runs an icon's function options from a folder window (command 5551, 5559).
int RunFolderIcon(AFolderContainer* container, AFolderIcon* icon);
// Adds a new icon with the text, file, flag bits and options to the folder
// (its record, and its window when open): 0, or 10012 when the folder is full.
int AddIconToFolderRecord(unsigned long folderNum, KLVString text, KLVString iconFile, int32_t flagBits,
                          const KLVFunctionOptions& options);
// Adds an icon opening the child folder to the parent folder. 0.
int AddChildFolderIcon(KLVString text, unsigned long childFolderNum, unsigned long parentFolderNum);
// Gives the icon of folder folderNum that opens childFolderNum the text, in the
// record and in its open window: 0, -10006 without the folder, -10008 without
// such an icon.
int RenameFolderIcon(unsigned long childFolderNum, KLVString text, unsigned long folderNum);
// Whether a folder record of that number is stored (read without a lock).
bool FolderExists(unsigned long folderNum);
// Tells the user that an icon found its folder deleted.
void TellFolderGone(IWindow* owner);
// Makes a new empty folder record: its number, 0 when it could not be saved.
unsigned long CreateEmptyFolder();
AFolderWindow* ShowNewItemFolder();
AFolderWindow* ShowFindItemFolder();
AFolderIcon* FindFolderIconGivenItemNum(AFolderWindow* window, unsigned long recNum);
// The help panel name of a folder, its spaces removed.
KLVString FolderHelpPanel(unsigned long folderNum);
