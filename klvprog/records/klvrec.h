// KLVRec: one record in memory and the base of every record of the system: its
// number, stored flag byte, in-memory flags, bound definition and field values,
// and the virtual operations through which the database engine acts on any
// record (the record windows reach it through its presenter, klvrecpresenter.h).
// Also the chief header of the record layer.
#pragma once
#include <cstdint>
#include <typeinfo>
#include "klvfieldinfo.h"
#include "klvrecdef.h"
#include "klvrecview.h"
#include "klvtypes.h"

class KLVSearch;
class KLVRecArray;

// Commands of the record windows and lists; the engine turns them into its
// navigation commands.
enum ItemCmd : int {
  firstItem = 1,
  prevItem = 2,
  nextItem = 3,
  lastItem = 4,
  newItem = 5,
  firstOrNewItem = 6,
  lastOrNewItem = 7,
};

// Values of the stored flag byte.
enum : unsigned char {
  RECFLAG_DELETED = 0x01,
  RECFLAG_INACTIVE = 0x04,
};

// Values of the in-memory flag word ramFlags (never stored).
enum : unsigned short {
  RECFLAG_CHANGED = 0x01,
  RECFLAG_DISCARD = 0x02,        // a new sub-record carrying it is not handed out
  RECFLAG_SUBREC = 0x04,
  RECFLAG_READONLY = 0x08,
  RECFLAG_INUSE = 0x10,
  RECFLAG_DEFAULT_ON_SAVE = 0x20,
};

// Pseudo field numbers that address a record's own flags.
enum : unsigned long {
  RECFLAGS_FIELDNUM = 0x7FFFFFFF,   // the stored flag byte
  RAMFLAGS_FIELDNUM = 0x7FFFFFFE,   // ramFlags
  RECNUM_FIELDNUM = 0x7FFFFFFD,     // the record number (search conditions only)
};

class KLVVBase {
public:
  virtual ~KLVVBase() = default;
};

// Called by the save road of the engine around the save of the record that owns it.
class KLVSaveHook {
public:
  KLVSaveHook* next = nullptr;
  virtual ~KLVSaveHook() = default;
  // -10006 refuses the save.
  virtual int beforeSave(KLVRec* rec, int) = 0;
  // previous: the record as it was stored before, or null.
  virtual int afterSave(KLVRec* rec, KLVRec* previous, int) = 0;
};

// A control bound to a field, for record classes without a definition that show
// themselves in a record window.
struct KLVRecControlEntry {
  void* control;
  int controlType;
  int windowId;
  unsigned long fieldNum;
  unsigned long extra1;
  unsigned long extra2;
};
struct KLVRecControlTable {
  int numEntries = 0;
  KLVRecControlEntry* entries = nullptr;
};

class KLVRec : public KLVVBase {
public:
  KLVSaveHook* saveHooks = nullptr;     // owned
  unsigned short ramFlags = 0;
  unsigned char flags = 0;              // the stored flag byte
  unsigned long recNum = 0;             // 0 until first saved; a sub-record's position
  KLVRecDef* recDef = nullptr;
  void** ramFieldData = nullptr;        // field objects of the fields without a member
  KLVFieldDescriptor* fieldInfo = nullptr;
  KLVRecControlTable* controlTable = nullptr;

  KLVRec();
  KLVRec(const KLVRec&) = delete;
  KLVRec& operator=(const KLVRec&) = delete;
  ~KLVRec() override;

  int isItem() const { return recDef != nullptr; }
  int isSubRec() const { return (ramFlags & RECFLAG_SUBREC) != 0; }
  int numFields() const { return fieldInfo ? fieldInfo[0].idc : 0; }
  unsigned long recType() const { return recDef ? recDef->recType : 0; }
  // The value object of field fieldNum, 1 to numFields().
  void* fieldData(unsigned long fieldNum);

