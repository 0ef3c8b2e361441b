/*
 * Implements frame windows: their layout of menu bar, extensions and client, their modal runs, and
 * their answers to keys, the close button and changes of state. IFrameWindow is the program's
 * object and FrameWidget its Qt side; they point at each other and either may go first, so each
 * destructor cuts the link. relayout arranges the parts, and updateExtents resizes the frame so
 * that the client keeps its size. showModally runs a nested event loop whose state lies on its
 * stack; dismiss, close or either destructor ends it.
 */
#include "iframe.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <cctype>
#include "iapp.h"
#include "ibitmap.h"
#include "icontrol.h"
#include "idlgtmpl.h"
#include "iprivate.h"

using namespace IPrivate;

namespace {
// The widget pointer turns null when the extension is destroyed elsewhere, while its entry stays
// in the list; code that walks the list has to allow for that.
struct Extension {
  QPointer<QWidget> widget;
  IFrameWindow::Location where;
  QFrame* separator = nullptr;
  int extent = 0;   // the height (or width) the frame grew by for it
};

// Lives on the stack of showModally, with Impl::modal pointing to it during the run. objectGone
// says that the IFrameWindow was deleted meanwhile; dismissed makes isModal false before the loop
// has actually returned.
struct ModalState {
  QEventLoop loop;
  unsigned long result = 0;
  bool objectGone = false;
  bool dismissed = false;
};

// The windows that run modally now, the innermost last.
std::vector<unsigned long>& ModalRuns() {
  // Handles rather than pointers, since a frame can be destroyed before its run has left the list.
  static std::vector<unsigned long> runs;
  return runs;
}

// The preferred size, but no less than the minimum, plus the separator: a bar 28 high with a
// separator of 2 counts 30. A destroyed widget counts 0, so the next updateExtents gives its room
// back.
int extentOf(const Extension& e) {
  if (!e.widget) return 0;
  QSize h = e.widget->sizeHint().expandedTo(e.widget->minimumSizeHint());
  int sep = e.separator ? e.separator->sizeHint().height() : 0;
  bool vertical = e.where == IFrameWindow::aboveClient || e.where == IFrameWindow::belowClient;
  return std::max(0, vertical ? h.height() : h.width()) + sep;
}
}  // namespace


namespace IPrivate {
class FrameWidget : public QWidget {
public:
  FrameWidget(QWidget* parent, bool child) : QWidget(parent, child ? Qt::Widget : Qt::Window) {
    root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
  }
  ~FrameWidget() override;
  // Null once the IFrameWindow is gone or its constructor has failed. The widget may live on for a
  // while, so check this before use.
  IFrameWindow* frame = nullptr;
  QVBoxLayout* root;
  QPointer<QWidget> client;
  QPointer<QMenuBar> menu;
  std::vector<Extension> extensions;
  Qt::WindowStates reported = Qt::WindowNoState;   // the state handlers were last told of

  void relayout();
  void updateExtents();

protected:
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void showEvent(QShowEvent* e) override;

private:
  bool shownOnce_ = false;
};
}  // namespace IPrivate

struct IFrameWindow::Impl {
  QPointer<FrameWidget> fw;
  bool dialog = false;
  unsigned long templateId = 0;
  unsigned long iconId = 0;
  unsigned long result = 0;
  // Null except while showModally runs.
  ModalState* modal = nullptr;
  // The place the window had before it was maximized or minimized, or one set by the program;
  // empty until then.
  IRectangle restoreRect;
  // A handle, so that a button destroyed in the meantime is simply not found.
  unsigned long origDefault = 0;
};

