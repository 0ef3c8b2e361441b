// Combo boxes and list boxes whose items carry handles: values by position or
// by handle, keeping a record's item in step, and the type-ahead of combo boxes.
#include "controls.h"
#include "klvprog.h"
#include "klvrec.h"

// While it lives, changes the program makes to a combo box's entry do not
// reach the type-ahead.
class KLVTypeAheadPause {
public:
  // With type-ahead off, edit_ is null and both constructor and destructor do nothing. Pauses do
  // not count themselves: the end of an inner one attaches the handler again while an outer one
  // still lives, so they must not be nested.
  explicit KLVTypeAheadPause(KLVComboBox& box) : box_(box), edit_(box.typeAhead ? box.editField() : nullptr) {
    if (edit_) box_.IEditHandler::stopHandlingEventsFor(edit_);
  }
  ~KLVTypeAheadPause() {
    if (edit_) box_.IEditHandler::handleEventsFor(edit_);
  }
  // A copy would attach the handler a second time when it is destroyed.
  KLVTypeAheadPause(const KLVTypeAheadPause&) = delete;
  KLVTypeAheadPause& operator=(const KLVTypeAheadPause&) = delete;

private:
  KLVComboBox& box_;
  IEntryField* edit_;
};

KLVComboBox::KLVComboBox(unsigned long id, IWindow* parent, unsigned long labelId, unsigned int kind, int tag, int limit,
                         int typeAhead, int freeText)
    : IComboBox(id, parent), KLVControl(tag), KLVLabelledControl(this), kind(kind), typeAhead(typeAhead), freeText(freeText) {
  setUp(labelId, limit);
}

KLVComboBox::KLVComboBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                         const IComboBox::Style& style, unsigned long labelId, unsigned int kind, int tag, int limit,
                         int typeAhead, int freeText)
    : IComboBox(id, parent, owner, rect, style), KLVControl(tag), KLVLabelledControl(this), kind(kind),
      typeAhead(typeAhead), freeText(freeText) {
  setUp(labelId, limit);
}

void KLVComboBox::setUp(unsigned long labelId, int limit) {
  setAutoDeleteObject(true);
  if (limit > 0) setLimit(static_cast<unsigned long>(limit));
  // The handler listens to the entry inside the combo box, not to the box itself, so a box without
  // an edit field gets no type-ahead.
  if (typeAhead) {
    if (IEntryField* e = editField()) IEditHandler::handleEventsFor(e);
  }
  // enter() is called only for boxes with free text, because the select handler is attached for
  // them alone.
  if (freeText) ISelectHandler::handleEventsFor(this);
  makeLabel(labelId, parent());
}

unsigned long KLVComboBox::addAsLastWithHandle(const char* text, unsigned long handle) {
  KLVTypeAheadPause pause(*this);
  unsigned long i = addAsLast(IString(text));
  setItemHandle(i, handle);
  return i;
}

unsigned long KLVComboBox::addAscendingWithHandle(const char* text, unsigned long handle) {
  KLVTypeAheadPause pause(*this);
  // The sort order decides where the item lands, so the handle has to be set at the index that
  // addAscending returns.
  unsigned long i = addAscending(IString(text));
  setItemHandle(i, handle);
  return i;
}

// Turns a value into an index. In a position combo, values count from 1, so 3 means index 2, and 0
// is taken as the first item as well. In other kinds the value is an item handle, and fromEnd
// decides which of several equal handles is found.
unsigned long KLVComboBox::indexForValue(unsigned long value, bool fromEnd) const {
  unsigned long n = count();
  if (kind == KLVLIST_KIND_COMBO_POSITION) {
    unsigned long i = value == 0 ? 0 : value - 1;
    return i < n ? i : notFound;
  }
  if (fromEnd) {
    // The test comes before the decrement takes effect, so the unsigned index runs down to 0 and
    // stops, also in an empty list.
    for (unsigned long i = n; i-- > 0;)
      if (itemHandle(i) == value) return i;
  } else {
    for (unsigned long i = 0; i < n; ++i)
      if (itemHandle(i) == value) return i;
  }
  return notFound;
}

// Zero clears the selection only where emptiness is allowed; elsewhere it is looked up like any
// other value. A value that is not found leaves the selection as it was, and the result is 0 all
// the same.
int KLVComboBox::selectValue(unsigned long value, bool fromEnd) {
  KLVTypeAheadPause pause(*this);
  if (value == 0 && emptyAllowed) {
    deselectAll();
    return 0;
  }
  unsigned long i = indexForValue(value, fromEnd);
  if (i != notFound) select(i);
  return 0;
}

int KLVComboBox::readValue(unsigned long& value) {
  unsigned long i = selection();
  if (i == notFound) {
    value = 0;
    // Having no selection is a failure only if the box must not be empty. The value is set to 0 in
    // both cases.
    return emptyAllowed ? 0 : RC_FAILED;
  }
  value = kind == KLVLIST_KIND_COMBO_POSITION ? i + 1 : itemHandle(i);
  return 0;
}

