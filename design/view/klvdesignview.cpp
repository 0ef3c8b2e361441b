// The design view: live controls built from the control definitions of the
// view record shown, and its title and status text.
#include "klvdesignview.h"

#include <string>
#include "ifont.h"
#include "iguicolor.h"
#include "iwindowext.h"
#include "item.h"
#include "klvdesignbrowse.h"
#include "klvlivecontrols.h"
#include "klvprog.h"
#include "klvsearchcontrols.h"
#include "select.h"

namespace {
// Item type handed to the four combo types that share one branch of makeLiveControl; the
// searchable defineable one takes its type from additionalInfo1 instead.
constexpr int kSearchComboItemType = 23;

// Definitions mark a button's mnemonic with '&', while the window library expects '~': "&Save"
// becomes "~Save". Each '&' is replaced, so a doubled "&&" comes out as "~~".
KLVString ButtonText(const KLVString& text) {
  std::string s = text.std();
  for (char& c : s)
    if (c == '&') c = '~';
  return KLVString(s);
}

// A report's text stands in its box where the printer draws it.
void AlignAsPrinted(IStaticText* text, AControlDefSubItem* def) {
  // The hook is optional; without it the text keeps the alignment it was created with. A null text
  // is accepted, so callers can pass a heading without testing it.
  if (!text || !DesignBuild.printedFromTop) return;
  const bool fromTop =
      DesignBuild.printedFromTop(def->controlType.value, def->options.value, def->specialControlId.value);
  text->setAlignment(fromTop ? IStaticText::topLeft : IStaticText::bottomLeft);
}

// An empty font name means the definition has no font of its own, and the window keeps the one it
// has.
void ApplyDefinitionFont(IWindow* window, AControlDefSubItem* def) {
  if (def->fontName.length() == 0) return;
  IFont font(def->fontName.c_str(), static_cast<unsigned long>(def->pointSize.value));
  window->setFont(font);
}

// The eight function-option values of a definition, by position (1-based).
int32_t OptionValue(const KLVFunctionOptions& o, int n) {
  // Positions 1 to 7 have their own case; 8 and any number outside the range give additionalInfo2,
  // so a wrong position yields a value rather than an error.
  switch (n) {
    case 1: return o.functionId.value;
    case 2: return o.itemType.value;
    case 3: return o.command.value;
    case 4: return o.itemNum.value;
    case 5: return o.viewNum.value;
    case 6: return o.functionOption.value;
    case 7: return o.additionalInfo.value;
    default: return o.additionalInfo2.value;
  }
}
}  // namespace

// The four combo types that fillDescriptor records as the searchable defineable type. That type
// itself is not listed, because it needs no mapping.
bool IsDesignComboType(int type) {
  return type == CONTROL_TYPE_COMBOBOX || type == CONTROL_TYPE_SUBITEM_COMBOBOX ||
         type == CONTROL_TYPE_DEFINEABLE_COMBOBOX || type == CONTROL_TYPE_SEARCH_COMBOBOX;
}

// Has to agree with makeLiveControl: a type listed here uses up one more window id, and a type
// whose case passes secondId without being listed here would pass 0.
bool HasDesignSecondWindow(int type) {
  return type == CONTROL_TYPE_CUSTOM_MLE || type == CONTROL_TYPE_LISTBOX || type == CONTROL_TYPE_SUBITEMLIST ||
         type == CONTROL_TYPE_SUBITEM_COMBOBOX || type == CONTROL_TYPE_DEFINEABLE_COMBOBOX;
}

ADesignView::ADesignView(KLVModule* module, unsigned long windowId, KLVRecDef* viewDef)
    : AGeneralItemView(module, windowId, viewDef) {}

ADesignView::~ADesignView() {
  // The entries go before the windows they name.
  selectionList.clear();
}

AItemViewItem* ADesignView::viewRecord() const { return viewItem; }

int ADesignView::numControlDefs() const { return viewItem ? viewItem->controls.numItems : 0; }

// Counts from 1. The result is null for a number out of range, without a view record, and for an
// item that is not a control definition, so callers test it before use.
AControlDefSubItem* ADesignView::controlDef(int n) const {
  if (!viewItem || n < 1 || n > viewItem->controls.numItems) return nullptr;
  return dynamic_cast<AControlDefSubItem*>(viewItem->controls.item(n));
}

