// Changing the selection of the design surface: a window is selected exactly
// while it has sizing handles. The view frame's entry is always the first of
// the list and never shares a multiple selection.
#include "klvdesignbrowse.h"
#include "klvdesignview.h"
#include "klvsurface.h"

// Selects, deselects, steps through and deletes controls, treating all windows with the same main
// window as one control. Selecting only creates handles, so placeAllSizingHandles has to follow
// before they surround the control. Handles react to the mouse while one control is selected, and
// toggling releases or restores their events as that changes. Deleting takes the entries out of
// the list first and the windows after.
int ADesignSurfaceInput::selectControlWindows(IWindow* window) {
  ADesignSelectionList* l = list();
  ADesignSelectionEntry* e = view ? view->findSelectionEntry(window) : nullptr;
  if (!l || l->isEmpty() || !e) return 0;
  IWindow* main = e->mainWindow;
  for (const auto& other : *l)
    if (other->mainWindow == main) {
      // Puts the old handles among the spares first, since createSizingHandles would overwrite
      // their slots and lose them.
      if (other->isSelected()) removeSizingHandles(other->window);
      createSizingHandles(other.get());
    }
  return 1;
}

int ADesignSurfaceInput::selectControlWindows(ADesignView* v, IWindow* mainWindow) {
  if (v) view = v;
  selectControlWindows(mainWindow);
  placeAllSizingHandles();
  return 0;
}

int ADesignSurfaceInput::deselectControl(IWindow* window) {
  // Any window of the control will do. The result is 0 if it was not selected, so callers can
  // repeat the call for its other windows.
  ADesignSelectionEntry* e = view ? view->findSelectionEntry(window) : nullptr;
  if (!e || !e->isSelected()) return 0;
  IWindow* main = e->mainWindow;
  for (const auto& other : *list())
    if (other->mainWindow == main) removeSizingHandles(other->window);
  return 1;
}

int ADesignSurfaceInput::deselectAll() {
  if (!list()) return 1;
  std::vector<IWindow*> windows;
  for (const auto& e : *list()) windows.push_back(e->window);
  // The second window of a control finds its entry already deselected and changes nothing.
  for (IWindow* w : windows) deselectControl(w);
  return 1;
}

int ADesignSurfaceInput::deselectAll(ADesignView* v) {
  if (v) view = v;
  return deselectAll();
}

int ADesignSurfaceInput::selectOnlyControl(IWindow* window) {
  ADesignSelectionEntry* e = view ? view->findSelectionEntry(window) : nullptr;
  // A window already selected leaves everything as it is, even among several selected controls, so
  // a multiple selection survives.
  if (!e || e->isSelected()) return 0;
  hideAllSizingHandles();
  deselectAll();
  selectControlWindows(window);
  placeAllSizingHandles();
  return 1;
}

int ADesignSurfaceInput::toggleControlSelection(IWindow* window) {
  ADesignSelectionEntry* e = view ? view->findSelectionEntry(window) : nullptr;
  if (!e) return 0;
  ADesignSelectionEntry* frameEntry = list()->first();
  // The frame leaves the selection before anything joins it. Toggling the frame itself therefore
  // only deselects it.
  if (frameEntry->isSelected()) deselectControl(frameEntry->window);
  if (window == frameEntry->window) return 0;
  if (view->isSelectionEmpty(0)) {
    selectControlWindows(window);
    placeAllSizingHandles();
    return 1;
  }
  if (!e->isSelected()) {
    selectControlWindows(window);
    placeAllSizingHandles();
    // Shown, but they do not react while several controls are selected.
    if (!view->getSoleSelectedEntry(*list()))
      for (const auto& other : *list())
        if (other->mainWindow == e->mainWindow) releaseSizingHandles(other->window);
    return 1;
  }
  deselectControl(window);
  // Back to one control: its handles may have been released while several were selected, so their
  // events are taken up again.
  if (view->getSoleSelectedEntry(*list())) handleSizingHandles();
  return 1;
}

namespace {
enum class Step { next, previous };
}

static int stepSelection(ADesignSurfaceInput& s, Step step) {
  ADesignView* view = s.view;
  ADesignSelectionList* l = view ? &view->selectionList : nullptr;
  if (!l || l->isEmpty()) return 0;
  // With none or several selected there is no place to step from, so the selection falls back to
  // the first entry, the view frame. Without a target the present selection stays.
  if (ADesignSelectionEntry* sole = view->getSoleSelectedEntry(*l)) {
    IWindow* group = sole->mainWindow;
    ADesignSelectionEntry* target =
        step == Step::next ? view->nextInGroup(*l, group) : view->previousInGroup(*l, group);
    if (target) {
      IWindow* targetMain = target->mainWindow;
      s.deselectControl(group);
      s.selectControlWindows(targetMain);
    }
  } else {
    s.deselectAll();
    s.selectControlWindows(l->first()->mainWindow);
  }
  s.placeAllSizingHandles();
  if (step == Step::next && s.frame) s.frame->updateSelectionStatus();
  return 0;
}

int ADesignSurfaceInput::selectNextControl() { return stepSelection(*this, Step::next); }

int ADesignSurfaceInput::selectPreviousControl() { return stepSelection(*this, Step::previous); }

int ADesignSurfaceInput::deleteSelectedControls() {
  ADesignSelectionList* l = list();
  if (!l || l->numItems() <= 1) return 0;
  ADesignSelectionEntry* sole = view->getSoleSelectedEntry(*l);
  if (sole && sole->mainWindow == l->first()->window) return 0;
  // Passes repeat until no selected control is left; a pass that deletes nothing ends the loop,
  // which would otherwise never finish.
  while (!view->isSelectionEmpty(1)) {
    bool any = false;
    for (int i = 2; i <= l->numItems(); ++i)
      if (deleteSelectedControl(l->item(i)->window)) {
        any = true;
        --i;   // the list closed up over the deleted control
      }
    if (!any) break;
  }
  return 1;
}

int ADesignSurfaceInput::deleteSelectedControl(IWindow* window) {
  ADesignSelectionList* l = list();
  if (!l || l->numItems() <= 1) return 0;
  ADesignSelectionEntry* e = view->findSelectionEntry(window);
  if (!e || !e->isSelected() || e == l->first()) return 0;
  // Copied now, because e does not outlast the removal of its entry, and deleteControlWindow still
  // needs the window.
  IWindow* group = e->mainWindow;
  // Every entry of the control leaves the list before its windows go.
  std::vector<IWindow*> windows;
  for (const auto& other : *l)
    if (other->mainWindow == group) windows.push_back(other->window);
  // The windows were gathered first because removing entries while walking the list would upset
  // the walk. Handles go before the entry, since removeSizingHandles finds them through it.
  for (IWindow* w : windows) {
    removeSizingHandles(w);
    view->removeFromSelection(*l, w);
  }
  view->deleteControlWindow(group);
  return 1;
}
