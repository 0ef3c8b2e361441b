// The general item view: a view record becomes the controls of a view window.
#include "browse.h"

#include "ifont.h"
#include "iguicolor.h"
#include "item.h"
#include "klvgraphics.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvsearchcontrols.h"
#include "klvspecialfield.h"
#include "print.h"
#include "toolbar.h"

namespace {
// Control types with a second window (title, heading or push button) that
// takes a number of its own.
bool HasSecondWindow(int type, int options) {
  // The answer feeds makeControl, which then sets aside descriptorId + 2 for the second window and
  // moves the control's own number up by one. A type that creates a second window has to be listed
  // here, or it is built with second number 0.
  switch (type) {
    case CONTROL_TYPE_CUSTOM_MLE:
    case CONTROL_TYPE_LISTBOX:
    case CONTROL_TYPE_SUBITEMLIST:
    case CONTROL_TYPE_SUBITEM_COMBOBOX:
      return true;
    // Here the choice depends on the definition: value 1 in the options means no second window.
    // Options 8 gives true, options 9 gives false.
    case CONTROL_TYPE_DEFINEABLE_COMBOBOX:
      return (options & 1) == 0;
    default:
      return false;
  }
}

// Controls that never take the initial focus.
bool IsPassive(int type) {
  // initControls uses this to pick the focus window. A view made up of passive controls leaves the
  // window's initialFocusWindow as it was.
  return type == CONTROL_TYPE_TEXT || type == CONTROL_TYPE_GROUPBOX || type == CONTROL_TYPE_DISPLAY_FIELD ||
         type == CONTROL_TYPE_BITMAP || type == CONTROL_TYPE_SECTIONBOX;
}

// Controls that show no field value: a field number in their definitions
// (from a script or damaged data) is not bound, so the record view never asks
// them for one.
bool ShowsNoValue(int type) {
  // For these types initControls enters field number 0 in the control table, whatever the
  // definition says.
  switch (type) {
    case CONTROL_TYPE_TEXT: case CONTROL_TYPE_RADIOBUTTON: case CONTROL_TYPE_PUSHBUTTON: case CONTROL_TYPE_GROUPBOX:
    case CONTROL_TYPE_GRAPHIC_PUSHBUTTON: case CONTROL_TYPE_BITMAP: case CONTROL_TYPE_SECTIONBOX:
    case CONTROL_TYPE_DISPLAY_FIELD: case CONTROL_TYPE_CUSTOM_MLE:
    // Search controls hold criteria, not field values.
    case CONTROL_TYPE_SEARCH_FIELD: case CONTROL_TYPE_SEARCH_COMBOBOX: case CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX:
    case CONTROL_TYPE_SEARCH_CHECKBOX:
      return true;
    default:
      return false;
  }
}

// Texts and check boxes: one line of their own text beside nothing that scrolls.
bool ShowsOneLine(int type) {
  // The windows of these types are collected in initControls and passed to WidenToText once the
  // loop has placed the controls.
  switch (type) {
    case CONTROL_TYPE_TEXT: case CONTROL_TYPE_CHECKBOX: case CONTROL_TYPE_PRINT_CHECKBOX:
    case CONTROL_TYPE_RADIOBUTTON: case CONTROL_TYPE_SEARCH_CHECKBOX:
      return true;
    default:
      return false;
  }
}

// Stored layouts were measured in another face: a control narrower than its
// text gets the width the text needs (the stored record keeps its width). It
// grows to the right, or to the left where a control stands at its right and
// there is room at its left; the controls it may not run under are others'
// (boxes around it excepted), with a frame's width at their sides.
void WidenToText(IWindow* window, const std::vector<IWindow*>& others) {
  // The need is compared in width alone, and a control that is wide enough is left untouched. A
  // control from 100 to 150 whose text needs 80 has extra 30: growing right gives 100 to 180,
  // growing left gives 70 to 150. The height stays the same either way.
  const ISize need = window->minimumSize(), has = window->size();
  const long extra = need.width() - has.width();
  if (extra <= 0) return;
  const IRectangle r = window->rect();
  const IRectangle right(r.left(), r.bottom(), r.right() + extra, r.top());
  const IRectangle left(r.left() - extra, r.bottom(), r.right(), r.top());
  // Whether the strip a way of growing adds is free.
  auto clear = [&](const IRectangle& at) {
    // Rectangles are read afresh for each test, so a neighbour widened earlier counts at its new
    // size. The window itself is in the list and has to be skipped. Neighbours are taken 3 units
    // wider at both sides, so a control that begins 2 units beyond the strip still blocks it.
    for (IWindow* o : others) {
      const IRectangle b = o->rect();
      if (o != window && IRectangle(b.left() - 3, b.bottom(), b.right() + 3, b.top()).intersects(at)) return false;
    }
    return true;
  };
  // Both tests look at the added strip and not at the whole new rectangle, so an overlap that
  // already existed does not count. Growing left needs three things: the right strip taken, a left
  // edge not below 0 and a free left strip. Otherwise the control grows right, even over a
  // neighbour, because the text must be readable.
  const bool toLeft = !clear(IRectangle(r.right(), r.bottom(), right.right(), r.top())) && left.left() >= 0 &&
                      clear(IRectangle(left.left(), r.bottom(), r.left(), r.top()));
  window->moveSizeTo(toLeft ? left : right);
}

// Boxes hold other controls: a text may lie inside one.
bool IsBox(int type) { return type == CONTROL_TYPE_GROUPBOX || type == CONTROL_TYPE_SECTIONBOX; }

// "&" marks a mnemonic in stored labels; the window system writes "~".
KLVString ButtonLabel(const KLVString& text) {
  // Works on a copy, so the stored definition keeps its "&": "&Save" is shown as "~Save".
  std::string s = text.std();
  for (char& c : s)
    if (c == '&') c = '~';
  return KLVString(s);
}

// Picture files of views come from the icon folder only: a name with a folder
// part could read any file the user can.
bool IsBareFileName(const KLVString& name) { return name.indexOf('/') == 0 && name.indexOf('\\') == 0; }

// A name with a folder part is reported to the user and gives an empty handle. The calling control
// is still built, just without that picture.
IBitmapHandle ViewBitmapFile(const KLVString& name) {
  if (IsBareFileName(name)) return LoadBitmapFile(name, 0);
  KLVMsg::userMsg(KLVString("Unable to find bitmap or icon file '") + name + "'.  It will not be loaded.",
                  KLVStyle::failure, nullptr);
  return IBitmapHandle();
}

// An empty font name means the definition asks for no face of its own; the point size is then
// ignored too.
void ApplyFont(IWindow* window, AControlDefSubItem* def) {
  if (def->fontName.length() == 0) return;
  IFont font(def->fontName.c_str(), static_cast<unsigned long>(def->pointSize.value));
  window->setFont(font);
}

constexpr IWindow::Style kTab = IWindow::tabStop;
}  // namespace

