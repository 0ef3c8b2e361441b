// Running function options: the one place where a function id becomes an
// action. Windows that other parts of the program build are reached through
// their entries (klvwindowentries.h) or their libraries, loaded by name.
#include <memory>
#include <string>
#include "klvcalwindow.h"
#include "controls.h"
#include "folder.h"
#include "function.h"
#include "iclipbrd.h"
#include "iexcept.h"
#include "iframe.h"
#include "klvcontacttext.h"
#include "klvcopyselected.h"
#include "klvctlvalue.h"
#include "klvbuiltinviews.h"
#include "klvdefs.h"
#include "klvfieldinfo.h"
#include "klvitemsearch.h"
#include "klvlauncher.h"
#include "klvbrowsehooks.h"
#include "klvlink.h"
#include "klvlinkswindow.h"
#include "klvmodem.h"
#include "klvmodule.h"
#include "klvprintcombo.h"
#include "klvprintreporticon.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "print.h"
#include "klvreccontainer.h"
#include "klvreminder.h"
#include "klvspecialfields.h"
#include "klvwindowentries.h"
#include "recedit.h"

// The one set of entries is created on the first call and shared from then on. The functions below
// test an entry for null before calling it and show the not-available message for most that are
// unset.
KLVItemWindowEntries& ItemWindowEntries() {
  static KLVItemWindowEntries entries;
  return entries;
}

namespace {

constexpr unsigned long kNotAvailable = 14060;   // "not part of this version"
constexpr unsigned long showLinksView = 18;
constexpr unsigned int subViewStyle = 0x400;
constexpr unsigned long kRequestFocus = 1901;
constexpr int loadFirstCommand = 67;
constexpr int startsWithCommand = 6;
constexpr unsigned int useBackgroundLoading = 16;

// A null control gives a null owner, so messages can be shown for functions started without a
// control.
IWindow* OwnerOf(KLVControl* control) {
  IWindow* window = control ? control->controlWindow() : nullptr;
  return window ? window->frameWindow() : nullptr;
}

// This cast is not checked at run time, so the definition stored for a type passed here has to be
// a KLVItemDef. A null definition stays null.
KLVItemDef* Def(long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(static_cast<unsigned long>(type), 0)); }

KLVModule* ModuleOf(KLVItemDef* def) { return def ? def->module : nullptr; }

void NotAvailable(KLVControl* control) { KLVMsg::userMsg(kNotAvailable, KLVStyle::notice, OwnerOf(control)); }

// A function that works on a calling view was started without one.
void NoView(int functionId) {
  IString text = IString("Unable to execute ") + IString(KLVFunctionOptions::getFunctionIdName(functionId, 1).std()) +
                 " Function. \nView does not exist.";
  KLVMsg::userMsg(text, KLVStyle::failure, nullptr);
}

// A null view, an unset finder and a control that isn't there all end in null, so callers have a
// single case to test.
KLVControl* Special(KLVRecView* view, int id) {
  auto find = ItemWindowEntries().findSpecialControl;
  return view && find ? find(view, id) : nullptr;
}

// The record number or position a list control has selected; 0 for none.
unsigned long SelectedValue(KLVControl* control) {
  // The value stays 0 for a null control, for a kind not listed here and for a container with no
  // selected row.
  unsigned long value = 0;
  if (auto* combo = dynamic_cast<KLVComboBox*>(control)) combo->getValue(value);
  else if (auto* list = dynamic_cast<KLVListBox*>(control)) list->getValue(value);
  else if (auto* cnr = dynamic_cast<KLVContainer*>(control)) {
    if (auto* obj = dynamic_cast<KLVCnrObj*>(cnr->getFirstSelected())) value = obj->recNum;
  }
  return value;
}

// The text stays empty for a null control or for one that is none of these three kinds.
KLVString ControlText(KLVControl* control) {
  KLVString text;
  if (auto* field = dynamic_cast<KLVEntryField*>(control)) field->getValue(text);
  else if (auto* combo = dynamic_cast<KLVComboBox*>(control)) combo->getValue(text);
  else if (auto* mle = dynamic_cast<KLVMultiLineEntryField*>(control)) mle->getValue(text);
  return text;
}

// Whether the window that opens may disable the calling view's window.
int DisableParent(int32_t option) { return (option & DONT_DISABLE_PARENT) ? 0 : 1; }
// Here the option must equal the flag and nothing else. With a second bit set beside it,
// DisableParent answers 0 but this answers 1, so the two can't be swapped.
int DisableParentExactly(int32_t option) { return option == DONT_DISABLE_PARENT ? 0 : 1; }

