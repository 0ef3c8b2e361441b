// The simple controls of item views.
#include "imsgbox.h"
#include "klvviewcontrols.h"

#include "browse.h"
#include "calendar.h"
#include "ifont.h"
#include "klvprog.h"
#include "klvreminder.h"
#include "viewitem.h"

// Builds the small controls of an item view and moves record state in and out of them.
// setGeneralValue fills a control from a whole record, hasGeneralValueChanged compares the two,
// and getGeneralValue writes back; clicks arrive through selected() or, for user buttons, through
// a command handler placed on the parent window. Headings are separate windows beside their field,
// sized with the shared measureText pointer, so the font has to be set before a text is measured.
// Distances such as the gap after a heading pass through the two scaling functions here.
int KLVScaledH(unsigned long n) { return static_cast<int>(KLVSystemInfo::scaleValue(n, 1, 0)); }
int KLVScaledV(unsigned long n) { return static_cast<int>(KLVSystemInfo::scaleValue(n, 0, 0)); }

namespace {
ISize MeasureInFont(IWindow* window, const KLVString& text) { return window->textExtent(IString(text)); }
}  // namespace

// Measures in the font the given window has at that moment; a replacement takes effect for each
// later heading layout.
ISize (*KLVHeadingText::measureText)(IWindow*, const KLVString&) = MeasureInFont;

// With autoDelete set the library deletes the object when its window is destroyed, so it must come
// from new; with 0 its creator has to delete it.
KLVHeadingText::KLVHeadingText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                               const IStaticText::Style& style, int autoDelete)
    : IStaticText(id, parent, owner, rect, style) {
  if (autoDelete) setAutoDeleteObject(true);
}

KLVGroupBoxControl::KLVGroupBoxControl(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                       const IGroupBox::Style& style)
    : IGroupBox(id, parent, owner, rect, style) {
  setAutoDeleteObject(true);
}

KLVPushButton::KLVPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                             const IPushButton::Style& style)
    : IPushButton(id, parent, owner, rect, style) {
  setAutoDeleteObject(true);
}

KLVRadioButton::KLVRadioButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                               const IRadioButton::Style& style, int notifyFlag)
    : IRadioButton(id, parent, owner, rect, style), KLVControl(notifyFlag) {
  setAutoDeleteObject(true);
}

// ---- Entry field with heading ----

KLVEntryFieldWithHeading::KLVEntryFieldWithHeading(unsigned long id, IWindow* parent, IWindow* owner,
                                                   const IRectangle& rect, const IEntryField::Style& style,
                                                   unsigned long labelId, unsigned int fieldType, int notifyFlag,
                                                   int limit, int hasHeading)
    : KLVEntryField(id, parent, owner, rect, style, labelId, fieldType, notifyFlag, limit),
      headingFieldType(fieldType),
      hasHeading(hasHeading) {
  if (hasHeading) {
    // Only a placeholder with an empty rectangle: setHeading takes parent, owner and id from it,
    // then replaces it with one of the right size.
    heading = new KLVHeadingText(id, parent, owner, IRectangle(), IStaticText::defaultStyle(), 1);
    setHeading(" ");
  }
}

// Destroys the old heading and makes a new one from the field's current position and size, so it
// has to be called again after the field moves. Without hasHeading it does nothing.
int KLVEntryFieldWithHeading::setHeading(KLVString text) {
  if (!hasHeading) return 0;
  // Parent, owner and id must be read before the delete below, since the new heading inherits them
  // from the old one.
  IWindow* parentWindow = heading ? heading->parent() : parent();
  IWindow* ownerWindow = heading ? heading->owner() : owner();
  unsigned long headingId = heading ? heading->id() : id();
  delete heading;
  heading = nullptr;
  ISize extent = KLVHeadingText::measureText(this, text);
  IPoint at = position();
  // A whole line of the font high, centred on the field so that both texts
  // share their baseline.
  const long line = extent.height();
  // The heading ends a scaled 3 units left of the field. For a field at (100, 50) that is 24 high
  // and a text of 40 by 16, the left edge is 60 less that gap and the bottom is 50 + (24 - 16) / 2
  // = 54.
  IRectangle rect(IPoint(at.x() - extent.width() - KLVScaledH(3), at.y() + (size().height() - line) / 2),
                  ISize(extent.width(), line));
  heading = new KLVHeadingText(headingId, parentWindow, ownerWindow, rect, IStaticText::defaultStyle(), 1);
  if (text.length() > 0) heading->setText(IString(text));
  else heading->hide();
  return 0;
}

// ---- Display field ----

