// The GoldMine import.
#include "klvgoldmine.h"

#include <string>
#include <vector>
#include "klvbuiltinjobs.h"
#include "klvcontactimport.h"
#include "klvprog.h"
#include "klvrecfuncs.h"
#include "klvrexxglobals.h"

// Reads a contact export line by line and has a record saved for each contact, the run state g
// carrying the values between the steps. ImportGoldMineFile joins notes that run over several
// lines. StartContactRecord gets each contact line together with this list of names, and the later
// steps fetch the values from g by variable name and write them to the record "Cur". The order
// matters: start the record, complete its note, fill the fields, then save. The names must follow
// the order of the file's columns.
const char* const GoldMineColumns =
    "Business Name,FullName,Last Name,Job Title,Address1,Address2,City,State,Zip,Country,"
    "Phone1,Phone1Ext,Phone2,Phone2Ext,Phone3,Phone3Ext,Fax,Phone4Ext,Informal Name,Department,"
    "Email,Asst,Source,Status,Comments,CreateBy,Key1,Key2,Key3,Key4,"
    "Key5,AccountNum,Owner,u1,u2,u3,u4,u5,u6,u7,"
    "u8,u9,u10,PrevResult,LastDate,LastTime,LastUser,LastContAt,LastContOn,LastAttAt,"
    "LastAttOn,NextMeetOn,NextMeetAt,NextAction,SaleDate,CallBackAt,CallBackOn,CallBackFreq,NextActionOn,NoteString";

namespace {
const char* const crlf = "\r\n";

// The test for an empty line comes first because back() on an empty string is undefined.
bool EndsWithBar(const std::string& line) { return !line.empty() && line.back() == '|'; }

// Splits FullName around the position of the last name: what stands before it gives salutation,
// first and middle names, what follows it the suffix. Positions count from 1, so 0 can mean "not
// found".
void ImportNames(RexxGlobals* g) {
  const std::vector<std::string> words = NameWords(Var(g, "FullName").std());
  if (words.empty()) return;
  const std::string lastName = Var(g, "LastName").std();
  size_t lastPos = 0;
  // There is no break, so the last match counts when the last name occurs twice in the full name.
  // Without a match the final word takes its place, which keeps lastPos at 1 or more and lastPos -
  // 1 from wrapping.
  for (size_t i = 1; i <= words.size(); ++i)
    if (!lastName.empty() && words[i - 1] == lastName) lastPos = i;
  if (!lastPos) lastPos = words.size();
  if (lastName.empty()) {
    const std::string last = Stripped(words.back(), " ", true);
    SetVar(g, "LastName", last);
    SetField(g, 5, last, "String", "Cur");
  }
  std::string salutation, first;
  size_t firstPlace = 1;
  static const char* const titles[] = {"Mr.", "Mrs.", "Ms.", "Miss", "Dr.", "Prof."};
  bool titled = false;
  for (const char* t : titles) titled = titled || words[0] == t;
  // A title moves the first name to the second word, but only if the last name comes later still:
  // "Mr. Smith" has lastPos 2 and gets no first name.
  if (titled) {
    salutation = words[0];
    firstPlace = 2;
    if (lastPos >= 3) first = words[1];
  } else if (lastPos >= 2) {
    first = words[0];
  }
  // With the words Mr. John Q. Smith Jr. and the last name Smith, lastPos is 4 and firstPlace 2:
  // the middle name is position 3 (Q.) and the suffix position 5 (Jr.).
  const std::string middle = JoinWords(words, firstPlace + 1, lastPos - 1);
  const std::string suffix = JoinWords(words, lastPos + 1, words.size());
  SetField(g, 2, Stripped(salutation, " ", true), "String", "Cur");
  SetField(g, 3, Stripped(first, " ", true), "String", "Cur");
  SetField(g, 4, middle, "String", "Cur");
  SetField(g, 6, suffix, "String", "Cur");
}

// The note lines of the columns, then the continued NoteString.
void ImportNote(RexxGlobals* g) {
  static const struct {
    const char* variable;
    const char* prefix;
  } lines[] = {{"Asst", "Assistant: "},     {"Source", "Source: "},      {"PrevResult", "Previous result: "},
               {"Comments", ""},             {"u1", "User field1: "},     {"u2", "User field2: "},
               {"u3", "User field3: "},      {"u4", "User field4: "},     {"u5", "User field5: "},
               {"u6", "User field6: "},      {"u7", "User field7: "},     {"u8", "User field8: "},
               {"u9", "User field9: "},      {"u10", "User field10: "}};
  // Empty columns add no line, and Comments goes in without a label. A contact with nothing to
  // note leaves the note field unset.
  std::string note;
  for (const auto& l : lines) {
    const KLVString value = Var(g, l.variable);
    if (!value.isEmpty()) note += l.prefix + value.std() + crlf;
  }
  note += Var(g, "NoteString").std();
  note = Stripped(note, crlf, false);
  if (!note.empty()) SetField(g, ImportState.noteField, note, "String", "Cur");
}
}  // namespace

int AddContactPhone(RexxGlobals* g, KLVString phone, KLVString ext, int kind) {
  if (!ext.isEmpty()) {
    static const struct {
      const char* word;
      int kind;
    } words[] = {{"Car", PHONE_CELLULAR}, {"CAR", PHONE_CELLULAR}, {"Fax", PHONE_FAX_WORK}, {"FAX", PHONE_FAX_WORK},
                 {"Home", PHONE_HOME},    {"HOME", PHONE_HOME},    {"Office", PHONE_WORK},  {"OFFICE", PHONE_WORK},
                 {"Work", PHONE_WORK},    {"WORK", PHONE_WORK},    {"Beeper", PHONE_PAGER}, {"BEEPER", PHONE_PAGER}};
    bool named = false;
    // The words match in these exact spellings only; "home" in small letters is treated as an
    // extension. A match replaces the caller's kind and leaves the number as it is.
    for (const auto& w : words)
      if (ext == w.word) {
        kind = w.kind;
        named = true;
      }
    // "555-1234" with the extension "12" becomes "555-1234 Ext: 12".
    if (!named) phone = phone + " Ext: " + ext;
  }
  if (phone.isEmpty() || phone == "(   )   -") return RC_OK;
  AddPhoneRecord(g, kind, phone, nullptr);
  return RC_OK;
}