int KLVComboBox::getValue(int& value) {
  unsigned long v = 0;
  int rc = readValue(v);
  value = static_cast<int>(v);
  return rc;
}

int KLVComboBox::getValue(unsigned long& value) { return readValue(value); }

int KLVComboBox::getValue(KLVInt& value) {
  unsigned long v = 0;
  int rc = readValue(v);
  value.value = static_cast<int32_t>(v);
  return rc;
}

int KLVComboBox::setValue(int value) { return selectValue(static_cast<unsigned long>(value), false); }
int KLVComboBox::setValue(unsigned long value) { return selectValue(value, false); }
// Of two items with the handle, the integer value selects the last one.
int KLVComboBox::setValue(KLVInt& value) { return selectValue(static_cast<uint32_t>(value.value), true); }

int KLVComboBox::getValue(KLVString& text) {
  text = KLVString(IComboBox::text());
  return 0;
}

// An empty text clears the selection. Any other text selects its item if there is one; if not, a
// list-only box is cleared, while other boxes take the text into their entry.
int KLVComboBox::setValue(KLVString& text) {
  KLVTypeAheadPause pause(*this);
  if (text.isEmpty()) {
    deselectAll();
    return 0;
  }
  unsigned long i = locateText(text, true);
  if (i != notFound) {
    select(i);
  } else if (listOnly) {
    deselectAll();
  } else {
    IComboBox::setText(text);
  }
  return 0;
}

// fieldValue must point to a KLVInt or be null. If that field is 0 and a default exists, the
// default is written into the field itself and selected, so the data and the display agree; the
// value argument then plays no part.
int KLVComboBox::setValueOrUseDefault(KLVInt& value, void* fieldValue) {
  auto* field = static_cast<KLVInt*>(fieldValue);
  if (field && field->value == 0 && defaultValue != 0) {
    field->value = defaultValue;
    return selectValue(static_cast<uint32_t>(defaultValue), true);
  }
  return setValue(value);
}

// Brings the item of one record up to date: removes it if the record is deleted or inactive,
// changes its text if it is present, adds it in sort order otherwise. The parameter select hides
// the method of that name, which is why the calls name IComboBox.
int KLVComboBox::updateRecInList(const KLVRec* rec, const KLVString text, int select) {
  pmassert(rec->recNum != 0);
  if (rec->recNum == 0) return 0;
  KLVTypeAheadPause pause(*this);
  // In a position combo, record number n stands at index n - 1; otherwise the record number is the
  // item's handle.
  unsigned long i = kind == KLVLIST_KIND_COMBO_POSITION ? rec->recNum - 1 : indexForValue(rec->recNum, false);
  bool present = i != notFound && i < count();
  if (rec->flags & (RECFLAG_DELETED | RECFLAG_INACTIVE)) {
    if (!present) return 0;
    bool wasSelected = selection() == i;
    remove(i);
    if (select && wasSelected) {
      unsigned long n = count();
      if (n > 0) {
        // After the removal the follower has moved up to index i and is selected. If the last item
        // went, the new last one is taken: removing index 2 of three leaves n = 2 and selects 1.
        IComboBox::select(i < n ? i : n - 1);
      } else if (editField()) {
        IComboBox::setText(IString());
      }
    }
    return 0;
  }
  if (present) {
    setItemText(i, text);
  } else {
    i = addAscending(text);
    setItemHandle(i, rec->recNum);
  }
  if (select) IComboBox::select(i);
  return 0;
}

// Runs after each change the user makes in the entry and completes it from the list. The text
// before the cursor is searched, the item found is selected, and the cursor is put back where the
// user was typing.
bool KLVComboBox::edit(IControlEvent& event) {
  IEntryField* e = editField();
  if (!e || !event.controlWindow() || event.controlWindow()->id() != editId) return false;
  KLVTypeAheadPause pause(*this);
  IRange range = e->selectedRange();
  long start = range.lower, length = range.length();
  IString typed = e->text();
  // IString counts from 1, so this takes the first start characters, those before the selection or
  // cursor.
  IString prefix = typed.subString(1, static_cast<size_t>(start));
  unsigned long found = locateText(prefix);
  if (found != notFound) {
    select(found);
    // With free text the user's own text is put back after the selection; otherwise the entry
    // shows the whole item.
    IComboBox::setText(freeText ? typed : itemText(found));
  } else if (freeText) {
    // Deselecting empties the entry: the typed text stays.
    IComboBox::deselectAll();
    IComboBox::setText(typed);
  } else {
    IWindow::alarm(IWindow::warning);
    unsigned long selected = selection();
    if (selected == notFound) {
      IComboBox::setText(IString());
      return true;
    }
    IComboBox::setText(itemText(selected));
    // The rejected character is undone: if "abacus" is selected and the user types "abx", the
    // entry shows "abacus" again with the cursor at 2 instead of 3.
    if (start > 0) --start;
  }
  // Replacing the text disturbs cursor and selection, so both are restored last.
  e->selectRange(IRange(start, start + length));
  if (length == 0) e->setCursorPosition(start);
  return true;
}

