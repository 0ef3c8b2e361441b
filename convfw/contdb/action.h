// The Fernwick actions: the action types of action.db (103-byte slots: flag
// byte, name, description) with their index "Action Name" (action.dbi), the
// search of action types by name prefix, the action sub-record of a contact's
// actions array, the name of an action's type and the rows of an action list.
#pragma once
#include "klvfwnamed.h"
#include "klvfwsubrec.h"
#include "klvreccontainer.h"

class AContact;

class AAction : public AFwNamedRec {
public:
  // The first object opens action.db and action.dbi in the data directory.
  AAction();
  ~AAction() override;
  KLVRec* newEmptyRec() override { return new AAction; }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new AAction; }
  KLVRec* makeEmptyRecord(unsigned long, unsigned int) override { return new AAction; }

  static FwClassState classState;
  static KLVDb* table;
};

int ActionNameKeyControl(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                         INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum);

class AActionSearch : public AFwNameSearch {
public:
  AActionSearch(int indexNumber, const char* name) : AFwNameSearch(indexNumber, name) {}
};

void ResetFwActionClassState();
void ReleaseFwActionClassState(int displayOnly);

// One action of a contact: 1 byte completed, 2 bytes type, 1 byte frequency,
// date and time codes, user name, summary and note.
class AContactAction : public AFwSubRec {
public:
  AContactAction();
  ~AContactAction() override;
  // A new action recurs once (frequency 1) and is dated now.
  int init(int cmd) override;
  KLVRec* constructRec(unsigned long, unsigned int) override { return new AContactAction; }

  KLVInt completed{0, 8, 0, 0};   // bit 0: done
  KLVInt type{0, 16, 0, 0};       // record number in action.db
  KLVInt frequency{0, 8, 0, 0};
  KLVDate date{KLVDate::emptyCode};
  KLVTime time{KLVTime::emptyCode};
  KLVString userName;
  KLVString summary;
  KLVString note;

  static FwClassState classState;
};

class AContactActionArray : public AFwArrayOf<AContactAction> {
public:
  explicit AContactActionArray(KLVRec* owner) : AFwArrayOf(owner, 0) {}
};

void ResetFwContactActionClassState();
void ReleaseFwContactActionClassState(int displayOnly);

// The name of the action's type into text; a type that names no record of
// action.db shows the invalid-type message and gives "<ERROR>" and 10012.
int GetActionTypeName(AContactAction* action, KLVString& text);

// A row of an action list: one action of one contact, in five columns (type
// name, contact id, contact name, date, summary).
// Opened in its container (double click, Enter), a row sends the command
// FW_CMD_OPEN_ACTION_ROW to the window that owns the container.
constexpr unsigned long FW_CMD_OPEN_ACTION_ROW = 1254;

class AContactActionRow : public KLVCnrObj {
public:
  // The row of the container it is made for: the container's open action,
  // unless it has one, opens the action rows it holds.
  AContactActionRow(KLVContainer* container, AContact* contact);
  // The columns from the contact: its matched action, or its first.
  void fill(AContact* contact);
  IString text() const override { return columns[0]; }
  IString columnText(unsigned long n) const override { return n >= 1 && n <= 5 ? columns[n - 1] : IString(); }
  // Sends FW_CMD_OPEN_ACTION_ROW to the container's owner; false without one.
  bool open();

  KLVContainer* container = nullptr;
  unsigned long actionNum = 0;
  IString columns[5];
};