KLVSelectListFactory SelectListFactoryFPtr = nullptr;

// viewItem is still null after construction; LoadItemView sets it. Until then definition() returns
// null for every position and initControls builds nothing.
AGeneralItemView::AGeneralItemView(KLVModule* module, unsigned long windowId, KLVRecDef* recDef)
    : KLVRecView(windowId, module, recDef) {
  templateFlag = 0;
}

AGeneralItemView::~AGeneralItemView() {
  // The provider is a member of this view, so the view window must let go of its pointer before
  // the view is gone.
  if (viewWindow) IDragSource::setProvider(*viewWindow, nullptr);
  // The controls go with the view window, before the definitions they were built from.
  finishViewing();
  delete viewItem;
}

// Positions count from 1. The null returned past the last definition is also what ends the loops
// of the find methods, so this range check must stay.
AControlDefSubItem* AGeneralItemView::definition(int pos) {
  if (!viewItem || pos < 1 || pos > viewItem->controls.numItems) return nullptr;
  return static_cast<AControlDefSubItem*>(viewItem->controls.item(pos));
}

// Null when the position has no descriptor or its descriptor has no control. A definition that was
// left out while building therefore has a position but yields null here.
KLVControl* AGeneralItemView::controlAt(int pos) {
  KLVControlInfo* d = descriptor(pos);
  return d ? d->control : nullptr;
}

