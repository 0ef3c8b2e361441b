/*
 * Turns the special fields of contact records into text: personal and business names, multi-line
 * address blocks and one-line summaries of phones and addresses. Fields are found by special field
 * id rather than by number, so the code works on a record of any type that carries those ids. Both
 * address texts run through FormatAddress; the multi-line one adds name lines read from the owning
 * record, the one-line one then folds the line breaks into commas. The lookups at the end go from
 * a type name to a sub-record and on to one of its fields.
 */
#include "klvcontacttext.h"

#include <string>
#include "item.h"
#include "klvfieldmatch.h"
#include "klvfieldvalue.h"
#include "klvint.h"
#include "klvrec.h"

namespace {

// An empty word adds no space either, so a missing middle name leaves no double blank.
void appendWord(KLVString& text, const KLVString& word) {
  if (word.isEmpty()) return;
  if (!text.isEmpty()) text += " ";
  text += word;
}

// The line break follows the line, so the text ends in one after the last line added.
void appendLine(KLVString& text, const KLVString& line) {
  if (line.isEmpty()) return;
  text += line;
  text += "\n";
}

// Without an options field a sub-record shows its owner's name and business.
int addressOptions(KLVRec* rec) {
  unsigned long n = rec->findSpecialFieldNum(addressOptionsFieldId);
  if (n == 0) return ADDRESS_WITH_NAME | ADDRESS_WITH_BUSINESS;
  return rec->getSpecialFieldAsInt(addressOptionsFieldId).value;
}

// Null for a record that is no sub-record, and for a sub-record that sits in no array.
KLVRec* ownerOf(KLVRec* rec) {
  auto* sub = dynamic_cast<KLVSubRec*>(rec);
  return sub && sub->ownerArray ? sub->ownerArray->parentRec : nullptr;
}

}  // namespace

void StripWhiteSpace(KLVString& text) {
  static const char* const blanks = " \t\n\v\f\r";
  std::string& s = text.std();
  size_t end = s.find_last_not_of(blanks);
  if (end == std::string::npos) {
    s.clear();
    return;
  }
  // The tail goes first; a non-blank character is known to remain, so the search for the first one
  // below succeeds.
  s.erase(end + 1);
  s.erase(0, s.find_first_not_of(blanks));
}

// Dr., Ann, Lee and Jr. without a middle name give "Dr. Ann Lee, Jr."; a suffix alone gets no
// comma.
KLVString MakeIndividualName(KLVRec* rec) {
  KLVString name = rec->getSpecialField(titleFieldId);
  appendWord(name, rec->getSpecialField(firstNameFieldId));
  appendWord(name, rec->getSpecialField(middleNameFieldId));
  appendWord(name, rec->getSpecialField(lastNameFieldId));
  const KLVString& suffix = rec->getSpecialField(suffixFieldId);
  if (!suffix.isEmpty()) {
    if (!name.isEmpty()) name += ", ";
    name += suffix;
  }
  return name;
}

KLVString MakeBusinessName(KLVRec* rec) { return rec->getSpecialField(businessNameFieldId); }

KLVString FormatAddress(const KLVString& addressLines, const KLVString& city, const KLVString& state,
                        const KLVString& zip, const KLVString& country, const KLVString& contactName,
                        const KLVString& businessName, const KLVString& department, const KLVString& jobTitle) {
  KLVString text;
  appendLine(text, contactName);
  appendLine(text, jobTitle);
  appendLine(text, department);
  appendLine(text, businessName);
  if (!addressLines.isEmpty()) {
    text += addressLines;
    // Trims the whole text, not just the address lines, so a line break stored at their end does
    // not put a blank line before the city.
    StripWhiteSpace(text);
  }
  // Separators depend on what follows: "Springfield, IL 62701", without a state "Springfield,
  // 62701", without a city "IL 62701".
  if (!city.isEmpty() || !state.isEmpty() || !zip.isEmpty()) {
    if (!text.isEmpty()) text += "\n";
    if (!city.isEmpty()) {
      text += city;
      if (!state.isEmpty() || !zip.isEmpty()) text += ", ";
    }
    if (!state.isEmpty()) {
      text += state;
      if (!zip.isEmpty()) text += " ";
    }
    text += zip;
  }
  if (!country.isEmpty()) {
    if (!text.isEmpty()) text += "\n";
    text += country;
  }
  return text;
}