KLVDisplayField::KLVDisplayField(unsigned long& id, IWindow* parent, IWindow* owner, AControlDefSubItem* definition,
                                 const IRectangle& rect, const IStaticText::Style& style)
    : KLVHeadingText(id, parent, owner, rect, style, 1) {
  functionOptions = definition->functionOptions;
  options.value = definition->options.value;
  additionalInfo1.value = definition->additionalInfo1.value;
  additionalInfo2.value = definition->additionalInfo2.value;
  specialControlId.value = definition->specialControlId.value;
  // The font is settled before getHeadingWidth runs below, because that measures in this field's
  // font.
  setFont(*KLVSystemInfo::defaultFont());
  setText(IString(definition->defaultValue));
  if (definition->fontName.length() > 0) {
    IFont font(definition->fontName.c_str(), static_cast<unsigned long>(definition->pointSize.value));
    setFont(font);
  }
  const KLVString& title = definition->additionalString;
  if (title.length() == 0) return;
  int w = getHeadingWidth(title, 0);
  // The heading takes over the left end of rect and the field shifts right at unchanged size. With
  // left 10 and a heading 50 wide, the heading covers 10 to 60 and the field starts at 60 plus the
  // gap.
  moveTo(IPoint(rect.left() + w + KLVScaledH(3), rect.bottom()));
  // id is the caller's own counter. Starting from 100, an untitled field leaves it at 100; a
  // titled one keeps 100, gives its heading 101 and hands 101 back.
  id = id + 1;
  heading = new KLVHeadingText(id, parent, parent, IRectangle(rect.bottomLeft(), ISize(w, rect.height())),
                               IStaticText::defaultStyle(), 1);
  heading->setText(IString(title));
}

int KLVDisplayField::getHeadingWidth(KLVString text, int addBlank) {
  if (addBlank) text += " ";
  return measureText(this, text).width();
}

// record must be a KLVRec pointer passed as void, since it is cast straight back to that. A null
// record or one that is no KLVItem clears the text, so nothing of the previously shown record
// stays.
int KLVDisplayField::setGeneralValue(void* record, int fieldType) {
  if (fieldType != 0) {
    KLVMsg::userMsg("A display field was given a field value (FieldType == 0).", KLVStyle::failure, this);
    return 0;
  }
  if (specialControlId.value != dataStringControlId) return 0;
  auto* item = dynamic_cast<KLVItem*>(static_cast<KLVRec*>(record));
  KLVItem* linked = nullptr;
  // The first type that finds a linked record wins; additionalInfo2 is tried only when
  // additionalInfo1 is 0 or finds none.
  for (int32_t type : {additionalInfo1.value, additionalInfo2.value})
    if (item && !linked && type != 0) linked = item->linkList.findLinkedRecGivenRecType(static_cast<unsigned long>(type));
  KLVString text;
  if (linked) {
    text = KLVString("Relates To: ") + linked->dataString(nullptr, 0);
    // The found record belongs to this method, so it is deleted once its text has been copied into
    // the line.
    delete linked;
  }
  setText(IString(text));
  return 0;
}

// ---- Advanced check box ----

KLVAdvancedCheckBox::KLVAdvancedCheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                         const ICheckBox::Style& style, int notifyFlag)
    : KLVCheckBox(id, parent, owner, rect, style, notifyFlag, 0, 0) {
  // Makes the box its own select handler, which is how clicks reach selected(). kind is still 0
  // here, and the box does nothing special until its creator sets it.
  ISelectHandler::handleEventsFor(this);
}

namespace {
// The sub-record a default-item box is handed, or null (reported) for any other record.
KLVSubRec* DefaultItemRecord(void* record) {
  auto* rec = static_cast<KLVRec*>(record);
  // A null record fails this test too and is reported like a record of the wrong sort.
  if (rec && rec->isSubRec()) return static_cast<KLVSubRec*>(rec);
  KLVMsg::userMsg("The default-item box of this view was given a record that is no sub-record.", KLVStyle::failure,
                  nullptr);
  return nullptr;
}

// True for a record already marked to become the default, for the one at the array's defaultPos,
// and for a record numbered 0 when the array is empty or absent, so a first sub-record starts as
// the default. With defaultPos 1 and two items, an unmarked record numbered 0 gives false.
bool IsDefaultItem(KLVSubRec* rec) {
  KLVRecArray* array = rec->ownerArray;
  if (rec->ramFlags & RECFLAG_DEFAULT_ON_SAVE) return true;
  if (array && static_cast<long>(rec->recNum) == array->defaultPos) return true;
  return rec->recNum == 0 && (!array || array->numItems == 0);
}
}  // namespace

