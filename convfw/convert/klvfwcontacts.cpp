// Fernwick contacts into "Individual" and "Business" items with their
// addresses, phones and codes, their actions and attached files as linked
// items, their notes and the links between them.
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>
#include "contdb.h"
#include "fwlink.h"
#include "item.h"
#include "klvcp850.h"
#include "klvfwcommon.h"
#include "klvfwconvert.h"
#include "klvfwdataset.h"
#include "klvfwearlier.h"
#include "klvfwfiles.h"
#include "klvitemsearch.h"
#include "klvlink.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvtypes.h"

namespace {
// Field numbers of the two contact types.
struct ContactFields {
  unsigned long addresses, phones, codes, note;
};
// The texts come first in both types, fields 1 to 11 of an individual and 1 to 3 of a business, so
// the arrays and the note start at different numbers.
constexpr ContactFields individualFields{12, 13, 14, 15};
constexpr ContactFields businessFields{4, 5, 6, 7};

KLVItemDef* Definition(unsigned long type) {
  return type ? dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)) : nullptr;
}

IWindow* MainWindow() {
  KLVProgram* program = FwData().program;
  return program ? program->getMainWindow() : nullptr;
}

// The number of stored items, reached through the "Individual" definition. The forecasts of a
// contact's item number build on it and take the attached files to be numbered in the same
// database.
unsigned long ItemCount() {
  KLVItemDef* def = Definition(FwData().IndividualType);
  return def && def->db ? def->db->numRecs() : 0;
}

KLVRecArray* ArrayField(KLVItem* item, unsigned long field) {
  // Field numbers start at 1. The type test must come before the cast, which checks nothing
  // itself.
  if (field < 1 || field > static_cast<unsigned long>(item->numFields()) ||
      item->fieldInfo[field].type != FIELD_TYPE_ARRAY)
    return nullptr;
  return static_cast<KLVRecArray*>(item->fieldData(field));
}

// Appends a sub-item to the array field; null when there is no room.
KLVRec* NewElement(KLVItem* item, unsigned long field) {
  KLVRecArray* array = ArrayField(item, field);
  return array ? array->addItem(nullptr) : nullptr;
}

// Marks the new element as default when its source was. The element's own number is stored, not
// the old position, because the two can differ once an element has been skipped.
void CopyDefault(KLVItem* item, unsigned long field, AFwRecArray& from, unsigned long position, KLVRec* element) {
  KLVRecArray* array = ArrayField(item, field);
  if (array && element && from.keepsDefault && static_cast<unsigned long>(from.defaultPos) == position)
    array->defaultPos = static_cast<long>(element->recNum);
}

void ConvertArrays(AContact* contact, KLVItem* item, const ContactFields& f) {
  FwDataSet& d = FwData();
  for (unsigned long i = 1; i <= static_cast<unsigned long>(contact->addresses.numItems); ++i) {
    AContactAddress* a = contact->addresses.at(i);
    KLVRec* sub = a ? NewElement(item, f.addresses) : nullptr;
    if (!sub) continue;
    FwSetNumber(sub, 1, a->type.value);   // the address types agree
    FwSetNumber(sub, 2, a->options.value);
    FwSetText(sub, 3, a->address);
    FwSetText(sub, 4, a->city);
    FwSetText(sub, 5, a->state);
    FwSetText(sub, 6, a->zip);
    // Field 7 is passed over: no Fernwick address field goes there, and it keeps what the new
    // sub-item gave it.
    FwSetText(sub, 8, a->note);
    CopyDefault(item, f.addresses, contact->addresses, i, sub);
  }
  for (unsigned long i = 1; i <= static_cast<unsigned long>(contact->phones.numItems); ++i) {
    AContactPhone* p = contact->phones.at(i);
    KLVRec* sub = p ? NewElement(item, f.phones) : nullptr;
    if (!sub) continue;
    FwSetNumber(sub, 1, static_cast<long>(ConvertFwPhoneType(static_cast<unsigned long>(p->type.value))));
    FwSetText(sub, 2, p->phoneNumber);
    FwSetText(sub, 3, p->note);
    CopyDefault(item, f.phones, contact->phones, i, sub);
  }
  for (unsigned long i = 1; i <= static_cast<unsigned long>(contact->codes.numItems); ++i) {
    AContactCode* c = contact->codes.at(i);
    KLVRec* sub = c ? NewElement(item, f.codes) : nullptr;
    if (!sub) continue;
    // The code is stored as the number of its converted item, so the codes must have been
    // converted before the contacts.
    FwSetNumber(sub, 1, static_cast<long>(FwDataSet::at(d.CodeMap, static_cast<unsigned long>(c->code.value))));
    FwSetText(sub, 2, c->note);
  }
}

