// Stored searches (type 11): a name and two lists of conditions, one that every
// record must match and one of which a record must match.
#pragma once
#include "item.h"

class ASearchConditionSubItem : public KLVSubItem {
public:
  explicit ASearchConditionSubItem(KLVRecDef* definition = nullptr) : KLVSubItem(definition) {}
  KLVRec* newEmptyRec() override { return new ASearchConditionSubItem; }
  // A new condition starts as "equal to".
  int init(int cmd) override;

  KLVInt itemType{0, 32, 1, 0};
  KLVInt fieldNum{0, 32, 1, 0};
  KLVInt searchCommand{0, 32, 1, 0};
  KLVString value;
  KLVString internalValue;   // not stored
};

class ASearchItem : public KLVItem {
public:
  explicit ASearchItem(KLVRecDef* definition = nullptr) : KLVItem(definition) {}
  // The arrays of a new search take the prototype's condition definitions.
  KLVRec* newEmptyRec() override;

  KLVString name;
  KLVRecArray allOf{this, 0};
  KLVRecArray oneOf{this, 0};
};

KLVItemDef* ConstructSearchItemDef(KLVModule* module, unsigned long recType, KLVDb* db);
KLVSubItemDef* ConstructSearchConditionSubItemDef(KLVModule* module, unsigned long recType);
