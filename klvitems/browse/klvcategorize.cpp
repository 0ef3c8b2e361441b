// The Categorize window, its one-save handler and the record drag items.
#include "klvcategorize.h"

#include <string>
#include "folder.h"
#include "function.h"
#include "ibuttons.h"
#include "icanvas.h"
#include "icontrol.h"
#include "iguicolor.h"
#include "ihelp.h"
#include "imcanvas.h"
#include "item.h"
#include "klvbrowsehooks.h"
#include "klvdefs.h"
#include "klvhelpname.h"
#include "klvitembrowse.h"
#include "klvitemwindows.h"
#include "klvitemsearch.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvreccontainer.h"
#include "klvviewcontrols.h"
#include "klvwinsvc.h"

namespace {
constexpr unsigned long kButtonCanvasId = 5335;
constexpr unsigned long kNewFolderCanvasId = 5336;
constexpr unsigned long kPromptId = 1233;
constexpr unsigned long kCaption1Id = 1234;
constexpr unsigned long kCaption2Id = 1235;
constexpr int kFirstFolder = 67;

// Until a help window exists the request does nothing.
void ShowHelp(IHelpWindow::HelpType kind) {
  if (IHelpWindow* help = ItemsHelpWindow()) help->showHelp(kind);
}

// The minimum size is measured from the text itself, so the canvas that lays the heading out
// leaves room for all of it.
KLVHeadingText* Heading(unsigned long id, IWindow* parent, const char* text) {
  auto* heading = new KLVHeadingText(id, parent, parent, IRectangle(), IStaticText::defaultStyle(), 1);
  heading->setText(text);
  heading->setMinimumSize(KLVHeadingText::measureText(heading, text));
  return heading;
}

}  // namespace

// Number, type and title are each closed by the character \x01, so record 12 of type 5 titled Ann
// becomes 12, \x01, 5, \x01, Ann, \x01. RecordNumOfDragText reads the number back from the front,
// so the number must stay first.
KLVString RecordDragText(unsigned long recNum, unsigned long itemType, const KLVString& title) {
  const std::string sep(1, '\x01');
  return KLVString(std::to_string(recNum) + sep + std::to_string(itemType) + sep + title.std() + sep);
}

// Gives 0 for text that does not begin with a valid number and a separator. With 12 before the
// first \x01 the loop goes 1, then 1 * 10 + 2 = 12.
unsigned long RecordNumOfDragText(const KLVString& text) {
  const std::string s = text.std();
  const size_t end = s.find('\x01');
  // Ten digits hold the largest 32-bit number, 4294967295, and can't overflow the 64-bit sum
  // below. An empty first field puts the separator at position 0 and is refused as well.
  if (end == std::string::npos || end == 0 || end > 10) return 0;
  unsigned long long n = 0;
  for (size_t i = 0; i < end; ++i) {
    if (s[i] < '0' || s[i] > '9') return 0;
    n = n * 10 + static_cast<unsigned>(s[i] - '0');
  }
  // The length test lets 4294967296 through, as it too has ten digits, so the range is checked on
  // the value.
  return n > 0xFFFFFFFFull ? 0 : static_cast<unsigned long>(n);
}

// A null record only switches dragging off. Callers test dragAllowed before they use the number or
// the text.
KLVRecDragItem::KLVRecDragItem(KLVRec* record) {
  if (!record) {
    dragAllowed = 0;
    return;
  }
  itemNum = static_cast<uint32_t>(record->recNum);
  text = RecordDragText(record->recNum, record->recType(), record->titleString(0));
}

IDMItem KLVRecDragItem::item() const {
  IDMItem result;
  result.type = "KLVRec";
  result.name = IString(text);
  return result;
}

unsigned KLVRecDragItem::supportedOperations() const { return dragAllowed ? dmCopy : dmNone; }

// A view window that is null or sits in another kind of frame makes the cast yield null. The item
// is then built from a null record, and the list comes back empty, so no drag begins.
std::vector<IDMItem> KLVRecDragItemProvider::sourceItems(IWindow* viewWindow) {
  // The view window sits in the record window whose record it shows.
  auto* window = dynamic_cast<KLVRecBrowse*>(viewWindow ? viewWindow->frameWindow() : nullptr);
  KLVRecDragItem item(window ? window->curRec : nullptr);
  // A record not yet saved has no number to carry.
  if (!item.dragAllowed || item.itemNum == 0) return {};
  return {item.item()};
}

unsigned KLVRecDragItemProvider::supportedOperations(const std::vector<IDMItem>& items) {
  return items.empty() ? dmNone : dmCopy;
}

