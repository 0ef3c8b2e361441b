// The four search controls and their common search.
#include "klvsearchcontrols.h"
#include "browse.h"
#include "klvfieldmatch.h"
#include "klvsubitemlist.h"

namespace {
enum : int { loadingInfoControl = 42, advancedSearchControl = 43 };

unsigned long SelectedHandle(IComboBox& combo) {
  // No selection gives 0, as does a line with handle 0; MakeSearchFromFindView adds no condition
  // for either.
  unsigned long i = combo.selection();
  return i == IBaseListControl::notFound ? 0 : combo.itemHandle(i);
}

// Search option 2 asks the special-field handler to watch the control.
int NotifyFor(int optionWord) { return optionWord == 2 ? 1 : 0; }

constexpr IWindow::Style kTab = IWindow::tabStop;
}  // namespace

KLVContentsListEntries& ContentsListEntries() {
  // Made at the first call, so it is there whatever the order in which source files initialise.
  // Its entries may be unset, which is why performSearch tests each one before calling it.
  static KLVContentsListEntries entries;
  return entries;
}

void KLVSearchCriterion::setCriterion(unsigned long recType, unsigned int field, int command) {
  searchType = static_cast<uint32_t>(recType);
  searchField = field;
  // Command 0 picks the control's own default: SEARCH_STARTS_WITH for a search field, SEARCH_EQUAL
  // for the other three.
  searchCommand = command == 0 ? defaultCommand_ : command;
}

// Builds no search itself: it drops the advanced search, finds the contents list and has it
// refreshed. The result is 0 whether or not anything was refreshed.
int KLVSearchCriterion::performSearch(IWindow* control) {
  auto* view = dynamic_cast<AGeneralItemView*>(KLVViewOfWindow(control));
  if (!view) return 0;
  // MakeSearchFromFindView prefers an advanced search to the controls, so while one remains the
  // value just entered would not count.
  if (view->advancedSearch) {
    delete view->advancedSearch;
    view->advancedSearch = nullptr;
    KLVControl* button = view->findSpecialControl(advancedSearchControl);
    if (IWindow* window = button ? button->controlWindow() : nullptr) {
      std::string text = window->text().std();
      // One plus sign at the end of the button's text goes with the advanced search: "Advanced+"
      // becomes "Advanced".
      if (!text.empty() && text.back() == '+') {
        text.pop_back();
        window->setText(IString(text));
      }
    }
  }
  const KLVContentsListEntries& lists = ContentsListEntries();
  // Looked up once and kept; setLoadingInfo runs with that first lookup only. A view without a
  // contents list is asked again at each search.
  if (!contentsList) {
    contentsList = view->findSpecialControl(contentsListControlId);
    if (!contentsList) return 0;
    if (lists.setLoadingInfo) lists.setLoadingInfo(contentsList, view->findSpecialControl(loadingInfoControl));
  }
  IWindow* listWindow = contentsList->controlWindow();
  if (listWindow && listWindow->isVisible() && lists.refreshFromSearch) lists.refreshFromSearch(contentsList, 0);
  return 0;
}

// ---- Search field ----

KLVSearchField::KLVSearchField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                               const IEntryField::Style& style, unsigned long labelId, unsigned int fieldType,
                               int notify, int limit, unsigned int option, unsigned long extra1Value,
                               unsigned long extra2Value, KLVString headingText)
    : KLVEntryFieldWithHeading(id, parent, owner, rect, style, labelId, fieldType, notify, limit,
                               headingText.length() > 0),
      KLVSearchCriterion(SEARCH_STARTS_WITH),
      extra1(extra1Value),
      extra2(extra2Value) {
  searchOption = static_cast<int32_t>(option);
  setFont(*KLVSystemInfo::defaultFont());
  if (headingText.length() > 0) setHeading(headingText);
  // Option 1 searches at each edit; with other options the field waits for Enter.
  if (searchOption == 1) IEditHandler::handleEventsFor(this);
}