int ImportGoldMineRecord(RexxGlobals* g, int isBusiness) {
  if (!isBusiness && !Var(g, "FullName").isEmpty()) ImportNames(g);

  KLVString address = Var(g, "Address1");
  if (!Var(g, "Address2").isEmpty()) address = address + crlf + Var(g, "Address2");
  const KLVString city = Var(g, "City"), state = Var(g, "State"), zip = Var(g, "Zip"), country = Var(g, "Country");
  if (!address.isEmpty() || !city.isEmpty() || !state.isEmpty() || !zip.isEmpty() || !country.isEmpty())
    AddContactAddress(g, ADDRESS_WORK, address, city, state, zip, &country, nullptr);
  const KLVString email = Var(g, "Email");
  // An Email column holding the word "WINDOWS" is passed over like an empty one.
  if (!email.isEmpty() && email != "WINDOWS") AddContactAddress(g, ADDRESS_EMAIL, email, "", "", "", nullptr, nullptr);

  AddContactPhone(g, Var(g, "Phone1"), Var(g, "Phone1Ext"), PHONE_WORK);
  AddContactPhone(g, Var(g, "Phone2"), Var(g, "Phone2Ext"), PHONE_WORK);
  AddContactPhone(g, Var(g, "Phone3"), Var(g, "Phone3Ext"), PHONE_WORK);
  // The fax number takes its extension from Phone4Ext, as the columns have no extension of its own
  // name; a kind word there overrides the fax kind too.
  AddContactPhone(g, Var(g, "Fax"), Var(g, "Phone4Ext"), PHONE_FAX_WORK);

  for (const char* key : {"Key1", "Key2", "Key3", "Key4", "Key5"}) AddContactCode(g, Var(g, key));

  const KLVString lastContOn = ConvertDateYYYYMMDD(Var(g, "LastContOn")),
                  lastAttOn = ConvertDateYYYYMMDD(Var(g, "LastAttOn")),
                  nextMeetOn = ConvertDateYYYYMMDD(Var(g, "NextMeetOn")),
                  callBackOn = ConvertDateYYYYMMDD(Var(g, "CallBackOn")),
                  saleDate = ConvertDateYYYYMMDD(Var(g, "SaleDate"));
  AddActionRecord(g, lastContOn, Var(g, "LastContAt"), "Contact", 1, "");
  AddActionRecord(g, lastAttOn, Var(g, "LastAttAt"), "Call", 1, "Unsuccessful call attempt");
  AddActionRecord(g, nextMeetOn, Var(g, "NextMeetAt"), "Meet", 0, Var(g, "NextAction"));
  AddActionRecord(g, callBackOn, Var(g, "CallBackAt"), "Call", 0, "");
  AddActionRecord(g, saleDate, "", "Forecast Sale", 0, "");

  ImportNote(g);
  return RC_OK;
}

int ImportGoldMineFile(RexxGlobals* g, KLVString fileIn) {
  if (!RXCHECK(g != NULL)) return RC_FAILED;
  if (fileIn.isEmpty()) {
    KLVMsg::userMsg("The following arguments are expected: FILEIN\n    FILEIN is required.", KLVStyle::failure,
                    nullptr);
    return RC_NO_FIELD;
  }
  std::vector<std::string> lines;
  if (!ReadImportFile(g, fileIn, lines)) return RC_FAILED;
  // Each failure return lies before the loop, so a run that fails here has saved no contact.
  if (!LookUpImportTypes(g, false)) return RC_FAILED;
  // EndsWithBar and the note joining below rely on this same quote character; a change here must
  // be made there as well.
  g->SetDefaultQuoteChar('|');
  g->SetDefaultDelimiter(",");

  for (size_t i = 0; i < lines.size(); ++i) {
    std::string line = lines[i];
    if (line.empty()) continue;
    // A note that goes on over the following lines leaves its column open.
    const bool noteGoesOn = !EndsWithBar(line);
    // The added bar closes the open column, so that the line can be split like a complete one; the
    // rest of the note is appended to the variable afterwards.
    if (noteGoesOn) line += '|';
    const int isBusiness = StartContactRecord(g, line, GoldMineColumns);
    if (noteGoesOn) {
      std::string note = Var(g, "NoteString").std();
      // Advances the outer loop's index, so the lines of the note are not read again as contacts.
      // If the file ends before a closing bar, the note keeps what was collected.
      while (++i < lines.size()) {
        const std::string& more = lines[i];
        const bool last = EndsWithBar(more);
        if (more == "|") break;
        note += "\r\n";
        // An empty line goes in as a single blank, and the closing bar is cut off. "First"
        // followed by the lines "second", "" and "third|" gives First, second, a blank and third,
        // each on its own line.
        note += more.empty() ? " " : last ? more.substr(0, more.size() - 1) : more;
        if (last) break;
      }
      // Must precede ImportGoldMineRecord, whose ImportNote reads this variable.
      SetVar(g, "NoteString", note);
    }
    ImportGoldMineRecord(g, isBusiness);
    SaveRecToOutputDb(g, 0, "Cur");
  }
  return RC_OK;
}