// Null means that the window opens without an extra handler. That happens when the option bit is
// off, when there is no view or when no maker is registered.
KLVBrowseHandler* SelectListHandler(KLVRecView* view, int32_t option) {
  auto make = ItemWindowEntries().selectListHandler;
  return (option & ADD_BROWSE_HANDLER) && view && make ? make(view) : nullptr;
}

// The calling view's record is read back from the display before a window
// shows it, and shown again afterwards.
struct ReadBack {
  // The display is read only when it differs from the record, so opening a window doesn't by
  // itself mark the record as changed.
  explicit ReadBack(KLVRecView* view) : browse(view ? view->browse : nullptr), rec(view ? view->curRec() : nullptr) {
    if (browse && rec && KLVRecPresenter::of(rec).hasRecChanged(rec, browse)) {
      KLVRecPresenter::of(rec).loadRecFromDisplay(rec, browse);
      rec->ramFlags |= RECFLAG_CHANGED;
    }
  }
  // Shows the record again even if nothing was read back, since the window opened in between may
  // have edited it. The object must be a named local that lives across that call.
  ~ReadBack() {
    if (browse && rec) KLVRecPresenter::of(rec).displayRec(rec, browse);
  }
  KLVRecBrowse* browse;
  KLVRec* rec;
};

// One call of a design or report library entry with a module of its own; the
// binding reports a library that is not there.
template <class Call>
void CallLibraryEntry(KLVControl* control, const char* library, const char* entryName, Call call) {
  // The module lives for this one call. The library has to stay loaded until the entry returns, so
  // unload comes last.
  KLVModule module(KLVGetProgram(), OwnerOf(control), library);
  KLVModule::Entry entry = nullptr;
  if (module.bind(entryName, entry) != RC_OK || !entry) return;
  call(entry, &module);
  module.unload();
}

// The record the launcher's program comes from, and the file it is given.
void LaunchFromView(KLVRecView* view, KLVControl* control) {
  // Both controls must be in the view, but only the data control needs a value of its own kind:
  // the program may stay empty.
  KLVControl* execute = Special(view, fileExecuteControlId);
  KLVControl* data = Special(view, fileDataControlId);
  if (!execute || !data) {
    KLVMsg::userMsg("This view has no file execute or file data control.  The file can not be launched.",
                    KLVStyle::failure, OwnerOf(control));
    return;
  }
  KLVString program;
  // With no program record selected, or one without the execute field, program stays empty and
  // LaunchFile still receives the file.
  if (unsigned long recNum = SelectedValue(execute)) {
    if (KLVItemDef* general = Def(GENERAL_ITEM_TYPE)) {
      std::unique_ptr<KLVItem> rec(general->getItem(recNum, nullptr, 0, 0));
      if (rec && rec->findSpecialFieldNum(fileExecuteFieldId)) program = rec->getSpecialField(fileExecuteFieldId);
    }
  }
  KLVString file = LauncherFilePath(ControlText(data));
  // The path is also left on the clipboard, whatever the launch does.
  IClipboard::setText(file);
  LaunchFile(program, file, OwnerOf(control), 1);
}

// Type and field come either from the options or, when both are 0, from what the user has chosen
// in the view. The list is then filled by a new search for the text in the matching control.
void RefreshList(const KLVFunctionOptions& o, KLVRecView* view) {
  long type = o.itemType.value;
  long field = o.additionalInfo.value;
  KLVControl* textControl;
  KLVControl* listControl;
  // Both must be 0 for the view's own lists to decide. If only one is set, the options are used as
  // they stand, including the 0.
  if (type == 0 && field == 0) {
    type = static_cast<long>(SelectedValue(Special(view, typeListControlId)));
    field = static_cast<long>(SelectedValue(Special(view, fieldNameControlId)));
    textControl = Special(view, searchValueControlId);
    listControl = Special(view, searchResultsControlId);
  } else {
    textControl = Special(view, searchConditionControlId);
    listControl = Special(view, contentsListControlId);
    // The contents list is preferred, and the other contents control is used only when the view
    // has no such list.
    if (!listControl) listControl = Special(view, contentsControlId);
  }
  auto* list = dynamic_cast<KLVRecContainer*>(listControl);
  if (!list) {
    KLVMsg::userMsg("This view has no list to refresh.", KLVStyle::failure, nullptr);
    return;
  }
  KLVString text = ControlText(textControl);
  // The type, the field and the text go both to the choice of index and to the field match, so the
  // two must be kept in step.
  auto* search = new KLVItemSearch(1, static_cast<unsigned long>(type), "", nullptr, 0);
  search->setBestIndex(static_cast<unsigned long>(type), static_cast<unsigned long>(field), text, text, nullptr);
  search->addFieldMatch(static_cast<unsigned long>(type), static_cast<unsigned long>(field), startsWithCommand, text, 0);
  KLVControlInfo* info = view->findControlDescriptor(listControl);
  // A background load takes the search as an argument, whereas a direct load expects it to be set
  // on the list beforehand.
  if (info && (info->options & useBackgroundLoading)) {
    list->backgroundLoadItems(loadFirstCommand, 0, 1, search);
  } else {
    list->setSearch(search);
    list->loadItems(loadFirstCommand, 0, 1);
  }
  list->refresh();
}

