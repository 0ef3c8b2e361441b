/*
 * Shows message boxes and returns the user's answer, or one supplied by a test. A request is
 * packed into a record and handled on the main thread, where it is logged and then answered by the
 * installed responder, if there is one. Otherwise a modal Qt box runs; without a Qt application
 * the text goes to stderr and the default answer is returned. Once the program's end is signalled,
 * the least committing button is answered without a box. Responder, queued answers and log are
 * shared under one mutex.
 */
#include "imsgbox.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <deque>
#include <mutex>
#include "iapp.h"
#include "ithread.h"
#include "iprivate.h"
#include "iwindow.h"
#include "testing.h"

namespace {
// Guards the three variables below. It is not recursive, so code holding it must not call the
// ITesting functions, which lock it too.
std::mutex testMutex;
ITesting::MessageResponder responder;
std::deque<IMessageBox::Response> queued;
std::vector<ITesting::ShownMessage> shown;

struct Buttons {
  QMessageBox::StandardButtons set;
  // The default for each position a style can name. Sets with fewer than three buttons repeat
  // their last one, so each index has a button that is in the set.
  QMessageBox::StandardButton def[3];
};

Buttons buttonsFor(unsigned long b) {
  switch (b) {
    case 0x1: return {QMessageBox::Ok | QMessageBox::Cancel, {QMessageBox::Ok, QMessageBox::Cancel, QMessageBox::Cancel}};
    case 0x2: return {QMessageBox::Retry | QMessageBox::Cancel, {QMessageBox::Retry, QMessageBox::Cancel, QMessageBox::Cancel}};
    case 0x3: return {QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore, {QMessageBox::Abort, QMessageBox::Retry, QMessageBox::Ignore}};
    case 0x4: return {QMessageBox::Yes | QMessageBox::No, {QMessageBox::Yes, QMessageBox::No, QMessageBox::No}};
    case 0x5: return {QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel}};
    case 0x6: return {QMessageBox::Cancel, {QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Cancel}};
    case 0x7: return {QMessageBox::Ok, {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok}};
    default: return {QMessageBox::Ok, {QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok}};
  }
}

IMessageBox::Response responseOf(int button) {
  switch (button) {
    case QMessageBox::Ok: return IMessageBox::ok;
    case QMessageBox::Cancel: return IMessageBox::cancel;
    case QMessageBox::Abort: return IMessageBox::abort;
    case QMessageBox::Retry: return IMessageBox::retry;
    case QMessageBox::Ignore: return IMessageBox::ignore;
    case QMessageBox::Yes: return IMessageBox::yes;
    case QMessageBox::No: return IMessageBox::no;
    default: return IMessageBox::cancel;  // closed without a choice
  }
}

}  // namespace

// Takes the first of No, Cancel, Ignore and Ok that the set has: Yes, No and Cancel give No, while
// Abort, Retry and Ignore give Ignore.
QMessageBox::StandardButton IPrivate::leavingButton(QMessageBox::StandardButtons set) {
  for (QMessageBox::StandardButton b : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ignore, QMessageBox::Ok})
    if (set & b) return b;
  return QMessageBox::Cancel;
}

