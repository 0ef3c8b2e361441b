// The selection list of the design view and the look-ups from a window of
// the design surface to its control, its descriptor and its definition.
#include "klvselection.h"

#include <algorithm>

#include "klvdesignbrowse.h"
#include "klvdesignview.h"
#include "klvprog.h"
#include "klvsearchcontrols.h"

// Keeps the list of selectable windows on the design surface and leads from a window to its
// control, descriptor and definition. Each entry pairs a window with the main window of its
// control, so a control and its push button and heading form a group. rebuildSelectionList puts
// the view frame first and then each control followed by its parts, and the stepping and partner
// look-ups depend on that order. Control look-ups use an index counted from 1, with 0 for a window
// that is no control's main window. Removing a control takes its entries out before its windows
// are destroyed.
ADesignSelectionEntry::ADesignSelectionEntry(IWindow* w, IWindow* main) : window(w), mainWindow(main) {
  for (unsigned long i = 0; i < handleCount; ++i) handles[i].handleId = firstHandleId + i;
}

// Positions count from 1; anything outside the list gives null rather than a bad access.
ADesignSelectionEntry* ADesignSelectionList::item(int position) const {
  return position >= 1 && position <= numItems() ? entries_[static_cast<size_t>(position - 1)].get() : nullptr;
}

int ADesignSelectionList::positionOf(const ADesignSelectionEntry* entry) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].get() == entry) return static_cast<int>(i) + 1;
  return 0;
}

// The list owns the entry. The returned pointer stays good while more entries are added, because
// only the owning pointers move, but it dies when the entry is removed or the list is cleared.
ADesignSelectionEntry* ADesignSelectionList::add(IWindow* window, IWindow* mainWindow) {
  entries_.push_back(std::make_unique<ADesignSelectionEntry>(window, mainWindow));
  return entries_.back().get();
}

namespace {
// Null means the type has no heading, the control is of another class, or the heading was not
// made; callers have to test for it.
IWindow* HeadingOf(KLVControl* control, int type) {
  switch (type) {
    case CONTROL_TYPE_ENTRY_FIELD:
    case CONTROL_TYPE_SEARCH_FIELD:
      if (auto* e = dynamic_cast<KLVEntryFieldWithHeading*>(control); e && e->heading) return e->heading;
      return nullptr;
    case CONTROL_TYPE_CUSTOM_MLE:
      if (auto* m = dynamic_cast<KLVCustomMLE*>(control)) return m->heading;
      return nullptr;
    case CONTROL_TYPE_LISTBOX:
    case CONTROL_TYPE_SUBITEMLIST:
      if (auto* l = dynamic_cast<KLVSubItemList*>(control)) return l->heading;
      return nullptr;
    case CONTROL_TYPE_DISPLAY_FIELD:
      if (auto* d = dynamic_cast<KLVDisplayField*>(control)) return d->heading;
      return nullptr;
    default:
      return nullptr;
  }
}

IWindow* PushButtonOf(KLVControl* control, int type) {
  switch (type) {
    case CONTROL_TYPE_CUSTOM_MLE:
      if (auto* m = dynamic_cast<KLVCustomMLE*>(control)) return m->editButton;
      return nullptr;
    case CONTROL_TYPE_SUBITEMLIST:
      if (auto* l = dynamic_cast<KLVSubItemList*>(control)) return l->addNewButton;
      return nullptr;
    case CONTROL_TYPE_SUBITEM_COMBOBOX:
    case CONTROL_TYPE_DEFINEABLE_COMBOBOX:
      if (auto* b = dynamic_cast<KLVItemComboBox*>(control)) return b->addNewButton;
      return nullptr;
    default:
      return nullptr;
  }
}
// Every window a control made beside itself, whatever its type says.
std::vector<IWindow*> AllPartsOf(KLVControl* control) {
  // The tests are independent, not alternatives, so a control matching several classes yields the
  // parts of each. Null parts can be in the result and are dropped by the caller.
  std::vector<IWindow*> parts;
  if (auto* e = dynamic_cast<KLVEntryFieldWithHeading*>(control)) parts.push_back(e->heading);
  if (auto* m = dynamic_cast<KLVCustomMLE*>(control)) parts.insert(parts.end(), {m->editButton, m->heading});
  if (auto* l = dynamic_cast<KLVSubItemList*>(control)) parts.insert(parts.end(), {l->addNewButton, l->heading});
  if (auto* d = dynamic_cast<KLVDisplayField*>(control)) parts.push_back(d->heading);
  if (auto* b = dynamic_cast<KLVItemComboBox*>(control)) parts.push_back(b->addNewButton);
  return parts;
}
}  // namespace