std::vector<IDMItem> KLVNewFolderItemProvider::sourceItems(IWindow*) { return {KLVNewFolderDragItem().item()}; }

unsigned KLVNewFolderItemProvider::supportedOperations(const std::vector<IDMItem>& items) {
  return items.empty() ? dmNone : dmCopy;
}

// The number 0 stands for a folder that has no record yet. RecordNumOfDragText answers 0 here just
// as it does for malformed text, so it is the type field that sets this item apart.
KLVNewFolderDragItem::KLVNewFolderDragItem() : text(RecordDragText(0, FOLDER_ITEM_TYPE, "New Folder")) {}

IDMItem KLVNewFolderDragItem::item() const {
  IDMItem result;
  result.type = "KLVRec";
  result.name = IString(text);
  return result;
}

// Builds the controls first, then starts loading the folders, and shows the window last. The
// choice is acted on in save(), which command() calls for the Save button.
KLVCategorizeWindow::KLVCategorizeWindow(unsigned long resourceId, IWindow* owner, KLVRec* rec)
    : KLVFrameWindow(resourceId, IWindow::desktopWindow(), owner, IRectangle(), ItemWindowStyle(), "Categorize"),
      record(rec) {
  ICommandHandler::handleEventsFor(this);
  canvas = new IMultiCellCanvas(IFrameWindow::clientId, this, this);
  canvas->setAutoDeleteObject(true);
  // Column 2 and row 3 are the expandable ones. They meet in the cell of the folder list, so the
  // list takes the extra space when the window grows.
  canvas->setColumnWidth(2, 0, true);
  canvas->setRowHeight(3, 0, true);

  prompt = Heading(kPromptId, canvas, "Select a folder for this record.");
  canvas->addToCell(prompt, 2, 2);

  if (BrowseHooks().makeFolderList) {
    folderList = BrowseHooks().makeFolderList(canvas, CATEGORIZE_FOLDER_LIST_ID);
  } else {
    // Without the select lists: the folder records by their titles.
    folderList = new KLVRecContainer(CATEGORIZE_FOLDER_LIST_ID, canvas, IRectangle(), 0);
    folderList->setAutoDeleteObject(true);
    if (auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)))
      folderPrototype_ = def->getItem(newItem, nullptr, nullptr, 0, 0);
    // The list only borrows the prototype. This window owns it, and the destructor deletes it
    // after the list is gone.
    folderList->prototype = folderPrototype_;
    // Each row carries its folder's record number, which save() reads from the selected row. A row
    // without that number would count as no choice.
    folderList->objectFactory = [](KLVRec* folder) {
      auto* obj = new KLVCnrObj(folder->recNum);
      obj->iconText = IString(folder->titleString(0));
      return obj;
    };
    folderList->setSearch(new KLVItemSearch(0, FOLDER_ITEM_TYPE, "", nullptr, 0));
  }
  folderList->setMinimumSize(ISize(250, 250));
  canvas->addToCell(folderList, 2, 3);

  buttonCanvas = new ISetCanvas(kButtonCanvasId, canvas, canvas);
  buttonCanvas->setAutoDeleteObject(true);
  // The ids 1 and 2 of the two buttons are the command ids that command() switches on. As the
  // default button, Save also answers Enter.
  saveButton = new IPushButton(1, buttonCanvas, buttonCanvas, IRectangle(), IPushButton::defaultStyle() | IPushButton::defaultButton);
  saveButton->setText("~Save");
  saveButton->setAutoDeleteObject(true);
  cancelButton = new IPushButton(2, buttonCanvas, buttonCanvas);
  cancelButton->setText("~Cancel");
  cancelButton->setAutoDeleteObject(true);
  canvas->addToCell(buttonCanvas, 2, 5);

  newFolderCanvas = new ISetCanvas(kNewFolderCanvasId, canvas, canvas);
  newFolderCanvas->setAutoDeleteObject(true);
  newFolderBitmap = new IBitmapControl(5332, newFolderCanvas, newFolderCanvas,
                                       IResourceId(CATEGORIZE_NEW_FOLDER_BITMAP));
  newFolderBitmap->setAutoDeleteObject(true);
  // The provider belongs to this window and is handed over by address, so it has to exist for as
  // long as the bitmap can start a drag.
  IDragSource::setProvider(*newFolderBitmap, &newFolderProvider_);
  caption1 = Heading(kCaption1Id, newFolderCanvas, "Drag for");
  caption2 = Heading(kCaption2Id, newFolderCanvas, "new folder");
  // The cell spans rows 3 and 4 of column 3, which puts the bitmap and its two captions beside the
  // list.
  canvas->addToCell(newFolderCanvas, 3, 3, 1, 2);

  setBackgroundColor(IGUIColor(IGUIColor::dialogBgnd));
  canvas->setBackgroundColor(IGUIColor(IGUIColor::dialogBgnd));
  // The list may come from the hook, so its own flag decides whether it loads in the background or
  // before the window is shown.
  if (folderList->flags & KLVCNR_BACKGROUND) folderList->backgroundLoadItems(kFirstFolder, 0, 1, nullptr);
  else folderList->loadItems(kFirstFolder, 0, 1);

  toolBar = setToolBar(KLVWIN_HELP_BUTTON);
  setClient(canvas);
  canvas->sizeTo(canvas->minimumSize());
  KLVWindow::centerWindow(this);
  setFocus();
  show();
}

