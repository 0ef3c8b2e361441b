// The record functions of the built-in script API.
#include "imsgbox.h"
#include "klvrecfuncs.h"

#include <filesystem>
#include <memory>
#include "folder.h"
#include "impexp.h"
#include "item.h"
#include "klvrecmap.h"
#include "klvtransfer.h"
#include "klvdbsearch.h"
#include "klvitemsearch.h"
#include "klvprog.h"
#include "klvrexxglobals.h"
#include "klvstatuswindow.h"
#include "viewitem.h"

namespace {
KLVItemDef* ItemDef(unsigned long type) {
  return dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0));
}

// The definition a read of recType goes through: the input database for type 0
// (none while the one asked for could not be opened).
KLVItemDef* ReadDef(RexxGlobals* g, unsigned long recType) {
  KLVItemDef* def = RunItemDb(g, 0);
  if (!def && recType == GENERAL_ITEM_TYPE) return nullptr;
  if (!def || def->recType != recType) def = ItemDef(recType);
  return def;
}

bool SameFile(const KLVString& a, const KLVString& b) {
  std::error_code ec;
  return std::filesystem::equivalent(a.c_str(), b.c_str(), ec);
}

// A blank record standing for a deleted record of that number.
KLVRec* DeletedStandIn(KLVRec* blank, unsigned long recNum) {
  if (!blank) return nullptr;
  blank->recNum = recNum;
  blank->markDeleted();
  return blank;
}

KLVItemDef* TypeDef(unsigned long type) {
  return KLVRecDef::isItemDefSet(type) ? ItemDef(type) : ItemDef(GENERAL_ITEM_TYPE);
}
}  // namespace

bool IsSlotDeleted(KLVItemDef* def, unsigned long recNum) {
  auto* vdb = dynamic_cast<KLVVDb*>(def->db);
  unsigned char image[KLVVDB_SLOT_SIZE] = {};
  return vdb && vdb->readSlot(recNum, image) == RC_OK && (KLVSlot::status(image) & RECFLAG_DELETED);
}

KLVRec* LoadRexxRec(RexxGlobals* g, ItemCmd cmd, unsigned long recNum, unsigned long recType, int intoTemp) {
  KLVItemDef* def = ReadDef(g, recType);
  KLVRec* rec = nullptr;
  if (def && cmd != 0) {
    auto* current = dynamic_cast<KLVItem*>(intoTemp ? g->tempRec : g->curRec);
    // "Cur" and "Temp" may walk one search: a step goes on from its own record.
    // A step without a record to go on from is refused with "Illegal Cmd".
    KLVSearch* search = g->search ? g->search : def->defaultSearch;
    auto* indexed = dynamic_cast<KLVDbSearch*>(search);
    if (current && indexed && indexed->usesIndex()) indexed->setCurIndexEntryFromRec(current, 1);
    rec = def->getItem(cmd, current, search, 0, 0);
    // A second database's records are made through their own types' definitions.
    if (rec && def == g->inputItemDef && rec->recNum) {
      const unsigned long n = rec->recNum;
      delete rec;
      rec = LoadRecFromDb(def, n);
    }
  } else if (def) {
    rec = def == g->inputItemDef && recNum ? LoadRecFromDb(def, recNum) : def->getItem(recNum, nullptr, 0, 0);
    if (!rec && recNum <= def->numRecs()) {
      // Only a slot marked deleted gets a blank: a damaged record must not be
      // written over by a later save of a blank under its number.
      if (IsSlotDeleted(def, recNum)) {
        rec = DeletedStandIn(def->getItem(0UL, nullptr, 0, 0), recNum);
      } else {
        KLVMsg::userMsg(KLVString("Record #") + IString(recNum) + " can not be read.", KLVStyle::notice, nullptr);
      }
    }
  }
  return rec;
}