// Null when the browser is of another class or there is none, which is why initControls and
// updateControl test it before each use.
ADesignBrowse* ADesignView::designBrowse() const { return dynamic_cast<ADesignBrowse*>(browse); }

IWindow* ADesignView::designWindow() const { return viewWindow; }

// Null also for a descriptor without a control, which is what a definition of a type that cannot
// be shown leaves behind.
IWindow* ADesignView::mainWindowOf(int i) {
  KLVControlInfo* d = descriptor(i);
  return d && d->control ? d->control->controlWindow() : nullptr;
}

// The four plain combo types are recorded as the searchable defineable type, since makeLiveControl
// builds them from the same class as that one. The type is the one stored in the definition, not
// the one the shownControlType hook may put in its place. A null control is recorded too, so that
// descriptor i goes on standing for definition i.
void ADesignView::fillDescriptor(int i, KLVControl* control, AControlDefSubItem* def, unsigned long controlId) {
  const int type = def->controlType.value;
  setControlInfo(i, control, IsDesignComboType(type) ? CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX : type,
                 static_cast<int>(controlId), def->fieldNum.value, static_cast<unsigned int>(def->options.value),
                 static_cast<unsigned long>(def->additionalInfo1.value));
}

// The name stays empty without a view record, with a field number of 0 or less, or when no record
// type is printed at the control's position.
KLVString ADesignView::shownFieldName(AControlDefSubItem* def) const {
  KLVString name;
  AItemViewItem* view = viewRecord();
  if (!view || def->fieldNum.value <= 0) return name;
  // The fields are those of the record type printed where the control stands.
  const unsigned long type = view->findDefaultRecTypeForPointInSection(IPoint(def->xPos.value, def->yPos.value));
  KLVRecDef* printed = type ? KLVRecDef::getItemDef(type, 0) : nullptr;
  if (printed) printed->getFieldName(static_cast<unsigned int>(def->fieldNum.value), name, 0, 1);
  return name;
}

