// The items library: every record of the item database item.db (items, and the
// definitions stored as records) is a KLVItem with its list of links; item types
// are KLVItemDefs over the one shared table, user types loaded on demand from
// their definition records; user indexes are Index records installed beside
// item.db.
#pragma once
#include <cstdint>
#include <mutex>
#include <new>
#include <string>
#include <vector>
#include "klvmodule.h"
#include "klvvdb.h"

class KLVProgram;
class IFont;
class KLVItem;
class KLVItemDef;

// Whether unpacking an item reads its link list (1 at start). Each thread has
// its own: loading a definition sets it around its read while loaders on other
// threads unpack.
extern thread_local int32_t GlobalUnpackLinkList;

// System record types of the item database.
enum : unsigned long {
  GENERAL_ITEM_TYPE = 0,
  ITEMDEF_ITEM_TYPE = 1,
  VIEW_ITEM_TYPE = 3,
  FOLDER_ITEM_TYPE = 5,
  RESERVED_ITEM_TYPE = 7,
  REPORT_ITEM_TYPE = 9,
  SEARCH_ITEM_TYPE = 11,
  INDEX_ITEM_TYPE = 13,
  LINK_ITEM_TYPE = 15,
  USER_ITEM_TYPE = 21,
  MODULE_ITEM_TYPE = 23,
};
int IsSystemItemType(unsigned long type);

// ---- Start-up and system information ----

// Keeps the program and the module and makes the system information (the
// library's start-up, KLVItemsInit).
void KLVItemsSetProgram(KLVProgram* program, KLVModule* module);
KLVProgram* KLVItemsProgram();
KLVModule* KLVItemsModule();

// The default font of item windows and the factors between stored and screen
// coordinates (stored coordinates assume dialog units of 1.5 x 2 pixels).
class KLVSystemInfo {
public:
  static IFont* defaultFont();
  static void setDefaultFont(const char* faceName, const unsigned long pointSize);
  // 0.0 stands for 1.0.
  static void setScaleFactors(double horizontal, double vertical);
  static int isScalingEnabled();
  static void enableScaling(int enable);
  // To the screen (inverse 0) or back to the stored form (inverse 1), rounded.
  static unsigned long scaleValue(unsigned long value, int horizontal, int inverse);
  // The same for a signed coordinate: the magnitude is scaled, the sign kept.
  static int32_t scaleSigned(int32_t value, int horizontal, int inverse);
  static unsigned long convertDialogUnits(unsigned long value, int horizontal, int toPixels);
  static double horizontalScale();
  static double verticalScale();

  int32_t scalingEnabled = 1;
  double hScale = 1.0;
  double vScale = 1.0;
  double hDialogUnit = 1.5;
  double vDialogUnit = 2.0;
  IFont* defaultFontObject = nullptr;   // owned

  KLVSystemInfo();
  void computeFactors();
};

// Asks the item windows for the record they show (installed by the windows).
using KLVFindRecInWindowFunction = KLVRec* (*)(unsigned long recNum);
extern KLVFindRecInWindowFunction FindRecInOpenItemWindowFPtr;
// The record an open "View Item" or "Browse Items" window shows under that
// number, or null (always null until the windows install their lookup).
KLVRec* FindRecInOpenItemWindow(unsigned long recNum);

// ---- Items and sub-items ----

// Fields of a link sub-record.
enum : unsigned long {
  LINK_RECNUM_FIELD = 1,
  LINK_RELATIONSHIP_FIELD = 2,
};

class KLVLinkSubItem;

// The links of an item: an array of link sub-records (type 15), no default, at
// most 255. Changes reach the database, mirrors included, when the item is saved
// (klvlink.h).
class KLVLinkList : public KLVRecArray {
public:
  explicit KLVLinkList(KLVRec* parent) : KLVRecArray(parent, 0) {}

