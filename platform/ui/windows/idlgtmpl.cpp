/*
 * Turns DIALOG statements of the resource script into templates, and templates into Qt widgets.
 * parse checks the tokens of a statement before it copies them, and throws IAccessError on the
 * first that does not fit. buildControls then looks up each control's class by name in a registry
 * that starts with the built-in classes and that IRegisterControlClass can extend, lets the class
 * create the widget, fills in its window record and places it. A class must therefore be
 * registered before a dialog that names it is built.
 */
#include "idlgtmpl.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <algorithm>
#include <cstdlib>
#include <map>
#include "ibitmap.h"
#include "icontrol.h"
#include "iexcept.h"
#include "iprivate.h"

namespace {
bool hasWord(const std::vector<std::string>& words, const char* w) {
  return std::find(words.begin(), words.end(), w) != words.end();
}

QString qtext(const std::string& s) { return IPrivate::toQtText(IString(s)); }

Qt::Alignment staticAlignment(const IControlTemplate& t) {
  // A later test overrides an earlier one, so CENTER together with RIGHT gives right alignment.
  // Without TOP or BOTTOM the text is centred vertically.
  Qt::Alignment a = Qt::AlignLeft;
  if (t.has("CENTER")) a = Qt::AlignHCenter;
  if (t.has("RIGHT")) a = Qt::AlignRight;
  if (t.has("TOP")) a |= Qt::AlignTop;
  else if (t.has("BOTTOM")) a |= Qt::AlignBottom;
  else a |= Qt::AlignVCenter;
  return a;
}

QWidget* makeButton(const IControlTemplate& t, QWidget* parent) {
  auto* b = new QPushButton(qtext(t.text), parent);
  b->setShortcut(QKeySequence());   // mnemonics are the frame's and the handlers'
  // With auto-default on, Qt can make a button the default as it takes the focus; here only the
  // word DEFAULT decides.
  b->setAutoDefault(false);
  if (t.has("DEFAULT")) b->setDefault(true);
  return b;
}

// Each entry gives the function that creates the widget, the one that wraps it, and whether the
// control takes the focus. A null wrap means the class brings no wrapper of its own.
std::map<std::string, IControlClass> builtIns() {
  std::map<std::string, IControlClass> m;
  m["STATIC"] = {[](const IControlTemplate& t, QWidget* p) -> QWidget* {
                   auto* l = new QLabel(p);
                   IPrivate::setLabelText(l, IString(t.text));
                   l->setAlignment(staticAlignment(t));
                   l->setWordWrap(t.has("WORDBREAK"));
                   if (t.has("BORDER")) l->setFrameStyle(QFrame::Box | QFrame::Plain);
                   return l;
                 },
                 [](QWidget* w) -> IWindow* { return IStaticText::wrap(w); }, false};
  m["GROUPBOX"] = {[](const IControlTemplate& t, QWidget* p) -> QWidget* {
                     auto* g = new QGroupBox(qtext(t.text), p);
                     // buildControls sets a focus policy only for classes that take the focus, so
                     // the group box settles its own here.
                     g->setFocusPolicy(Qt::NoFocus);
                     return g;
                   },
                   nullptr, false};
  m["BUTTON"] = {makeButton, [](QWidget* w) -> IWindow* { return IPushButton::wrap(w); }, true};
  m["CHECKBOX"] = {[](const IControlTemplate& t, QWidget* p) -> QWidget* {
                     auto* c = new QCheckBox(qtext(t.text), p);
                     c->setShortcut(QKeySequence());
                     return c;
                   },
                   [](QWidget* w) -> IWindow* { return IButton::wrap(w); }, true};
  m["RADIOBUTTON"] = {[](const IControlTemplate& t, QWidget* p) -> QWidget* {
                        auto* r = new QRadioButton(qtext(t.text), p);
                        r->setShortcut(QKeySequence());
                        r->setAutoExclusive(false);   // grouped by the template's GROUP marks
                        return r;
                      },
                      [](QWidget* w) -> IWindow* { return IButton::wrap(w); }, true};
  m["ENTRYFIELD"] = {[](const IControlTemplate& t, QWidget* p) -> QWidget* {
                       auto* e = new QLineEdit(QString::fromStdString(t.text), p);
                       e->setReadOnly(t.has("READONLY"));
                       if (t.has("UNREADABLE")) e->setEchoMode(QLineEdit::Password);
                       if (t.has("RIGHT")) e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
                       else if (t.has("CENTER")) e->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
                       return e;
                     },
                     nullptr, true};
  m["MLE"] = {[](const IControlTemplate& t, QWidget* p) -> QWidget* {
                auto* e = new QPlainTextEdit(QString::fromStdString(t.text), p);
                e->setReadOnly(t.has("READONLY"));
                // Tab moves on to the next control instead of putting a tab character into the
                // text.
                e->setTabChangesFocus(true);
                return e;
              },
              nullptr, true};
  m["COMBOBOX"] = {[](const IControlTemplate& t, QWidget* p) -> QWidget* {
                     auto* c = new QComboBox(p);
                     c->setEditable(!t.has("DROPDOWNLIST"));
                     // The template's text goes into the edit field, so a DROPDOWNLIST, which has
                     // none, ignores it.
                     if (c->isEditable() && !t.text.empty()) c->setEditText(QString::fromStdString(t.text));
                     return c;
                   },
                   nullptr, true};
  m["LISTBOX"] = {[](const IControlTemplate&, QWidget* p) -> QWidget* { return new QListWidget(p); }, nullptr, true};
  m["SPINBUTTON"] = {[](const IControlTemplate&, QWidget* p) -> QWidget* { return new QSpinBox(p); }, nullptr, true};
  m["CANVAS"] = {[](const IControlTemplate&, QWidget* p) -> QWidget* {
                   auto* w = new QWidget(p);
                   IPrivate::ensureRecord(w)->keepsBottomDistance = true;
                   return w;
                 },
                 nullptr, false};
  // Makes the create function for both picture classes. The lambda keeps just the pointer to the
  // keyword, so the keyword must be a string literal or live as long.
  auto picture = [](const char* keyword) {
    return [keyword](const IControlTemplate& t, QWidget* p) -> QWidget* {
      auto* l = new QLabel(p);
      l->setAlignment(Qt::AlignCenter);
      // The control's text is its resource id in decimal: "120" gives 120, and text that does not
      // start with a number gives 0.
      long id = std::strtol(t.text.c_str(), nullptr, 10);
      IBitmapHandle b = IBitmapHandle::fromResource(IResourceId(static_cast<unsigned long>(id)), keyword);
      IPrivate::applyBitmap(l, b);
      return l;
    };
  };
  m["BITMAP"] = {picture("BITMAP"), nullptr, false};
  m["ICON"] = {picture("ICON"), nullptr, false};
  return m;
}

std::map<std::string, IControlClass>& classes() {
  // Built on the first call, so a class can be registered even while static objects are still
  // being constructed.
  static std::map<std::string, IControlClass> m = builtIns();
  return m;
}

std::vector<std::string> styleWords(const IResourceNode& n, size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < n.tokens.size(); ++i) out.push_back(n.tokens[i]);
  return out;
}

