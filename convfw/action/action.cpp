/*
 * Keeps the named actions in a database with a name index, and gives a contact's own action
 * entries their field table, their defaults and a row in a list. The first object of each record
 * class builds the field table that later ones share, and the first AAction also opens the
 * database. A contact action stores only the record number of its AAction, which GetActionTypeName
 * turns into a name when a row is filled. Reset drops the static table pointer without closing
 * anything, while a full release deletes the table.
 */
#include "action.h"
#include <cstdio>
#include "contdb.h"
#include "klvprog.h"

FwClassState AAction::classState;
KLVDb* AAction::table = nullptr;
FwClassState AContactAction::classState;

namespace {
std::string actionIndexPath;
}

AAction::AAction() {
  // The table is built from the addresses of this first object's members, with the object itself
  // as reference, and is then reused for later objects.
  if (!classState.fieldTable)
    classState.fieldTable = FwMakeFieldTable(this, {{&name, FIELD_TYPE_STRING, 1}, {&description, FIELD_TYPE_STRING, 1}});
  bool created = false;
  if (!table) {
    table = FwOpenFixedTable("action.db", FW_NAMED_SLOT_SIZE, "action.dbi", actionIndexPath, "Action Name", 40, 0,
                             ActionNameKeyControl);
    created = true;
  }
  fieldInfo = classState.fieldTable;
  db = table;
  ++classState.liveCount;
  // Opening the index is handed both db and this object, so it waits until the members above are
  // set. Only the object that opened the table does it.
  if (created) IndexControl(0, INDEXCMD_OPEN, db, this, 0);
}

// Only the count drops here; the table stays open after the last object is gone, until the release
// function deletes it.
AAction::~AAction() { --classState.liveCount; }

int ActionNameKeyControl(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                         INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum) {
  return FwNameKeyControl(flags, command, db, tag, rec, a, b, search, keyNum);
}

void ResetFwActionClassState() {
  AAction::classState.reset();
  AAction::table = nullptr;
}

void ReleaseFwActionClassState(int displayOnly) {
  AAction::classState.releaseDisplay();
  if (displayOnly) return;
  AAction::classState.release();
  delete AAction::table;
  AAction::table = nullptr;
}

AContactAction::AContactAction() {
  if (!classState.fieldTable)
    classState.fieldTable = FwMakeFieldTable(
        this, {{&completed, FIELD_TYPE_INT, 1}, {&type, FIELD_TYPE_INT, 1}, {&frequency, FIELD_TYPE_INT, 1},
               {&date, FIELD_TYPE_DATE, 1}, {&time, FIELD_TYPE_TIME, 1}, {&userName, FIELD_TYPE_STRING, 1},
               {&summary, FIELD_TYPE_STRING, 1}, {&note, FIELD_TYPE_STRING, 1}});
  fieldInfo = classState.fieldTable;
  controlTable = classState.displayTable;
  ++classState.liveCount;
}

AContactAction::~AContactAction() { --classState.liveCount; }

int AContactAction::init(int cmd) {
  KLVRec::init(cmd);
  // Only a new record gets the defaults below; for other commands the fields stay as the base
  // class left them.
  if (cmd != DBCMD_NEW) return RC_OK;
  frequency.value = 1;
  date.initToSystemDate();
  time.initToSystemTime();
  return RC_OK;
}

void ResetFwContactActionClassState() { AContactAction::classState.reset(); }

void ReleaseFwContactActionClassState(int displayOnly) {
  if (displayOnly) AContactAction::classState.releaseDisplay();
  else AContactAction::classState.release();
}

int GetActionTypeName(AContactAction* action, KLVString& text) {
  AAction lookup;
  // Only the low 16 bits of the type count, so 65537 would look up record 1. Type 0 skips the
  // lookup and ends in the error branch.
  unsigned long type = static_cast<uint16_t>(action->type.value);
  KLVRec* found = type ? lookup.newRec(DBCMD_RECNUM, type, nullptr, DBFLAG_KEEP_PASSED | DBFLAG_KEEP_POSITION, nullptr, 0)
                       : nullptr;
  // The record number is compared as well, so a lookup that lands on a different record counts as
  // not found.
  if (found && found->recNum == type) {
    text = static_cast<AAction*>(found)->name;
    delete found;
    return RC_OK;
  }
  delete found;
  AContact* contact = action->ownerContact();
  char message[256];
  std::snprintf(message, sizeof message,
                "Contact Action SubRec #%ld for Contact #%ld is set to type #%ld but this record number is invalid (it "
                "may be deleted).  To fix, assign it a different type.",
                static_cast<long>(action->recNum), static_cast<long>(contact ? contact->recNum : 0),
                static_cast<long>(type));
  KLVMsg::userMsg(message, KLVStyle::notice);
  text = "<ERROR>";
  return RC_FAILED;
}

AContactActionRow::AContactActionRow(KLVContainer* cnr, AContact* contact)
    : KLVCnrObj(contact ? contact->recNum : 0), container(cnr) {
  // The callback belongs to the container and is installed once, by the first row. It captures
  // nothing and casts the object it is given, so objects of other kinds are ignored.
  if (container && !container->opened)
    container->opened = [](ICnrObj* obj) {
      if (auto* row = dynamic_cast<AContactActionRow*>(obj)) row->open();
    };
  if (contact) fill(contact);
}

// The row opens nothing itself but sends a command to the container's owner window. Without a
// container or an owner it returns false.
bool AContactActionRow::open() {
  IWindow* owner = container ? container->owner() : nullptr;
  if (!owner) return false;
  owner->sendEvent(IEvent::command, IEventData(FW_CMD_OPEN_ACTION_ROW), IEventData(ICommandEvent::otherSource));
  return true;
}

void AContactActionRow::fill(AContact* contact) {
  columns[1] = IString(contact->id.c_str());
  KLVString name;
  contact->getName(name, 'N');
  columns[2] = IString(name.c_str());
  // A matchedAction of 0 falls back to action 1. The contact's id and name are already set by now,
  // so a contact whose action is absent or deleted still shows them beside three blank columns.
  actionNum = contact->matchedAction ? contact->matchedAction : 1;
  AContactAction* action = contact->actions.at(actionNum);
  if (!action || (action->flags & RECFLAG_DELETED)) {
    columns[0] = columns[3] = columns[4] = IString("");
    return;
  }
  KLVString typeName;
  GetActionTypeName(action, typeName);
  columns[0] = IString(typeName.c_str());
  columns[3] = IString(action->date.code == KLVDate::emptyCode ? "" : action->date.asString().c_str());
  columns[4] = IString(action->summary.c_str());
}