void ReloadLinkList(KLVRecView* view);

// Works in one of two ways. If additionalInfo names a control, the record of this view is linked
// to what is selected there. Otherwise the record of the parent view is linked to the row selected
// in this view's search results.
void LinkSelected(const KLVFunctionOptions& o, KLVRecView* view) {
  if (o.additionalInfo.value != 0) {
    // The first way runs only when additionalInfo2 names the link type control; any other value
    // ends it without a message.
    if (o.additionalInfo2.value != linkTypeControlId) return;
    KLVControl* control = Special(view, o.additionalInfo.value);
    if (!control) return;
    unsigned long recNum = SelectedValue(control);
    if (recNum == 0) {
      KLVMsg::userMsg("No business record is selected.  Select an existing business record before attempting to create a link.",
                      KLVStyle::failure, nullptr);
      return;
    }
    if (auto* item = dynamic_cast<KLVItem*>(view->curRec())) item->addLink(recNum, 1, "", 0);
    return;
  }
  unsigned long recNum = SelectedValue(Special(view, searchResultsControlId));
  if (recNum == 0) {
    KLVMsg::userMsg("No record is selected.  Select an existing record before attempting to create a link.",
                    KLVStyle::failure, nullptr);
    return;
  }
  KLVRecView* parent = view->parentView();
  // Without a parent view, or with a parent record that is not a KLVItem, no link is made.
  if (auto* item = dynamic_cast<KLVItem*>(parent ? parent->curRec() : nullptr)) {
    item->addLink(recNum, 1, "", 1);
    // The opener's list of links shows the new link at once.
    ReloadLinkList(parent);
  }
}

// A search that walks the records the item links to, of that type.
KLVItemSearch* LinkedRecordsSearch(KLVItem* item, long type) {
  // The caller owns the search that is returned; both users here hold it in a unique_ptr.
  auto* search = new KLVItemSearch(0, static_cast<unsigned long>(type), "", nullptr, 0);
  search->options |= SEARCH_USE_RECNUM_LIST;
  // A walk along an index would pass the list by and meet every record of the
  // type; with no links the list gives none, and a new record is made.
  search->indexNum = 0;
  for (int i = 1; i <= item->linkList.numItems; ++i) {
    auto* link = dynamic_cast<KLVLinkSubItem*>(item->linkList.item(i));
    // Deleted links are still in the list with a flag set, so they have to be passed over here.
    if (!link || (link->flags & RECFLAG_DELETED)) continue;
    int32_t number = link->linkedRecNum.value;
    search->recNumList.addItem(&number);
  }
  return search;
}

// The view's first select list loads again when it is the list of links.
void ReloadLinkList(KLVRecView* view) {
  KLVControl* links = Special(view, linkListControlId);
  auto reload = BrowseHooks().reloadLinkList;
  if (!links || !reload) return;
  for (int i = 1; i <= view->numControls(); ++i) {
    KLVControlInfo* info = view->descriptor(i);
    // The first select list settles the matter, whether or not it is the list of links; later ones
    // are not looked at.
    if (info && info->controlType == CONTROL_TYPE_ITEM_SELECTLIST) {
      if (info->control == links) reload(links);
      return;
    }
  }
}

// Opens a window for records of the wanted type with an ALinkBrowseHandler tied to the current
// item. Depending on the options it walks the records already linked or goes straight to a new
// one.
void AddLinkToNewRecord(const KLVFunctionOptions& o, KLVRecView* view, KLVControl* control) {
  const KLVItemWindowEntries& w = ItemWindowEntries();
  auto* item = dynamic_cast<KLVItem*>(view->curRec());
  if (!item) return;
  long type = o.additionalInfo.value;
  // A type list in the view overrides the type in the options, even when nothing is selected in it
  // and the type becomes 0.
  if (KLVControl* typeList = Special(view, typeListControlId)) type = static_cast<long>(SelectedValue(typeList));
  KLVItemDef* def = Def(type);
  if (!def || !w.browseItems || !w.viewItem) return NotAvailable(control);
  if (o.functionOption.value & ALLOW_BROWSING) {
    // The search is owned here and lent to both the handler and browseItems. It is destroyed at
    // the end of this block.
    std::unique_ptr<KLVItemSearch> search(LinkedRecordsSearch(item, type));
    auto* handler = new ALinkBrowseHandler(nullptr, item, search.get());
    // A command of 0 in the options means none was chosen, and firstOrNewItem takes its place.
    w.browseItems(ModuleOf(def), def, nullptr, o.command.value ? o.command.value : firstOrNewItem, handler,
                  search.get(), 0, nullptr, 1);
  } else {
    w.viewItem(ModuleOf(def), def, 0, new ALinkBrowseHandler(nullptr, item, nullptr), nullptr, 0, view, 1, 1);
  }
  // Reloaded after the window call, so that a link made during it can appear in the view.
  ReloadLinkList(view);
}

