// Check boxes, radio buttons and bitmap controls. Buttons are made new or wrap
// the button of a dialog template by id; selecting one by program does not
// click it.
#pragma once
#include "ibitmap.h"
#include "icontrol.h"

class ISettingButton : public IButton {
public:
  // Radio buttons of one group lose their selection when another is selected;
  // select(false) also works on the selected one.
  ISettingButton& select(bool on = true);
  ISettingButton& deselect() { return select(false); }
  bool isSelected() const;
protected:
  ISettingButton() = default;
  ISettingButton(unsigned long id, IWindow* parent) : IButton(id, parent) {}
};

class ICheckBox : public ISettingButton {
public:
  static Style defaultStyle() { return visible | tabStop; }
  ICheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
            const Style& style = defaultStyle());
  ICheckBox(unsigned long id, IWindow* parent);
};

class IRadioButton : public ISettingButton {
public:
  static Style defaultStyle() { return visible; }
  IRadioButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
               const Style& style = defaultStyle());
  IRadioButton(unsigned long id, IWindow* parent);
};

// A picture: a BITMAP resource or a bitmap read from a file.
class IBitmapControl : public IControl {
public:
  static Style defaultStyle() { return visible; }
  IBitmapControl(unsigned long id, IWindow* parent, IWindow* owner, const IResourceId& bitmap,
                 const IRectangle& rect = IRectangle(), const Style& style = defaultStyle());
  IBitmapControl(unsigned long id, IWindow* parent, IWindow* owner, const IBitmapHandle& bitmap,
                 const IRectangle& rect = IRectangle(), const Style& style = defaultStyle());
  IBitmapControl& setBitmap(const IBitmapHandle& bitmap);
  const IBitmapHandle& bitmap() const { return bitmap_; }
private:
  IBitmapHandle bitmap_;
};
