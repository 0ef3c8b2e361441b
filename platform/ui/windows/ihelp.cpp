/*
 * Shows help pages in a text browser window and chooses the page from a help table resource. The
 * constructor reads the table into lookups by panel id, panel name, window id and help type;
 * addLibraries must then supply files, since a page is found only through a library. Requests by
 * type or panel id narrow down to a page string, and those by name go straight to one; showPage
 * resolves it against the libraries and opens the browser. A false result means that nothing was
 * found to show.
 */
#include "ihelp.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>

#include <algorithm>
#include "iexcept.h"

namespace {

constexpr int initialWidth = 640, initialHeight = 480;

// "a b" -> {a, b}; "\"a b\" c" -> {a b, c}.
std::vector<std::string> splitNames(const std::string& text) {
  std::vector<std::string> names;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') { ++i; continue; }
    size_t end;
    // A quote counts only at the start of a name. Without a closing quote the name runs to the end
    // of the text, and i then lands one past the size, which still ends the loop.
    if (text[i] == '"') {
      end = text.find('"', i + 1);
      if (end == std::string::npos) end = text.size();
      names.push_back(text.substr(i + 1, end - i - 1));
      i = end + 1;
    } else {
      end = text.find_first_of(" \t", i);
      if (end == std::string::npos) end = text.size();
      names.push_back(text.substr(i, end - i));
      i = end;
    }
  }
  return names;
}

bool isReadableFile(const std::string& path) {
  QFileInfo info(QString::fromStdString(path));
  return info.isFile() && info.isReadable();
}

// A help window that opens lies whole inside the screen's free area, beside
// the active window where there is room.
void placeOnScreen(QWidget* browser) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect free = screen->availableGeometry();
  // The size is capped at nine tenths of the free area: on 1920 x 1080 the cap is 1728 x 972, so
  // 640 x 480 stays as it is and is centred at 640, 300.
  QSize size = browser->size().boundedTo(free.size() * 9 / 10);
  QPoint at = free.topLeft() + QPoint((free.width() - size.width()) / 2, (free.height() - size.height()) / 2);
  if (QWidget* active = QApplication::activeWindow(); active && active != browser)
    at = active->frameGeometry().topLeft() + QPoint(48, 48);
  constexpr int edge = 8;   // the border the window manager adds, about
  // QRect::right() is left + width - 1, hence the + 1. With a free area of 1920 from 0 and a width
  // of 640, x may reach 1272. The inner max keeps the upper bound from falling below the lower
  // one, which std::clamp requires.
  at.setX(std::clamp(at.x(), free.left(), std::max(free.left(), free.right() + 1 - size.width() - edge)));
  constexpr int titleBar = 32;   // the frame the window manager adds above the client, about
  at.setY(std::clamp(at.y(), free.top(), std::max(free.top(), free.bottom() + 1 - size.height() - titleBar - edge)));
  browser->resize(size);
  browser->move(at);
}

}  // namespace

IHelpWindow::IHelpWindow(const IResourceId& helpTable, IWindow* associatedWindow) {
  const IResourceNode& table = helpTable.statement("HELPTABLE");
  static const std::map<std::string, HelpType> kinds = {
      {"INDEX", index}, {"GENERAL", general}, {"CONTENTS", contents}, {"KEYS", keys}, {"USING", usingHelp}};
  for (const IResourceNode& entry : table.children) {
    const std::string& keyword = entry.keyword();
    if (keyword == "PANEL") {
      Panel panel{IString(entry.text(2)), IString(entry.text(3))};
      // Id 0 stands for no panel, so such an entry can be reached by its name only. An id that
      // occurs twice keeps its last panel, whereas a repeated name finds the first.
      if (unsigned long id = static_cast<unsigned long>(entry.number(1))) panels_[id] = panel;
      if (panel.name.length() > 0) namedPanels_.push_back(panel);
    } else if (keyword == "WINDOW") {
      windowPanels_[static_cast<unsigned long>(entry.number(1))] = static_cast<unsigned long>(entry.number(2));
    } else if (auto kind = kinds.find(keyword); kind != kinds.end()) {
      kindPanels_[kind->second] = static_cast<unsigned long>(entry.number(1));
    }
  }

  auto* browser = new QTextBrowser;
  browser->setOpenLinks(true);
  browser->setOpenExternalLinks(false);
  browser->resize(initialWidth, initialHeight);
  // It closes with the keys that close the program's other windows.
  for (QKeySequence keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::CTRL | Qt::Key_Q)})
    QObject::connect(new QShortcut(keys, browser, nullptr, nullptr, Qt::WindowShortcut), &QShortcut::activated, browser,
                     [browser] { browser->close(); });
  browser->hide();
  setWidget(browser, true);
  if (associatedWindow && associatedWindow->widget()) {
    associatedHandle_ = associatedWindow->handle();
    // The help window goes with its window.
    QObject::connect(associatedWindow->widget(), &QObject::destroyed, browser, [browser] { delete browser; });
  }
}