// Needs a selected row that stands for a real link of the current item. The two messages tell a
// missing selection from a selected heading.
void ShowLinkDetails(KLVRecView* view) {
  auto* links = dynamic_cast<KLVContainer*>(Special(view, linkListControlId));
  if (!links) return;
  IWindow* owner = view->viewWindow;
  auto* selected = dynamic_cast<KLVCnrObj*>(links->getFirstSelected());
  if (!selected) {
    KLVMsg::userMsg("No link is highlighted.  You must select an existing link.", KLVStyle::failure, owner);
    return;
  }
  auto* item = dynamic_cast<KLVItem*>(view->curRec());
  // A row counts as a link only if it has a record number and the item's link list knows that
  // number.
  if (selected->recNum == 0 || !item || !item->linkList.findLink(selected->recNum)) {
    KLVMsg::userMsg("No link is highlighted.  You must select an existing link (not a heading).", KLVStyle::failure,
                    owner);
    return;
  }
  DoEntryWindow(0, new ALinkDetailsWindow(LINK_DETAILS_WINDOW_ID, owner, view, selected->recNum));
}

// The number of linked records of the wanted type decides what opens. Two or more lead to the
// sub-view named in the options; with none or one, the records themselves are browsed and a new
// one can be made.
void ShowEventDetails(const KLVFunctionOptions& o, KLVRecView* view, KLVControl* control) {
  const KLVItemWindowEntries& w = ItemWindowEntries();
  auto* item = dynamic_cast<KLVItem*>(view->curRec());
  if (!item) return;
  const long type = o.additionalInfo.value;
  int count = 0;
  // Counting stops at two, because more would not change the choice and each step loads a record.
  for (int i = 1; i <= item->linkList.numItems && count < 2; ++i) {
    auto* link = dynamic_cast<KLVLinkSubItem*>(item->linkList.item(i));
    if (!link || (link->flags & RECFLAG_DELETED)) continue;
    KLVItemDef* general = Def(GENERAL_ITEM_TYPE);
    // A link gives just a record number, so the record is loaded through the general definition
    // and its type read afterwards. It is freed again on each turn.
    std::unique_ptr<KLVItem> linked(general ? general->getItem(static_cast<unsigned long>(link->linkedRecNum.value),
                                                               nullptr, 0, 0)
                                            : nullptr);
    if (linked && linked->recType() == static_cast<unsigned long>(type)) ++count;
  }
  if (count >= 2) {
    if (o.viewNum.value == 0) return;
    if (!w.viewRecord) return NotAvailable(control);
    // Created only after the checks, so a missing entry leaves the record and the display
    // untouched. It lives until the return, past the call to viewRecord.
    ReadBack back(view);
    KLVRec* rec = view->curRec();
    KLVRecView* subView = KLVRecView::getItemView(static_cast<unsigned long>(o.viewNum.value), rec->recDef);
    if (subView) w.viewRecord(view->module, rec, nullptr, subView, subViewStyle, view, DisableParentExactly(o.functionOption.value), 1);
    return;
  }
  // From here there are fewer than two linked records, and the definition of the wanted type is
  // needed.
  KLVItemDef* def = Def(type);
  if (!def || !w.browseItems) return NotAvailable(control);
  ReadBack back(view);
  // Declared after the read-back object, so it is destroyed first; the record is shown again last.
  std::unique_ptr<KLVItemSearch> search(LinkedRecordsSearch(item, type));
  w.browseItems(ModuleOf(def), def, nullptr, o.command.value ? o.command.value : firstOrNewItem,
                new ALinkBrowseHandler(nullptr, item, search.get()), search.get(), KLVBROWSE_CLOSE_ON_SAVE, view, 1);
}

// The job properties of the printer queue chosen in the view's output-device
// list, on the program's printer; nothing without such a list.
void SetJobProperties(KLVRecView* view) {
  KLVControl* device = Special(view, outputDeviceControlId);
  IWindow* list = device ? device->controlWindow() : nullptr;
  if (!list) return;
  KLVProgram* program = KLVGetProgram();
  KLVPrinter* printer = program ? program->getDefaultPrinter() : nullptr;
  if (!printer) {
    // The combo box's own printer is used only when the program has no default printer. If neither
    // exists, nothing is opened.
    auto* box = dynamic_cast<KLVPrinterComboBox*>(device);
    printer = box ? box->printer : nullptr;
  }
  if (printer) printer->changeJobProperties(list->handle());
}