// Copies the chosen item into the entry and lets the event go on. Without a selection the event
// ends here.
bool KLVComboBox::enter(IControlEvent&) {
  KLVTypeAheadPause pause(*this);
  unsigned long i = selection();
  if (i == notFound) return true;
  IComboBox::setText(itemText(i));
  return false;
}

KLVListBox::KLVListBox(unsigned long id, IWindow* parent, unsigned long labelId, unsigned int kind,
                       unsigned long heading1, unsigned long heading2, unsigned long heading3, unsigned long heading4,
                       unsigned long heading5, int tag)
    : IListBox(id, parent), KLVControl(tag), KLVLabelledControl(this), kind(kind) {
  // The five ids are gathered into an array so that both constructors can share setUp.
  const unsigned long ids[5] = {heading1, heading2, heading3, heading4, heading5};
  setUp(labelId, ids);
}

KLVListBox::KLVListBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                       const IListBox::Style& style, unsigned long labelId, unsigned int kind, unsigned long heading1,
                       unsigned long heading2, unsigned long heading3, unsigned long heading4, unsigned long heading5,
                       int tag)
    : IListBox(id, parent, owner, rect, style), KLVControl(tag), KLVLabelledControl(this), kind(kind) {
  const unsigned long ids[5] = {heading1, heading2, heading3, heading4, heading5};
  setUp(labelId, ids);
}

void KLVListBox::setUp(unsigned long labelId, const unsigned long headingIds[5]) {
  setAutoDeleteObject(true);
  makeLabel(labelId, parent());
  // An id of 0 makes no heading for that column.
  for (int i = 0; i < 5; ++i)
    if (headingIds[i]) headings[i] = new KLVLabelText(headingIds[i], parent(), 0);
}

KLVListBox::~KLVListBox() {
  // The headings belong to the list box. Deleting a null entry has no effect, so unused columns
  // need no test.
  for (KLVLabelText* h : headings) delete h;
}

unsigned long KLVListBox::addAsLastWithHandle(const char* text, unsigned long handle) {
  unsigned long i = addAsLast(IString(text));
  setItemHandle(i, handle);
  return i;
}

unsigned long KLVListBox::addAscendingWithHandle(const char* text, unsigned long handle) {
  unsigned long i = addAscending(IString(text));
  setItemHandle(i, handle);
  return i;
}

unsigned long KLVListBox::locateHandle(unsigned long handle) {
  for (unsigned long i = 0, n = count(); i < n; ++i)
    if (itemHandle(i) == handle) return i;
  return notFound;
}

// The list must be in ascending handle order for this overload; the one above takes any order.
// insertAt receives the place where the handle belongs: with 2, 5, 9 and a search for 7 it is 2
// and the result is notFound. Inserting there keeps the order, and of equal handles the first is
// found.
unsigned long KLVListBox::locateHandle(unsigned long handle, unsigned long& insertAt) {
  // Binary search: a list built in handle order stays linear in time.
  unsigned long lo = 0, hi = count();
  while (lo < hi) {
    unsigned long mid = lo + (hi - lo) / 2;
    if (itemHandle(mid) < handle) lo = mid + 1;
    else hi = mid;
  }
  insertAt = lo;
  return lo < count() && itemHandle(lo) == handle ? lo : notFound;
}

int KLVListBox::readValue(unsigned long& value) {
  unsigned long i = selection();
  // The value stays untouched without a selection, unlike in the combo box, which sets it to 0.
  if (i == notFound) return RC_FAILED;
  value = kind == KLVLIST_KIND_LIST_POSITION ? i + 1 : itemHandle(i);
  return 0;
}

int KLVListBox::selectValue(unsigned long value) {
  if (value == 0) {
    deselectAll();
    return 0;
  }
  unsigned long i = notFound;
  // Positions count from 1, and a value above the number of items selects nothing new; the old
  // selection then remains.
  if (kind == KLVLIST_KIND_LIST_POSITION) i = value <= count() ? value - 1 : notFound;
  else i = locateHandle(value);
  if (i != notFound) select(i);
  return 0;
}

int KLVListBox::getValue(int& value) {
  // The caller's value goes in first, so that after a failed read the same value is written back.
  unsigned long v = static_cast<unsigned long>(value);
  int rc = readValue(v);
  value = static_cast<int>(v);
  return rc;
}

int KLVListBox::getValue(unsigned long& value) { return readValue(value); }

int KLVListBox::getValue(KLVInt& value) {
  unsigned long v = static_cast<uint32_t>(value.value);
  int rc = readValue(v);
  value.value = static_cast<int32_t>(v);
  return rc;
}

int KLVListBox::setValue(int value) { return selectValue(static_cast<unsigned long>(value)); }
int KLVListBox::setValue(unsigned long value) { return selectValue(value); }
int KLVListBox::setValue(KLVInt& value) { return selectValue(static_cast<uint32_t>(value.value)); }