namespace IPrivate {
FrameWidget::~FrameWidget() {
  if (!frame) return;
  // The platform window goes first: a modal loop on it ends with 2.
  if (frame->impl()->modal) {
    // exit only asks the loop to end. showModally goes on later, and as objectGone is not set here
    // it still uses the IFrameWindow, which can outlive its widget.
    frame->impl()->modal->result = 2;
    frame->impl()->modal->loop.exit();
  }
  frame->impl()->fw = nullptr;   // its children are destroyed after this, while this is no frame any more
}

void FrameWidget::relayout() {
  // Only the layout items are deleted. The widgets stay children of the frame and are put back
  // below.
  while (QLayoutItem* it = root->takeAt(0)) {
    if (QLayout* l = it->layout()) {
      while (QLayoutItem* inner = l->takeAt(0)) delete inner;
    }
    delete it;
  }
  auto middle = new QHBoxLayout;
  middle->setContentsMargins(0, 0, 0, 0);
  middle->setSpacing(0);
  // Above and to the left, the extension added first lies outermost; below and to the right, it
  // lies next to the client.
  for (Extension& e : extensions) {
    if (!e.widget) continue;
    if (e.where == IFrameWindow::aboveClient) {
      root->addWidget(e.widget);
      if (e.separator) root->addWidget(e.separator);
    } else if (e.where == IFrameWindow::leftOfClient) {
      middle->addWidget(e.widget);
      if (e.separator) middle->addWidget(e.separator);
    }
  }
  // The stretch of 1 gives the client all the spare room. Without a client an empty stretch takes
  // it, which keeps the side extensions at the edges.
  if (client) middle->addWidget(client, 1);
  else middle->addStretch(1);
  for (Extension& e : extensions) {
    if (e.widget && e.where == IFrameWindow::rightOfClient) {
      if (e.separator) middle->addWidget(e.separator);
      middle->addWidget(e.widget);
    }
  }
  root->addLayout(middle, 1);
  for (Extension& e : extensions) {
    if (e.widget && e.where == IFrameWindow::belowClient) {
      if (e.separator) root->addWidget(e.separator);
      root->addWidget(e.widget);
    }
  }
  root->setMenuBar(menu);
}

// Extensions that grew make the frame grow, so the client keeps its size.
void FrameWidget::updateExtents() {
  if (!frame) return;
  int dw = 0, dh = 0;
  // The differences are added up so that the frame is resized once: an extension below the client
  // that grows from 20 to 35 adds 15 to the height. Each new extent is stored before sizeTo, so a
  // call caused by the resize finds nothing left to do.
  for (Extension& e : extensions) {
    int now = extentOf(e);
    if (now == e.extent) continue;
    bool vertical = e.where == IFrameWindow::aboveClient || e.where == IFrameWindow::belowClient;
    (vertical ? dh : dw) += now - e.extent;
    e.extent = now;
  }
  if (dw || dh) frame->sizeTo(ISize(frame->size().width() + dw, frame->size().height() + dh));
}

// Refusing the event keeps Qt from hiding the window itself; whether it closes depends on what
// becomes of the command.
void FrameWidget::closeEvent(QCloseEvent* e) {
  // The close button is the system menu's Close: handlers decide.
  e->ignore();
  if (WindowRecord* r = recordOf(this))
    sendCommand(r->handle, IEvent::systemCommand, ICommandEvent::sysClose, ICommandEvent::menuSource);
}

void FrameWidget::changeEvent(QEvent* e) {
  QWidget::changeEvent(e);
  if (e->type() != QEvent::WindowStateChange || !frame) return;
  // The platform may report one change more than once: tell what is new.
  Qt::WindowStates was = reported, now = windowState();
  reported = now;
  IWindowPositionRecord pos;
  // Minimizing is tested first, so a maximized window that is minimized reports only that,
  // although both bits may be set.
  if ((now & Qt::WindowMinimized) && !(was & Qt::WindowMinimized)) pos.flags |= IWindowPositionRecord::minimizeFlag;
  else if ((now & Qt::WindowMaximized) && !(was & Qt::WindowMaximized)) pos.flags |= IWindowPositionRecord::maximizeFlag;
  else if (!(now & (Qt::WindowMinimized | Qt::WindowMaximized)) && (was & (Qt::WindowMinimized | Qt::WindowMaximized)))
    pos.flags |= IWindowPositionRecord::restoreFlag;
  if (!pos.flags) return;
  QRect g = geometry();
  pos.cx = g.width();
  pos.cy = g.height();
  pos.x = g.x();
  // The distance of the lower edge from the parent's bottom: with a parent 1000 high, a top of 100
  // and a height of 300 it is 600.
  pos.y = parentHeight(this) - (g.y() + g.height());
  if (WindowRecord* r = recordOf(this)) {
    // Handlers get the address of a local record, which is valid only until the dispatch returns.
    IEvent ev(frame, IEvent::adjustWindowPosition, IEventData(&pos));
    dispatchToHandlers(r->handle, ev);
  }
}

// A window opens with the focus on its first control, unless the program put
// it somewhere already; the window's own handlers come first.
void FrameWidget::showEvent(QShowEvent* e) {
  QWidget::showEvent(e);
  if (shownOnce_ || !isWindow()) return;
  shownOnce_ = true;
  // Runs once the event loop is reached again, when the code that showed the window has had its
  // chance to set the focus. With this as the context the call is dropped if the widget is
  // destroyed first.
  QTimer::singleShot(0, this, [this] {
    QWidget* at = focusWidget();
    if (at && at != this) return;
    if (QWidget* first = firstTabItem(this)) {
      // Marks the focus as moved by keyboard, for styles that draw the focus frame only then.
      setAttribute(Qt::WA_KeyboardFocusChange);
      first->setFocus(Qt::OtherFocusReason);
    }
  });
}

// Keys no window took: a dialog's own keys.
void FrameWidget::keyPressEvent(QKeyEvent* e) {
  if (!frame) return QWidget::keyPressEvent(e);
  IKeyboardEvent k = keyboardEvent(frame, *e);
  // Return and the keypad's Enter both press the default button. Without one the key goes on to
  // QWidget at the end.
  if (k.virtualKey() == IKeyboardEvent::newLine || k.virtualKey() == IKeyboardEvent::enter) {
    if (IWindow* def = frame->defaultPushButton()) {
      if (auto* b = dynamic_cast<IButton*>(def)) {
        b->click();
        return;
      }
    }
  } else if (k.virtualKey() == IKeyboardEvent::esc && (frame->isDialog() || frame->isModal())) {
    // Esc cancels a dialog, and a window that runs modally (an item window, a
    // table of contents, a list of results) as its Quit would.
    postCommand(frame->handle(), 2, ICommandEvent::escapeKeySource);
    return;
  } else if (k.isMnemonic()) {
    // The character is lowered so that Shift or Caps Lock makes no difference. The cast to
    // unsigned char is needed because tolower is undefined for negative values, which characters
    // above 127 may have.
    if (pressMnemonic(this, static_cast<char>(std::tolower(static_cast<unsigned char>(k.character()))))) return;
  }
  QWidget::keyPressEvent(e);
}

// Acts on the first visible, enabled control whose mnemonic equals c, which must come in lower
// case from keyPressEvent. A button is focused and clicked; another control, such as a label,
// passes the focus to the next Tab item. The answer is true even if there is no such item, so the
// key counts as used.
bool pressMnemonic(QWidget* top, char c) {
  for (QWidget* w : top->findChildren<QWidget*>()) {
    IWindow* iw = recordOf(w) ? windowFor(w) : nullptr;
    if (!iw || !w->isVisible() || !w->isEnabled() || iw->mnemonic() != c) continue;
    if (auto* b = dynamic_cast<IButton*>(iw)) {
      w->setFocus(Qt::ShortcutFocusReason);
      // Handlers of the click may close the window, so nothing of it is touched afterwards.
      b->click();
    } else if (IWindow* next = iw->nextDialogItem(IWindow::nextTabItem)) {
      if (next->widget()) next->widget()->setFocus(Qt::ShortcutFocusReason);
    }
    return true;
  }
  return false;
}

IFrameWindow* frameOf(QWidget* w) {
  auto* fw = dynamic_cast<FrameWidget*>(w);
  return fw ? fw->frame : nullptr;
}

// Answers true when the command was carried out. Moving and sizing by the system menu are not
// handled here and give false.
bool frameDefaultCommand(IFrameWindow* f, ICommandEvent& e) {
  if (e.eventId() != IEvent::systemCommand) return false;
  switch (e.commandId()) {
    case ICommandEvent::sysClose: f->close(); return true;
    case ICommandEvent::sysMinimize: f->minimize(); return true;
    case ICommandEvent::sysMaximize: f->maximize(); return true;
    case ICommandEvent::sysRestore: f->restore(); return true;
    default: return false;
  }
}

// Resizes the frame only if ext is listed as one of its extensions; a change of the client leaves
// it alone.
void extensionChanged(QWidget* ext) {
  if (!ext) return;
  if (auto* fw = dynamic_cast<FrameWidget*>(ext->parentWidget())) {
    for (Extension& e : fw->extensions)
      if (e.widget == ext) {
        fw->updateExtents();
        return;
      }
  }
}
}  // namespace IPrivate