// The functions listed here use the calling view without testing it for null. executeFunction
// stops them beforehand, so a new function that relies on the view must be added to this list.
int NeedsView(int id) {
  switch (id) {
    case showSubViewFunction: case addSubRecFunction: case setJobPropertiesFunction: case autoDialerFunction:
    case fileLauncherFunction: case refreshListFunction: case addLinkToNewRecFunction:
    case addLinkToExistingRecFunction: case browseLinksInMaintModeFunction: case showLinksFunction:
    case linkSelectedFunction: case showLinkDetailsFunction: case copySelectedRecordFunction:
    case setAdvancedSearchFunction: case copyAddressToClipboardFunction: case showEventDetailsFunction:
      return 1;
    default:
      return 0;
  }
}

}  // namespace

namespace {

// What running one function takes: its options, where it was chosen (the view,
// the control, the folder icon and its container) and what each entry looks up alike.
struct FunctionCall {
  // A reference to the options being run, so a FunctionCall is meant only for the length of one
  // dispatch.
  KLVFunctionOptions& o;
  int id;
  int32_t option;
  KLVRecView* view;
  KLVControl* control;
  AFolderIcon* icon;
  AFolderContainer* container;
  KLVItemDef* def;   // of the options' item type
  const KLVItemWindowEntries& w;
};

// An icon opens itself and takes precedence over the rest. Without one, a type must be named and
// its definition and entry must exist before the record is opened.
void RunViewItem(const FunctionCall& c) {
  if (c.icon) {
    if (c.o.itemType.value == static_cast<int32_t>(FOLDER_ITEM_TYPE))
      c.icon->showFolder(c.container, 0, nullptr);
    else
      c.icon->showItem(c.container);
  } else if (c.o.itemType.value == 0) {
    // The general definition holds no record a user could edit here.
    KLVMsg::userMsg("This button names no item type.  Choose the item type to view in its function options.",
                    KLVStyle::notice, OwnerOf(c.control));
  } else if (!c.w.viewItem || !c.def) {
    NotAvailable(c.control);
  } else {
    // The flag NO_AUTO_RETURN_WHEN_SAVE turns the last argument from 1 to 0.
    c.w.viewItem(ModuleOf(c.def), c.def, static_cast<unsigned long>(c.o.itemNum.value), SelectListHandler(c.view, c.option),
                 nullptr, 0, c.view, DisableParent(c.option), (c.option & NO_AUTO_RETURN_WHEN_SAVE) ? 0 : 1);
  }
}

// For item type 0 no search is made and null is passed on. Otherwise the search is owned here and
// freed after browseItems returns.
void RunBrowseItems(const FunctionCall& c) {
  if (!c.w.browseItems || !c.def) return NotAvailable(c.control);
  std::unique_ptr<KLVItemSearch> search(
      c.o.itemType.value ? new KLVItemSearch(0, static_cast<unsigned long>(c.o.itemType.value), "", nullptr, 0) : nullptr);
  c.w.browseItems(ModuleOf(c.def), c.def, nullptr, c.o.command.value, SelectListHandler(c.view, c.option), search.get(), 0,
                  c.view, DisableParent(c.option));
}

// The command is posted to the main window and handled there later; without a main window it is
// dropped.
void RunInternalCommand(const FunctionCall& c) {
  KLVProgram* program = KLVGetProgram();
  if (IWindow* mainWindow = program ? program->getMainWindow() : nullptr)
    mainWindow->postEvent(IEvent::command, static_cast<unsigned long>(c.o.command.value), 0);
}

// Shows the calling view's current record through another view of the same record definition, so
// both windows work on one record object.
void RunShowSubView(const FunctionCall& c) {
  if (c.o.viewNum.value == 0 || !c.view->curRec()) return;
  if (!c.w.viewRecord) return NotAvailable(c.control);
  // Must come before viewRecord, so the sub-view starts with what the user has typed. When the
  // function ends, the calling view is displayed again.
  ReadBack back(c.view);
  KLVRec* rec = c.view->curRec();
  KLVRecView* subView = KLVRecView::getItemView(static_cast<unsigned long>(c.o.viewNum.value), rec->recDef);
  if (subView)
    c.w.viewRecord(c.view->module, rec, nullptr, subView, subViewStyle, c.view, DisableParentExactly(c.option), 1);
}

// Opens the sub-records of one array field for adding. The field's number comes from
// additionalInfo, and 0 or a missing record ends the function quietly.
void RunAddSubRec(const FunctionCall& c) {
  KLVRec* rec = c.view->curRec();
  unsigned long field = static_cast<unsigned long>(c.o.additionalInfo.value);
  int fieldType = 0;
  void* value = rec && field ? KLVControlValue::fieldValue(rec, field, fieldType) : nullptr;
  // The cast to KLVRecArray below rests on this check of the field type.
  if (!value || fieldType != FIELD_TYPE_ARRAY) return;
  if (!c.w.browseSubItems) return NotAvailable(c.control);
  c.w.browseSubItems(c.view->module, static_cast<KLVRecArray*>(value), newItem, nullptr, nullptr, 0, c.view,
                     DisableParentExactly(c.option));
}

// Serves both find functions, told apart by the id. An icon does the search itself with the same
// distinction.
void RunFindItem(const FunctionCall& c) {
  const int fromTemplate = c.id == findItemFromTemplateFunction;
  if (c.icon) {
    c.icon->findItem(c.container, fromTemplate);
  } else if (!c.w.findItem || !c.def) {
    NotAvailable(c.control);
  } else if (fromTemplate) {
    // Only the template search passes the options on, and it names the calling view only when the
    // lowest option bit is set. The plain search passes null for the view.
    c.w.findItem(ModuleOf(c.def), c.def, static_cast<unsigned long>(c.o.itemNum.value), nullptr, nullptr,
                 static_cast<unsigned int>(c.option), 1, (c.option & 1) ? c.view : nullptr, 0, 0);
  } else {
    c.w.findItem(ModuleOf(c.def), c.def, static_cast<unsigned long>(c.o.itemNum.value), nullptr, nullptr, 0, 0, nullptr, 1,
                 0);
  }
}

void RunSetAdvancedSearch(const FunctionCall& c) {
  if (!c.w.setAdvancedSearch) return NotAvailable(c.control);
  c.w.setAdvancedSearch(c.view, c.control);
}

void RunShowDialog(const FunctionCall& c) {
  if (!c.w.showView) return NotAvailable(c.control);
  c.w.showView(ModuleOf(Def(GENERAL_ITEM_TYPE)), static_cast<unsigned long>(c.o.itemType.value), 0, c.view,
               DisableParentExactly(c.option));
}

// The entry arrives as an untyped function pointer, so the compiler can't compare the type given
// here with the library's. Both must agree in parameters and result; the same holds for the three
// design and report functions below.
void RunBrowseViews(const FunctionCall& c) {
  CallLibraryEntry(c.control, "KLVOOD01", "BrowseViews__FP9KLVModuleP10KLVItemDef7ItemCmd",
                   [&](KLVModule::Entry e, KLVModule* m) {
                     KLVModule::as<int (*)(KLVModule*, KLVItemDef*, int)>(e)(m, Def(VIEW_ITEM_TYPE), c.o.command.value);
                   });
}

void RunDesignView(const FunctionCall& c) {
  CallLibraryEntry(c.control, "KLVOOD01", "DesignView__FP9KLVModuleP10KLVItemDefUl",
                   [&](KLVModule::Entry e, KLVModule* m) {
                     KLVModule::as<int (*)(KLVModule*, KLVItemDef*, unsigned long)>(e)(
                         m, Def(VIEW_ITEM_TYPE), static_cast<unsigned long>(c.o.viewNum.value));
                   });
}

// The entry is tested here, but the call goes through PrintReportAsSet, which is also told whether
// an icon started it.
void RunPrintReport(const FunctionCall& c) {
  if (!c.w.printReport) return NotAvailable(c.control);
  PrintReportAsSet(OwnerOf(c.control), c.view, static_cast<unsigned long>(c.o.itemNum.value), c.option,
                   static_cast<unsigned long>(c.o.itemType.value), c.icon != nullptr);
}

void RunDesignReports(const FunctionCall& c) {
  CallLibraryEntry(c.control, "KLVOOT01", "DesignReports__FP9KLVModule7ItemCmd", [&](KLVModule::Entry e, KLVModule* m) {
    KLVModule::as<int (*)(KLVModule*, int)>(e)(m, c.o.command.value);
  });
}

void RunDesignReport(const FunctionCall& c) {
  CallLibraryEntry(c.control, "KLVOOT01", "DesignReport__FP9KLVModuleUl", [&](KLVModule::Entry e, KLVModule* m) {
    KLVModule::as<int (*)(KLVModule*, unsigned long)>(e)(m, static_cast<unsigned long>(c.o.itemNum.value));
  });
}

// The record to print is named by the icon's own options if there is an icon, otherwise by the
// options being run. The remaining settings come from the options being run in both cases.
void RunShowPrintWindow(const FunctionCall& c) {
  const KLVFunctionOptions& names = c.icon ? c.icon->functionOptions : c.o;
  KLVItemDef* printDef = Def(names.itemType.value);
  if (pmassert(printDef != nullptr)) return;
  if (!c.w.showPrintWindow) return NotAvailable(c.control);
  // Loaded for this call and freed when the print window call returns; a record that can't be
  // loaded ends the function.
  std::unique_ptr<KLVItem> rec(printDef->getItem(static_cast<unsigned long>(names.itemNum.value), nullptr, 0, 0));
  if (!rec) return;
  c.w.showPrintWindow(ModuleOf(printDef), rec.get(), nullptr, nullptr, 0,
                      static_cast<unsigned long>(c.o.additionalInfo.value),
                      static_cast<unsigned long>(c.o.additionalInfo2.value), static_cast<unsigned int>(c.option), c.view,
                      1);
}

// The dialing prefix is put straight before the number, so a prefix of 9 and a number of 555 dial
// 9555. Without a program the prefix is empty.
void RunAutoDialer(const FunctionCall& c) {
  KLVProgram* program = KLVGetProgram();
  KLVString number =
      KLVString(program ? program->getModemPrefix() : KLVString()) + ControlText(Special(c.view, phoneDialControlId));
  KLVModem modem;
  // The text behind getModemPort stays valid until this whole expression ends, and so for the
  // length of the dialing call. Taking the pointer on a line of its own could leave it dangling.
  if (modem.dial(number.c_str(), program ? program->getModemPort().c_str() : nullptr) != RC_OK)
    KLVMsg::userMsg("Unable to dial. Check your modem settings and/or the phone number dialed.", KLVStyle::failure,
                    nullptr);
}

// The links window opens first and the find folder after it. The focus request is posted, so it is
// handled once the events already waiting have been.
void RunAddLinkToExistingRec(const FunctionCall& c) {
  if (!c.w.showLinksWindow) return NotAvailable(c.control);
  c.w.showLinksWindow(c.view);
  if (AFolderWindow* find = ShowFindItemFolder()) find->postEvent(IEvent::command, kRequestFocus, 0);
}

// The links are kept as an array of sub-records, so the general sub-item window can browse them
// directly.
void RunBrowseLinksInMaintMode(const FunctionCall& c) {
  auto* item = dynamic_cast<KLVItem*>(c.view->curRec());
  if (!item) return;
  if (!c.w.browseSubItems) return NotAvailable(c.control);
  c.w.browseSubItems(c.view->module, &item->linkList, firstItem, nullptr, nullptr, 0, c.view, 1);
}

// Works like the sub-view function but with a fixed view number, and it asks for the calling
// window to be disabled whatever the options say.
void RunShowLinks(const FunctionCall& c) {
  KLVRec* rec = c.view->curRec();
  if (!rec) return;
  if (!c.w.viewRecord) return NotAvailable(c.control);
  ReadBack back(c.view);
  KLVRecView* links = KLVRecView::getItemView(showLinksView, rec->recDef);
  if (links) c.w.viewRecord(c.view->module, rec, nullptr, links, subViewStyle, c.view, 1, 1);
}

void RunShowReportsFolder(const FunctionCall&) {
  auto* mainWindow = dynamic_cast<AFolderWindow*>(KLVGetProgram() ? KLVGetProgram()->getMainWindow() : nullptr);
  if (AFolderIcon* reports = FindFolderIconGivenItemNum(mainWindow, reportsFolderNum))
    reports->showFolder(mainWindow->container, 0, nullptr);
}

// Browsing and designing share the design view set up here. The browse entry is required for both,
// the view entry only for designing one definition.
void RunDesignDefinitions(const FunctionCall& c) {
  KLVItemDef* master = Def(ITEMDEF_ITEM_TYPE);
  if (!master || !c.w.browseItems || (c.id == designDefinitionFunction && !c.w.viewItem)) return NotAvailable(c.control);
  KLVRecView* designView = SetDesignItemView(ModuleOf(master), master);
  if (c.id == browseDefinitionsInDesignModeFunction)
    c.w.browseItems(ModuleOf(master), master, designView, lastOrNewItem, nullptr, nullptr, 0, nullptr, 1);
  else
    c.w.viewItem(ModuleOf(master), master, static_cast<unsigned long>(c.o.itemNum.value), nullptr, designView, 0,
                 nullptr, 1, 1);
}

void RunShowCalendar(const FunctionCall& c) {
  // One calendar window: an open one comes forward.
  if (IWindow* open = GetWindowIfOpen(&c.o, "")) {
    // Only a frame can be activated, but the focus is set on whatever window was found.
    if (auto* frame = dynamic_cast<IFrameWindow*>(open)) frame->activate();
    open->setFocus();
  } else {
    ShowCalendar(ModuleOf(Def(GENERAL_ITEM_TYPE)), 0, c.view, 0);
  }
}

// Each function id and what runs it (the dispatch answers 0 after each).
struct FunctionEntry {
  int id;
  // A plain function pointer, so a lambda in the table must not capture anything; what it needs
  // comes in through the FunctionCall.
  void (*run)(const FunctionCall& c);
};

// Each id appears once, so the order of the rows has no effect. A new function needs a row here,
// and one in NeedsView as well if it uses the view untested.
const FunctionEntry kFunctionEntries[] = {
    {viewItemFunction, RunViewItem},
    {browseItemsFunction, RunBrowseItems},
    {internalCommandFunction, RunInternalCommand},
    {showSubViewFunction, RunShowSubView},
    {addSubRecFunction, RunAddSubRec},
    {findItemFunction, RunFindItem},
    {findItemFromTemplateFunction, RunFindItem},
    {setAdvancedSearchFunction, RunSetAdvancedSearch},
    {showDialogFunction, RunShowDialog},
    {browseViewsFunction, RunBrowseViews},
    {designViewFunction, RunDesignView},
    {printReportFunction, RunPrintReport},
    {designReportsFunction, RunDesignReports},
    {designReportFunction, RunDesignReport},
    {showPrintWindowFunction, RunShowPrintWindow},
    {autoDialerFunction, RunAutoDialer},
    {fileLauncherFunction, [](const FunctionCall& c) { LaunchFromView(c.view, c.control); }},
    {refreshListFunction, [](const FunctionCall& c) { RefreshList(c.o, c.view); }},
    {addLinkToExistingRecFunction, RunAddLinkToExistingRec},
    {browseLinksInMaintModeFunction, RunBrowseLinksInMaintMode},
    {showLinksFunction, RunShowLinks},
    {showNewItemFolderFunction, [](const FunctionCall&) { ShowNewItemFolder(); }},
    {showFindFolderFunction, [](const FunctionCall&) { ShowFindItemFolder(); }},
    {showReportsFolderFunction, RunShowReportsFolder},
    {linkSelectedFunction, [](const FunctionCall& c) { LinkSelected(c.o, c.view); }},
    {browseDefinitionsInDesignModeFunction, RunDesignDefinitions},
    {designDefinitionFunction, RunDesignDefinitions},
    {copyAddressToClipboardFunction, [](const FunctionCall& c) { IClipboard::setText(MakeAddressText(c.view)); }},
    {showCalendarFunction, RunShowCalendar},
    {showRemindersFunction,
     [](const FunctionCall& c) { ShowReminders((c.option & 1) ? 1 : 0, (c.option & 2) ? 1 : 0, 0); }},
    {stopShowingRemindersFunction, [](const FunctionCall&) { KLVReminderThread::startReminding(0, 0); }},
    {addLinkToNewRecFunction, [](const FunctionCall& c) { AddLinkToNewRecord(c.o, c.view, c.control); }},
    {showLinkDetailsFunction, [](const FunctionCall& c) { ShowLinkDetails(c.view); }},
    {showEventDetailsFunction, [](const FunctionCall& c) { ShowEventDetails(c.o, c.view, c.control); }},
    {setJobPropertiesFunction, [](const FunctionCall& c) { SetJobProperties(c.view); }},
    {copySelectedRecordFunction, [](const FunctionCall& c) { CopySelectedRecord(c.o, c.view); }},
};

// Null tells executeFunction that the id has no row, and it then reports an unknown function.
const FunctionEntry* FindFunctionEntry(int id) {
  for (const FunctionEntry& entry : kFunctionEntries)
    if (entry.id == id) return &entry;
  return nullptr;
}

}  // namespace

// Checks that a view is there if the function needs one, looks up the id in the table and runs its
// entry. The result is 0 on every path, so a caller can't tell success from failure by it.
int KLVFunctionOptions::executeFunction(KLVRecView* view, KLVControl* control, AFolderIcon* icon) {
  const int id = functionId.value;
  // Only exceptions of the class library end in the message below; others pass through to the
  // caller.
  try {
    if (NeedsView(id) && !view) {
      NoView(id);
      return 0;
    }
    // Looked up for every function, though several have no use for it. The entries that need it
    // test it for null themselves.
    KLVItemDef* def = Def(itemType.value);
    if (const FunctionEntry* entry = FindFunctionEntry(id)) {
      // The container is filled only when the control is a folder container and is null otherwise.
      // The FunctionCall is a temporary that lasts until the entry returns.
      entry->run({*this, id, functionOption.value, view, control, icon, dynamic_cast<AFolderContainer*>(control), def,
                  ItemWindowEntries()});
      return 0;
    }
    KLVMsg::userMsg("Unknown function", KLVStyle::failure, OwnerOf(control));
  } catch (const IException&) {
    KLVMsg::userMsg("A program exception occurred.  This function will be canceled.", KLVStyle::failure, nullptr);
  }
  return 0;
}
