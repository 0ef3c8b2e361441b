/*
 * Ties Qt widgets to window objects through a registry of records, which can be found by widget or
 * by handle, and carries events from Qt to the handlers listed in those records. Qt events enter
 * through an event filter, key presses also through preprocessKey, and posted or sent events by
 * handle; from there dispatchToHandlers runs the handlers, and a command nobody takes climbs to
 * the owner or parent. A handler may destroy the window it serves, so code that calls handlers
 * keeps handles and looks the record up again afterwards. Positions count upward from the parent's
 * lower left corner, so converting them needs the parent's height, and children are moved when
 * that height changes.
 */
#include "iwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>
#include <QTextEdit>
#include <QThread>
#include <QTimerEvent>
#include <algorithm>
#include <mutex>
#include "iaccel.h"
#include "iapp.h"
#include "idlgtmpl.h"
#include "iexcept.h"
#include "ihandler.h"
#include "iprivate.h"

namespace {
// A widget belongs to the main thread: a change asked for on any other thread
// is made there while the caller waits (the layer's own marshalling), so that
// no two threads ever touch one widget.
template <class Fn>
bool madeOnOwnerThread(Fn&& fn) {
  // True means the work is already done and the caller must return at once. The function passed in
  // normally calls the same method again; on the main thread that second call gets false here and
  // does the real work, so the recursion is one level deep. Without an application object the
  // caller also goes on by itself.
  QCoreApplication* app = QCoreApplication::instance();
  if (!app || QThread::currentThread() == app->thread()) return false;
  IApplication::runOnMainThread(fn);
  return true;
}
}  // namespace

