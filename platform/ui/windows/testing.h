// Test interface of the window layer: answer message boxes without showing them,
// drive modal windows, press keys, rest the pointer on windows, and write a
// window's picture. Only tests use it.
#pragma once
#include <functional>
#include <string>
#include <vector>
#include "ievent.h"
#include "imouse.h"
#include "imsgbox.h"

class IFrameWindow;
class IContainer;

namespace ITesting {

struct ShownMessage {
  IString title;
  IString text;
  unsigned long style = 0;
  unsigned long helpId = 0;
  IWindow* owner = nullptr;
  unsigned long threadId = 0;   // the thread the box was shown on (IThread::currentId)
  bool onMainThread = false;
};

using MessageResponder = std::function<IMessageBox::Response(const ShownMessage&)>;

// While a responder is set, boxes are not shown: the responder answers each one
// (on the main thread). Without one, boxes are real modal windows.
void setMessageResponder(MessageResponder responder);
// The standard responder: answers each box with its default button.
IMessageBox::Response answerDefault(const ShownMessage& m);
// Answers from a queue, then with the default button when the queue is empty.
void queueResponses(std::vector<IMessageBox::Response> responses);

std::vector<ShownMessage> shownMessages();
void clearShownMessages();

// Modal windows. A hook is called (on the main thread, inside the modal loop)
// for each modal window once its loop runs: it may fill the window's controls,
// send it commands and dismiss it. Queued actions serve one modal window each,
// in order; the general hook serves the rest. Without either the loop runs
// until something dismisses the window.
using ModalHook = std::function<void(IFrameWindow& window)>;
void setModalHook(ModalHook hook);
void queueModalActions(std::vector<ModalHook> actions);
struct ShownModal {
  unsigned long id = 0;
  IString title;
  unsigned long result = 0;   // how its loop ended
  bool ended = false;
};
std::vector<ShownModal> shownModals();
void clearShownModals();

// Dispatches a command to a window now, as a push button's would be.
bool sendCommand(IWindow& window, unsigned long command);
// The system menu's Close of a frame (its close button).
void chooseSystemClose(IFrameWindow& frame);
// Key presses to the window's focus window (or the window itself).
void pressKey(IWindow& window, IKeyboardEvent::VirtualKey key, unsigned long modifiers = 0);
void pressCharacter(IWindow& window, char c, unsigned long modifiers = 0);
// A key press where the window system sends it: to the focus window of the
// active window.
void pressKeyWhereFocused(IKeyboardEvent::VirtualKey key, unsigned long modifiers = 0);
// A key as the window system delivers it to the top-level window of the
// window (null: the active window): Qt's shortcuts first, then the focus
// widget of that window, with the text a keyboard gives (Alt+E gives "e").
void typeKey(IWindow* window, IKeyboardEvent::VirtualKey key, unsigned long modifiers = 0);
void typeCharacter(IWindow* window, char c, unsigned long modifiers = 0);
// The keyboard's Menu key as the window system delivers it: a pop-up request
// of the focus widget of the window's top-level window (null: the active one).
void pressMenuKey(IWindow* window);
// A press (or double click) of mouse button 1 at a point of the window, in its
// lower-left coordinates.
void click(IWindow& window, const IPoint& point, bool doubleClick = false);
// One mouse step at a point of the window (lower-left coordinates), given to
// the deepest widget there, as the window system would: a press, a release,
// a double click (the second press) or a move; button 1 left, 2 right, 3
// middle; modifiers are IMouseEvent's flags.
enum class MouseStep { press, release, doubleClick, move };
void mouse(IWindow& window, MouseStep step, const IPoint& point, int button = 1, unsigned long modifiers = 0);
// A press and a release at the point.
void mouseClick(IWindow& window, const IPoint& point, int button = 1, unsigned long modifiers = 0);
// One mouse step through the window system's input road: to the top-level
// window of the window, which gives it to the widget under the pointer and,
// for a press of button 2, asks that widget for its pop-up menu.
void deliverMouse(IWindow& window, MouseStep step, const IPoint& point, int button = 1, unsigned long modifiers = 0);
// The frame's new size as a user's window manager gives it (its top left
// corner stays).
void resizeAsUser(IFrameWindow& frame, const ISize& size);
// While a responder is set, the standard font dialog is not shown: the
// responder gets the preset face and size, may change them, and answers true
// for OK. Null: the real dialog.
using FontDialogResponder = std::function<bool(IString& faceName, unsigned long& pointSize)>;
void setFontDialogResponder(FontDialogResponder responder);
// While a responder is set, the file dialog is not shown: the responder gets
// the dialog's title and the path it starts at, may change the path, and
// answers true for Save. Null: the real dialog.
using FileDialogResponder = std::function<bool(const IString& title, IString& path)>;
void setFileDialogResponder(FileDialogResponder responder);
// The pointer comes to rest on a window, and leaves it.
void hover(IWindow& window);
void leave(IWindow& window);
// Dispatch messages for that long.
void processEventsFor(unsigned long milliseconds);
// Dispatch messages until cond() holds or the time is up; cond()'s last answer.
bool waitUntil(const std::function<bool()>& cond, unsigned long timeoutMilliseconds);
// The window as it is drawn now, as a PNG file; false when it cannot be written.
bool writePicture(IWindow& window, const IString& path);
// The frame with the submenu of that id dropped down from its menu bar, as a
// PNG file; false when the frame has no such submenu.
bool writeMenuPicture(IWindow& frame, unsigned long submenuId, const IString& path);

// A text-bearing control whose text, in the font it draws with, does not fit
// the room the control gives it (the width of a free-text entry field is not
// measured: its text scrolls; that of a field made for values of a fixed form
// is), or that a field, list or button above it partly covers.
struct CutText {
  IString kind;         // STATIC, BUTTON, CHECKBOX, RADIOBUTTON, GROUPBOX, ENTRYFIELD, COMBOBOX
  IString text;
  unsigned long id = 0;
  ISize needed, room;
  unsigned long coveredBy = 0;   // a control above it that hides part of the text (-1: one without an id)
};
// Puts the sample text into every empty, visible, editable one-line field of
// the window (the widest of its values into a field made for a fixed form).
void fillEmptyFields(IWindow& window, const IString& sample);
// The visible controls of the window that cut their text; measured: how many
// text-bearing controls were measured.
std::vector<CutText> cutTexts(IWindow& window, unsigned long* measured = nullptr);

// Drag data (IDragData) passes over a container and is dropped at a point of it
// (lower-left coordinates) with the operation (dmCopy, dmMove): true when the
// container let it be dropped there and took the drop.
bool dropOn(IContainer& target, const std::string& data, const IPoint& at, unsigned operation);

}  // namespace ITesting