  // Appends a link; makeBackLink 1 has the owner's next save write the mirror.
  // 0, or 10012 (with a message) for a link to the item itself, a refused second
  // link to the same record, or a full list.
  int addLink(unsigned long linkedRecNum, int makeBackLink, KLVString relationship, int refuseDuplicate);
  // The first live link to that record, or null.
  KLVLinkSubItem* findLink(unsigned long linkedRecNum);
  // The next linked record of type recType (0: any) in the direction of cmd
  // (first, previous, next, last), going on from *link for previous and next;
  // *link becomes its link. Loaded, not in use, owned by the caller; null at the
  // end or when a linked record cannot be loaded (with a message; *link kept).
  KLVItem* getLinkedItem(ItemCmd cmd, KLVLinkSubItem** link, unsigned long recType);
  // The first linked record of that type (not 0), owned by the caller; records
  // that cannot be loaded are reported and skipped.
  KLVItem* findLinkedRecGivenRecType(unsigned long recType);
};

class KLVItem : public KLVVDbRec {
public:
  explicit KLVItem(KLVRecDef* definition = nullptr);
  ~KLVItem() override;
  // An item that goes is kept whole for the next item of its definition
  // that constructRec makes (a find makes and destroys one each time) when
  // it may be (keptWhole), else destroyed.
  static void operator delete(KLVItem* item, std::destroying_delete_t);
  // A construction that fails gives its memory back here.
  static void operator delete(void* memory) { ::operator delete(memory); }

  // Navigation through the item's definition; flag takes the result into use.
  // Next and previous replace this item (it is deleted).
  KLVRec* getItem(ItemCmd cmd, int flag) override;
  KLVRec* getItem(unsigned long recNum, int flag) override;
  int setItemDefAndInitItem(KLVRecDef* definition) override;
  KLVRec* newEmptyRec() override { return new KLVItem; }
  // The link list first (count byte, then the live links), then the fields.
  int pack(KLVPackBuffer& buffer, int option) override;
  int unpack(KLVPackBuffer& buffer, int option) override;
  // The record save, then, when it returned 0, the mirror links (SaveLinkBackLinks).
  int save() override;
  // The copy's links are all to be mirrored when it is saved.
  KLVRec* copyRec(int flag) override;
  // A new empty record of that type (0: this item's type), of its prototype's class.
  KLVRec* constructRec(unsigned long recType, unsigned int flags) override;
  // The text a user reads of a field (computed fields included).
  KLVString getField(int fieldNum, int display, unsigned int maxLen) override;
  KLVRec* makeRecordOfType(unsigned long type, unsigned int flags) override { return constructRec(type, flags); }
  // An item of exactly this class, of a body without links (the links of an
  // item that goes are not kept with it).
  KLVVDbRec* takeSealedRecord(unsigned long type, std::uint64_t seal, const unsigned char* body,
                              unsigned long length) override;
  // An item of exactly this class, bound to the current definition of that
  // type, is put back as a new item of the type for the read that follows
  // (resetToNewForRead: its stored texts are the read's to fill) and answers yes.
  bool reusableFor(unsigned long type) override;
  // The fields follow the link list: its count, then each link behind its length.
  bool storedFieldsEnd(const unsigned char* body, unsigned long length, int lastField, unsigned long& end) override;

  // linkList.addLink.
  int addLink(unsigned long linkedRecNum, int makeBackLink, KLVString relationship, int refuseDuplicate) {
    return linkList.addLink(linkedRecNum, makeBackLink, relationship, refuseDuplicate);
  }
  // Appends a link as if read from the body (no checks, no mirror to write);
  // null when the list is full.
  KLVRec* addLinkEntry(unsigned long recNum, const char* relationship);

  KLVLinkList linkList;

private:
  // Whether the item, of exactly this class and bound as constructRec binds
  // it, was kept whole (KLVRec::keepWhole, put back as new when taken again)
  // in place of being destroyed; its slot lock is let go of first, as its end
  // would.
  bool keptWhole();
  // What constructRec gives an item of def it made, of type, the list read at changes.
  void boundAsMade(KLVRecDef* def, unsigned long changes);
  // The definitions reusableFor last found current, and the list's change count then.
  const KLVItemDef* checkedDef_ = nullptr;
  const KLVSubRecDef* checkedLinkDef_ = nullptr;
  unsigned long listCheckedAt_ = 0;
};