namespace IPrivate {
namespace {
// Recursive because ensureRecord holds it while it calls recordOf, which locks it again. It guards
// the two maps below.
std::recursive_mutex registryMutex;
// Both maps are function statics, so they exist at first use, whatever the order in which static
// objects are initialised.
std::map<const QWidget*, WindowRecord*>& byWidget() {
  static std::map<const QWidget*, WindowRecord*> m;
  return m;
}
std::map<unsigned long, WindowRecord*>& byHandle() {
  static std::map<unsigned long, WindowRecord*> m;
  return m;
}
// Starts at 1 because 0 stands for no window in handle_ and ownerHandle. Numbers are not given out
// again, so an old handle finds nothing instead of a newer window.
unsigned long nextHandle = 1;

// Asked in the order they were added; the first to answer true ends the event (see
// WindowLink::eventFilter).
std::vector<EventTranslator>& translators() {
  static std::vector<EventTranslator> t;
  return t;
}


}  // namespace

// The height from which the children's positions are counted. An anchored window with a natural
// height of 300 that has been stretched to 500 still answers 300, so its children keep their
// distance from the top and the extra 200 lies below them.
int originHeight(const QWidget* w) {
  const WindowRecord* r = recordOf(w);
  return r && r->anchoredTop && r->natural.isValid() ? r->natural.height() : w->height();
}

void anchorAtTop(QWidget* w, const QSize& natural) {
  WindowRecord* r = ensureRecord(w);
  // An invalid size means "the size it has now" and is ignored once the window is anchored; a
  // valid size replaces the natural one each time.
  if (r->anchoredTop && !natural.isValid()) return;
  syncChildren(r);   // what the height it had still owes them
  r->anchoredTop = true;
  r->natural = natural.isValid() ? natural : w->size();
  // The natural height is the baseline from here on, so the switch to it does not itself move the
  // children at the next syncChildren.
  w->setProperty("klvLastHeight", r->natural.height());
}

// Bring the children of a container in line with its present height.
void syncChildren(WindowRecord* r) {
  if (!r || !r->widget || !r->keepsBottomDistance) return;
  // Qt counts y downward from the top, so keeping a child's distance to the bottom means moving it
  // by the change in height: when a container grows from 200 to 260, a child at y 150 goes to 210.
  // The new height is stored before any child moves, so a second call for the same change finds a
  // difference of 0.
  int h = originHeight(r->widget);
  int dy = h - r->widget->property("klvLastHeight").toInt();
  r->widget->setProperty("klvLastHeight", h);
  if (dy == 0) return;
  QLayout* lay = r->widget->layout();
  for (QObject* o : r->widget->children()) {
    QWidget* c = qobject_cast<QWidget*>(o);
    if (!c || c->isWindow()) continue;
    // A child in the layout, or one marked frameManaged, is left where it is; shifting it here
    // would add to a position that is set elsewhere.
    if (lay && lay->indexOf(c) >= 0) continue;
    WindowRecord* cr = recordOf(c);
    if (cr && cr->frameManaged) continue;
    c->move(c->x(), c->y() + dy);
  }
}

namespace {

// Lists the records of a widget and of everything below it, a parent before its children. Widgets
// without a record are passed over, but their children are still searched.
void collect(QWidget* w, std::vector<WindowRecord*>& out) {
  if (WindowRecord* r = recordOf(w)) out.push_back(r);
  for (QObject* o : w->children())
    if (QWidget* c = qobject_cast<QWidget*>(o)) collect(c, out);
}

void removeRecord(WindowRecord* r) {
  std::lock_guard<std::recursive_mutex> g(registryMutex);
  byWidget().erase(r->widget);
  byHandle().erase(r->handle);
}

// The destroy notification: handlers see it while the window still exists.
void notifyDestroy(WindowRecord* r) {
  // Set before the handlers run, so the notification goes out once even if a handler destroys the
  // window again. From then on dispatchToHandlers lets no event but destroy through.
  if (r->destroying) return;
  r->destroying = true;
  IEvent e(r->object, IEvent::destroy);
  dispatchToHandlers(r->handle, e);
}
}  // namespace

// Being a child of the widget, the link is deleted by Qt together with it, however the widget
// comes to its end. That is what bounds the life of the record.
WindowLink::WindowLink(WindowRecord* r) : QObject(r->widget), record(r) {}

WindowLink::~WindowLink() {
  WindowRecord* r = record;
  // Gone without destroyWindow (its parent went, or Qt deleted it): tell the
  // handlers now, with the object already detached from the dying widget.
  if (!r->destroying) {
    if (r->object) IWindowRecordAccess::detachWidget(*r->object);
    notifyDestroy(r);
  }
  // The record leaves the registry first, so that nothing below can find it by handle or widget
  // while it is being taken apart.
  removeRecord(r);
  // Handlers and records name each other; the handle is taken out of each handler here, as
  // ~IHandler takes the handler out of each record.
  for (IHandler* h : r->handlers) {
    auto& hs = IWindowRecordAccess::handles(*h);
    hs.erase(std::remove(hs.begin(), hs.end(), r->handle), hs.end());
  }
  IWindow* obj = r->object;
  // Read before the record is deleted. The object goes last: by then its handle finds no record,
  // so ~IWindow returns early and does not try to destroy the widget a second time.
  bool del = obj && (r->autoDelete || r->objectIsWrapper);
  delete r;
  if (obj) IWindowRecordAccess::detachWidget(*obj);
  if (del) delete obj;
}

bool WindowLink::eventFilter(QObject* watched, QEvent* event) {
  WindowRecord* r = record;
  if (watched != r->widget || r->destroying) return false;
  switch (event->type()) {
    case QEvent::Resize: {
      auto* re = static_cast<QResizeEvent*>(event);
      // Children are put in place before the handlers hear of the new size, so a handler that
      // reads or sets a child's position works with the current height.
      syncChildren(r);
      if (r->handlers.empty() || r->resizeAfterLayout) return false;
      // A widget's first resize has no valid old size; handlers then see 0 by 0.
      QSize o = re->oldSize().isValid() ? re->oldSize() : QSize(0, 0);
      IResizeEvent e(r->object, ISize(o.width(), o.height()), ISize(re->size().width(), re->size().height()));
      dispatchToHandlers(r->handle, e);
      // Answering false lets the widget process its own resize as well, whatever the handlers
      // said.
      return false;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      auto* ke = static_cast<QKeyEvent*>(event);
      // Tab presses (and arrows on buttons) went to the handlers before (see preprocessKey).
      if (event->type() == QEvent::KeyPress && (ke->key() == Qt::Key_Tab || ke->key() == Qt::Key_Backtab))
        return false;
      if (event->type() == QEvent::KeyPress && qobject_cast<QAbstractButton*>(r->widget) &&
          (ke->key() == Qt::Key_Left || ke->key() == Qt::Key_Right || ke->key() == Qt::Key_Up || ke->key() == Qt::Key_Down))
        return false;
      if (r->handlers.empty()) return false;
      IKeyboardEvent e = keyboardEvent(r->object, *ke);
      // True keeps the key from the widget: a handler that takes a key stops it from being typed.
      return dispatchToHandlers(r->handle, e);
    }
    default: {
      // Copied because a translator can lead to the record being deleted, after which r may not be
      // read. Answering true then stops Qt from delivering the event to a widget that is gone.
      unsigned long h = r->handle;
      for (const EventTranslator& t : translators()) {
        if (!recordOf(h)) return true;   // a translator's handler destroyed the window
        if (t(r, event)) return true;
      }
      return false;
    }
  }
}

void addEventTranslator(EventTranslator t) { translators().push_back(std::move(t)); }

void WindowLink::timerEvent(QTimerEvent* te) {
  WindowRecord* r = record;
  for (auto& [id, qid] : r->timers) {
    if (qid == te->timerId()) {
      // The map leads from the program's timer id to Qt's. The loop must end right after the
      // dispatch, because the handler may stop or restart timers, or destroy the window, and so
      // invalidate the iteration.
      IEvent e(r->object, IEvent::timer, IEventData(id));
      dispatchEvent(r->handle, e);
      return;
    }
  }
}

// Null for a widget that has no record, and for a null pointer, since ensureRecord never registers
// one.
WindowRecord* recordOf(const QWidget* w) {
  std::lock_guard<std::recursive_mutex> g(registryMutex);
  auto it = byWidget().find(w);
  return it == byWidget().end() ? nullptr : it->second;
}

WindowRecord* recordOf(unsigned long handle) {
  std::lock_guard<std::recursive_mutex> g(registryMutex);
  auto it = byHandle().find(handle);
  return it == byHandle().end() ? nullptr : it->second;
}

// Gives the existing record or makes one, with the next handle, the event filter and the present
// height as the baseline for syncChildren. Null in gives null out.
WindowRecord* ensureRecord(QWidget* w) {
  if (!w) return nullptr;
  std::lock_guard<std::recursive_mutex> g(registryMutex);
  if (WindowRecord* r = recordOf(w)) return r;
  auto* r = new WindowRecord;
  r->handle = nextHandle++;
  r->widget = w;
  // A widget first met here has its children placed in Qt's own way, so syncChildren must leave
  // them alone unless the flag is set later.
  r->keepsBottomDistance = false;
  byWidget()[w] = r;
  byHandle()[r->handle] = r;
  r->link = new WindowLink(r);
  w->installEventFilter(r->link);
  w->setProperty("klvLastHeight", w->height());
  return r;
}

// Gives the object that stands for a widget, making a wrapper if there is none. The wrapper
// belongs to the widget and is deleted in ~WindowLink, so callers do not delete it.
IWindow* windowFor(QWidget* w) {
  if (!w) return nullptr;
  WindowRecord* r = ensureRecord(w);
  if (r->object) return r->object;
  QString cls = r->controlClass;
  // The class name kept in the record wins; the Qt type is asked only without one. QPushButton has
  // to be tested before QAbstractButton, from which it derives.
  if (cls.isEmpty()) {
    if (qobject_cast<QPushButton*>(w)) cls = "BUTTON";
    else if (qobject_cast<QLabel*>(w)) cls = "STATIC";
    else if (qobject_cast<QAbstractButton*>(w)) cls = "CHECKBOX";
  }
  IWindow* obj = nullptr;
  const IControlClass* c = IFindControlClass(cls.toStdString());
  if (c && c->wrap) obj = c->wrap(w);
  if (!obj) obj = new IWindow(w);
  // Set after the object is made, because the IWindow constructor goes through setWidget, which
  // enters the object in the record and clears this flag.
  r->objectIsWrapper = true;
  return obj;
}

// Runs the handlers newest first until one answers true. With A, B and C attached in that order, C
// is asked first and A last. True also means that the window went meanwhile, so the caller should
// do nothing more with it.
bool dispatchToHandlers(unsigned long handle, IEvent& event) {
  WindowRecord* r = recordOf(handle);
  if (!r) return false;
  // A window on its way out swallows other events as if handled, so dispatchEvent does not pass
  // them on to the owner.
  if (r->destroying && event.eventId() != IEvent::destroy) return true;
  // The loop runs over a copy, since handlers may attach or detach others while they work. The
  // look-up in the live list below skips a handler that was detached, and possibly deleted, after
  // the copy was made.
  std::vector<IHandler*> hs = r->handlers;
  for (auto it = hs.rbegin(); it != hs.rend(); ++it) {
    r = recordOf(handle);
    if (!r) return true;  // the window went while a handler ran
    IHandler* h = *it;
    if (std::find(r->handlers.begin(), r->handlers.end(), h) == r->handlers.end()) continue;
    if (!h->isEnabled()) continue;
    if (r->object) event.setWindow(r->object);
    if (h->dispatchHandlerEvent(event)) return true;
  }
  return false;
}

bool dispatchEvent(unsigned long handle, IEvent& event) {
  if (dispatchToHandlers(handle, event)) return true;
  // Looked up again: the last handler may have destroyed the window and still answered false.
  WindowRecord* r = recordOf(handle);
  if (!r || r->destroying) return false;
  unsigned long id = event.eventId();
  // Events other than commands and system commands end at the window they were sent to.
  if (id != IEvent::command && id != IEvent::systemCommand) return false;
  if (IFrameWindow* f = frameOf(r->widget)) {
    ICommandEvent ce(event);
    if (frameDefaultCommand(f, ce)) return true;
    // A frame that is a top-level window is the end of the way; its unhandled commands do not go
    // on to an owner.
    if (r->widget->isWindow()) return false;
  }
  // Controls, canvases and frames inside other windows pass what they do not
  // handle to their owner.
  WindowRecord* target = r->ownerHandle ? recordOf(r->ownerHandle) : nullptr;
  if (!target) {
    // Without a living owner, the nearest ancestor that has a record takes the command.
    for (QWidget* p = r->widget->parentWidget(); p && !target; p = p->parentWidget()) target = recordOf(p);
  }
  if (!target) return false;
  IWindow* targetObj = windowFor(target->widget);
  // The forwarded event names the new target as its window, while the control window stays the
  // original one, so the receiver can still tell where the command began. The result is copied
  // back for the first sender.
  IEvent forwarded(targetObj, id, event.parameter1(), event.parameter2());
  forwarded.setControlWindow(event.controlWindow());
  bool handled = dispatchEvent(target->handle, forwarded);
  event.setResult(forwarded.result());
  return handled;
}

// Runs the handlers before it returns, unlike postCommand. Parameter 1 carries the command and
// parameter 2 its source.
bool sendCommand(unsigned long handle, unsigned long eventId, unsigned long command, unsigned long source) {
  WindowRecord* r = recordOf(handle);
  if (!r || r->destroying) return false;
  IWindow* w = windowFor(r->widget);
  IEvent e(w, eventId, IEventData(command), IEventData(source));
  return dispatchEvent(handle, e);
}

// Goes by handle, so a command still waiting when its window is destroyed is dropped in postEvent.
void postCommand(unsigned long handle, unsigned long command, unsigned long source) {
  IWindow::postEvent(handle, IEvent::command, IEventData(command), IEventData(source));
}

void destroyWindow(QWidget* w) {
  if (!w) return;
  std::vector<WindowRecord*> rs;
  collect(w, rs);
  // Handles are kept instead of the records, because a destroy handler may delete parts of the
  // tree and their records with them. All notifications go out in a first pass, while the widgets
  // still stand; taking apart starts in the second.
  std::vector<unsigned long> handles;
  for (WindowRecord* r : rs) handles.push_back(r->handle);
  for (unsigned long h : handles)
    if (WindowRecord* r = recordOf(h)) notifyDestroy(r);
  // A handler may have destroyed the window already.
  bool alive = false;
  for (unsigned long h : handles) {
    if (WindowRecord* r = recordOf(h)) {
      if (r->widget == w) alive = true;
      for (auto& [id, qid] : r->timers) r->link->killTimer(qid);
      r->timers.clear();
      // The object outlives its widget for a while, with no widget pointer; ~WindowLink decides
      // whether it is deleted too.
      if (r->object) IWindowRecordAccess::detachWidget(*r->object);
    }
  }
  // The widget is deleted if its own record survived the handlers. When no widget in the tree had
  // a record, no handler ran and the pointer is still good.
  if (alive || (handles.empty() && w)) delete w;
}

namespace {
// Deleted by the event loop that was running when it was made: Qt runs
// deferred deletes only when control is back at that loop level.
class Reaper : public QObject {
public:
  explicit Reaper(QWidget* w) : target(w) {}
  ~Reaper() override {
    if (target) destroyWindow(target);
  }
  // Turns null when the widget is deleted by someone else first, so the destructor then has
  // nothing to do.
  QPointer<QWidget> target;
};
}

void destroyWindowLater(QWidget* w) {
  if (!w) return;
  (new Reaper(w))->deleteLater();
}

QRect screenRect() {
  QScreen* s = QGuiApplication::primaryScreen();
  return s ? s->geometry() : QRect(0, 0, 800, 600);
}

// A top-level window is measured against the screen, a child against its parent's origin height,
// which for an anchored parent is not its present height.
int parentHeight(const QWidget* w) {
  if (!w || w->isWindow() || !w->parentWidget()) return screenRect().height();
  return originHeight(w->parentWidget());
}

// Turns the vertical axis over. In a parent 400 high, a rectangle with left 10, bottom 50, right
// 110 and top 80 becomes x 10, y 320, 100 wide and 30 high.
QRect toQt(const IRectangle& r, int ph) { return QRect(r.left(), ph - r.top(), r.width(), r.height()); }

// The inverse of toQt: y 320 and height 30 in a parent of 400 give bottom 50 and top 80. The lower
// edge is worked out from y and height because QRect::bottom() is one less than their sum.
IRectangle fromQt(const QRect& q, int ph) {
  return IRectangle(q.x(), ph - (q.y() + q.height()), q.x() + q.width(), ph - q.y());
}

// Turns the mnemonic mark ~ into Qt's & and doubles a literal &, so "~Save & Exit" becomes "&Save
// && Exit". Only the first ~ is a mark; later ones, and one at the very end, stay as characters.
QString toQtText(const IString& text) {
  QString in = QString::fromUtf8(text.c_str());
  QString out;
  bool marked = false;
  for (int i = 0; i < in.size(); ++i) {
    QChar c = in[i];
    if (c == '&') out += "&&";
    else if (c == '~' && !marked && i + 1 < in.size()) { out += '&'; marked = true; }
    else out += c;
  }
  return out;
}

// The way back: "&Save && Exit" gives "~Save & Exit". A single & at the end marks nothing and
// stays.
IString fromQtText(const QString& text) {
  QString out;
  for (int i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    if (c == '&' && i + 1 < text.size()) {
      if (text[i + 1] == '&') { out += '&'; ++i; }
      else out += '~';
    } else {
      out += c;
    }
  }
  return IString(out.toUtf8().toStdString());
}

void setLabelText(QLabel* l, const IString& text) {
  // The text as given is kept beside the label, because what the label shows may be markup from
  // which labelText could not get it back.
  l->setProperty("klvText", QString::fromUtf8(text.c_str()));
  QString in = QString::fromUtf8(text.c_str());
  int mark = in.indexOf('~');
  if (mark < 0 || mark + 1 >= in.size()) {
    // Set explicitly, so that text which looks like markup is shown as it is.
    l->setTextFormat(Qt::PlainText);
    l->setText(in);
    return;
  }
  // Shown with the mnemonic underlined; no Qt shortcut comes with it.
  QString rich = in.left(mark).toHtmlEscaped() + "<u>" + in.mid(mark + 1, 1).toHtmlEscaped() + "</u>" +
                 in.mid(mark + 2).toHtmlEscaped();
  // Rich text treats a newline as a space. The replacement comes after the escaping, or the tag
  // itself would be shown.
  rich.replace("\n", "<br>");
  l->setTextFormat(Qt::RichText);
  l->setText(rich);
}

IString labelText(const QLabel* l) {
  QVariant v = l->property("klvText");
  return v.isValid() ? IString(v.toString().toUtf8().toStdString()) : fromQtText(l->text());
}

// The letter after the first single &, in lower case, or 0 if there is none. In "Save && E&xit"
// the doubled & is skipped as a pair and the answer is 'x'. A letter outside ASCII gives 0.
char mnemonicOf(const QString& t) {
  for (int i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != '&') continue;
    if (t[i + 1] == '&') { ++i; continue; }
    char16_t c = t[i + 1].toLower().unicode();
    return c < 0x80 ? static_cast<char>(c) : 0;
  }
  return 0;
}