unsigned long GetRec(RexxGlobals* g, KLVStatusWindow* status, const char* command, unsigned long recType,
                     int intoTemp) {
  if (!RXCHECK(g != NULL)) return 0;
  KLVString text(command ? command : "");
  ItemCmd cmd = static_cast<ItemCmd>(0);
  static const struct { const char* name; ItemCmd cmd; } commands[] = {
      {"First", firstItem}, {"Prev", prevItem}, {"Next", nextItem}, {"Last", lastItem}, {"New", newItem}};
  for (const auto& c : commands)
    if (SameNoCase(text, c.name)) cmd = c.cmd;

  unsigned long recNum = 0;
  if (cmd == 0) {
    if (!text.isDigits())
      KLVMsg::userMsg(KLVString("The argument to GetRec ('") + text + "') is not a valid command or record number.",
                      KLVStyle::failure, nullptr);
    long value = DecimalValue(text);
    recNum = value > 0 ? static_cast<unsigned long>(value) : 0;
    if (recNum && status) status->setText(KLVString("Please wait while processing...   Rec# ") + IString(recNum));
  }

  KLVRec* rec = LoadRexxRec(g, cmd, recNum, recType, intoTemp);
  if (!rec) {
    g->UpdateRexxRecSlots(nullptr, "Cur");
    return 0;
  }
  g->UpdateRexxRecSlots(rec, intoTemp ? "Temp" : "Cur");
  return rec->recNum;
}

unsigned long GetRecByNum(RexxGlobals* g, unsigned long recNum, unsigned long recType, int intoTemp) {
  return GetRec(g, g ? g->status : nullptr, IString(recNum).c_str(), recType, intoTemp);
}

KLVItemDef* RunItemDb(RexxGlobals* g, int output) {
  if (g && (output ? g->outputDbRefused : g->inputDbRefused)) return nullptr;
  KLVItemDef* second = g ? (output ? g->outputItemDef : g->inputItemDef) : nullptr;
  return second ? second : ItemDef(GENERAL_ITEM_TYPE);
}

int SaveIntoOutputDb(RexxGlobals* g, KLVRec* rec) {
  auto* dbRec = dynamic_cast<KLVDbRec*>(rec);
  KLVItemDef* target = RunItemDb(g, 1);
  if (!target) {
    // Never into the item database in place of the one the script named.
    if (g && !g->refusedSaveShown++)
      KLVMsg::userMsg("The record was not saved: the output database named by SetOutputDb is not open.",
                      KLVStyle::failure, nullptr);
    return RC_FAILED;
  }
  if (!dbRec) return rec ? rec->save() : RC_FAILED;
  // A record read from an input database goes to the output one all the same.
  // The save writes into the record's own table, and reaches the stored copy
  // and the linked records there: the shared definition is never pointed at it.
  KLVDb* oldDb = dbRec->db;
  dbRec->db = target->db;
  int rc = rec->save();
  dbRec->db = oldDb;
  return rc;
}

namespace {
// A record a script saved as a new one, or one it could not save, counts in
// the run's status window: the window says how far the job is.
void CountSave(RexxGlobals* g, bool isNew, bool saved) {
  if (g->status && (isNew || !saved)) g->status->recordDone(saved);
}
}  // namespace

bool SaveRecDigits(const KLVString& text, unsigned long& number) {
  if (!text.isDigits()) return false;
  number = text.asUnsigned();
  return true;
}

unsigned long SaveRec(RexxGlobals* g, const KLVString& recNumText, const SaveRecReading& reading) {
  if (reading.refused) *reading.refused = false;
  if (!RXCHECK(g != NULL)) return 0;
  KLVRec* Rec = g->curRec;
  if (!RXCHECK(Rec != NULL)) return 0;
  unsigned long number = Rec->recNum;
  if (!recNumText.isEmpty()) {
    if (SameNoCase(recNumText, "PrevRecNum")) {
      if (!RXCHECK(g->prevRec != NULL)) return 0;
      number = g->prevRec->recNum;
    } else if (!reading.number(recNumText, number)) {
      KLVMsg::userMsg(KLVString("The 1st argument to SaveRec ('") + recNumText + "') must be " +
                          reading.prevRecNum + " or a valid number.",
                      KLVStyle::failure, nullptr);
      if (reading.refused) *reading.refused = true;
      return 0;
    }
  }
  Rec->recNum = number;
  const bool saved = SaveIntoOutputDb(g, Rec) == RC_OK;
  CountSave(g, number == 0, saved);
  return saved ? Rec->recNum : 0;
}

