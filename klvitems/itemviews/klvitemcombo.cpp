// The item combo box and its background loader.
//
// The loader thread only reads: it walks the items under its own lock-file
// slot and hands each line to the window's thread, which changes the list
// under listLock. It never holds a lock while it waits for that thread, so the
// window's thread may take listLock at any time for at most one line.
#include "klvitemcombo.h"

#include <string>
#include <vector>
#include "iapp.h"
#include "item.h"
#include "klvitemsearch.h"
#include "klvprog.h"
#include "klvsubitemlist.h"

// Fills a combo box with the lines of one item type and lets values be set while lines are still
// arriving. loadItemList tries the quick list first, then either starts the loader thread or walks
// the items at once. During a background load, setGeneralValue and the loader share listPrepared,
// listedRecNum, valueSet and pendingText: whichever comes first empties the list, and a value set
// early keeps its selection. loadDone ends that phase, after which values go straight to setValue.
// Text typed into a box with a button becomes a new item in takeTypedText.
KLVBrowseItemsFunction BrowseItemsFPtr = nullptr;
std::function<void(unsigned long)> KLVItemComboBox::loaderStepHook;

namespace {
// Stands for "no record listed yet" in listedRecNum. 0 cannot serve, because setGeneralValue
// stores 0 there for an empty value.
constexpr uint32_t kNoRecNum = 0xFFFFFFFFu;
constexpr size_t kQuickListHeader = 10;   // "QuickList" and a line feed
constexpr size_t kRecNumWidth = 10;

KLVItemDef* ItemDefOf(unsigned long type) { return dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

bool IsIntType(int fieldType) {
  return fieldType == FIELD_TYPE_INT || fieldType == FIELD_TYPE_RECNUM || fieldType == FIELD_TYPE_SUBRECNUM;
}

struct Line {
  unsigned long recNum;
  std::string text;
};
}  // namespace

KLVItemComboBoxButton::KLVItemComboBoxButton(unsigned long id, IWindow* parent, IWindow* owner,
                                             const IRectangle& rect, KLVItemComboBox* comboBox)
    : KLVPushButton(id, parent, owner, rect, IPushButton::defaultStyle()), comboBox(comboBox) {
  handleEventsFor(this);
}

void KLVItemComboBoxButton::destroy() {
  if (!comboBox) return;
  {
    std::lock_guard<std::mutex> guard(comboBox->buttonLock);
    comboBox->addNewButton = nullptr;
  }
  comboBox = nullptr;
}

KLVItemComboBox::KLVItemComboBox(KLVModule* module, unsigned long id, unsigned long buttonId, unsigned long itemType,
                                 IWindow* parent, IWindow* owner, const IRectangle& rect,
                                 const IComboBox::Style& style, unsigned long labelId, unsigned int comboType,
                                 int notifyFlag, int limit, int selectHandling)
    : KLVComboBox(id, parent, owner, rect, style, labelId, comboType, notifyFlag, limit, 1, selectHandling),
      itemType(static_cast<uint32_t>(itemType)),
      module(module) {
  if (buttonId != 0) {
    IRectangle buttonRect(IPoint(rect.right() - KLVScaledH(65), rect.top()), ISize(KLVScaledH(65), KLVScaledV(20)));
    addNewButton = new KLVItemComboBoxButton(buttonId, parent, owner, buttonRect, this);
    addNewButton->setText("Add New");
    // The button is a second window of this field, not a field of the view:
    // Tab goes on to the view's next field, and a typed text needs no button.
    addNewButton->disableTabStop();
    freeText = 1;
    IFocusHandler::handleEventsFor(this);
  }
  ICommandHandler::handleEventsFor(parent);
  KLVDestroyHandler::handleEventsFor(this);
}

KLVItemComboBox::~KLVItemComboBox() {
  // Comes before buttonLock is taken: the loader's steps need that lock, and the box they captured
  // must not go away under them.
  stopLoader();
  std::lock_guard<std::mutex> guard(buttonLock);
  if (addNewButton) {
    // Makes the button's destroy() return early, should the deletion reach it; otherwise it would
    // lock buttonLock a second time on this thread.
    addNewButton->comboBox = nullptr;
    delete addNewButton;
    addNewButton = nullptr;
  }
}

void KLVItemComboBox::destroy() { stopLoader(); }

void KLVItemComboBox::stopLoader() {
  if (loadInBackground) loader.waitFor(1);
}

KLVString KLVItemComboBox::anyItemLine() const {
  KLVRecDef* def = KLVRecDef::getItemDef(itemType, 0);
  return KLVString("<Any ") + (def ? def->typeName : KLVString()) + ">";
}

void KLVItemComboBox::prepareList(int withAny) {
  removeAll();
  // Handle 0 makes this line read as record number 0, the same value getGeneralValue gives for no
  // selection.
  if (withAny) addAsLastWithHandle(anyItemLine().c_str(), 0);
}

void KLVItemComboBox::selectLine(unsigned long index) {
  if (index < count()) select(index);
}

int KLVItemComboBox::loadItemList(int withAny, int first) {
  // Item type 0 names no item type: its list holds no records, where the
  // general definition would read every record of the database.
  if (itemType == 0) {
    prepareList(withAny);
    loadDone = 1;
    return 0;
  }
  KLVItemDef* def = ItemDefOf(itemType);
  // On failure loadQuickList leaves the lines alone but has already set loadDone to 1, so the
  // background branch must clear it after this call.
  if (loadQuickList(withAny, first) == 0) return 0;
  if (loadInBackground) {
    // The earlier load has to end before its flags are reset for the next one. listLock stays free
    // meanwhile, because the steps of that load take it.
    loader.waitFor(1);
    {
      std::lock_guard<std::mutex> guard(listLock);
      loadDone = 0;
      listPrepared = 0;
      pendingText = "";
      listedRecNum = kNoRecNum;
      valueSet = 0;
      withAnyEntry = withAny;
      selectFirst = first;
    }
    loader.start([this] { backgroundLoadItemList(); });
    return 0;
  }
  disableUpdate();
  prepareList(withAny);
  if (def) {
    KLVItemSearch search(0, itemType, "", nullptr, 0);
    for (KLVItem* item = def->getItem(firstItem, nullptr, &search, 1, 0); item;
         item = def->getItem(nextItem, item, &search, 1, 0))
      addAscendingWithHandle(item->dataString(nullptr, 1).c_str(), item->recNum);
  }
  enableUpdate();
  refresh();
  if (first && count() > 0) selectLine(0);
  return 0;
}

// Returns before it touches the list when there is no quick list or it cannot be read, so the
// caller can fill it another way. The text is a header followed by lines, each a ten-character
// record number and the item's text.
int KLVItemComboBox::loadQuickList(int withAny, int first) {
  loadDone = 1;
  KLVItemDef* def = ItemDefOf(itemType);
  AIndexKeyBuilder* list = AIndexKeyBuilder::quickListOf(def ? def->db : nullptr, itemType);
  if (!list) return RC_NOT_FOUND;
  std::string text;
  int rc = list->loadQuickListText(text);
  if (rc > 0) return rc;
  disableUpdate();
  prepareList(withAny);
  size_t at = kQuickListHeader;
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    at = end + 1;
    // An empty line ends the list; whatever follows it is not read.
    if (line.empty()) break;
    unsigned long recNum = std::strtoul(line.c_str(), nullptr, 10);
    // A line of 15 characters gives its last 5 as the item text; one of 10 or fewer is still
    // listed, with an empty text.
    std::string itemText = line.size() > kRecNumWidth ? line.substr(kRecNumWidth) : std::string();
    addAscendingWithHandle(itemText.c_str(), recNum);
  }
  enableUpdate();
  refresh();
  if (first && count() > 0) selectLine(0);
  return 0;
}

