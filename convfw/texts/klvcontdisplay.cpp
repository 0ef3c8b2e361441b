/*
 * Shows a contact in the registered contact window and keeps its address, phone and code lists up
 * to date. RegisterFwContactWindow stores the controls that the presenters, list fillers and entry
 * updaters here share, so it has to run before they can reach a window. ContactPresenter then
 * picks the control binding and layout for the contact's kind, lets the base class show the bound
 * fields, and fills the lists. After a single element changes, the Update functions alter just its
 * own list entry.
 */
#include "klvcontdisplay.h"
#include <cstdio>
#include "code.h"
#include "controls.h"
#include "klvconttext.h"
#include "klvexpand.h"
#include "klvprog.h"
#include "klvrecpresenter.h"

namespace {
FwContactWindowControls controls;
bool registered = false;
// 1 is the individual layout, 2 the business one. displayRec switches controls only when this
// differs from the contact's kind, so new controls need it back at 0.
int kindShown = 0;   // 0: nothing shown yet

// The view binding of a contact class, made on first use.
KLVRecControlTable* binding(FwClassState& state, bool business) {
  // The table is cached per contact class and holds raw control pointers, so it must be released
  // when the controls change; otherwise this line would return the old ones.
  if (state.displayTable) return state.displayTable;
  int n = business ? 4 : 2;
  // Four entries are built for either kind, but the table is given n as its count: 2 for an
  // individual, which covers kind and id. The two business fields must therefore stay last.
  auto* entries = new KLVRecControlEntry[4]{
      {static_cast<KLVControl*>(controls.kindBox), CONTROL_TYPE_COMBOBOX, FW_CONTACT_KIND, 1, 0, 0},
      {static_cast<KLVControl*>(controls.idField), CONTROL_TYPE_ENTRY_FIELD, FW_CONTACT_ID, 2, 0, 0},
      {static_cast<KLVControl*>(controls.businessNameField), CONTROL_TYPE_ENTRY_FIELD, FW_CONTACT_BUSINESS_NAME, 3, 0, 0},
      {static_cast<KLVControl*>(controls.businessDescriptionField), CONTROL_TYPE_ENTRY_FIELD,
       FW_CONTACT_BUSINESS_DESCRIPTION, 4, 0, 0}};
  state.displayTable = new KLVRecControlTable{n, entries};
  return state.displayTable;
}

void showLayout(int kind, bool on) {
  auto show = [on](IWindow* w) {
    if (w) w->show(on);
  };
  if (kind == 2) {
    show(controls.businessNameField);
    show(controls.businessDescriptionField);
  } else {
    show(controls.nameField);
    show(controls.individualOther);
  }
}

// A contact in the registered contact window: the layout of its kind, its
// fields, name text and lists; without a window registered, its bound fields.
class ContactPresenter : public KLVRecPresenter {
public:
  int displayRec(KLVRec* rec, KLVRecBrowse* window) override {
    auto* c = static_cast<AContact*>(rec);
    if (!registered) return KLVRecPresenter::displayRec(c, window);
    // The binding has to be in place before the base displayRec call below, which shows the
    // record's bound fields.
    c->controlTable = c->isIndividual() ? binding(AIndividualContact::classState, false)
                                        : binding(ABusinessContact::classState, true);
    int kind = c->isIndividual() ? 1 : 2;
    if (kind != kindShown) {
      // With nothing shown yet, the visibility of the controls is unknown, so both layouts are
      // hidden first. Later switches need to hide only the layout left behind.
      if (kindShown == 0) {
        showLayout(1, false);
        showLayout(2, false);
      } else {
        showLayout(kindShown, false);
      }
      showLayout(kind, true);
      kindShown = kind;
    }
    int rc = KLVRecPresenter::displayRec(c, window);
    if (c->isIndividual() && controls.nameField) {
      auto* i = static_cast<AIndividualContact*>(c);
      KLVString name;
      // The name field is not in the binding table, so its text is put together here: name, job
      // title and business name on separate lines, with no line for an empty title or business.
      i->getName(name, 'N');
      std::string text = name.c_str();
      if (i->jobTitle.length()) text += std::string("\n") + i->jobTitle.c_str();
      if (i->businessName.length()) text += std::string("\n") + i->businessName.c_str();
      controls.nameField->setText(IString(text));
    }
    FillContactAddressList(c, nullptr, 1);
    FillContactPhoneList(c, nullptr, 1);
    FillContactCodeList(c);
    return rc;
  }
};

// An address is also changed when one of bits 1 to 4 of its options differs
// from its check box in the contact window.
class AddressPresenter : public KLVRecPresenter {
public:
  // The base comparison comes first; the option bits are checked only if it finds no change. Bit n
  // belongs to optionBoxes[n - 1] and a null box is skipped. With an options value of 6, bits 1
  // and 2 are set, so the first two boxes must be selected and the other two clear to count as
  // unchanged.
  int hasRecChanged(KLVRec* rec, KLVRecBrowse* window) override {
    if (KLVRecPresenter::hasRecChanged(rec, window)) return 1;
    auto* a = static_cast<AContactAddress*>(rec);
    for (int bit = 1; bit <= 4; ++bit) {
      const KLVCheckBox* box = AContactAddress::optionBoxes[bit - 1];
      if (box && (box->isSelected() != 0) != ((a->options.value >> bit) & 1)) return 1;
    }
    return 0;
  }
};

// Objects in one source file are constructed in order of definition, so each presenter must stand
// above the registrations that refer to it. Both contact kinds share one presenter, which has no
// members of its own.
ContactPresenter contactPresenter;
KLVRecPresenterRegistration individuals(typeid(AIndividualContact), contactPresenter);
KLVRecPresenterRegistration businesses(typeid(ABusinessContact), contactPresenter);
AddressPresenter addressPresenter;
KLVRecPresenterRegistration addresses(typeid(AContactAddress), addressPresenter);

std::string addressText(AContactAddress* a) {
  KLVString t;
  MakeContactAddressLine(a, t, 0, 1, 1, 0, 0, 0);
  return t.c_str();
}
std::string phoneText(AContactPhone* p) {
  KLVString t;
  MakeContactPhoneText(p, t, 1, 1);
  return t.c_str();
}
// Looks up the code record by number and returns its expanded name. A number of 0 skips the
// lookup, and a found record counts only if its recNum is the number asked for; otherwise the user
// gets a notice and the entry reads "<ERROR>". The looked-up record is owned here and freed on
// return.
std::string codeText(AContactCode* code) {
  ACode lookup;
  unsigned long number = static_cast<uint16_t>(code->code.value);
  std::unique_ptr<KLVRec> found(
      number ? lookup.newRec(DBCMD_RECNUM, number, nullptr, DBFLAG_KEEP_PASSED | DBFLAG_KEEP_POSITION, nullptr, 0)
             : nullptr);
  if (found && found->recNum == number) {
    KLVString t;
    ExpandString(0, EXPAND_STRING, t, "{AS}", {KLVExpandArg(static_cast<ACode*>(found.get())->name.c_str())});
    return t.c_str();
  }
  char message[256];
  std::snprintf(message, sizeof message,
                "Contact Code SubRec #%ld is set to code #%ld but this record number is invalid (it may be deleted).  "
                "To fix, assign Contact Code SubRec #%ld a different code.",
                static_cast<long>(code->recNum), static_cast<long>(number), static_cast<long>(code->recNum));
  KLVMsg::userMsg(message, KLVStyle::notice);
  return "<ERROR>";
}

// Rebuilds the list from the array, whose elements count from 1. The handle of an entry is its
// position n, while the selection here and the lookup in update go by recNum, so the two numbers
// have to agree.
template <class Element, class Text>
int fill(AFwArrayOf<Element>& array, KLVListBox* list, int select, Text text) {
  if (!list) return RC_OK;
  list->removeAll();
  for (int n = 1; n <= array.numItems; ++n)
    list->addAsLastWithHandle(text(array.at(static_cast<unsigned long>(n))).c_str(), static_cast<unsigned long>(n));
  if (select && array.numItems) {
    KLVRec* d = array.defaultElement();
    list->setValue(d ? d->recNum : 1ul);
  }
  return RC_OK;
}

// locateHandle also yields the place for a missing handle: with entries 1 and 3, element 2 goes in
// before 3. A deleted element without an entry changes nothing. The text is made only where an
// entry is set or added, so deleting a code does not bring up the notice of codeText.
template <class Text>
int update(KLVRec* element, KLVListBox* list, Text text) {
  if (!list || !element) return RC_OK;
  unsigned long insertAt = 0;
  unsigned long at = list->locateHandle(element->recNum, insertAt);
  bool deleted = (element->flags & RECFLAG_DELETED) != 0;
  if (at != IBaseListControl::notFound) {
    if (deleted) list->remove(at);
    else list->setItemText(at, IString(text()));
  } else if (!deleted) {
    unsigned long index = list->add(insertAt, IString(text()));
    list->setItemHandle(index, element->recNum);
  }
  return RC_OK;
}
}  // namespace

