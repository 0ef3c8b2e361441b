/*
 * Builds contact records of either kind and binds them to one shared contact table. Constructing
 * the first contact opens the table and its six indexes; later ones only pick up the shared
 * pointers. Each concrete class builds its own field table once, and unpack walks that table to
 * read a body, while status and kind come from the slot. The release function frees what all
 * contacts share, so no contact may be used after it.
 */
#include "contdb.h"
#include <cstring>
#include "code.h"
#include "klvpack.h"
#include "klvtextsvc.h"

KLVVDb* AContact::table = nullptr;
int AContact::liveCount = 0;
FwClassState AIndividualContact::classState;
FwClassState ABusinessContact::classState;

namespace {
// Every save is accepted: contacts are only read.
class AcceptingSaveHook : public KLVSaveHook {
public:
  int beforeSave(KLVRec*, int) override { return 0; }
  int afterSave(KLVRec*, KLVRec*, int) override { return 0; }
};

struct IndexDescription {
  const char* file;
  const char* name;
  unsigned int entryLen;
  unsigned int flags;
  KLVIndexKeyFn keyFn;
};
// A row's place here is the index's place in the table's indexTags. Each length must hold the
// offset in front plus the key its routine writes: the id entry is 4 + 12 + 4 = 20 bytes, the name
// entry 4 + 81 + 5 + 2 spare + 4 = 96.
const IndexDescription indexDescriptions[FW_CONTACT_INDEXES] = {
    {"contI.dbi", "Contact Id", 20, 0, ContactIdKeyControl},
    {"contN.dbi", "Contact Name", 96, 0, ContactNameKeyControl},
    {"contC.dbi", "Contact Code", 96, INDEX_FLAG_MULTIKEY, ContactCodeKeyControl},
    {"contA.dbi", "Contact Action", 16, INDEX_FLAG_MULTIKEY, ContactActionKeyControl},
    {"contS.dbi", "Contact Soundex", 16, 0, ContactSoundexKeyControl},
    {"contM.dbi", "Contact Match", 96, INDEX_FLAG_MULTIKEY, ContactMatchKeyControl},
};
// Static because the index tags keep pointers into these strings for as long as the table is open.
std::string indexPaths[FW_CONTACT_INDEXES];
}  // namespace

AContact::AContact() { saveHooks = new AcceptingSaveHook; }

AContact::~AContact() { --liveCount; }

// Called by the constructors of the concrete classes, not by AContact's, because the field table
// it copies from state must exist by then. It also counts the object, which ~AContact takes back.
void AContact::attach(FwClassState& state) {
  flags = 0;
  bool created = false;
  if (!table) {
    table = new KLVVDb(FwFilePath("contact.db").c_str(), KLVFile::openSharedCreate);
    table->recSize = KLVVDB_OLD_SLOT_SIZE;
    table->uses8BitTypes = 1;
    table->numIndexes = FW_CONTACT_INDEXES;
    for (unsigned int i = 0; i < FW_CONTACT_INDEXES; ++i) {
      const IndexDescription& s = indexDescriptions[i];
      indexPaths[i] = FwFilePath(s.file);
      INDEX_TAG& tag = table->indexTags[i];
      tag.flags = s.flags;
      tag.fileName = indexPaths[i].c_str();
      tag.name = s.name;
      tag.entryLen = s.entryLen;
      tag.keyFn = s.keyFn;
    }
    created = true;
  }
  fieldInfo = state.fieldTable;
  controlTable = state.displayTable;
  db = table;
  ++liveCount;
  // The indexes are opened last, since the call is handed this object, which needs its db and
  // field table bound first.
  if (created) IndexControl(0, INDEXCMD_OPEN, db, this, 0);
}

int AContact::unpack(KLVPackBuffer& buffer, int) {
  flags = KLVSlot::status(slotImage);
  // The kind is not part of the body, which is why the field tables mark recordType as not stored.
  recordType.value = static_cast<int32_t>(KLVSlot::type(slotImage));
  return FwUnpackFields(this, buffer);
}

KLVRec* AContact::newEmptyRec() { return NewFwContactRec(static_cast<unsigned long>(kind.value)); }
KLVRec* AContact::constructRec(unsigned long k, unsigned int) { return NewFwContactRec(k); }
KLVRec* AContact::makeRecordOfType(unsigned long k, unsigned int) { return NewFwContactRec(k); }

KLVString AContact::firstNamePrefix() const {
  if (!isIndividual()) return "";
  // The cast holds because only AIndividualContact answers isIndividual with 1.
  const KLVString& first = static_cast<const AIndividualContact*>(this)->firstName;
  return KLVString(first.c_str(), std::min<size_t>(first.length(), 4));
}