class KLVSubItem : public KLVSubRec {
public:
  explicit KLVSubItem(KLVRecDef* definition = nullptr) : KLVSubRec(definition) {}
  KLVRec* getItem(ItemCmd cmd, int flag) override;
  KLVRec* getItem(unsigned long recNum, int flag) override;
  KLVRec* newEmptyRec() override { return new KLVSubItem; }
  KLVRec* constructRec(unsigned long, unsigned int) override;
  KLVString getField(int fieldNum, int display, unsigned int maxLen) override;
  // Of this class itself only, as for a sub-record.
  bool refillsAsNew() const override;
};

// ---- Item definitions ----

class KLVItemDef : public KLVRecDef {
public:
  KLVItemDef(KLVModule* module, unsigned long type, KLVString dbFileName, KLVItem* prototype, int numFields,
             unsigned long defaultView, KLVDb* db, KLVString iconFileName, KLVString typeName, int typeIndex);
  ~KLVItemDef() override;

  // Without a table: makes item.db (with the "Item Type" index when typeIndex is
  // set) and owns it; binds the prototype; opens the indexes unless skipIndexOpen.
  int finishInit(int skipIndexOpen) override;
  KLVItem* getItem(ItemCmd cmd, KLVItem* current, KLVSearch* search, int replace, int use);
  KLVItem* getItem(unsigned long recNum, KLVSearch* search, int use, int setPosition);
  // The type named so (case ignored), looked for in the list, then among the
  // definition records; 0 when none.
  static unsigned long getDefType(KLVString name);
  // Counts the saves of definition records: answers kept about the types (a
  // type found missing) hold while it and the definition list stand still.
  static unsigned long definitionSaves();
  static void noteDefinitionSaved();
  // Counts getDefType's walks of the definition records (what a kept answer saves).
  static unsigned long definitionWalks();

  KLVString dbFileName;
  KLVDb* db;
  int32_t sharedDb;
  int32_t typeIndex;
  KLVDbSearch* defaultSearch;   // owned

private:
  std::string typeIndexFileName_;
};

class KLVSubItemDef : public KLVSubRecDef {
public:
  KLVSubItemDef(KLVModule* module, unsigned long type, KLVSubRec* prototype, int numFields,
                unsigned long defaultView, KLVString iconFileName, KLVString typeName);
};

// ---- Searches read by the item index key functions ----

// A search over the records of one type (0: all), walking index indexNum (0:
// record-number order). Start and stop values are the values of the leading
// indexed fields at which a walk of a user index starts and stops; their data
// belongs to the caller.
class KLVItemTypeSearch : public KLVDbSearch {
public:
  KLVItemTypeSearch(int indexNumber, unsigned long type) : KLVDbSearch(indexNumber), recType(type) {}
  // RC_NO_MATCH for a record outside the search, RC_READ_FAILED when the
  // index entry the walk took does not fit the record (a damaged index).
  int compareToRec(KLVRec* rec, void* entry) override;
  int hasStopKey() override { return indexNum == 1 ? recType != 0 : !stopValues.empty(); }
  // Whether the entry of the walk's index (an item index) fits the record
  // read through it.
  bool entryFitsRecord(KLVRec* rec, void* entry) const;
  KLVItemTypeSearch* asItemTypeSearch() override { return this; }

  unsigned long recType;
  std::vector<KLVFieldInfo> startValues;
  std::vector<KLVFieldInfo> stopValues;
};

// ---- Item-definition records ----

class AItemDefItem : public KLVItem {
public:
  explicit AItemDefItem(KLVRecDef* definition = nullptr);
  KLVRec* newEmptyRec() override;
  // Names an unnamed record "Definition #n"; saving a user type's record drops
  // its loaded definition (records still bound to it keep it alive).
  int save() override;