// Each action becomes an "Action" item, linked from the contact's item.
void ConvertActions(AContact* contact, KLVItem* item) {
  FwDataSet& d = FwData();
  KLVItemDef* def = Definition(d.ActionType);
  if (!def) return;
  for (unsigned long i = 1; i <= static_cast<unsigned long>(contact->actions.numItems); ++i) {
    AContactAction* a = contact->actions.at(i);
    if (!a) continue;
    // Each action is saved at once, ahead of the contact's item, because the link needs its
    // number. This adds items, so it has to be finished before ConvertFwContactLinks forecasts the
    // contact's number.
    std::unique_ptr<KLVItem> action(def->getItem(newItem, nullptr, nullptr, 0, 0));
    if (!action) continue;
    FwSetNumber(action.get(), 1,
                static_cast<long>(FwDataSet::at(d.ActionTypeMap, static_cast<unsigned long>(a->type.value))));
    FwSetNumber(action.get(), 2, a->completed.value);
    FwSetCode(action.get(), 3, a->date.code);
    FwSetCode(action.get(), 4, a->time.code);
    FwSetNumber(action.get(), 5, static_cast<long>(ConvertFwFrequency(static_cast<unsigned long>(a->frequency.value))));
    // This may add a "Person" item as well, another reason why the forecast comes after the
    // actions.
    FwSetNumber(action.get(), 6, static_cast<long>(LookupFwPerson(FwToUtf8(a->userName).c_str())));
    FwSetText(action.get(), 7, a->summary);
    FwSetText(action.get(), 8, a->note);
    if (action->save() == RC_OK && action->recNum) item->addLink(action->recNum, 1, "", 0);
  }
}

bool StartsWithCont(const std::string& name) { return name.size() >= 4 && FwCompareText(name.c_str(), "Cont", 4) == 0; }

// A name Fernwick kept in its own FILES folder: copied, never followed elsewhere.
bool IsKeptFileName(const std::string& name) {
  // "Cont12.003" passes. A name with a slash or backslash in it names a place of its own and is
  // left as a plain reference, not copied.
  return StartsWithCont(name) && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// Copies FILES/name of the Fernwick directory into the data directory's FILES
// as "Item<base>.<counter>", the counter going on past names that are taken:
// the new name, or empty when the file cannot be read or copied.
std::string CopyKeptFile(const std::string& fernwickDir, const std::string& name, unsigned long base,
                         unsigned long& counter) {
  const std::string target = FwData().dataDir + "/FILES";
  // The source is opened before the folder is made, so a missing file does not leave an empty
  // FILES behind.
  int from = FwOpenRegular(fernwickDir, {"FILES", name});
  std::string copied;
  if (from >= 0) {
    // The result is not looked at: the folder usually exists already, and if it could not be made
    // the copy below fails.
    mkdir(target.c_str(), 0777);
    for (int tries = 0; tries < 100000; ++tries) {
      char newName[64];
      // The counter moves with each try and belongs to the caller, so the next file goes on from
      // there. With base 57 and "Item57.001" taken, this file becomes "Item57.002" and the next
      // one starts at 003.
      std::snprintf(newName, sizeof newName, "Item%lu.%03lu", base, counter++);
      bool exists = false;
      if (FwCopyToNewFile(from, target + "/" + newName, exists)) {
        copied = newName;
        break;
      }
      // Only a taken name is worth another try; any other failure ends the loop. The source is
      // rewound so that the next try copies it from its beginning.
      if (!exists || lseek(from, 0, SEEK_SET) != 0) break;
    }
    close(from);
  } else {
    // A file that cannot be opened still uses up a number: if the first of two is missing, the
    // second is tried as ".002".
    ++counter;
  }
  return copied;
}
}  // namespace

// Types 1 to 4 keep their numbers, the rest move: fax 5 becomes 6 and pager 11 becomes 5. Types 0,
// 9 and 10 fall to the default.
unsigned long ConvertFwPhoneType(unsigned long t) {
  switch (t) {
    case 1: return 1;    // Home
    case 2: return 2;    // Work
    case 3: return 3;    // Vacation
    case 4: return 4;    // Cellular
    case 5: return 6;    // Fax: Fax-Work
    case 6: return 8;    // Modem
    case 7: return 9;    // School
    case 8: return 10;   // Temp
    case 11: return 5;   // Pager
    default: return 11;  // Other, and every type Fernwick did not name
  }
}

