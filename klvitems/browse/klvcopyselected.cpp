/*
 * Takes the record chosen in a search window and hands it to the view that opened that window.
 * CopySelectedRecord first settles which record type the opener wants, then loads the record
 * behind the selected row and, if needed, steps down to a sub-record of that type. The result
 * either becomes a new line in the opener's list of sub-records or is shown in the opener's
 * fields. A shown record is kept alive by a handler on the opener's window. The search window is
 * asked to close only after one of these has been done, so a message or an early return leaves it
 * open.
 */
#include "klvcopyselected.h"

#include <memory>
#include <string>
#include <utility>
#include "browse.h"
#include "function.h"
#include "item.h"
#include "klvprog.h"
#include "klvreccontainer.h"
#include "klvsubitemlist.h"
#include "klvwindowentries.h"
#include "select.h"

namespace {

constexpr unsigned long kCloseCommand = 2;

// The definition is requested only when the type is known to have one; otherwise the result is
// null.
KLVItemDef* Def(unsigned long type) {
  return KLVRecDef::isItemDefSet(type) ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)) : nullptr;
}

KLVContainer* ResultsList(KLVRecView* view) {
  auto find = ItemWindowEntries().findSpecialControl;
  if (!find) return nullptr;
  if (auto* list = dynamic_cast<KLVContainer*>(find(view, searchResultsControlId))) return list;
  return dynamic_cast<KLVContainer*>(find(view, businessAddressListControlId));
}

// Address becomes Addresses and Note becomes Notes.
std::string Plural(const std::string& name) {
  const bool s = !name.empty() && (name.back() == 's' || name.back() == 'S');
  return name + (s ? "es" : "s");
}

// The array field of rec whose sub-records are of the type, or null.
KLVRecArray* ArrayOfType(KLVRec* rec, unsigned long type) {
  // Fields are numbered from 1. The loop condition also tests rec, so a null record gives null,
  // and the first matching field wins.
  for (int f = 1; rec && f <= rec->numFields(); ++f) {
    KLVFieldInfo* info = rec->getFieldInfo(static_cast<unsigned long>(f));
    if (!info || info->type != FIELD_TYPE_ARRAY) continue;
    // The cast is sound only because the field type was checked just above.
    auto* array = static_cast<KLVRecArray*>(rec->fieldData(static_cast<unsigned long>(f)));
    if (array && array->recDef && array->recDef->recType == type) return array;
  }
  return nullptr;
}

// Positions count from 1. Of three items, a defaultPos of 2 gives the second, while 0 or 5 falls
// back to the first.
KLVRec* CurrentOf(KLVRecArray* array) {
  if (array->numItems == 0) return nullptr;
  const long pos = array->defaultPos >= 1 && array->defaultPos <= array->numItems ? array->defaultPos : 1;
  return array->item(static_cast<int>(pos));
}

KLVSubItemList* SubItemListOf(KLVRecView* view, unsigned long type) {
  auto* general = dynamic_cast<AGeneralItemView*>(view);
  return general ? general->findSubItemList(type) : nullptr;
}

IWindow* OwnerOf(KLVRecView* view) { return view->browse; }

// Controls that show a record's values may keep pointing into it (a list of
// its sub-records): the record lives as long as the window that shows it.
class KLVShownRecordKeeper : public KLVBrowseHandler {
public:
  // The handler does no work of its own. It holds the record so that the record is freed when the
  // handler is destroyed.
  explicit KLVShownRecordKeeper(std::unique_ptr<KLVItem> rec) : rec_(std::move(rec)) {}
private:
  std::unique_ptr<KLVItem> rec_;
};

}  // namespace