// Runs in two passes: the loop creates the controls and fills the control table, then the one-line
// texts are widened. A view without a view record returns 0 and leaves the window as it is.
int AGeneralItemView::initControls(KLVViewWindow* window) {
  if (!viewItem) return 0;
  IDragSource::setProvider(*window, &dragProvider);
  window->setViewWindowSize(viewItem->width.value, viewItem->height.value);
  const int n = viewItem->controls.numItems;
  // The table is sized by definitions, not by controls built, so that position N means the same in
  // the view record and in the table. The find methods rely on this when they pass a definition's
  // position to controlAt.
  initControlInfo(n);
  unsigned long next = ITEMVIEW_FIRST_WINDOW_ID;
  IWindow* firstInput = nullptr;
  std::vector<IWindow*> oneLine, placed;
  for (int pos = 1; pos <= n; ++pos) {
    AControlDefSubItem* def = definition(pos);
    if (!def) continue;
    // Window numbers are handed out in steps of 3, or 4 with a second window. The first control
    // gets descriptor number 5801 and window number 5803, and the next one starts at 5804. If the
    // first is a list box, 5803 goes to its second window, 5804 to the list, and the next
    // descriptor number is 5805.
    const unsigned long descriptorId = next + 1;
    next += 3;
    KLVControl* control = makeControl(def, descriptorId, next, window);
    // A control that cannot be built does not stop the view: the user is told and the loop goes
    // on. Its numbers stay used up and its position stays empty, so later controls keep their
    // places.
    if (!control) {
      KLVMsg::userMsg(KLVString("Control #") + KLVString(std::to_string(pos)) + " of this view is of type " +
                          KLVString(std::to_string(def->controlType.value)) +
                          ", which item windows cannot show.  It is left out.",
                      KLVStyle::failure, window);
      continue;
    }
    const int type = def->controlType.value;
    // One-line controls enter both lists, as WidenToText must see them as neighbours of each
    // other. Boxes stay out of placed, or a text inside a group box would find both sides taken.
    if (IWindow* w = control->controlWindow()) {
      if (ShowsOneLine(type)) oneLine.push_back(w);
      if (!IsBox(type)) placed.push_back(w);
    }
    // The table records descriptorId, which differs from the number the control's window was
    // created with.
    setControlInfo(pos, control, type, static_cast<int>(descriptorId), ShowsNoValue(type) ? 0 : def->fieldNum.value,
                   static_cast<unsigned int>(def->options.value), static_cast<unsigned long>(def->additionalInfo1.value));
    // The first candidate in the view record's order wins, not the topmost on screen. A control
    // without a window leaves firstInput null, so the next one is tried.
    if (!firstInput && !IsPassive(type)) firstInput = control->controlWindow();
  }
  // Widening has to wait until the loop is done: a text at position 1 can only avoid the entry
  // field at position 2 once that field exists.
  for (IWindow* w : oneLine) WidenToText(w, placed);
  window->setFont(*KLVSystemInfo::defaultFont());
  if (firstInput) window->initialFocusWindow = firstInput;
  AttachSpecialFieldHandler(this, window);
  return 0;
}

