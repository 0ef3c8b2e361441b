/*
 * Makes a contact's sub-records and reads their arrays back from packed data. The first
 * constructor run of each class builds a field table kept in that class's static state; later
 * instances share it through bind, and the destructors lower the live count. AFwRecArray creates
 * the elements, each of which then reads its own fields, and it also serves navigation, which the
 * sub-records forward to it. A new sub-record must know its array before init runs, since its
 * defaults come from the contact behind that array.
 */
#include "klvfwsubrec.h"
#include <cstdio>
#include "contdb.h"
#include "klvpack.h"

FwClassState AContactAddress::classState;
FwClassState AContactPhone::classState;
FwClassState AContactCode::classState;
FwClassState AContactFile::classState;

namespace {
// Binds a new sub-record to its class's tables.
void bind(KLVRec* rec, FwClassState& state) {
  rec->fieldInfo = state.fieldTable;
  rec->controlTable = state.displayTable;
  ++state.liveCount;
}
// Gives 0 when there is no array or its parent is not a contact; the init methods then choose the
// work type.
int ownerKind(const AFwSubRec* rec) {
  AContact* c = rec->ownerContact();
  return c ? static_cast<int>(c->kind.value) : 0;
}
}  // namespace

AContact* AFwSubRec::ownerContact() const {
  return ownerArray ? dynamic_cast<AContact*>(ownerArray->parentRec) : nullptr;
}

KLVRec* AFwSubRec::newRec(int cmd, unsigned long recNum, KLVRec* curRec, unsigned int options, KLVSearch* search,
                          unsigned long extra) {
  return ownerArray ? ownerArray->newRec(cmd, recNum, curRec, options, search, extra) : nullptr;
}

AContactAddress::AContactAddress() {
  // The table's order is the stored order of the fields, so moving an entry changes how existing
  // data is read.
  if (!classState.fieldTable)
    classState.fieldTable = FwMakeFieldTable(
        this, {{&options, FIELD_TYPE_INT, 1}, {&type, FIELD_TYPE_INT, 1}, {&address, FIELD_TYPE_STRING, 1},
               {&city, FIELD_TYPE_STRING, 1}, {&state, FIELD_TYPE_STRING, 1}, {&zip, FIELD_TYPE_STRING, 1},
               {&note, FIELD_TYPE_STRING, 1}});
  bind(this, classState);
}
AContactAddress::~AContactAddress() { --classState.liveCount; }

KLVCheckBox* AContactAddress::optionBoxes[4] = {};

int AContactAddress::init(int cmd) {
  KLVRec::init(cmd);
  if (cmd != DBCMD_NEW) return RC_OK;
  // An individual (kind 1) starts with a home address; a business, or a record without an owner,
  // with a work address.
  type.value = ownerKind(this) == 1 ? 1 : 2;
  options.value |= 2;
  return RC_OK;
}

AContactPhone::AContactPhone() {
  if (!classState.fieldTable)
    classState.fieldTable = FwMakeFieldTable(
        this, {{&type, FIELD_TYPE_INT, 1}, {&phoneNumber, FIELD_TYPE_STRING, 1}, {&note, FIELD_TYPE_STRING, 1}});
  bind(this, classState);
}
AContactPhone::~AContactPhone() { --classState.liveCount; }

int AContactPhone::init(int cmd) {
  KLVRec::init(cmd);
  if (cmd == DBCMD_NEW) type.value = ownerKind(this) == 1 ? 1 : 2;
  return RC_OK;
}

AContactCode::AContactCode() {
  if (!classState.fieldTable)
    classState.fieldTable = FwMakeFieldTable(this, {{&code, FIELD_TYPE_INT, 1}, {&note, FIELD_TYPE_STRING, 1}});
  bind(this, classState);
}
AContactCode::~AContactCode() { --classState.liveCount; }

