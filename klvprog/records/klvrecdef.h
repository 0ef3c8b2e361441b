// KLVRecDef: the definition of a record type (its fields, prototype record, names,
// views and data string) and the process-wide definition list indexed by record
// type, which asks a loader hook for the types it does not hold.
// KLVSubRecDef: the definition of the sub-records held in array fields.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>
#include "klvfieldinfo.h"
#include "klvrecview.h"
#include "klvstring.h"

class KLVRec;
class KLVSubRec;
class KLVRecArray;
class KLVSearch;
class KLVModule;
class KLVIntArray;
enum ItemCmd : int;

// One entry of a definition's field table. Entry 0 is the header: member holds
// the prototype record's address and idc the number of fields.
struct KLVFieldDescriptor {
  void* member;                  // the field's member in the prototype record, or null
  int type;
  int idc;                       // index of the field object for a field without a member
  int stored;
  unsigned int options;
  unsigned long value;           // integers: default; arrays: sub-record definition number
  unsigned long specialFieldId;
};

// The fields of a definition sorted by what a reset to new and a read do to
// them, gathered as the fields are declared: a walk resets and reads one
// record object row after row, and would otherwise ask each descriptor the
// same questions for every row. It covers a definition only when every field
// has a field object of its own of a type that a new record gives a value.
struct KLVFieldPlan {
  struct Int {
    int idc;
    int numBits;
    int isSigned;
    int32_t first;   // the default
    bool stored;
  };
  struct Field {
    int fieldNum;
    int idc;
    int type;
  };
  int declared = 0;      // fields that went into the plan
  bool covered = true;   // false: a member, or a type without a field object
  // Every field a stored text: a read sets or clears each one, so that a
  // record filled again from the next body needs no reset before the read.
  bool readSetsAll = true;
  std::vector<int> texts;            // field object indexes
  std::vector<int> unstoredTexts;    // those of texts a read does not fill
  std::vector<Int> ints;
  std::vector<Field> arrays;
  std::vector<Field> others;         // dates, times, money, numbers, durations
  std::vector<Field> storedFields;   // in field order: what a read fills

  void add(int fieldNum, const KLVFieldDescriptor& d);
  // Room for a definition of that many fields, most of them stored texts: a
  // definition loaded at the open adds them one by one.
  void reserve(int fields);
};

// Makes the one-line text of a record: (result, record, field numbers or null, short form).
using KLVDataStringFunction = void (*)(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);
// Loads a definition that the list does not hold: (record type, wanted as a sub-record definition).
using KLVLoadItemDefFunction = KLVRecDef* (*)(unsigned long recType, int subRecDef);
// Builds a definition the list holds a place for but has not built yet.
using KLVItemDefMaker = std::function<KLVRecDef*()>;

class KLVRecDef {
public:
  unsigned long recType;
  // Users of the definition: records bound to it (the prototype included) and
  // arrays whose sub-records it describes. A definition replaced in the list
  // lives on until its last user goes.
  std::atomic<int> liveCount{0};
  KLVFieldDescriptor* fieldInfo = nullptr;
  KLVFieldInfoArray fieldList;
  int numRamFields = 0;
  KLVRec* prototypeRec;
  KLVString typeName;
  KLVString iconFileName;
  unsigned long defaultView;
  KLVModule* viewModule = nullptr;
  int viewId = 0;
  int viewFlag = 0;
  KLVViewFactory viewFactory = nullptr;
  KLVDataStringFunction dataStringFunction = nullptr;
  KLVModule* module;

  KLVRecDef(KLVModule* module, unsigned long recType, KLVRec* prototype, int numFields, unsigned long defaultView,
            KLVString iconFileName, KLVString typeName);
  KLVRecDef(const KLVRecDef&) = delete;
  KLVRecDef& operator=(const KLVRecDef&) = delete;

  virtual int finishInit(int);
  virtual ~KLVRecDef();

  int initFieldInfo(int numFields, KLVRec* prototype);
  // Declares the fields in order 1, 2, 3 ..., each once.
  int setField(int fieldNum, void* member, int type, int stored, unsigned int options, unsigned long value,
               unsigned long specialFieldId, KLVString name, int markedForDeletion);
  int numFields() const { return fieldInfo ? fieldInfo[0].idc : 0; }
  // The plan of the fields when it covers every one of them, else null.
  const KLVFieldPlan* fieldPlan() const {
    return fieldPlan_.covered && fieldPlan_.declared == numFields() ? &fieldPlan_ : nullptr;
  }
  // The view records of this type are shown in: view id of module of, made by factory.
  void setView(KLVViewFactory factory, KLVModule* of, int id);
  // The value object of field fieldNum (1 to numFields()) in rec, a record of this type.
  void* fieldObject(KLVRec* rec, int fieldNum);
  unsigned long numRecs();
  int getMaxPackedDataSize(KLVRec*) { return 5000; }

