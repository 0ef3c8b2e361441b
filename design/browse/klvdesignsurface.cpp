// The built-in surface behaviour: the armed tool, and selections marked in
// the entries' first slot.
#include "klvdesignsurface.h"

#include <algorithm>
#include "klvdesignbrowse.h"
#include "klvdesignview.h"

// Keeps the palette tool that is armed and works on the view's selection list, whose entries carry
// their own marks. Marking copies a window's handle and lower left corner into the entry, and
// deselecting zeroes the handles again. The rectangle methods read window positions afresh on each
// call, so nothing here goes stale when a control moves.
ADesignSurfaceHandler* (*NewDesignSurfaceFPtr)(ADesignBrowse* frame) = nullptr;

namespace {
IRectangle Union(const IRectangle& a, const IRectangle& b) {
  // Corners go in as left, bottom, right, top, with y growing upwards: (10,10,50,30) and
  // (40,5,90,20) give (10,5,90,30).
  return IRectangle(std::min(a.left(), b.left()), std::min(a.bottom(), b.bottom()), std::max(a.right(), b.right()),
                    std::max(a.top(), b.top()));
}
}  // namespace

int ADesignSurfaceHandler::reset() {
  // lastToolId stays, so the tool used last is still known after disarming.
  toolArmed = 0;
  armedToolId = 0;
  return 0;
}

int ADesignSurfaceHandler::armTool(unsigned long toolId) {
  armedToolId = static_cast<uint32_t>(toolId);
  toolArmed = 1;
  // Runs before lastToolId changes, so an override still finds the previous tool there.
  setDefaultControlSize(toolId);
  lastToolId = static_cast<uint32_t>(toolId);
  return 0;
}

int ADesignSurfaceHandler::setDefaultControlSize(unsigned long) {
  defaultControlSize = ISize(100, 20);
  return 0;
}

void ADesignSurfaceHandler::handleMouseFor(IWindow*) {}
void ADesignSurfaceHandler::stopMouseFor(IWindow*) {}
void ADesignSurfaceHandler::handleKeysFor(IWindow*) {}
void ADesignSurfaceHandler::stopKeysFor(IWindow*) {}

namespace {
// The built-in mark of a selected entry: its window's handle in the first slot.
void Mark(ADesignSelectionEntry* entry) {
  const IRectangle r = entry->window->rect();
  entry->handles[0].handle = entry->window->handle();
  entry->handles[0].x = static_cast<int32_t>(r.left());
  entry->handles[0].y = static_cast<int32_t>(r.bottom());
}
}  // namespace

int ADesignSurfaceHandler::placeSizingHandles(ADesignSelectionEntry* entry) {
  // Handles are placed again only where there are handles.
  if (entry && entry->window && entry->isSelected()) Mark(entry);
  return 0;
}

int ADesignSurfaceHandler::hideSizingHandles(ADesignSelectionEntry*) { return 0; }

int ADesignSurfaceHandler::deselectAll(ADesignView* view) {
  if (!view) return 0;
  // Zeroes every slot, not just the one Mark fills.
  for (const auto& e : view->selectionList)
    for (auto& slot : e->handles) slot.handle = 0;
  return 0;
}

// Adds to the selection: entries of other controls keep their marks.
int ADesignSurfaceHandler::selectControlWindows(ADesignView* view, IWindow* mainWindow) {
  if (!view) return 0;
  for (const auto& e : view->selectionList)
    if (e->mainWindow == mainWindow && e->window) Mark(e.get());
  return 0;
}

IRectangle ADesignSurfaceHandler::getSelectionRect(ADesignView* view) {
  IRectangle result;
  bool any = false;
  if (!view) return result;
  for (const auto& e : view->selectionList) {
    if (!e->isSelected() || !e->window) continue;
    // The first window replaces the empty start rectangle, which would otherwise join the union.
    result = any ? Union(result, e->window->rect()) : e->window->rect();
    any = true;
  }
  return result;
}

IRectangle ADesignSurfaceHandler::getControlsRect(ADesignView* view) {
  IRectangle result;
  bool any = false;
  if (!view) return result;
  // Positions count from 1, so starting at 2 passes over the first entry.
  for (int p = 2; p <= view->selectionList.numItems(); ++p) {
    IWindow* w = view->selectionList.item(p)->window;
    if (!w) continue;
    result = any ? Union(result, w->rect()) : w->rect();
    any = true;
  }
  return result;
}

int ADesignSurfaceHandler::storeMovedControls(ADesignView* view) {
  if (!view) return 0;
  for (int i = 1; i <= view->numControls(); ++i)
    if (IWindow* main = view->mainWindowOf(i)) view->moveControlWindow(main);
  return 0;
}