  // The definition's own values (the flag is the options word).
  void setDefInfo(KLVString defName, int32_t view, KLVString iconFile, int32_t dataStringId, int32_t flag) {
    name = defName;
    defaultView.value = view;
    iconFileName = iconFile;
    dataStringFunctionId.value = dataStringId;
    options.value = flag;
  }
  // A field definition chosen by cmd (newItem adds one), set and saved into the
  // array; null when there is none or the array is full.
  KLVRec* setFieldDef(ItemCmd cmd, int32_t fieldType, int32_t fieldOptions, int32_t additionalInfo,
                      int32_t specialFieldId, KLVString fieldName);

  KLVString name;
  KLVInt defaultView{0, 32, 1, 0};
  KLVString iconFileName;
  KLVInt dataStringFunctionId{0, 32, 1, 0};
  KLVInt options{0, 32, 1, 0};
  KLVRecArray fieldDefs{this, 0};
};

class AFieldDefSubItem : public KLVSubItem {
public:
  explicit AFieldDefSubItem(KLVRecDef* definition = nullptr) : KLVSubItem(definition) {}
  KLVRec* newEmptyRec() override { return new AFieldDefSubItem; }

  KLVInt fieldType{0, 32, 1, 0};
  KLVString name;
  KLVInt options{0, 32, 1, 0};
  KLVInt additionalInfo{0, 32, 1, 0};
  KLVInt specialFieldId{0, 32, 1, 0};
  KLVInt markedForDeletion{0, 32, 1, 0};
};

// The records of type 7: no fields besides the record type.
class AReservedItem : public KLVItem {
public:
  explicit AReservedItem(KLVRecDef* definition = nullptr) : KLVItem(definition) {}
  KLVRec* newEmptyRec() override { return new AReservedItem; }
};

// The definition of the type (or sub-item type) whose definition record has
// number recNum; null (reported) when that is no definition record.
KLVRecDef* LoadItemDef(unsigned long recNum, int subItemDef);
// "<Field #n>" for an unnamed field definition.
KLVString FieldDefLabel(KLVRec* fieldDef);

// ---- Built-in system definitions ----

KLVItemDef* ConstructGeneralItemDef(KLVModule* module, unsigned long type, KLVDb* db, int flag);
KLVItemDef* ConstructMasterItemDef(KLVModule* module, unsigned long type, KLVDb* db, int flag);
KLVItemDef* ConstructReservedItemDef(KLVModule* module, unsigned long type, KLVDb* db);
// The same, built at the type's first use (see KLVRecDef::setItemDefMaker).
void DeferReservedItemDef(KLVModule* module, unsigned long type, KLVDb* db);
KLVSubItemDef* ConstructFieldDefSubItemDef(KLVModule* module, unsigned long type);

// ---- Item indexes ----

constexpr unsigned int ITEM_INDEX_ENTRY_LEN = 39;
constexpr unsigned int ITEM_TYPE_INDEX_ENTRY_LEN = 12;
constexpr unsigned int GENERAL_ITEM_INDEX_ENTRY_KEY_SIZE = 31;
constexpr unsigned int ITEM_INDEX_STRING_LIMIT = 23;   // 22 characters and the zero byte
constexpr unsigned int ITEM_INDEX_NAME_LIMIT = 8;

// One indexed field: its number and its type in the indexed record type.
struct AIndexedField {
  unsigned long fieldNum;
  unsigned long fieldType;
};
using AIndexedFieldList = std::vector<AIndexedField>;

// The descriptor of an installed item index, hung on its index slot.
class AIndexKeyBuilder : public KLVIndexObject {
public:
  explicit AIndexKeyBuilder(INDEX_TAG* tag) : flags(tag->flags), file(tag->file), tag(tag) {}
  int quickListUpdate(KLVRec* newRec, KLVRec* oldRec) override { return updateQuickList(newRec, oldRec); }
  // Between begin 1 and begin 0 the list is kept in memory and written once.
  int quickListBatch(int begin) override;
  // Rewrites the record's line of a quick list: 0, -11011 when neither record
  // is of the indexed type, or the failure of reading or writing the file (the
  // file is then left as it was read).
  virtual int updateQuickList(KLVRec* newRec, KLVRec* oldRec);
  // The quick list's whole text into text (line ends as LF): 0 or the load's
  // failure. Safe beside updateQuickList on another thread.
  int loadQuickListText(std::string& text);
  // The quick list of record type type among db's indexes, or null.
  static AIndexKeyBuilder* quickListOf(KLVDb* db, unsigned long type);