KLVCategorizeWindow::~KLVCategorizeWindow() {
  // The list's loader reads through the prototype: it stops with the window first.
  if (folderList) folderList->destroy();
  delete folderPrototype_;
}

// The record window that owns this one does the saving. A KLVCategorizeHandler joins its handlers
// for just this one save, and its afterSave puts the icon into the chosen folder.
void KLVCategorizeWindow::save() {
  auto* selected = dynamic_cast<KLVCnrObj*>(folderList ? folderList->getFirstSelected() : nullptr);
  // No folder chosen yet: the window stays open for the choice.
  if (!selected || selected->recNum == 0) {
    IWindow::alarm(IWindow::warning);
    return;
  }
  // Without a record window as owner there is nothing to save, and this window stays open.
  auto* itemWindow = dynamic_cast<KLVRecBrowse*>(owner());
  if (!itemWindow) return;
  auto* handler = new KLVCategorizeHandler(itemWindow, selected->recNum);
  itemWindow->addHandler(handler);
  const int rc = itemWindow->save(0);
  // The handler leaves the chain with this save, wherever it stands now.
  for (KLVBrowseHandler** at = &itemWindow->handlers; *at; at = &(*at)->next) {
    // The variable at points to the link that leads to a handler, not to the handler itself. The
    // first entry and a later one are therefore unhooked by the same assignment.
    if (*at == handler) {
      *at = handler->next;
      break;
    }
  }
  // The handler is deleted only after it has been unhooked. In the other order the chain would
  // hold a pointer to freed memory.
  delete handler;
  // Only a save that wrote the record counts; any failure keeps the item
  // window open with its edits.
  dismiss(rc == 0 || rc == -11002 ? 1 : 2);
}

// Returning 1 marks the command as handled, while 0 lets it pass on to other handlers.
int KLVCategorizeWindow::command(ICommandEvent& event) {
  switch (event.commandId()) {
    case 1: save(); return 1;
    case 2: dismiss(2); return 1;
    case 1202:
    case 1302:
    case 1404: ShowHelp(IHelpWindow::general); return 1;
    case 1301: ShowHelp(IHelpWindow::usingHelp); return 1;
    case 1303: ShowHelp(IHelpWindow::keys); return 1;
    case 1304: ShowHelp(IHelpWindow::index); return 1;
    case 1305: HelpTutorial(); return 1;
    case 1306: HelpProductInfo(); return 1;
    case 1307: ShowHelp(IHelpWindow::contents); return 1;
    default: return 0;
  }
}

// A record without a number can't be opened from a folder, so it gets no icon. The result is 0
// even when AddToFolder fails.
int KLVCategorizeHandler::afterSave(KLVRec* rec, int, int) {
  if (!rec || rec->recNum == 0) return 0;
  auto* icon = new AFolderIcon(rec->titleString(0), "", 0, 0, 1);
  // The icon stores a view function with the record's type and number, so opening it shows this
  // record.
  icon->functionOptions = KLVFunctionOptions(viewItemFunction, static_cast<int>(rec->recType()), 0,
                                             static_cast<int>(rec->recNum), 0, 0, 0, 0);
  // Asked before the add, so that the answer describes the folder as the icon was put into it. The
  // delete below depends on it.
  const bool open = AFolderWindow::getFolderWindowIfOpen(folderRecNum, nullptr) != nullptr;
  const int rc = AddToFolder(nullptr, folderRecNum, icon, 0, 1, 0);
  // An open folder window keeps the icon object it shows.
  if (!open || rc != 0) delete icon;
  return 0;
}
