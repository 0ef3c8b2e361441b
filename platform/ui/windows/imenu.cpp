/*
 * Builds a frame's menu bar or a pop-up menu from a MENU resource and lets callers change it
 * afterwards by command id. A recursive fill turns the resource's statements into Qt actions and
 * submenus and enters them in two id maps, which the later look-ups and changes go through.
 * Choosing an action posts its id to the owner window, while opening a submenu sends the owner's
 * handlers an event at once. The owner's handle must be set before the fill, because the signal
 * connections copy it.
 */
#include "imenu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <map>
#include "iexcept.h"
#include "iframe.h"
#include "iprivate.h"
#include "iresid.h"

using namespace IPrivate;

struct IMenu::Impl {
  // Qt may delete the widget together with its parent window; the guarded pointer then reads as
  // null.
  QPointer<QWidget> root;   // QMenuBar or QMenu
  unsigned long ownerHandle = 0;
  // Holds submenus as well as plain items, but no separators. A repeated id replaces the entry, so
  // look-ups reach the item added last.
  std::map<unsigned long, QPointer<QAction>> items;
  std::map<unsigned long, QPointer<QMenu>> submenus;
  std::function<void(unsigned long)> highlighted;

  // The pointer resting on an item tells the callback its id.
  void watchHighlight(QMenu* m) {
    QObject::connect(m, &QMenu::hovered, m, [this](QAction* a) {
      if (highlighted && a) highlighted(static_cast<unsigned long>(a->data().toULongLong()));
    });
  }

  // Null both for an id that was never entered and for an action Qt has deleted since, so callers
  // need one check only.
  QAction* item(unsigned long id) const {
    auto it = items.find(id);
    return it == items.end() ? nullptr : it->second.data();
  }
  // 0 stands for the root. An unknown or deleted submenu gives null, which makes addItem and
  // addSeparator do nothing and itemIds return an empty list.
  QWidget* container(unsigned long submenuId) const {
    if (!submenuId) return root;
    auto it = submenus.find(submenuId);
    return it == submenus.end() ? nullptr : it->second.data();
  }
  QAction* addAction(QWidget* into, unsigned long id, const IString& text) {
    auto* a = new QAction(toQtText(text), into);
    a->setData(QVariant::fromValue<qulonglong>(id));
    // The connection keeps the handle, not a window pointer, so a command chosen after the owner
    // is gone does not go through a dangling pointer.
    unsigned long owner = ownerHandle;
    QObject::connect(a, &QAction::triggered, a, [owner, id] { postCommand(owner, id, ICommandEvent::menuSource); });
    into->addAction(a);
    items[id] = a;
    return a;
  }
  // MENU id
  // BEGIN
  //   ITEM "text" id [DISABLED] [CHECKED]
  //   SEPARATOR
  //   SUBMENU "text" id [DISABLED]
  //   BEGIN ... END
  // END
  void fill(QWidget* into, const IResourceNode& node) {
    for (const IResourceNode& c : node.children) {
      const std::string& k = c.keyword();
      // Token 1 is the text and token 2 the id, so flags are looked for from token 3 on, in any
      // order.
      auto has = [&c](const char* w) {
        for (size_t i = 3; i < c.tokens.size(); ++i)
          if (c.tokens[i] == w) return true;
        return false;
      };
      if (k == "SEPARATOR") {
        auto* s = new QAction(into);
        s->setSeparator(true);
        into->addAction(s);
      } else if (k == "ITEM" || k == "SUBMENU") {
        long id = c.number(2, -1);
        // The default of -1 makes an absent id fail here too. The exception leaves the root half
        // filled; the constructors delete it before passing the exception on.
        if (c.tokens.size() < 3 || id < 0) throw IAccessError(IString("Malformed menu item at line ") + IString(c.line));
        if (k == "ITEM") {
          QAction* a = addAction(into, static_cast<unsigned long>(id), IString(c.text(1)));
          if (has("CHECKED")) {
            a->setCheckable(true);
            a->setChecked(true);
          }
          if (has("DISABLED")) a->setEnabled(false);
        } else {
          // The submenu's own menu action is entered under its id, so enableItem, setItemText and
          // the like work on a submenu as on an item.
          auto* m = new QMenu(toQtText(IString(c.text(1))), into);
          QAction* a = m->menuAction();
          a->setData(QVariant::fromValue<qulonglong>(static_cast<unsigned long>(id)));
          into->addAction(a);
          if (has("DISABLED")) a->setEnabled(false);
          items[static_cast<unsigned long>(id)] = a;
          submenus[static_cast<unsigned long>(id)] = m;
          watchHighlight(m);
          unsigned long owner = ownerHandle, sid = static_cast<unsigned long>(id);
          // aboutToShow comes before the menu appears, so a handler of menuInit can still enable,
          // check or add items in time. The owner is looked up afresh at each opening, since it
          // may have gone.
          QObject::connect(m, &QMenu::aboutToShow, m, [owner, sid] {
            IEvent e(windowFor(recordOf(owner) ? recordOf(owner)->widget : nullptr), IEvent::menuInit, sid);
            dispatchToHandlers(owner, e);
          });
          // Nested items go into the same two maps, so an id is found at whatever depth it lies.
          fill(m, c);
        }
      } else {
        throw IAccessError(IString("Unknown menu statement ") + k + " at line " + IString(c.line));
      }
    }
  }
};

