// Sub-item lists and the list controls of item views.
#include "klvsubitemlist.h"

#include "browse.h"
#include "item.h"
#include "klvprog.h"
#include "klvtextsvc.h"
#include "recedit.h"

// Shows sub-records in a list or combo box and opens a browse window on them. Setting the value
// stores the array's pointer and fills the control, with record numbers as handles. The button
// and, in the list, a double click pass that array to KLVBrowseSubItems with a new browse handler,
// whose afterSave updates the one entry that changed. Nothing can be added or opened before an
// array is set. The name block instead composes text from the current record, and the record type
// box refills a companion box of field names.
KLVBrowseSubItemsFunction BrowseSubItemsFPtr = nullptr;

// Callers pass a handler made with new and keep no pointer to it: it is deleted here when no
// window can be opened, and otherwise handed on to the browse function.
int KLVBrowseSubItems(KLVModule* module, KLVRecArray* array, int cmd, unsigned long recNum, KLVBrowseHandler* handler,
                      KLVRecView* ownerView) {
  if (!BrowseSubItemsFPtr || !array) {
    delete handler;
    return 0;
  }
  return BrowseSubItemsFPtr(module, array, cmd, recNum, handler, nullptr, 0, ownerView, 1);
}

KLVRecView* KLVViewOfWindow(IWindow* window) {
  for (IWindow* w = window; w; w = w->parent())
    if (auto* view = dynamic_cast<KLVViewWindow*>(w)) return view->recView;
  return nullptr;
}

namespace {
constexpr int kButtonWidth = 65;
constexpr int kStripHeight = 20;

// The push button above the right end of a control.
IRectangle ButtonRect(const IRectangle& control, int width, int height) {
  return IRectangle(IPoint(control.right() - width, control.top()), ISize(width, height));
}

// Re-makes a push button with the caption, sized to it plus the extra width and height.
KLVPushButton* RemakeButton(KLVPushButton* button, const IRectangle& control, const KLVString& caption, int extraWidth,
                            int extraHeight) {
  // The caption goes onto the old button first because the minimum size is measured there. Id,
  // parent and owner are read before the delete, and the unchanged id keeps command() matching the
  // new button. The caller must store the returned pointer, as the old one is gone.
  button->setText(IString(caption));
  ISize least = button->minimumSize();
  unsigned long id = button->id();
  IWindow* parent = button->parent();
  IWindow* owner = button->owner();
  delete button;
  auto* made = new KLVPushButton(id, parent, owner,
                                 ButtonRect(control, least.width() + extraWidth, least.height() + extraHeight),
                                 IPushButton::defaultStyle());
  made->setText(IString(caption));
  return made;
}

// Deletes the heading and makes another with the same id, parent and owner, so the caller must
// store the result. Its height has to be read before the call.
KLVHeadingText* RemakeHeading(KLVHeadingText* heading, const IRectangle& rect, const KLVString& text) {
  unsigned long id = heading->id();
  IWindow* parent = heading->parent();
  IWindow* owner = heading->owner();
  delete heading;
  auto* made = new KLVHeadingText(id, parent, owner, rect, IStaticText::defaultStyle(), 1);
  made->setText(IString(text));
  return made;
}

void ReportFieldType(const char* className, const char* operation) {
  KLVMsg::userMsg(KLVString("Illegal Field Type in ") + className + "::" + operation, KLVStyle::failure, nullptr);
}

// Destroys every sub-record of an array, leaving it empty.
void EmptyArray(KLVRecArray* array) { array->destroyAll(); }
}  // namespace

// ---- Sub-item list ----