IFrameWindow::Style IFrameWindow::defaultStyle() {
  return titleBar | systemMenu | minimizeButton | maximizeButton | sizingBorder | shellPosition;
}

void IFrameWindow::build(unsigned long id, IWindow* parent, IWindow* owner, const Style& style) {
  d_ = std::make_unique<Impl>();
  // A frame whose parent is a window (not the desktop) lives inside it; other
  // frames are top-level windows that stay with their owner.
  bool child = parent && parent != desktopWindow() && parent->widget();
  QWidget* qparent = child ? containerOf(parent) : nullptr;
  // As the Qt parent, the owner's widget keeps this window above it and destroys it along with
  // itself.
  if (!child && owner && owner != desktopWindow() && owner->widget()) qparent = owner->widget();
  auto* fw = new FrameWidget(qparent, child);
  fw->frame = this;
  d_->fw = fw;
  if (!child) {
    // The customize hint turns off Qt's default decorations, so only the parts that the style
    // names appear.
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint;
    if (style.has(titleBar)) flags |= Qt::WindowTitleHint;
    if (style.has(systemMenu)) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style.has(minimizeButton)) flags |= Qt::WindowMinimizeButtonHint;
    if (style.has(maximizeButton)) flags |= Qt::WindowMaximizeButtonHint;
    fw->setWindowFlags(flags);
  } else {
    // Qt would otherwise show a new child together with its parent; hidden explicitly, it waits
    // for show.
    fw->hide();
  }
  fw->setAutoFillBackground(true);
  setWidget(fw, true);
  // The record has to exist by now, so this must stay after setWidget.
  WindowRecord* r = recordOf(fw);
  r->id = id;
  // The visible bit is left out of the stored style.
  r->style = style.asUnsignedLong() & ~visible.asUnsignedLong();
  // A frame inside a window holds its windows itself, in the window
  // system's coordinates: they keep their distance to its bottom edge.
  if (child) r->keepsBottomDistance = true;
  if (owner && owner != desktopWindow()) r->ownerHandle = owner->handle();
  fw->relayout();
}