int ADesignView::rebuildSelectionList() {
  // Clearing destroys the entries, so entry pointers held from before are no longer valid.
  selectionList.clear();
  // The frame has to be entry 1, because isSelectionEmpty skips exactly that position. It is its
  // own main window and so forms a group of one.
  if (viewFrame) selectionList.add(viewFrame, viewFrame);
  if (numControlDefs() == 0) return 0;
  for (int i = 1; i <= numControls(); ++i)
    if (IWindow* main = mainWindowOf(i)) addControlToSelection(selectionList, main);
  return 0;
}

// Takes a control's main window only: a part window has no control index and adds nothing. Returns
// 1 when entries were added, and 0 for a null, already listed or unknown window.
int ADesignView::addControlToSelection(ADesignSelectionList& list, IWindow* window) {
  if (!window || findSelectionEntry(window)) return 0;
  const unsigned long i = findControlIndexForWindow(window);
  AControlDefSubItem* def = controlDef(static_cast<int>(i));
  if (i == 0 || !def) return 0;
  KLVControl* control = descriptor(static_cast<int>(i))->control;
  const int type = def->controlType.value;
  list.add(window, window);
  // Part windows in order: a push button before the heading.
  if (IWindow* button = PushButtonOf(control, type)) list.add(button, window);
  if (IWindow* heading = HeadingOf(control, type)) list.add(heading, window);
  return 1;
}

int ADesignView::attachSurfaceHandlers() {
  ADesignBrowse* b = designBrowse();
  if (!b || !b->surfaceHandler || numControlDefs() == 0) return 0;
  for (int i = 1; i <= numControls(); ++i) {
    if (IWindow* main = mainWindowOf(i)) {
      b->surfaceHandler->handleKeysFor(main);
      b->surfaceHandler->handleMouseFor(main);
    }
  }
  return 0;
}

ADesignSelectionEntry* ADesignView::findSelectionEntry(IWindow* window) {
  for (const auto& e : selectionList)
    if (e->window == window) return e.get();
  return nullptr;
}

IWindow* ADesignView::findWindowInGroup(ADesignSelectionList& list, IWindow* mainWindow) {
  for (const auto& e : list)
    if (e->mainWindow == mainWindow) return e->window;
  return nullptr;
}

// With several parts the first one listed wins, so a control with both a push button and a heading
// gives the push button.
IWindow* ADesignView::findPartnerWindow(IWindow* mainWindow) {
  for (const auto& e : selectionList)
    if (e->mainWindow == mainWindow && e->window != mainWindow) return e->window;
  return nullptr;
}

// Several selected windows still count as one selection if they share a main window: a control
// selected together with its heading gives whichever entry comes first. Null means that nothing is
// selected or that two groups are.
ADesignSelectionEntry* ADesignView::getSoleSelectedEntry(ADesignSelectionList& list) {
  ADesignSelectionEntry* first = nullptr;
  for (const auto& e : list) {
    if (!e->isSelected()) continue;
    if (!first) first = e.get();
    else if (e->mainWindow != first->mainWindow) return nullptr;
  }
  return first;
}

int ADesignView::isSelectionEmpty(int skipFirst) {
  for (int p = skipFirst ? 2 : 1; p <= selectionList.numItems(); ++p)
    if (selectionList.item(p)->isSelected()) return 0;
  return 1;
}

int ADesignView::isWindowSelected(ADesignSelectionList& list, IWindow* window) {
  for (const auto& e : list)
    if (e->window == window) return e->isSelected() ? 1 : 0;
  return 0;
}

// Steps to the next group, passing over the remaining parts of the current one. In the list frame,
// A, A's button, B it goes from A to B, and from B it wraps round to the frame. An unlisted
// window, or a list of fewer than two entries, gives null.
ADesignSelectionEntry* ADesignView::nextInGroup(ADesignSelectionList& list, IWindow* window) {
  if (list.numItems() < 2) return nullptr;
  int at = 0;
  for (int p = 1; p <= list.numItems() && !at; ++p)
    if (list.item(p)->window == window) at = p;
  if (!at) return nullptr;
  IWindow* group = list.item(at)->mainWindow;
  for (int p = at + 1; p <= list.numItems(); ++p)
    if (list.item(p)->mainWindow != group) return list.item(p);
  return list.first();
}

// Steps back by one entry, so the result can be a part window: in frame, A, A's button, B it goes
// from B to A's button. The first entry wraps round to the last.
ADesignSelectionEntry* ADesignView::previousInGroup(ADesignSelectionList& list, IWindow* window) {
  if (list.isEmpty()) return nullptr;
  if (list.first()->window == window) return list.last();
  for (int p = 2; p <= list.numItems(); ++p)
    if (list.item(p)->window == window) return list.item(p - 1);
  return nullptr;
}