unsigned long SaveRecToOutputDb(RexxGlobals* g, unsigned long recNum, const char* slot) {
  if (!RXCHECK(g != NULL)) return 0;
  KLVRec* Rec = g->GetRexxRec(slot ? slot : "Cur");
  if (!RXCHECK(Rec != NULL)) return 0;
  Rec->recNum = recNum;
  if (Rec->isSubRec()) return Rec->save() == RC_OK ? Rec->recNum : 0;
  const bool saved = SaveIntoOutputDb(g, Rec) == RC_OK;
  CountSave(g, recNum == 0, saved);
  return saved ? Rec->recNum : 0;
}

int SetField(RexxGlobals* g, unsigned long fieldNum, KLVString value, KLVString kind, KLVString slot) {
  if (!RXCHECK(g != NULL)) return RC_FAILED;
  KLVRec* Rec = g->GetRexxRec(slot);
  if (!RXCHECK(Rec != NULL)) return RC_FAILED;
  if (!RXCHECK(fieldNum >= 1 && fieldNum <= static_cast<unsigned long>(Rec->numFields()))) return RC_FAILED;
  const int type = Rec->fieldInfo[fieldNum].type;
  static const struct { const char* kind; int type; } kinds[] = {
      {"Date", FIELD_TYPE_DATE}, {"Time", FIELD_TYPE_TIME}, {"Money", FIELD_TYPE_MONEY},
      {"Number", FIELD_TYPE_NUMBER}, {"Duration", FIELD_TYPE_DURATION}};
  if (SameNoCase(kind, "Int")) {
    if (!RXCHECK(type == FIELD_TYPE_INT || type == FIELD_TYPE_RECNUM || type == FIELD_TYPE_SUBRECNUM))
      return RC_FAILED;
    KLVInt number(DecimalValue(value), 32, 1, 0);
    return Rec->setField(fieldNum, number) == RC_OK ? RC_OK : RC_FAILED;
  }
  int wanted = FIELD_TYPE_STRING;
  for (const auto& k : kinds)
    if (SameNoCase(kind, k.kind)) wanted = k.type;
  if (!RXCHECK(type == wanted)) return RC_FAILED;
  return Rec->setFieldFromString(fieldNum, value) == RC_OK ? RC_OK : RC_FAILED;
}

KLVRec* LoadRexxSubRec(KLVRecArray* array, unsigned long subRecNum) {
  KLVRec* sub = array->getItem(subRecNum, nullptr);
  if (!sub && subRecNum != 0 && subRecNum <= static_cast<unsigned long>(array->numItems))
    sub = DeletedStandIn(array->getItem(newItem, nullptr), subRecNum);
  return sub;
}

unsigned long GetSubRec(RexxGlobals* g, unsigned long arrayFieldNum, unsigned long subRecNum, KLVString mainSlot) {
  if (!RXCHECK(g != NULL)) return 0;
  KLVRec* MainRec = g->GetRexxRec(mainSlot.isEmpty() ? KLVString("Cur") : mainSlot);
  if (!RXCHECK(MainRec != NULL)) return 0;
  if (!RXCHECK(arrayFieldNum >= 1 && arrayFieldNum <= static_cast<unsigned long>(MainRec->numFields()) &&
               MainRec->fieldInfo[arrayFieldNum].type == FIELD_TYPE_ARRAY))
    return 0;
  auto* array = static_cast<KLVRecArray*>(MainRec->fieldData(arrayFieldNum));
  KLVRec* sub = LoadRexxSubRec(array, subRecNum);
  g->UpdateRexxRecSlots(sub, "SubRec");
  return sub ? sub->recNum : 0;
}

unsigned long NumRecs(RexxGlobals* g, KLVString which) {
  for (int output : {0, 1}) {
    if (!g || !SameNoCase(which, output ? "Out" : "In")) continue;
    // A database that could not be opened has no records, not the item database's.
    if (output ? g->outputDbRefused : g->inputDbRefused) return 0;
    if (KLVItemDef* second = output ? g->outputItemDef : g->inputItemDef) return second->numRecs();
  }
  // Every system type lives in the item database: any of them gives its count.
  unsigned long type = SameNoCase(which, "View")   ? VIEW_ITEM_TYPE
                       : SameNoCase(which, "Type") ? ITEMDEF_ITEM_TYPE
                                                   : FOLDER_ITEM_TYPE;
  KLVItemDef* def = TypeDef(type);
  return def ? def->numRecs() : 0;
}

