// Fly-over help: a small text window shown near a window the pointer rests on.
// The handler is attached to a window (a tool bar) and watches its children;
// a child's text is the string whose id is the child's window id.
#pragma once
#include <memory>
#include "ihandler.h"
#include "iwindow.h"

class IResourceLibrary;

class IFlyText : public IWindow {
public:
  // A child of the owner (a frame), hidden until there is a text to show.
  IFlyText(unsigned long id, IWindow* owner);
};

class IFlyOverHelpHandler : public IHandler {
public:
  // initialDelay: the rest before a text shows; delay: before it changes to the
  // next window's text while one is showing (milliseconds).
  IFlyOverHelpHandler(IFlyText* flyText, unsigned long initialDelay = 700, unsigned long delay = 150);
  ~IFlyOverHelpHandler() override;

  IFlyOverHelpHandler& setInitialDelayTime(unsigned long ms);
  IFlyOverHelpHandler& setDelayTime(unsigned long ms);
  unsigned long initialDelayTime() const;
  unsigned long delayTime() const;
  // Where the texts come from (the user resource library unless set).
  IFlyOverHelpHandler& setResourceLibrary(const IResourceLibrary* library);

  IHandler& handleEventsFor(IWindow* window) override;
  IHandler& stopHandlingEventsFor(IWindow* window) override;
  bool dispatchHandlerEvent(IEvent& event) override;

  struct Impl;
private:
  std::unique_ptr<Impl> d_;
};
