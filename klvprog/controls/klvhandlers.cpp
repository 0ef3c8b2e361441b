// Handlers of the core library's windows.
#include "klvhandlers.h"

#include <cctype>
#include <vector>
#include "icontrol.h"
#include "iframe.h"
#include "klvprog.h"

namespace {
// Starting, stopping and dispatching have to agree on this id. The dispatch checks nothing else,
// so two handlers of this class on one window would both take its events as theirs.
constexpr unsigned long timerId = 1;

// The comparison is exact and key() lowers the typed letter first, so only a mnemonic() given in
// lower case can match. Hidden and disabled windows do not answer.
bool answersMnemonic(IWindow* w, char c) { return w && w->isVisible() && w->isEnabled() && w->mnemonic() == c; }

// The windows below w, parents before their children, in their order.
void descendants(IWindow* w, std::vector<IWindow*>& out) {
  for (IWindow* c : w->children()) {
    out.push_back(c);
    descendants(c, out);
  }
}

// Finds the first match among the windows below, not the given window itself; key() therefore
// tests the button bar separately before searching inside it.
IWindow* findMnemonic(IWindow* within, char c) {
  if (!within) return nullptr;
  std::vector<IWindow*> all;
  descendants(within, all);
  for (IWindow* w : all)
    if (answersMnemonic(w, c)) return w;
  return nullptr;
}

void clickButton(IWindow* w) {
  if (auto* b = dynamic_cast<IButton*>(w)) b->click();
}

void makeDefault(IWindow* w, bool on) {
  if (auto* b = dynamic_cast<IPushButton*>(w)) b->enableDefault(on);
}

bool isNotebook(IWindow* w) { return w && w->className() == "NOTEBOOK"; }

// The index in the list made by descendants, or -1 for a window that is not in it.
// handleCursorMovement compares two such indexes to see which way the focus went.
long orderOf(const std::vector<IWindow*>& all, IWindow* w) {
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == w) return static_cast<long>(i);
  return -1;
}
}  // namespace

bool KLVCustomMsgHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != customMessage) return false;
  // The answer of customCommand does not count: a custom message ends here in any case.
  customCommand(event.parameter1().asUnsignedLong(), event.parameter2().asUnsignedLong());
  return true;
}

KLVMinMaxHandler& KLVMinMaxHandler::startHandling(IWindow* window) {
  handleEventsFor(window);
  return *this;
}

// The three defaults answer 0, which lets the event go on. A derived class overrides those it
// wants to act on.
int KLVMinMaxHandler::minimize(IEvent&) { return 0; }
int KLVMinMaxHandler::maximize(IEvent&) { return 0; }
int KLVMinMaxHandler::restore(IEvent&) { return 0; }

bool KLVMinMaxHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != IEvent::adjustWindowPosition) return false;
  auto* pos = static_cast<const IWindowPositionRecord*>(event.parameter1().asPointer());
  if (!pos) return false;
  // The first flag that is set decides, in the order minimise, maximise, restore; a position
  // change with none of them passes through.
  if (pos->flags & IWindowPositionRecord::minimizeFlag) return minimize(event);
  if (pos->flags & IWindowPositionRecord::maximizeFlag) return maximize(event);
  if (pos->flags & IWindowPositionRecord::restoreFlag) return restore(event);
  return false;
}

// Starts the timer and attaches the handler. Without a window only timedWindow is recorded, as
// null, and nothing is started.
IHandler& KLVTimerHandler::startHandling(IWindow* window, unsigned long milliseconds) {
  timedWindow = window;
  if (!window) return *this;
  window->startTimer(timerId, milliseconds);
  return handleEventsFor(window);
}

IHandler& KLVTimerHandler::stopHandling(IWindow* window) {
  // The timer is stopped only on a window that still exists, but the handler is detached in either
  // case.
  if (window && window->isValid()) window->stopTimer(timerId);
  return stopHandlingEventsFor(window);
}

int KLVTimerHandler::timerExpired(IEvent&) { return 0; }

bool KLVTimerHandler::dispatchHandlerEvent(IEvent& event) {
  // Timers with other ids on the same window are left to their own handlers.
  if (event.eventId() != IEvent::timer || event.parameter1().asUnsignedLong() != timerId) return false;
  return timerExpired(event) != 0;
}