IKeyboardEvent keyboardEvent(IWindow* w, const QKeyEvent& e) {
  using K = IKeyboardEvent;
  K::VirtualKey vk = K::noKey;
  switch (e.key()) {
    case Qt::Key_Backspace: vk = K::backSpace; break;
    // Shift+Tab may arrive as Tab with the shift modifier or as a key of its own; both become
    // backTab.
    case Qt::Key_Tab: vk = (e.modifiers() & Qt::ShiftModifier) ? K::backTab : K::tab; break;
    case Qt::Key_Backtab: vk = K::backTab; break;
    case Qt::Key_Return: vk = K::newLine; break;
    case Qt::Key_Enter: vk = K::enter; break;
    case Qt::Key_Shift: vk = K::shift; break;
    case Qt::Key_Control: vk = K::ctrl; break;
    case Qt::Key_Alt: vk = K::alt; break;
    case Qt::Key_AltGr: vk = K::altGraf; break;
    case Qt::Key_Pause: vk = K::pause; break;
    case Qt::Key_CapsLock: vk = K::capsLock; break;
    case Qt::Key_Escape: vk = K::esc; break;
    case Qt::Key_Space: vk = K::space; break;
    case Qt::Key_PageUp: vk = K::pageUp; break;
    case Qt::Key_PageDown: vk = K::pageDown; break;
    case Qt::Key_End: vk = K::end; break;
    case Qt::Key_Home: vk = K::home; break;
    case Qt::Key_Left: vk = K::left; break;
    case Qt::Key_Up: vk = K::up; break;
    case Qt::Key_Right: vk = K::right; break;
    case Qt::Key_Down: vk = K::down; break;
    case Qt::Key_Print: vk = K::printScreen; break;
    case Qt::Key_Insert: vk = K::insert; break;
    case Qt::Key_Delete: vk = K::deleteKey; break;
    case Qt::Key_ScrollLock: vk = K::scrollLock; break;
    case Qt::Key_NumLock: vk = K::numLock; break;
    case Qt::Key_SysReq: vk = K::sysRq; break;
    default:
      // Relies on the function keys being numbered consecutively on both sides: F3 is f1 + 2. Keys
      // beyond F12 stay noKey.
      if (e.key() >= Qt::Key_F1 && e.key() <= Qt::Key_F12) vk = static_cast<K::VirtualKey>(K::f1 + (e.key() - Qt::Key_F1));
  }
  unsigned long mods = 0;
  if (e.modifiers() & Qt::ShiftModifier) mods |= K::shiftFlag;
  if (e.modifiers() & Qt::ControlModifier) mods |= K::ctrlFlag;
  if (e.modifiers() & Qt::AltModifier) mods |= K::altFlag;
  // The character: with Ctrl or Alt Qt gives control codes or nothing, so
  // letters and digits come from the key itself.
  char ch = 0;
  int k = e.key();
  if (k >= Qt::Key_A && k <= Qt::Key_Z) {
    // Shift decides the case unless the event's text holds a letter, which also reflects Caps
    // Lock. Ctrl+A brings a control code as its text, so Shift decides and the character is 'a'.
    bool upper = (mods & K::shiftFlag) != 0;
    if (!e.text().isEmpty() && e.text()[0].isLetter()) upper = e.text()[0].isUpper();
    ch = static_cast<char>((upper ? 'A' : 'a') + (k - Qt::Key_A));
  } else if (!e.text().isEmpty() && e.text()[0].unicode() >= 0x20 && e.text()[0].unicode() < 0x7F) {
    ch = static_cast<char>(e.text()[0].unicode());
  } else if (k >= 0x20 && k < 0x7F && vk == K::noKey) {
    ch = static_cast<char>(k);
  }
  // The space bar counts both as a virtual key and as a character, also when a modifier left the
  // event without text.
  if (vk == K::space) ch = ' ';
  return IKeyboardEvent(w, e.type() == QEvent::KeyRelease, mods, vk, ch, e.isAutoRepeat());
}