// windowId is the caller's running counter and is passed by reference. It arrives as descriptorId
// + 2 and is raised by one for types with a second window, which tells initControls where the next
// control's numbers start.
KLVControl* AGeneralItemView::makeControl(AControlDefSubItem* def, unsigned long descriptorId,
                                          unsigned long& windowId, KLVViewWindow* window) {
  const int type = def->controlType.value;
  const int options = def->options.value;
  const int special = def->specialControlId.value;
  // A definition without a field type is treated as a string field. The stored 0 is not changed,
  // and findFirstControlGivenType compares the stored value, not this fallback.
  const unsigned int fieldType = def->fieldType.value != 0 ? static_cast<unsigned int>(def->fieldType.value)
                                                           : static_cast<unsigned int>(FIELD_TYPE_STRING);
  const IRectangle rect(IPoint(def->xPos.value, def->yPos.value), ISize(def->width.value, def->height.value));
  unsigned long secondId = 0;
  if (HasSecondWindow(type, options)) {
    secondId = descriptorId + 2;
    windowId += 1;
  }
  // Taken after the step above, so the second window has the lower number and the control itself
  // the higher one.
  const unsigned long id = windowId;
  KLVModule* mod = module;
  switch (type) {
    case CONTROL_TYPE_TEXT: {
      auto* c = new KLVHeadingText(id, window, window, rect, IStaticText::defaultStyle(), 1);
      c->setText(IString(def->defaultValue));
      ApplyFont(c, def);
      return c;
    }
    case CONTROL_TYPE_ENTRY_FIELD: {
      // Start time, end time and calendar date fields are created with notify 1, other entry
      // fields with 0. The definition's default value serves as the heading, not as initial
      // content.
      int notify = special == startTimeControlId || special == endTimeControlId || special == calendarDateControlId;
      auto* c = new KLVEntryFieldWithHeading(id, window, window, rect, IEntryField::defaultStyle() | kTab, 0,
                                             fieldType, notify, 255, def->defaultValue.length() > 0);
      c->setFont(*KLVSystemInfo::defaultFont());
      c->setHeading(def->defaultValue);
      return c;
    }
    case CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD: {
      // Built up from visible instead of the default style, so that word wrap depends on the
      // option alone. Value 2 turns on wrapping and value 1 tab characters; options 3 gives both.
      IMultiLineEdit::Style style = IMultiLineEdit::Style(IWindow::visible) | kTab;
      if (options & 2) style = style | IMultiLineEdit::wordWrap;
      auto* c = new KLVMultiLineEntryField(id, window, window, rect, style, 0, fieldType, 0, 0);
      c->enableTabs((options & 1) != 0);
      return c;
    }
    case CONTROL_TYPE_CUSTOM_MLE: {
      auto* c = new KLVCustomMLE(mod, id, secondId, window, window, rect, IMultiLineEdit::defaultStyle(), 0,
                                 FIELD_TYPE_STRING, 0, 0, this);
      c->disable();
      c->functionOptions = def->functionOptions;
      c->setFont(*KLVSystemInfo::defaultFont());
      // The fallback name is written into the definition held by this view, so code that reads the
      // definition later sees "Edit" as well.
      if (def->extraName.length() == 0) def->extraName = "Edit";
      c->setExtraName(def->extraName);
      c->setHeading(def->defaultValue);
      return c;
    }
    case CONTROL_TYPE_LISTBOX: {
      auto* c = new KLVListBoxWithTitle(mod, id, secondId, window, window, rect, IListBox::defaultStyle(), 0,
                                        KLVLIST_KIND_LIST_HANDLE, 0, 0, 0, 0, 0, 0);
      c->setFont(*KLVSystemInfo::defaultFont());
      c->setHeading(def->defaultValue);
      return c;
    }
    case CONTROL_TYPE_SUBITEMLIST: {
      auto* c = new KLVSubItemList(mod, id, secondId, window, window, rect, IListBox::defaultStyle(), 0,
                                   KLVLIST_KIND_LIST_HANDLE, 0, 0, 0, 0, 0, 0);
      c->setFont(*KLVSystemInfo::defaultFont());
      if (def->extraName.length() == 0) def->extraName = "Add New";
      c->setExtraName(def->extraName);
      c->setHeading(def->defaultValue);
      // Without shown field names the item type's data string makes the lines.
      if (def->values.numItems > 0) def->loadValuesIntoFieldArray(mod, &c->fieldArray);
      return c;
    }
    case CONTROL_TYPE_SUBITEM_COMBOBOX:
      return new KLVSubItemComboBox(mod, id, secondId, window, window, rect, IComboBox::defaultStyle(), 0,
                                    KLVLIST_KIND_COMBO_HANDLE, 0, 0);
    case CONTROL_TYPE_DEFINEABLE_COMBOBOX: {
      auto* c = new KLVItemComboBox(mod, id, secondId, static_cast<unsigned long>(def->additionalInfo1.value), window,
                                    window, rect, IComboBox::defaultStyle(), 0, KLVLIST_KIND_COMBO_HANDLE,
                                    special == calendarPersonControlId, 0, (options & 2) != 0);
      // Value 8 of the options both clears emptyAllowed and changes the first argument of
      // loadItemList. Keep these settings ahead of the load call. Options are bits here: 10 means
      // 8 and 2 together.
      if (options & 8) c->emptyAllowed = 0;
      c->loadInBackground = 1;
      c->loadItemList((options & 8) != 0, 0);
      return c;
    }
    case CONTROL_TYPE_COMBOBOX:
      return makeComboBox(def, id, rect, window);
    case CONTROL_TYPE_CHECKBOX:
      return makeCheckBox(def, id, rect, window);
    case CONTROL_TYPE_PRINT_CHECKBOX: {
      auto* c = new KLVPrintCheckBox(id, window, window, rect, ICheckBox::defaultStyle() | kTab, 0,
                                     def->additionalInfo1.value, options);
      c->setText(IString(def->defaultValue));
      // What it switches in a report printed from this window.
      c->itemType = def->functionOptions.itemType.value;
      c->additionalInfo = def->functionOptions.additionalInfo.value;
      c->specialControlId = special;
      c->itemNum = def->functionOptions.itemNum.value;
      return c;
    }
    case CONTROL_TYPE_RADIOBUTTON: {
      auto* c = new KLVRadioButton(id, window, window, rect, IRadioButton::defaultStyle() | kTab, 0);
      c->setText(IString(def->defaultValue));
      return c;
    }
    case CONTROL_TYPE_RADIOBUTTONGROUP: {
      auto* c = new KLVRadioButtonGroup(id, window, window, rect, IRadioButton::defaultStyle() | kTab, 0, 0, 0, 0);
      c->setText(IString(def->defaultValue));
      return c;
    }
    case CONTROL_TYPE_PUSHBUTTON: {
      auto* c = new KLVUserPushButton(id, window, window, rect, IPushButton::defaultStyle() | kTab, this, options);
      // The handler works from the definition's function options and reaches the view through the
      // pointer given to the constructor.
      c->handler.functionOptions = def->functionOptions;
      c->setText(IString(ButtonLabel(def->defaultValue)));
      return c;
    }
    case CONTROL_TYPE_GRAPHIC_PUSHBUTTON: {
      // A number other than 0 names a bitmap resource; with 0 the default value is read as a
      // picture file name instead. The default value is therefore not shown as a label on this
      // button.
      const unsigned long bitmapId = static_cast<unsigned long>(def->additionalInfo1.value);
      const IPushButton::Style style = IPushButton::defaultStyle() | kTab;
      auto* c = bitmapId != 0
                    ? new KLVUserGraphicPushButton(id, window, window, bitmapId, rect, style, this, options)
                    : new KLVUserGraphicPushButton(id, window, window, ViewBitmapFile(def->defaultValue), rect, style,
                                                   this, options);
      c->handler.functionOptions = def->functionOptions;
      // The low byte of additionalInfo2 is the mnemonic character: 83 gives the text "~S". With 0
      // the string ends after the "~".
      char mnemonic[3] = {'~', static_cast<char>(def->additionalInfo2.value & 0xFF), 0};
      c->setText(mnemonic);
      return c;
    }
    case CONTROL_TYPE_GROUPBOX:
    case CONTROL_TYPE_SECTIONBOX: {
      KLVGroupBoxControl* c = type == CONTROL_TYPE_GROUPBOX
                                  ? new KLVGroupBoxControl(id, window, window, rect, IGroupBox::defaultStyle())
                                  : new KLVSectionBoxControl(id, window, window, rect, IGroupBox::defaultStyle());
      c->setText(IString(def->defaultValue));
      return c;
    }
    case CONTROL_TYPE_DISPLAY_FIELD: {
      // Equals the value the counter already has, for example 5801 + 2 = 5803, so the numbering of
      // the following controls is not affected.
      windowId = descriptorId + 2;
      return new KLVDisplayField(windowId, window, window, def, rect, IStaticText::defaultStyle());
    }
    case CONTROL_TYPE_BITMAP: {
      const unsigned long bitmapId = static_cast<unsigned long>(def->additionalInfo1.value);
      if (bitmapId != 0)
        return new KLVBitmapControl(id, window, window, bitmapId, rect, IBitmapControl::defaultStyle());
      return new KLVBitmapControl(id, window, window, ViewBitmapFile(def->defaultValue), rect,
                                  IBitmapControl::defaultStyle());
    }
    case CONTROL_TYPE_SEARCH_FIELD:
    case CONTROL_TYPE_SEARCH_COMBOBOX:
    case CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX:
    case CONTROL_TYPE_SEARCH_CHECKBOX:
      return MakeSearchControl(this, def, id, rect, window);
    case CONTROL_TYPE_ITEM_SELECTLIST:
      // Without an installed factory the null result takes the same path as an unknown type:
      // initControls reports the control and leaves it out.
      return SelectListFactoryFPtr ? SelectListFactoryFPtr(this, def, id, rect, window) : nullptr;
    default:
      // Custom controls, printer combination boxes and unknown types have no
      // item-view control.
      return nullptr;
  }
}