int SetAutoLinkAndScaling(KLVString onOff) {
  const bool off = SameNoCase(onOff, "OFF");
  AItemViewItem::disableAutoLink = off ? 1 : 0;
  KLVSystemInfo::enableScaling(off ? 0 : 1);
  return RC_OK;
}

unsigned long FindRecNumGivenName(RexxGlobals* g, unsigned long RecType, KLVString name, int useOutputDb) {
  if (!RXCHECK((RecType == ITEMDEF_ITEM_TYPE) || (RecType == VIEW_ITEM_TYPE) || (RecType == REPORT_ITEM_TYPE)))
    return 0;
  KLVItemDef* def = g ? (useOutputDb ? g->outputItemDef : g->inputItemDef) : nullptr;
  if (g && (useOutputDb ? g->outputDbRefused : g->inputDbRefused)) return 0;
  if (!def) def = ItemDef(RecType);
  if (!def) return 0;
  KLVItemSearch search(0, RecType, "", nullptr, 0);
  unsigned long found = 0;
  for (KLVRec* Rec = def->getItem(firstItem, nullptr, &search, 1, 0); Rec;
       Rec = def->getItem(nextItem, static_cast<KLVItem*>(Rec), &search, 1, 0)) {
    if (!RXCHECK(Rec->recType() == RecType)) {
      delete Rec;
      return 0;
    }
    if (IText::compareNoCase(Rec->getField(2, 0, 0).std(), name.std()) == 0) {
      found = Rec->recNum;
      delete Rec;
      break;
    }
  }
  return found;
}

unsigned long FindOrAddRecGivenField(RexxGlobals* g, KLVString text, unsigned long itemType,
                                     unsigned long fieldNum) {
  if (text.isEmpty() || !RXCHECK(g != NULL)) return 0;
  KLVItemDef* typeDef = ItemDef(itemType);
  if (!typeDef || !RunItemDb(g, 1)) return 0;
  KLVItemSearch search(0, itemType, "", nullptr, 0);
  search.addFieldMatch(itemType, fieldNum, SEARCH_EQUAL, text, 0);
  search.setBestIndex(g->outputItemDef ? g->outputItemDef->db : nullptr);
  KLVItemDef* readDef = g->outputItemDef ? g->outputItemDef : typeDef;
  unsigned long recNum = 0;
  if (KLVItem* rec = readDef->getItem(firstItem, nullptr, &search, 0, 0)) {
    recNum = rec->recNum;
    delete rec;
    return recNum;
  }
  KLVItem* rec = typeDef->getItem(newItem, nullptr, nullptr, 0, 0);
  if (!rec) return 0;
  if (rec->setField(fieldNum, text) == RC_OK && SaveIntoOutputDb(g, rec) == RC_OK) recNum = rec->recNum;
  delete rec;
  return recNum;
}

int AddLink(RexxGlobals* g, unsigned long recNum, int thisRecOnly) {
  if (!RXCHECK(g != NULL)) return RC_FAILED;
  auto* Rec = dynamic_cast<KLVItem*>(g->curRec);
  if (!RXCHECK(Rec != NULL)) return RC_FAILED;
  // The link list reports a refused link itself.
  return Rec->addLink(recNum, thisRecOnly ? 0 : 1, "", 0);
}

int MarkRecDeleted(RexxGlobals* g) {
  KLVRec* Rec = g ? g->curRec : nullptr;
  if (!RXCHECK(Rec != NULL)) return RC_FAILED;
  Rec->markDeleted();
  return RC_OK;
}