namespace {
QSizeF applicationBox() {
  static QFont measured;
  static QSizeF box;
  QFont f = QApplication::font();
  // Measured again only when the application's font has changed.
  if (box.isEmpty() || !(f == measured)) {
    measured = f;
    box = characterBox(f);
  }
  return box;
}
}  // namespace

// A horizontal unit is a quarter of the character box's width, a vertical one an eighth of its
// height: a box of 8 by 16 makes both units 2 pixels.
double dialogUnitX() { return applicationBox().width() / 4.0; }
double dialogUnitY() { return applicationBox().height() / 8.0; }

QMargins fieldMargins(const QWidget* field, int height) {
  QStyleOptionFrame option;
  option.initFrom(field);
  // The frame at the sides (the field keeps a margin inside its text area);
  // above and below a pel more, for the line's accents and descenders.
  const int frame = field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field);
  // What the font's line still lacks after the extra pel above and below. With a line of 20, a
  // height of 14 and a frame of 2, grow is 4 and the margins above and below are 5 each: 24 in
  // all, the line plus both frames. An odd pel goes to the bottom.
  const int grow = std::max(0, QFontMetrics(field->font()).height() - (height + 2));
  return QMargins(frame, frame + 1 + grow / 2, frame, frame + 1 + grow - grow / 2);
}

namespace {
// The layout sets the geometry of such a widget, so margins are neither added to it nor taken off.
bool inLayout(const QWidget* w) {
  const QWidget* p = w->parentWidget();
  return p && p->layout() && p->layout()->indexOf(const_cast<QWidget*>(w)) >= 0;
}

// A one-line text control lower than a line of its font grows about its
// centre to a whole line.
QMargins lineMargins(const QWidget* w, int height) {
  // Applies to labels with text and to buttons with text other than push buttons; the rest get no
  // margins. A frameless label without margin, designed 12 high with a line of 17, grows by 5: 2
  // above and 3 below.
  int need = QFontMetrics(w->font()).height();
  if (auto* l = qobject_cast<const QLabel*>(w)) {
    if (!l->pixmap().isNull() || l->text().isEmpty()) return QMargins();
    need += 2 * (l->frameWidth() + l->margin());
  } else if (auto* b = qobject_cast<const QAbstractButton*>(w)) {
    if (qobject_cast<const QPushButton*>(w) || b->text().isEmpty()) return QMargins();
  } else {
    return QMargins();
  }
  const int grow = std::max(0, need - height);
  return QMargins(0, grow / 2, 0, grow - grow / 2);
}
}  // namespace

// Turns the rectangle the program asked for into the one the widget gets, and keeps the difference
// in the record so that designedGeometry can take it off again. Pass the designed rectangle, never
// the widget's present geometry, or the control grows with each call.
QRect shownGeometry(QWidget* w, const QRect& designed) {
  WindowRecord* r = w->isWindow() ? nullptr : recordOf(w);
  if (!r) return designed;
  const WindowRecord* parent = recordOf(w->parentWidget());
  if (inLayout(w) || (parent && parent->childrenAsDesigned)) r->grownMargins = QMargins();
  else if (r->framedField && qobject_cast<QLineEdit*>(w)) r->grownMargins = fieldMargins(w, designed.height());
  else r->grownMargins = lineMargins(w, designed.height());
  return designed.marginsAdded(r->grownMargins);
}

// What the program gets when it asks for a position or size, so that reading a rectangle and
// setting it again does not make the control creep larger.
QRect designedGeometry(const QWidget* w) {
  const WindowRecord* r = w->isWindow() ? nullptr : recordOf(w);
  return r && !r->grownMargins.isNull() && !inLayout(w) ? w->geometry().marginsRemoved(r->grownMargins)
                                                        : w->geometry();
}

namespace {
// The keys a text control of a Linux desktop edits its text with: cut, copy,
// paste (also Shift+Del, Ctrl+Ins, Shift+Ins), select all, undo, redo, start
// and end of the text. Users press them without looking, so they are the
// control's, never an accelerator's. (Ctrl+Y, redo on other desktops, stays
// the program's.)
bool isTextEditingKey(const QWidget* w, const QKeyEvent* e) {
  auto* combo = qobject_cast<const QComboBox*>(w);
  if (!qobject_cast<const QLineEdit*>(w) && !qobject_cast<const QTextEdit*>(w) &&
      !qobject_cast<const QPlainTextEdit*>(w) && !(combo && combo->isEditable()))
    return false;
  // The modifiers are compared as a whole, so Ctrl+Alt+C is not a copy key. Others, such as the
  // keypad flag, are masked out and do not matter.
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const bool ctrl = mods == Qt::ControlModifier, shift = mods == Qt::ShiftModifier;
  const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
  switch (e->key()) {
    case Qt::Key_X: case Qt::Key_C: case Qt::Key_V: case Qt::Key_A: return ctrl;
    case Qt::Key_Z: return ctrl || ctrlShift;
    case Qt::Key_Home: case Qt::Key_End: return ctrl || ctrlShift;
    case Qt::Key_Delete: return shift;
    case Qt::Key_Insert: return ctrl || shift;
    default: return false;
  }
}

// Alt (without Ctrl) with a letter or digit in a frame window: a mnemonic.
bool isMnemonicKey(const QWidget* w, const QKeyEvent* e) {
  // Shift is left out of the mask, so Alt+Shift+S counts as a mnemonic just as Alt+S does.
  const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  const int k = e->key();
  const bool letter = (k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9);
  return mods == Qt::AltModifier && letter && frameOf(w->window());
}
}  // namespace

// Key presses before the window with the focus sees them: the accelerator
// table of the nearest window that has one (unless a text control takes the
// key to edit its text), then Tab, Back-tab and Alt with a letter for the
// handlers of the focus window and its ancestors.
bool preprocessKey(QObject* receiver, QKeyEvent* e) {
  // True means the key is used up and the focus widget must not get it; false lets Qt deliver it
  // as usual.
  QWidget* w = qobject_cast<QWidget*>(receiver);
  if (!w || e->type() != QEvent::KeyPress) return false;
  if (isTextEditingKey(w, e)) {
    // A one-line field has no keys of its own for the start and end of its
    // text with Ctrl: they are Home and End there.
    auto* line = qobject_cast<QLineEdit*>(w);
    if (auto* combo = qobject_cast<QComboBox*>(w)) line = combo->lineEdit();
    if (line && (e->key() == Qt::Key_Home || e->key() == Qt::Key_End)) {
      const bool mark = (e->modifiers() & Qt::ShiftModifier) != 0;
      if (e->key() == Qt::Key_Home) line->home(mark);
      else line->end(mark);
      return true;
    }
    // Leaving here skips the accelerator search, so the control edits its text even if a table
    // names the same key.
    return false;
  }
  for (QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget()) {
    WindowRecord* r = recordOf(p);
    if (!r || !r->accel) continue;
    IKeyboardEvent ke = keyboardEvent(r->object, *e);
    if (const IAcceleratorTable::Entry* en = r->accel->match(ke)) {
      unsigned long evId = (en->flags & IAcceleratorTable::sysCommand) ? IEvent::systemCommand : IEvent::command;
      sendCommand(r->handle, evId, en->command, ICommandEvent::acceleratorSource);
      return true;
    }
    // The nearest table alone decides: if it has no entry for the key, tables further up are not
    // asked.
    break;
  }
  // Tab, the arrow keys on buttons (which would move the focus themselves) and
  // Alt with a letter go to the handlers of the window and its ancestors
  // first, as keys the window does not use.
  bool arrow = e->key() == Qt::Key_Left || e->key() == Qt::Key_Right || e->key() == Qt::Key_Up || e->key() == Qt::Key_Down;
  const bool mnemonic = isMnemonicKey(w, e);
  if (e->key() != Qt::Key_Tab && e->key() != Qt::Key_Backtab && !(arrow && qobject_cast<QAbstractButton*>(w)) &&
      !mnemonic)
    return false;
  // The chain is collected as handles before any handler runs, since a handler may destroy windows
  // in it; those are skipped in the loop below.
  std::vector<unsigned long> chain;
  for (QWidget* p = w; p; p = p->isWindow() ? nullptr : p->parentWidget())
    if (WindowRecord* r = recordOf(p)) if (!r->handlers.empty()) chain.push_back(r->handle);
  for (unsigned long h : chain) {
    WindowRecord* r = recordOf(h);
    if (!r) continue;
    IKeyboardEvent ke = keyboardEvent(r->object, *e);
    if (dispatchToHandlers(h, ke)) return true;
  }
  if (!mnemonic) return false;
  // The window's own mnemonics; a letter that names nothing does nothing: it
  // is never typed into the field with the focus.
  const int k = e->key();
  // Letters are passed in lower case, the form mnemonicOf gives; digits are passed as they are.
  pressMnemonic(w->window(), static_cast<char>(k >= Qt::Key_A && k <= Qt::Key_Z ? 'a' + (k - Qt::Key_A) : k));
  return true;
}

}  // namespace IPrivate

