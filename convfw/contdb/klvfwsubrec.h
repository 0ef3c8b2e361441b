// The sub-records held in a Fernwick contact's arrays (addresses, phones, codes,
// attached files; the actions are in action.h) and the five array classes. An
// element is stored as its fields in table order with no flag byte; an array as
// its count byte, the default-position byte for addresses and phones, then the
// elements.
#pragma once
#include "klvfwcommon.h"
#include "klvsubrec.h"

class AContact;
class KLVCheckBox;

// The common part of the Fernwick sub-records: no definition, a field table of
// the class, navigation through the owning array.
class AFwSubRec : public KLVSubRec {
public:
  AFwSubRec() { ramFlags |= RECFLAG_SUBREC; }
  int pack(KLVPackBuffer& buffer, int) override { return KLVRec::pack(buffer, 0); }
  int unpack(KLVPackBuffer& buffer, int) override { return FwUnpackFields(this, buffer); }
  KLVRec* newRec(int cmd, unsigned long recNum, KLVRec* curRec, unsigned int options, KLVSearch* search,
                 unsigned long extra) override;
  KLVRec* newEmptyRec() override { return constructRec(0, 0); }
  // The contact that owns the array holding this sub-record, or null.
  AContact* ownerContact() const;
};

class AContactAddress : public AFwSubRec {
public:
  AContactAddress();
  ~AContactAddress() override;
  int init(int cmd) override;
  KLVRec* constructRec(unsigned long, unsigned int) override { return new AContactAddress; }

  KLVInt options{0, 8, 0, 0};   // bits 1-4: the four options of a contact window
  KLVInt type{0, 8, 0, 0};      // 1 home, 2 work, 3 vacation, 4 e-mail, 5 school, 6 temporary, 7 other
  KLVString address;            // street lines separated by line ends
  KLVString city;
  KLVString state;
  KLVString zip;
  KLVString note;

  static FwClassState classState;
  // The check boxes of bits 1 to 4 of options, while a contact window shows
  // addresses (the window sets and clears them; an address whose bits differ
  // from them is changed, klvcontdisplay.cpp).
  static KLVCheckBox* optionBoxes[4];
};

class AContactPhone : public AFwSubRec {
public:
  AContactPhone();
  ~AContactPhone() override;
  int init(int cmd) override;
  KLVRec* constructRec(unsigned long, unsigned int) override { return new AContactPhone; }

  KLVInt type{0, 8, 0, 0};   // 1 home, 2 work, 3 vacation, 4 cellular, 5 fax, 6 modem, 7 school, 8 temporary, 9 other, 11 pager
  KLVString phoneNumber;
  KLVString note;

  static FwClassState classState;
};

class AContactCode : public AFwSubRec {
public:
  AContactCode();
  ~AContactCode() override;
  KLVRec* constructRec(unsigned long, unsigned int) override { return new AContactCode; }

  KLVInt code{0, 16, 0, 0};   // record number in code.db
  KLVString note;

  static FwClassState classState;
};

class AContactFile : public AFwSubRec {
public:
  AContactFile();
  ~AContactFile() override;
  int init(int cmd) override;
  KLVRec* constructRec(unsigned long, unsigned int) override { return new AContactFile; }

  KLVInt type{0, 8, 0, 0};   // one of the ten file types of contacts.dbo
  KLVString fileName;
  KLVString description;
  KLVDate date{KLVDate::emptyCode};

  static FwClassState classState;
};

// The arrays: their elements are made by the array; an element is only read
// when its bytes begin within the data.
class AFwRecArray : public KLVRecArray {
public:
  AFwRecArray(KLVRec* owner, int keepsDefault) : KLVRecArray(owner, keepsDefault) {}
  int unpack(KLVPackBuffer& buffer, int) override;
  KLVRec* newRec(int cmd, unsigned long recNum, KLVRec* curRec, unsigned int options, KLVSearch* search,
                 unsigned long extra) override;
  // The element with that number (1-based), deleted ones included; null when none.
  KLVRec* element(unsigned long number) {
    return number >= 1 && number <= static_cast<unsigned long>(numItems) ? item(static_cast<int>(number)) : nullptr;
  }
  // The default element, or null when the position names none.
  KLVRec* defaultElement();
};

template <class Element>
class AFwArrayOf : public AFwRecArray {
public:
  AFwArrayOf(KLVRec* owner, int keepsDefault) : AFwRecArray(owner, keepsDefault) {}
  KLVRec* constructRec(unsigned long, unsigned int) override { return new Element; }
  Element* at(unsigned long number) { return static_cast<Element*>(element(number)); }
};

class AContactAction;
class AContactAddressArray : public AFwArrayOf<AContactAddress> {
public:
  explicit AContactAddressArray(KLVRec* owner) : AFwArrayOf(owner, 1) {}
};
class AContactPhoneArray : public AFwArrayOf<AContactPhone> {
public:
  explicit AContactPhoneArray(KLVRec* owner) : AFwArrayOf(owner, 1) {}
};
class AContactCodeArray : public AFwArrayOf<AContactCode> {
public:
  explicit AContactCodeArray(KLVRec* owner) : AFwArrayOf(owner, 0) {}
};
class AContactFileArray : public AFwArrayOf<AContactFile> {
public:
  explicit AContactFileArray(KLVRec* owner) : AFwArrayOf(owner, 0) {}
};