  unsigned int flags;
  KLVFile& file;
  KLVString name;
  std::string fileName;
  unsigned int entryLen = ITEM_INDEX_ENTRY_LEN;
  KLVIndexKeyFn keyCallback = nullptr;
  unsigned long indexedRecType = 0;
  unsigned long indexRecNum = 0;
  AIndexedFieldList fields;
  INDEX_TAG* tag;

private:
  std::mutex fileGuard_;   // the file object is shared by the threads that read the list
  bool batching_ = false;
  std::string batchText_;
};

class AIndexFieldSubItem : public KLVSubItem {
public:
  explicit AIndexFieldSubItem(KLVRecDef* definition = nullptr) : KLVSubItem(definition) {}
  KLVRec* newEmptyRec() override { return new AIndexFieldSubItem; }
  KLVInt fieldNum{0, 32, 1, 0};
};

class AIndexItem : public KLVItem {
public:
  explicit AIndexItem(KLVRecDef* definition = nullptr);
  KLVRec* newEmptyRec() override;
  // Installs the record as the next index slot of item.db (of table when given:
  // a second item database, its file beside that one's); then, unless
  // installOnly, rebuilds (rebuild set) or opens it. 0, or 10012 when the record
  // cannot be installed (reported).
  int openIndex(int installOnly, int rebuild, KLVDb* table = nullptr);

  KLVString name;
  KLVInt recType{0, 32, 1, 0};
  KLVInt isQuickList{0, 32, 1, 0};
  KLVRecArray fields{this, 0};
};

// 1 when the text can name an index file: 1 to 8 letters, digits or underscores.
int IsValidIndexName(const KLVString& name);

KLVItemDef* ConstructIndexItemDef(KLVModule* module, unsigned long number, KLVDb* db);
KLVSubItemDef* ConstructIndexFieldSubItemDef(KLVModule* module, unsigned long number);
int OpenItemIndexes(KLVDb* db);
int OpenNewItemIndexes(KLVDb* db);
// The first Index record of that name (case ignored), of type recType unless 0.
AIndexItem* FindIndexItemGivenName(KLVString name, unsigned long recType);
// Rebuilds slot slotNum (0-based): 0, 11006, 10015, 110011 or 120005.
int ReindexItemIndex(AIndexItem* indexItem, KLVDb* db, unsigned int slotNum);

int ItemIndexKeyCallback(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* entry,
                         INDEX_ENTRY_E* second, KLVDbSearch* search, int keyNum);
int ItemTypeIndexKeyCallback(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec,
                             INDEX_ENTRY_E* entry, INDEX_ENTRY_E* second, KLVDbSearch* search, int keyNum);
// ItemIndexKeyCallback's compare in place (INDEX_TAG::compareInPlace): the
// tag's key builder names the fields.
int ItemIndexCompare(const INDEX_TAG* tag, const unsigned char* a, const unsigned char* b);
// ItemTypeIndexKeyCallback's compare in place (INDEX_TAG::compareInPlace).
int ItemTypeIndexCompare(const INDEX_TAG* tag, const unsigned char* a, const unsigned char* b);
// Fills the key bytes (8 to 38) from the record, or from values when rec is null.
int BuildIndexKey(INDEX_ENTRY_E* entry, const AIndexedFieldList& fields, KLVRec* rec,
                  const std::vector<KLVFieldInfo>* values);
// -10000, -10001 or -10002 (the entry side greater).
int CompareIndexKey(const INDEX_ENTRY_E* entry, const INDEX_ENTRY_E* second, const AIndexedFieldList& fields,
                    const std::vector<KLVFieldInfo>* values);
int IsIndexEntryInRange(const INDEX_ENTRY_E* entry, const AIndexedFieldList& fields, KLVItemTypeSearch* search);
