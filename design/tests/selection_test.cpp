// The selection list: its order, the look-ups from a window to its control,
// stepping through it, and views with many compound controls.
#include "design_fixture.h"

namespace designtest {

// Checks the list of selectable windows that the design view keeps next to its controls. The list
// starts with the view frame; each control then adds its main window followed by its parts, and
// every part's entry points back to that main window. Look-ups and stepping work on this list,
// while control numbers count only the controls, so the two must not be mixed. Selecting goes
// through the surface handler and adds to what is selected until it is cleared.
TEST_F(DesignTest, SelectionListHoldsTheFrameThenEachControlWithItsParts) {
  open(defineView({{CONTROL_TYPE_LISTBOX, 10, 10, 100, 60, "Items"},
                   {CONTROL_TYPE_CHECKBOX, 150, 10, 80, 20, "Done"},
                   {CONTROL_TYPE_SUBITEMLIST, 10, 100, 150, 80, "Phones"}}));
  ADesignView* v = view();
  ADesignSelectionList& list = v->selectionList;
  IWindow* listBox = v->mainWindowOf(1);
  IWindow* heading = v->getControlPartWindow(listBox, ADesignPart::heading);
  IWindow* check = v->mainWindowOf(2);
  IWindow* subList = v->mainWindowOf(3);
  IWindow* add = v->getControlPartWindow(subList, ADesignPart::pushButton);
  IWindow* subHeading = v->getControlPartWindow(subList, ADesignPart::heading);
  ASSERT_TRUE(heading && add && subHeading);
  const std::vector<IWindow*> order = {v->viewFrame, listBox, heading, check, subList, add, subHeading};
  ASSERT_EQ(list.numItems(), static_cast<int>(order.size()));
  for (int p = 1; p <= list.numItems(); ++p) EXPECT_EQ(list.item(p)->window, order[static_cast<size_t>(p - 1)]) << p;
  EXPECT_EQ(list.item(3)->mainWindow, listBox);

  // A click on the heading finds the heading; its group leads to the list box.
  const IPoint inHeading = heading->rect().center();
  EXPECT_EQ(v->findControlWindow(heading, inHeading), heading);
  EXPECT_EQ(v->findWindowInGroup(list, listBox), listBox);
  // The centre of the 500 x 300 frame, 250,150 within it, lies clear of the three controls, so the
  // point belongs to the frame.
  EXPECT_EQ(v->findControlWindow(v->designWindow(), v->viewFrameRect.center()), v->viewFrame);

  // Stepping: forward to the next control, past the end to the frame; back from the frame to the last entry.
  EXPECT_EQ(v->nextInGroup(list, heading)->window, check);
  EXPECT_EQ(v->nextInGroup(list, subHeading)->window, v->viewFrame);
  EXPECT_EQ(v->previousInGroup(list, v->viewFrame)->window, subHeading);
  EXPECT_EQ(v->previousInGroup(list, check)->window, heading);

  KLVInt type(0, 32, 1, 0);
  v->getControlTypeForWindow(check, type);
  EXPECT_EQ(type.value, CONTROL_TYPE_CHECKBOX);
  v->getControlTypeForWindow(heading, type);
  // Only a control's main window has a type; a part such as the heading gives -1.
  EXPECT_EQ(type.value, -1);
  // The control number, not the list position: the sub-item list is the fifth entry but the third
  // control.
  EXPECT_EQ(v->findControlIndexForWindow(subList), 3ul);
}

TEST_F(DesignTest, SoleSelectionBelongsToOneControl) {
  open(defineView({{CONTROL_TYPE_LISTBOX, 10, 10, 100, 60, "Items"}, {CONTROL_TYPE_CHECKBOX, 150, 10, 80, 20, "Done"}}));
  ADesignView* v = view();
  ADesignSurfaceHandler* s = window->surfaceHandler;
  EXPECT_EQ(v->getSoleSelectedEntry(v->selectionList), nullptr);
  EXPECT_EQ(v->isSelectionEmpty(0), 1);
  s->selectControlWindows(v, v->mainWindowOf(1));
  ADesignSelectionEntry* sole = v->getSoleSelectedEntry(v->selectionList);
  ASSERT_NE(sole, nullptr);
  EXPECT_EQ(sole->window, v->mainWindowOf(1));
  s->selectControlWindows(v, v->mainWindowOf(2));
  // The list box is still selected when the check box joins it, so no single control owns the
  // selection any more.
  EXPECT_EQ(v->getSoleSelectedEntry(v->selectionList), nullptr);
  s->deselectAll(v);
  s->selectControlWindows(v, v->viewFrame);
  // With 1 the frame is left out of account, so a selected frame alone counts as empty; with 0 it
  // counts as a selection.
  EXPECT_EQ(v->isSelectionEmpty(1), 1);
  EXPECT_EQ(v->isSelectionEmpty(0), 0);
}

TEST_F(DesignTest, RemovingAndDeletingKeepTheOthersInPlace) {
  open(defineView({{CONTROL_TYPE_TEXT, 10, 10, 80, 20, "A"}, {CONTROL_TYPE_LISTBOX, 10, 40, 100, 60, "B"},
                   {CONTROL_TYPE_TEXT, 150, 10, 80, 20, "C"}}));
  ADesignView* v = view();
  const int entries = v->selectionList.numItems();
  IWindow* c = v->mainWindowOf(3);
  // The design window has no entry in the list, so nothing is removed and the result is 0.
  EXPECT_EQ(v->removeFromSelection(v->selectionList, v->designWindow()), 0);
  EXPECT_EQ(v->selectionList.numItems(), entries);

  v->deleteControlWindow(v->mainWindowOf(2));
  // The deleted control's slot stays, with no window in it, so that the third control keeps number
  // 3. Its definition is likewise kept and only marked as deleted.
  EXPECT_EQ(v->descriptor(2)->control, nullptr);
  EXPECT_EQ(v->findControlIndexForWindow(c), 3ul);
  EXPECT_EQ(v->selectionList.numItems(), entries - 2);   // the list box and its heading
  EXPECT_TRUE(v->controlDef(2)->flags & RECFLAG_DELETED);
  EXPECT_EQ(v->mainWindowOf(3), c);
}

TEST_F(DesignTest, ViewOfManyCompoundControlsListsEveryWindow) {
  std::vector<Control> controls;
  // Fifteen to a row makes 17 rows. The last column ends at 850 + 50 and the last row at 810 + 40,
  // inside the 1000 x 900 view.
  for (int i = 0; i < 255; ++i) controls.push_back({CONTROL_TYPE_SUBITEMLIST, 10 + (i % 15) * 60, 10 + (i / 15) * 50, 50, 40, "S"});
  open(defineView(controls, 1000, 900));
  ADesignView* v = view();
  ASSERT_EQ(v->numControls(), 255);
  // The frame, and each list with its push button and its heading.
  EXPECT_EQ(v->selectionList.numItems(), 1 + 3 * 255);
  // The final entry must belong to the final control, which shows that the list was not cut short:
  // 1 + 3 * 255 is 766 entries.
  EXPECT_EQ(v->selectionList.last()->mainWindow, v->mainWindowOf(255));
}

}  // namespace designtest
