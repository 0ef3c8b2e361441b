// Frame tool bars: rows of buttons (and other windows) above or below a
// frame's client. The first tool bar of a frame starts a row of its own; a
// tool bar made to follow another and grouped with it shares that row. A
// window is shown on a tool bar only once it is put there (at the front or at
// the end, optionally starting a new group, which draws a separator before it).
#pragma once
#include <vector>
#include "icontrol.h"
#include "iframe.h"

class IResourceLibrary;

class IToolBar : public IWindow {
public:
  enum Location { aboveClient, belowClient };
  static Style defaultStyle() { return visible; }

  // The frame's first tool bar: a row of its own, a frame extension.
  IToolBar(unsigned long id, IFrameWindow* frame, Location where = aboveClient, const Style& style = defaultStyle());
  // A tool bar that follows another; grouped, it shares that tool bar's row.
  IToolBar(unsigned long id, IToolBar* previous, bool grouped, const Style& style = defaultStyle());
  ~IToolBar() override;

  IToolBar& addAsFirst(IWindow* window, bool startsGroup = false);
  IToolBar& addAsLast(IWindow* window, bool startsGroup = false);
  // Takes the window off the bar (it stays, hidden); false when it was not on it.
  bool remove(IWindow* window);
  bool contains(const IWindow* window) const;
  bool startsGroup(const IWindow* window) const;
  // The windows on the bar, in their order.
  std::vector<IWindow*> windows() const;
  // The height a tool bar adds around its buttons (its margins), in pixels.
  static long standardHeight();

  struct Impl;
private:
  void put(IWindow* window, bool first, bool startsGroup);
  Impl* d_;
};

// A tool-bar button: its id is its command, and names its bitmap and its
// fly-over text. It takes no keyboard focus.
class IToolBarButton : public IGraphicPushButton {
public:
  static Style defaultStyle() { return visible; }
  IToolBarButton(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
                 const Style& style = defaultStyle());
  // The bitmap from another resource library than the user's.
  IToolBarButton(unsigned long id, IWindow* parent, IWindow* owner, const IResourceLibrary& library,
                 const IRectangle& rect = IRectangle(), const Style& style = defaultStyle());
};