void RegisterFwContactWindow(const FwContactWindowControls* c) {
  // The struct is copied, so the caller's may go away, but the controls it points to must live
  // until the next registration.
  controls = c ? *c : FwContactWindowControls();
  registered = c != nullptr;
  kindShown = 0;
  AIndividualContact::classState.releaseDisplay();
  ABusinessContact::classState.releaseDisplay();
}

int FillContactAddressList(AContact* c, KLVListBox* list, int select) {
  return fill(c->addresses, list ? list : controls.addressList, select, addressText);
}
int FillContactPhoneList(AContact* c, KLVListBox* list, int select) {
  return fill(c->phones, list ? list : controls.phoneList, select, phoneText);
}
int FillContactCodeList(AContact* c) { return fill(c->codes, controls.codeList, 0, codeText); }

// A null address leaves the list alone: update tests the element before it calls the lambda that
// would use it.
int UpdateContactAddressEntry(AContactAddress* a) {
  return update(a, controls.addressList, [a] { return addressText(a); });
}
int UpdateContactPhoneEntry(AContactPhone* p) {
  return update(p, controls.phoneList, [p] { return phoneText(p); });
}
int UpdateContactCodeEntry(AContactCode* code) {
  return update(code, controls.codeList, [code] { return codeText(code); });
}