// The whole token must be a number. Base 0 also takes hexadecimal, so "0x1F" passes, while "12a"
// stops at the a and fails, as does an empty token.
bool isNumber(const IResourceNode& n, size_t i) {
  std::string t = n.text(i);
  char* end = nullptr;
  std::strtol(t.c_str(), &end, 0);
  return !t.empty() && end && *end == 0;
}
}  // namespace

bool IControlTemplate::has(const char* word) const { return hasWord(styles, word); }
bool IDialogTemplate::has(const char* word) const { return hasWord(styles, word); }

IDialogTemplate IDialogTemplate::parse(const IResourceNode& n) {
  // DIALOG id "title" x y cx cy [styles]
  IDialogTemplate t;
  // Seven tokens are the least: the keyword, the id, the title and four numbers. They are checked
  // here because the lines below read them by fixed index.
  if (n.tokens.size() < 7 || !isNumber(n, 1) || !isNumber(n, 3) || !isNumber(n, 4) || !isNumber(n, 5) ||
      !isNumber(n, 6))
    throw IAccessError(IString("Malformed DIALOG statement at line ") + IString(n.line));
  t.id = static_cast<unsigned long>(n.number(1));
  t.title = n.text(2);
  t.x = n.number(3);
  t.y = n.number(4);
  t.cx = n.number(5);
  t.cy = n.number(6);
  t.styles = styleWords(n, 7);
  for (const IResourceNode& c : n.children) {
    // CONTROL id class "text" x y cx cy [styles]
    if (c.keyword() != "CONTROL" || c.tokens.size() < 8 || !isNumber(c, 1) || !isNumber(c, 4) ||
        !isNumber(c, 5) || !isNumber(c, 6) || !isNumber(c, 7))
      throw IAccessError(IString("Malformed control in DIALOG ") + IString(t.id) + " at line " + IString(c.line));
    IControlTemplate ct;
    ct.id = static_cast<unsigned long>(c.number(1));
    ct.className = c.text(2);
    ct.text = c.text(3);
    ct.x = c.number(4);
    ct.y = c.number(5);
    ct.cx = c.number(6);
    ct.cy = c.number(7);
    // One further than for the dialog itself, since a control also names its class.
    ct.styles = styleWords(c, 8);
    ct.line = c.line;
    t.controls.push_back(std::move(ct));
  }
  return t;
}

