// The display of a Fernwick contact in a contact window: the window registers
// its controls once (they are shared by all contacts), and a contact shows its
// kind, id and names there and fills the address, phone and code lists, each
// entry carrying its element's number as handle.
#pragma once
#include "contdb.h"

class IWindow;
class KLVComboBox;
class KLVEntryField;
class KLVListBox;
class KLVMultiLineEntryField;

enum : unsigned long {
  FW_CONTACT_KIND = 13111,
  FW_CONTACT_ID = 13113,
  FW_CONTACT_BUSINESS_NAME = 13142,
  FW_CONTACT_BUSINESS_DESCRIPTION = 13150,
};

struct FwContactWindowControls {
  KLVComboBox* kindBox = nullptr;                 // 13111, on the kind
  KLVEntryField* idField = nullptr;               // 13113, on the id
  KLVMultiLineEntryField* nameField = nullptr;    // the individual's name, job title and business
  IWindow* individualOther = nullptr;             // the other control of the individual layout
  KLVEntryField* businessNameField = nullptr;     // 13142, a business's name
  KLVEntryField* businessDescriptionField = nullptr;   // 13150
  KLVListBox* addressList = nullptr;
  KLVListBox* phoneList = nullptr;
  KLVListBox* codeList = nullptr;
};

// The controls of the contact window (null: the window went); the bindings of
// the contact classes are made again for new controls.
void RegisterFwContactWindow(const FwContactWindowControls* controls);

// The lists: a list not given is the window's. select: select the default
// element (the first when none is the default).
int FillContactAddressList(AContact* contact, KLVListBox* list, int select);
int FillContactPhoneList(AContact* contact, KLVListBox* list, int select);
int FillContactCodeList(AContact* contact);
// One element's entry brought up to date: removed when the element is deleted,
// its text replaced, or inserted before the first greater handle.
int UpdateContactAddressEntry(AContactAddress* address);
int UpdateContactPhoneEntry(AContactPhone* phone);
int UpdateContactCodeEntry(AContactCode* code);
