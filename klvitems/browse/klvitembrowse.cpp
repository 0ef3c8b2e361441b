// The item window: tool bar, links button, help, Categorize and the jump list.
#include "klvitembrowse.h"

#include <string>
#include "browse.h"
#include "folder.h"
#include "function.h"
#include "ihelp.h"
#include "imenu.h"
#include "item.h"
#include "klvcategorize.h"
#include "klvdatestep.h"
#include "klvhelpname.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "toolbar.h"
#include "viewitem.h"

namespace {
// Not owned here: the constructor sets it and the destructor clears it, so it does not outlast its
// window.
KLVItemBrowse* gCurRecordWindow = nullptr;
// The window that had the focus when Ctrl+V started; shared by all item windows.
unsigned long gCategorizeFocus = 0;

constexpr unsigned long kReadOnlyMessage = 1131;

// Types whose names are the names of their help panels.
const char* const kOwnHelpTypes[] = {
    "Note", "Individual", "Business", "File Cabinet", "Issue", "Software", "Action", "Inventory Item", "Recipe",
    "Phone Message", "Appointment", "Hour", "Expense", "File", "Link Existing", "Person", "Action Type", "Appointment",
    "Address", "Phone", "Code", "Code Type", "File Type", "Business Contact Note", "Business Action",
    "Individual Contact Note", "Building", "Hour Title", "Service", "Name", "Category", "Magazine", "Article",
    "Phone Company", "Phone Individual", "Disk Label"};

struct ViewPanel {
  unsigned long viewId;
  unsigned long panel;
};
const ViewPanel kViewPanels[] = {
    {5120, 2020}, {5121, 2030}, {5140, 2040}, {5160, 2050}, {5180, 2060}, {5181, 2710}, {5271, 2087},
    {5290, 2085}, {5450, 2095}, {5460, 2097}, {5490, 2070}, {5492, 2075}, {5500, 2080}, {5510, 2090},
    {5521, 3000}, {5522, 2640}, {5523, 2680}, {5524, 2670}, {5525, 2690}, {5526, 2650}, {5527, 2660}};

// Views 5182 to 5195 have panels spaced ten apart, so 5184 gives 2500 + 10 * 2 = 2520 and 5195
// gives 2630. Other views are looked up in the table; 0 means that the view has no panel.
unsigned long ViewHelpPanel(unsigned long viewId) {
  if (viewId >= 5182 && viewId <= 5195) return 2500 + 10 * (viewId - 5182);
  for (const ViewPanel& p : kViewPanels)
    if (p.viewId == viewId) return p.panel;
  return 0;
}

int RunFunction(const KLVFunctionOptions& given, KLVRecView* view) {
  KLVFunctionOptions options(given);
  return options.executeFunction(view, nullptr, nullptr);
}
}  // namespace

KLVItemBrowse* CurRecordWindow() { return gCurRecordWindow; }
void SetCurRecordWindow(KLVItemBrowse* window) { gCurRecordWindow = window; }
// Clears the pointer only if it still names this window. When window A is closed after B was
// opened, B stays current.
void ClearCurRecordWindow(KLVItemBrowse* window) {
  if (gCurRecordWindow == window) gCurRecordWindow = nullptr;
}

// A null view or one of another class fails the cast and gives 0.
int IsShowLinksView(KLVRecView* view) {
  auto* item = dynamic_cast<AGeneralItemView*>(view);
  return item && item->viewItem && item->viewItem->recNum == KLVSHOW_LINKS_VIEW ? 1 : 0;
}

// Picks a panel by number or by name. "Phone Message" gives the name "PhoneMessage" whatever the
// view is; an unlisted type in view 5184 gives number 2520, and in a view without a panel the name
// "GeneralItemHelp".
KLVItemHelp ItemTypeHelp(const KLVString& typeName, unsigned long viewId) {
  const std::string name = typeName.std();
  KLVString help = "General Item Help";
  bool own = false;
  for (const char* t : kOwnHelpTypes)
    if (SameTextNoCase(typeName, t)) own = true;
  // A listed name wins over the substring tests below. Those are case-sensitive, unlike the list:
  // "My Contacts" matches, "my contacts" does not.
  if (own) help = typeName;
  else if (name.find("Contacts") != std::string::npos) help = "Contacts";
  else if (name.find("Table of Contents") != std::string::npos) help = "Table Of Contents";
  else if (SameTextNoCase(typeName, "Day") || SameTextNoCase(typeName, "Event Details")) help = "Calendars";
  KLVItemHelp result;
  // Only the general fallback asks for the view's panel. A type with its own help keeps panelId at
  // 0 and so gets a name.
  if (help == "General Item Help") result.panelId = ViewHelpPanel(viewId);
  if (result.panelId == 0) result.panelName = HelpPanelName(help);
  return result;
}

KLVItemBrowse::KLVItemBrowse(const IResourceId& id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                             const IFrameWindow::Style& style, const char* title, KLVRec* rec, unsigned int flags,
                             unsigned int menuId, KLVRecView* view, KLVSearch* search, KLVRecView* parentView)
    : KLVRecBrowse(id, parent, owner, rect, style, title, rec, flags, menuId, view, search, parentView) {
  // Must be null before the first showItem of this class, which takes a non-null pointer for an
  // existing button.
  linksButton = nullptr;
  CreateItemToolBar(this);
  SetCurRecordWindow(this);
  jumpListHandler.startHandling(this, menuBar);
}

KLVItemBrowse::~KLVItemBrowse() {
  ClearCurRecordWindow(this);
  jumpListHandler.stopHandling(this);
}

