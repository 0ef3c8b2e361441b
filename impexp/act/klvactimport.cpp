// The ACT! import.
#include "klvactimport.h"

#include <map>
#include <utility>
#include "klvbuiltinjobs.h"
#include "klvcontactimport.h"
#include "klvprog.h"
#include "klvrecfuncs.h"
#include "klvrexxglobals.h"

// The order has to match the columns of the file. A name with a blank is read back without it,
// "First Name" as FirstName and "Business Name" as BusinessName, so renaming a column here cuts
// off the code that reads its variable.
const char* const ActColumns =
    "Business Name,FullName,Address1,Address2,Address3,City,State,Zip,BusPhone,Fax,"
    "BusPhoneExt,FaxExt,Job Title,Asst,Informal Name,Result,Codeval,Refby,u1,u2,"
    "u3,u4,u5,u6,u7,u8,u9,u10,u11,u12,"
    "u13,u14,u15,HomePhone,HomeExt,HomeAdd1,HomeAdd2,HomeCity,HomeState,HomeZip,"
    "Alt1Name,Alt1Title,Alt1Phone,Alt1Ext,Alt2Name,Alt2Title,Alt2Phone,Alt2Ext,Letter,Owner,"
    "Mgr,CountryPhoneCode,CellPhone,Library,First Name,Last Name,Email,EmailServer";

namespace {
const char* const crlf = "\r\n";

bool Contains(const std::string& line, const char* marker) { return line.find(marker) != std::string::npos; }

// The text from the tenth character on: what follows a marker of nine.
std::string AfterMarker(const std::string& line) { return line.size() > 9 ? line.substr(9) : std::string(); }

// Finds the first and last name among the words of the full name and stores what lies around them.
// "Dr John Q Smith Jr" with John and Smith gives positions 2 and 4: "Dr" goes to field 2, "Q" to
// field 4 and "Jr" to field 6.
void ImportNames(RexxGlobals* g) {
  const std::vector<std::string> words = NameWords(Var(g, "FullName").std());
  const std::string firstName = Var(g, "FirstName").std(), lastName = Var(g, "LastName").std();
  size_t firstPos = 0, lastPos = 0;
  for (size_t i = 1; i <= words.size(); ++i) {
    // The search does not stop at a match, so of a word that occurs twice the later position
    // counts.
    if (!firstName.empty() && words[i - 1] == firstName) firstPos = i;
    if (!lastName.empty() && words[i - 1] == lastName) lastPos = i;
  }
  // A name not found among the words is taken to be the first or the last word, so "John Smith"
  // leaves nothing over for the three fields.
  if (!firstPos) firstPos = 1;
  if (!lastPos) lastPos = words.size();
  SetField(g, 2, JoinWords(words, 1, firstPos - 1), "String", "Cur");
  SetField(g, 4, JoinWords(words, firstPos + 1, lastPos - 1), "String", "Cur");
  SetField(g, 6, JoinWords(words, lastPos + 1, words.size()), "String", "Cur");
}

// A phone with its extension appended (also to an empty phone).
KLVString WithExtension(RexxGlobals* g, const char* phone, const char* ext) {
  // "555-0100" with extension 12 becomes "555-0100 Ext: 12". An extension alone also gives a text
  // that is not empty, so the caller still records a phone for it.
  KLVString number = Var(g, phone);
  const KLVString extension = Var(g, ext);
  if (!extension.isEmpty()) number = number + " Ext: " + extension;
  return number;
}

KLVString AltNote(RexxGlobals* g, const char* name, const char* title) {
  KLVString note = Var(g, name);
  if (!Var(g, title).isEmpty()) note = note + " " + Var(g, title);
  return note;
}

void AddDocument(RexxGlobals* g, const char* variable, const char* fileTypeName) {
  const KLVString path = Var(g, variable);
  if (path.isEmpty()) return;
  GetRecByNum(g, 0, ImportState.fileType, 1);
  const unsigned long type = FindOrAddRecGivenField(g, fileTypeName, ImportState.fileTypeType, 1);
  SetField(g, 1, IString(type), "Int", "Temp");
  SetField(g, 2, path, "String", "Temp");
  // The file record is saved first because the link needs its number; a result of 0 makes no link.
  if (const unsigned long file = SaveRecToOutputDb(g, 0, "Temp")) AddLink(g, file, 0);
}

// Fields 1 to 4 of a history or activity line: text up to each tab, the rest
// of the line again once no tab is left; each without blanks at its ends.
std::vector<std::string> FourFields(std::string rest) {
  std::vector<std::string> fields;
  // There are always four entries, so callers may index 0 to 3 unchecked. "a", tab, "b" gives a,
  // b, b, b; what follows a fourth tab is dropped.
  for (int i = 0; i < 4; ++i) {
    const size_t tab = rest.find('\t');
    if (tab == std::string::npos) {
      fields.push_back(Stripped(rest, " ", true));
      continue;
    }
    fields.push_back(Stripped(rest.substr(0, tab), " ", true));
    rest = rest.substr(tab + 1);
  }
  return fields;
}

KLVString TimeOf(const std::string& field) { return field == "None" ? std::string() : field; }

std::string HistoryType(const std::string& type) {
  // Types are compared whole and with case; one that is not in the table passes through unchanged.
  static const std::pair<const char*, const char*> renames[] = {
      {"Meeting Held", "Meet"}, {"Last Meet", "Meet"}, {"Completed Call", "Call"},
      {"To-do Done", "To-do"},  {"Letter Name", "Letter"}};
  for (const auto& [from, to] : renames)
    if (type == from) return to;
  return type;
}
}  // namespace

