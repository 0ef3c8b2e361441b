// Menus from MENU resources: the menu bar of a frame and pop-up menus. Items are
// named by their command ids; choosing one posts its command to the owner.
#pragma once
#include <functional>
#include <memory>
#include <vector>
#include "igeometry.h"
#include "istring.h"

class IResourceId;
class IWindow;
class IFrameWindow;

class IMenu {
public:
  virtual ~IMenu();
  IMenu(const IMenu&) = delete;
  IMenu& operator=(const IMenu&) = delete;

  bool hasItem(unsigned long id) const;
  IMenu& enableItem(unsigned long id, bool on = true);
  IMenu& disableItem(unsigned long id) { return enableItem(id, false); }
  bool isItemEnabled(unsigned long id) const;
  IMenu& checkItem(unsigned long id, bool on = true);
  IMenu& uncheckItem(unsigned long id) { return checkItem(id, false); }
  bool isItemChecked(unsigned long id) const;
  IMenu& setItemText(unsigned long id, const IString& text);
  IString itemText(unsigned long id) const;
  // Appends an item (or a separator) to the submenu with that id, or to the
  // menu itself for 0.
  IMenu& addItem(unsigned long id, const IString& text, unsigned long submenuId = 0);
  IMenu& addSeparator(unsigned long submenuId = 0);
  IMenu& deleteItem(unsigned long id);
  // The item ids of the submenu (or of the menu for 0), separators as 0.
  std::vector<unsigned long> itemIds(unsigned long submenuId = 0) const;
  // As if the user chose the item: its command is posted to the owner.
  IMenu& selectItem(unsigned long id);
  // As if the user opened the submenu: its owner's menu handlers see it.
  IMenu& showingSubmenu(unsigned long submenuId);
  // Called with an item's id while the pointer rests on it in a submenu (the
  // highlight of the item under the pointer); empty: nothing is called.
  IMenu& onItemHighlighted(std::function<void(unsigned long id)> callback);
  // As if the pointer came to rest on the item.
  IMenu& highlightItem(unsigned long id);

  struct Impl;
protected:
  IMenu();
  std::unique_ptr<Impl> d_;
};

class IMenuBar : public IMenu {
public:
  // The MENU resource as the frame's menu bar (IAccessError when missing).
  IMenuBar(const IResourceId& menuId, IFrameWindow* frame);
  ~IMenuBar() override;
private:
  IFrameWindow* frame_;
  unsigned long frameHandle_;
};

class IPopUpMenu : public IMenu {
public:
  IPopUpMenu(const IResourceId& menuId, IWindow* owner);
  ~IPopUpMenu() override;
  // Shows the menu at a point of the owner window (lower-left coordinates);
  // with firstItemSelected its first enabled item is the selected one, so
  // that Enter chooses it.
  IPopUpMenu& show(const IPoint& where, bool firstItemSelected = false);
  bool isShowing() const;
};