// The view must not be null, as its parent is asked for at once.
int CopySelectedRecord(const KLVFunctionOptions& options, KLVRecView* view) {
  KLVContainer* list = ResultsList(view);
  auto* row = dynamic_cast<KLVCnrObj*>(list ? list->getFirstSelected() : nullptr);
  KLVRecView* parent = view->parentView();
  KLVItemDef* general = Def(GENERAL_ITEM_TYPE);
  const bool toSubItemList = (options.functionOption.value & CHECK_FOR_SUBITEMLISTS) != 0;
  auto* selectList = dynamic_cast<KLVItemSelectList*>(list);

  // The target type and its name.
  unsigned long targetType = 0;
  if (toSubItemList) {
    // A list of records with their sub-records offers the sub-records' type.
    if (selectList) targetType = selectList->subRecType ? selectList->subRecType : selectList->itemType;
    if (targetType == 0) return 0;
  } else {
    // Without the sub-item option the wanted type is that of the record the opener shows.
    KLVRec* shown = parent ? parent->curRec() : nullptr;
    if (!shown || !shown->recDef) return 0;
    targetType = shown->recType();
  }
  KLVRecDef* targetDef = KLVRecDef::getItemDef(targetType, toSubItemList && selectList && selectList->subRecType ? 1 : 0);
  if (!targetDef) return 0;
  const std::string name = targetDef ? targetDef->typeName.std() : std::string();
  // One message serves the different ways of having no usable selection. It returns 0 so that
  // callers can write return none().
  auto none = [&] {
    KLVMsg::userMsg(IString("No " + name + " is selected.  You must select an existing " + name +
                            " or a record that contains " + Plural(name) + "."),
                    KLVStyle::failure, OwnerOf(view));
    return 0;
  };
  if (!row || row->recNum == 0 || !general) return none();

  // The source: the row's record, or the sub-record a row under a record stands for.
  std::unique_ptr<KLVItem> loaded;
  KLVRec* source = nullptr;
  auto* above = dynamic_cast<KLVCnrObj*>(list->parentObject(row));
  if (above && above->recNum != 0 && selectList && selectList->subRecType != 0) {
    // The row names only the sub-record, so the record above it is loaded and its array searched
    // for that number. From here source points into loaded, which must outlive it.
    loaded.reset(general->getItem(above->recNum, nullptr, 0, 0));
    KLVRecArray* array = ArrayOfType(loaded.get(), selectList->subRecType);
    for (int i = 1; array && i <= array->numItems && !source; ++i)
      if (array->item(i)->recNum == row->recNum) source = array->item(i);
  } else {
    loaded.reset(general->getItem(row->recNum, nullptr, 0, 0));
    source = loaded.get();
  }
  if (!source) return 0;

  // A record of another type may still contain the wanted one, in which case its current
  // sub-record is taken. Without such an array source stays as it is, and the type checks below
  // report it.
  if (source->recType() != targetType) {
    if (KLVRecArray* array = ArrayOfType(source, targetType)) {
      source = CurrentOf(array);
      if (!source) {
        KLVMsg::userMsg(IString("The selected record does not contain any " + Plural(name) +
                                ".  Select a different record."),
                        KLVStyle::failure, OwnerOf(view));
        return 0;
      }
    }
  }

  if (toSubItemList) {
    KLVSubItemList* into = SubItemListOf(parent, targetType);
    // When the opener has no list of this type, the view one level further up is tried.
    if (!into && parent && parent->browse) into = SubItemListOf(parent->parentView(), targetType);
    KLVRecArray* array = into ? into->itemArray : nullptr;
    if (!array || source->recType() != targetType) return none();
    KLVRec* copy = array->addItem(nullptr);
    if (!copy) return 0;
    // The values are copied into the array's own new sub-record, because the loaded record is
    // freed when this function returns.
    copy->copyRecData(source, "", "");
    if (array->parentRec) array->parentRec->ramFlags |= RECFLAG_CHANGED;
    if (auto* sub = dynamic_cast<KLVSubRec*>(copy)) into->updateItemList(sub);
  } else {
    if (source->recType() != targetType || !parent || !parent->browse) return none();
    // source points to the loaded record or into it. Moving the pointer into the keeper leaves the
    // record at its address, so what was just shown stays valid.
    parent->showItem(parent->browse, source, 1);
    parent->browse->addHandler(new KLVShownRecordKeeper(std::move(loaded)));
  }
  // The close is posted, not carried out here, so the view is still there while this function
  // finishes.
  if (view->browse) view->browse->postEvent(IEvent::command, kCloseCommand, 0);
  return 0;
}