using namespace IPrivate;

void IWindowRecordAccess::setHandle(IWindow& w, unsigned long h) { w.handle_ = h; }
// The handle is kept on purpose: ~IWindow uses it to reach a record that may still exist after the
// widget pointer is gone.
void IWindowRecordAccess::detachWidget(IWindow& w) {
  w.widget_ = nullptr;
  w.ownsWidget_ = false;
}
std::vector<unsigned long>& IWindowRecordAccess::handles(IHandler& h) { return h.handles_; }

IWindow::IWindow() = default;

// The object only refers to the widget; deleting it leaves the widget alive.
IWindow::IWindow(QWidget* widget) { setWidget(widget, false); }

IWindow::IWindow(unsigned long id, IWindow* parent) {
  IWindow* child = parent ? parent->windowWithId(id) : nullptr;
  if (!child) throw IInvalidParameter(IString("No window with id ") + IString(id));
  WindowRecord* r = recordOf(child->widget());
  if (r && r->objectIsWrapper && r->object) {
    // The on-demand wrapper stays valid for whoever holds it, and goes with the widget.
    IWindow* old = r->object;
    // With the record no longer naming it, the old wrapper's destructor returns early and touches
    // neither the widget nor the object that now takes its place.
    r->object = nullptr;
    r->objectIsWrapper = false;
    QObject::connect(r->widget, &QObject::destroyed, [old] { delete old; });
  }
  setWidget(child->widget(), false);
}

IWindow::~IWindow() {
  // By handle: the record outlives a detached widget pointer.
  WindowRecord* r = handle_ ? recordOf(handle_) : nullptr;
  // Only the object named in the record may clean up; one that was replaced, or never had a
  // widget, leaves things as they are.
  if (!r || r->object != this) return;
  // Cleared before the widget goes, or ~WindowLink would delete this object while its destructor
  // is running.
  r->autoDelete = false;
  r->objectIsWrapper = false;
  // The destroy notification still names this window.
  if (widget_ && ownsWidget_) destroyWindow(widget_);
  // destroyWindow has deleted the record of an owned widget, so it is looked up anew. If the
  // widget lives on, its record forgets this object and windowFor makes a wrapper when one is
  // needed.
  if ((r = recordOf(handle_)) && r->object == this) r->object = nullptr;
}

void IWindow::setWidget(QWidget* widget, bool owned) {
  if (handle_) {
    // The widget this object stood for before must not keep a pointer to it.
    if (WindowRecord* old = recordOf(handle_)) if (old->object == this && old->widget != widget) old->object = nullptr;
  }
  widget_ = widget;
  ownsWidget_ = owned;
  handle_ = 0;
  if (!widget) return;
  WindowRecord* r = ensureRecord(widget);
  r->object = this;
  r->objectIsWrapper = false;
  handle_ = r->handle;
}

unsigned long IWindow::id() const {
  WindowRecord* r = recordOf(widget_);
  return r ? r->id : 0;
}

IWindow& IWindow::setId(unsigned long id) {
  if (WindowRecord* r = ensureRecord(widget_)) r->id = id;
  return *this;
}

IWindow* IWindow::parent() const {
  if (!widget_) return nullptr;
  // A top-level window may still have a Qt parent, such as the window a dialog belongs to; without
  // one its parent is the desktop.
  if (widget_->isWindow()) {
    QWidget* p = widget_->parentWidget();
    return p ? windowFor(p) : desktopWindow();
  }
  return windowFor(widget_->parentWidget());
}

IWindow* IWindow::owner() const {
  WindowRecord* r = recordOf(widget_);
  if (!r) return nullptr;
  // The owner is kept as a handle, so one that was destroyed gives null here instead of a dangling
  // pointer.
  if (r->ownerHandle) {
    WindowRecord* o = recordOf(r->ownerHandle);
    return o ? windowFor(o->widget) : nullptr;
  }
  return nullptr;
}

IWindow& IWindow::setOwner(IWindow* owner) {
  if (WindowRecord* r = ensureRecord(widget_)) r->ownerHandle = owner && owner->widget() ? owner->handle() : 0;
  return *this;
}

std::vector<IWindow*> IWindow::topLevelWindows() {
  std::vector<IWindow*> out;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    if (!w->isWindow() || !recordOf(w)) continue;
    if (IWindow* window = windowFor(w)) out.push_back(window);
  }
  return out;
}

IWindow& IWindow::positionOnTop() {
  if (madeOnOwnerThread([&] { positionOnTop(); })) return *this;
  if (widget_) widget_->raise();
  return *this;
}

std::vector<IWindow*> IWindow::children() const {
  std::vector<IWindow*> out;
  if (!widget_) return out;
  for (QObject* o : widget_->children()) {
    QWidget* c = qobject_cast<QWidget*>(o);
    if (!c || c->isWindow()) continue;
    WindowRecord* r = recordOf(c);
    if (!r) continue;  // Qt's own parts of a widget are not windows of the layer
    out.push_back(windowFor(c));
  }
  return out;
}

IWindow* IWindow::windowWithId(unsigned long id) const {
  if (!widget_) return nullptr;
  // Breadth first, so the nearest window with the id wins.
  std::vector<QWidget*> level{widget_};
  while (!level.empty()) {
    std::vector<QWidget*> next;
    for (QWidget* w : level) {
      for (QObject* o : w->children()) {
        QWidget* c = qobject_cast<QWidget*>(o);
        if (!c) continue;
        WindowRecord* r = recordOf(c);
        if (r && r->id == id && !r->destroying) return windowFor(c);
        next.push_back(c);
      }
    }
    level.swap(next);
  }
  return nullptr;
}

// The top-level widget that holds this one, whether or not it is a frame of the layer.
IWindow* IWindow::frameWindow() const { return widget_ ? windowFor(widget_->window()) : nullptr; }

bool IWindow::isDescendantOf(const IWindow* ancestor) const {
  if (!widget_ || !ancestor || !ancestor->widget_) return false;
  // The search starts at the parent, so a window does not count as its own descendant.
  for (QWidget* p = widget_->parentWidget(); p; p = p->parentWidget())
    if (p == ancestor->widget_) return true;
  return false;
}

IPoint IWindow::position() const { return rect().bottomLeft(); }
namespace {
// The record of a combination box whose rectangle holds its list; null for
// every other window (the cheap type test keeps the look-up off them).
WindowRecord* dropDownRecord(const QWidget* w) {
  if (!qobject_cast<const QComboBox*>(w)) return nullptr;
  WindowRecord* r = recordOf(w);
  return r && r->dropDownRect ? r : nullptr;
}
}  // namespace

ISize IWindow::size() const {
  if (this == desktopWindow()) return screenSize();
  if (!widget_) return ISize();
  const WindowRecord* r = dropDownRecord(widget_);
  const QSize s = designedGeometry(widget_).size();
  // For such a combination box the list's height counts in: a field of 24 with a list of 100
  // answers 124.
  return ISize(s.width(), s.height() + (r ? r->listHeight : 0));
}