// Creates the window for one definition, or returns null if its type has none. The id c goes in
// and out: a compound type raises it by one, so on return it is the id of the control itself. With
// recreated set, the field type is always string, tabs stay off in a multi-line field, and a
// select list is not refreshed.
KLVControl* ADesignView::makeLiveControl(AControlDefSubItem* def, unsigned long& c, bool recreated,
                                        KLVViewWindow* w) {
  // The hook may show one type as another; the switch and the count of ids both follow the shown
  // type, so they cannot disagree.
  const int type = DesignBuild.shownControlType ? DesignBuild.shownControlType(def->controlType.value)
                                                : def->controlType.value;
  const int options = def->options.value;
  // A field type of 0 in the definition falls back to string, as does each recreated control.
  const unsigned int fieldType =
      recreated || def->fieldType.value == 0 ? static_cast<unsigned int>(FIELD_TYPE_STRING)
                                               : static_cast<unsigned int>(def->fieldType.value);
  const IRectangle rect(IPoint(def->xPos.value, def->yPos.value), ISize(def->width.value, def->height.value));
  // A compound control's second window takes c, the control itself c + 1.
  unsigned long secondId = 0;
  if (HasDesignSecondWindow(type)) {
    secondId = c;
    c += 1;
  }
  const unsigned long id = c;
  IFont* defaultFont = KLVSystemInfo::defaultFont();
  switch (type) {
    case CONTROL_TYPE_TEXT: {
      auto* t = new KLVHeadingText(id, w, w, rect, IStaticText::defaultStyle(), 1);
      t->setText(IString(def->defaultValue));
      ApplyDefinitionFont(t, def);
      AlignAsPrinted(t, def);
      return t;
    }
    case CONTROL_TYPE_ENTRY_FIELD: {
      auto* e = new KLVEntryFieldWithHeading(id, w, w, rect, IEntryField::defaultStyle(), 0, fieldType,
                                             def->specialControlId.value == 7 ? 1 : 0, 255,
                                             def->defaultValue.length() > 0 ? 1 : 0);
      e->setFont(*defaultFont);
      // The default value of the definition serves as the heading here, not as the contents of the
      // entry field.
      e->setHeading(def->defaultValue);
      return e;
    }
    case CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD: {
      IMultiLineEdit::Style style = IMultiLineEdit::Style(IWindow::visible);
      // Bit 2 of the options turns on word wrap and bit 1 turns on tabs: options 3 gives both,
      // options 2 wraps without tabs.
      if (options & 2) style = style | IMultiLineEdit::wordWrap;
      auto* m = new KLVMultiLineEntryField(id, w, w, rect, style, 0, fieldType, 0, 0);
      m->enableTabs(!recreated && (options & 1) != 0);
      return m;
    }
    case CONTROL_TYPE_CUSTOM_MLE: {
      auto* m = new KLVCustomMLE(module, id, secondId, w, w, rect, IMultiLineEdit::defaultStyle(), 0,
                                 FIELD_TYPE_STRING, 0, 0, this);
      m->setFont(*defaultFont);
      m->functionOptions = def->functionOptions;
      // The fallback is written into the definition itself, not only onto the button, so whatever
      // reads the definition afterwards finds "Edit" there. It has to come before setExtraName,
      // which reads it.
      if (def->extraName.length() == 0) def->extraName = "Edit";
      m->setExtraName(def->extraName);
      m->setHeading(def->defaultValue);
      // The button is shown for its looks and place only; disabled, it cannot be pressed while
      // designing.
      if (m->editButton) m->editButton->disable();
      return m;
    }
    case CONTROL_TYPE_LISTBOX: {
      auto* l = new KLVListBoxWithTitle(module, id, secondId, w, w, rect, IListBox::defaultStyle(), 0,
                                        KLVLIST_KIND_LIST_HANDLE, 0, 0, 0, 0, 0, 0);
      l->setFont(*defaultFont);
      l->setHeading(def->defaultValue);
      return l;
    }
    case CONTROL_TYPE_SUBITEMLIST: {
      auto* l = new KLVSubItemList(module, id, secondId, w, w, rect, IListBox::defaultStyle(), 0,
                                   KLVLIST_KIND_LIST_HANDLE, 0, 0, 0, 0, 0, 0);
      // As with "Edit" above, the fallback name becomes part of the definition.
      if (def->extraName.length() == 0) def->extraName = "Add New";
      l->setFont(*defaultFont);
      l->setExtraName(def->extraName);
      l->setHeading(def->defaultValue);
      // Values stored in the definition go into the list's own field array; without any, the array
      // is left as the list created it.
      if (def->values.numItems > 0) def->loadValuesIntoFieldArray(module, &l->fieldArray);
      if (l->addNewButton) l->addNewButton->disable();
      return l;
    }
    case CONTROL_TYPE_COMBOBOX:
    case CONTROL_TYPE_SEARCH_COMBOBOX:
    case CONTROL_TYPE_SUBITEM_COMBOBOX:
    case CONTROL_TYPE_DEFINEABLE_COMBOBOX: {
      setControlDefNumberText(def, type);
      // The same two combo types that HasDesignSecondWindow lists, so secondId holds a real id
      // exactly when it is passed on.
      const bool withButton = type == CONTROL_TYPE_SUBITEM_COMBOBOX || type == CONTROL_TYPE_DEFINEABLE_COMBOBOX;
      auto* b = new KLVSearchItemComboBox(module, id, withButton ? secondId : 0, kSearchComboItemType, w, w, rect,
                                          IComboBox::defaultStyle(), 0, KLVLIST_KIND_COMBO_HANDLE, 0, 0,
                                          static_cast<unsigned int>(options));
      if (withButton && b->addNewButton) b->addNewButton->disable();
      return b;
    }
    case CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX: {
      auto* b = new KLVSearchItemComboBox(module, id, 0, static_cast<unsigned long>(def->additionalInfo1.value), w,
                                          w, rect, IComboBox::defaultStyle(), 0, KLVLIST_KIND_COMBO_HANDLE, 0, 0,
                                          static_cast<unsigned int>(options));
      // Positions 2, 7 and 3 are the item type, the additional info and the command; the search
      // check box below passes the same three in the same order.
      b->setSearchInfo(static_cast<unsigned long>(OptionValue(def->functionOptions, 2)),
                       static_cast<unsigned int>(OptionValue(def->functionOptions, 7)),
                       OptionValue(def->functionOptions, 3));
      return b;
    }
    case CONTROL_TYPE_CHECKBOX: {
      KLVCheckBox* box = nullptr;
      // Either the option bit or the special id gives the advanced box. If both are present the
      // bit decides, and the kind is defaultItemKind.
      if ((options & 1) || def->specialControlId.value == 53) {
        auto* a = new KLVAdvancedCheckBox(id, w, w, rect, ICheckBox::defaultStyle(), 0);
        a->kind = (options & 1) ? KLVAdvancedCheckBox::defaultItemKind : KLVAdvancedCheckBox::showOnCalendarKind;
        box = a;
      } else {
        box = new KLVCheckBox(id, w, w, rect, ICheckBox::defaultStyle(), 0, def->additionalInfo1.value, options);
      }
      box->setText(IString(def->defaultValue));
      return box;
    }
    case CONTROL_TYPE_RADIOBUTTON: {
      auto* r = new KLVRadioButton(id, w, w, rect, IRadioButton::defaultStyle(), 0);
      r->setText(IString(def->defaultValue));
      return r;
    }
    case CONTROL_TYPE_RADIOBUTTONGROUP: {
      auto* r = new KLVRadioButtonGroup(id, w, w, rect, IRadioButton::defaultStyle(), 0, 0, 0, 0);
      r->setText(IString(def->defaultValue));
      return r;
    }
    case CONTROL_TYPE_PUSHBUTTON: {
      auto* p = new KLVUserPushButton(id, w, w, rect, IPushButton::defaultStyle(), this, 0);
      p->handler.functionOptions = def->functionOptions;
      p->setText(IString(ButtonText(def->defaultValue)));
      // Pressing it on the design surface runs nothing.
      p->handler.stopHandlingEventsFor(w);
      return p;
    }
    case CONTROL_TYPE_GROUPBOX:
    case CONTROL_TYPE_SECTIONBOX: {
      KLVGroupBoxControl* g = type == CONTROL_TYPE_GROUPBOX
                                  ? new KLVGroupBoxControl(id, w, w, rect, IGroupBox::defaultStyle())
                                  : new KLVSectionBoxControl(id, w, w, rect, IGroupBox::defaultStyle());
      g->setText(IString(def->defaultValue));
      return g;
    }
    case CONTROL_TYPE_ITEM_SELECTLIST: {
      // The list is given the address of the definition's own columns, not a copy made here.
      auto* s = new KLVItemSelectList(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0), id, w, rect,
                                      static_cast<unsigned int>(options),
                                      static_cast<unsigned long>(def->additionalInfo1.value), 0, &def->columns, 0);
      s->setBackgroundColor(IColor(IColor::white));
      s->stopHandling();
      // Only the first build fills the list; a recreated one is left without this refresh.
      if (!recreated) s->refresh();
      return s;
    }
    case CONTROL_TYPE_DISPLAY_FIELD: {
      // This type has no second window, so c and id are the same number here.
      auto* d = new KLVDisplayField(c, w, w, def, rect, IStaticText::defaultStyle());
      // Without a text of its own, the field shows the name of the field it prints, so that it can
      // be told apart on the surface.
      if (def->defaultValue.length() == 0) d->setText(IString(shownFieldName(def)));
      d->setBackgroundColor(IColor(IColor::darkGray));
      AlignAsPrinted(d, def);
      AlignAsPrinted(d->heading, def);
      return d;
    }
    case CONTROL_TYPE_GRAPHIC_PUSHBUTTON: {
      // A bitmap id other than 0 wins. Only with 0 is the default value read as a file name, and a
      // name that cannot be loaded still gives a button, with an empty picture.
      const unsigned long bitmapId = static_cast<unsigned long>(def->additionalInfo1.value);
      auto* g = bitmapId != 0
                    ? new KLVUserGraphicPushButton(id, w, w, bitmapId, rect, IPushButton::defaultStyle(), this, options)
                    : new KLVUserGraphicPushButton(id, w, w, DesignBitmapFile(def->defaultValue), rect,
                                                   IPushButton::defaultStyle(), this, options);
      g->handler.functionOptions = def->functionOptions;
      // The mnemonic is the low byte of additionalInfo2 behind a '~': 83 gives "~S". With 0 the
      // string ends right after the '~'.
      char text[3] = {'~', static_cast<char>(def->additionalInfo2.value & 0xFF), 0};
      g->setText(text);
      g->handler.stopHandlingEventsFor(w);
      return g;
    }
    case CONTROL_TYPE_BITMAP: {
      const unsigned long bitmapId = static_cast<unsigned long>(def->additionalInfo1.value);
      // Same choice as for the graphic push button: the id first, the file name only when the id
      // is 0.
      if (bitmapId != 0) return new KLVBitmapControl(id, w, w, bitmapId, rect, IBitmapControl::defaultStyle());
      return new KLVBitmapControl(id, w, w, DesignBitmapFile(def->defaultValue), rect, IBitmapControl::defaultStyle());
    }
    case CONTROL_TYPE_SEARCH_FIELD: {
      auto* s = new KLVSearchField(id, w, w, rect, IEntryField::defaultStyle(), 0, fieldType, 0, 255,
                                   static_cast<unsigned int>(options), 0,
                                   static_cast<unsigned long>(def->additionalInfo2.value), def->defaultValue);
      // Beyond the three values the other search controls pass, this one takes positions 4 and 8,
      // the item number and the second additional info.
      s->setSearchInfo(static_cast<unsigned long>(OptionValue(def->functionOptions, 2)),
                       static_cast<unsigned int>(OptionValue(def->functionOptions, 7)),
                       OptionValue(def->functionOptions, 3),
                       static_cast<unsigned long>(OptionValue(def->functionOptions, 4)),
                       static_cast<unsigned int>(OptionValue(def->functionOptions, 8)));
      return s;
    }
    case CONTROL_TYPE_SEARCH_CHECKBOX: {
      auto* s = new KLVSearchCheckBox(id, w, w, rect, ICheckBox::defaultStyle(), 0, def->additionalInfo1.value,
                                      options, static_cast<unsigned int>(def->additionalInfo2.value));
      s->setText(IString(def->defaultValue));
      s->setSearchInfo(static_cast<unsigned long>(OptionValue(def->functionOptions, 2)),
                       static_cast<unsigned int>(OptionValue(def->functionOptions, 7)),
                       OptionValue(def->functionOptions, 3));
      return s;
    }
    case CONTROL_TYPE_PRINT_CHECKBOX: {
      auto* p = new KLVPrintCheckBox(id, w, w, rect, ICheckBox::defaultStyle(), 0, def->additionalInfo1.value, options);
      p->setText(IString(def->defaultValue));
      return p;
    }
    default:
      // 0, 1, 18 and unknown types have no live control.
      return nullptr;
  }
}