KLVControl* AGeneralItemView::makeComboBox(AControlDefSubItem* def, unsigned long id, const IRectangle& rect,
                                           KLVViewWindow* window) {
  const int options = def->options.value;
  KLVComboBox* c = nullptr;
  // Options are compared as one whole number here, not as bits: 3 is a case of its own and not 1
  // and 2 together. Values without a case, 0 and 6 among them, get the list of values stored in
  // the definition.
  switch (options) {
    case 1: {
      c = new KLVComboBox(id, window, window, rect, IComboBox::defaultStyle(), 0, KLVLIST_KIND_COMBO_POSITION, 0, 0,
                          0, 0);
      KLVProgram* program = KLVItemsProgram();
      // With no program or no default printer the list stays empty and the control's default value
      // is not touched.
      if (KLVPrinter* printer = program ? program->getDefaultPrinter() : nullptr) {
        printer->loadPrinterList(c->handle(), nullptr, 0);
        unsigned long i = c->selection();
        // This list stores positions counted from 1 while selection() counts from 0, so a selected
        // third printer, index 2, becomes default value 3.
        if (i != IBaseListControl::notFound) c->defaultValue = static_cast<int32_t>(i + 1);
      }
      break;
    }
    case 2:
    case 3:
      c = new KLVComboBox(id, window, window, rect, IComboBox::defaultStyle(), 0, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0,
                          0);
      if (options == 2) KLVFunctionOptions::loadEnvelopeReportList(c, 1);
      else KLVFunctionOptions::loadLabelReportList(c, 1);
      // A new print record holds 0: the first report stands for it, or the
      // window would open with none chosen and print an empty report.
      if (c->count() > 0) c->defaultValue = static_cast<int32_t>(c->itemHandle(0));
      break;
    case 4: {
      c = new KLVComboBox(id, window, window, rect, IComboBox::defaultStyle(), 0, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0,
                          0);
      KLVFunctionOptions::loadTypeList(c, 0, nullptr);
      // curRec() is asked only when a record window is attached. With a current record its type is
      // preselected; otherwise the first type is, and an empty list is left without a selection.
      KLVRec* rec = browse ? curRec() : nullptr;
      if (rec) {
        KLVInt type(static_cast<int32_t>(rec->recType()), 32, 1, 0);
        c->setValue(type);
      } else if (c->count() > 0) {
        c->select(0);
      }
      break;
    }
    case 5:
      // The item types to choose from; choosing one fills the field names.
      c = new KLVRecTypeComboBoxWithFieldList(id, window, window, rect, IComboBox::defaultStyle(), 0,
                                              KLVLIST_KIND_COMBO_HANDLE, 0, 0, fieldNameControlId, 0);
      KLVFunctionOptions::loadTypeList(c, 0, nullptr);
      break;
    default:
      c = new KLVComboBox(id, window, window, rect, IComboBox::defaultStyle(), 0, KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0,
                          0);
      // Options 6 differs from the other values handled here only in the second argument, which is
      // then true.
      def->loadValuesIntoComboBox(c, options == 6);
      break;
  }
  // Applies to the combination boxes of all options, so it stands after the switch.
  c->emptyAllowed = 0;
  return c;
}