void KLVItemComboBox::backgroundLoadItemList() {
  initLockThreadVariables(&loader);
  const int withAny = withAnyEntry, first = selectFirst;
  auto onWindowThread = [this](const std::function<void()>& fn) {
    // fn and the batch behind it are captured by reference, which holds only because this call
    // returns after the step has run.
    IApplication::runOnMainThread([this, &fn] {
      // Tested on the window's thread, right before the step: once a stop is requested, later
      // steps leave the window alone.
      if (!loader.stopRequested) fn();
    });
  };
  onWindowThread([this] {
    std::lock_guard<std::mutex> guard(buttonLock);
    if (addNewButton) {
      addNewButton->disable();
      addNewButton->setText("Loading...");
    }
  });
  onWindowThread([this, withAny] {
    std::lock_guard<std::mutex> guard(listLock);
    // A value set before this step has already emptied the list and may have put its own line in;
    // emptying it again would lose that line.
    if (!listPrepared) {
      prepareList(withAny);
      listPrepared = 1;
    }
  });

  // Lines go over in small batches: one wait for the window's thread per batch.
  std::vector<Line> batch;
  auto handOver = [&] {
    if (batch.empty()) return;
    onWindowThread([this, &batch] {
      for (const Line& l : batch) {
        std::lock_guard<std::mutex> guard(listLock);
        // setGeneralValue or takeTypedText has already listed this record, so adding it again
        // would give it two lines.
        if (l.recNum == listedRecNum) continue;
        unsigned long i = addAscendingWithHandle(l.text.c_str(), l.recNum);
        // A value set as text before its line arrived is matched here: with "smith" pending, an
        // incoming "Smith" is selected. listedRecNum still at kNoRecNum shows that no record
        // number was settled yet.
        if (valueSet && listedRecNum == kNoRecNum && IText::compareNoCase(l.text, pendingText.std()) == 0)
          selectLine(i);
      }
    });
    batch.clear();
  };
  if (KLVItemDef* def = ItemDefOf(itemType)) {
    KLVItemSearch search(0, itemType, "", nullptr, 0);
    for (KLVItem* item = def->getItem(firstItem, nullptr, &search, 1, 0); item;
         item = def->getItem(nextItem, item, &search, 1, 0)) {
      if (loader.stopRequested) {
        // The item has not been passed on to the next getItem call, so the early exit deletes it
        // here.
        delete item;
        break;
      }
      batch.push_back(Line{item->recNum, item->dataString(nullptr, 1).std()});
      if (loaderStepHook) {
        loaderStepHook(item->recNum);
        handOver();
      } else if (batch.size() >= 64) {
        // Without the hook, 130 items go over as two batches of 64 here and the last 2 after the
        // loop.
        handOver();
      }
    }
  }
  handOver();
  if (first && !loader.stopRequested)
    onWindowThread([this] {
      std::lock_guard<std::mutex> guard(listLock);
      if (!valueSet && count() > 0) selectLine(0);
    });
  onWindowThread([this] {
    std::lock_guard<std::mutex> guard(buttonLock);
    if (addNewButton) {
      addNewButton->enable();
      addNewButton->setText("Add New");
    }
  });
  // loadDone comes last, when the lines are in: until then setGeneralValue keeps to the path under
  // listLock.
  const bool stopped = loader.stopRequested != 0;
  // A load that was asked to stop leaves loadDone to the load that replaces it.
  if (!stopped) loadDone = 1;
}

