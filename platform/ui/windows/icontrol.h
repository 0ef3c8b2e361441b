// Controls: static texts and push buttons (with bitmap faces). A control is
// made with an id, a parent, an owner (the window its commands go to) and a
// rectangle, or wraps a control of a dialog template by id.
#pragma once
#include "ibitmap.h"
#include "iwindow.h"

class IControl : public IWindow {
public:
  IControl& enableTabStop(bool on = true);
  IControl& disableTabStop() { return enableTabStop(false); }
  bool isTabStop() const;
  IControl& enableGroup(bool on = true);
  IControl& disableGroup() { return enableGroup(false); }
  bool isGroup() const;

protected:
  IControl() = default;
  IControl(unsigned long id, IWindow* parent) : IWindow(id, parent) {}
  explicit IControl(QWidget* existing) : IWindow(existing) {}
  // Take the new widget of a derived class: id, owner, style, place.
  void createControl(QWidget* w, unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                     const Style& style);
};

class IStaticText : public IControl {
public:
  static constexpr Style left{0x0000};
  static constexpr Style center{0x0100};
  static constexpr Style right{0x0200};
  static constexpr Style top{0x0000};
  static constexpr Style vCenter{0x0400};
  static constexpr Style bottom{0x0800};
  static constexpr Style wordBreak{0x4000};
  static Style defaultStyle() { return visible | vCenter; }
  enum Alignment { topLeft, topCenter, topRight, centerLeft, centerCenter, centerRight, bottomLeft, bottomCenter, bottomRight };

  IStaticText(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
              const Style& style = defaultStyle());
  IStaticText(unsigned long id, IWindow* parent) : IControl(id, parent) {}
  IStaticText& setAlignment(Alignment a);
  Alignment alignment() const;

  static IStaticText* wrap(QWidget* existing);
private:
  explicit IStaticText(QWidget* existing) : IControl(existing) {}
};

class IButton : public IControl {
public:
  static constexpr Style noCursorSelect{0x2000};
  // As if the user clicked it: a push button posts its command to its owner.
  IButton& click();
  static IButton* wrap(QWidget* existing);
protected:
  IButton() = default;
  IButton(unsigned long id, IWindow* parent) : IControl(id, parent) {}
  explicit IButton(QWidget* existing) : IControl(existing) {}
};

class IPushButton : public IButton {
public:
  static constexpr Style defaultButton{0x0400};
  static Style defaultStyle() { return visible | tabStop; }

  IPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
              const Style& style = defaultStyle());
  IPushButton(unsigned long id, IWindow* parent) : IButton(id, parent) {}
  // The default push button of its frame (one at a time).
  IPushButton& enableDefault(bool on = true);
  IPushButton& disableDefault() { return enableDefault(false); }
  bool isDefault() const;

  static IPushButton* wrap(QWidget* existing);
protected:
  IPushButton() = default;
  explicit IPushButton(QWidget* existing) : IButton(existing) {}
};

class IGraphicPushButton : public IPushButton {
public:
  // The face is the BITMAP resource; IAccessError when it cannot be loaded.
  IGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IResourceId& bitmap,
                     const IRectangle& rect = IRectangle(), const Style& style = defaultStyle());
  // The face is a picture already loaded (an empty one leaves the button blank).
  IGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IBitmapHandle& bitmap,
                     const IRectangle& rect = IRectangle(), const Style& style = defaultStyle());
  IGraphicPushButton& setGraphic(const IBitmapHandle& bitmap);
  const IBitmapHandle& graphic() const { return graphic_; }
private:
  IBitmapHandle graphic_;
};
