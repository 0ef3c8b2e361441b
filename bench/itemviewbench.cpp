// The item combo box over many items, run by hand: klvitemviewbench [items]
// (default 100000). A record window whose view holds an item combo box of the
// type: the time until the window takes input, until the background load has
// listed every item, and the fill from the type's quick list, each against
// its goal (0.5 s, 5 s, 2 s) as a ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include "browse.h"
#include "datadir_fixture.h"
#include "iapp.h"
#include "testing.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

// Saves a view holding one combo box control bound to the given type and returns the view's record
// number, which main hands to LoadItemView.
unsigned long MakeView(itemstest::DataDir& dir, unsigned long type) {
  // A static switch that is not put back here, so it stays set for the rest of the process.
  AItemViewItem::disableAutoLink = 1;
  auto* view = static_cast<AItemViewItem*>(dir.def(VIEW_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0));
  view->name = "Bench View";
  view->width.value = 400;
  view->height.value = 120;
  auto* c = static_cast<AControlDefSubItem*>(view->controls.getItem(newItem, nullptr));
  c->controlType.value = CONTROL_TYPE_DEFINEABLE_COMBOBOX;
  c->xPos.value = 20;
  c->yPos.value = 20;
  c->width.value = 250;
  c->height.value = 24;
  c->additionalInfo1.value = static_cast<int32_t>(type);
  c->save();
  // The qualified name calls KLVItem's own save directly, with no virtual dispatch. The control is
  // saved before it.
  view->KLVItem::save();
  // Read after the save and before the delete, since the object is gone afterwards.
  unsigned long recNum = view->recNum;
  delete view;
  return recNum;
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a platform already set in the environment, so the bench can also run
  // on a real display. Qt reads the variable when the application starts, so this comes before
  // initialize.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  IApplication::initialize(argc, argv);
  ITesting::setMessageResponder(ITesting::answerDefault);
  // atoi gives 0 for text that is no number, which max raises to 1 item.
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  KLVSystemInfo::setScaleFactors(1.0, 1.0);
  itemstest::DataDir dir;
  const unsigned long type = itemstest::DefineBookType(dir);
  std::fprintf(stderr, "saving %d items\n", n);
  KLVItemDef* books = dir.def(type);
  for (int i = 0; i < n; ++i) {
    KLVItem* book = books->getItem(newItem, nullptr, nullptr, 0, 0);
    // Saves the titles out of numeric order: with n = 100000, i = 1 gives Title 7919 and i = 13
    // gives 102947 % 100000, Title 2947. 7919 shares no factor with 100000, so each title then
    // comes up once.
    KLVString title(("Title " + std::to_string((i * 7919) % n)).c_str());
    book->setField(2, title);
    book->save();
    delete book;
  }
  const unsigned long viewNum = MakeView(dir, type);
  KLVItem* rec = books->getItem(newItem, nullptr, nullptr, 0, 0);

  // Both the opening time and the full load are measured from here, so the second figure includes
  // the first.
  auto t0 = Clock::now();
  auto window = std::make_unique<KLVRecBrowse>(
      IResourceId(5000), nullptr, nullptr, IRectangle(IPoint(100, 100), ISize(500, 300)), IFrameWindow::defaultStyle(),
      "Bench", rec, KLVBROWSE_CLIENT_CANVAS | KLVBROWSE_FIT_FIRST_VIEW | KLVWIN_NO_COLORS, 0,
      LoadItemView(viewNum, books), nullptr, nullptr);
  window->showItem(rec, nullptr);
  window->show();
  IApplication::processMsgs();
  const double open = Seconds(t0);
  auto* view = dynamic_cast<AGeneralItemView*>(window->currentView());
  // A null view or a control of another class both end as a null combo, caught by the one test
  // below.
  auto* combo = view ? dynamic_cast<KLVItemComboBox*>(view->descriptor(1)->control) : nullptr;
  if (!combo) {
    std::fprintf(stderr, "no item combo box\n");
    return 1;
  }
  ITesting::waitUntil([combo] { return combo->loadDone == 1; }, 600000);
  const double full = Seconds(t0);
  const unsigned long listed = combo->count();

  // Made only after the background load has been timed, so the first two figures are taken without
  // this index. The clock restarts below, leaving the cost of building it out of the third.
  AIndexItem* quick = itemstest::MakeIndexRecord(dir, "BENCHQL", type, {2}, 1);
  quick->openIndex(0, 1);
  delete quick;
  t0 = Clock::now();
  combo->loadItemList(0, 0);
  const double fromQuickList = Seconds(t0);
  const unsigned long quickListed = combo->count();
  // The window goes before the record it shows, which main still owns and deletes.
  window.reset();
  delete rec;

  std::printf("item combo box over %d items\n", n);
  // The second number is time over goal: 0.25 s prints 0.50, and anything above 1 misses the goal.
  std::printf("  %-44s %8.3f s  %6.2f of the 0.5 s goal\n", "record window takes input", open, open / 0.5);
  std::printf("  %-44s %8.3f s  %6.2f of the 5 s goal (%lu lines)\n", "background load complete", full, full / 5.0,
              listed);
  std::printf("  %-44s %8.3f s  %6.2f of the 2 s goal (%lu lines)\n", "fill from the quick list", fromQuickList,
              fromQuickList / 2.0, quickListed);
  return 0;
}