int KLVItemComboBox::setGeneralValue(void* value, int fieldType) {
  if (!loadInBackground || loadDone) {
    if (IsIntType(fieldType)) return setValue(*static_cast<KLVInt*>(value));
    if (fieldType == FIELD_TYPE_STRING) return setValue(*static_cast<KLVString*>(value));
    return 0;
  }
  if (kind != KLVLIST_KIND_COMBO_HANDLE) {
    KLVMsg::userMsg("An item combo box without handles cannot load in the background (type == COMBOBOX_WITH_HANDLES).",
                    KLVStyle::failure, nullptr);
    return 0;
  }
  std::lock_guard<std::mutex> guard(listLock);
  if (!listPrepared) {
    prepareList(withAnyEntry);
    listPrepared = 1;
  }
  if (IsIntType(fieldType)) {
    // A KLVInt holds the record number signed: -2 stands for 4294967294, and the handles are
    // compared in that unsigned form.
    auto recNum = static_cast<uint32_t>(static_cast<KLVInt*>(value)->value);
    if (recNum == 0 && emptyAllowed) {
      setValue(0UL);
    } else {
      unsigned long i = notFound;
      for (unsigned long n = 0; n < count() && i == notFound; ++n)
        if (itemHandle(n) == recNum) i = n;
      if (i == notFound) {
        KLVItemDef* def = ItemDefOf(itemType);
        KLVItem* item = def ? def->getItem(static_cast<unsigned long>(recNum), nullptr, 0, 1) : nullptr;
        // A missing record or one of another type leaves the selection and valueSet as they were.
        if (!item || item->recType() != itemType) {
          delete item;
          return 0;
        }
        i = addAscendingWithHandle(item->dataString(nullptr, 1).c_str(), recNum);
        delete item;
      }
      selectLine(i);
    }
    // Tells the loader to skip this record when its walk gets there.
    listedRecNum = recNum;
    valueSet = 1;
  } else if (fieldType == FIELD_TYPE_STRING) {
    KLVString& text = *static_cast<KLVString*>(value);
    if (text.isEmpty()) {
      deselectAll();
      return 0;
    }
    unsigned long i = locateText(IString(text), true);
    if (i != notFound) {
      listedRecNum = static_cast<uint32_t>(itemHandle(i));
      selectLine(i);
    } else {
      // The text has no line yet. A list-only box cannot show it and selects nothing; in both
      // cases pendingText keeps it for the loader to compare with incoming lines.
      if (listOnly) deselectAll();
      else IComboBox::setText(IString(text));
      pendingText = text;
    }
    valueSet = 1;
  }
  return 0;
}