// The base class shows the record first, and its result is returned on every path; the rest only
// brings the links button up to date. With no view given, the current view is read after that
// call.
int KLVItemBrowse::showItem(KLVRec* rec, KLVRecView* view) {
  const int rc = KLVRecBrowse::showItem(rec, view);
  if (!view) view = currentView();
  if (!rec || rec->isSubRec() || (browseFlags & KLVBROWSE_CLOSE_AT_ONCE) || IsShowLinksView(view)) return rc;
  auto* item = dynamic_cast<KLVItem*>(rec);
  // A record that is not a KLVItem counts as having no links.
  const unsigned long id = item && item->linkList.numItems != 0 ? KLVCMD_SHOW_LINKS_EXISTING : KLVCMD_SHOW_LINKS_NONE;
  if (linksButton) {
    // The button's id doubles as its state, so the bitmap is reloaded only when the state changes.
    // The command handler treats both ids alike.
    if (linksButton->id() != id) {
      linksButton->setGraphic(IBitmapHandle::fromResource(IResourceId(id)));
      linksButton->setId(id);
    }
    return rc;
  }
  // The user may have switched the tool bars off: then there is no links button.
  if (!toolBar) return rc;
  linksButton = toolBar->addButton(id, 0);
  return rc;
}

int KLVItemBrowse::showLinks() {
  return RunFunction(KLVFunctionOptions(showLinksFunction, 0, 0, 0, 0, 0, 0, 0), currentView());
}

// Returns RC_SAVE_REFUSED for a read-only record, otherwise 0, also when there is no record or the
// dialog ends with another result than 1.
int KLVItemBrowse::categorize() {
  if (!curRec) return 0;
  if (curRec->ramFlags & RECFLAG_READONLY) {
    KLVMsg::userMsg(kReadOnlyMessage, KLVStyle::notice, this);
    return RC_SAVE_REFUSED;
  }
  auto* window = new KLVCategorizeWindow(CATEGORIZE_WINDOW_ID, this, curRec);
  const unsigned long result = window->showModally();
  delete window;
  if (result == 1 && saveCloses) {
    // curRec is tested again before each call, because it may have become null during the dialog
    // or in endBrowsing.
    if (curRec) KLVRecPresenter::of(curRec).endBrowsing(curRec);
    if (curRec) KLVRecPresenter::of(curRec).finishControls(curRec);
    dismiss(2);
  }
  return 0;
}

int KLVItemBrowse::showItemTypeHelp() {
  IHelpWindow* help = ItemsHelpWindow();
  if (!help) return 0;
  if (!curRec || !curRec->recDef) {
    help->showHelp(IHelpWindow::general);
    return 0;
  }
  KLVRecView* view = currentView();
  KLVItemHelp panel = ItemTypeHelp(curRec->recDef->typeName, view ? view->windowId : 0);
  // Number 0 means that the panel is known by name only.
  if (panel.panelId) help->showPanel(panel.panelId);
  else help->showPanel(IString(panel.panelName));
  return 0;
}

int KLVItemBrowse::command(ICommandEvent& event) {
  // Only the low 16 bits identify the command: 0x10005 is handled as 5.
  const unsigned long id = event.commandId() & 0xFFFF;
  switch (id) {
    case KLVCMD_QUIT_WINDOW:
      // A window showing links is dismissed directly and skips the base class's handling of quit.
      if (IsShowLinksView(currentView())) {
        dismiss(2);
        return 1;
      }
      return KLVRecBrowse::command(event);
    case KLVCMD_HELP_BUTTON:
    case KLVCMD_GENERAL_HELP:
    case KLVCMD_TOOLBAR_HELP:
      showItemTypeHelp();
      return 1;
    case KLVCMD_SEARCH_RECORD: {
      // Without a record or its definition the search starts with type 0.
      const int type = curRec && curRec->recDef ? static_cast<int>(curRec->recDef->recType) : 0;
      RunFunction(KLVFunctionOptions(findItemFromTemplateFunction, type, 5, 0, 0, 1, 0, 0), currentView());
      return 1;
    }
    case KLVCMD_SAVE_TO_FOLDER:
      categorize();
      return 1;
    case KLVCMD_NEXT_DAY:
    case KLVCMD_PREVIOUS_DAY:
    case KLVCMD_NEXT_MONTH:
    case KLVCMD_PREVIOUS_MONTH:
      StepDateControl(this, static_cast<unsigned int>(id));
      return 1;
    case KLVCMD_SHOW_FIND_FOLDER:
      ShowFindItemFolder();
      return 1;
    case KLVCMD_SHOW_LINKS_NONE:
    case KLVCMD_SHOW_LINKS_EXISTING:
    case KLVCMD_SHOW_LINKS:
      showLinks();
      return 1;
    case KLVCMD_CTRL_V:
      // Categorizing by keyboard takes two steps. This one remembers the focus, moves it to the
      // folder button and posts a second command, which runs once this handler has returned.
      if (buttonBar && buttonBar->saveToFolder) {
        gCategorizeFocus = IWindow::focusWindowHandle();
        buttonBar->saveToFolder->setFocus();
        postEvent(IEvent::command, IEventData(KLVCMD_CTRL_V_DONE), IEventData(0));
      }
      return 1;
    case KLVCMD_CTRL_V_DONE:
      // Goes on only if the button still has the focus; if it moved elsewhere in the meantime,
      // nothing is categorized.
      if (buttonBar && buttonBar->saveToFolder && buttonBar->saveToFolder->hasFocus()) {
        // The old window is looked up by handle and may be gone or hidden by now; then the focus
        // stays on the button. It is restored before categorize, which opens a modal window.
        IWindow* back = gCategorizeFocus ? IWindow::windowWithHandle(gCategorizeFocus) : nullptr;
        if (back && back->isVisible()) back->setFocus();
        categorize();
      }
      return 1;
    default:
      return KLVRecBrowse::command(event);
  }
}