IMenu::IMenu() : d_(std::make_unique<Impl>()) {}
IMenu::~IMenu() = default;

bool IMenu::hasItem(unsigned long id) const { return d_->item(id) != nullptr; }

IMenu& IMenu::enableItem(unsigned long id, bool on) {
  if (QAction* a = d_->item(id)) a->setEnabled(on);
  return *this;
}

bool IMenu::isItemEnabled(unsigned long id) const {
  QAction* a = d_->item(id);
  return a && a->isEnabled();
}

IMenu& IMenu::checkItem(unsigned long id, bool on) {
  if (QAction* a = d_->item(id)) {
    // Qt shows a check mark only on checkable actions, and items without CHECKED in the resource
    // start out as not checkable.
    a->setCheckable(true);
    a->setChecked(on);
  }
  return *this;
}

bool IMenu::isItemChecked(unsigned long id) const {
  QAction* a = d_->item(id);
  return a && a->isChecked();
}

IMenu& IMenu::setItemText(unsigned long id, const IString& text) {
  if (QAction* a = d_->item(id)) a->setText(toQtText(text));
  return *this;
}

IString IMenu::itemText(unsigned long id) const {
  QAction* a = d_->item(id);
  return a ? fromQtText(a->text()) : IString();
}

IMenu& IMenu::addItem(unsigned long id, const IString& text, unsigned long submenuId) {
  if (QWidget* into = d_->container(submenuId)) d_->addAction(into, id, text);
  return *this;
}

IMenu& IMenu::addSeparator(unsigned long submenuId) {
  if (QWidget* into = d_->container(submenuId)) {
    auto* s = new QAction(into);
    s->setSeparator(true);
    into->addAction(s);
  }
  return *this;
}

IMenu& IMenu::deleteItem(unsigned long id) {
  QAction* a = d_->item(id);
  if (!a) return *this;
  // Out of every menu that shows it; a submenu goes with its items.
  if (d_->root) d_->root->removeAction(a);
  for (auto& [sid, sm] : d_->submenus)
    if (sm) sm->removeAction(a);
  // Deleting the QMenu takes its menu action and its items along, so the action is deleted by
  // itself only when there is no submenu. Deletion is deferred because the call may come from a
  // signal of that same menu. Entries of nested items stay in the map and read as null once Qt has
  // deleted them.
  auto sub = d_->submenus.find(id);
  if (sub != d_->submenus.end()) {
    if (sub->second) sub->second->deleteLater();
    d_->submenus.erase(sub);
  } else {
    a->deleteLater();
  }
  d_->items.erase(id);
  return *this;
}