// 0 stays 0, 1 to 8 move up by one, and anything higher becomes 1: 3 gives 4, 8 gives 9, 9 gives
// 1.
unsigned long ConvertFwFrequency(unsigned long f) {
  if (f == 0) return 0;
  return f <= 8 ? f + 1 : 1;
}

unsigned long LookupFwPerson(const char* name) {
  // An empty name must not reach the lookup, which would make a person without a name.
  if (!name || !*name) return 0;
  return LookupRecNumGivenFieldString(name, FwData().PersonType, 1, 1);
}

KLVString MakeFwNotesFileName(AContact* contact) {
  unsigned long n = contact->recNum;
  // A contact not yet stored is given the next number, as for its attached files: 40 stored
  // contacts give "NOTES/Cont41.NTE".
  if (n == 0 && AContact::table) n = AContact::table->numRecs() + 1;
  char name[64];
  std::snprintf(name, sizeof name, "NOTES/Cont%lu.NTE", n);
  return name;
}

int LoadFwContactNotes(AContact* contact, KLVString& note, KLVString path) {
  // Cleared first, so that each early return leaves an empty note and not an older text.
  note = "";
  const std::string dir = FwAbsolutePath(path.std());
  const std::string name = MakeFwNotesFileName(contact).std();
  const std::string folder = name.substr(0, name.find('/')), file = name.substr(name.find('/') + 1);
  const std::string notes = FwFindEntry(dir, folder.c_str());
  // Having no notes is normal and passes silently. The file is looked for under the folder name
  // that was found, not under the one asked for.
  if (notes.empty() || FwFindEntry(dir + "/" + notes, file.c_str()).empty()) return RC_OK;
  std::string bytes;
  if (!FwReadRegular(dir, {folder, file}, bytes)) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "Unable to open or load note file for Contact %lu.  This contact's notes will not be printed.",
                  contact->recNum);
    // The file is there but could not be read: the user is told, and RC_OK lets the contact be
    // converted without its notes.
    KLVMsg::userMsg(text, KLVStyle::failure, MainWindow());
    return RC_OK;
  }
  while (!bytes.empty() && bytes.back() == 0x1A) bytes.pop_back();
  note = FwToUtf8(bytes);
  return RC_OK;
}

int ConvertFwContactFiles(AContact* contact, KLVItem* item, KLVString path) {
  FwDataSet& d = FwData();
  KLVItemDef* def = Definition(d.FileType);
  if (!def) return RC_OK;
  const std::string dir = FwAbsolutePath(path.std());
  const unsigned long count = static_cast<unsigned long>(contact->files.numItems);
  // The number the contact's item should receive, as each attached file is saved as an item before
  // it. With 100 items and 2 files, the files become 101 and 102 and the contact 103, so the
  // copies are named "Item103.001" and so on.
  const unsigned long base = ItemCount() + 1 + count;
  unsigned long counter = 1;
  for (unsigned long i = 1; i <= count; ++i) {
    AContactFile* f = contact->files.at(i);
    if (!f) continue;
    std::unique_ptr<KLVItem> file(def->getItem(newItem, nullptr, nullptr, 0, 0));
    if (!file) continue;
    FwSetNumber(file.get(), 1, static_cast<long>(FwDataSet::at(d.FileTypeMap, static_cast<unsigned long>(f->type.value))));
    const std::string name = f->fileName.std();
    // The old name stays unless a copy succeeds. A file kept elsewhere is thus only referred to,
    // and one that could not be copied still gets its "File" item.
    KLVString stored = f->fileName;
    if (IsKeptFileName(name)) {
      const std::string copied = CopyKeptFile(dir, name, base, counter);
      if (copied.empty()) {
        char text[600];
        std::snprintf(text, sizeof text,
                      "Unable to find or copy Contact File '%s' for Contact #%lu (converted #%lu).  The file will "
                      "not be copied.",
                      FwToUtf8(name).c_str(), contact->recNum, base);
        KLVMsg::userMsg(text, KLVStyle::failure, MainWindow());
      } else {
        stored = copied;
      }
    }
    // The name passes through the code page conversion; a new "Item" name is plain ASCII and comes
    // out unchanged.
    FwSetText(file.get(), 2, stored);
    FwSetText(file.get(), 3, f->description);
    FwSetCode(file.get(), 4, f->date.code);
    if (file->save() == RC_OK && file->recNum) item->addLink(file->recNum, 1, "", 0);
  }
  return RC_OK;
}

