#include "klvviewoptions.h"

#include "browse.h"
#include "controls.h"
#include "klvtypes.h"
#include "klvviewcontrols.h"
#include "viewitem.h"

AViewOptions::AViewOptions(KLVRecView* recView) {
  auto* view = dynamic_cast<AGeneralItemView*>(recView);
  AItemViewItem* definitions = view ? view->viewItem : nullptr;
  if (!definitions) return;
  // Descriptor i is the control of definition i.
  for (int i = 1; i <= view->numControls() && i <= definitions->controls.numItems; ++i) {
    KLVControlInfo* d = view->descriptor(i);
    auto* def = dynamic_cast<AControlDefSubItem*>(definitions->controls.item(i));
    if (!d || !d->control || !def) continue;
    if (auto* box = dynamic_cast<KLVPrintCheckBox*>(d->control)) {
      boxes.push_back({static_cast<unsigned long>(box->itemType), static_cast<unsigned long>(box->itemNum),
                       box->additionalInfo, box->specialControlId, box->isSelected()});
      continue;
    }
    const int special = def->specialControlId.value;
    // A combination box (the person of a calendar report, ...) gives its
    // chosen value: for an item combination box the chosen record's number.
    if (auto* combo = dynamic_cast<KLVComboBox*>(d->control); combo && special != 0) {
      unsigned long chosen = 0;
      if (!integers.count(special) && combo->getValue(chosen) == 0) integers[special] = static_cast<long>(chosen);
      continue;
    }
    auto* entry = dynamic_cast<KLVEntryField*>(d->control);
    if (special == 0 || !entry) continue;
    // The first control of an id counts, as the view's own look-up finds it.
    long number = 0;
    if (!integers.count(special) && entry->getValue(number) == 0) integers[special] = number;
    KLVDate date(KLVDate::emptyCode);
    if (!dates.count(special) && entry->getValue(date) == 0) dates.emplace(special, date);
  }
}

bool AViewOptions::integerValue(int specialControlId, long& value) {
  auto it = integers.find(specialControlId);
  if (it == integers.end()) return false;
  value = it->second;
  return true;
}

bool AViewOptions::dateValue(int specialControlId, KLVDate& date) {
  auto it = dates.find(specialControlId);
  if (it == dates.end()) return false;
  date = it->second;
  return true;
}
