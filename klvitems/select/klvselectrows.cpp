// Row texts of select lists and what opening a row does.
#include "klvselectrows.h"

#include <memory>
#include <string>
#include <vector>

#include "browse.h"
#include "calendar.h"
#include "folder.h"
#include "item.h"
#include "klvdatastring.h"
#include "klvitemsearch.h"
#include "klvlink.h"
#include "klvprog.h"
#include "klvwindowentries.h"
#include "select.h"
#include "viewitem.h"

namespace {

KLVItemDef* Def(unsigned long type) { return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

// The data string of a data-string function id; outside the known ids the
// record's own data string.
KLVString DataStringBy(int functionId, KLVRec* rec) {
  KLVString text;
  // An id in the range that has no function behind it also falls through to the record's own data
  // string.
  if (functionId >= 20 && functionId <= 82)
    if (KLVDataStringFunction f = GetDataStringFunction(static_cast<unsigned int>(functionId))) {
      f(text, rec, nullptr, 0);
      return text;
    }
  return rec->dataString(nullptr, 0);
}

// Commas and blanks at the end of a row text are dropped.
KLVString TrimSeparators(const std::string& text) {
  // "Call, Bob, , " becomes "Call, Bob"; a text of nothing but separators becomes empty.
  size_t end = text.find_last_not_of(", ");
  return KLVString(end == std::string::npos ? std::string() : text.substr(0, end + 1));
}

// A subrecord that has a record number is not deleted here; any other record is. Null is allowed.
void Release(KLVRec* rec) {
  if (rec && !(rec->isSubRec() && rec->recNum != 0)) delete rec;
}

// Marks the row in use while an open runs; a row or list gone meanwhile is left alone.
struct InUse {
  InUse(IContainer* c, ICnrObj* row) : c(c), row(row) {
    if (c) c->setInUse(row, true);
  }
  ~InUse() {
    if (c && row) c->setInUse(row, false);
  }
  // Guards rather than plain pointers, because the destructor has to find out whether the
  // container and the row still exist.
  IGuard<IContainer> c;
  IGuard<ICnrObj> row;
};

}  // namespace

// The calendar lists also build a row this way for an event whose record can't be loaded, and set
// recNum afterwards.
KLVSelectListObject::KLVSelectListObject(const KLVString& text, const int& itemType, KLVItemSelectList* list)
    : KLVRecCnrObject(0, 1), list(list), itemType(itemType), itemTypeText(KLVString(std::to_string(itemType))) {
  setText(text);
}

// The list and the folder name must be set before setFromRecord runs, as it reads both.
KLVSelectListObject::KLVSelectListObject(KLVRec* rec, KLVItemSelectList* list, const KLVString& folderName)
    : KLVRecCnrObject(rec->recNum, 1), list(list), folderName_(folderName) {
  setFromRecord(rec);
}

void KLVSelectListObject::setText(const KLVString& t) {
  text = t;
  iconText = IString(t.std());
}

// Columns count from 1 and the array from 0: column 1 is columnTexts[0], and a number outside 1 to
// 6 gives an empty text.
IString KLVSelectListObject::columnText(unsigned long n) const {
  return n >= 1 && n <= SELECT_LIST_MAX_COLUMNS ? IString(columnTexts[n - 1].std()) : IString();
}

void KLVSelectListObject::setFromRecord(KLVRec* rec) {
  // Cleared first because a refresh reuses the row, and the folder case below returns without
  // filling any column.
  for (KLVString& c : columnTexts) c = KLVString();
  if (rec->recType() == FOLDER_ITEM_TYPE && folderName_.length() > 0) {
    setText(folderName_);
    itemType = FOLDER_ITEM_TYPE;
    itemTypeText = "5";
    return;
  }
  KLVRecArray* defs = list ? list->columnDefs : nullptr;
  if (!defs || defs->numItems == 0) {
    KLVString t;
    const unsigned long eventType = KLVCalendarEvent::findRecType(0);
    // The test for type 0 keeps a record of type 0 from passing as an event when no event type is
    // found.
    if (list && list->listKind == SELECT_KIND_DAY_EVENTS && eventType != 0 && rec->recType() == eventType)
      MakeDataStringForEventDetails(t, rec, nullptr, 0);
    else
      t = rec->dataString(nullptr, 0);
    setText(t);
  } else {
    std::string t;
    for (int p = 1; p <= defs->numItems && p <= SELECT_LIST_MAX_COLUMNS; ++p) {
      auto* d = dynamic_cast<AFieldColumnInfoSubItem*>(defs->item(p));
      KLVString value;
      // A definition that fails the cast leaves an empty value but still takes its place, so later
      // columns don't shift.
      if (d) value = d->fieldNum.value != 0 ? rec->getField(d->fieldNum.value, 1, 0)
                                            : DataStringBy(d->dataStringFunctionId.value, rec);
      // "Call", "" and "Bob" give "Call, , Bob", while "Call" followed by two empty values gives
      // "Call, , ", which is trimmed to "Call". A leading empty value adds no separator.
      if (!t.empty()) t += ", ";
      t += value.std();
      columnTexts[p - 1] = value;
    }
    setText(TrimSeparators(t));
  }
  itemType = static_cast<int>(rec->recType());
  itemTypeText = KLVString(std::to_string(itemType));
}

// Folders are handled first whatever the list's kind, then view, link and day lists, and last any
// other record. Headings open nothing.
void KLVSelectListObject::open(IContainer* container) {
  if (recNum == 0 || !list) return;
  // The windows opened here may reload the list (this row goes) or close the
  // list's window: the row is kept until the open ends, and the list is
  // reached through its guard after each of them.
  IContainer::KeepObjects keep(*list);
  const IGuard<KLVItemSelectList> shown(list);
  KLVBrowseHandler* handler = (list->flags & SELECT_BRING_BACK_SAVED) ? new KLVRecContainerBrowseHandler(list) : nullptr;
  // Owns the handler until a launcher takes it. Each path that passes it on must call release
  // first; the paths that return early leave it to be deleted here.
  std::unique_ptr<KLVBrowseHandler> unused(handler);
  InUse mark(container, this);
  KLVModule* module = list->recDef ? list->recDef->module : nullptr;
  KLVRecView* parentView = list->view();
  const KLVSelectListLaunchers& launch = SelectListLaunchers();
  KLVItemDef* general = Def(GENERAL_ITEM_TYPE);

  if (itemType == static_cast<int>(FOLDER_ITEM_TYPE)) {
    // The folder window keeps its icon for as long as it is open, which may be
    // longer than the list: the icons of opened rows live until the program ends.
    static std::vector<std::unique_ptr<AFolderIcon>> opened;
    // The vector holds pointers, so its growth doesn't move the icons and an open folder window's
    // icon stays where it is.
    opened.push_back(std::make_unique<AFolderIcon>(text, "", 0, 0, 0));
    AFolderIcon& icon = *opened.back();
    icon.functionOptions = KLVFunctionOptions(viewItemFunction, FOLDER_ITEM_TYPE, 0, static_cast<int>(recNum), 0, 0, 0, 0);
    icon.showFolder(nullptr, list->listKind == SELECT_KIND_CONTENTS ? list->itemType : 0, nullptr);
    return;
  }
  if (list->listKind == SELECT_KIND_VIEWS) {
    std::unique_ptr<KLVItem> viewRec(Def(VIEW_ITEM_TYPE) ? Def(VIEW_ITEM_TYPE)->getItem(recNum, nullptr, 0, 0) : nullptr);
    auto* v = dynamic_cast<AItemViewItem*>(viewRec.get());
    if (!v) return;
    KLVRecDef* shownDef = KLVRecDef::getItemDef(static_cast<unsigned long>(v->recDefNum.value), 0);
    KLVFunctionOptions design(11, v->recDefNum.value, 0, 0, static_cast<int>(recNum), 0, 0, 0);
    KLVRecView* recView = shownDef ? KLVRecView::getItemView(recNum, shownDef) : nullptr;
    design.executeFunction(recView, list, nullptr);
    delete recView;
    if (shown) shown->setFocus();
    return;
  }
  if (list->listKind == SELECT_KIND_LINKS) {
    KLVItem* rec = general ? general->getItem(recNum, nullptr, 1, 0) : nullptr;
    if (!rec) return;
    auto* owner = list->recordArray ? dynamic_cast<KLVItem*>(list->recordArray->parentRec) : nullptr;
    auto* search = new KLVItemSearch(0, rec->recType(), "", nullptr, 0);
    // Restricts the search to the record numbers collected below, so browsing covers the records
    // linked to the owner.
    search->options |= SEARCH_USE_RECNUM_LIST;
    search->indexNum = 0;
    if (owner)
      for (int i = 1; i <= owner->linkList.numItems; ++i) {
        auto* link = dynamic_cast<KLVLinkSubItem*>(owner->linkList.item(i));
        // Deleted links stay in the array with a flag and must not reach the search.
        if (!link || (link->flags & RECFLAG_DELETED)) continue;
        int32_t number = link->linkedRecNum.value;
        search->recNumList.addItem(&number);
      }
    auto* links = owner ? new ALinkBrowseHandler(list, owner, search) : nullptr;
    KLVRec* record = rec;
    if (launch.browseRecord) {
      // This path passes links instead of the general handler. The release must come before the
      // delete, or unused would delete the handler a second time.
      unused.release();
      delete handler;
      launch.browseRecord(module, record, links, search, 0, parentView, 1);
    } else {
      delete links;
    }
    Release(record);
    // The search is deleted here on both paths, whereas links is deleted only when there is no
    // launcher to take it.
    delete search;
    if (shown) shown->setFocus();
    return;
  }
  if (list->listKind == SELECT_KIND_DAY_EVENTS) {
    KLVItem* rec = general ? general->getItem(recNum, nullptr, 0, 0) : nullptr;
    if (!rec) return;
    KLVRec* target = rec;
    const unsigned long eventType = KLVCalendarEvent::findRecType(0);
    if (eventType != 0 && rec->recType() == eventType) {
      auto* dateOf = static_cast<KLVDate*>(rec->fieldData(1));
      KLVDate date = dateOf ? *dateOf : KLVDate(static_cast<unsigned short>(KLVDate::emptyCode));
      auto* v = dynamic_cast<AGeneralItemView*>(parentView);
      // The reminder view, known by its name, opens with today's date; another view gives the date
      // in its date control. Without such a control the event record's own date stays.
      if (v && v->viewItem && KLVFunctionOptions::getRecName(v->viewItem, 0) == KLVString("Reminder View")) {
        date.initToSystemDate();
      } else if (auto* dateField = v ? dynamic_cast<KLVEntryField*>(v->findSpecialControl(calendarDateControlId)) : nullptr) {
        dateField->getValue(date);
      }
      // The linked item is fetched while the event record is still alive. From here on target is
      // the only record to release.
      target = GetEventLinkedItem(rec);
      delete rec;
      if (!target) return;
      for (int f = 1; f <= target->numFields(); ++f) {
        KLVFieldInfo* info = target->getFieldInfo(static_cast<unsigned long>(f));
        // Only the first date field gets the date, so the window opens on the chosen day. The
        // change is made to the loaded copy and not saved here.
        if (info && info->type == FIELD_TYPE_DATE) {
          *static_cast<KLVDate*>(target->fieldData(static_cast<unsigned long>(f))) = date;
          break;
        }
      }
    }
    // A nonzero result means the record can't be used now, and nothing is opened.
    if (target->use() != 0) {
      Release(target);
      return;
    }
    auto view = ItemWindowEntries().viewRecord;
    if (view) {
      unused.release();
      view(module, target, handler, nullptr, 0, nullptr, 1, 1);
    }
    Release(target);
    if (!shown) return;
    // Loaded afresh, since the window may have changed or deleted the record. The number read is
    // the event's, not that of the linked item that was shown.
    std::unique_ptr<KLVItem> again(general->getItem(recNum, nullptr, 0, 0));
    if (again) {
      shown->updateRecInContainer(again.get());
    } else if (KLVSelectListObject* row = shown->findRow(recNum)) {
      // Deleted meanwhile: its row goes (this one, or the one a reload made).
      shown->removeRow(row);
    }
    shown->setFocus();
    return;
  }
  // A row of type 0 skips this test, so a list whose subRecType is 0 doesn't refuse it.
  if (itemType != 0 && static_cast<unsigned long>(itemType) == list->subRecType) {
    KLVMsg::userMsg("This item is a subrecord.  You can not display a subrecord using this method.", KLVStyle::notice,
                    list);
    return;
  }
  if (launch.browseRecNum) {
    unused.release();
    // Passes the record's number, not a loaded record, so there is nothing to release afterwards.
    // The list's search goes along only if the list has the flag for it.
    launch.browseRecNum(module, recNum, handler, (list->flags & SELECT_BROWSE_WITH_SEARCH) ? list->getSearch() : nullptr,
                        0, parentView, 1);
  }
  if (shown) shown->setFocus();
}

KLVRecContainerBrowseHandler::KLVRecContainerBrowseHandler(KLVItemSelectList* list) : list(list) {}

int KLVRecContainerBrowseHandler::afterSave(KLVRec* record, int, int) {
  // The kind of save is ignored: updateRecInContainer decides from the record's deleted flag and
  // the list's kind whether a row changes, comes or goes.
  if (list && record) list->updateRecInContainer(record);
  return 0;
}