IDialogTemplate IDialogTemplate::load(const IResourceId& id) { return parse(id.statement("DIALOG")); }

// An entry is replaced in place and a map does not move its entries, so a pointer got earlier from
// IFindControlClass stays valid and then shows the new class.
void IRegisterControlClass(const std::string& name, IControlClass cls) { classes()[name] = std::move(cls); }

const IControlClass* IFindControlClass(const std::string& name) {
  auto it = classes().find(name);
  return it == classes().end() ? nullptr : &it->second;
}

namespace IPrivate {
// TABSTOP with GROUP gives 0x00030000. Words without a bit, such as HIDDEN, are skipped. DEFAULT
// and VCENTER share 0x0400, so the number alone does not tell them apart.
unsigned long controlStyleBits(const IControlTemplate& t) {
  static const std::map<std::string, unsigned long> bits = {
      {"TABSTOP", 0x00020000}, {"GROUP", 0x00010000}, {"DISABLED", 0x40000000}, {"DEFAULT", 0x0400},
      {"NOCURSORSELECT", 0x2000}, {"CENTER", 0x0100}, {"RIGHT", 0x0200}, {"VCENTER", 0x0400},
      {"BOTTOM", 0x0800}, {"WORDBREAK", 0x4000}, {"READONLY", 0x0040}};
  unsigned long s = 0;
  for (const std::string& w : t.styles) {
    auto it = bits.find(w);
    if (it != bits.end()) s |= it->second;
  }
  return s;
}

// Widgets are created in the order of the template, which Qt also takes as their Tab order. An
// unknown class throws midway; the controls made before it remain children of client and go when
// it does.
void buildControls(const IDialogTemplate& t, QWidget* client, unsigned long frameHandle,
                   unsigned long* defaultButtonHandle) {
  double ux = dialogUnitX(), uy = dialogUnitY();
  int ch = originHeight(client);
  QButtonGroup* radios = nullptr;
  for (const IControlTemplate& ct : t.controls) {
    const IControlClass* cls = IFindControlClass(ct.className);
    if (!cls) throw IAccessError(IString("Unknown control class ") + ct.className + " in DIALOG " + IString(t.id));
    QWidget* w = cls->create(ct, client);
    WindowRecord* r = ensureRecord(w);
    r->id = ct.id;
    r->style = controlStyleBits(ct);
    r->ownerHandle = frameHandle;
    r->controlClass = QString::fromStdString(ct.className);
    // Adding 0.5 before the cast rounds to the nearest pixel: 50 units at 1.75 pixels each are
    // 87.5 and become 88. The top is set below, once the height is known.
    QRect g(static_cast<int>(ct.x * ux + 0.5), 0, static_cast<int>(ct.cx * ux + 0.5), static_cast<int>(ct.cy * uy + 0.5));
    int bottom = static_cast<int>(ct.y * uy + 0.5);
    // Templates count up from the bottom edge, Qt down from the top: in a client 200 high, a
    // control 30 high whose bottom is at 20 gets its top at 150.
    g.moveTop(ch - bottom - g.height());
    // A combination box's rectangle includes its list: the field sits at the top.
    if (ct.className == "COMBOBOX") g.setHeight(std::min(g.height(), w->sizeHint().height()));
    if (qobject_cast<QLineEdit*>(w)) r->framedField = true;
    w->setGeometry(shownGeometry(w, g));
    // Without TABSTOP a control can still take the focus by a click, but Tab passes it by.
    if (cls->takesFocus) w->setFocusPolicy(ct.has("TABSTOP") ? Qt::StrongFocus : Qt::ClickFocus);
    if (ct.has("DISABLED")) w->setEnabled(false);
    if (ct.has("HIDDEN")) w->hide();
    // If several controls say DEFAULT, the last one wins.
    if (ct.has("DEFAULT") && defaultButtonHandle) *defaultButtonHandle = r->handle;
    if (auto* pb = qobject_cast<QPushButton*>(w)) connectPushButton(pb);
    // Radio buttons form groups from one GROUP mark to the next.
    if (auto* rb = qobject_cast<QRadioButton*>(w)) {
      // A control without GROUP between two radio buttons does not part them. One with GROUP
      // clears the current group below, so the next radio button starts a new one even without the
      // mark.
      if (!radios || ct.has("GROUP")) radios = new QButtonGroup(client);
      radios->addButton(rb);
    } else if (ct.has("GROUP")) {
      radios = nullptr;
    }
  }
}
}  // namespace IPrivate