KLVControl* AGeneralItemView::makeCheckBox(AControlDefSubItem* def, unsigned long id, const IRectangle& rect,
                                           KLVViewWindow* window) {
  const int options = def->options.value;
  const int special = def->specialControlId.value;
  const ICheckBox::Style style = ICheckBox::defaultStyle() | kTab;
  KLVCheckBox* c = nullptr;
  uint8_t kind = 0;
  // The options bit is tested first and wins over the special control id. Kind 0 stands for a
  // plain check box, so the kinds assigned here must not be 0.
  if (options & 1) kind = KLVAdvancedCheckBox::defaultItemKind;
  else if (special == showOnCalendarControlId) kind = KLVAdvancedCheckBox::showOnCalendarKind;
  else if (special == showRemindersControlId) kind = KLVAdvancedCheckBox::showRemindersKind;
  if (kind != 0) {
    auto* advanced = new KLVAdvancedCheckBox(id, window, window, rect, style, 0);
    advanced->kind = kind;
    c = advanced;
  } else {
    // additionalInfo1 and the options reach the plain check box alone; an advanced one is driven
    // by its kind.
    c = new KLVCheckBox(id, window, window, rect, style, 0, def->additionalInfo1.value, options);
  }
  c->setText(IString(def->defaultValue));
  return c;
}

