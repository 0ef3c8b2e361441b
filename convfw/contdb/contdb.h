// The Fernwick contacts: contact.db (10-byte slots {status, kind, body offset,
// body length}) with its bodies in contact.dbv and six indexes; individuals
// (kind 1) and businesses (kind 2) with their addresses, phones, codes,
// attached files and actions; the record factory by kind and the class-wide
// state that the data set resets and releases.
#pragma once
#include "action.h"
#include "klvfwsubrec.h"
#include "klvvdb.h"

constexpr unsigned int FW_CONTACT_INDEXES = 6;

class AContact : public KLVVDbRec {
public:
  AContact();
  ~AContact() override;

  // The body as stored, read without passing the bytes that are there.
  int unpack(KLVPackBuffer& buffer, int) override;
  KLVRec* newEmptyRec() override;
  KLVRec* constructRec(unsigned long kind, unsigned int) override;
  KLVRec* makeRecordOfType(unsigned long kind, unsigned int) override;
  int markDeleted() override {
    flags |= RECFLAG_DELETED;
    return 0;
  }

  // The display name: order 'F' puts a business name first, 'L' last, any other
  // character leaves it out. 0.
  virtual int getName(KLVString& out, char order) = 0;
  // The name the indexes sort by: an individual's last name, a business's name.
  virtual KLVString getKeyName() = 0;
  virtual int isIndividual() const { return 0; }
  // The business name of either kind, and the first four characters of an
  // individual's first name (empty for a business).
  virtual const KLVString& businessNameText() const = 0;
  KLVString firstNamePrefix() const;

  KLVInt& kind = recordType;   // 1 individual, 2 business; the slot's type byte
  KLVString id;
  AContactAddressArray addresses{this};
  AContactPhoneArray phones{this};
  AContactCodeArray codes{this};
  AContactFileArray files{this};
  AContactActionArray actions{this};
  uint32_t matchedAction = 0;   // set by the contact search's filter

  static KLVVDb* table;
  static int liveCount;

protected:
  // Opens contact.db and its indexes on first use; then binds this object.
  void attach(FwClassState& state);
};

class AIndividualContact : public AContact {
public:
  AIndividualContact();
  ~AIndividualContact() override;
  int getName(KLVString& out, char order) override;
  KLVString getKeyName() override { return lastName; }
  int isIndividual() const override { return 1; }
  const KLVString& businessNameText() const override { return businessName; }

  KLVString title, firstName, middleName, lastName, suffix, informalName;
  KLVString businessName, department, jobTitle, businessDescription;

  static FwClassState classState;
};

class ABusinessContact : public AContact {
public:
  ABusinessContact();
  ~ABusinessContact() override;
  int getName(KLVString& out, char order) override;
  KLVString getKeyName() override { return businessName; }
  const KLVString& businessNameText() const override { return businessName; }

  KLVString businessName, businessDescription;

  static FwClassState classState;
};

// A new contact of a kind: 2 a business, any other an individual; kind 0 counts as 1.
AContact* NewFwContactRec(unsigned long kind);

// Forgets the shared state of the contact classes and their sub-records, or
// frees it (and closes contact.db, contact.dbv and the index files).
void ResetFwContactClassState();
void ReleaseFwContactClassState();

// The key routines of the six indexes of contact.db.
int ContactIdKeyControl(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                        INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum);
int ContactNameKeyControl(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                          INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum);
int ContactCodeKeyControl(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                          INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum);
int ContactActionKeyControl(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                            INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum);
int ContactSoundexKeyControl(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                             INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum);
int ContactMatchKeyControl(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                           INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum);