namespace {
// The user-defined indexes a second item database holds (its Index records),
// installed into its table with their files beside its own, then opened.
void OpenSecondItemDbIndexes(KLVItemDef* def) {
  auto* table = dynamic_cast<KLVVDb*>(def->db);
  if (!table) return;
  for (unsigned long n = 1, last = def->numRecs(); n <= last; ++n) {
    unsigned long type = 0;
    if (table->getTypeWithoutLoading(n, type) != RC_OK || type != INDEX_ITEM_TYPE) continue;
    std::unique_ptr<KLVItem> rec(LoadRecFromDb(def, n));
    auto* index = dynamic_cast<AIndexItem*>(rec.get());
    if (index && !(index->flags & RECFLAG_DELETED)) index->openIndex(1, 0, table);
  }
  IndexControl(0, INDEXCMD_OPEN, table, def->prototypeRec, 0);
}
}  // namespace

int OpenSecondItemDb(RexxGlobals* g, int output, KLVString name, int openIndexes, const char* function) {
  if (!RXCHECK(g != NULL)) return RC_FAILED;
  KLVItemDef*& member = output ? g->outputItemDef : g->inputItemDef;
  KLVItemDef* other = output ? g->inputItemDef : g->outputItemDef;
  int& refused = output ? g->outputDbRefused : g->inputDbRefused;
  if (member != other) DeleteFolderItemDef(member);
  member = nullptr;
  refused = 0;
  // Only the file name's own part decides whether it has an extension.
  if (!name.isEmpty() && AddDefaultFileExtension(name, ".db") != RC_OK) name = name + ".db";
  if (name.isEmpty()) return RC_OK;
  const KLVString prefix = KLVString("Error in ") + function + ".  ";
  // Relative names are the data directory's, the current directory.
  KLVItemDef* general = ItemDef(GENERAL_ITEM_TYPE);
  if (general && general->db && SameFile(name, general->db->fileName)) {
    if (!output) return RC_OK;   // reading the item database needs no second one
    refused = 1;
    g->refusedSaveShown = 0;
    KLVMsg::userMsg(prefix + "'" + name + "' is the program's own item database; the output must be another file.",
                    KLVStyle::failure, nullptr);
    return RC_FAILED;
  }
  // The database open on the other side serves this one too: a second table
  // over the same files would not see the other's records.
  if (other && other->db && SameFile(name, other->db->fileName)) {
      member = other;
    return RC_OK;
  }
  const bool exists = KLVFileName(name).doesFileExist() != 0;
  // A new output database starts as the shipped required database, as an export does.
  const bool usable = exists ? IsItemDatabaseSound(name)
                             : output && (CopyRequiredDatabase(name) || !KLVFileName("system/required.db").doesFileExist());
  KLVItemDef* def =
      usable ? ConstructFolderItemDef(g->module, GENERAL_ITEM_TYPE, nullptr, "folder.ico", name) : nullptr;
  if (!def || !def->db || !def->db->file.isOpen) {
    DeleteFolderItemDef(def);
    refused = 1;
    g->refusedSaveShown = 0;
    KLVMsg::userMsg(prefix + "The item database '" + name + "' can not be opened.", KLVStyle::failure, nullptr);
    return RC_FAILED;
  }
  if (openIndexes) OpenSecondItemDbIndexes(def);
  member = def;
  return RC_OK;
}

int SetInputDb(RexxGlobals* g, KLVString dbFileName, int openIndexes) {
  return OpenSecondItemDb(g, 0, dbFileName, openIndexes, "SetInputDb");
}

int SetOutputDb(RexxGlobals* g, KLVString dbFileName, int openIndexes) {
  return OpenSecondItemDb(g, 1, dbFileName, openIndexes, "SetOutputDb");
}

unsigned long GetTypeGivenName(KLVString name) { return KLVItemDef::getDefType(name); }

KLVString DisplayMessage(RexxGlobals* g, KLVString text, KLVString kind) {
  IWindow* owner = g ? g->ownerWindow : nullptr;
  if (kind == "CHOICE") {
    int button = KLVMsg::userMsg(IString(text), KLVStyle::questionCancel, owner);
    return button == IMessageBox::yes ? "YES" : button == IMessageBox::no ? "NO" : "CANCEL";
  }
  KLVMsg::userMsg(IString(text), KLVStyle::notice, owner);
  return "OK";
}
