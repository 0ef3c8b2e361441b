/*
 * Turns contacts, addresses and phones into text, and copies the data of one contact into another.
 * The address block is the base of the one-line address, the block field value and the merge
 * tokens, so a change to its layout shows in all of them. Single values are fetched by a numeric
 * field code, which ParseContactFieldWord finds from a word, whereas letters are expanded by
 * replacing braced words directly. Individual and business contacts differ in their fields, so the
 * functions test the kind before casting.
 */
#include "klvconttext.h"
#include <string>

namespace {
// The position of a word is its field code, as used by GetContactFieldText, so words cannot be
// moved or inserted without changing the ranges there. Order also decides which word an
// abbreviated token finds.
const char* const fieldWords[50] = {
    "name", "id", "address", "address.line1", "address.line2", "address.line3", "address.line4", "address.city",
    "address.state", "address.zip", "homeAddress", "homeAddress.line1", "homeAddress.line2", "homeAddress.line3",
    "homeAddress.line4", "homeAddress.city", "homeAddress.state", "homeAddress.zip", "workAddress",
    "workAddress.line1", "workAddress.line2", "workAddress.line3", "workAddress.line4", "workAddress.city",
    "workAddress.state", "workAddress.zip", "eMailAddress", "eMailAddress.line1", "eMailAddress.line2",
    "eMailAddress.line3", "eMailAddress.line4", "eMailAddress.city", "eMailAddress.state", "eMailAddress.zip",
    "phone", "homePhone", "workPhone", "fax", "title", "firstName", "middleName", "lastName", "suffix",
    "informalName", "businessName", "businessDescription", "linkTo", "department", "jobTitle", "type"};

std::string str(const KLVString& s) { return s.c_str(); }
std::string nameOf(AContact* c) {
  KLVString n;
  c->getName(n, 'N');
  return str(n);
}
// Gives null for a null contact as well as for a business, so one test of the result covers both
// cases.
AIndividualContact* individual(AContact* c) {
  return c && c->isIndividual() ? static_cast<AIndividualContact*>(c) : nullptr;
}

// Line k (from 1) of a text: lines are split at line feeds and end at a line
// feed or a carriage return.
std::string lineOf(const std::string& text, int k) {
  if (k < 1) return "";
  size_t start = 0;
  for (int i = 1; i < k; ++i) {
    size_t lf = text.find('\n', start);
    if (lf == std::string::npos) return "";
    start = lf + 1;
  }
  size_t end = text.find_first_of("\r\n", start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// The first address of the type wins if there are several; null means there is none.
AContactAddress* addressOfType(AContact* c, long type) {
  for (int i = 1; i <= c->addresses.numItems; ++i)
    if (AContactAddress* a = c->addresses.at(static_cast<unsigned long>(i)); a->type.value == type) return a;
  return nullptr;
}
AContactPhone* phoneOfType(AContact* c, long type) {
  for (int i = 1; i <= c->phones.numItems; ++i)
    if (AContactPhone* p = c->phones.at(static_cast<unsigned long>(i)); p->type.value == type) return p;
  return nullptr;
}
AContactAddress* defaultAddress(AContact* c) { return static_cast<AContactAddress*>(c->addresses.defaultElement()); }
AContactPhone* defaultPhone(AContact* c) { return static_cast<AContactPhone*>(c->phones.defaultElement()); }

std::string block(AContactAddress* a) {
  KLVString t;
  MakeContactAddressBlock(a, t, 0, 0, 0, 0);
  return str(t);
}

// One of the eight values of an address group: 0 the block, 1-4 street lines,
// 5 city, 6 state, 7 zip.
std::string addressValue(AContactAddress* a, int part) {
  // A missing address gives an empty value, so callers can pass on the result of a lookup without
  // testing it.
  if (!a) return "";
  switch (part) {
    case 0: return block(a);
    case 5: return str(a->city);
    case 6: return str(a->state);
    case 7: return str(a->zip);
    default: return lineOf(str(a->address), part);
  }
}

void replaceAll(std::string& text, const std::string& token, const std::string& value) {
  // The search goes on behind the inserted value. A value that contains its own token is therefore
  // not replaced again, which would otherwise loop forever.
  for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
    text.replace(at, token.size(), value);
}
}  // namespace

// Types 1 to 9 index the table and 11 is handled apart, so 10 gives "Error". Labels are padded to
// five characters, which lets the text after them start in the same column.
const char* FwPhoneTypeLabel(long type) {
  static const char* const labels[] = {"Home ", "Work ", "Vac  ", "Cell ", "Fax  ", "Modem", "Sch  ", "Temp ", "Other"};
  if (type >= 1 && type <= 9) return labels[type - 1];
  return type == 11 ? "Pager" : "Error";
}

const char* FwAddressTypeLabel(long type) {
  static const char* const labels[] = {"Home ", "Work ", "Vac  ", "EMail", "Sch  ", "Temp ", "Other"};
  return type >= 1 && type <= 7 ? labels[type - 1] : "Error";
}

// Type 4 with number 555 0100 and note "evenings" gives "Cell   555 0100   evenings": the padded
// label, two spaces, the number, three spaces and the note.
int MakeContactPhoneText(AContactPhone* phone, KLVString& text, int withLabel, int withNote) {
  std::string t;
  if (withLabel) t = std::string(FwPhoneTypeLabel(phone->type.value)) + "  ";
  t += str(phone->phoneNumber);
  if (withNote && phone->note.length()) t += "   " + str(phone->note);
  text = t.c_str();
  return RC_OK;
}

// Builds the lines in fixed order: name, job title, department, business name, street, then city,
// state and zip. The owner may be null, in which case the lines taken from it are left out. For a
// business owner only the name line can appear, whatever the other switches say.
int MakeContactAddressBlock(AContactAddress* a, KLVString& text, int withName, int withBusinessName, int withDepartment,
                            int withJobTitle) {
  std::string t;
  AContact* owner = a->ownerContact();
  if (withName && owner) t += nameOf(owner) + "\n";
  if (AIndividualContact* i = individual(owner)) {
    if (withJobTitle && i->jobTitle.length()) t += str(i->jobTitle) + "\n";
    if (withDepartment && i->department.length()) t += str(i->department) + "\n";
    if (withBusinessName && i->businessName.length()) t += str(i->businessName) + "\n";
  }
  t += str(a->address);
  // Trailing blanks and line ends are cut before the city line is added, so a street text ending
  // in a line feed leaves no empty line. The cut works on the whole text so far: with an empty
  // street it removes the line feed after the name, which the city line then brings back.
  size_t keep = t.find_last_not_of(" \t\r\n");
  t.erase(keep == std::string::npos ? 0 : keep + 1);
  // One filled part is enough for the line, and the comma and space are then written even if the
  // other parts are empty.
  if (a->city.length() || a->state.length() || a->zip.length())
    t += "\n" + str(a->city) + ", " + str(a->state) + " " + str(a->zip);
  text = t.c_str();
  return RC_OK;
}

int MakeContactAddressLine(AContactAddress* a, KLVString& text, int withName, int withLabel, int withNote,
                           int withBusinessName, int withDepartment, int withJobTitle) {
  KLVString b;
  MakeContactAddressBlock(a, b, withName, withBusinessName, withDepartment, withJobTitle);
  std::string line;
  // Line feeds become ", " and carriage returns are dropped, so "1 Main St\r\nSpringfield, IL
  // 62701" reads "1 Main St, Springfield, IL 62701". Label and note are added after this step and
  // keep their text unchanged.
  for (char ch : str(b)) {
    if (ch == '\r') continue;
    if (ch == '\n') line += ", ";
    else line += ch;
  }
  std::string t = withLabel ? std::string(FwAddressTypeLabel(a->type.value)) + "  " : std::string();
  t += line;
  if (withNote && a->note.length()) t += "   " + str(a->note);
  text = t.c_str();
  return RC_OK;
}

// A field the contact doesn't have, such as a first name for a business or a phone that is
// missing, gives an empty text and RC_OK. Code 46 gives "<Error>" but also returns RC_OK; only
// codes outside the table return FW_NO_KEY.
int GetContactFieldText(AContact* c, int code, KLVString& text) {
  AIndividualContact* i = individual(c);
  std::string v;
  if (code == 0) v = nameOf(c);
  else if (code == 1) v = str(c->id);
  else if (code >= 2 && code <= 9) v = addressValue(defaultAddress(c), code == 2 ? 0 : code - 2);
  else if (code >= 10 && code <= 33) {
    // Codes 10 to 33 are three groups of eight, for address types 1, 2 and 4. Code 23 gives 13 / 8
    // = 1, so type 2, and 13 % 8 = 5, the city, which matches "workAddress.city" in fieldWords.
    static const long types[] = {1, 2, 4};
    v = addressValue(addressOfType(c, types[(code - 10) / 8]), (code - 10) % 8);
  } else if (code == 34) {
    if (AContactPhone* p = defaultPhone(c)) v = str(p->phoneNumber);
  } else if (code >= 35 && code <= 37) {
    static const long types[] = {1, 2, 5};
    if (AContactPhone* p = phoneOfType(c, types[code - 35])) v = str(p->phoneNumber);
  } else if (code >= 38 && code <= 43) {
    if (i) {
      // The order must follow words 38 to 43 of fieldWords, since code - 38 is the index.
      const KLVString* fields[] = {&i->title, &i->firstName, &i->middleName, &i->lastName, &i->suffix, &i->informalName};
      v = str(*fields[code - 38]);
    }
  } else if (code == 44) v = str(c->businessNameText());
  else if (code == 45) {
    v = i ? str(i->businessDescription) : str(static_cast<ABusinessContact*>(c)->businessDescription);
  } else if (code == 46) v = "<Error>";
  else if (code == 47 || code == 48) {
    if (i) v = str(code == 47 ? i->department : i->jobTitle);
  } else if (code == 49) v = c->kind.value == 1 ? "Individual" : "Business";
  else {
    text = "<Error>";
    return FW_NO_KEY;
  }
  text = v.c_str();
  return RC_OK;
}

int ParseContactFieldWord(const char* token, int& code) {
  std::string t = token ? token : "";
  if (!t.empty() && t.front() == '{') t.erase(0, 1);
  if (!t.empty() && t.back() == '}') t.pop_back();
  // The comparison covers only the token's length, so an abbreviation finds the first word that
  // starts with it: "home" gives 10, homeAddress, and not 35, homePhone.
  for (int n = 0; n < 50; ++n) {
    if (FwCompareText(fieldWords[n], t.c_str(), t.size()) == 0) {
      code = n;
      return RC_OK;
    }
  }
  code = 0;
  return RC_FAILED;
}

// Works on a copy and writes it back to text at the end. Tokens are matched with case, unlike in
// ParseContactFieldWord. A token that gets no replacement stays in the text as it is, for instance
// "{firstName}" for a business.
int ExpandContactMergeFields(AContact* c, KLVString& text) {
  std::string t = str(text);
  // The closing brace is part of the search text, so "{address}" cannot match the start of
  // "{address.city}" and the shorter word may be replaced first.
  auto put = [&t](const char* word, const std::string& value) { replaceAll(t, std::string("{") + word + "}", value); };
  put("type", c->kind.value == 1 ? "Individual" : "Business");
  put("name", nameOf(c));
  put("id", str(c->id));
  // The line tokens of a merge take lines of the whole block.
  auto addressGroup = [&put](const char* word, AContactAddress* a) {
    // With street "1 Main St" and a city, line2 is the city line here, whereas field code 4 for
    // the same address is empty because it reads the street text alone.
    std::string b = block(a);
    put(word, b);
    static const char* const parts[] = {".line1", ".line2", ".line3", ".line4"};
    for (int k = 1; k <= 4; ++k) put((std::string(word) + parts[k - 1]).c_str(), lineOf(b, k));
    put((std::string(word) + ".city").c_str(), str(a->city));
    put((std::string(word) + ".state").c_str(), str(a->state));
    put((std::string(word) + ".zip").c_str(), str(a->zip));
  };
  // The typed addresses are looked up only when there is a default address. Without one, the
  // tokens of all four groups stay in the text; the phones below work the same way.
  if (AContactAddress* a = defaultAddress(c)) {
    addressGroup("address", a);
    if (AContactAddress* h = addressOfType(c, 1)) addressGroup("homeAddress", h);
    if (AContactAddress* w = addressOfType(c, 2)) addressGroup("workAddress", w);
    if (AContactAddress* e = addressOfType(c, 4)) addressGroup("eMailAddress", e);
  }
  if (AContactPhone* p = defaultPhone(c)) {
    put("phone", str(p->phoneNumber));
    if (AContactPhone* h = phoneOfType(c, 1)) put("homePhone", str(h->phoneNumber));
    if (AContactPhone* w = phoneOfType(c, 2)) put("workPhone", str(w->phoneNumber));
    if (AContactPhone* f = phoneOfType(c, 5)) put("fax", str(f->phoneNumber));
  }
  if (AIndividualContact* i = individual(c)) {
    put("title", str(i->title));
    put("firstName", str(i->firstName));
    put("middleName", str(i->middleName));
    put("lastName", str(i->lastName));
    put("suffix", str(i->suffix));
    put("informalName", str(i->informalName));
    put("department", str(i->department));
    put("jobTitle", str(i->jobTitle));
    put("businessName", str(i->businessName));
    put("businessDescription", str(i->businessDescription));
  } else {
    auto* b = static_cast<ABusinessContact*>(c);
    put("businessName", str(b->businessName));
    put("businessDescription", str(b->businessDescription));
  }
  text = t.c_str();
  return RC_OK;
}

namespace {
// Each element is made by the target's array, filled by the copy function and saved before the
// next one is made. What the target already holds is not removed.
template <class Element, class Copy>
void appendAll(AFwArrayOf<Element>& to, AFwArrayOf<Element>& from, Copy copy) {
  for (int n = 1; n <= from.numItems; ++n) {
    auto* made = static_cast<Element*>(to.newRec(DBCMD_NEW, 0, nullptr, 0, nullptr, 0));
    copy(*made, *from.at(static_cast<unsigned long>(n)));
    made->save();
  }
}
}  // namespace

// The target keeps its own kind, and the fields are mapped to it at the end. Its elements are
// saved as they are made, but the target itself is only marked as changed, so saving it is left to
// the caller.
int CopyContactData(AContact* target, AContact* source) {
  target->flags = source->flags;
  target->ramFlags |= RECFLAG_CHANGED;
  target->id = source->id;
  // The copy functions list the fields one by one, so a field added to an element class is carried
  // over only if it is added here too.
  appendAll(target->addresses, source->addresses, [](AContactAddress& t, AContactAddress& s) {
    t.options.value = s.options.value;
    t.type.value = s.type.value;
    t.address = s.address;
    t.city = s.city;
    t.state = s.state;
    t.zip = s.zip;
    t.note = s.note;
  });
  appendAll(target->phones, source->phones, [](AContactPhone& t, AContactPhone& s) {
    t.type.value = s.type.value;
    t.phoneNumber = s.phoneNumber;
    t.note = s.note;
  });
  appendAll(target->codes, source->codes, [](AContactCode& t, AContactCode& s) {
    t.code.value = s.code.value;
    t.note = s.note;
  });
  appendAll(target->files, source->files, [](AContactFile& t, AContactFile& s) {
    t.type.value = s.type.value;
    t.fileName = s.fileName;
    t.description = s.description;
    t.date.code = s.date.code;
  });
  appendAll(target->actions, source->actions, [](AContactAction& t, AContactAction& s) {
    t.completed.value = s.completed.value;
    t.type.value = s.type.value;
    t.frequency.value = s.frequency.value;
    t.date.code = s.date.code;
    t.time.code = s.time.code;
    t.userName = s.userName;
    t.summary = s.summary;
    t.note = s.note;
  });
  AIndividualContact* ti = individual(target);
  AIndividualContact* si = individual(source);
  if (ti && si) {
    // Pairs of target and source fields, target first. They are pointers, so the assignment below
    // changes the contact's own strings.
    for (auto [to, from] : {std::pair{&ti->title, &si->title}, {&ti->firstName, &si->firstName},
                            {&ti->middleName, &si->middleName}, {&ti->lastName, &si->lastName},
                            {&ti->suffix, &si->suffix}, {&ti->informalName, &si->informalName},
                            {&ti->businessName, &si->businessName}, {&ti->department, &si->department},
                            {&ti->jobTitle, &si->jobTitle}, {&ti->businessDescription, &si->businessDescription}})
      *to = *from;
  } else if (ti) {
    auto* sb = static_cast<ABusinessContact*>(source);
    // A business has no values for these fields, so they are emptied; otherwise the target would
    // keep those of the person it held before.
    for (KLVString* f : {&ti->title, &ti->firstName, &ti->middleName, &ti->lastName, &ti->suffix, &ti->informalName,
                         &ti->department, &ti->jobTitle})
      *f = "";
    ti->businessName = sb->businessName;
    ti->businessDescription = sb->businessDescription;
  } else {
    auto* tb = static_cast<ABusinessContact*>(target);
    // For a business target only the business name and description are taken over; the personal
    // names, department and job title of an individual source have no place in it.
    tb->businessName = source->businessNameText();
    tb->businessDescription =
        si ? si->businessDescription : static_cast<ABusinessContact*>(source)->businessDescription;
  }
  return RC_OK;
}
