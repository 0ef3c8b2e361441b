// The form designer on a large view, run by hand: klvdesignbench [controls]
// (default 255). A view of that many control definitions of every kind the
// palette makes: the time until the design window shows it with its
// selection list and rulers, against the 1 s goal, as a ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include "datadir_fixture.h"
#include "design.h"
#include "folder.h"
#include "iapp.h"
#include "klvitemsearch.h"
#include "testing.h"

namespace {
using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Saves a view holding n controls and returns its record number, by which main loads it again
// inside the timed part.
unsigned long MakeView(itemstest::DataDir& dir, int n) {
  const int types[] = {CONTROL_TYPE_TEXT, CONTROL_TYPE_ENTRY_FIELD, CONTROL_TYPE_CHECKBOX, CONTROL_TYPE_LISTBOX,
                       CONTROL_TYPE_PUSHBUTTON, CONTROL_TYPE_SUBITEMLIST, CONTROL_TYPE_GROUPBOX, CONTROL_TYPE_COMBOBOX};
  // A static switch shared by all views, so it is put back to 0 once this one is saved.
  AItemViewItem::disableAutoLink = 1;
  auto* view = static_cast<AItemViewItem*>(dir.def(VIEW_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  view->name = "Bench View";
  view->width.value = 1600;
  view->height.value = 1200;
  for (int i = 0; i < n; ++i) {
    auto* c = static_cast<AControlDefSubItem*>(view->controls.getItem(newItem, nullptr));
    // The kinds take turns: 255 controls give 32 of each of the first seven and 31 of the last.
    c->controlType.value = types[i % 8];
    // Sixteen to a row, 5 units apart: control 254 is in column 14, row 15, at x 1340, y 1060, so
    // even the full 255 fit in 1600 by 1200.
    c->xPos.value = 10 + (i % 16) * 95;
    c->yPos.value = 10 + (i / 16) * 70;
    c->width.value = 90;
    c->height.value = 40;
    c->defaultValue = "Label";
    c->save();
  }
  // The qualified name calls KLVItem's save without virtual dispatch.
  view->KLVItem::save();
  const unsigned long recNum = view->recNum;
  delete view;
  AItemViewItem::disableAutoLink = 0;
  return recNum;
}
}  // namespace

int main(int argc, char** argv) {
  // Set before the application starts, as Qt picks its platform then; the 0 keeps a value the
  // caller has set.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  IApplication::initialize(argc, argv);
  ITesting::setMessageResponder(ITesting::answerDefault);
  // Clamped to 1..255: "1000" gives 255, and "0" or a word gives 1.
  const int n = argc > 1 ? std::max(1, std::min(255, std::atoi(argv[1]))) : 255;
  KLVSystemInfo::setScaleFactors(1.0, 1.0);
  itemstest::DataDir dir;
  KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                            ConstructFolderItemDef(dir.module, FOLDER_ITEM_TYPE, dir.db, "folder.ico", "item.db"));
  const unsigned long viewNum = MakeView(dir, n);
  KLVItemSearch search(0, VIEW_ITEM_TYPE, "", nullptr, 0);
  // Building the view stays outside the time; loading its record counts.
  const auto start = Clock::now();
  KLVItem* rec = dir.def(VIEW_ITEM_TYPE)->getItem(viewNum, &search, 0, 1);
  ADesignBrowse* window = NewDesignWindow(dir.module, rec, DESIGN_BROWSE_FLAGS, &search);
  window->showItem(window->curRec, nullptr);
  window->show();
  // Runs before the clock is read, so event handling after show() counts too.
  ITesting::processEventsFor(0);
  const double open = Seconds(start);
  std::printf("design window on a view of %d controls (%d windows)\n", n, window->designView()->selectionList.numItems());
  std::printf("  %-44s %8.3f s  %6.2f of the 1 s goal\n", "view shown with its selection list", open, open / 1.0);
  delete window;
  KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0)->deleteAnySubRecDefs();
  return 0;
}
