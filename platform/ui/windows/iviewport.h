// Scrolling: a view port shows part of one larger window (the window it
// scrolls) with a horizontal and a vertical scroll bar as needed. The scrolled
// window holds its children from its lower left origin (at least at the size
// asked for) and stands at the port's top left; where the port has more room
// the scrolled window grows into it, keeping its children's place from the
// top left, so it is never smaller than the port. A scroll handler attached to the
// port or to one of its scroll bars hears each scroll, after the shown part
// has moved.
#pragma once
#include "ihandler.h"
#include "iwindow.h"

class IScrollEvent : public IEvent {
public:
  enum : unsigned long { scrollEventId = 0x0032 };
  enum Kind {
    lineUp, lineDown, lineLeft, lineRight, pageUp, pageDown, pageLeft, pageRight,
    scrollBoxTrack, scrollBoxPosition, scrollEnd
  };
  IScrollEvent(IWindow* window, Kind kind, bool vertical, IWindow* scrollBar, long position)
      : IEvent(window, scrollEventId), kind_(kind), vertical_(vertical), scrollBar_(scrollBar), position_(position) {}
  Kind kind() const { return kind_; }
  bool isVertical() const { return vertical_; }
  IWindow* scrollBarWindow() const { return scrollBar_; }
  // The scroll bar's position after the scroll (pixels from its start).
  long position() const { return position_; }

private:
  Kind kind_;
  bool vertical_;
  IWindow* scrollBar_;
  long position_;
};

class IScrollHandler : public IHandler {
public:
  bool dispatchHandlerEvent(IEvent& event) override;

protected:
  // True ends the processing of the event; by default each answers false.
  virtual bool lineUp(IScrollEvent& event);
  virtual bool lineDown(IScrollEvent& event);
  virtual bool lineLeft(IScrollEvent& event);
  virtual bool lineRight(IScrollEvent& event);
  virtual bool pageUp(IScrollEvent& event);
  virtual bool pageDown(IScrollEvent& event);
  virtual bool pageLeft(IScrollEvent& event);
  virtual bool pageRight(IScrollEvent& event);
  virtual bool scrollBoxTrack(IScrollEvent& event);
  virtual bool scrollBoxPosition(IScrollEvent& event);
  virtual bool scrollEnd(IScrollEvent& event);
};

class IViewPort : public IWindow {
public:
  static Style defaultStyle() { return visible; }
  IViewPort(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
            const Style& style = defaultStyle());

  // The window it scrolls, made with the port as its parent (or moved there).
  IViewPort& setViewWindow(IWindow* window);
  IWindow* viewWindow() const;
  // The size the scrolled window has at least; it is never smaller than the port.
  IViewPort& setViewWindowSize(const ISize& size);
  // A window inside the scrolled window (a window's main list) that takes the
  // port's room beyond the scrolled window's size: it grows by it, with the
  // windows between; their other children keep their place from the top left,
  // those beyond the grown window's right or bottom edge their distance to it.
  // The windows the former one grew take their own sizes again. Null: none.
  IViewPort& setGrowingWindow(IWindow* window);
  ISize viewWindowSize() const;
  // The part of the scrolled window shown, in its own coordinates.
  IRectangle viewWindowDrawRectangle() const;
  // Scrolls so that the shown part starts there (from the scrolled window's
  // left edge, and from its top edge downward).
  IViewPort& scrollViewHorizontallyTo(long x);
  IViewPort& scrollViewVerticallyTo(long fromTop);

  IWindow* horizontalScrollBar() const;
  IWindow* verticalScrollBar() const;
  // The height of the horizontal scroll bar while it is shown, else 0.
  long horizontalScrollBarHeight() const;
};
