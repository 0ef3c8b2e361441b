// The value interface's defaults and the simpler controls: labels, multi-line
// entry fields, check boxes, radio-button groups, bitmaps and graphic buttons.
#include "controls.h"
#include "klvprog.h"

// Fallback for a control class that does not override the call. The assertion reports the mismatch
// and, if it returns, the answer is 0, the same result the setters here give after ordinary work,
// so a caller cannot detect the mismatch from the result.
int KLVControl::setGeneralValue(void*, int) {
  pmassertFunction(__LINE__, __FILE_NAME__, "FALSE", "Illegal Control Type in setValue", 0);
  return 0;
}

int KLVControl::getGeneralValue(void*, int) {
  pmassertFunction(__LINE__, __FILE_NAME__, "FALSE", "Illegal Control Type in getValue", 0);
  return 0;
}

int KLVControl::hasGeneralValueChanged(void*, int) {
  pmassertFunction(__LINE__, __FILE_NAME__, "FALSE", "Illegal Control Type in hasValueChanged", 0);
  return 0;
}

// Pass a nonzero autoDelete only when nothing else deletes the object. Labels made by makeLabel
// pass 0, because their control deletes them.
KLVLabelText::KLVLabelText(unsigned long id, IWindow* parent, int autoDelete) : IStaticText(id, parent) {
  if (autoDelete) setAutoDeleteObject(true);
}

// The control owns its label and deletes it here, which is why the label must not also delete
// itself along with its window.
KLVLabelledControl::~KLVLabelledControl() { delete label; }

// An id of 0 means no label and leaves the pointer as it was. Call this at most once per control,
// since a second label would replace the pointer to the first without deleting it.
void KLVLabelledControl::makeLabel(unsigned long labelId, IWindow* parent) {
  if (labelId) label = new KLVLabelText(labelId, parent, 0);
}

// Applies one action to the control's own window, then its label, then its extra texts, so that
// they change state together. The control is reached through self_, the window handed to the base
// constructor. A missing label or a null extra text is skipped.
template <class Fn>
int KLVLabelledControl::forAll(Fn fn) {
  fn(*self_);
  if (label) fn(*label);
  for (int i = 0; i < numExtraTexts(); ++i)
    if (KLVLabelText* t = extraText(i)) fn(*t);
  return 0;
}

int KLVLabelledControl::disableAll() { return forAll([](IWindow& w) { w.disable(); }); }
int KLVLabelledControl::enableAll() { return forAll([](IWindow& w) { w.enable(); }); }
int KLVLabelledControl::hideAll() { return forAll([](IWindow& w) { w.hide(); }); }
int KLVLabelledControl::showAll() { return forAll([](IWindow& w) { w.show(); }); }

KLVMultiLineEntryField::KLVMultiLineEntryField(unsigned long id, IWindow* parent, unsigned long labelId,
                                               unsigned int kind, int limit)
    : IMultiLineEdit(id, parent), KLVLabelledControl(this), kind(kind) {
  setUp(labelId, limit);
}

// The unnamed int parameter is accepted but has no effect.
KLVMultiLineEntryField::KLVMultiLineEntryField(unsigned long id, IWindow* parent, IWindow* owner,
                                               const IRectangle& rect, const IMultiLineEdit::Style& style,
                                               unsigned long labelId, unsigned int kind, int, int limit)
    : IMultiLineEdit(id, parent, owner, rect, style), KLVLabelledControl(this), kind(kind) {
  setUp(labelId, limit);
}

KLVMultiLineEntryField::KLVMultiLineEntryField(IWindow* window, unsigned int kind, int limit)
    : IMultiLineEdit(window), KLVLabelledControl(this), kind(kind) {
  // Label id 0 makes setUp create no label for a field wrapped around an existing window.
  setUp(0, limit);
}

// Shared tail of the three constructors. It runs in their bodies, after the IMultiLineEdit base is
// built, because it calls that base's methods and needs parent() for the label.
void KLVMultiLineEntryField::setUp(unsigned long labelId, int limit) {
  setAutoDeleteObject(true);
  // A limit of 0 or less keeps the limit the edit control already has.
  if (limit > 0) setLimit(static_cast<unsigned long>(limit));
  makeLabel(labelId, parent());
}

int KLVMultiLineEntryField::getValue(KLVString& text) {
  // The base class is named because the parameter text hides the member function of the same name.
  text = KLVString(IMultiLineEdit::text());
  return 0;
}

int KLVMultiLineEntryField::setValue(KLVString& text) {
  setText(text);
  return 0;
}

// bitMask decides how the box maps to a field: 0 ties it to the whole value, anything else to
// those bits only.
KLVCheckBox::KLVCheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                         const ICheckBox::Style& style, int notifyFlag, int bitMask, int optionWord)
    : ICheckBox(id, parent, owner, rect, style), KLVControl(notifyFlag), bitMask(bitMask), optionWord(optionWord) {
  setAutoDeleteObject(true);
}

