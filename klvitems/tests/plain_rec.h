// A record class without storage for tests that only need field values.
#pragma once
#include "klvrec.h"

class PlainRec : public KLVRec {
public:
  explicit PlainRec(KLVRecDef* def = nullptr) {
    if (def) setItemDefAndInitItem(def);
  }
  KLVRec* newEmptyRec() override { return new PlainRec; }
  KLVRec* newRec(int, unsigned long, KLVRec*, unsigned int, KLVSearch*, unsigned long) override { return nullptr; }
  int load(unsigned long) override { return RC_OK; }
  int save() override { return RC_OK; }
  unsigned long numRecs() override { return 0; }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new PlainRec(recDef); }
};