void KLVSearchField::setSearchInfo(unsigned long recType, unsigned int field, int command, unsigned long secondRecType,
                                   unsigned int secondField) {
  setCriterion(recType, field, command);
  // A second type of 0 means the field searches one type only, which is how MakeSearchFromFindView
  // tests it.
  secondItemType = static_cast<uint32_t>(secondRecType);
  secondFieldNum = secondField;
}

bool KLVSearchField::edit(IControlEvent&) {
  performSearch();
  return true;
}

// Enter in a search field runs the search, rather than the window's default
// button.
bool KLVSearchField::virtualKeyPress(IKeyboardEvent& event) {
  const bool enter = event.virtualKey() == IKeyboardEvent::newLine || event.virtualKey() == IKeyboardEvent::enter;
  // Enter with Ctrl, Alt or Shift is left to the base class.
  if (!enter || event.isCtrlDown() || event.isAltDown() || event.isShiftDown())
    return KLVEntryFieldWithHeading::virtualKeyPress(event);
  performSearch();
  return true;
}

// ---- Search combo box ----

KLVSearchComboBox::KLVSearchComboBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                     const IComboBox::Style& style, unsigned long labelId, unsigned int kind, int tag,
                                     int limit, int typeAhead, unsigned int option)
    : KLVComboBox(id, parent, owner, rect, style, labelId, kind, tag, limit, typeAhead, 0),
      KLVSearchCriterion(SEARCH_EQUAL) {
  searchOption = static_cast<int32_t>(option);
  if (searchOption == 1) ISelectHandler::handleEventsFor(this);
}

unsigned long KLVSearchComboBox::searchValue() { return SelectedHandle(*this); }

bool KLVSearchComboBox::selected(IControlEvent& event) {
  if (event.controlWindow() == this && searchOption == 1) performSearch();
  return false;
}

// ---- Search item combo box ----

KLVSearchItemComboBox::KLVSearchItemComboBox(KLVModule* module, unsigned long id, unsigned long buttonId,
                                             unsigned long type, IWindow* parent, IWindow* owner,
                                             const IRectangle& rect, const IComboBox::Style& style,
                                             unsigned long labelId, unsigned int kind, int tag, int limit,
                                             unsigned int option)
    : KLVItemComboBox(module, id, buttonId, type, parent, owner, rect, style, labelId, kind, tag, limit, 0),
      KLVSearchCriterion(SEARCH_EQUAL) {
  searchOption = static_cast<int32_t>(option);
  if (searchOption == 1) ISelectHandler::handleEventsFor(this);
}

unsigned long KLVSearchItemComboBox::searchValue() { return SelectedHandle(*this); }

bool KLVSearchItemComboBox::selected(IControlEvent& event) {
  // Filling the list selects a line as well; searchSuspended keeps that from starting a search.
  if (event.controlWindow() == this && searchOption == 1 && !searchSuspended) performSearch();
  return false;
}

// ---- Search check box ----

KLVSearchCheckBox::KLVSearchCheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                     const ICheckBox::Style& style, int notify, int bitMask, int optionWord,
                                     unsigned int option)
    : KLVCheckBox(id, parent, owner, rect, style, notify, bitMask, optionWord), KLVSearchCriterion(SEARCH_EQUAL) {
  searchOption = static_cast<int32_t>(option);
  // Options 1 and 3 both search at each click; 3 differs in MakeSearchFromFindView, where an
  // unticked box then adds no condition.
  if (searchOption == 1 || searchOption == 3) ISelectHandler::handleEventsFor(this);
}

int32_t KLVSearchCheckBox::searchValue() {
  const int32_t on = bitMask != 0 ? bitMask : 1;
  const bool checked = isSelected();
  // With a mask of 4, ticked gives 4, ticked and negated gives 0, unticked and negated gives 4.
  // Without a mask, 1 takes the place of the 4.
  return checked != (isNegated() != 0) ? on : 0;
}