std::vector<ActNotesBlock> ReadActNotesBlocks(const std::vector<std::string>& lines) {
  // Sections only move forward in this order. "HISTORY:=" ahead of "NOTES:=" is ignored, and a
  // second "NOTES:=" within the notes is kept as a line of text.
  enum Section { beforeNotes, notes, history, activities };
  std::vector<ActNotesBlock> blocks;
  Section section = beforeNotes;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    // A contact line counts as the start of a block only with the company line right behind it;
    // otherwise it is treated like any other line.
    if (Contains(line, "CONTACT:=") && i + 1 < lines.size() && Contains(lines[i + 1], "COMPANY:=")) {
      // Both markers are nine characters long, so "CONTACT:=Ann Lee" gives "Ann Lee".
      blocks.push_back({AfterMarker(line), AfterMarker(lines[i + 1]), {}, {}, {}});
      section = beforeNotes;
      ++i;
      continue;
    }
    if (blocks.empty()) continue;
    ActNotesBlock& block = blocks.back();
    if (section == beforeNotes && line == "NOTES:=") {
      section = notes;
    } else if (section == notes && line == "HISTORY:=") {
      section = history;
    } else if (section == history && line == "ACTIVITIES:=") {
      section = activities;
    } else if (section == notes) {
      // Empty lines are kept here, as they separate paragraphs of a note; the other two sections
      // drop them.
      if (line != "There are no notes for this contact.") block.notes.push_back(line);
    } else if (section == history) {
      if (!line.empty() && line != "You have no history for this contact.") block.history.push_back(line);
    } else if (section == activities) {
      if (!line.empty() && line != "There are no activities for this contact.") block.activities.push_back(line);
    }
  }
  return blocks;
}

int ImportActContact(RexxGlobals* g, int isBusiness) {
  if (!isBusiness && !Var(g, "FullName").isEmpty()) ImportNames(g);

  KLVString address = Var(g, "Address1");
  if (!Var(g, "Address2").isEmpty()) address = address + crlf + Var(g, "Address2");
  if (!Var(g, "Address3").isEmpty()) address = address + crlf + Var(g, "Address3");
  const KLVString city = Var(g, "City"), state = Var(g, "State"), zip = Var(g, "Zip");
  // One filled part is enough: a city alone makes a work address.
  if (!address.isEmpty() || !city.isEmpty() || !state.isEmpty() || !zip.isEmpty())
    AddContactAddress(g, ADDRESS_WORK, address, city, state, zip, nullptr, nullptr);
  KLVString home = Var(g, "HomeAdd1");
  if (!Var(g, "HomeAdd2").isEmpty()) home = home + crlf + Var(g, "HomeAdd2");
  const KLVString homeCity = Var(g, "HomeCity"), homeState = Var(g, "HomeState"), homeZip = Var(g, "HomeZip");
  if (!home.isEmpty() || !homeCity.isEmpty() || !homeState.isEmpty() || !homeZip.isEmpty())
    AddContactAddress(g, ADDRESS_HOME, home, homeCity, homeState, homeZip, nullptr, nullptr);
  const KLVString email = Var(g, "Email"), server = Var(g, "EmailServer");
  if (!email.isEmpty() || !server.isEmpty()) AddContactAddress(g, ADDRESS_EMAIL, email, "", "", "", nullptr, &server);

  const KLVString busPhone = WithExtension(g, "BusPhone", "BusPhoneExt");
  const KLVString country = Var(g, "CountryPhoneCode");
  if (!busPhone.isEmpty()) {
    const KLVString note = KLVString("country code = ") + country;
    // A note is added only for a code other than "1": 44 gives "country code = 44", while "1" or
    // no code gives none.
    AddPhoneRecord(g, PHONE_WORK, busPhone, country.isEmpty() || country == "1" ? nullptr : &note);
  }
  const KLVString fax = WithExtension(g, "Fax", "FaxExt");
  if (!fax.isEmpty()) AddPhoneRecord(g, PHONE_FAX_WORK, fax, nullptr);
  const KLVString homePhone = WithExtension(g, "HomePhone", "HomeExt");
  if (!homePhone.isEmpty()) AddPhoneRecord(g, PHONE_HOME, homePhone, nullptr);
  for (const char* alt : {"Alt1", "Alt2"}) {
    const std::string a = alt;
    const KLVString phone = WithExtension(g, (a + "Phone").c_str(), (a + "Ext").c_str());
    const KLVString note = AltNote(g, (a + "Name").c_str(), (a + "Title").c_str());
    // An alternate contact with a name but no phone is still recorded, so that the name in the
    // note is not lost.
    if (!phone.isEmpty() || !Var(g, (a + "Name").c_str()).isEmpty()) AddPhoneRecord(g, PHONE_WORK, phone, &note);
  }
  const KLVString cell = Var(g, "CellPhone");
  if (!cell.isEmpty()) AddPhoneRecord(g, PHONE_CELLULAR, cell, nullptr);

  AddContactCode(g, Var(g, "Codeval"), false);
  AddDocument(g, "Letter", "Letter");
  AddDocument(g, "Library", "Library");

  std::string note;
  auto addLine = [&note, g](const char* prefix, const char* variable) {
    const KLVString value = Var(g, variable);
    if (!value.isEmpty()) note += prefix + value.std() + crlf;
  };
  addLine("Assistant: ", "Asst");
  addLine("Referred by ", "Refby");
  // Each filled user field becomes a line of its own: u3 holding "gold" gives "User field3: gold".
  for (int u = 1; u <= 15; ++u) {
    const std::string n = std::to_string(u);
    addLine(("User field" + n + ": ").c_str(), ("u" + n).c_str());
  }
  note = Stripped(note, crlf, true);
  if (!note.empty()) SetField(g, ImportState.noteField, note, "String", "Cur");
  // Set even when the note is empty; otherwise ImportActContactDetails would pick up the note of
  // the contact before.
  SetVar(g, "notes", note);
  return RC_OK;
}

