// Set Advanced Search: the stored search of a view, edited in the find window.
#include <string>
#include "browse.h"
#include "function.h"
#include "item.h"
#include "klvfindwindow.h"
#include "klvitemsearch.h"
#include "klvsearchcontrols.h"

int SetAdvancedSearch(KLVRecView* view, KLVControl* control) {
  auto* def = KLVRecDef::isItemDefSet(SEARCH_ITEM_TYPE)
                  ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(SEARCH_ITEM_TYPE, 0))
                  : nullptr;
  if (!view || !def) return 0;
  auto* current = dynamic_cast<KLVItemSearch*>(view->advancedSearch);
  KLVRec* rec = current ? current->advancedSearchItem : nullptr;
  if (!rec) rec = def->getItem(newItem, nullptr, nullptr, 0, 0);
  if (!rec) return 0;
  const int rc = FindItem(def->module, rec, nullptr, nullptr, 0, 0, view, 1, 1);
  // The stored search no advanced search holds any more (a new one not taken,
  // or the old one the view gave up) goes.
  auto* now = dynamic_cast<KLVItemSearch*>(view->advancedSearch);
  if (!(now && now->advancedSearchItem == rec)) delete rec;
  IWindow* button = control ? control->controlWindow() : nullptr;
  if (!button || rc != 0) return 0;
  std::string text = button->text().std();
  const bool marked = !text.empty() && text.back() == '+';
  if (view->advancedSearch && !marked) button->setText(IString(text + "+"));
  if (!view->advancedSearch && marked) button->setText(IString(text.substr(0, text.size() - 1)));
  auto* itemView = dynamic_cast<AGeneralItemView*>(view);
  KLVControl* list = itemView ? itemView->findSpecialControl(contentsListControlId) : nullptr;
  if (list && ContentsListEntries().refreshFromSearch) ContentsListEntries().refreshFromSearch(list, 1);
  return 0;
}