bool KLVSearchCheckBox::selected(IControlEvent& event) {
  if (event.controlWindow() == this && (searchOption == 1 || searchOption == 3)) performSearch();
  return false;
}

// ---- The view builder's part ----

KLVControl* MakeSearchControl(AGeneralItemView* view, AControlDefSubItem* def, unsigned long id,
                              const IRectangle& rect, KLVViewWindow* window) {
  // What a field of the definition means depends on the control type: additionalInfo1 is the field
  // type for a search field, the item type of the list for an item combo box and the bit mask for
  // a check box.
  const int optionWord = def->options.value;
  const KLVFunctionOptions& fo = def->functionOptions;
  const auto type = static_cast<unsigned long>(static_cast<uint32_t>(fo.itemType.value));
  const auto field = static_cast<unsigned int>(fo.additionalInfo.value);
  switch (def->controlType.value) {
    case CONTROL_TYPE_SEARCH_FIELD: {
      auto* c = new KLVSearchField(id, window, window, rect, IEntryField::defaultStyle() | kTab, 0,
                                   static_cast<unsigned int>(def->additionalInfo1.value), NotifyFor(optionWord), 255,
                                   static_cast<unsigned int>(optionWord), 0,
                                   static_cast<unsigned long>(def->additionalInfo2.value), def->defaultValue);
      // For a search field, itemNum and additionalInfo2 of the function options carry the second
      // type and its field.
      c->setSearchInfo(type, field, fo.command.value, static_cast<unsigned long>(static_cast<uint32_t>(fo.itemNum.value)),
                       static_cast<unsigned int>(fo.additionalInfo2.value));
      return c;
    }
    case CONTROL_TYPE_SEARCH_COMBOBOX: {
      auto* c = new KLVSearchComboBox(id, window, window, rect, IComboBox::defaultStyle() | kTab, 0,
                                      KLVLIST_KIND_COMBO_HANDLE, NotifyFor(optionWord), 0, 0,
                                      static_cast<unsigned int>(optionWord));
      c->emptyAllowed = 0;
      def->loadValuesIntoComboBox(c, 0);
      c->setSearchInfo(type, field, fo.command.value);
      return c;
    }
    case CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX: {
      // The list shows items of the type in additionalInfo1, while the search condition is put on
      // the type and field of the function options. Button id 0 leaves out the "Add New" button.
      auto* c = new KLVSearchItemComboBox(view->module, id, 0,
                                          static_cast<unsigned long>(static_cast<uint32_t>(def->additionalInfo1.value)),
                                          window, window, rect, IComboBox::defaultStyle() | kTab, 0,
                                          KLVLIST_KIND_COMBO_HANDLE, NotifyFor(optionWord), 0,
                                          static_cast<unsigned int>(optionWord));
      // loadItemList is asked to select the first line, which with option 1 would start a search
      // before the criterion is set. loadInBackground stays 0 here, so the load is over when the
      // flag is cleared.
      c->searchSuspended = optionWord == 1;
      // Option 4 leaves out the any-item line, so the first item itself is selected.
      c->loadItemList(optionWord != 4, 1);
      c->searchSuspended = 0;
      c->setSearchInfo(type, field, fo.command.value);
      return c;
    }
    case CONTROL_TYPE_SEARCH_CHECKBOX: {
      // For a check box the search option comes from additionalInfo2; the options word goes to the
      // base class instead. Values 1 to 3 also turn on its notify argument.
      const int kind = def->additionalInfo2.value;
      auto* c = new KLVSearchCheckBox(id, window, window, rect, ICheckBox::defaultStyle() | kTab,
                                      kind >= 1 && kind <= 3, def->additionalInfo1.value, optionWord,
                                      static_cast<unsigned int>(kind));
      c->setText(IString(def->defaultValue));
      c->setSearchInfo(type, field, fo.command.value);
      return c;
    }
    default:
      // Null tells the caller that the definition is not one of the four search controls.
      return nullptr;
  }
}