AIndividualContact::AIndividualContact() {
  // The first object serves as the reference for the field addresses, and later ones share the
  // table. The rows follow the order of the stored body, so moving one would make unpack read
  // every later field from the wrong bytes.
  if (!classState.fieldTable)
    classState.fieldTable = FwMakeFieldTable(
        this, {{&recordType, FIELD_TYPE_INT, 0},       {&id, FIELD_TYPE_STRING, 1},
               {&title, FIELD_TYPE_STRING, 1},         {&firstName, FIELD_TYPE_STRING, 1},
               {&middleName, FIELD_TYPE_STRING, 1},    {&lastName, FIELD_TYPE_STRING, 1},
               {&suffix, FIELD_TYPE_STRING, 1},        {&informalName, FIELD_TYPE_STRING, 1},
               {&addresses, FIELD_TYPE_ARRAY, 1},      {&phones, FIELD_TYPE_ARRAY, 1},
               {&codes, FIELD_TYPE_ARRAY, 1},          {&files, FIELD_TYPE_ARRAY, 1},
               {&actions, FIELD_TYPE_ARRAY, 1},        {&businessName, FIELD_TYPE_STRING, 1},
               {&department, FIELD_TYPE_STRING, 1},    {&jobTitle, FIELD_TYPE_STRING, 1},
               {&businessDescription, FIELD_TYPE_STRING, 1}});
  attach(classState);
}

AIndividualContact::~AIndividualContact() = default;

int AIndividualContact::getName(KLVString& out, char order) {
  out = "";
  if (order == 'F' && businessName.length()) out = businessName;
  char formatted[256];
  FormatName(0, formatted, nullptr, 255, title.c_str(), firstName.c_str(), middleName.c_str(), lastName.c_str(),
             suffix.c_str());
  std::string text = out.c_str();
  // A slash goes only between two parts that are both there. With business "Bakery" and formatted
  // name "N", order 'F' gives "Bakery/N", 'L' gives "N/Bakery" and any other order "N".
  if (!text.empty() && formatted[0]) text += "/";
  text += formatted;
  if (order == 'L' && businessName.length()) {
    if (!text.empty()) text += "/";
    text += businessName.c_str();
  }
  out = text.c_str();
  return RC_OK;
}

ABusinessContact::ABusinessContact() {
  if (!classState.fieldTable)
    classState.fieldTable =
        FwMakeFieldTable(this, {{&recordType, FIELD_TYPE_INT, 0},   {&id, FIELD_TYPE_STRING, 1},
                                {&businessName, FIELD_TYPE_STRING, 1}, {&businessDescription, FIELD_TYPE_STRING, 1},
                                {&addresses, FIELD_TYPE_ARRAY, 1},   {&phones, FIELD_TYPE_ARRAY, 1},
                                {&codes, FIELD_TYPE_ARRAY, 1},       {&files, FIELD_TYPE_ARRAY, 1},
                                {&actions, FIELD_TYPE_ARRAY, 1}});
  attach(classState);
}

ABusinessContact::~ABusinessContact() = default;

int ABusinessContact::getName(KLVString& out, char) {
  out = businessName;
  return RC_OK;
}

AContact* NewFwContactRec(unsigned long kind) {
  if (kind == 0) kind = 1;
  AContact* c = kind == 2 ? static_cast<AContact*>(new ABusinessContact) : new AIndividualContact;
  // The constructors leave the kind unset, so it is stored here. An unlisted kind such as 5 makes
  // an individual that still carries 5. The caller owns the record.
  c->kind.value = static_cast<int32_t>(kind);
  return c;
}

void ResetFwContactClassState() {
  AContactAddress::classState.reset();
  AContactPhone::classState.reset();
  AContactCode::classState.reset();
  AContactFile::classState.reset();
  ResetFwContactActionClassState();
  AIndividualContact::classState.reset();
  ABusinessContact::classState.reset();
  AContact::table = nullptr;
  AContact::liveCount = 0;
}

void ReleaseFwContactClassState() {
  AContactAddress::classState.release();
  AContactPhone::classState.release();
  AContactCode::classState.release();
  AContactFile::classState.release();
  ReleaseFwContactActionClassState(0);
  AIndividualContact::classState.release();
  ABusinessContact::classState.release();
  delete AContact::table;
  // Cleared so that the next contact constructed opens the files again through attach.
  AContact::table = nullptr;
}