KLVMnemonicKeyHandler& KLVMnemonicKeyHandler::startHandling(IWindow*, IWindow* bar, IWindow* other, int cursor) {
  buttonBar = bar;
  otherWindow = other;
  cursorMovement = cursor;
  return *this;
}

// Tries a mnemonic first, then cursor movement. The search goes through the controls of the key
// window, the button bar itself, the controls in it and last the other window itself; the first
// match wins, so a control in the window hides a button with the same letter. Releases are
// ignored, otherwise each key would act twice.
bool KLVMnemonicKeyHandler::key(IKeyboardEvent& e) {
  if (e.isUpTransition()) return false;
  IWindow* keyWindow = e.window();
  if (!keyWindow) return false;
  bool candidate = e.isMnemonic() || ((e.isAltDown() || e.isCtrlDown()) && e.isCharacter());
  if (candidate) {
    // tolower is undefined for negative values, so the character passes through unsigned char
    // first; this matters for letters outside ASCII.
    char c = static_cast<char>(std::tolower(static_cast<unsigned char>(e.character())));
    IWindow* hit = findMnemonic(keyWindow, c);
    if (!hit && answersMnemonic(buttonBar, c)) hit = buttonBar;
    if (!hit && buttonBar) hit = findMnemonic(buttonBar, c);
    if (!hit && answersMnemonic(otherWindow, c)) hit = otherWindow;
    if (hit) {
      // A text passes its mnemonic on to the window after it.
      if ((hit->dialogCode() & IWindow::dlgStatic) && !(hit->dialogCode() & IWindow::dlgButton)) {
        IWindow* next = hit->nextDialogItem(IWindow::nextTabItem);
        if (next) next->setFocus();
        return true;
      }
      hit->setFocus();
      buttonSetup(keyWindow, hit, 0);
      clickButton(hit);
      return true;
    }
  }
  // A mnemonic that found no window also arrives here, and goes no further unless it is a virtual
  // key and cursor movement was switched on.
  if (!e.isVirtual() || !cursorMovement) return false;
  switch (e.virtualKey()) {
    case IKeyboardEvent::tab:
    case IKeyboardEvent::backTab:
    case IKeyboardEvent::left:
    case IKeyboardEvent::up:
    case IKeyboardEvent::right:
    case IKeyboardEvent::down:
      return handleCursorMovement(keyWindow, e) != 0;
    default:
      return false;
  }
}

// Moves the focus by Tab to the next stop or by arrow within the group. It gives 0 if the focus is
// outside the key window or does not move, and the key then goes on to the platform.
int KLVMnemonicKeyHandler::handleCursorMovement(IWindow* keyWindow, IKeyboardEvent& e) {
  IWindow* focus = IWindow::focusWindow();
  if (!focus || !keyWindow || !focus->isDescendantOf(keyWindow)) return 0;
  IKeyboardEvent::VirtualKey vk = e.virtualKey();
  if (vk == IKeyboardEvent::tab && e.isShiftDown()) vk = IKeyboardEvent::backTab;
  IWindow::DialogItem kind = vk == IKeyboardEvent::tab ? IWindow::nextTabItem
                           : vk == IKeyboardEvent::backTab ? IWindow::previousTabItem
                           : (vk == IKeyboardEvent::left || vk == IKeyboardEvent::up) ? IWindow::previousGroupItem
                           : IWindow::nextGroupItem;
  IWindow* next = focus->nextDialogItem(kind, keyWindow);
  if (!next) return 0;
  if (kind == IWindow::nextTabItem || kind == IWindow::previousTabItem) {
    // Did the enumeration wrap round the window? Then the key belongs to the
    // platform, unless the window is a notebook page: the focus stays on it.
    std::vector<IWindow*> all;
    descendants(keyWindow, all);
    long at = orderOf(all, focus), to = orderOf(all, next);
    // Moving forward must raise the index and moving back must lower it. From the last stop at 7,
    // Tab leads to the first at 2, and 2 <= 7 shows the wrap. A window that is its own only stop
    // gives equal indexes and counts as wrapped too.
    bool wrapped = kind == IWindow::nextTabItem ? to <= at : at <= to;
    IWindow* parent = keyWindow->parent();
    // A notebook page is recognised by its grandparent: the key window's parent has to sit
    // directly in the notebook.
    bool inNotebook = parent && isNotebook(parent->parent());
    if (wrapped && !inNotebook) {
      buttonSetup(keyWindow, focus, 2);
      return 0;
    }
  }
  if (next != focus) {
    buttonSetup(keyWindow, next, 1);
    next->setFocus();
    return 1;
  }
  // Reached when the enumeration came back to the focused window itself, so there is nowhere to
  // go.
  buttonSetup(keyWindow, focus, 2);
  return 0;
}