IFrameWindow::IFrameWindow(const IResourceId& dialogTemplate, IWindow* parent, IWindow* owner) {
  IDialogTemplate t = IDialogTemplate::load(dialogTemplate);
  Style style = titleBar | systemMenu | dialogBorder;
  if (t.has("SIZEBORDER")) style = style | sizingBorder;
  if (t.has("MINBUTTON")) style = style | minimizeButton;
  if (t.has("MAXBUTTON")) style = style | maximizeButton;
  if (t.has("NOTITLE")) style = style & ~titleBar;
  build(t.id, parent, owner, style);
  d_->dialog = true;
  d_->templateId = t.id;
  setText(IString(t.title));
  ISize clientSize = dialogUnitsToPixels(ISize(t.cx, t.cy));
  IPoint at(static_cast<long>(t.x * dialogUnitX() + 0.5), static_cast<long>(t.y * dialogUnitY() + 0.5));
  moveSizeTo(IRectangle(at, clientSize));
  auto* client = new QWidget(d_->fw);
  // Sized before buildControls, which places the controls upwards from the bottom of the client.
  client->resize(clientSize.width(), clientSize.height());
  WindowRecord* cr = ensureRecord(client);
  cr->id = clientId;
  cr->keepsBottomDistance = true;
  cr->frameManaged = true;
  cr->ownerHandle = handle();
  client->setProperty("klvLastHeight", client->height());
  // The controls stay where the template puts them, from the top left, when
  // the frame is made larger or smaller.
  anchorAtTop(client);
  d_->fw->client = client;
  d_->fw->relayout();
  try {
    buildControls(t, client, handle(), &d_->origDefault);
  } catch (...) {
    // When a constructor throws, the destructor of its class does not run, so the widget's pointer
    // to this half-built object is cleared here.
    d_->fw->frame = nullptr;
    throw;
  }
}