KLVString MakeAddressText(KLVRec* rec) {
  KLVString name, business, department, jobTitle;
  // The options come from the address sub-record but the names from its owner; with no owner the
  // address stands alone.
  KLVRec* owner = rec->isSubRec() ? ownerOf(rec) : nullptr;
  if (owner) {
    int options = addressOptions(rec);
    if (options & ADDRESS_WITH_NAME) name = MakeIndividualName(owner);
    if (options & ADDRESS_WITH_BUSINESS) business = MakeBusinessName(owner);
    if (options & ADDRESS_WITH_DEPARTMENT) department = owner->getSpecialField(departmentFieldId);
    if (options & ADDRESS_WITH_JOB_TITLE) jobTitle = owner->getSpecialField(jobTitleFieldId);
  }
  return FormatAddress(rec->getSpecialField(iconTextFieldId), rec->getSpecialField(cityFieldId),
                       rec->getSpecialField(stateFieldId), rec->getSpecialField(zipCodeFieldId),
                       rec->getSpecialField(countryFieldId), name, business, department, jobTitle);
}

namespace {

// "Kind: " from the integer field carrying kindId, when the record has one.
KLVString kindPrefix(KLVRec* rec, unsigned long kindId) {
  unsigned long n = rec->findSpecialFieldNum(kindId);
  // The cast to KLVInt below holds only for integer field types, so the type is checked first.
  if (n == 0 || !rec->recDef || !IsIntFieldType(rec->fieldInfo[n].type)) return KLVString();
  return GetDisplayStringForRecNumField(rec->recDef, static_cast<int>(n), *static_cast<KLVInt*>(rec->fieldData(n))) +
         ": ";
}

void appendNote(KLVString& text, KLVRec* rec) {
  const KLVString& note = rec->getSpecialField(noteFieldId);
  if (!note.isEmpty()) text += ", " + note;
}

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
  // The search resumes behind the inserted text, so a replacement that contains the searched text
  // is not replaced again. The searched text must not be empty: it would match at each position
  // and the loop would not end.
  for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size())) s.replace(at, from.size(), to);
}

KLVRec* findContactSubRec(KLVRec* rec, const char* typeName, unsigned long kindId, const char* kind) {
  unsigned long type = KLVItemDef::getDefType(typeName);
  if (type == 0) return nullptr;
  // A null kind asks for the default sub-record of the type instead of one matched by its kind.
  return kind ? FindSubRecGivenType(rec, type, kindId, kind) : rec->findDefaultSubRec(type);
}

}  // namespace

// The long form reads like "Home: 555-0100, after six", the short form just "555-0100".
KLVString MakeDataStringForPhone(KLVRec* rec, KLVIntArray*, int shortForm) {
  KLVString text = shortForm ? KLVString() : kindPrefix(rec, typeFieldId);
  text += rec->getSpecialField(iconTextFieldId);
  if (!shortForm) appendNote(text, rec);
  return text;
}

KLVString MakeDataStringForAddress(KLVRec* rec, KLVIntArray*, int shortForm) {
  KLVString text = shortForm ? KLVString() : kindPrefix(rec, addressTypeFieldId);
  KLVString block = FormatAddress(rec->getSpecialField(iconTextFieldId), rec->getSpecialField(cityFieldId),
                                  rec->getSpecialField(stateFieldId), rec->getSpecialField(zipCodeFieldId),
                                  rec->getSpecialField(countryFieldId), "", "", "", "");
  // The two-character break must go first; replacing "\n" before it would leave a stray "\r" in
  // front of each comma.
  replaceAll(block.std(), "\r\n", ", ");
  replaceAll(block.std(), "\n", ", ");
  text += block;
  if (!shortForm) appendNote(text, rec);
  return text;
}

KLVRec* FindAddressRec(KLVRec* rec, const char* kind) { return findContactSubRec(rec, "Address", addressTypeFieldId, kind); }
KLVRec* FindPhoneRec(KLVRec* rec, const char* kind) { return findContactSubRec(rec, "Phone", typeFieldId, kind); }

// An empty result can mean that no such address exists or that its field is empty; a caller that
// must tell them apart needs FindAddressRec.
KLVString FindAddressField(KLVRec* rec, const char* kind, int specialId) {
  KLVRec* sub = FindAddressRec(rec, kind);
  return sub ? sub->getSpecialField(static_cast<unsigned long>(specialId)) : KLVString();
}

KLVString FindPhoneField(KLVRec* rec, const char* kind, int specialId) {
  KLVRec* sub = FindPhoneRec(rec, kind);
  return sub ? sub->getSpecialField(static_cast<unsigned long>(specialId)) : KLVString();
}
