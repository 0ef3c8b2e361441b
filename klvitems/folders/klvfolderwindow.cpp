// Folder windows: the icon view of a folder record, its commands, and writing
// the icons' places back when the window closes.
#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>
#include "folder.h"
#include "iaccel.h"
#include "iexcept.h"
#include "imenu.h"
#include "imsgbox.h"
#include "iresid.h"
#include "klvfolderdrag.h"
#include "ihelp.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvreminder.h"
#include "klvuser.h"
#include "klvwindowentries.h"
#include "klvwinsvc.h"
#include "toolbar.h"

namespace {

// These arrive at command() from menus, the tool bar, keys or postEvent, and there they work on
// the selected icon. cmdRunIcon and cmdRunIconOptions are also codes of customCommand, where a
// pointer comes along as the parameter instead.
enum : unsigned long {
  cmdQuitWindow = 2,
  cmdFocus = 1901,
  cmdReminderDue = 5106,
  cmdNewItemFolder = 5110,
  cmdFindItemFolder = 5111,
  cmdNewFolder = 5114,
  cmdPopUp = 1403,
  iconMenuId = 5301,
  cmdCreateAnother = 5302,
  cmdEditText = 5303,
  cmdCopyItem = 5304,
  cmdDeleteIcon = 5305,
  cmdDeleteIconAndItem = 5306,
  cmdSettings = 5307,
  cmdShowItem = 5325,
  cmdRunIcon = 5551,
  cmdRunIconOptions = 5559,
  folderContainerId = 5112,
  folderWindowId = 5300,
};

// The folder windows that exist (main thread only).
std::vector<AFolderWindow*>& OpenFolderWindows() {
  // Both constructors add their window and the destructor removes it, so an entry is a window
  // object that exists, though it may still be hidden or have no container yet.
  static std::vector<AFolderWindow*> windows;
  return windows;
}

constexpr unsigned long kNotAvailable = 14060;   // "not part of this version"

KLVItemDef* Def(unsigned long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

// Null when there is no program object; callers that use the window must allow for that.
IWindow* MainWindow() {
  KLVProgram* program = KLVGetProgram();
  return program ? program->getMainWindow() : nullptr;
}

}  // namespace

// The new-folder rule: a plain icon that opens folder 0 gets a new empty folder.
void ApplyNewFolderRule(AFolderSubItem* sub, AFolderIcon* icon) {
  // Templates keep 0 so that each icon made from them can get a folder of its own, and a number
  // other than 0 already names a folder.
  if ((sub->bits.value & FOLDER_ICON_TEMPLATE) || !sub->opensFolder() || sub->functionOptions.itemNum.value != 0)
    return;
  unsigned long number = CreateEmptyFolder();
  sub->functionOptions.itemNum.value = static_cast<int32_t>(number);
  // The shown icon needs the number too. With 0 left in it, the next save would copy 0 into the
  // sub-record and this rule would make a second folder.
  if (icon) icon->functionOptions.itemNum.value = static_cast<int32_t>(number);
}

// Copies everything except the identity: the sub-record keeps its own iconId and recNum. The
// position is a parameter because the container holds it, not the icon.
void FillFolderSubItem(AFolderSubItem* sub, const AFolderIcon* icon, IPoint position) {
  sub->text = KLVString(icon->iconText.std());
  sub->functionOptions = icon->functionOptions;
  sub->bits.value = icon->bits.value;
  sub->iconNum.value = icon->iconNum;
  sub->xPos.value = static_cast<int32_t>(position.x());
  sub->yPos.value = static_cast<int32_t>(position.y());
  sub->iconFile = icon->iconFile;
}

// ---- Icons ----

AFolderIcon::AFolderIcon(AFolderSubItem* sub)
    : iconNum(sub->iconNum.value),
      iconId(sub->iconId.value),
      iconFile(sub->iconFile),
      functionOptions(sub->functionOptions),
      arrayPos(static_cast<int32_t>(sub->recNum)) {
  iconText = sub->text;
  bits.value = sub->bits.value;
  loadImage();
}

// With load set, the image is chosen while functionOptions still has its default value. A caller
// that assigns an item type later has to call loadImage again for the type to count.
AFolderIcon::AFolderIcon(KLVString text, KLVString iconFileName, int32_t flagBits, int32_t builtInIconNum,
                         int load)
    : iconNum(builtInIconNum), iconFile(iconFileName) {
  iconText = text;
  bits.value = flagBits;
  if (load) loadImage();
}

// Without keepIdentity the copy has iconId and arrayPos 0 and so counts as an icon not stored yet.
// The template flag is dropped either way, so a copy of a template is a plain icon.
AFolderIcon::AFolderIcon(const AFolderIcon& other, int keepIdentity)
    : iconNum(other.iconNum),
      iconId(keepIdentity ? other.iconId : 0),
      iconFile(other.iconFile),
      functionOptions(other.functionOptions),
      arrayPos(keepIdentity ? other.arrayPos : 0) {
  iconText = other.iconText;
  bits.value = other.bits.value & ~FOLDER_ICON_TEMPLATE;
  loadImage();
}

// The image depends on iconFile, the item type and iconNum, so this has to run after those are
// set.
void AFolderIcon::loadImage() {
  image = LoadIcon(iconFile, static_cast<unsigned long>(functionOptions.itemType.value),
                   static_cast<unsigned long>(iconNum));
}

// An open window is brought to the front instead of opening a second one. With folder null, the
// new window reads the record that functionOptions names. A filter of 0 shows icons of every item
// type.
int AFolderIcon::showFolder(AFolderContainer* container, unsigned long filter, AFolder* folder) {
  (void)container;
  if (openWindow) {
    openWindow->activate();
    openWindow->setFocus();
    return RC_OK;
  }
  if (isTemplate()) {
    KLVMsg::userMsg(
        "This icon is a template.  To create a new folder, drag this icon to the window where you want the folder.",
        KLVStyle::notice);
    return RC_FAILED;
  }
  auto* window = new AFolderWindow(this, MainWindow(), folderWindowId, folder);
  // A constructor can not return a failure, so it leaves constructed at 0. The window is then
  // deleted by hand, before openWindow could point to it.
  if (!window->constructed) {
    delete window;
    return RC_RECORD_MISSING;
  }
  // From here on the window frees itself after closing. This must not be set before the check
  // above, which deletes a failed window itself.
  window->setAutoDeleteObject(true);
  openWindow = window;
  // loadItems reads the filter to choose the icons, so it has to be set first.
  window->container->folderItem->itemTypeFilter = filter;
  // Shown first: icon places count from the bottom of a container that has its size.
  window->show();
  window->container->loadItems();
  window->activate();
  return RC_OK;
}

int AFolderIcon::showItem(AFolderContainer* container) {
  KLVItemDef* def = Def(static_cast<unsigned long>(functionOptions.itemType.value));
  if (pmassert(def != nullptr)) return RC_RECORD_MISSING;
  // An icon that names no record yet (a template, Create Another) opens a new one.
  KLVRec* item = functionOptions.itemNum.value
                     ? def->getItem(static_cast<unsigned long>(functionOptions.itemNum.value), nullptr, 1, 0)
                     : def->getItem(newItem, nullptr, nullptr, 1, 1);
  if (!item) return RC_RECORD_MISSING;
  auto view = ItemWindowEntries().viewRecord;
  if (!view) {
    delete item;
    KLVMsg::userMsg(kNotAvailable, KLVStyle::notice, container ? container->frameWindow() : nullptr);
    return RC_NOTHING_TO_DO;
  }
  // The handler's afterSave carries a new title or record number back to the icon. Template and
  // read-only icons get no handler, so saving the record leaves them as they are.
  KLVBrowseHandler* handler =
      (bits.value & (FOLDER_ICON_TEMPLATE | FOLDER_ICON_READ_ONLY)) ? nullptr : new AFolderIconBrowseHandler(container, this);
  // The folder window may close while the record is shown; the guard is then null and the focus
  // call is skipped.
  const IGuard<AFolderContainer> shownIn(container);
  view(def->module, item, handler, nullptr, 0, nullptr, 1, 1);
  if (shownIn) shownIn->setFocus();
  // The window hands back the record it showed last; deleting it ends its use.
  delete item;
  return RC_OK;
}

// ---- The record window opened from an icon ----

int AFolderIconBrowseHandler::afterSave(KLVRec* record, int, int) {
  // The folder window may have closed, or the icon gone, while the record was open.
  if (!AFolderContainer::isOpen(container) || container->closing || !icon || container->positionOf(icon) < 0)
    return RC_OK;
  if (!record || (record->flags & RECFLAG_DELETED)) return RC_OK;
  // The record window can move on to other records. An icon naming record 12 ignores a save of
  // record 15, while an icon naming 0 takes on the first record that is saved.
  const unsigned long named = static_cast<unsigned long>(icon->functionOptions.itemNum.value);
  if (named != 0 && named != record->recNum) return RC_OK;
  bool changed = false;
  const KLVString title = record->titleString(0);
  if (icon->iconText.std() != title.std()) {
    icon->iconText = title;
    container->refreshObject(icon);
    changed = true;
  }
  if (named == 0) {
    icon->functionOptions.itemNum.value = static_cast<int32_t>(record->recNum);
    changed = true;
  }
  // The folder is read and written only when the title or the number really changed. In a frame
  // that is not a folder window only the shown icon is updated.
  if (changed)
    if (auto* window = dynamic_cast<AFolderWindow*>(container->frameWindow())) SaveUpdatedFolderIcon(window, icon);
  return RC_OK;
}

// ---- Container ----

AFolderContainer::AFolderContainer(IWindow* parent, AFolder* folder)
    : KLVContainer(folderContainerId, parent, IRectangle(), 0), folderItem(folder) {
  setIconView(true);
  setDragProvider(FolderIconProvider());
  popUpRequested = [this](ICnrObj* obj, const IPoint& at) {
    auto* icon = dynamic_cast<AFolderIcon*>(obj);
    if (!icon) return;
    // The menu's commands carry no icon and work on the selected one, so the icon under the
    // pointer has to be selected before the menu opens.
    setSelected(icon);
    if (auto* window = dynamic_cast<AFolderWindow*>(frameWindow())) window->showIconMenu(icon, at);
  };
  // Opening an icon posts the window's own command, so it runs outside the click.
  opened = [this](ICnrObj* obj) {
    // The posted command carries no icon either; command() asks selectedIcon() for it, so the
    // selection comes before the post.
    setSelected(obj);
    setCursor(obj);
    if (IWindow* frame = frameWindow()) frame->postEvent(IEvent::command, cmdRunIcon, 0);
  };
}

AFolderContainer::~AFolderContainer() {
  // Set before anything is freed, because afterSave of a record window still open tests it and
  // then leaves the container alone.
  closing = 1;
  delete folderItem;
}

// Only the address is compared and the container is not read, so the pointer may be one whose
// container is gone. afterSave therefore calls this before it looks at closing.
bool AFolderContainer::isOpen(const AFolderContainer* container) {
  if (!container) return false;
  for (AFolderWindow* window : OpenFolderWindows())
    if (window->container == container) return true;
  return false;
}

void AFolderContainer::setFolder(AFolder* folder) {
  // Without this test, passing the present record again would delete it and leave folderItem
  // pointing to freed memory.
  if (folder == folderItem) return;
  // The container owns its folder record. A pointer to the old one, taken before this call, must
  // not be used afterwards.
  delete folderItem;
  folderItem = folder;
}

// The sub-record should be saved already, since placeIcon looks up the user's own place under its
// icon id.
AFolderIcon* AFolderContainer::addIcon(AFolderSubItem* sub) {
  auto* icon = new AFolderIcon(sub);
  addObject(icon);
  setObjectIcon(icon, icon->image);
  placeIcon(icon, sub->xPos.value, sub->yPos.value);
  return icon;
}

// The place passed in is the folder's; a user's own place for this icon takes precedence. A place
// of 0, 0 means none: an icon at 0, 40 is put there, one at 0, 0 is left to arrangeIcons.
void AFolderContainer::placeIcon(AFolderIcon* icon, int32_t x, int32_t y) {
  if (KLVUserItem* user = KLVUserItem::getUserInfo(nullptr, 0); user && folderItem)
    GetUserFolderIconPos(user, folderItem->recNum, static_cast<unsigned long>(icon->iconId), x, y);
  if (x != 0 || y != 0)
    setObjectPosition(icon, IPoint(x, y));
  else
    arrangeIcons();
}

void AFolderContainer::loadItems() {
  if (pmassert(folderItem != nullptr)) return;
  // Every icon object is made anew below, so an icon pointer taken before a reload is no longer
  // one of the container's icons.
  deleteAllObjects();
  // Keeps the container from redrawing for each icon while they are added and moved; it is drawn
  // once at the end.
  setRefreshOn(false);
  KLVUserItem* user = KLVUserItem::getUserInfo(nullptr, 0);
  struct Placed {
    AFolderIcon* icon;
    int32_t x, y;
  };
  std::vector<Placed> placed;
  // Sub-records count from 1, and deleted ones are still in the list, so numItems can be more than
  // the number of icons shown.
  for (int n = 1; n <= folderItem->icons.numItems; ++n) {
    auto* sub = static_cast<AFolderSubItem*>(folderItem->icons.item(n));
    if (sub->flags & RECFLAG_DELETED) continue;
    // A filter of 0 lets every item type through; any other value keeps only the sub-records of
    // exactly that type.
    if (folderItem->itemTypeFilter &&
        static_cast<unsigned long>(sub->functionOptions.itemType.value) != folderItem->itemTypeFilter)
      continue;
    auto* icon = new AFolderIcon(sub);
    addObject(icon);
    setObjectIcon(icon, icon->image);
    int32_t x = sub->xPos.value, y = sub->yPos.value;
    if (user) GetUserFolderIconPos(user, folderItem->recNum, static_cast<unsigned long>(icon->iconId), x, y);
    // Only icons with a real place are remembered, as 0, 0 stands for none. The places are applied
    // after the loop, once everything has been arranged.
    if (x != 0 || y != 0) placed.push_back({icon, x, y});
  }
  // Arranged first, so that the layout of the new objects cannot move the
  // icons placed afterwards; icons without a place keep their arranged spot.
  arrangeIcons();
  for (const Placed& p : placed) setObjectPosition(p.icon, IPoint(p.x, p.y));
  setRefreshOn(true);
  refresh();
}

// Null when nothing is selected, in which case the commands that need an icon do nothing.
AFolderIcon* AFolderContainer::selectedIcon() { return dynamic_cast<AFolderIcon*>(getFirstSelected()); }

// ---- Windows ----

AFolderWindow::AFolderWindow(unsigned long id, IWindow* owner, AFolderIcon* icon)
    : KLVFrameWindow(id, nullptr, owner, IRectangle(),
                     IFrameWindow::defaultStyle() | IFrameWindow::menuBar | IFrameWindow::accelerator,
                     icon ? icon->iconText.c_str() : ""),
      folderIcon(icon) {
  // The window is listed before it has a container, which finishSetup makes later. Code that walks
  // the list therefore tests container before using it.
  OpenFolderWindows().push_back(this);
}

AFolderWindow::AFolderWindow(AFolderIcon* icon, IWindow* owner, unsigned long id, AFolder* folder)
    : KLVFrameWindow(id, nullptr, owner && owner->owner() ? owner->owner() : owner, IRectangle(),
                     IFrameWindow::defaultStyle(), icon ? icon->iconText.c_str() : ""),
      folderIcon(icon) {
  // Listed even if the checks below fail; showFolder then deletes the window and the destructor
  // takes it out of the list.
  OpenFolderWindows().push_back(this);
  if (!folder) {
    // pmassert gives true when its condition fails. With neither a folder nor an icon there is
    // nothing to tell which record to read.
    if (pmassert(icon != nullptr)) {
      constructed = 0;
      return;
    }
    KLVItemDef* def = Def(static_cast<unsigned long>(icon->functionOptions.itemType.value));
    folder = def ? dynamic_cast<AFolder*>(def->getItem(static_cast<unsigned long>(icon->functionOptions.itemNum.value),
                                                       nullptr, 0, 0))
                 : nullptr;
    if (!folder) {
      constructed = 0;
      return;
    }
  }
  // The container now owns the record, including one that the caller passed in.
  container = new AFolderContainer(this, folder);
  setUp();
  // Ctrl+Q and Ctrl+q close the window (command 2); a resource library
  // without the table leaves the window without the keys.
  try {
    IAcceleratorTable keys{IResourceId(id)};
    setAcceleratorTable(&keys);
  } catch (const IAccessError&) {
  }
  setDefaultSizeAndPos();
}

AFolderWindow::~AFolderWindow() {
  delete iconMenu_;
  auto& open = OpenFolderWindows();
  // After this, isOpen and the loops over the list no longer find the window, so nothing reaches
  // it through them while it is being destroyed.
  open.erase(std::remove(open.begin(), open.end(), this), open.end());
  ICommandHandler::stopHandlingEventsFor(this);
  KLVCustomMsgHandler::stopHandlingEventsFor(this);
}

// Completes a window made by the first constructor. The container starts without a folder record,
// so takeFolderAfresh returns null until setFolder has supplied one.
void AFolderWindow::finishSetup(AFolderIcon* icon) {
  folderIcon = icon;
  container = new AFolderContainer(this, nullptr);
  setUp();
}

// Shared by both ways of making a window; container must exist by now because it becomes the
// client area.
void AFolderWindow::setUp() {
  setClient(container);
  if (KLVFrameToolBar* bar = setToolBar(KLVWIN_HELP_BUTTON | KLVWIN_POPUP_BUTTON)) {
    for (unsigned long id : {cmdNewFolder, cmdNewItemFolder, cmdFindItemFolder}) bar->addButton(id, 0);
    toolBar = bar;
  }
  ICommandHandler::handleEventsFor(this);
  IKeyboardHandler::handleEventsFor(this);
  KLVCustomMsgHandler::handleEventsFor(this);
}

void AFolderWindow::setDefaultSizeAndPos() {
  AFolder* folder = container ? container->folderItem : nullptr;
  if (!folder) return;
  // Coordinates count upward from the bottom left corner: x 100, y 50, width 300 and height 200
  // give left 100, bottom 50, right 400 and top 250. saveFolder stores the same corner.
  IRectangle rect(folder->xPos.value, folder->yPos.value, folder->xPos.value + folder->width.value,
                  folder->yPos.value + folder->height.value);
  KLVUserItem* user = KLVUserItem::getUserInfo(nullptr, 0);
  // The user's own rectangle replaces the folder's. A folder with record number 0 is not stored
  // yet and has no number to look one up under.
  if (user && folder->recNum) rect = GetUserFolderWindowRect(user, folder->recNum);
  // A width and height of 0 mean that no size was ever stored, so the system's next default place
  // is used.
  if (rect.width() == 0 && rect.height() == 0) rect = IFrameWindow::nextShellRect();
  // A window opens below and right of the window it is opened from, and never
  // exactly over another folder window, so that both are seen.
  constexpr long step = 24;
  IWindow* from = dynamic_cast<AFolderWindow*>(IWindow::activeWindow());
  if (!from && KLVGetProgram()) from = KLVGetProgram()->getMainWindow();
  if (from && from != this && from->isValid() && from->isVisible()) {
    const IRectangle there = from->rect();
    // Moves only as far as needed. If the other window has left 100 and top 700, this one must
    // reach left 124 and top 676; from left 110 and top 690 both distances are 14. A window
    // already far enough right or down gets 0.
    const long dx = std::max(0L, there.left() + step - rect.left());
    const long dy = std::max(0L, rect.top() - (there.top() - step));
    if (dx || dy) rect = IRectangle(IPoint(rect.left() + dx, rect.bottom() - dy), rect.size());
  }
  // Each move starts another pass, since the new place may hit a window checked earlier. With
  // others at left 124, top 676 and left 148, top 652, a window starting at 124, 676 ends at 172,
  // 628. Moves go only right and down, so the loop ends.
  for (bool moved = true; moved;) {
    moved = false;
    for (AFolderWindow* other : OpenFolderWindows()) {
      if (other == this || !other->isValid() || !other->isVisible()) continue;
      const IRectangle there = other->rect();
      if (there.left() == rect.left() && there.top() == rect.top()) {
        rect = IRectangle(IPoint(rect.left() + step, rect.bottom() - step), rect.size());
        moved = true;
      }
    }
  }
  SetAndVerifyWindowSizeAndPos(this, rect, 1, 1, 0);
}

// Reads the folder again, puts it in the container in place of the old copy and returns it in use,
// so the caller must call unuse when done. Folder pointers taken earlier are invalid after
// success. Null means there is no folder, it was deleted, or it could not be had now.
AFolder* AFolderWindow::takeFolderAfresh(int tellWhenGone) {
  AFolder* folder = container ? container->folderItem : nullptr;
  if (!folder || folderDeleted) return nullptr;
  // A folder not stored yet can not be read again, so the shown copy serves. use() is called so
  // that the caller's unuse has its counterpart here too.
  if (folder->recNum == 0) {
    folder->use();
    return folder;
  }
  KLVItemDef* general = Def(GENERAL_ITEM_TYPE);
  if (pmassert(general != nullptr)) return nullptr;
  KLVItem* read = general->getItem(folder->recNum, nullptr, 1, 0);
  auto* fresh = dynamic_cast<AFolder*>(read);
  if (!fresh) {
    // Deleted by another road while shown (its icon's Delete Icon & Item, a
    // record window, a command file), or held by another user who kept it.
    delete read;
    if (!FolderExists(folder->recNum)) folderGone(tellWhenGone);
    return nullptr;
  }
  // The filter belongs to the window, not to the record just read; without this line a later
  // loadItems would show every item type.
  fresh->itemTypeFilter = folder->itemTypeFilter;
  container->setFolder(fresh);
  return fresh;
}

// Asks only whether the record exists, without reading it or taking it into use. Commands that
// change icons call it first, so that the user hears of a deleted folder before anything is made
// or asked.
bool AFolderWindow::folderStillStored() {
  AFolder* folder = container ? container->folderItem : nullptr;
  if (!folder || folderDeleted) return false;
  if (folder->recNum == 0 || FolderExists(folder->recNum)) return true;
  folderGone(1);
  return false;
}

void AFolderWindow::folderGone(int tell) {
  // The flag is set before the message appears, so a second call made meanwhile or later stays
  // silent. It also makes takeFolderAfresh and saveFolder give up at once.
  const bool first = !folderDeleted;
  folderDeleted = 1;
  // The main window stays open without its folder, as closing it is not an option here; its icons
  // can just no longer be changed.
  if (this == MainWindow()) {
    if (first && tell)
      KLVMsg::userMsg("The main folder has been deleted.  Its icons can not be changed.", KLVStyle::notice, this);
    return;
  }
  if (first && tell)
    KLVMsg::userMsg("The folder of this window has been deleted.  The window will be closed.", KLVStyle::notice, this);
  // Otherwise opening the icon again would activate a window that is closing.
  if (folderIcon) folderIcon->openWindow = nullptr;
  // Destroyed once the event that found the folder gone has run.
  close();
}

void AFolderWindow::closeWindowsOfFolder(unsigned long folderNum) {
  // 0 is the number of every folder not stored yet, so it would match windows that have nothing to
  // do with each other.
  if (folderNum == 0) return;
  // Walks a copy of the list, because closing windows leads to their removal from it. No message
  // is shown, since the caller is deleting the folder on purpose.
  for (AFolderWindow* window : std::vector<AFolderWindow*>(OpenFolderWindows()))
    if (window->container && window->container->folderItem && window->container->folderItem->recNum == folderNum)
      window->folderGone(0);
}

// Two ways to save: with several users or a known user, only places are written by
// saveMultiUserFolder; otherwise the shown icons replace their sub-records below.
void AFolderWindow::saveFolder() {
  AFolder* shown = container ? container->folderItem : nullptr;
  if (!shown || folderDeleted) return;
  KLVProgram* program = KLVGetProgram();
  if ((program && program->isMultiUser()) || KLVUserItem::getUserInfo(nullptr, 0)) {
    saveMultiUserFolder();
    return;
  }
  // The record as stored now: what another road added to it meanwhile (a
  // command file, a record window) is not in the window's copy.
  AFolder* folder = takeFolderAfresh(0);
  if (!folder) return;
  IRectangle r = rect();
  folder->xPos.value = static_cast<int32_t>(r.left());
  // The bottom edge is stored, not the top, to match how setDefaultSizeAndPos builds the
  // rectangle.
  folder->yPos.value = static_cast<int32_t>(r.bottom());
  folder->width.value = static_cast<int32_t>(r.width());
  folder->height.value = static_cast<int32_t>(r.height());
  // The icons shown are written anew in the window's order; those the window
  // does not show (of another type than its filter, or added since it was
  // loaded) stay as they are, unless one is a shown icon under a new id (a
  // second window of the folder saved it first).
  std::set<int32_t> shownIds;
  std::vector<std::unique_ptr<AFolderSubItem>> shownAs;
  for (unsigned long n = 0; n < container->objectCount(); ++n) {
    auto* icon = static_cast<AFolderIcon*>(container->objectAt(n));
    // An icon with id 0 was never stored, so it has no id by which a sub-record could match.
    if (icon->iconId) shownIds.insert(icon->iconId);
    shownAs.push_back(std::make_unique<AFolderSubItem>());
    // These copies serve only the comparison by SameFolderIcon and are never saved, so they are
    // given no real position.
    FillFolderSubItem(shownAs.back().get(), icon, IPoint());
  }
  // The old sub-records are marked before the new ones are added. In the other order this loop
  // would meet the new ones, recognise them as shown icons and delete them as well.
  for (int n = 1; n <= folder->icons.numItems; ++n) {
    auto* sub = static_cast<AFolderSubItem*>(folder->icons.item(n));
    if (sub->flags & RECFLAG_DELETED) continue;
    const bool shown = shownIds.count(sub->iconId.value) ||
                       std::any_of(shownAs.begin(), shownAs.end(), [sub](const auto& s) { return SameFolderIcon(sub, s.get()); });
    if (!shown) continue;
    sub->markDeleted();
    // The qualified call runs the base class save directly, so no override in AFolderSubItem takes
    // part in storing the deletion.
    sub->KLVSubItem::save();
  }
  for (unsigned long n = 0; n < container->objectCount(); ++n) {
    auto* icon = static_cast<AFolderIcon*>(container->objectAt(n));
    auto* sub = dynamic_cast<AFolderSubItem*>(folder->icons.getItem(newItem, nullptr));
    if (!sub) break;
    FillFolderSubItem(sub, icon, container->objectPosition(icon));
    ApplyNewFolderRule(sub, icon);
    if (sub->save() != RC_OK) {
      delete sub;
      break;
    }
    // The new sub-record has a new identity. An icon that kept the old one would later be looked
    // up as the sub-record deleted above and be reported missing.
    icon->iconId = sub->iconId.value;
    icon->arrayPos = static_cast<int32_t>(sub->recNum);
  }
  folder->save();
  // The folder stays in use from takeFolderAfresh until its save is done, so the release comes
  // last.
  folder->unuse();
  pmassert(folder->recNum != 0);
}

// Leaves the set of icons in the folder alone, since others may have changed it. The window
// rectangle and icon places go to the user's record if there is a user, else to the shared folder.
void AFolderWindow::saveMultiUserFolder() {
  AFolder* folder = takeFolderAfresh(0);
  if (!folder) return;
  KLVUserItem* user = KLVUserItem::getUserInfo(nullptr, 0);
  IRectangle r = rect();
  if (user) {
    SetUserFolderWindowRect(user, folder->recNum, r);
  } else {
    folder->xPos.value = static_cast<int32_t>(r.left());
    folder->yPos.value = static_cast<int32_t>(r.bottom());
    folder->width.value = static_cast<int32_t>(r.width());
    folder->height.value = static_cast<int32_t>(r.height());
  }
  for (unsigned long n = 0; n < container->objectCount(); ++n) {
    auto* icon = static_cast<AFolderIcon*>(container->objectAt(n));
    AFolderSubItem* sub = folder->findSubItemGivenIconId(static_cast<unsigned long>(icon->iconId),
                                                          static_cast<unsigned long>(icon->arrayPos));
    IPoint at = container->objectPosition(icon);
    // An icon shown here may have been deleted from the folder meanwhile. It is not written back;
    // the place kept for it in the user's record is removed instead.
    if (sub) {
      if (user) {
        SetUserFolderIconPos(user, folder->recNum, static_cast<unsigned long>(icon->iconId),
                             static_cast<int32_t>(at.x()), static_cast<int32_t>(at.y()));
      } else {
        sub->xPos.value = static_cast<int32_t>(at.x());
        sub->yPos.value = static_cast<int32_t>(at.y());
      }
      sub->KLVSubItem::save();
    } else if (user) {
      DeleteUserFolderIcon(folder->recNum, static_cast<unsigned long>(icon->iconId), 0);
    }
  }
  folder->save();
  folder->unuse();
  // The places were only collected in the user's record during the loop; this one save stores them
  // all.
  if (user) user->save();
  pmassert(folder->recNum != 0);
}

// Follows the open windows as a tree: each window's folder icons lead to the windows opened from
// them, starting at the main window when start is null. The main folder is answered first, because
// no icon opens it.
AFolderWindow* AFolderWindow::getFolderWindowIfOpen(unsigned long folderNum, AFolderWindow* start) {
  auto* mainWindow = dynamic_cast<AFolderWindow*>(MainWindow());
  if (folderNum == mainFolderNum) return mainWindow;
  AFolderWindow* window = start ? start : mainWindow;
  if (!window || !window->container) return nullptr;
  if (AFolderIcon* icon = FindFolderIconGivenItemNum(window, folderNum)) return icon->openWindow;
  for (unsigned long n = 0; n < window->container->objectCount(); ++n) {
    auto* icon = static_cast<AFolderIcon*>(window->container->objectAt(n));
    const int f = icon->functionOptions.functionId.value;
    // Only a folder icon whose own window is open can lead further down; all others are passed
    // over.
    if (icon->functionOptions.itemType.value != static_cast<int32_t>(FOLDER_ITEM_TYPE) ||
        (f != viewItemFunction && f != browseItemsFunction) || !icon->openWindow)
      continue;
    if (AFolderWindow* found = getFolderWindowIfOpen(folderNum, icon->openWindow)) return found;
  }
  return nullptr;
}

void AFolderWindow::closeAllFolderWindows(AFolderWindow* except) {
  // Saving one may close or free another (its icon goes with its parent's container).
  std::vector<IGuard<AFolderWindow>> open(OpenFolderWindows().begin(), OpenFolderWindows().end());
  for (AFolderWindow* window : open) {
    // A guard is null once its window has been freed by closing an earlier one.
    if (!window || window == except || !window->container || !window->isValid()) continue;
    window->saveFolder();
    if (window->folderIcon) window->folderIcon->openWindow = nullptr;
    // The record is freed right after it was saved. Should the window be asked to save again
    // before it is gone, saveFolder finds no folder and returns.
    window->container->setFolder(nullptr);
    window->close();
  }
}

// Saving comes first because the icon places and the rectangle are read from the live window.
void AFolderWindow::closeFolder() {
  saveFolder();
  if (folderIcon) folderIcon->openWindow = nullptr;
  close();
}

void AFolderWindow::showHelpPanel() {
  KLVProgram* program = KLVGetProgram();
  IHelpWindow* help = program ? program->getHelpWindow() : nullptr;
  AFolder* folder = container ? container->folderItem : nullptr;
  if (help) help->showPanel(IString(FolderHelpPanel(folder ? folder->recNum : 0).std()));
}

// Returns 1 for a command it knows, even when there is no selected icon to work on, and 0 to let
// others handle it.
int AFolderWindow::command(ICommandEvent& event) {
  const unsigned long id = event.commandId();
  // The icon a command works on stays while it runs, even when a window it
  // opens reloads or closes this one.
  std::optional<IContainer::KeepObjects> keep;
  if (container) keep.emplace(*container);
  if (HelpMenuCommand(id, [this] { showHelpPanel(); })) return 1;
  switch (id) {
    case cmdQuitWindow:
      closeFolder();
      return 1;
    case cmdFocus:
      setFocus();
      return 1;
    case cmdReminderDue:
      ShowReminders(0, 0, 0);
      return 1;
    case cmdNewItemFolder:
      ShowNewItemFolder();
      return 1;
    case cmdFindItemFolder:
      ShowFindItemFolder();
      return 1;
    case cmdNewFolder:
      // No folder record is made for a folder that is gone.
      if (folderStillStored() && container->folderItem->recNum) {
        // The child record is made first because its icon needs the number; 0 means none was made,
        // and then no icon is added.
        unsigned long child = CreateEmptyFolder();
        if (child) AddChildFolderIcon("Folder", child, container->folderItem->recNum);
      }
      return 1;
    case cmdShowItem:
      if (AFolderIcon* icon = container ? container->selectedIcon() : nullptr) icon->showItem(container);
      return 1;
    case cmdPopUp:
      if (AFolderIcon* icon = container ? container->selectedIcon() : nullptr)
        showIconMenu(icon, container->objectPosition(icon));
      return 1;
    case cmdCreateAnother:
    case cmdCopyItem:
    case cmdDeleteIcon:
    case cmdDeleteIconAndItem:
    case cmdSettings:
    case cmdEditText:
      // These commands can change the stored folder, so it must still exist. Showing or running an
      // icon needs only the icon itself and skips this test.
      if (AFolderIcon* icon = container ? container->selectedIcon() : nullptr)
        if (folderStillStored()) iconCommand(id, icon);
      return 1;
    case cmdRunIcon:
      if (AFolderIcon* icon = container ? container->selectedIcon() : nullptr) RunFolderIcon(container, icon);
      return 1;
    default:
      return 0;
  }
}

bool AFolderWindow::virtualKeyPress(IKeyboardEvent& event) {
  // A key arrives once going down and once coming up; only the press counts, so one stroke closes
  // one window. The main window does not close on Esc.
  if (event.virtualKey() != IKeyboardEvent::esc || event.isUpTransition() || this == MainWindow()) return false;
  // Posted rather than called, so the window is not closed in the middle of its own key event.
  postEvent(IEvent::command, cmdQuitWindow, 0);
  return true;
}

void AFolderWindow::showIconMenu(AFolderIcon* icon, const IPoint& at) {
  // One menu is kept at a time; it is freed at the next request or with the window.
  delete iconMenu_;
  iconMenu_ = new IPopUpMenu(IResourceId(iconMenuId), this);
  if (icon->isTemplate()) {
    iconMenu_->deleteItem(cmdDeleteIcon);
    iconMenu_->deleteItem(cmdDeleteIconAndItem);
  }
  iconMenu_->show(at);
}

void AFolderWindow::iconCommand(unsigned long id, AFolderIcon* icon) {
  switch (id) {
    case cmdCreateAnother:
    case cmdCopyItem: {
      // A copy without identity, so that it is stored as a new icon beside the old one.
      auto* copy = new AFolderIcon(*icon, 0);
      // With record number 0 a folder icon gets a new empty folder from ApplyNewFolderRule inside
      // AddToFolder. An icon of another type opens a new record through cmdShowItem below, and
      // afterSave then puts that record's number into it.
      if (id == cmdCreateAnother) copy->functionOptions.itemNum.value = 0;
      if (AddToFolder(this, 0, copy, 0, 1, 0) != RC_OK) {
        // A negative position means that the container never took the copy, so it still has to be
        // freed here.
        if (container->positionOf(copy) < 0) delete copy;
        return;
      }
      // cmdShowItem works on the selected icon, so the copy must be selected before that command
      // is posted.
      container->setSelected(copy);
      if (id == cmdCreateAnother && copy->functionOptions.itemType.value != static_cast<int32_t>(FOLDER_ITEM_TYPE))
        postEvent(IEvent::command, cmdShowItem, 0);
      return;
    }
    case cmdDeleteIcon:
    case cmdDeleteIconAndItem: {
      if (icon->isTemplate()) {
        KLVMsg::userMsg("This Icon is a template, you can not delete it.", KLVStyle::notice, this);
        return;
      }
      const char* question = id == cmdDeleteIcon
                                 ? "Are you sure you want to delete this icon?"
                                 : "Are you sure you want to delete this icon and the item associated with it?";
      // The icon may vanish while the question is on screen; then even a yes deletes nothing.
      const IGuard<AFolderIcon> asked(icon);
      if (KLVMsg::userMsg(question, KLVStyle::question, this) == IMessageBox::yes && asked)
        DeleteFolderIcon(this, icon, id == cmdDeleteIconAndItem);
      return;
    }
    case cmdSettings: {
      // The icon (and its container) may go while the dialog runs.
      const IGuard<AFolderIcon> shown(icon);
      icon->showSettings(container);
      if (!shown) return;
      container->refreshObject(icon);
      container->setObjectIcon(icon, icon->image);
      SaveUpdatedFolderIcon(this, icon);
      return;
    }
    case cmdEditText:
      container->setCursor(icon);
      container->editObjectText(icon, [this, icon](const IString& text) {
        icon->iconText = text;
        container->refreshObject(icon);
        SaveUpdatedFolderIcon(this, icon);
      });
      return;
    default:
      return;
  }
}

int AFolderWindow::systemCommand(ICommandEvent& event) {
  // Closing from the system menu takes the same way as cmdQuitWindow, so places are saved there
  // too. Other system commands are left alone.
  if (event.commandId() != ICommandEvent::sysClose) return 0;
  closeFolder();
  return 1;
}

int AFolderWindow::customCommand(unsigned long code, unsigned long parameter) {
  if (code == cmdRunIcon) {
    // The sender hands over options allocated with new; they are freed here whether or not the
    // action runs. The icon passed with cmdRunIconOptions stays with its owner.
    std::unique_ptr<KLVFunctionOptions> options(reinterpret_cast<KLVFunctionOptions*>(parameter));
    if (options && ConfirmPostedAction(*options, this)) options->executeFunction(nullptr, container, nullptr);
    return 1;
  }
  if (code == cmdRunIconOptions) {
    if (auto* icon = reinterpret_cast<AFolderIcon*>(parameter)) RunFolderIcon(container, icon);
    return 1;
  }
  return 0;
}

int ConfirmPostedAction(const KLVFunctionOptions& options, IWindow* owner) {
  const int id = options.functionId.value;
  // All other functions run without a question.
  if (id != autoDialerFunction && id != fileLauncherFunction) return 1;
  // A start-up or jump-list action names no window the user chose: outside
  // programs and the modem wait for a yes.
  const char* question = id == autoDialerFunction
                             ? "A start-up or jump list action wants to dial a phone number.  Dial now?"
                             : "A start-up or jump list action wants to start a program.  Start it now?";
  return KLVMsg::userMsg(question, KLVStyle::question, owner) == IMessageBox::yes ? 1 : 0;
}

int RunFolderIcon(AFolderContainer* container, AFolderIcon* icon) {
  return icon->functionOptions.executeFunction(nullptr, container, icon);
}

// Gives the first match in the container's order. A null window or one without a container gives
// null, which callers rely on.
AFolderIcon* FindFolderIconGivenItemNum(AFolderWindow* window, unsigned long recNum) {
  if (!window || !window->container) return nullptr;
  for (unsigned long n = 0; n < window->container->objectCount(); ++n) {
    auto* icon = static_cast<AFolderIcon*>(window->container->objectAt(n));
    if (static_cast<unsigned long>(icon->functionOptions.itemNum.value) == recNum) return icon;
  }
  return nullptr;
}

namespace {
AFolderWindow* ShowMainFolderIcon(unsigned long folderNum) {
  auto* mainWindow = dynamic_cast<AFolderWindow*>(MainWindow());
  AFolderIcon* icon = FindFolderIconGivenItemNum(mainWindow, folderNum);
  // This also covers a missing main window, as the search then returns null, so mainWindow can be
  // used below.
  if (!icon) return nullptr;
  icon->showFolder(mainWindow->container, 0, nullptr);
  // showFolder sets openWindow when it succeeds, so this is null if the folder could not be
  // opened.
  return icon->openWindow;
}
}  // namespace

// Works only while the main window holds an icon for that folder; otherwise nothing opens and the
// result is null.
AFolderWindow* ShowNewItemFolder() { return ShowMainFolderIcon(newItemFolderNum); }
AFolderWindow* ShowFindItemFolder() { return ShowMainFolderIcon(findItemFolderNum); }
