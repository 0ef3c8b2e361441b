/*
 * Puts Qt check boxes, radio buttons and picture labels behind the control classes. Constructors
 * that take an owner build the Qt widget in the parent's container and pass it to createControl;
 * those with only an id and a parent wrap a widget through the base class and then check its kind.
 * Selection lives in the Qt button alone, while a bitmap control also keeps its handle.
 */
#include "ibuttons.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include "iexcept.h"
#include "iprivate.h"

using namespace IPrivate;

ISettingButton& ISettingButton::select(bool on) {
  auto* b = qobject_cast<QAbstractButton*>(widget());
  // Setting the state it already has ends here, before the groups are touched.
  if (!b || b->isChecked() == on) return *this;
  // An exclusive group refuses to take the selection off its selected button.
  QButtonGroup* g = b->group();
  bool groupExclusive = g && g->exclusive();
  bool autoExclusive = b->autoExclusive();
  // Both kinds of exclusiveness, by button group and by common parent, are lifted only for taking
  // a selection off, and put back after setChecked. The group may then have no selected button.
  if (!on) {
    if (groupExclusive) g->setExclusive(false);
    b->setAutoExclusive(false);
  }
  b->setChecked(on);
  if (!on) {
    b->setAutoExclusive(autoExclusive);
    if (groupExclusive) g->setExclusive(true);
  }
  return *this;
}

bool ISettingButton::isSelected() const {
  auto* b = qobject_cast<QAbstractButton*>(widget());
  return b && b->isChecked();
}

ICheckBox::ICheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const Style& style) {
  auto* c = new QCheckBox(containerOf(parent));
  createControl(c, id, parent, owner, rect, style);
}

ICheckBox::ICheckBox(unsigned long id, IWindow* parent) : ISettingButton(id, parent) {
  // The cast also gives null for a missing widget, so that case throws as well.
  if (!qobject_cast<QCheckBox*>(widget())) throw IInvalidParameter(IString("Window ") + IString(id) + " is no check box");
}

IRadioButton::IRadioButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                           const Style& style) {
  auto* r = new QRadioButton(containerOf(parent));
  createControl(r, id, parent, owner, rect, style);
}

IRadioButton::IRadioButton(unsigned long id, IWindow* parent) : ISettingButton(id, parent) {
  if (!qobject_cast<QRadioButton*>(widget()))
    throw IInvalidParameter(IString("Window ") + IString(id) + " is no radio button");
}

IBitmapControl::IBitmapControl(unsigned long id, IWindow* parent, IWindow* owner, const IResourceId& bitmap,
                               const IRectangle& rect, const Style& style)
    : IBitmapControl(id, parent, owner, IBitmapHandle::fromResource(bitmap), rect, style) {}

IBitmapControl::IBitmapControl(unsigned long id, IWindow* parent, IWindow* owner, const IBitmapHandle& bitmap,
                               const IRectangle& rect, const Style& style) {
  auto* l = new QLabel(containerOf(parent));
  l->setAlignment(Qt::AlignCenter);
  createControl(l, id, parent, owner, rect, style);
  setBitmap(bitmap);
}

IBitmapControl& IBitmapControl::setBitmap(const IBitmapHandle& bitmap) {
  bitmap_ = bitmap;
  if (auto* l = qobject_cast<QLabel*>(widget())) {
    applyBitmap(l, bitmap);
    // A control without a size takes that of its picture; once it has one, later pictures leave it
    // as it is.
    if (rect().isEmpty()) sizeTo(bitmap.size());
  }
  return *this;
}