namespace {
// What the links of one run leave to be finished: the earlier items whose
// placeholder for the contact being converted now names the number its item
// is expected to receive, and the items holding placeholders.
struct PendingLinks {
  // Together with patched this concerns only the contact in hand; withPlaceholders gathers over
  // the whole run.
  unsigned long expected = 0;
  std::vector<unsigned long> patched;
  std::vector<unsigned long> withPlaceholders;
};
// Shared by the link functions below and reset by ConvertFwContacts, so only one import can run at
// a time.
PendingLinks pending;

// Negates the contact number in 32 bits, which puts it above the range of item numbers: contact 7
// becomes 4294967289. For 0 the result would be 0, no placeholder at all.
unsigned long Placeholder(unsigned long contactNum) {
  return static_cast<uint32_t>(-static_cast<int32_t>(contactNum));
}
// The linked number is stored signed, so callers cast it to uint32_t first.
bool IsPlaceholder(unsigned long linked) { return linked > 0x7FFFFFFFUL; }

// Gives the link of the stored item to from the number to (0: drops it).
void Relink(KLVItemDef* def, unsigned long itemNum, unsigned long from, unsigned long to) {
  // The item is read afresh from the database and saved again; if it or the link is not found,
  // nothing changes.
  std::unique_ptr<KLVItem> earlier(def->getItem(itemNum, nullptr, 0, 0));
  KLVLinkSubItem* link = earlier ? earlier->linkList.findLink(from) : nullptr;
  if (!link) return;
  if (to) {
    link->linkedRecNum.value = static_cast<int32_t>(to);
  } else {
    link->backLinked = 0;   // no mirror was ever written
    link->markDeleted();
  }
  link->save();
  earlier->save();
}

// After the contact's item was saved as recNum (0: it was not): the earlier
// items patched for it name that number.
void FinishPatchedLinks(KLVItemDef* def, unsigned long recNum) {
  // Nothing is needed when the forecast held. If one of two files was not saved, an item expected
  // as 103 becomes 102 and the links are moved from 103 to 102; with 0 they are dropped.
  if (def && recNum != pending.expected)
    for (unsigned long n : pending.patched) Relink(def, n, pending.expected, recNum);
  pending.patched.clear();
}

// Placeholders of contacts that were never converted go.
void DropPlaceholders(KLVItemDef* def) {
  // An item was listed when it was saved and may have had its placeholders replaced since, so each
  // link is tested again and only those left over go.
  for (unsigned long n : pending.withPlaceholders) {
    std::unique_ptr<KLVItem> item(def ? def->getItem(n, nullptr, 0, 0) : nullptr);
    if (!item) continue;
    bool dropped = false;
    for (int i = 1; i <= item->linkList.numItems; ++i) {
      auto* link = dynamic_cast<KLVLinkSubItem*>(item->linkList.item(i));
      if (!link || (link->flags & RECFLAG_DELETED) ||
          !IsPlaceholder(static_cast<uint32_t>(link->linkedRecNum.value)))
        continue;
      link->backLinked = 0;   // it names no record to remove a mirror from
      link->markDeleted();
      link->save();
      dropped = true;
    }
    // Saved once, after all its links have been gone through, and not at all when none was
    // dropped.
    if (dropped) item->save();
  }
  pending.withPlaceholders.clear();
}
}  // namespace