int KLVAdvancedCheckBox::setGeneralValue(void* record, int) {
  switch (kind) {
    case defaultItemKind:
      if (KLVSubRec* rec = DefaultItemRecord(record)) select(IsDefaultItem(rec));
      break;
    case showOnCalendarKind: {
      auto* item = dynamic_cast<KLVItem*>(static_cast<KLVRec*>(record));
      unsigned long eventType = KLVCalendarEvent::findRecType(0);
      KLVItem* event = item && eventType ? item->linkList.findLinkedRecGivenRecType(eventType) : nullptr;
      if (event) {
        select(true);
        delete event;
      } else if (item && item->recNum != 0) {
        select(false);
      }
      break;
    }
    case showRemindersKind:
      // Here the result is read as the box's state; selected() instead passes the state in, with 0
      // as second argument.
      select(KLVReminderThread::startReminding(0, 1) != 0);
      break;
    default:
      break;
  }
  return 0;
}

// Only ever sets the mark. Clearing is not needed for a deselected box, because another sub-record
// has to take over as default.
int KLVAdvancedCheckBox::getGeneralValue(void* record, int) {
  if (kind != defaultItemKind) return 0;
  if (KLVSubRec* rec = DefaultItemRecord(record))
    if (isSelected()) rec->ramFlags |= RECFLAG_DEFAULT_ON_SAVE;
  return 0;
}

// Ask this before getGeneralValue: once that has set the mark, IsDefaultItem agrees with the box
// and the change no longer shows.
int KLVAdvancedCheckBox::hasGeneralValueChanged(void* record, int) {
  if (kind != defaultItemKind) return 0;
  KLVSubRec* rec = DefaultItemRecord(record);
  return rec && isSelected() != IsDefaultItem(rec) ? 1 : 0;
}

bool KLVAdvancedCheckBox::selected(IControlEvent&) {
  switch (kind) {
    case defaultItemKind:
      // isSelected() already gives the state after the click, so a selected box here was just
      // turned on and the event may pass on.
      if (isSelected()) return false;
      // Selected again before the message opens, so the box never stands cleared while the user
      // reads it.
      select(true);
      KLVMsg::userMsg("There must always be a default item.  You can only turn off the default by making a "
                      "different item the default.",
                      IMessageBox::okButton | IMessageBox::informationIcon | IMessageBox::moveable, this);
      return true;
    case showOnCalendarKind: {
      auto* view = dynamic_cast<KLVViewWindow*>(parent());
      KLVRecView* recView = view ? view->recView : nullptr;
      // The other value methods report nothing for this kind, so the changed flag on the current
      // record is what carries the click. It is set only when the parent is a view window with a
      // browse.
      if (KLVRec* rec = recView && recView->browse ? recView->curRec() : nullptr) rec->ramFlags |= RECFLAG_CHANGED;
      return true;
    }
    case showRemindersKind:
      KLVReminderThread::startReminding(isSelected() ? 1 : 0, 0);
      return true;
    default:
      return false;
  }
}

// ---- User push buttons ----

KLVUserButtonCommand::KLVUserButtonCommand(IWindow* button, KLVRecView* view, KLVControl* control, int optionWord)
    : view(view), optionWord(optionWord), button_(button), control_(control) {
  // The handler sits on the parent window, so it also sees commands of the other controls there;
  // command() picks out its own button by id.
  if (IWindow* parentWindow = button->parent()) handleEventsFor(parentWindow);
}

int KLVUserButtonCommand::command(ICommandEvent& event) {
  // Only the low 16 bits count: 0x1000A and 0x000A match. Buttons under one parent therefore need
  // ids that differ in those bits. Returning 0 leaves the command to other handlers.
  if ((event.commandId() & 0xFFFF) != (button_->id() & 0xFFFF)) return 0;
  functionOptions.executeFunction(view, control_, nullptr);
  // Bit 0 of optionWord decides the focus: clear, it returns to the button; set, it stays where
  // the function left it.
  if (!(optionWord & 1)) button_->setFocus();
  return 1;
}

// The handler is a member and lives as long as the button. It is built after the KLVPushButton
// base, so the parent it asks for already exists; its functionOptions are filled in afterwards.
KLVUserPushButton::KLVUserPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                     const IPushButton::Style& style, AGeneralItemView* view, int optionWord)
    : KLVPushButton(id, parent, owner, rect, style), handler(this, view, this, optionWord) {}

KLVUserGraphicPushButton::KLVUserGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner,
                                                   unsigned long bitmapId, const IRectangle& rect,
                                                   const IGraphicPushButton::Style& style, AGeneralItemView* view,
                                                   int optionWord)
    : KLVGraphicPushButton(id, parent, owner, bitmapId, rect, style), handler(this, view, this, optionWord) {}

KLVUserGraphicPushButton::KLVUserGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner,
                                                   const IBitmapHandle& bitmap, const IRectangle& rect,
                                                   const IGraphicPushButton::Style& style, AGeneralItemView* view,
                                                   int optionWord)
    : KLVGraphicPushButton(id, parent, owner, bitmap, rect, style), handler(this, view, this, optionWord) {}