// Builds the controls of the whole view. Palette and handlers are set up first, and resize
// handling is off until the last control stands, so the early returns of a later change must not
// skip switching it on again.
int ADesignView::initControls(KLVViewWindow* w) {
  ADesignBrowse* b = designBrowse();
  if (b) {
    b->choosePaletteSet();
    b->attachViewHandlers(this);
    b->suspendResizeHandling(true);
  }
  KLVWindow::getPixelsPerMeter(pixelsPerMeterV, pixelsPerMeterH);
  // Each control stands in the box its definition gives, the box the surface
  // selects and stores, whatever its font (a text is not grown to its line).
  if (w) IKeepChildrenAsDesigned(*w);
  const int n = numControlDefs();
  // The table is sized to the definitions before the loop fills it, so definition i and descriptor
  // i share one index.
  initControlInfo(n);
  unsigned long c = DESIGN_FIRST_WINDOW_ID;
  int skipped = 0;
  for (int i = 1; i <= n; ++i) {
    AControlDefSubItem* def = controlDef(i);
    // An item that is not a control definition uses no window ids and leaves its descriptor as
    // initControlInfo made it.
    if (!def) continue;
    const unsigned long controlId = c + 1;
    // Spaces the ids so that a compound control's two windows never meet a neighbour's. From a
    // first id F, a simple control gets F+3 and the next one F+6; a compound one gets F+3 and F+4,
    // and the next starts at F+7.
    c += 3;
    KLVControl* control = makeLiveControl(def, c, false, w);
    if (!control) ++skipped;
    fillDescriptor(i, control, def, controlId);
  }
  w->setFont(*KLVSystemInfo::defaultFont());
  // The count covers definitions for which makeLiveControl gave null; the user hears of them once
  // for the whole view, and only if the flag is set.
  if (skipped > 0 && DesignBuild.notesControlsLeftOut)
    KLVMsg::userMsg(KLVString(std::to_string(skipped)) +
                        " control(s) of this view are of a type the designer cannot show.  They are left out.",
                    KLVStyle::notice, b);
  if (b) b->suspendResizeHandling(false);
  return 0;
}

