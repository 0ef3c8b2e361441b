// The Fernwick links: link.db (116-byte slots: flag byte, contact A and B as
// signed 32-bit record numbers of contact.db, the text of each side) with its
// index "Link" (link.dbi), which holds each link under both contacts.
#pragma once
#include "klvfwnamed.h"
#include "recedit.h"

constexpr unsigned int FW_LINK_SLOT_SIZE = 116;

class ALink : public KLVDbRec {
public:
  // The first object opens link.db and link.dbi in the data directory.
  ALink();
  ~ALink() override;
  int unpack(KLVPackBuffer& buffer, int withFlagByte) override;
  KLVRec* newEmptyRec() override { return new ALink; }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new ALink; }
  KLVRec* makeEmptyRecord(unsigned long, unsigned int) override { return new ALink; }

  // A link window binds entry fields 13582, 13584, 13654 and 13656 (its presenter, fwlink.cpp).

  KLVInt contactA{0, 32, 1, 0};
  KLVInt contactB{0, 32, 1, 0};
  KLVString textA;   // what contact A is to contact B
  KLVString textB;   // what contact B is to contact A

  static FwClassState classState;
  static KLVDb* table;
};

int LinkKeyControl(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                   INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum);

// The links of one contact (0: every link).
class ALinkSearch : public KLVDbSearch {
public:
  ALinkSearch(int indexNumber, long contact) : KLVDbSearch(indexNumber) { contactNum.value = static_cast<int32_t>(contact); }
  int hasStopKey() override { return indexNum == 1 && contactNum.value != 0; }
  KLVInt contactNum{0, 32, 1, 0};
};

void ResetFwLinkClassState();
void ReleaseFwLinkClassState(int displayOnly);