IFrameWindow::IFrameWindow(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                           const Style& style, const char* title) {
  build(id, parent, owner, style);
  if (title) setText(IString(title));
  // An empty rectangle asks for the next default place.
  moveSizeTo(rect.isEmpty() ? nextShellRect() : rect);
}

// Deleting a frame during its modal run is allowed for: showModally is still on the stack and
// learns from objectGone not to touch the members any more.
IFrameWindow::~IFrameWindow() {
  if (d_->modal) {
    d_->modal->objectGone = true;
    d_->modal->loop.exit();
  }
  if (d_->fw) d_->fw->frame = nullptr;
}

bool IFrameWindow::isDialog() const { return d_->dialog; }
unsigned long IFrameWindow::templateId() const { return d_->templateId; }

IWindow* IFrameWindow::client() const {
  return d_->fw && recordOf(d_->fw) && d_->fw->client ? windowFor(d_->fw->client) : nullptr;
}

IFrameWindow& IFrameWindow::setClient(IWindow* c) {
  if (!widget()) return *this;
  // The former client is only hidden, not destroyed. Setting the same client again does not hide
  // it.
  if (d_->fw->client && (!c || c->widget() != d_->fw->client)) d_->fw->client->hide();
  d_->fw->client = c ? c->widget() : nullptr;
  if (c && c->widget()) {
    // Qt hides a widget when its parent changes, hence the show below.
    if (c->widget()->parentWidget() != d_->fw) c->widget()->setParent(d_->fw);
    ensureRecord(c->widget())->frameManaged = true;
    c->widget()->show();
  }
  d_->fw->relayout();
  return *this;
}

IFrameWindow& IFrameWindow::addExtension(IWindow* ext, Location where, SeparatorType sep) {
  if (!widget() || !ext || !ext->widget() || isAnExtension(ext)) return *this;
  QWidget* w = ext->widget();
  if (w->parentWidget() != d_->fw) w->setParent(d_->fw);
  ensureRecord(w)->frameManaged = true;
  // The extent starts at 0, so updateExtents at the end adds all of it: a bar 40 high above the
  // client, without a separator, turns a frame 300 high into one of 340.
  Extension e;
  e.widget = w;
  e.where = where;
  if (sep != none) {
    e.separator = new QFrame(d_->fw);
    bool vertical = where == aboveClient || where == belowClient;
    e.separator->setFrameShape(vertical ? QFrame::HLine : QFrame::VLine);
    e.separator->setFrameShadow(QFrame::Sunken);
    e.separator->setLineWidth(sep == thickLine ? 2 : 1);
  }
  d_->fw->extensions.push_back(e);
  d_->fw->relayout();
  w->show();
  d_->fw->updateExtents();
  return *this;
}

IFrameWindow& IFrameWindow::removeExtension(IWindow* ext) {
  if (!widget() || !ext) return *this;
  auto& exts = d_->fw->extensions;
  for (auto it = exts.begin(); it != exts.end(); ++it) {
    if (it->widget != ext->widget()) continue;
    bool vertical = it->where == aboveClient || it->where == belowClient;
    // Copied before the entry is erased. The frame shrinks by the extent recorded for the
    // extension, not by its present size hint, and so gives back just what it had gained.
    int extent = it->extent;
    delete it->separator;
    if (it->widget) it->widget->hide();
    exts.erase(it);
    d_->fw->relayout();
    ISize s = size();
    sizeTo(vertical ? ISize(s.width(), s.height() - extent) : ISize(s.width() - extent, s.height()));
    // The erase has made the iterator invalid, so the loop must not go on.
    break;
  }
  return *this;
}

bool IFrameWindow::isAnExtension(const IWindow* w) const {
  if (!widget() || !w) return false;
  for (const Extension& e : d_->fw->extensions)
    if (e.widget && e.widget == w->widget()) return true;
  return false;
}