// Drops just the entry of this window and leaves the rest of its group, whereas
// removeControlFromSelection drops the whole group. Neither touches the windows themselves.
int ADesignView::removeFromSelection(ADesignSelectionList& list, IWindow* window) {
  return list.removeIf([&](const ADesignSelectionEntry& e) { return e.window == window; }) > 0 ? 1 : 0;
}

int ADesignView::removeControlFromSelection(ADesignSelectionList& list, IWindow* mainWindow) {
  return list.removeIf([&](const ADesignSelectionEntry& e) { return e.mainWindow == mainWindow; }) > 0 ? 1 : 0;
}

int ADesignView::destroyControlWindows(IWindow* mainWindow, KLVControl* control) {
  if (!mainWindow) return 0;
  std::vector<IWindow*> parts;
  // A part can turn up both in the selection list and in the control, so duplicates are refused.
  // The main window is left out because it is deleted separately.
  auto keep = [&](IWindow* w) {
    if (w && w != mainWindow && std::find(parts.begin(), parts.end(), w) == parts.end()) parts.push_back(w);
  };
  for (const auto& e : selectionList)
    if (e->mainWindow == mainWindow) keep(e->window);
  // A hidden heading has no entry but goes with its control all the same.
  for (IWindow* w : AllPartsOf(control)) keep(w);
  // The entries go only after the loop above has read the part windows from them, and before those
  // windows are destroyed, so no entry is left pointing at a dead window.
  removeControlFromSelection(selectionList, mainWindow);
  // Some controls destroy their part windows themselves: what is left goes after.
  std::vector<unsigned long> handles;
  // Handles are noted while the parts still exist; once the main window is gone, the pointers in
  // parts may be dangling.
  for (IWindow* w : parts) handles.push_back(w->handle());
  delete mainWindow;
  // Each handle is looked up again, and only a window that still exists is deleted. This avoids a
  // second delete of parts that went with the main window.
  for (unsigned long h : handles)
    if (IWindow* w = h ? IWindow::windowWithHandle(h) : nullptr) delete w;
  return 0;
}

// Expects the control's main window. Any part other than pushButton is treated as the heading.
// Headings of entry, display and search fields are not covered here and give null;
// findControlWindow asks HeadingOf for those.
IWindow* ADesignView::getControlPartWindow(IWindow* window, ADesignPart part) {
  const unsigned long i = findControlIndexForWindow(window);
  AControlDefSubItem* def = controlDef(static_cast<int>(i));
  if (i == 0 || !def) return nullptr;
  KLVControl* control = descriptor(static_cast<int>(i))->control;
  const int type = def->controlType.value;
  if (part == ADesignPart::pushButton) {
    if (type == CONTROL_TYPE_CUSTOM_MLE || type == CONTROL_TYPE_SUBITEMLIST || type == CONTROL_TYPE_SUBITEM_COMBOBOX)
      return PushButtonOf(control, type);
    return nullptr;
  }
  if (type == CONTROL_TYPE_CUSTOM_MLE || type == CONTROL_TYPE_LISTBOX || type == CONTROL_TYPE_SUBITEMLIST)
    return HeadingOf(control, type);
  return nullptr;
}

// Looks for the box-like controls, which can surround others. The point is compared with the
// children's rectangles, so it must be in the design window's coordinates. Where boxes overlap,
// the first child in order wins.
IWindow* ADesignView::findFrameControlAtPoint(const IPoint& point) {
  IWindow* design = designWindow();
  if (!design) return nullptr;
  for (IWindow* child : design->children()) {
    const unsigned long i = findControlIndexForWindow(child);
    AControlDefSubItem* def = controlDef(static_cast<int>(i));
    if (i == 0 || !def) continue;
    const int type = def->controlType.value;
    if (type != CONTROL_TYPE_GROUPBOX && type != CONTROL_TYPE_SECTIONBOX && type != CONTROL_TYPE_ITEM_SELECTLIST)
      continue;
    if (child->rect().contains(point)) return child;
  }
  return nullptr;
}