// Replaces the live control of definition n, counted from 1, after the definition changed, or
// makes the first one for a definition just added. The old windows go first, then the new control
// is built, recorded, given the surface's handlers and, if it replaced another, selected. The
// result is 0 even when nothing was done.
int ADesignView::updateControl(KLVDialog* viewWindowArg, unsigned long n) {
  ADesignBrowse* b = designBrowse();
  auto* w = dynamic_cast<KLVViewWindow*>(viewWindowArg);
  if (b) b->suspendResizeHandling(true);
  const int defs = numControlDefs();
  // False when the table has no entry for n yet, as for a definition added since it was set up.
  // The table is then set up for the present number of definitions, and below there is neither an
  // old control to destroy nor a selection to restore.
  const bool tableLongEnough = controlInfo && numControls() >= static_cast<int>(n);
  if (!tableLongEnough) setupControlInfo(defs);
  AControlDefSubItem* def = w ? controlDef(static_cast<int>(n)) : nullptr;
  if (def) {
    ADesignSurfaceHandler* surface = b ? b->surfaceHandler : nullptr;
    // Has to come before the old windows are destroyed, while the windows the selection refers to
    // still exist.
    if (surface) surface->deselectAll(this);
    KLVControlInfo* d = descriptor(static_cast<int>(n));
    if (tableLongEnough && d && d->control) {
      KLVControl* control = d->control;
      // Cleared before the windows go, so that a lookup made while they are being destroyed does
      // not find the dying control.
      d->control = nullptr;
      destroyControlWindows(control->controlWindow(), control);
    }
    const bool isSelectList = def->controlType.value == CONTROL_TYPE_ITEM_SELECTLIST;
    // Kept aside because the frame is deleted before a select list is built and made anew after
    // it; the new frame then takes back the old rectangle.
    const IRectangle frameRect = viewFrameRect;
    if (isSelectList && viewFrame) {
      delete viewFrame;
      viewFrame = nullptr;
    }
    unsigned long c = DESIGN_RECREATED_WINDOW_ID + n;
    KLVControl* control = makeLiveControl(def, c, true, w);
    fillDescriptor(static_cast<int>(n), control, def, DESIGN_RECREATED_WINDOW_ID + n);
    if (isSelectList) {
      createViewFrame();
      viewFrame->moveSizeTo(frameRect);
      viewFrameRect = frameRect;
    }
    // Done once the new control is in the table, and before findSelectionEntry looks for its
    // window.
    rebuildSelectionList();
    IWindow* main = control ? control->controlWindow() : nullptr;
    if (main && surface) {
      // The new window has none of the handlers the old one had; without these calls the mouse and
      // the keyboard would not reach the surface through it.
      surface->handleMouseFor(main);
      surface->handleKeysFor(main);
    }
    if (main && tableLongEnough && surface) {
      surface->selectControlWindows(this, main);
      if (ADesignSelectionEntry* e = findSelectionEntry(main)) surface->placeSizingHandles(e);
    }
    const IRectangle r(IPoint(def->xPos.value, def->yPos.value), ISize(def->width.value, def->height.value));
    // The frame needs work only if the control has a real box that sticks out of it. With a frame
    // from 0 to 400 across, a control at 380 with width 40 reaches 420 and causes a refresh.
    if (!(r == IRectangle()) && !viewFrameRect.contains(r)) refreshSelectionFrame();
  }
  if (w) w->setFont(*KLVSystemInfo::defaultFont());
  if (b) b->suspendResizeHandling(false);
  return 0;
}

// A flag other than 0, or a missing browser, leaves title and info text as they are.
int ADesignView::showItem(KLVRecBrowse* b, KLVRec* rec, int flag) {
  if (flag != 0 || !b) return 0;
  setSubTitleForItem(b, rec);
  b->setInfoText(KLVRecInfoText(rec).c_str());
  return 0;
}

int ADesignView::setSubTitleForItem(KLVRecBrowse* b, KLVRec* rec) {
  auto* view = dynamic_cast<AItemViewItem*>(rec);
  // Only a view record that has its record definition changes the title; any other record leaves
  // the old title standing.
  if (b && view && view->recDef) b->setViewTitle(view->name);
  return 0;
}

// Reads the change flag kept in memory with the record and compares no contents; a null record
// counts as unchanged.
int ADesignView::hasItemChanged(KLVRecBrowse*, KLVRec* rec) {
  return rec && (rec->ramFlags & RECFLAG_CHANGED) ? 1 : 0;
}