std::vector<IWindow*> IFrameWindow::extensions() const {
  std::vector<IWindow*> out;
  if (!widget()) return out;
  for (const Extension& e : d_->fw->extensions)
    if (e.widget) out.push_back(windowFor(e.widget));
  return out;
}

bool IFrameWindow::hasMenuBar() const { return widget() && d_->fw->menu; }

IFrameWindow& IFrameWindow::setIcon(const IResourceId& icon) {
  IBitmapHandle b = IBitmapHandle::fromResource(icon, "ICON");
  d_->iconId = icon.id();
  if (widget()) widget()->setWindowIcon(QIcon(pixmapOf(b)));
  return *this;
}

unsigned long IFrameWindow::iconId() const { return d_->iconId; }

IWindow& IFrameWindow::show(bool on) {
  IWindow::show(on);
  if (on) activate();
  return *this;
}

IFrameWindow& IFrameWindow::activate() {
  if (widget() && widget()->isVisible()) {
    widget()->activateWindow();
  }
  return *this;
}

// Shows the window and returns only when its run ends, with the value given to dismiss. It is 2
// when the window was closed or its widget destroyed, and 0 when there was no widget to begin
// with.
unsigned long IFrameWindow::showModally() {
  if (!widget()) return 0;
  ModalState st;
  d_->modal = &st;
  d_->result = 0;
  // Taken now, because after the loop the object may be gone and the run is still to be removed
  // from the list.
  unsigned long h = handle();
  ModalRuns().push_back(h);
  // Only the owner's window is disabled while the loop runs, as the window
  // system's modal dialogs do: what this window opens, and windows it does not
  // own, keep working.
  IWindow* ownerWindow = owner();
  const unsigned long block = ownerBlocked(widget(), ownerWindow ? ownerWindow->widget() : nullptr);
  show();
  auto hook = modalStarted(this);
  if (hook)
    IApplication::postToMainThread([h, hook] {
      // Looked up afresh by handle, as the window may be gone or its run over by the time this is
      // called.
      WindowRecord* r = recordOf(h);
      IFrameWindow* f = r ? frameOf(r->widget) : nullptr;
      if (f && f->isModal()) hook(*f);
    });
  st.loop.exec();
  if (auto it = std::find(ModalRuns().begin(), ModalRuns().end(), h); it != ModalRuns().end()) ModalRuns().erase(it);
  ownerUnblocked(block);
  // From here on only locals may be used if the object was deleted, which is why block is a plain
  // number.
  if (st.objectGone) return st.result;
  d_->modal = nullptr;
  if (widget()) widget()->hide();
  // The destructor of the widget sets the result in st alone, so it is copied here for result().
  d_->result = st.result;
  modalEnded(this, st.result);
  return st.result;
}

unsigned long IPrivate::innermostModalRun() { return ModalRuns().empty() ? 0 : ModalRuns().back(); }

// Also works without a modal run: the result is kept and the window hidden. The loop ends only
// when control returns to it, so the caller's code after dismiss still runs before showModally
// returns.
IFrameWindow& IFrameWindow::dismiss(unsigned long result) {
  d_->result = result;
  if (d_->modal) {
    d_->modal->result = result;
    d_->modal->dismissed = true;
    d_->modal->loop.exit();
  }
  if (widget()) widget()->hide();
  return *this;
}

unsigned long IFrameWindow::result() const { return d_->result; }
bool IFrameWindow::isModal() const { return d_->modal && !d_->modal->dismissed; }

IFrameWindow& IFrameWindow::close() {
  if (isModal()) dismiss(2);
  else if (widget()) widget()->hide();
  // Destruction is put off because close may be called by a handler of this very window.
  if (widget()) destroyWindowLater(widget());
  return *this;
}