IRectangle IWindow::rect() const {
  if (this == desktopWindow()) return IRectangle(screenSize());
  if (!widget_) return IRectangle();
  IRectangle r = fromQt(designedGeometry(widget_), parentHeight(widget_));
  if (const WindowRecord* rec = dropDownRecord(widget_))
    r = IRectangle(r.left(), r.bottom() - rec->listHeight, r.right(), r.top());
  return r;
}

IWindow& IWindow::moveTo(const IPoint& p) { return moveSizeTo(IRectangle(p, size())); }

IWindow& IWindow::sizeTo(const ISize& s) { return moveSizeTo(IRectangle(position(), s)); }

IWindow& IWindow::moveSizeTo(const IRectangle& r) {
  if (madeOnOwnerThread([&] { moveSizeTo(r); })) return *this;
  if (!widget_) return *this;
  // A change in the parent's height that is still pending is settled first. Otherwise this widget
  // would be placed by the new height and then shifted once more when the parent's children are
  // brought in line.
  if (!widget_->isWindow()) syncChildren(recordOf(widget_->parentWidget()));
  IRectangle shown = r;
  if (WindowRecord* rec = dropDownRecord(widget_)) {
    // The field takes the height it prefers, at the top, and the list gets the rest: 120 asked for
    // with a preferred 24 leaves 96 for the list. If only 20 is asked for, the field gets all of
    // it and the list 0.
    const int field = std::min(static_cast<int>(r.height()), std::max(1, widget_->sizeHint().height()));
    shown = IRectangle(r.left(), r.top() - field, r.right(), r.top());
    rec->listHeight = static_cast<int>(r.height()) - field;
  }
  widget_->setGeometry(shownGeometry(widget_, toQt(shown, parentHeight(widget_))));
  // The program's own sizing gives an anchored window its natural size.
  if (WindowRecord* own = recordOf(widget_); own && own->anchoredTop) own->natural = widget_->size();
  // Done at once, because Qt holds back the resize event of a hidden widget until it is shown.
  // When the event does come, the heights already agree.
  syncChildren(recordOf(widget_));
  return *this;
}

ISize IWindow::minimumSize() const {
  if (!widget_) return ISize();
  QSize s = widget_->minimumSizeHint().expandedTo(widget_->minimumSize());
  if (!s.isValid()) s = widget_->sizeHint();
  return ISize(std::max(0, s.width()), std::max(0, s.height()));
}

IWindow& IWindow::setMinimumSize(const ISize& s) {
  if (madeOnOwnerThread([&] { setMinimumSize(s); })) return *this;
  if (widget_) widget_->setMinimumSize(s.width(), s.height());
  return *this;
}

IWindow& IWindow::show(bool on) {
  if (madeOnOwnerThread([&] { show(on); })) return *this;
  if (widget_) widget_->setVisible(on);
  return *this;
}

bool IWindow::isVisible() const { return widget_ && widget_->isVisible(); }

IWindow& IWindow::enable(bool on) {
  if (madeOnOwnerThread([&] { enable(on); })) return *this;
  if (widget_) widget_->setEnabled(on);
  return *this;
}

bool IWindow::isEnabled() const { return widget_ && widget_->isEnabled(); }

IWindow& IWindow::setFocus() {
  if (madeOnOwnerThread([&] { setFocus(); })) return *this;
  // If forwardToBlocker answers true, the focus stays as it is here.
  if (widget_ && !forwardToBlocker(widget_)) {
    if (widget_->window() != widget_ && widget_->window()->isVisible()) widget_->window()->activateWindow();
    // The keyboard's focus is shown where the program puts it.
    widget_->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    // A frame given the focus passes it on to the control that had it last,
    // else to its first control.
    QWidget* to = frameOf(widget_) ? widget_->focusWidget() : nullptr;
    if (frameOf(widget_) && (!to || to == widget_)) to = firstTabItem(widget_);
    (to ? to : widget_)->setFocus(Qt::OtherFocusReason);
  }
  return *this;
}

bool IWindow::hasFocus() const {
  if (!widget_) return false;
  // Also true for the control that its window will give the focus to once it is active again.
  return widget_->hasFocus() || widget_->window()->focusWidget() == widget_;
}

IWindow& IWindow::disableUpdate() {
  if (madeOnOwnerThread([&] { disableUpdate(); })) return *this;
  if (widget_) widget_->setUpdatesEnabled(false);
  return *this;
}

IWindow& IWindow::enableUpdate() {
  if (madeOnOwnerThread([&] { enableUpdate(); })) return *this;
  if (widget_) widget_->setUpdatesEnabled(true);
  return *this;
}

IWindow& IWindow::refresh() {
  if (madeOnOwnerThread([&] { refresh(); })) return *this;
  if (widget_) widget_->update();
  return *this;
}

unsigned long IWindow::style() const {
  WindowRecord* r = recordOf(widget_);
  unsigned long s = r ? r->style : 0;
  if (widget_) {
    // Visible and disabled are read from the widget and override the stored bits. Qt calls a
    // widget invisible while a window above it is hidden, and disabled while one above it is.
    s = widget_->isVisible() ? (s | visible.asUnsignedLong()) : (s & ~visible.asUnsignedLong());
    s = widget_->isEnabled() ? (s & ~disabled.asUnsignedLong()) : (s | disabled.asUnsignedLong());
  }
  return s;
}

unsigned long IWindow::dialogCode() const {
  if (!widget_) return 0;
  if (auto* b = qobject_cast<QPushButton*>(widget_)) return dlgPushButton | dlgButton | (b->isDefault() ? static_cast<unsigned long>(dlgDefault) : 0ul);
  if (qobject_cast<QRadioButton*>(widget_)) return dlgRadioButton | dlgButton;
  if (qobject_cast<QCheckBox*>(widget_)) return dlgCheckBox | dlgButton;
  if (qobject_cast<QLineEdit*>(widget_)) return dlgEntryField;
  if (qobject_cast<QPlainTextEdit*>(widget_) || qobject_cast<QTextEdit*>(widget_)) return dlgMultiLineEntry;
  if (qobject_cast<QLabel*>(widget_) || qobject_cast<QGroupBox*>(widget_)) return dlgStatic;
  if (qobject_cast<QScrollBar*>(widget_)) return dlgScrollBar;
  return 0;
}

IString IWindow::className() const {
  if (!widget_) return IString();
  WindowRecord* r = recordOf(widget_);
  // The class name stored in the record comes first; the tests below derive one for widgets
  // without it.
  if (r && !r->controlClass.isEmpty()) return IString(r->controlClass.toStdString());
  if (frameOf(widget_)) return "FRAME";
  if (qobject_cast<QTabWidget*>(widget_)) return "NOTEBOOK";
  if (qobject_cast<QPushButton*>(widget_)) return "BUTTON";
  if (qobject_cast<QLabel*>(widget_)) return "STATIC";
  if (r && r->keepsBottomDistance) return "CANVAS";
  return IString();
}

char IWindow::mnemonic() const {
  if (!widget_) return 0;
  if (auto* b = qobject_cast<QAbstractButton*>(widget_)) return mnemonicOf(b->text());
  // A label's text is kept with ~ as its mark, so it is converted to the & form that mnemonicOf
  // reads; buttons and group boxes hold that form already.
  if (auto* l = qobject_cast<QLabel*>(widget_)) return mnemonicOf(toQtText(labelText(l)));
  if (auto* g = qobject_cast<QGroupBox*>(widget_)) return mnemonicOf(g->title());
  return 0;
}

namespace {
// The record is required so that Qt's inner parts of a control do not count as items.
bool isDialogItem(QWidget* w) {
  return w && w->isVisible() && w->isEnabled() && w->focusPolicy() != Qt::NoFocus && recordOf(w);
}
// Controls that take the focus only by mouse are dialog items, and so members of a group, but Tab
// passes them by.
bool isTabItem(QWidget* w) { return isDialogItem(w) && (w->focusPolicy() & Qt::TabFocus); }
bool startsGroup(QWidget* w) {
  WindowRecord* r = recordOf(w);
  return r && (r->style & IWindow::group.asUnsignedLong());
}
// The windows of a top-level window in focus-chain (creation) order.
std::vector<QWidget*> focusChain(QWidget* top) {
  std::vector<QWidget*> chain;
  // Qt's focus chain is a ring: the walk starts after the top-level window and ends on coming back
  // to it. The chain can hold widgets of other windows, which are left out.
  QWidget* w = top->nextInFocusChain();
  while (w && w != top) {
    if (w->window() == top && recordOf(w)) chain.push_back(w);
    w = w->nextInFocusChain();
  }
  return chain;
}
}  // namespace