// Finds what a mouse position on the surface refers to. A window that is a control or one of its
// parts is returned as it is, not replaced by its main window. If none matches, the point decides:
// first a box control under it, then the view frame, and otherwise null.
IWindow* ADesignView::findControlWindow(IWindow* window, const IPoint& point) {
  if (!window) return nullptr;
  if (numControlDefs() > 0) {
    for (int i = 1; i <= numControls(); ++i) {
      IWindow* main = mainWindowOf(i);
      if (!main) continue;
      if (main == window) return window;
      KLVControl* control = descriptor(i)->control;
      switch (descriptor(i)->controlType) {
        case CONTROL_TYPE_CUSTOM_MLE:
        case CONTROL_TYPE_SUBITEMLIST:
          if (getControlPartWindow(main, ADesignPart::pushButton) == window ||
              getControlPartWindow(main, ADesignPart::heading) == window)
            return window;
          break;
        case CONTROL_TYPE_LISTBOX:
          if (getControlPartWindow(main, ADesignPart::heading) == window) return window;
          break;
        case CONTROL_TYPE_GROUPBOX:
        case CONTROL_TYPE_SECTIONBOX:
          if (findFrameControlAtPoint(point) == window) return window;
          break;
        case CONTROL_TYPE_ENTRY_FIELD:
        case CONTROL_TYPE_DISPLAY_FIELD:
        case CONTROL_TYPE_SEARCH_FIELD:
          if (IWindow* h = HeadingOf(control, descriptor(i)->controlType); h && h == window) return window;
          break;
        case CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX:
          // Combo boxes of every kind are stored as 23: their push button is a partner window.
          if (findPartnerWindow(main) == window) return window;
          break;
        default:
          break;
      }
    }
  }
  if (IWindow* frame = findFrameControlAtPoint(point)) return frame;
  if (window == designWindow() && viewFrame) {
    // The frame's rectangle is read again first so that the test does not use an outdated
    // position.
    readViewFrameRect();
    if (viewFrameRect.contains(point)) return viewFrame;
  }
  return nullptr;
}

// The answer is in result, as the return value is 0 in every case: 0 there means the view has no
// control definitions, -1 that the window is not a control's main window.
int ADesignView::getControlTypeForWindow(IWindow* window, KLVInt& result) {
  if (numControlDefs() == 0) {
    result.value = 0;
    return 0;
  }
  const unsigned long i = findControlIndexForWindow(window);
  result.value = i == 0 ? -1 : descriptor(static_cast<int>(i))->controlType;
  return 0;
}

// Compares main windows only, so a heading or push button gives 0, as do null and a view without
// definitions. Callers must check for 0 before using the descriptor.
unsigned long ADesignView::findControlIndexForWindow(IWindow* window) {
  if (!window || numControlDefs() == 0) return 0;
  for (int i = 1; i <= numControls(); ++i)
    if (mainWindowOf(i) == window) return static_cast<unsigned long>(i);
  return 0;
}

int ADesignView::deleteControlWindow(IWindow* window) {
  const unsigned long i = findControlIndexForWindow(window);
  if (i == 0) return 0;
  AControlDefSubItem* def = controlDef(static_cast<int>(i));
  // Definition and descriptor are fetched before the window goes, because the index can only be
  // found through the window.
  KLVControlInfo* d = descriptor(static_cast<int>(i));
  if (KLVControl* control = d->control) {
    // The descriptor lets go of the control first, so it does not point at one being destroyed.
    // The definition is deleted below even if there was no control.
    d->control = nullptr;
    destroyControlWindows(window, control);
  }
  if (def) def->deleteAndSave();
  return 0;
}

// Copies the window's rectangle into the definition in memory, without saving it. For a display
// field only x comes from the heading; y, width and height remain those of the main window.
int ADesignView::moveControlWindow(IWindow* window) {
  const unsigned long i = findControlIndexForWindow(window);
  AControlDefSubItem* def = controlDef(static_cast<int>(i));
  if (i == 0 || !def) return 0;
  const IRectangle r = window->rect();
  long x = r.left();
  // A display field stands its heading at the definition's x.
  if (def->controlType.value == CONTROL_TYPE_DISPLAY_FIELD) {
    if (auto* field = dynamic_cast<KLVDisplayField*>(descriptor(static_cast<int>(i))->control); field && field->heading)
      x = field->heading->rect().left();
  }
  // The live window stands exactly on the stored rectangle: it is stored back
  // as it is, so that saving twice stores the same values.
  def->xPos.value = static_cast<int32_t>(x);
  def->yPos.value = static_cast<int32_t>(r.bottom());
  def->width.value = static_cast<int32_t>(r.width());
  def->height.value = static_cast<int32_t>(r.height());
  return 0;
}

int ADesignView::setControlDefNumberText(AControlDefSubItem* definition, int number) {
  // The number is kept as decimal text, and a null definition is ignored.
  if (definition) definition->additionalString2 = KLVString(std::to_string(number));
  return 0;
}