IFrameWindow& IFrameWindow::maximize() {
  if (widget()) {
    // Saved only from the normal state, so going from minimized to maximized does not overwrite
    // the place to return to.
    if (!isMaximized() && !isMinimized()) d_->restoreRect = rect();
    // The minimized bit is cleared, or the window would stay minimized.
    widget()->setWindowState((widget()->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
  }
  return *this;
}

IFrameWindow& IFrameWindow::minimize() {
  if (widget()) {
    if (!isMaximized() && !isMinimized()) d_->restoreRect = rect();
    widget()->setWindowState(widget()->windowState() | Qt::WindowMinimized);
  }
  return *this;
}

IFrameWindow& IFrameWindow::restore() {
  if (widget()) {
    // Clears both states at once, so a window that was maximized and then minimized returns to its
    // normal size.
    widget()->setWindowState(widget()->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
    if (!d_->restoreRect.isEmpty()) moveSizeTo(d_->restoreRect);
  }
  return *this;
}

bool IFrameWindow::isMaximized() const { return widget() && (widget()->windowState() & Qt::WindowMaximized); }
bool IFrameWindow::isMinimized() const { return widget() && (widget()->windowState() & Qt::WindowMinimized); }

IRectangle IFrameWindow::maximizeRect() const {
  QScreen* s = QGuiApplication::primaryScreen();
  // The available area leaves out panels and task bars; without a screen object the whole screen
  // rectangle serves.
  QRect a = s ? s->availableGeometry() : screenRect();
  return fromQt(a, screenRect().height());
}

IRectangle IFrameWindow::restoreRect() const {
  if (!isMaximized() && !isMinimized()) return rect();
  return d_->restoreRect;
}

IFrameWindow& IFrameWindow::setRestoreRect(const IRectangle& r) {
  d_->restoreRect = r;
  if (widget() && !isMaximized() && !isMinimized()) moveSizeTo(r);
  return *this;
}

IRectangle IFrameWindow::nextShellRect() {
  static int next = 0;
  QScreen* s = QGuiApplication::primaryScreen();
  QRect a = s ? s->availableGeometry() : screenRect();
  // Each window is set 24 pixels further right and down, and after eight the steps start again at
  // 0. In an area of 1000 by 800 at 0,0 the second window gets its top left corner at 124,104 and
  // a size of 600 by 480.
  int step = 24 * (next++ % 8);
  QRect q(a.x() + a.width() / 10 + step, a.y() + a.height() / 10 + step, a.width() * 3 / 5, a.height() * 3 / 5);
  return fromQt(q, screenRect().height());
}

IWindow* IFrameWindow::defaultPushButton() const {
  if (!widget()) return nullptr;
  // The current default button is read from the widgets each time, so it can differ from the one
  // the template marked.
  for (QPushButton* b : widget()->findChildren<QPushButton*>())
    if (b->isDefault() && recordOf(b)) return windowFor(b);
  return nullptr;
}

IWindow* IFrameWindow::originalDefaultButton() const {
  WindowRecord* r = d_->origDefault ? recordOf(d_->origDefault) : nullptr;
  return r ? windowFor(r->widget) : nullptr;
}

// Goes through the lookup so that the handle of a destroyed button comes back as 0.
unsigned long IFrameWindow::originalDefaultButtonHandle() const { return originalDefaultButton() ? d_->origDefault : 0; }

IFrameWindow& IFrameWindow::setOriginalDefaultButton(IWindow* b) {
  d_->origDefault = b ? b->handle() : 0;
  return *this;
}

// Rounds to the nearest pixel: a width of 101 units at 1.75 pixels each is 176.75 and becomes 177.
ISize IFrameWindow::dialogUnitsToPixels(const ISize& u) {
  return ISize(static_cast<long>(u.width() * dialogUnitX() + 0.5), static_cast<long>(u.height() * dialogUnitY() + 0.5));
}

// Menu bars install themselves through this.
namespace IPrivate {
// Changes the frame's height by the difference between the bars, so the client keeps its size: a
// first bar 24 high turns 300 into 324, and a null bar takes the height of the old one off again.
void setFrameMenuBar(IFrameWindow* f, QMenuBar* bar) {
  auto* fw = f ? dynamic_cast<FrameWidget*>(f->widget()) : nullptr;
  if (!fw) return;
  // Measured before the old bar is replaced.
  int before = fw->menu ? fw->menu->sizeHint().height() : 0;
  fw->menu = bar;
  fw->relayout();
  int after = bar ? bar->sizeHint().height() : 0;
  if (after != before) f->sizeTo(ISize(f->size().width(), f->size().height() + after - before));
}
}  // namespace IPrivate