  virtual KLVRec* getItem(ItemCmd cmd, int flag);
  virtual KLVRec* getItem(unsigned long recNum, int flag);
  virtual int setItemDefAndInitItem(KLVRecDef* definition);
  virtual KLVRec* newEmptyRec() = 0;
  // Command 71 (new) gives the stored fields their initial values.
  virtual int init(int cmd);
  // The stored form, with the flag byte first when withFlagByte is 1. unpack gives
  // 110012 when the bytes end inside a field (the buffer reports it).
  virtual int pack(KLVPackBuffer& buffer, int withFlagByte);
  virtual int unpack(KLVPackBuffer& buffer, int withFlagByte);
  // Where field fieldNum lies in bytes that KLVRec::pack wrote without the flag
  // byte, for a test of the stored bytes before they are decoded: at and size
  // (a text without its zero byte). false when the bytes do not tell: they end
  // before the field or inside it, or a field before it has no width known
  // without decoding (arrays, pack objects).
  bool storedField(const unsigned char* bytes, unsigned long length, int fieldNum, unsigned long& at,
                   unsigned long& size);
  // Whether two bodies as pack wrote them without the flag byte hold the same
  // bytes for every field up to prefix and for the named ones (ascending, each
  // once), walked side by side by the definition's plan, the texts between
  // compared fields stepped over in runs: 1 the same, 0 not or not told by the
  // bytes, -1 the record has no plan to walk by.
  int sameStoredFields(const unsigned char* a, unsigned long aLength, const unsigned char* b, unsigned long bLength,
                       int prefix, const int* named, int count);
  // How many bytes pack writes for a stored field of type with value object
  // data: a fixed count, storedText (a text and its zero byte) or storedUnknown
  // (only decoding tells: arrays, pack objects).
  static constexpr long storedText = -1, storedUnknown = -2;
  static long storedWidth(int type, void* data);
  virtual KLVRec* newRec(int cmd, unsigned long recNum, KLVRec* curRec, unsigned int options, KLVSearch* search,
                         unsigned long extra) = 0;
  virtual int load(unsigned long recNum) = 0;
  virtual int save() = 0;
  virtual unsigned long numRecs() = 0;
  virtual int isInUse() { return (ramFlags & RECFLAG_INUSE) != 0; }
  virtual int use() {
    ramFlags |= RECFLAG_INUSE;
    return 0;
  }
  virtual int unuse() {
    ramFlags &= static_cast<unsigned short>(~RECFLAG_INUSE);
    return 0;
  }
  virtual int markDeleted() {
    flags |= RECFLAG_DELETED;
    return 0;
  }
  // Both give the save's result.
  virtual int deleteAndSave();
  virtual int undeleteAndSave();
  // A new record of the same kind with the same values, or null.
  virtual KLVRec* copyRec(int flag);
  // Whether an array may fill this sub-record again for the next record it
  // reads, in place of making a new one: resetToNew and the array then put
  // back everything of the object (init's values too: a class saying yes keeps
  // KLVRec::init, and KLVSubRec::unpack, which the array then reads it by).
  // Only sub-record classes answer yes, each for itself alone,
  // so that a class derived with state of its own is never reused unasked.
  virtual bool refillsAsNew() const { return false; }
  // Copies the field values of SourceRec into this record, pairing fields in
  // order; the skip lists hold field numbers separated by blanks.
  virtual int copyRecData(KLVRec* SourceRec, KLVString sourceSkip, KLVString destSkip);
  virtual KLVRec* constructRec(unsigned long extra, unsigned int options) = 0;
  // Field FieldNum as text; maxLen 0 is no limit. Empty for a field number that
  // names no field with a text form.
  virtual KLVString getField(int FieldNum, int, unsigned int maxLen);

  int createRamFieldData();
  int deleteRamFieldData();
  // Gives the field objects, arrays and the sub-records they may fill again
  // included, to the thread for the next record bound to the same definition
  // (createRamFieldData takes them), when the definition's plan binds them and
  // the list still holds the definition as it did at listedAt (a count of
  // KLVRecDef::listChanges read before the look-up that found it); the record
  // has none afterwards. false, with nothing changed, when they are not kept.
  bool keepFieldObjects(unsigned long listedAt);
  // Keeps this record for the next record of its definition that the thread
  // makes (takeKept) in place of destroying it, when the definition's plan
  // binds its field objects and the list still holds the definition as it
  // did at listedAt. The caller is a class that puts back its own state
  // before and, once it takes the record again, what a record made new of it
  // starts with. false when it is not kept: the caller destroys it.
  bool keepWhole(unsigned long listedAt);
  // The last record that keepWhole kept of def and of exactly the class cls,
  // put back as new (resetToNew; forRead: resetToNewForRead, for a record
  // decoded into at once), or null.
  static KLVRec* takeKept(const KLVRecDef* def, const std::type_info& cls, bool forRead = false);
  // Seals the field objects as they stand now (a read's values): the seal
  // holds while nothing can have changed them, and goes with the first call
  // that hands one out or sets one (fieldData and everything through it, a
  // reset, a read, a binding). Its value, unique in the process, never 0.
  std::uint64_t sealFields();
  bool sealedAs(std::uint64_t seal) const { return seal_ != 0 && seal_ == seal; }
  // The last record that keepWhole kept of def and of exactly the class cls
  // whose seal is still seal: its field objects as they were sealed, its
  // marks and number as a new record's; the seal has gone. null when there
  // is none.
  static KLVRec* takeKeptSealed(const KLVRecDef* def, const std::type_info& cls, std::uint64_t seal);
  // Puts the record back, in place, as a new record of its definition starts:
  // each field object at its first value, each array empty (its sub-records
  // set aside for the next read), no marks, no number (a walk that reads the
  // next record into this object). false, with nothing changed, when a field
  // is a member of a derived class (whose first value only that class knows)
  // or the record is not bound as its definition binds it. A derived class
  // with state of its own resets that too.
  bool resetToNew();
  // resetToNew for a read into the record that follows at once (a walk's next
  // row into the same object): the stored texts keep what they held, and the
  // stored arrays their sub-records, for the read fills or clears each text in
  // its room and each sub-record in its slot, also when it fails.
  bool resetToNewForRead();