// The first definition with the id decides. If its control was left out, the result is null even
// when a later definition has the same id. MakeAddressText takes null as the sign to try the
// parent view.
KLVControl* AGeneralItemView::findSpecialControl(int specialId) {
  for (int pos = 1; AControlDefSubItem* def = definition(pos); ++pos)
    if (def->specialControlId.value == specialId) return controlAt(pos);
  return nullptr;
}

// The sub-item type is matched against the definition's fieldAdditionalInfo. The cast gives null
// when the first match has no control.
KLVSubItemList* AGeneralItemView::findSubItemList(unsigned long subItemType) {
  for (int pos = 1; AControlDefSubItem* def = definition(pos); ++pos)
    if (def->controlType.value == CONTROL_TYPE_SUBITEMLIST &&
        static_cast<unsigned long>(def->fieldAdditionalInfo.value) == subItemType)
      return dynamic_cast<KLVSubItemList*>(controlAt(pos));
  return nullptr;
}

KLVControl* AGeneralItemView::findFirstControlGivenType(int controlType, int fieldType) {
  for (int pos = 1; AControlDefSubItem* def = definition(pos); ++pos)
    if (def->controlType.value == controlType && (fieldType == 0 || def->fieldType.value == fieldType))
      return controlAt(pos);
  return nullptr;
}

KLVRecView* LoadItemView(unsigned long viewNumber, KLVRecDef* recDef) {
  // The cast also covers the case that no definition is registered for the view type; view number
  // 0 stands for no view and is not looked up.
  auto* viewDef = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(VIEW_ITEM_TYPE, 0));
  if (!viewDef || viewNumber == 0) return nullptr;
  KLVItem* rec = viewDef->getItem(viewNumber, nullptr, 0, 0);
  // Both the class and the stored type must fit before the record is used as a view. On a mismatch
  // the record is still owned here and has to be deleted; deleting null does nothing.
  auto* viewItem = dynamic_cast<AItemViewItem*>(rec);
  if (!viewItem || viewItem->recType() != VIEW_ITEM_TYPE) {
    delete rec;   // another type's record under that number, or none
    return nullptr;
  }
  auto* view = new AGeneralItemView(viewDef->module, ITEMVIEW_WINDOW_ID, recDef);
  // Ownership passes to the view, whose destructor deletes the record.
  view->viewItem = viewItem;
  // Going through uint32_t keeps a negative options value to 32 bits where unsigned long has 64:
  // -1 becomes 0xFFFFFFFF without the upper half being filled. The flag is added whatever the
  // record holds.
  view->viewFlags = static_cast<unsigned long>(static_cast<uint32_t>(viewItem->options.value)) | KLVVIEW_FROM_DEFINITION;
  return view;
}

int CreateItemToolBar(KLVRecBrowse* window) {
  KLVProgram* program = KLVItemsProgram();
  // Without a program object the bar is still created; only a program that has tool bars switched
  // off prevents it. An existing bar stays in place then.
  if (!window || (program && !program->getToolBarFlag())) return 0;
  // The old bar is removed and the pointer cleared before the new one is built on the same window,
  // so a repeated call replaces the bar and the window holds no pointer to a deleted one
  // meanwhile.
  delete window->toolBar;
  window->toolBar = nullptr;
  auto* bar = new KLVFrameToolBar(window, 1);
  bar->setBackgroundColor(IGUIColor(IGUIColor::dialogBgnd));
  if (window->flags & KLVWIN_HELP_BUTTON) bar->addButton(1404, 0);
  if (window->flags & KLVWIN_POPUP_BUTTON) bar->addButton(1403, 0);
  // Not tied to a window flag, unlike the two buttons above, so a bar created here has at least
  // this button.
  bar->addButton(KLVCMD_FIND_ITEM_FOLDER, 0);
  bar->setMargin(ISize(0, 0));
  bar->setPad(ISize(0, 0));
  window->toolBar = bar;
  return 0;
}