KLVCheckBox::KLVCheckBox(unsigned long id, IWindow* parent, int notifyFlag, int bitMask, int optionWord)
    : ICheckBox(id, parent), KLVControl(notifyFlag), bitMask(bitMask), optionWord(optionWord) {
  setAutoDeleteObject(true);
}

// Field type 0 is accepted as nothing to do. Other types reach the base version, which asserts.
// The two methods below follow the same rule, so type 0 also counts as unchanged.
int KLVCheckBox::setGeneralValue(void* value, int fieldType) {
  return fieldType == 0 ? 0 : KLVControl::setGeneralValue(value, fieldType);
}

int KLVCheckBox::getGeneralValue(void* value, int fieldType) {
  return fieldType == 0 ? 0 : KLVControl::getGeneralValue(value, fieldType);
}

int KLVCheckBox::hasGeneralValueChanged(void* value, int fieldType) {
  return fieldType == 0 ? 0 : KLVControl::hasGeneralValueChanged(value, fieldType);
}

// The group object is itself the first radio button, and up to four more are held in buttons. An
// id of 0 leaves its slot unused without moving later ones: with id3 zero, the button for id4
// still stands for value 4.
KLVRadioButtonGroup::KLVRadioButtonGroup(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                                         const IRadioButton::Style& style, unsigned long id2, unsigned long id3,
                                         unsigned long id4, unsigned long id5)
    : IRadioButton(id, parent, owner, rect, style) {
  setAutoDeleteObject(true);
  const unsigned long ids[4] = {id2, id3, id4, id5};
  for (int i = 0; i < 4; ++i) {
    if (!ids[i]) continue;
    buttons[i] = new IRadioButton(ids[i], parent, owner, rect, style);
    buttons[i]->setAutoDeleteObject(true);
  }
}

KLVRadioButtonGroup::KLVRadioButtonGroup(unsigned long id, IWindow* parent, unsigned long id2, unsigned long id3,
                                         unsigned long id4, unsigned long id5)
    : IRadioButton(id, parent) {
  setAutoDeleteObject(true);
  const unsigned long ids[4] = {id2, id3, id4, id5};
  for (int i = 0; i < 4; ++i) {
    if (!ids[i]) continue;
    buttons[i] = new IRadioButton(ids[i], parent);
    buttons[i]->setAutoDeleteObject(true);
  }
}

// Value 1 selects the group's own button and 2 to 5 select buttons[value - 2], so 3 selects
// buttons[1]. Any other value, or one whose slot is empty, leaves chosen null and clears every
// button.
int KLVRadioButtonGroup::setValue(int value) {
  ISettingButton* chosen = nullptr;
  if (value == 1) chosen = this;
  else if (value >= 2 && value <= 5) chosen = buttons[value - 2];
  // Each button is set explicitly, selected or not, so the result does not depend on the buttons
  // clearing one another.
  select(chosen == this);
  for (IRadioButton* b : buttons)
    if (b) b->select(b == chosen);
  return 0;
}

// Inverse of setValue: buttons[1] selected gives 1 + 2 = 3. With nothing selected the result is 0,
// and if several were selected the lowest number would win.
int KLVRadioButtonGroup::getValue() {
  if (isSelected()) return 1;
  for (int i = 0; i < 4; ++i)
    if (buttons[i] && buttons[i]->isSelected()) return i + 2;
  return 0;
}

// With a bitmapId of 0 the control's own id doubles as the bitmap's resource id.
KLVBitmapControl::KLVBitmapControl(unsigned long id, IWindow* parent, IWindow* owner, unsigned long bitmapId,
                                   const IRectangle& rect, const IBitmapControl::Style& style)
    : IBitmapControl(id, parent, owner, IResourceId(bitmapId ? bitmapId : id), rect, style) {
  setAutoDeleteObject(true);
}

KLVBitmapControl::KLVBitmapControl(unsigned long id, IWindow* parent, IWindow* owner, const IBitmapHandle& bitmap,
                                   const IRectangle& rect, const IBitmapControl::Style& style)
    : IBitmapControl(id, parent, owner, bitmap, rect, style) {
  setAutoDeleteObject(true);
}

KLVGraphicPushButton::KLVGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner,
                                           const IBitmapHandle& bitmap, const IRectangle& rect,
                                           const IGraphicPushButton::Style& style)
    : IGraphicPushButton(id, parent, owner, bitmap, rect, style) {
  setAutoDeleteObject(true);
}

// As with the bitmap control, a bitmapId of 0 means the picture is looked up under the button's
// own id.
KLVGraphicPushButton::KLVGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner, unsigned long bitmapId,
                                           const IRectangle& rect, const IGraphicPushButton::Style& style)
    : IGraphicPushButton(id, parent, owner, IResourceId(bitmapId ? bitmapId : id), rect, style) {
  setAutoDeleteObject(true);
}