int ImportActContactDetails(RexxGlobals* g, const ActNotesBlock& block) {
  // Starts from the note ImportActContact left, so it has to run after it for the same contact.
  // The note field is then written again with both parts.
  std::string text = Var(g, "notes").std();
  if (!text.empty()) text += crlf;
  // An empty line is written as one blank, so it stays in the text as a line.
  for (const std::string& line : block.notes) text += (line.empty() ? std::string(" ") : line) + crlf;
  if (!text.empty()) {
    text = Stripped(text, crlf, false);
    SetField(g, ImportState.noteField, text, "String", "Cur");
  }
  SetVar(g, "notes", text);
  for (const std::string& line : block.history) {
    const std::vector<std::string> f = FourFields(line);
    // The two kinds of line order their fields differently: history has the time second and the
    // type third, an activity has the type first and the time third.
    AddActionRecord(g, f[0], TimeOf(f[1]), HistoryType(f[2]), 1, f[3], true);
  }
  for (const std::string& line : block.activities) {
    const std::vector<std::string> f = FourFields(line);
    AddActionRecord(g, f[1], TimeOf(f[2]), f[0], 0, f[3], true);
  }
  return RC_OK;
}

int ImportActFiles(RexxGlobals* g, KLVString fileIn1, KLVString fileIn2) {
  if (!RXCHECK(g != NULL)) return RC_FAILED;
  if (fileIn1.isEmpty()) {
    KLVMsg::userMsg("The following arguments are expected: FILEIN1 FILEIN2\n    FILEIN1 is required.",
                    KLVStyle::failure, nullptr);
    return RC_NO_FIELD;
  }
  std::vector<std::string> contacts, notesLines;
  if (!ReadImportFile(g, fileIn1, contacts)) return RC_FAILED;
  if (!LookUpImportTypes(g, true)) return RC_FAILED;
  // Both files and the item types are checked before the loop, so a failure here ends the job
  // before any contact is saved.
  if (!fileIn2.isEmpty() && !ReadImportFile(g, fileIn2, notesLines)) return RC_FAILED;
  g->SetDefaultDelimiter(",");

  // Blocks wait for their contact and company in any order; two blocks of one
  // pair go to its contacts in turn.
  const std::vector<ActNotesBlock> blocks = ReadActNotesBlocks(notesLines);
  // The map points into blocks, which therefore has to outlive it and must not grow or shrink.
  std::multimap<std::pair<std::string, std::string>, const ActNotesBlock*> pending;
  for (const ActNotesBlock& b : blocks) pending.emplace(std::make_pair(b.contactName, b.companyName), &b);

  SetVar(g, "contactName", "");
  SetVar(g, "companyName", "");
  for (const std::string& line : contacts) {
    if (line.empty()) continue;
    const int isBusiness = StartContactRecord(g, line, ActColumns);
    ImportActContact(g, isBusiness);
    // Full name and company must both match exactly, case included. A contact without a block is
    // saved without these details, and a block without a contact is left unused.
    const auto match = pending.find(std::make_pair(Var(g, "FullName").std(), Var(g, "BusinessName").std()));
    if (match != pending.end()) {
      SetVar(g, "contactName", match->second->contactName);
      SetVar(g, "companyName", match->second->companyName);
      ImportActContactDetails(g, *match->second);
      // Removed once used, so that the next contact with the same name and company gets another
      // block, or none.
      pending.erase(match);
    }
    // Saved only now, so that the notes and actions added to "Cur" above are part of the record.
    SaveRecToOutputDb(g, 0, "Cur");
  }
  return RC_OK;
}