IHelpWindow::~IHelpWindow() = default;

IWindow* IHelpWindow::associatedWindow() const {
  // The window is looked up by handle at each call, because a stored pointer would dangle once the
  // window is gone.
  return associatedHandle_ ? IWindow::windowWithHandle(associatedHandle_) : nullptr;
}

IHelpWindow& IHelpWindow::addLibraries(const IString& names) {
  std::vector<std::string> found = splitNames(names.std());
  // All names are checked before one is added, so a failure leaves the list as it was. Later calls
  // append, and the order of the list is the search order of showPage.
  for (const std::string& name : found) {
    if (!isReadableFile(name)) throw IAccessError(IString("The help library ") + IString(name.c_str()) + " cannot be read");
  }
  for (const std::string& name : found) libraries_.push_back(IString(name.c_str()));
  return *this;
}

IHelpWindow& IHelpWindow::setTitle(const IString& title) {
  if (widget()) widget()->setWindowTitle(QString::fromUtf8(title.c_str()));
  return *this;
}

IString IHelpWindow::title() const {
  return widget() ? IString(widget()->windowTitle().toUtf8().constData()) : IString();
}

bool IHelpWindow::showHelp(HelpType kind) {
  // General help prefers the panel of the window in use, and falls back to the table's general
  // panel when there is none or its page cannot be shown.
  if (kind == general) {
    unsigned long own = panelOfActiveWindow();
    if (own && showPanel(own)) return true;
  }
  auto it = kindPanels_.find(kind);
  return it != kindPanels_.end() && showPanel(it->second);
}

bool IHelpWindow::showPanel(unsigned long panelId) {
  auto it = panels_.find(panelId);
  return it != panels_.end() && showPage(it->second.page);
}

bool IHelpWindow::showPanel(const IString& panelName) {
  for (const Panel& panel : namedPanels_) {
    if (panel.name == panelName) return showPage(panel.page);
  }
  return false;
}

IString IHelpWindow::shownPage() const { return shown_; }

bool IHelpWindow::showPage(const IString& page) {
  auto* browser = qobject_cast<QTextBrowser*>(widget());
  if (!browser) return false;
  std::string text = page.std();
  size_t hash = text.find('#');
  std::string file = text.substr(0, hash);
  std::string anchor = hash == std::string::npos ? std::string() : text.substr(hash + 1);
  for (const IString& library : libraries_) {
    std::string path = library.std();
    // A page file is sought in the library's own directory: library "help/main" and page
    // "keys.html#copy" give "help/keys.html" with the anchor "copy". A page of just "#copy" means
    // the library file itself.
    if (!file.empty()) {
      size_t slash = path.rfind('/');
      path = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + file;
    }
    // The first readable file wins; whether it contains the anchor is not checked.
    if (!isReadableFile(path)) continue;
    QUrl url = QUrl::fromLocalFile(QFileInfo(QString::fromStdString(path)).absoluteFilePath());
    if (!anchor.empty()) url.setFragment(QString::fromStdString(anchor));
    // The library itself carries no .html extension: say what it holds.
    browser->setSource(url, QTextDocument::HtmlResource);
    shown_ = IString(url.toLocalFile().toUtf8().constData()) + (anchor.empty() ? "" : "#" + anchor).c_str();
    // A window already on view stays where the user has put it.
    if (!browser->isVisible()) placeOnScreen(browser);
    browser->show();
    browser->raise();
    browser->activateWindow();
    return true;
  }
  return false;
}

unsigned long IHelpWindow::panelOfActiveWindow() const {
  IWindow* active = IWindow::activeWindow();
  if (!active || active == this) return 0;
  // The innermost window with help of its own: from the focus window outwards.
  for (IWindow* w = IWindow::focusWindow(); w && w != IWindow::desktopWindow(); w = w->parent()) {
    if (!w->isDescendantOf(active) && w != active) break;
    if (auto it = windowPanels_.find(w->id()); it != windowPanels_.end()) return it->second;
    if (w == active) break;
  }
  // This covers a focus that is missing or lies outside the active window.
  auto it = windowPanels_.find(active->id());
  return it != windowPanels_.end() ? it->second : 0;
}