bool KLVItemComboBox::lostFocus(IControlEvent&) {
  takeTypedText();
  return false;
}

int KLVItemComboBox::takeTypedText() {
  if (!addNewButton || itemType == 0) return 0;
  KLVString typed;
  getValue(typed);
  if (typed.isEmpty()) return 0;
  auto names = [&](unsigned long n) { return IText::compareNoCase(itemText(n).std(), typed.std()) == 0; };
  unsigned long i = selection();
  // The selected line is kept when it matches, so among several lines with the same text the
  // user's choice stands; otherwise the first match is taken.
  for (unsigned long n = 0; n < count() && (i == notFound || !names(i)); ++n)
    if (names(n)) i = n;
  if (i != notFound && names(i)) {
    if (selection() != i) selectLine(i);
    // Typed "smith" takes on the spelling of the line, "Smith".
    if (itemText(i).std() != typed.std()) IComboBox::setText(itemText(i));
    return 0;
  }
  KLVItemDef* def = ItemDefOf(itemType);
  KLVItem* item = def ? def->getItem(newItem, nullptr, nullptr, 0, 0) : nullptr;
  if (!item) return RC_FAILED;
  int rc = item->setFieldFromString(1, typed);
  if (rc == RC_OK) rc = item->save();
  if (rc == RC_OK && item->recNum != 0) {
    // A background load may still be running; listedRecNum then makes it skip the item just saved,
    // and valueSet keeps it from selecting the first line.
    std::lock_guard<std::mutex> guard(listLock);
    updateRecInList(item, item->dataString(nullptr, 1), 1);
    listedRecNum = static_cast<uint32_t>(item->recNum);
    valueSet = 1;
  }
  delete item;
  return rc;
}

int KLVItemComboBox::getGeneralValue(void* value, int fieldType) {
  if (IsIntType(fieldType)) {
    // A record saved with the focus still here takes the typed text too.
    takeTypedText();
    unsigned long i = selection();
    static_cast<KLVInt*>(value)->value = i == notFound ? 0 : static_cast<int32_t>(itemHandle(i));
  } else if (fieldType == FIELD_TYPE_STRING) {
    getValue(*static_cast<KLVString*>(value));
  }
  return 0;
}

int KLVItemComboBox::hasGeneralValueChanged(void* value, int fieldType) {
  // Leaves typed text alone, unlike getGeneralValue, so that asking about a change creates no
  // item.
  if (IsIntType(fieldType)) {
    unsigned long i = selection();
    auto shown = static_cast<int32_t>(i == notFound ? 0 : itemHandle(i));
    return shown != static_cast<KLVInt*>(value)->value ? 1 : 0;
  }
  if (fieldType == FIELD_TYPE_STRING) {
    KLVString shown;
    getValue(shown);
    return shown != *static_cast<KLVString*>(value) ? 1 : 0;
  }
  return 0;
}

int KLVItemComboBox::command(ICommandEvent& event) {
  KLVItemComboBoxButton* button = addNewButton;
  if (!button || event.commandId() != button->id()) return 0;
  KLVItemDef* def = ItemDefOf(itemType);
  auto* handler = new KLVItemComboBoxBrowseHandler(this);
  if (BrowseItemsFPtr && def) {
    KLVItemSearch search(0, itemType, "", nullptr, 0);
    BrowseItemsFPtr(module, def, nullptr, newItem, handler, &search, 0, KLVViewOfWindow(this), 1);
  } else {
    delete handler;
  }
  // Read again and not taken from button: the window was modal, and destroy() may have cleared the
  // pointer meanwhile.
  if (addNewButton) addNewButton->setFocus();
  return 1;
}

int KLVItemComboBoxBrowseHandler::afterSave(KLVRec* record, int, int) {
  auto* combo = static_cast<KLVItemComboBox*>(window);
  if (record && record->recNum != 0) combo->updateRecInList(record, record->dataString(nullptr, 1), 1);
  return 0;
}