KLVSubItemList::KLVSubItemList(KLVModule* module, unsigned long id, unsigned long secondId, IWindow* parent,
                               IWindow* owner, const IRectangle& rect, const IListBox::Style& style,
                               unsigned long labelId, unsigned int listType, unsigned long headingId1,
                               unsigned long headingId2, unsigned long headingId3, unsigned long headingId4,
                               unsigned long headingId5, int notifyFlag)
    : KLVListBox(id, parent, owner, rect, style, labelId, listType, headingId1, headingId2, headingId3, headingId4,
                 headingId5, notifyFlag),
      module(module),
      listRect_(rect) {
  int width = KLVScaledH(kButtonWidth), height = KLVScaledV(kStripHeight);
  addNewButton = new KLVPushButton(secondId, parent, owner, ButtonRect(rect, width, height), IPushButton::defaultStyle());
  addNewButton->setText("Add New");
  heading = new KLVHeadingText(secondId, parent, owner, headingRect(height), IStaticText::defaultStyle(), 1);
  heading->setText(" ");
  // The button's command does not arrive at the list itself, so the list listens on the parent,
  // and command() picks out its own button by id. The select handler on the list brings in
  // enter().
  ICommandHandler::handleEventsFor(parent);
  ISelectHandler::handleEventsFor(this);
}

KLVSubItemList::KLVSubItemList(KLVModule* module, unsigned long id, unsigned long secondId, IWindow* parent,
                               IWindow* owner, const IRectangle& rect, const IListBox::Style& style,
                               unsigned long labelId, unsigned int listType, int notifyFlag)
    : KLVListBox(id, parent, owner, rect, style, labelId, listType, 0, 0, 0, 0, 0, notifyFlag),
      module(module),
      listRect_(rect) {
  // The rectangle is written out because a virtual call in a constructor would not reach the
  // headingRect of a derived class.
  heading = new KLVHeadingText(secondId, parent, owner,
                               IRectangle(IPoint(rect.left(), rect.top()), ISize(rect.width(), kStripHeight)),
                               IStaticText::defaultStyle(), 1);
  heading->setText(" ");
  ICommandHandler::handleEventsFor(parent);
  ISelectHandler::handleEventsFor(this);
}

// The button is measured as it is now, so set its caption with setExtraName before calling
// setHeading. A list 200 wide with a button of 65 leaves 135 for the heading.
IRectangle KLVSubItemList::headingRect(int height) {
  int buttonWidth = addNewButton ? addNewButton->size().width() : 0;
  return IRectangle(IPoint(listRect_.left(), listRect_.top()), ISize(listRect_.width() - buttonWidth, height));
}

int KLVSubItemList::setHeading(KLVString text) {
  heading = RemakeHeading(heading, headingRect(heading->size().height()), text);
  return 0;
}

int KLVSubItemList::setExtraName(KLVString name) {
  if (!addNewButton) return 0;
  if (name.length() == 0) name = "Add New";
  addNewButton = RemakeButton(addNewButton, listRect_, name, 4, 0);
  return 0;
}

// Keeps the pointer, so the array must stay alive while the list uses it. Null leaves the list
// empty, with nothing to open or add to. Positions in the array count from 1, and the handle given
// to an entry is how enter() and updateItemList find its record again.
int KLVSubItemList::loadItemList(KLVRecArray* array) {
  itemArray = array;
  removeAll();
  if (!array) return 0;
  for (int pos = 1; pos <= array->numItems; ++pos) {
    KLVRec* rec = array->item(pos);
    // A sub-record deleted in its own window stays in the array held in
    // memory until the owner is read again: the list shows what is stored.
    if (rec && !(rec->flags & RECFLAG_DELETED)) addAsLastWithHandle(rec->dataString(&fieldArray, 0).c_str(), rec->recNum);
  }
  return 0;
}

int KLVSubItemList::updateItemList(KLVSubRec* rec) {
  if (!rec) return 0;
  KLVString text = rec->dataString(&fieldArray, 0);
  bool deleted = (rec->flags & RECFLAG_DELETED) != 0;
  unsigned long insertAt = 0;
  // When the handle is not in the list, insertAt is where a new entry goes. A value at or past
  // count() means the end: 5 in a list of 5 entries appends.
  unsigned long i = locateHandle(rec->recNum, insertAt);
  if (i != notFound) {
    if (deleted) remove(i);
    else setItemText(i, IString(text));
  } else if (!deleted) {
    unsigned long at = insertAt >= count() ? addAsLast(IString(text)) : add(insertAt, IString(text));
    // Without the handle enter() could not open the new entry, and later updates would not find
    // it.
    setItemHandle(at, rec->recNum);
  }
  return 0;
}