int ConvertFwContactLinks(AContact* contact, KLVItem* item) {
  FwDataSet& d = FwData();
  KLVItemDef* def = Definition(d.IndividualType);
  const unsigned long self = contact->recNum;
  // Links are found by contact number, so a contact without one has none to convert.
  if (!def || !d.links || self == 0) return RC_OK;
  // Saved after its attached files, each of which adds an item first.
  pending.expected = ItemCount() + 1 + static_cast<unsigned long>(contact->files.numItems);
  pending.patched.clear();
  ALinkSearch search(1, static_cast<long>(self));
  KLVRec* rec = d.links->newRec(DBCMD_FIRST, 0, nullptr, DBFLAG_KEEP_PASSED, &search, 0);
  while (rec) {
    if (auto* link = dynamic_cast<ALink*>(rec)) {
      // A link that does not name this contact as A is taken to name it as B. A contact linked to
      // itself fits neither branch below and is passed over.
      const bool isA = static_cast<unsigned long>(link->contactA.value) == self;
      const long other = isA ? link->contactB.value : link->contactA.value;
      const KLVString& text = isA ? link->textB : link->textA;   // what the other is to this contact
      // The other contact comes later and has no item yet. If 3 is linked to 7, the item of 3
      // holds the placeholder for 7 until 7 is converted and the branch below fills it in. The
      // upper limit keeps the negated number recognizable.
      if (other > 0 && static_cast<unsigned long>(other) > self && other < 0x7FFFFFFFL) {
        const unsigned long placeholder = Placeholder(static_cast<unsigned long>(other));
        if (!item->linkList.findLink(placeholder)) item->addLink(placeholder, 0, FwToUtf8(text), 0);
      } else if (other > 0 && static_cast<unsigned long>(other) < self) {
        // 0 means that the other contact was not converted, and the link is dropped.
        const unsigned long otherItem = FwDataSet::at(d.ContactMap, static_cast<unsigned long>(other));
        if (otherItem && !item->linkList.findLink(otherItem)) {
          std::unique_ptr<KLVItem> earlier(def->getItem(otherItem, nullptr, 0, 0));
          KLVLinkSubItem* placeholder = earlier ? earlier->linkList.findLink(Placeholder(self)) : nullptr;
          // Without a waiting placeholder neither side gets a link. That also drops a second link
          // between the same two contacts, as the first one has used the placeholder up.
          if (placeholder) {
            placeholder->linkedRecNum.value = static_cast<int32_t>(pending.expected);
            placeholder->save();
            // This side is linked only once the earlier item is stored. It is also noted in
            // patched, because the number it now holds is still a forecast.
            if (earlier->save() == RC_OK) {
              pending.patched.push_back(otherItem);
              item->addLink(otherItem, 0, FwToUtf8(text), 0);
            }
          }
        }
      }
    }
    // The next link is fetched before this one is deleted, since the walk continues from the
    // record it is given.
    KLVRec* next = d.links->newRec(DBCMD_NEXT, 0, rec, DBFLAG_KEEP_PASSED, &search, 0);
    delete rec;
    rec = next;
  }
  return RC_OK;
}