std::vector<unsigned long> IMenu::itemIds(unsigned long submenuId) const {
  std::vector<unsigned long> out;
  if (QWidget* in = d_->container(submenuId))
    for (QAction* a : in->actions()) out.push_back(a->isSeparator() ? 0 : a->data().value<qulonglong>());
  return out;
}

IMenu& IMenu::selectItem(unsigned long id) {
  // A disabled item, or one that opens a submenu, posts nothing.
  if (QAction* a = d_->item(id))
    if (a->isEnabled() && !a->menu()) a->trigger();
  return *this;
}

IMenu& IMenu::onItemHighlighted(std::function<void(unsigned long id)> callback) {
  d_->highlighted = std::move(callback);
  return *this;
}

IMenu& IMenu::highlightItem(unsigned long id) {
  if (QAction* a = d_->item(id)) {
    // A QMenu parent emits the signal that watchHighlight listens to on submenus; an item directly
    // on the bar has a QMenuBar as parent, so the callback is called here instead.
    if (auto* m = qobject_cast<QMenu*>(a->parent())) emit m->hovered(a);
    else if (d_->highlighted) d_->highlighted(id);
  }
  return *this;
}

IMenu& IMenu::showingSubmenu(unsigned long submenuId) {
  auto it = d_->submenus.find(submenuId);
  // Only the signal is sent, which runs the menuInit dispatch; the submenu does not appear.
  if (it != d_->submenus.end() && it->second) emit it->second->aboutToShow();
  return *this;
}

IMenuBar::IMenuBar(const IResourceId& menuId, IFrameWindow* frame) : frame_(frame), frameHandle_(frame ? frame->handle() : 0) {
  const IResourceNode& n = menuId.statement("MENU");
  auto* bar = new QMenuBar(frame ? frame->widget() : nullptr);
  d_->root = bar;
  d_->ownerHandle = frameHandle_;
  try {
    d_->fill(bar, n);
  } catch (...) {
    // The destructor does not run for a constructor that throws, so the bar has to be deleted
    // here.
    delete bar;
    throw;
  }
  // Done last, so that the frame gets only a completely filled bar.
  setFrameMenuBar(frame, bar);
}

IMenuBar::~IMenuBar() {
  if (!d_->root) return;
  // The stored handle tells whether the frame still exists before its pointer is used; the bar is
  // detached before it is deleted.
  if (recordOf(frameHandle_)) setFrameMenuBar(frame_, nullptr);
  delete d_->root.data();
}

IPopUpMenu::IPopUpMenu(const IResourceId& menuId, IWindow* owner) {
  const IResourceNode& n = menuId.statement("MENU");
  auto* m = new QMenu(owner ? owner->widget() : nullptr);
  d_->root = m;
  d_->ownerHandle = owner ? owner->handle() : 0;
  try {
    d_->fill(m, n);
  } catch (...) {
    delete m;
    throw;
  }
}

IPopUpMenu::~IPopUpMenu() { delete d_->root.data(); }

IPopUpMenu& IPopUpMenu::show(const IPoint& where, bool firstItemSelected) {
  auto* m = qobject_cast<QMenu*>(d_->root.data());
  if (!m) return *this;
  QWidget* owner = m->parentWidget();
  // Lower-left to Qt's top-left: in an owner 200 high, y = 30 becomes 170. Without an owner the
  // point is taken on the screen.
  QPoint p(where.x(), owner ? owner->height() - where.y() : screenRect().height() - where.y());
  m->popup(owner ? owner->mapToGlobal(p) : p);
  if (firstItemSelected)
    for (QAction* a : m->actions())
      if (a->isEnabled() && a->isVisible() && !a->isSeparator()) {
        m->setActiveAction(a);
        break;
      }
  return *this;
}

bool IPopUpMenu::isShowing() const { return d_->root && d_->root->isVisible(); }