// A null argument means the array already held. The sub-records are destroyed but the array stays,
// so the button can still add to it.
int KLVSubItemList::deleteItemList(KLVRecArray* array) {
  if (array) itemArray = array;
  removeAll();
  if (!itemArray) {
    KLVMsg::userMsg("The list has no sub-records to delete (itemArray != NULL).", KLVStyle::failure, nullptr);
    return 0;
  }
  EmptyArray(itemArray);
  return 0;
}

// Chooses the fields for a list that has none set: all those of the sub-item type, numbered from
// 1, so three definitions give 1, 2 and 3. Fields already chosen are kept. Run it before
// loadItemList, which builds the entry texts from fieldArray.
int KLVSubItemList::loadFieldArrayDefault(KLVInt subItemType) {
  if (fieldArray.numItems > 0) return 0;
  KLVRecDef* defs = KLVRecDef::getItemDef(ITEMDEF_ITEM_TYPE, 0);
  auto* itemDefs = dynamic_cast<KLVItemDef*>(defs);
  if (!itemDefs || subItemType.value <= 0) return 0;
  auto* defRec = dynamic_cast<AItemDefItem*>(
      itemDefs->getItem(static_cast<unsigned long>(subItemType.value), nullptr, 0, 0));
  if (!defRec) return 0;
  for (int32_t n = 1; n <= defRec->fieldDefs.numItems; ++n) fieldArray.addItem(&n);
  delete defRec;
  return 0;
}

int KLVSubItemList::setGeneralValue(void* value, int fieldType) {
  if (fieldType != FIELD_TYPE_ARRAY) {
    ReportFieldType(valueOperationName(), "setValue");
    return 0;
  }
  return loadItemList(static_cast<KLVRecArray*>(value));
}

// Writes nothing to the value: the list works on the array it was given, so there is nothing to
// copy back.
int KLVSubItemList::getGeneralValue(void*, int fieldType) {
  if (fieldType != FIELD_TYPE_ARRAY) ReportFieldType(valueOperationName(), "getValue");
  return 0;
}

int KLVSubItemList::hasGeneralValueChanged(void*, int fieldType) {
  if (fieldType != FIELD_TYPE_ARRAY) ReportFieldType(valueOperationName(), "hasValueChanged");
  return 0;
}

bool KLVSubItemList::enter(IControlEvent&) {
  unsigned long i = selection();
  // Without a selection the number is 0, which opens nothing; the list still takes the focus.
  unsigned long recNum = i == notFound ? 0 : itemHandle(i);
  if (recNum != 0 && itemArray)
    KLVBrowseSubItems(module, itemArray, 0, recNum, new KLVSubItemListBrowseHandler(this), KLVViewOfWindow(this));
  setFocus();
  return true;
}

// Returning 0 passes the command on. Returning 1 ends it here, even when no array is set and no
// window was opened.
int KLVSubItemList::command(ICommandEvent& event) {
  if (!addNewButton || event.commandId() != addNewButton->id()) return 0;
  if (itemArray)
    KLVBrowseSubItems(module, itemArray, newItem, 0, new KLVSubItemListBrowseHandler(this), KLVViewOfWindow(this));
  addNewButton->setFocus();
  return 1;
}

KLVListBoxWithTitle::KLVListBoxWithTitle(KLVModule* module, unsigned long id, unsigned long secondId, IWindow* parent,
                                         IWindow* owner, const IRectangle& rect, const IListBox::Style& style,
                                         unsigned long labelId, unsigned int listType, unsigned long, unsigned long,
                                         unsigned long, unsigned long, unsigned long, int notifyFlag)
    : KLVSubItemList(module, id, secondId, parent, owner, rect, style, labelId, listType, notifyFlag) {}

IRectangle KLVListBoxWithTitle::headingRect(int height) {
  return IRectangle(IPoint(listRect_.left(), listRect_.top()), ISize(listRect_.width(), height));
}

int KLVSubItemListBrowseHandler::afterSave(KLVRec* record, int, int) {
  // The cast holds because the handler is made with a KLVSubItemList, and it must stay that way. A
  // saved record that is not a sub-record leaves the list alone.
  auto* list = static_cast<KLVSubItemList*>(window);
  if (auto* sub = dynamic_cast<KLVSubRec*>(record)) list->updateItemList(sub);
  return 0;
}