  // Deletes, depth first, the sub-record definitions of the array fields that
  // the list does not keep.
  int deleteAnySubRecDefs();
  // Deletes the definition unless the list holds it under its number: 1 deleted, 0 kept.
  int conditionallyDelete();

  // Field names (0 or 10006) and field numbers by name (0 or 10004).
  int getFieldName(unsigned int fieldNum, KLVString& name, int removeBlanks, int withMarks);
  int getFieldNumGivenName(KLVString name, unsigned int& fieldNum, int withComputed);
  int getFieldNumGivenName(KLVString name, unsigned int& fieldNum, unsigned int& subFieldNum, unsigned long& index,
                           int withComputed);

  // The definition list.
  static std::atomic<unsigned long> numItemDefs;
  static KLVLoadItemDefFunction loadItemDefFPtr;
  static int initItemDefList(unsigned long count, KLVRecDef* definition);
  // Stores the definition (or null) under recType; a different one held there is
  // deleted, or, while records still use it, as soon as the last of them goes.
  static int setItemDefList(unsigned long recType, KLVRecDef* definition);
  // Holds the place of recType for a definition named typeName that make builds
  // at the type's first getItemDef (once, whichever thread asks first), not now.
  // The type counts as set and is found by its name meanwhile; a definition
  // stored under recType takes the maker's place.
  static int setItemDefMaker(unsigned long recType, KLVString typeName, KLVItemDefMaker make);
  static KLVRecDef* getItemDef(unsigned long recType, int subRecDef);
  // The definition held under recType when it has been built, else null: builds
  // nothing, loads nothing (for a teardown of what was built).
  static KLVRecDef* builtItemDef(unsigned long recType);
  // Whether the list held def under its type while its count of changes stood
  // at changes (listChanges, read first): builds and loads nothing.
  static bool listHeld(const KLVRecDef* def, unsigned long changes);
  // Counts the changes of the list's entries. A definition found under a type
  // is still the one found there while the count stays the same; read it
  // before the look-up it stands for.
  static unsigned long listChanges() { return listChanges_.load(std::memory_order_acquire); }
  static int isItemDefSet(unsigned long recType);
  static unsigned long getDefTypeIfSet(KLVString typeName);
  static int finishDefList();

  // A user takes the definition, and lets it go again.
  static void retain(KLVRecDef* def) { ++def->liveCount; }
  static void release(KLVRecDef* def);

private:
  static std::atomic<unsigned long> listChanges_;
  KLVFieldPlan fieldPlan_;
  bool retired_ = false;   // replaced in the list while records still used it
};

class KLVSubRecDef : public KLVRecDef {
public:
  int keptInDefList = 0;   // held by the list: not deleted with the definitions that use it

  KLVSubRecDef(KLVModule* module, unsigned long recType, KLVSubRec* prototype, int numFields,
               unsigned long defaultView, KLVString iconFileName, KLVString typeName);
  ~KLVSubRecDef() override = default;

  // The sub-record at position recNum of the array.
  KLVSubRec* getItem(unsigned long recNum, KLVRecArray* array, KLVSearch* search);
  // The sub-record chosen by an item command (current is needed for previous and next).
  KLVSubRec* getItem(ItemCmd cmd, KLVRecArray* array, KLVSubRec* current, KLVSearch* search);
};

// The sub-record definition of an array: used like a pointer; the definition
// counts the array among its users while it is held.
class KLVSubRecDefRef {
public:
  KLVSubRecDefRef() = default;
  ~KLVSubRecDefRef() { reset(nullptr); }
  KLVSubRecDefRef(const KLVSubRecDefRef&) = delete;
  KLVSubRecDefRef& operator=(const KLVSubRecDefRef&) = delete;
  KLVSubRecDefRef& operator=(KLVSubRecDef* def) {
    reset(def);
    return *this;
  }
  operator KLVSubRecDef*() const { return def_; }
  KLVSubRecDef* operator->() const { return def_; }
  KLVSubRecDef* get() const { return def_; }

private:
  void reset(KLVSubRecDef* def) {
    if (def == def_) return;
    if (def) KLVRecDef::retain(def);
    KLVSubRecDef* old = def_;
    def_ = def;
    if (old) KLVRecDef::release(old);
  }
  KLVSubRecDef* def_ = nullptr;
};