int ConvertFwContacts(KLVString path) {
  FwDataSet& d = FwData();
  if (!d.contacts) return RC_OK;
  d.NumContacts = d.contacts->numRecs();
  // Indexed by contact number, with entry 0 unused. An entry left at 0 means not converted; the
  // links and the damage check at the end both rely on that.
  d.ContactMap.assign(d.NumContacts + 1, 0);
  KLVItemDef* individual = Definition(d.IndividualType);
  KLVItemDef* business = Definition(d.BusinessType);
  pending = PendingLinks{};
  unsigned long converted = 0;
  // The contacts an earlier import of this data made, by their id and names.
  FwEarlierItems earlierIndividuals(d.IndividualType, 1, 11), earlierBusinesses(d.BusinessType, 1, 3);
  KLVRec* rec = d.contacts->newRec(DBCMD_FIRST, 0, nullptr, DBFLAG_KEEP_PASSED, nullptr, 0);
  // The contact in hand goes also when a message or a save throws.
  struct Held {
    // A reference, so whichever record rec points to at the end is deleted. Nothing that can throw
    // may come between deleting rec and giving it the next record, or it would be deleted twice.
    KLVRec*& rec;
    ~Held() { delete rec; }
  } held{rec};
  while (rec) {
    auto* contact = dynamic_cast<AContact*>(rec);
    const long kind = contact ? contact->kind.value : 0;
    // Any other kind, or a record that is no contact, has no definition and is passed over without
    // an item.
    KLVItemDef* def = kind == 1 ? individual : kind == 2 ? business : nullptr;
    std::unique_ptr<KLVItem> item(def ? def->getItem(newItem, nullptr, nullptr, 0, 0) : nullptr);
    // The number indexes ContactMap, so it must lie within the size the map was given.
    if (item && contact->recNum >= 1 && contact->recNum <= d.NumContacts) {
      FwSetText(item.get(), 1, contact->id);
      if (kind == 1) {
        // The cast trusts the kind: a contact of kind 1 must be an AIndividualContact, and one of
        // kind 2 an ABusinessContact.
        auto* p = static_cast<AIndividualContact*>(contact);
        const KLVString* texts[] = {&p->title,        &p->firstName,    &p->middleName, &p->lastName, &p->suffix,
                                    &p->informalName, &p->businessName, &p->department, &p->jobTitle,
                                    &p->businessDescription};
        // The id took field 1, so the ten texts fill fields 2 (title) to 11 (business
        // description).
        for (unsigned long n = 0; n < 10; ++n) FwSetText(item.get(), n + 2, *texts[n]);
      } else {
        auto* b = static_cast<ABusinessContact*>(contact);
        FwSetText(item.get(), 2, b->businessName);
        FwSetText(item.get(), 3, b->businessDescription);
      }
      // Matching uses the id and name fields, so these must be set by now. The rest waits until
      // the contact is known to be new, because converting actions and files stores items that a
      // contact brought before would then have twice.
      if (unsigned long before = (kind == 1 ? earlierIndividuals : earlierBusinesses).take(item.get())) {
        // Brought before: kept as it is, with what the user did to it since.
        d.ContactMap[contact->recNum] = before;
        ++d.SkippedContacts;
        KLVRec* next = d.contacts->newRec(DBCMD_NEXT, 0, rec, DBFLAG_KEEP_PASSED, nullptr, 0);
        delete rec;
        rec = next;
        // The new item was never saved and simply goes away.
        continue;
      }
      const ContactFields& f = kind == 1 ? individualFields : businessFields;
      // The order matters. Actions are stored first and raise the item count; the links then
      // forecast this item's number by adding the attached files to that count; the files are
      // stored after that. With the files ahead of the links they would be counted twice.
      ConvertArrays(contact, item.get(), f);
      ConvertActions(contact, item.get());
      ConvertFwContactLinks(contact, item.get());
      ConvertFwContactFiles(contact, item.get(), path);
      KLVString note;
      LoadFwContactNotes(contact, note, path);
      item->setField(f.note, note);
      const bool saved = item->save() == RC_OK && item->recNum;
      // Called for a failed save too, with 0, so that earlier items do not keep a link to a number
      // this contact never received.
      FinishPatchedLinks(individual, saved ? item->recNum : 0);
      if (saved) {
        ++converted;
        d.ContactMap[contact->recNum] = item->recNum;
        for (int i = 1; i <= item->linkList.numItems; ++i)
          if (auto* link = dynamic_cast<KLVLinkSubItem*>(item->linkList.item(i));
              link && IsPlaceholder(static_cast<uint32_t>(link->linkedRecNum.value))) {
            // One entry is enough for an item, however many placeholders it holds.
            pending.withPlaceholders.push_back(item->recNum);
            break;
          }
      }
    }
    KLVRec* next = d.contacts->newRec(DBCMD_NEXT, 0, rec, DBFLAG_KEEP_PASSED, nullptr, 0);
    delete rec;
    rec = next;
  }
  // Only now, with the walk over, is it certain that no later contact will fill the remaining
  // placeholders.
  DropPlaceholders(individual);
  // A contact the walk could not read (a body cut off, say) is damage, not the
  // end of the contacts: the import says so instead of being done.
  auto* table = dynamic_cast<KLVVDb*>(d.contacts->db);
  // Looks at the contacts left without an item. A deleted one is expected, and one that can be
  // read was passed over for another reason, such as its kind; only one that is neither counts as
  // damage.
  for (unsigned long n = 1; table && n <= d.NumContacts; ++n) {
    if (d.ContactMap[n]) continue;
    unsigned char slot[KLVVDB_SLOT_SIZE] = {};
    // If the slot itself cannot be read, the contact is still tried below, and that decides.
    if (table->readSlot(n, slot) == RC_OK && (KLVSlot::status(slot) & RECFLAG_DELETED)) continue;
    std::unique_ptr<KLVRec> readable(d.contacts->newRec(DBCMD_RECNUM, n, nullptr, DBFLAG_KEEP_POSITION, nullptr, 0));
    if (readable) continue;
    // Names the first damaged contact. The count covers items made in this run, not contacts
    // skipped as brought before, and those items stay although the import fails.
    KLVMsg::userMsg(KLVString("The Fernwick file 'contact.db' (with 'contact.dbv') is damaged at contact #") +
                        IString(n) + ": " + IString(converted) + " contacts were converted before it.",
                    KLVStyle::failure, nullptr);
    return RC_FAILED;
  }
  return RC_OK;
}