// ---- Sub-item combo box ----

KLVSubItemComboBox::KLVSubItemComboBox(KLVModule* module, unsigned long id, unsigned long secondId, IWindow* parent,
                                       IWindow* owner, const IRectangle& rect, const IComboBox::Style& style,
                                       unsigned long labelId, unsigned int comboType, int notifyFlag, int limit)
    : KLVComboBox(id, parent, owner, rect, style, labelId, comboType, notifyFlag, limit, 0, 0), module(module) {
  addNewButton = new KLVPushButton(secondId, parent, owner,
                                   ButtonRect(rect, KLVScaledH(kButtonWidth), KLVScaledV(kStripHeight)),
                                   IPushButton::defaultStyle());
  addNewButton->setText("Add New");
  ICommandHandler::handleEventsFor(parent);
}

int KLVSubItemComboBox::setGeneralValue(void* value, int fieldType) {
  if (fieldType != FIELD_TYPE_ARRAY) {
    ReportFieldType("KLVSubItemComboBox", "setValue");
    return 0;
  }
  itemArray = static_cast<KLVRecArray*>(value);
  removeAll();
  if (!itemArray) return 0;
  // Entries go in by ascending text, while the list control keeps the order of the array.
  for (int pos = 1; pos <= itemArray->numItems; ++pos)
    if (KLVRec* rec = itemArray->item(pos)) addAscendingWithHandle(rec->dataString(nullptr, 1).c_str(), rec->recNum);
  return 0;
}

int KLVSubItemComboBox::getGeneralValue(void*, int fieldType) {
  if (fieldType != FIELD_TYPE_ARRAY) ReportFieldType("KLVSubItemComboBox", "getValue");
  return 0;
}

int KLVSubItemComboBox::hasGeneralValueChanged(void*, int fieldType) {
  if (fieldType != FIELD_TYPE_ARRAY) ReportFieldType("KLVSubItemComboBox", "hasValueChanged");
  return 0;
}

int KLVSubItemComboBox::command(ICommandEvent& event) {
  if (!addNewButton || event.commandId() != addNewButton->id()) return 0;
  if (itemArray)
    KLVBrowseSubItems(module, itemArray, newItem, 0, new KLVSubItemComboBoxBrowseHandler(this), KLVViewOfWindow(this));
  addNewButton->setFocus();
  return 1;
}

int KLVSubItemComboBoxBrowseHandler::afterSave(KLVRec* record, int, int) {
  auto* combo = static_cast<KLVSubItemComboBox*>(window);
  // A record numbered 0 has no usable handle and is left out. The text is built with the same
  // arguments as in setGeneralValue, so an updated entry reads like a freshly loaded one.
  if (record && record->recNum != 0) combo->updateRecInList(record, record->dataString(nullptr, 1), 0);
  return 0;
}

// ---- Name block ----

KLVCustomMLE::KLVCustomMLE(KLVModule* module, unsigned long id, unsigned long secondId, IWindow* parent,
                           IWindow* owner, const IRectangle& rect, const IMultiLineEdit::Style& style,
                           unsigned long labelId, unsigned int fieldType, int notifyFlag, int limit, KLVRecView* view)
    : KLVMultiLineEntryField(id, parent, owner, rect, style, labelId, fieldType, notifyFlag, limit),
      module(module),
      view(view),
      rect_(rect) {
  int width = KLVScaledH(kButtonWidth), height = KLVScaledV(kStripHeight);
  editButton = new KLVPushButton(secondId, parent, owner, ButtonRect(rect, width, height), IPushButton::defaultStyle());
  editButton->setText("Edit");
  heading = new KLVHeadingText(secondId, parent, owner,
                               IRectangle(IPoint(rect.left(), rect.top()), ISize(rect.width() - width, height)),
                               IStaticText::defaultStyle(), 1);
  heading->setText(" ");
  ICommandHandler::handleEventsFor(parent);
}