QWidget* IPrivate::firstTabItem(QWidget* top) {
  for (QWidget* w : focusChain(top))
    if (isTabItem(w)) return w;
  return nullptr;
}

IWindow* IWindow::nextDialogItem(DialogItem kind, const IWindow* dialog) const {
  if (!widget_) return nullptr;
  std::vector<QWidget*> chain = focusChain(widget_->window());
  if (dialog && dialog->widget_ && dialog->widget_ != widget_->window()) {
    QWidget* root = dialog->widget_;
    // Given a dialog inside the window, only the widgets below it take part.
    chain.erase(std::remove_if(chain.begin(), chain.end(), [root](QWidget* w) { return !root->isAncestorOf(w); }),
                chain.end());
  }
  long n = static_cast<long>(chain.size());
  if (n == 0) return nullptr;
  auto pos = std::find(chain.begin(), chain.end(), widget_);
  long i = pos == chain.end() ? -1 : pos - chain.begin();
  if (kind == nextTabItem || kind == previousTabItem) {
    int step = kind == nextTabItem ? 1 : -1;
    // A window that is not in the chain starts just outside it, so that the first step forward
    // lands on item 0 and the first step back on the last one.
    long start = i < 0 ? (step > 0 ? -1 : n) : i;
    // A part of a compound control (the entry field of a combination box)
    // whose focus lands on the control itself is no step: Tab would stay.
    auto landsOn = [](QWidget* w) {
      // The limit on the depth keeps a ring of focus proxies from looping forever.
      for (int depth = 0; w && w->focusProxy() && depth < 8; ++depth) w = w->focusProxy();
      return w;
    };
    QWidget* here = landsOn(widget_);
    for (long k = 1; k <= n; ++k) {
      // The remainder of a negative number is negative in C++, so n is added before the second
      // one: from 0 one step back among 5 gives 4. The last round comes back to the window itself,
      // which is the answer when there is no other tab item.
      long j = ((start + step * k) % n + n) % n;
      if (isTabItem(chain[j]) && (chain[j] == widget_ || landsOn(chain[j]) != here)) return windowFor(chain[j]);
    }
    return nullptr;
  }
  if (i < 0 || !isDialogItem(widget_)) return nullptr;
  std::vector<QWidget*> items;
  for (QWidget* w : chain)
    if (isDialogItem(w)) items.push_back(w);
  long m = static_cast<long>(items.size());
  // Always found: the window is in the chain and has just passed the same test as the items.
  long at = std::find(items.begin(), items.end(), widget_) - items.begin();
  // The group: from the nearest group start at or before the window to the next one.
  long first = at;
  while (first > 0 && !startsGroup(items[first])) --first;
  long last = at + 1;
  while (last < m && !startsGroup(items[last])) ++last;
  long size = last - first;
  // Wraps round within the group. With items A, B, C, D and groups starting at B and D, first is
  // 1, last is 3 and size is 2; the next item after C is B, and the one before B is C.
  long j = at - first + (kind == nextGroupItem ? 1 : -1);
  j = (j % size + size) % size;
  return windowFor(items[first + j]);
}

IString IWindow::text() const {
  // Reading, too, goes through the main thread. Buttons, labels and group boxes answer with ~ as
  // the mnemonic mark, an entry field with its plain text, any other window with its title.
  IString shown;
  if (madeOnOwnerThread([&] { shown = text(); })) return shown;
  if (!widget_) return IString();
  if (auto* b = qobject_cast<QAbstractButton*>(widget_)) return fromQtText(b->text());
  if (auto* l = qobject_cast<QLabel*>(widget_)) return labelText(l);
  if (auto* e = qobject_cast<QLineEdit*>(widget_)) return IString(e->text().toUtf8().toStdString());
  if (auto* g = qobject_cast<QGroupBox*>(widget_)) return fromQtText(g->title());
  return IString(widget_->windowTitle().toUtf8().toStdString());
}

IWindow& IWindow::setText(const IString& text) {
  if (madeOnOwnerThread([&] { setText(text); })) return *this;
  if (!widget_) return *this;
  // A text control's height follows whether it has a line to show.
  struct Replace {
    // The designed rectangle is taken before the text changes, while the stored margins still fit
    // the geometry. The destructor runs when setText ends and works out the margins for the new
    // text, so a label that was empty grows to a whole line and one that is emptied shrinks back.
    QWidget* w;
    QRect designed;
    ~Replace() {
      const QRect shown = shownGeometry(w, designed);
      if (shown != w->geometry()) w->setGeometry(shown);
    }
  } replace{widget_, designedGeometry(widget_)};
  if (auto* b = qobject_cast<QAbstractButton*>(widget_)) {
    b->setText(toQtText(text));
    // Has to follow setText, in which Qt makes a shortcut of its own from the &.
    b->setShortcut(QKeySequence());  // mnemonics are the handlers' and the frame's, not Qt's
    if (auto* p = qobject_cast<QPushButton*>(b)) faceOnlyForLetter(p);
  } else if (auto* l = qobject_cast<QLabel*>(widget_)) {
    setLabelText(l, text);
  } else if (auto* e = qobject_cast<QLineEdit*>(widget_)) {
    e->setText(QString::fromUtf8(text.c_str()));
  } else if (auto* g = qobject_cast<QGroupBox*>(widget_)) {
    g->setTitle(toQtText(text));
  } else {
    widget_->setWindowTitle(QString::fromUtf8(text.c_str()));
  }
  return *this;
}

namespace {
IColor roleColor(const QWidget* w, QPalette::ColorRole role) {
  if (!w) return IColor(0, 0, 0);
  QColor c = w->palette().color(role);
  return IColor(c.red(), c.green(), c.blue());
}
void setRoleColor(QWidget* w, QPalette::ColorRole role, const IColor& color) {
  if (!w) return;
  QPalette pal = w->palette();
  // The other colours of the palette stay as they were, since a changed copy is put back.
  pal.setColor(role, QColor(color.redMix(), color.greenMix(), color.blueMix()));
  w->setPalette(pal);
}
}  // namespace

IColor IWindow::backgroundColor() const { return roleColor(widget_, widget_ ? widget_->backgroundRole() : QPalette::Window); }

IWindow& IWindow::setBackgroundColor(const IColor& color) {
  if (madeOnOwnerThread([&] { setBackgroundColor(color); })) return *this;
  if (!widget_) return *this;
  setRoleColor(widget_, widget_->backgroundRole(), color);
  // A plain widget does not paint its background from the palette unless told to.
  widget_->setAutoFillBackground(true);
  return *this;
}

IColor IWindow::foregroundColor() const { return roleColor(widget_, widget_ ? widget_->foregroundRole() : QPalette::WindowText); }

IWindow& IWindow::setForegroundColor(const IColor& color) {
  if (madeOnOwnerThread([&] { setForegroundColor(color); })) return *this;
  if (widget_) setRoleColor(widget_, widget_->foregroundRole(), color);
  return *this;
}

ISize IWindow::textExtent(const IString& text) const {
  // Measured as a single line: the height is that of one line of the font, even for an empty text.
  // The application's font stands in when there is no widget.
  QFontMetrics fm(widget_ ? widget_->font() : QApplication::font());
  QString t = QString::fromUtf8(text.c_str());
  return ISize(fm.horizontalAdvance(t), fm.height());
}

void IWindow::postEvent(unsigned long eventId, IEventData p1, IEventData p2) const {
  postEvent(handle_, eventId, p1, p2);
}

void IWindow::postEvent(unsigned long handle, unsigned long eventId, IEventData p1, IEventData p2) {
  if (!handle) return;
  IApplication::postToMainThread([handle, eventId, p1, p2] {
    // The handle is looked up when the event's turn comes, not when it is posted, so an event for
    // a window destroyed in between is dropped.
    WindowRecord* r = recordOf(handle);
    if (!r || r->destroying) return;
    IEvent e(windowFor(r->widget), eventId, p1, p2);
    dispatchEvent(handle, e);
  });
}