void KLVMnemonicKeyHandler::buttonSetup(IWindow* window, IWindow* target, int state) {
  if (!target) return;
  if (!window) pmassertFunction(__LINE__, "klvhandlers", "canvas != 0", nullptr, 0);
  auto* frame = dynamic_cast<IFrameWindow*>(window->frameWindow());
  if (!frame) pmassertFunction(__LINE__, "klvhandlers", "pcvCanvas != 0", nullptr, 0);
  unsigned long code = target->dialogCode();
  bool pushButton = code & IWindow::dlgPushButton;
  bool defaultButton = code & IWindow::dlgDefault;
  // Arriving at a radio button also chooses it, unless its style forbids that. In state 2 the
  // control is being left, so it is not clicked.
  if ((code & IWindow::dlgRadioButton) && !target->hasStyle(IButton::noCursorSelect) && state != 2)
    clickButton(target);
  IWindow* recorded = frame->originalDefaultButton();
  switch (state) {
    case 0:
      if (pushButton) makeDefault(target, true);
      break;
    case 1:
      // A push button that gets the focus becomes the default. When the focus moves to another
      // kind of control, the default returns to the button the frame recorded originally.
      if (pushButton) makeDefault(target, true);
      else if (!defaultButton && recorded) makeDefault(recorded, true);
      break;
    default:
      if (recorded) makeDefault(recorded, true);
      else if (defaultButton) makeDefault(target, false);
      break;
  }
}

KLVTabKeyHandler& KLVTabKeyHandler::startHandling(IWindow* window, IWindow* first, IWindow* second) {
  firstWindow = first;
  secondWindow = second;
  handleEventsFor(window);
  return *this;
}

bool KLVTabKeyHandler::virtualKeyPress(IKeyboardEvent& e) {
  if (e.virtualKey() != IKeyboardEvent::tab && e.virtualKey() != IKeyboardEvent::backTab) return false;
  // To the first window, or on to the second when the first has the focus.
  IWindow* to = (!secondWindow || (firstWindow && !firstWindow->hasFocus())) ? firstWindow : secondWindow;
  if (to) to->setFocus();
  return true;
}

bool AResizeHandler::windowResize(IResizeEvent& e) {
  if (e.oldSize() == e.newSize()) return false;
  auto* frame = dynamic_cast<IFrameWindow*>(e.window());
  if (!frame || frame->isMinimized()) return false;
  if (IWindow* client = frame->client()) {
    // The corners are (1, 1) and the size less one: a 200 by 100 window gives (199, 99), which
    // leaves one pixel free on every side. Very small windows are held at 0 so that the corner
    // does not become negative.
    long w = e.newSize().width() - 1, h = e.newSize().height() - 1;
    client->moveSizeTo(IRectangle(IPoint(1, 1), IPoint(w < 0 ? 0 : w, h < 0 ? 0 : h)));
  }
  return false;
}

IHandler& KLVDestroyHandler::handleEventsFor(IWindow* window) {
  handledWindow = window;
  // Attaching arms the handler again, so one object can serve another window later.
  stopped = 0;
  return IHandler::handleEventsFor(window);
}

bool KLVDestroyHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != IEvent::destroy) return false;
  if (!stopped) {
    destroy();
    // The flag makes destroy() run once for each attachment. It is written after the call, so an
    // override of destroy() must not delete this handler.
    stopped = 1;
  }
  return false;
}

void KLVDestroyHandler::destroy() {}
