// The Fernwick codes: code.db (103-byte slots: flag byte, name, description) with
// its index "Code Name" (code.dbi), the code search by name prefix, the combo
// box of code names and the code browse window (dialog 13320).
#pragma once
#include "klvfwnamed.h"
#include "klvframe.h"
#include "recedit.h"

class KLVComboBox;
class KLVEntryField;
class KLVCheckBox;

enum : unsigned long {
  FW_CODE_DIALOG = 13320,
  FW_CODE_NAME_LABEL = 13321,
  FW_CODE_NAME = 13322,
  FW_CODE_DESCRIPTION_LABEL = 13323,
  FW_CODE_DESCRIPTION = 13324,
  FW_CODE_ACTIVE = 13325,
  FW_MSG_CODE_NAME_EMPTY = 12116,
};

class ACode : public AFwNamedRec {
public:
  // The first object opens code.db and code.dbi in the data directory.
  ACode();
  ~ACode() override;
  KLVRec* newEmptyRec() override { return new ACode; }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new ACode; }
  KLVRec* makeEmptyRecord(unsigned long, unsigned int) override { return new ACode; }

  int isActive() const { return (flags & RECFLAG_INACTIVE) == 0; }

  // While a browse window shows codes (its presenter, klvcodebrowse.cpp, sets and clears it).
  static KLVCheckBox* activeBox;

  static FwClassState classState;
  static KLVDb* table;
};

int CodeNameKeyControl(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                       INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum);

class ACodeSearch : public AFwNameSearch {
public:
  ACodeSearch(int indexNumber, const char* name) : AFwNameSearch(indexNumber, name) {}
};

// Forgets the class-wide state (before a data set is opened), or frees it: with
// displayOnly only the browse window's binding, else everything and the table.
void ResetFwCodeClassState();
void ReleaseFwCodeClassState(int displayOnly);

// The code names in ascending order, each with its record number as handle;
// bit 15 of options leaves inactive codes out.
int FillCodeComboBox(unsigned int options, KLVComboBox* box);

class ACodeBrowse : public KLVRecBrowse {
public:
  // On dialog 13320 of the user resource library; shows rec.
  ACodeBrowse(ACode* rec, IWindow* owner, unsigned int options);
  ~ACodeBrowse() override;

protected:
  int command(ICommandEvent& event) override { return KLVRecBrowse::command(event); }
};