IEventData IWindow::sendEvent(unsigned long eventId, IEventData p1, IEventData p2) {
  IEventData result;
  unsigned long h = handle_;
  IApplication::runOnMainThread([&] {
    WindowRecord* r = recordOf(h);
    if (!r || r->destroying) return;
    IEvent e(windowFor(r->widget), eventId, p1, p2);
    dispatchEvent(h, e);
    // Copied out while the event still exists. If the window is gone or being destroyed, the
    // caller gets a default IEventData.
    result = e.result();
  });
  return result;
}

bool IWindow::startTimer(unsigned long timerId, unsigned long milliseconds) {
  WindowRecord* r = ensureRecord(widget_);
  if (!r || r->destroying) return false;
  auto it = r->timers.find(timerId);
  // Starting a timer id that is already running replaces the old timer instead of adding a second
  // one.
  if (it != r->timers.end()) r->link->killTimer(it->second);
  int q = r->link->startTimer(static_cast<int>(milliseconds));
  // Qt answers 0 when it cannot start a timer. The old one has been killed by then, so its entry
  // must go as well.
  if (!q) {
    r->timers.erase(timerId);
    return false;
  }
  r->timers[timerId] = q;
  return true;
}

bool IWindow::stopTimer(unsigned long timerId) {
  WindowRecord* r = recordOf(widget_);
  if (!r) return false;
  auto it = r->timers.find(timerId);
  // False tells the caller that no timer with this id was running.
  if (it == r->timers.end()) return false;
  r->link->killTimer(it->second);
  r->timers.erase(it);
  return true;
}

IWindow& IWindow::setAutoDeleteObject(bool on) {
  // The object must have been made with new, since ~WindowLink deletes it along with the widget.
  if (WindowRecord* r = ensureRecord(widget_)) r->autoDelete = on;
  return *this;
}

bool IWindow::autoDeleteObject() const {
  WindowRecord* r = recordOf(widget_);
  return r && r->autoDelete;
}

IWindow& IWindow::setAcceleratorTable(const IAcceleratorTable* table) {
  if (WindowRecord* r = ensureRecord(widget_))
    r->accel = table ? std::make_unique<IAcceleratorTable>(*table) : nullptr;
  return *this;
}

const IAcceleratorTable* IWindow::acceleratorTable() const {
  WindowRecord* r = recordOf(widget_);
  return r ? r->accel.get() : nullptr;
}

std::vector<IHandler*> IWindow::handlers() const {
  WindowRecord* r = recordOf(widget_);
  return r ? r->handlers : std::vector<IHandler*>();
}

IWindow* IWindow::desktopWindow() {
  // An object without a widget, known by its address: size() and rect() compare against it and
  // answer with the screen.
  static IWindow desktop;
  return &desktop;
}

IWindow* IWindow::windowWithHandle(QWidget* widget) {
  WindowRecord* r = recordOf(widget);
  // Unlike the look-up by handle, this one makes no wrapper: a widget with no object gives null.
  return r ? r->object : nullptr;
}

IWindow* IWindow::windowWithHandle(unsigned long handle) {
  WindowRecord* r = recordOf(handle);
  return r ? windowFor(r->widget) : nullptr;
}

IWindow* IWindow::activeWindow() {
  if (!QApplication::instance()) return nullptr;
  QWidget* active = QApplication::activeWindow();
  return active ? windowFor(active) : nullptr;
}

IWindow* IWindow::focusWindow() {
  if (!QApplication::instance()) return nullptr;
  QWidget* f = QApplication::focusWidget();
  // When no widget has the focus, the one the active window remembers as its last is taken.
  if (!f && QApplication::activeWindow()) f = QApplication::activeWindow()->focusWidget();
  return f ? windowFor(f) : nullptr;
}

unsigned long IWindow::focusWindowHandle() {
  IWindow* w = focusWindow();
  return w ? w->handle() : 0;
}

ISize IWindow::screenSize() {
  QRect s = screenRect();
  return ISize(s.width(), s.height());
}

ISize IWindow::pixelsPerMeter() {
  QScreen* s = QGuiApplication::primaryScreen();
  double dx = s ? s->physicalDotsPerInchX() : 96.0;
  double dy = s ? s->physicalDotsPerInchY() : 96.0;
  // An inch is 0.0254 metres, and adding 0.5 rounds to the nearest: 96 dots per inch give 3780.
  return ISize(static_cast<long>(dx / 0.0254 + 0.5), static_cast<long>(dy / 0.0254 + 0.5));
}

// The kind of alarm makes no difference; the sound is the same for each.
void IWindow::alarm(Alarm) {
  if (QApplication::instance()) QApplication::beep();
}

// Handlers.

IHandler::IHandler() = default;

IHandler::~IHandler() {
  std::vector<unsigned long> hs = handles_;
  for (unsigned long h : hs) {
    // Takes the handler out of each window it serves, so that no record is left with a pointer to
    // a deleted handler.
    if (WindowRecord* r = recordOf(h)) r->handlers.erase(std::remove(r->handlers.begin(), r->handlers.end(), this), r->handlers.end());
  }
}

IHandler& IHandler::handleEventsFor(IWindow* window) {
  if (!window || !window->widget()) return *this;
  WindowRecord* r = ensureRecord(window->widget());
  // The record's list and the handler's own list must change together, as each side uses its own
  // to clean up the other. Attaching a second time changes nothing, not even the order in which
  // handlers are asked.
  if (std::find(r->handlers.begin(), r->handlers.end(), this) == r->handlers.end()) r->handlers.push_back(this);
  if (std::find(handles_.begin(), handles_.end(), r->handle) == handles_.end()) handles_.push_back(r->handle);
  return *this;
}

IHandler& IHandler::stopHandlingEventsFor(IWindow* window) {
  if (!window) return *this;
  // Goes by handle, so it also works for an object whose widget has been detached.
  unsigned long h = window->handle();
  if (WindowRecord* r = recordOf(h)) r->handlers.erase(std::remove(r->handlers.begin(), r->handlers.end(), this), r->handlers.end());
  handles_.erase(std::remove(handles_.begin(), handles_.end(), h), handles_.end());
  return *this;
}

bool IHandler::isHandling(const IWindow* window) const {
  return window && std::find(handles_.begin(), handles_.end(), window->handle()) != handles_.end();
}

bool ICommandHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != IEvent::command && event.eventId() != IEvent::systemCommand) return false;
  ICommandEvent ce(event);
  int handled = event.eventId() == IEvent::command ? command(ce) : systemCommand(ce);
  // The answer is stored as the event's result even when it is 0; any other value, negative ones
  // included, ends the processing.
  event.setResult(IEventData(static_cast<unsigned long>(static_cast<long>(handled))));
  return handled != 0;
}

int ICommandHandler::command(ICommandEvent&) { return 0; }

bool IMenuHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != IEvent::menuInit) return false;
  return menuShowing(event.parameter1().asUnsignedLong());
}

bool IMenuHandler::menuShowing(unsigned long) { return false; }
int ICommandHandler::systemCommand(ICommandEvent&) { return 0; }

bool IKeyboardHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != IEvent::character) return false;
  // An event sent with this id as a plain IEvent is no IKeyboardEvent; the cast gives null and the
  // event counts as not handled.
  auto* ke = dynamic_cast<IKeyboardEvent*>(&event);
  return ke && key(*ke);
}

bool IKeyboardHandler::key(IKeyboardEvent& e) {
  // Releases are dropped here, so the two functions below see presses only; a handler that needs
  // releases has to override key itself. A key that is both virtual and a character goes to
  // virtualKeyPress alone.
  if (e.isUpTransition()) return false;
  if (e.isVirtual()) return virtualKeyPress(e);
  if (e.isCharacter()) return characterKeyPress(e);
  return false;
}

bool IKeyboardHandler::virtualKeyPress(IKeyboardEvent&) { return false; }
bool IKeyboardHandler::characterKeyPress(IKeyboardEvent&) { return false; }

bool IResizeHandler::dispatchHandlerEvent(IEvent& event) {
  if (event.eventId() != IEvent::size) return false;
  // As with keys, only a real IResizeEvent gets through, since the handler needs the sizes it
  // carries.
  auto* re = dynamic_cast<IResizeEvent*>(&event);
  return re && windowResize(*re);
}

bool IResizeHandler::windowResize(IResizeEvent&) { return false; }