int KLVCustomMLE::setHeading(KLVString text) {
  int buttonWidth = editButton ? editButton->size().width() : 0;
  heading = RemakeHeading(heading,
                          IRectangle(IPoint(rect_.left(), rect_.top()),
                                     ISize(rect_.width() - buttonWidth, heading->size().height())),
                          text);
  return 0;
}

int KLVCustomMLE::setExtraName(KLVString name) {
  if (name.length() == 0) name = "Edit";
  editButton = RemakeButton(editButton, rect_, name, 5, 1);
  return 0;
}

// Ignores the value and type passed in: the text comes from the record the view is on. Without a
// browse window or a current record the old text stays.
int KLVCustomMLE::setGeneralValue(void*, int) {
  KLVRec* rec = view && view->browse ? view->curRec() : nullptr;
  if (!rec) return 0;
  KLVString business = rec->getSpecialField(100), title = rec->getSpecialField(101),
            first = rec->getSpecialField(102), middle = rec->getSpecialField(103), last = rec->getSpecialField(104),
            suffix = rec->getSpecialField(105), jobTitle = rec->getSpecialField(106);
  // The buffer is one byte longer than the length given to FormatName and starts zeroed, which
  // leaves room for a terminating zero.
  char name[256] = {};
  FormatName(0, name, nullptr, 255, title.c_str(), first.c_str(), middle.c_str(), last.c_str(), suffix.c_str());
  KLVString text(name);
  // An empty part adds no blank line: a name with a business but no job title gives two lines.
  if (jobTitle.length() > 0) text += KLVString("\n") + jobTitle;
  if (business.length() > 0) text += KLVString("\n") + business;
  return setValue(text);
}

int KLVCustomMLE::command(ICommandEvent& event) {
  if (!editButton || event.commandId() != editButton->id()) return 0;
  functionOptions.executeFunction(view, this, nullptr);
  editButton->setFocus();
  return 1;
}

// ---- Companion combo boxes ----

int KLVComboBoxWithSubItemList::resetFieldArray() {
  // The array is emptied and then loaded again, so that no entry keeps the handle of a destroyed
  // sub-record, while the list still has an array to add to.
  if (subItemList && subItemList->itemArray) {
    EmptyArray(subItemList->itemArray);
    subItemList->loadItemList(subItemList->itemArray);
  }
  if (selector) getValue(*selector);
  return 0;
}

KLVRecTypeComboBoxWithFieldList::KLVRecTypeComboBoxWithFieldList(unsigned long id, IWindow* parent, IWindow* owner,
                                                                 const IRectangle& rect, const IComboBox::Style& style,
                                                                 unsigned long labelId, unsigned int comboType,
                                                                 int notifyFlag, int limit,
                                                                 unsigned long fieldNameControlId, int editHandling)
    : KLVComboBox(id, parent, owner, rect, style, labelId, comboType, notifyFlag, limit, editHandling, 0),
      fieldNameControlId(static_cast<uint32_t>(fieldNameControlId)) {
  ISelectHandler::handleEventsFor(this);
}

// Looked up through the view on first use and then kept; a lookup that fails is repeated on the
// next call. With control id 0 no lookup is made, so callers must expect null.
KLVComboBox* KLVRecTypeComboBoxWithFieldList::getFieldNameComboBox() {
  if (!fieldNameComboBox && fieldNameControlId != 0)
    if (auto* view = dynamic_cast<AGeneralItemView*>(KLVViewOfWindow(this)))
      fieldNameComboBox = dynamic_cast<KLVComboBox*>(view->findSpecialControl(static_cast<int>(fieldNameControlId)));
  return fieldNameComboBox;
}

bool KLVRecTypeComboBoxWithFieldList::selected(IControlEvent& event) {
  if (event.controlWindow() != this) return false;
  if (KLVComboBox* names = getFieldNameComboBox()) {
    // Starting from 0 gives the reload a defined type even if the read sets nothing. The field
    // chosen before may not belong to the new type, so the choice goes back to value 0.
    unsigned long type = 0;
    getValue(type);
    KLVFunctionOptions::loadFieldNameList(names, type, 1, 0, 0, 0, 0);
    names->setValue(0);
  }
  return false;
}
