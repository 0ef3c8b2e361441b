// Inside of the window layer (includes Qt): the record the layer keeps for
// every platform window, event dispatch to handlers, coordinate conversion.
// Only platform/ui sources include this header.
#pragma once
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QFont>
#include <QMargins>
#include <QMessageBox>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <vector>
#include "iaccel.h"
#include "ievent.h"
#include "igeometry.h"
#include "istring.h"

class IWindow;
class IHandler;
class IFrameWindow;
class ICommandEvent;
class QKeyEvent;
class QAbstractItemView;

namespace IPrivate {

class WindowLink;

// What the layer knows of one platform window.
struct WindowRecord {
  unsigned long handle = 0;
  QWidget* widget = nullptr;
  IWindow* object = nullptr;          // the framework object registered for it
  bool objectIsWrapper = false;       // made by the layer on demand: deleted with the widget
  bool autoDelete = false;            // the object is deleted when the window is destroyed
  unsigned long id = 0;
  unsigned long style = 0;
  unsigned long ownerHandle = 0;
  QString controlClass;               // template class name, when made from a template
  std::vector<IHandler*> handlers;
  std::map<unsigned long, int> timers;  // timer id -> Qt timer id
  std::unique_ptr<IAcceleratorTable> accel;
  bool destroying = false;            // destroy notification sent
  bool keepsBottomDistance = true;    // children keep their distance to the bottom edge
  // Resized by anything but the program's own sizing (its frame's layout, the
  // window manager, a view port), it keeps its children's place from its top
  // left: their coordinates stay those of its natural size, the size the
  // program (or its dialog template) gave it.
  bool anchoredTop = false;
  QSize natural;
  bool frameManaged = false;          // placed by its frame (client, extension, menu bar)
  // Its resize handlers hear a resize from the window itself, once it has laid
  // out what it holds (a view port: its scroll bars and scrolled window).
  bool resizeAfterLayout = false;
  // A combination box made with a rectangle: the rectangle holds the field and
  // its drop-down list below it, as the program stores it; the widget is the
  // field alone, at the rectangle's top, and listHeight the rest.
  bool dropDownRect = false;
  int listHeight = 0;
  // An entry field whose frame lies around its rectangle; the margins the
  // widget has beyond its rectangle (such a field's frame, or the growth of a
  // text control to one line).
  bool framedField = false;
  QMargins grownMargins;
  // Its child windows stand exactly at their rectangles, never grown: a design
  // surface, where a control's rectangle is the box the user drew and selects.
  bool childrenAsDesigned = false;
  WindowLink* link = nullptr;
};

// Event filter and timer owner of one window; a child of the widget, so it
// goes when the widget goes.
class WindowLink : public QObject {
public:
  explicit WindowLink(WindowRecord* r);
  ~WindowLink() override;
  WindowRecord* record;
protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
};

// Further Qt events a part of the layer turns into events of its windows
// (mouse, paint, drag and drop ...): tried in order for every event of a
// window with a record; true ends the event.
using EventTranslator = std::function<bool(WindowRecord* r, QEvent* e)>;
void addEventTranslator(EventTranslator t);

// The record of a widget, created (with its link) on first use.
WindowRecord* ensureRecord(QWidget* w);
WindowRecord* recordOf(const QWidget* w);
WindowRecord* recordOf(unsigned long handle);
// The framework object of a widget, wrapping it on demand.
IWindow* windowFor(QWidget* w);

// Handlers of the window, most recent first; true when one ended the event.
// The window may be destroyed meanwhile: dispatch stops then.
bool dispatchToHandlers(unsigned long handle, IEvent& event);
// Handlers, then the default processing (commands go on to the owner).
bool dispatchEvent(unsigned long handle, IEvent& event);
// A command (or system command) to a window, at once.
bool sendCommand(unsigned long handle, unsigned long eventId, unsigned long command, unsigned long source);
// Queued to the main thread.
void postCommand(unsigned long handle, unsigned long command, unsigned long source);

// Destroy a platform window now: destroy notifications (the window, then its
// descendants), then the widget, then the objects that asked for auto delete.
void destroyWindow(QWidget* w);
// The same, once control is back in the event loop that is running now (so a
// window closed inside a nested loop does not vanish under its caller).
void destroyWindowLater(QWidget* w);

// Coordinates: lower-left rectangles of the layer and Qt's top-left ones.
int parentHeight(const QWidget* w);    // the parent's height, or the screen's for a top-level window
QRect toQt(const IRectangle& r, int parentHeight);
IRectangle fromQt(const QRect& r, int parentHeight);
QRect screenRect();

// Text of the layer ("~" marks the mnemonic) as Qt text ("&").
QString toQtText(const IString& text);
IString fromQtText(const QString& text);
char mnemonicOf(const QString& qtText);
// A static text shows the layer's text with its mnemonic underlined.
void setLabelText(class QLabel* label, const IString& text);
IString labelText(const class QLabel* label);

// The character and virtual key of a Qt key event.
IKeyboardEvent keyboardEvent(IWindow* w, const class QKeyEvent& e);

// Dialog units of the default font, as pixels: a quarter of its character
// box across, an eighth up.
double dialogUnitX();
double dialogUnitY();

// The character box of a font in pixels: its average character width (the
// classic weighted average of the lower-case letters and the space, the width
// the faces of the stored layouts are measured by) and the height of its line.
QSizeF characterBox(const QFont& font);
// The program's font: the proportional face at the size whose character box
// is the one the stored layouts and dialog templates were made for (6 x 16).
QFont programFont();

// An entry field's frame lies around its rectangle, as a field with a margin
// has it: the rectangle is the text area, grown to one line of the field's
// font where it is lower. The margins the widget has beyond the rectangle.
QMargins fieldMargins(const QWidget* field, int height);
// An entry field made for values of one fixed form: the width its text area
// shows, and the widest of the values it was made for (empty: none).
int fixedFormRoom(const class QLineEdit* field);
QString widestFixedForm(const class QLineEdit* field);
// A push button that paints its face (icon) only; its text keeps the mnemonic.
void showFaceOnly(class QPushButton* button);
// The same for a graphic push button whose text is a lone mnemonic letter.
void faceOnlyForLetter(class QPushButton* button);

// The widget's geometry for a rectangle (Qt's coordinates) of the layer: an
// entry field's with its frame, a one-line text control's at least one line
// of its font high; and back.
QRect shownGeometry(QWidget* w, const QRect& designed);
QRect designedGeometry(const QWidget* w);

// The frame object of a frame widget of the layer, or null.
IFrameWindow* frameOf(QWidget* w);
// The handle of the window whose modal run is the innermost, or 0.
unsigned long innermostModalRun();
// The button of a message box that a user who leaves would choose: the one
// that does no more (No, else Cancel, else Ignore, else OK).
QMessageBox::StandardButton leavingButton(QMessageBox::StandardButtons set);
// Alt with the letter c in the window: the button it names is pressed, the
// field after the text it names gets the focus. False when nothing answers it.
bool pressMnemonic(QWidget* top, char c);
// The program's style: the desktop's, with the default button framed apart.
void useProgramStyle();
// The first control of the window that Tab stops at, or null.
QWidget* firstTabItem(QWidget* top);
// What a frame does with a command its handlers left alone.
bool frameDefaultCommand(IFrameWindow* frame, ICommandEvent& event);
// Key presses before the focus window sees them (accelerators, Tab for handlers).
bool preprocessKey(QObject* receiver, QKeyEvent* event);
// Enter on a list's current row: the row is opened (Qt's activated) and the key
// used up, so that the window's default button never takes it as well.
bool openRowOnEnter(QAbstractItemView* view, QEvent* event);
// The test interface's answer to the standard font dialog (null: show it).
extern std::function<bool(IString&, unsigned long&)> fontDialogResponder;
// The test interface's answer to the file dialog (null: show it).
extern std::function<bool(const IString&, IString&)> fileDialogResponder;
// Mouse events before the widget Qt gives them to (mouse handlers, capture).
bool preprocessMouse(QObject* receiver, QEvent* event);
// Children of a container keep their distance to its bottom edge (to its
// natural bottom edge, where it is anchored at the top).
void syncChildren(WindowRecord* r);
// Anchors the window's children at its top left from now on, its present size
// (or the given one) its natural size.
void anchorAtTop(QWidget* w, const QSize& natural = QSize());
// The height its children's coordinates start from: its natural height where
// it is anchored at the top, else its height.
int originHeight(const QWidget* w);
// Called by a modal loop once it runs (the test interface's hook).
// A modal run starts: it is recorded at once (a run that the program ends
// before its loop has turned is still seen) and the test's action meant for it
// is returned, to be run once the loop runs.
std::function<void(IFrameWindow&)> modalStarted(IFrameWindow* frame);
void modalEnded(IFrameWindow* frame, unsigned long result);
// A modal run takes input from its owner's window only (the modal window and
// what lies inside it keep it): user input to the owner is dropped until the
// block ends. ownerBlocked gives the block's number for ownerUnblocked.
unsigned long ownerBlocked(QWidget* modal, QWidget* owner);
void ownerUnblocked(unsigned long block);
// True when the application drops the event: user input to a window that a
// modal run blocks, or that a modal toolkit dialog blocks (as the window
// system would, also when a test sends it).
bool inputBlocked(QObject* receiver, QEvent* event);
// A window brought forward while a modal run blocks it brings the window that
// blocks it forward instead, as a click on it does: true when it did.
bool forwardToBlocker(QWidget* w);

// Dialog templates: the style bits of a control's words, and the controls of
// a template made in the client (the frame owns them; the DEFAULT button's
// handle is returned).
unsigned long controlStyleBits(const struct IControlTemplate& t);
void buildControls(const struct IDialogTemplate& t, QWidget* client, unsigned long frameHandle,
                   unsigned long* defaultButtonHandle);

// A new window of the layer joins its parent: a set canvas lines it up, and a
// frame whose extension grows grows with it.
void adoptChild(QWidget* parent, QWidget* child);
void extensionChanged(QWidget* extension);
// A push button's click posts its id as a command to its owner (or parent).
void connectPushButton(class QAbstractButton* button);
// The widget a new child window of this window is made in.
QWidget* containerOf(IWindow* parent);

// A frame's menu bar (null: none); the frame grows by its height.
void setFrameMenuBar(IFrameWindow* frame, class QMenuBar* bar);

// Bitmaps.
void applyBitmap(class QLabel* label, const class IBitmapHandle& bitmap);
QPixmap pixmapOf(const class IBitmapHandle& bitmap);

}  // namespace IPrivate

// The layer's own access to the private parts of its public classes.
struct IWindowRecordAccess {
  static void setHandle(IWindow& w, unsigned long h);
  static void detachWidget(IWindow& w);    // the platform window is gone
  static std::vector<unsigned long>& handles(IHandler& h);
};