  // Field access by number. The setters give 10006 when the number names no field
  // of the setter's kind.
  KLVFieldInfo* getFieldInfo(unsigned long FieldNum);
  int setField(unsigned long FieldNum, KLVInt& value);
  int setField(unsigned long FieldNum, KLVString& text);
  int setFieldFromString(unsigned long FieldNum, KLVString& text);
  KLVString& getSpecialField(unsigned long id);
  KLVInt& getSpecialFieldAsInt(unsigned long id);
  unsigned long findSpecialFieldNum(unsigned long id);
  KLVString titleString(int useFirstField);
  KLVString dataString(KLVIntArray* fields, int shortForm);
  KLVRecArray* findRecArray(unsigned long subRecDefNum);
  KLVRec* findDefaultSubRec(unsigned long subRecDefNum);

private:
  friend class KLVRecArray;
  friend class KLVRecDef;
  // Bound as its definition binds it, without save hooks: resetToNew may put it back.
  bool resettable() const {
    return recDef && fieldInfo == recDef->fieldInfo && !saveHooks && (recDef->numRamFields <= 0 || ramFieldData);
  }
  // The two ways of resetToNew: by the definition's plan, and asking each
  // field's descriptor (false, with nothing changed, when a field has no
  // object of its own). With thenInit, what KLVRec::init(NAV_NEW) then does
  // in the same pass (for a record whose class keeps KLVRec's init); with
  // leaveStored, the texts and arrays a read fills keep what they held for
  // the read that follows at once (unpackPlanned(buffer, plan, true)).
  void resetByPlan(const KLVFieldPlan& plan, bool thenInit, bool leaveStored);
  bool resetFieldByField(bool thenInit);
  // The marks, number and controls of a record put back as new; in line, as
  // every row a walk reads puts back its record and each sub-record.
  void resetMarks() {
    flags = 0;
    ramFlags = 0;
    recNum = 0;
    controlTable = nullptr;
    // Put back only when getFieldInfo filled it since: a reset for every row is the usual case.
    if (scratchFilled_) clearScratch();
  }
  void clearScratch();
  // A field neither integer nor text put back as new.
  void resetOther(const KLVFieldDescriptor& d, void*& object, bool thenInit);
  void releaseDefinition();
  // The array of field d, for sub-records of def (the definition d names, or null).
  KLVRecArray* newRecArray(const KLVFieldDescriptor& d, KLVRecDef* def, unsigned long listChanges);
  KLVRecArray* newRecArray(const KLVFieldDescriptor& d);
  // Empties the array of field d for a record reset to new: kept when it is
  // still bound as newRecArray would bind it, else made anew. leave: the
  // array kept holds its sub-records for the read that follows, which fills
  // them in their slots or sets them aside (KLVRecArray::unpack).
  void resetRecArray(const KLVFieldDescriptor& d, void*& object, bool leave);
protected:
  // The stored fields of unpack after its flag byte.
  int unpackFields(KLVPackBuffer& buffer);
  // Its way by the definition's plan. left: the reset before left the
  // stored texts and arrays as they were (resetByPlan above); each text the
  // read does not fill is cleared and each array it does not reach emptied,
  // so that the record ends as a reset followed by unpack leaves it, a failed
  // read included.
  int unpackPlanned(KLVPackBuffer& buffer, const KLVFieldPlan& plan, bool left);
  // The texts among the plan's stored fields from position from on cleared,
  // the arrays among them emptied as a reset empties them.
  void dropLeft(const KLVFieldPlan& plan, size_t from);
  // A read that ends before the fields: the stored texts and arrays
  // resetToNewForRead left are put back as its reset would have.
  void dropLeftForRead();

private:
  KLVFieldInfo scratchFieldInfo_;
  bool scratchFilled_ = false;   // getFieldInfo filled scratchFieldInfo_ since the last reset
  bool leftForRead_ = false;   // resetToNewForRead left the stored texts and arrays for the read that follows
  std::uint64_t seal_ = 0;     // sealFields' value while it holds; 0: none
};

#include "klvsubrec.h"