namespace {
IMessageBox::Response showOnMainThread(const ITesting::ShownMessage& m) {
  ITesting::MessageResponder r;
  {
    std::lock_guard<std::mutex> g(testMutex);
    // Logged before anything answers, so a responder already finds its own message in the log.
    shown.push_back(m);
    r = responder;
  }
  // Answer outside the lock: a responder may itself look at shownMessages().
  if (r) return r(m);
  IMessageBox::Style style(m.style);
  if (!QApplication::instance()) {
    std::fprintf(stderr, "%s: %s\n", m.title.c_str(), m.text.c_str());
    return IMessageBox::defaultResponse(style);
  }
  Buttons b = buttonsFor(m.style & IMessageBox::buttonMask);
  // The program is ending (a signal): nobody is left to answer.
  if (IApplication::endSignalled()) return responseOf(IPrivate::leavingButton(b.set));
  QWidget* parent = (m.owner && m.owner->widget()) ? m.owner->widget() : nullptr;
  QMessageBox box(parent);
  box.setWindowTitle(QString::fromUtf8(m.title.c_str()));
  box.setText(QString::fromUtf8(m.text.c_str()));
  switch (m.style & IMessageBox::iconMask) {
    case 0x10: box.setIcon(QMessageBox::Question); break;
    case 0x20: box.setIcon(QMessageBox::Warning); break;
    case 0x30: box.setIcon(QMessageBox::Information); break;
    case 0x40: box.setIcon(QMessageBox::Critical); break;
    default: break;
  }
  box.setStandardButtons(b.set);
  // A masked value of 0x100 gives d = 1, which is No in a Yes, No, Cancel box. Values of 3 and
  // more fall back to the first button.
  unsigned long d = (m.style & IMessageBox::defButtonMask) >> 8;
  box.setDefaultButton(b.def[d < 3 ? d : 0]);
  // With a parent only the owner's window hierarchy is blocked; without one, the whole
  // application.
  box.setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
  // The box takes the keyboard as soon as it shows, so that Enter answers its
  // default button without a click first. On a display with a window manager
  // the box is mapped some time after exec() shows it, and a request made
  // before that may be passed over: it is asked again until the box is the
  // active window (whichever thread asked for the box, and whatever window
  // was active then).
  QTimer take;
  take.setInterval(50);
  int tries = 0;
  // The captured locals stay valid because exec() below keeps this function running while the
  // timers fire.
  QObject::connect(&take, &QTimer::timeout, &box, [&] {
    if (QPushButton* def = box.defaultButton()) {
      // Marks the focus as gained by keyboard, so that styles which draw the focus frame only then
      // show it on the default button.
      box.window()->setAttribute(Qt::WA_KeyboardFocusChange);
      if (!def->hasFocus()) def->setFocus(Qt::ActiveWindowFocusReason);
    }
    // The count passes 40 at the 41st tick, about two seconds in, so a box that never becomes
    // active is not raised for ever.
    if (box.isActiveWindow() || ++tries > 40) {
      take.stop();
      return;
    }
    box.raise();
    box.activateWindow();
  });
  // Runs from the event loop that exec() starts, when the box has already been shown.
  QTimer::singleShot(0, &box, [&] {
    box.raise();
    box.activateWindow();
    if (QPushButton* def = box.defaultButton()) def->setFocus(Qt::ActiveWindowFocusReason);
    take.start();
  });
  return responseOf(box.exec());
}
}

IMessageBox::IMessageBox(IWindow* owner) : owner_(owner), title_(IApplication::name()) {}

IMessageBox& IMessageBox::setTitle(const IString& title) {
  title_ = title;
  return *this;
}

IMessageBox::Response IMessageBox::defaultResponse(Style style) {
  // Same choice as the box makes for its default button, so this equals the answer Enter would
  // give.
  Buttons b = buttonsFor(style.asUnsignedLong() & buttonMask);
  unsigned long d = (style.asUnsignedLong() & defButtonMask) >> 8;
  return responseOf(b.def[d < 3 ? d : 0]);
}

IMessageBox::Response IMessageBox::show(const IString& text, Style style, unsigned long helpId) {
  ITesting::ShownMessage m;
  m.title = title_;
  m.text = text;
  m.style = style.asUnsignedLong();
  m.helpId = helpId;
  // The desktop window counts as no owner, which makes the box block the whole application.
  m.owner = owner_ == IWindow::desktopWindow() ? nullptr : owner_;
  Response answer = unknown;
  // The lambda writes to locals by reference, so this relies on runOnMainThread returning only
  // after it has run. The thread fields are set inside it and so describe the thread that shows
  // the box.
  IApplication::runOnMainThread([&] {
    m.threadId = IThread::currentId();
    m.onMainThread = IThread::isMainThread();
    answer = showOnMainThread(m);
  });
  return answer;
}

namespace ITesting {
void setMessageResponder(MessageResponder r) {
  // An empty responder brings the real boxes back.
  std::lock_guard<std::mutex> g(testMutex);
  responder = std::move(r);
}

IMessageBox::Response answerDefault(const ShownMessage& m) {
  {
    std::lock_guard<std::mutex> g(testMutex);
    // Answers leave in the order queued, whatever buttons the box has: with yes and no queued, a
    // third message gets its style's default. The queue is read here alone, so it counts only when
    // a responder calls this function.
    if (!queued.empty()) {
      IMessageBox::Response r = queued.front();
      queued.pop_front();
      return r;
    }
  }
  return IMessageBox::defaultResponse(IMessageBox::Style(m.style));
}

void queueResponses(std::vector<IMessageBox::Response> responses) {
  std::lock_guard<std::mutex> g(testMutex);
  // Replaces answers left over from an earlier call instead of adding to them.
  queued.assign(responses.begin(), responses.end());
}

std::vector<ShownMessage> shownMessages() {
  std::lock_guard<std::mutex> g(testMutex);
  // A copy, so the caller can go through it without the lock while further messages are logged.
  return shown;
}

void clearShownMessages() {
  std::lock_guard<std::mutex> g(testMutex);
  shown.clear();
  // Unused answers go too, but the responder stays installed.
  queued.clear();
}
}  // namespace ITesting