AContactFile::AContactFile() {
  if (!classState.fieldTable)
    classState.fieldTable =
        FwMakeFieldTable(this, {{&type, FIELD_TYPE_INT, 1}, {&fileName, FIELD_TYPE_STRING, 1},
                                {&description, FIELD_TYPE_STRING, 1}, {&date, FIELD_TYPE_DATE, 1}});
  bind(this, classState);
}
AContactFile::~AContactFile() { --classState.liveCount; }

int AContactFile::init(int cmd) {
  KLVRec::init(cmd);
  if (cmd != DBCMD_NEW) return RC_OK;
  date.initToSystemDate();
  type.value = 1;
  AContact* contact = ownerContact();
  unsigned long contactNum = 0;
  unsigned long fileNum = 1;
  if (contact) {
    // An unsaved contact has number 0 and takes the next free one: with 40 contacts stored, its
    // first file is named "Cont41.001". Without an owner the name is "Cont0.001".
    contactNum = contact->recNum ? contact->recNum : contact->numRecs() + 1;
    fileNum = static_cast<unsigned long>(contact->files.numItems) + 1;
  }
  char text[48];
  std::snprintf(text, sizeof text, "Cont%lu.%03lu", contactNum, fileNum);
  fileName = text;
  return RC_OK;
}

// The count is one byte, so at most 255 elements are read. Old elements go first, and on a failure
// those already read stay in the array.
int AFwRecArray::unpack(KLVPackBuffer& buffer, int) {
  destroyAll();
  if (!FwHasBytes(buffer, keepsDefault ? 2 : 1)) return RC_READ_FAILED;
  unsigned char count = 0;
  buffer.unpackByte(count);
  if (keepsDefault) {
    unsigned char pos = 0;
    buffer.unpackByte(pos);
    // The position is taken unchecked; defaultElement turns one beyond the elements into null.
    defaultPos = pos;
  }
  for (int i = 0; i < count; ++i) {
    // Each element begins within the data: a count that passes it is damage.
    if (!FwHasBytes(buffer, 1)) return RC_READ_FAILED;
    KLVRec* sub = addItem(nullptr);
    if (!sub) return RC_READ_FAILED;
    int rc = sub->unpack(buffer, 0);
    if (rc != RC_OK) return rc;
  }
  return RC_OK;
}

KLVRec* AFwRecArray::newRec(int cmd, unsigned long recNum, KLVRec* curRec, unsigned int options, KLVSearch*,
                            unsigned long) {
  if (cmd == DBCMD_NEW || (cmd == DBCMD_RECNUM && recNum == 0)) {
    KLVRec* rec = constructRec(0, 0);
    // Set before init, which looks through the array for the contact's kind and number.
    if (auto* sub = dynamic_cast<KLVSubRec*>(rec)) sub->ownerArray = this;
    rec->recNum = 0;
    rec->init(DBCMD_NEW);
    return rec;
  }
  int command = cmd;
  int position = curRec ? static_cast<int>(curRec->recNum) : 0;
  for (;;) {
    KLVRec* sub = getItem(command, static_cast<int>(recNum), position);
    if (!sub) return nullptr;
    if (!(sub->flags & RECFLAG_DELETED) || (options & DBFLAG_ALLOW_DELETED)) return sub;
    // A deleted element asked for by number gives null; trying again would fetch the same one
    // forever.
    if (command == DBCMD_RECNUM) return nullptr;
    position = static_cast<int>(sub->recNum);
    // After a deleted first element the walk goes on from its position: with 1 and 2 deleted,
    // FIRST finds 1, then NEXT finds 2 and 3, and 3 is returned. Repeating FIRST would never get
    // past 1.
    if (command == DBCMD_FIRST) command = DBCMD_NEXT;
    if (command == DBCMD_LAST) command = DBCMD_PREV;
  }
}

KLVRec* AFwRecArray::defaultElement() {
  return defaultPos > 0 ? element(static_cast<unsigned long>(defaultPos)) : nullptr;
}
