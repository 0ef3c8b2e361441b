// The steps the GoldMine and ACT! imports share.
#include "klvcontactimport.h"

#include <cctype>
#include "impexp.h"
#include "item.h"
#include "klvasciifile.h"
#include "klvfile.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvrecfuncs.h"
#include "klvrexxglobals.h"

// Reads another program's text export into lines and turns a line into a contact with its
// addresses, phones, codes and actions. A run calls LookUpImportTypes first, which clears the
// shared state and stores the type numbers; StartContactRecord then sets the field numbers that
// the sub-record functions use for the contact in hand. Those build in the slot "SubRec" and
// actions in "Temp", while the contact itself stays in "Cur". The state is kept per thread, so a
// run has to stay on the thread that began it.
thread_local ContactImportState ImportState;

namespace {
IWindow* MainWindow(RexxGlobals* g) {
  KLVProgram* program = g ? g->program : nullptr;
  return program ? program->getMainWindow() : nullptr;
}

const char* const months[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
}  // namespace

bool ReadImportFile(RexxGlobals* g, const KLVString& name, std::vector<std::string>& lines) {
  lines.clear();
  KLVFile file;
  std::string content;
  unsigned long size = 0;
  // Another program's file: read, never written nor created.
  bool read = !IsError(file.open(name, KLVFile::openSharedRead)) && file.setFilePos(KLVFILE_END, &size) == RC_OK;
  if (read) {
    content.assign(size, '\0');
    // An empty file counts as read and gives no lines; no block of zero bytes is asked for.
    read = size == 0 || file.readBlock(0, size, content.data()) == RC_OK;
  }
  file.close();
  if (!read) {
    // The name is text, never a format.
    KLVMsg::userMsg(KLVString("Unable to open file '") + name + "'", KLVStyle::failure, MainWindow(g));
    return false;
  }
  size_t start = 0;
  // Blank lines inside the file are kept as empty strings, so "A", a blank line and "B" give three
  // entries.
  while (start < content.size()) {
    size_t end = content.find('\n', start);
    if (end == std::string::npos) end = content.size();
    std::string line = content.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    start = end + 1;
  }
  return true;
}

// Individual and Business go to locals because only their existence matters here;
// StartContactRecord finds them again by name. After a failure the types ahead of the missing one
// are already filled in, the later ones still 0.
bool LookUpImportTypes(RexxGlobals* g, bool withFiles) {
  struct Need {
    const char* name;
    uint32_t* type;
  };
  uint32_t individual = 0, business = 0;
  ContactImportState& s = ImportState;
  s = ContactImportState{};
  const Need needs[] = {{"Individual", &individual}, {"Business", &business},      {"Action", &s.actionType},
                        {"Action Type", &s.actionTypeType}, {"Code Type", &s.codeTypeType},
                        {"File", &s.fileType},          {"File Type", &s.fileTypeType}};
  for (const Need& n : needs) {
    // The two file types are looked up in either case, but a 0 for them stops the run only when
    // withFiles is set.
    const bool needed = withFiles || (n.type != &s.fileType && n.type != &s.fileTypeType);
    *n.type = static_cast<uint32_t>(GetTypeGivenName(n.name));
    if (needed && *n.type == 0) {
      KLVMsg::userMsg(KLVString("The import needs the item type '") + n.name +
                          "', which this item database does not have.  Nothing was imported.",
                      KLVStyle::failure, MainWindow(g));
      return false;
    }
  }
  return true;
}

KLVString Var(RexxGlobals* g, const char* name) { return g ? g->GetRexxVariable(name) : KLVString(); }

void SetVar(RexxGlobals* g, const char* name, const KLVString& value) {
  if (g) g->SetRexxVariable(name, value.c_str());
}

// The line is first read as an Individual, since the names must be in variables before they can be
// tested. A line with both names, or with neither, stays an Individual. Unlike Var and SetVar,
// this needs a g that is not null.
int StartContactRecord(RexxGlobals* g, const std::string& line, const char* columns) {
  unsigned long type = GetTypeGivenName("Individual");
  g->SetDefaultType(type);
  SetHeaderLine(g, columns);
  SetRexxVariables(g, line.c_str());
  int isBusiness = 0;
  if (Var(g, "FullName").isEmpty() && !Var(g, "BusinessName").isEmpty()) {
    // The columns are looked up again in the Business's own fields.
    isBusiness = 1;
    type = GetTypeGivenName("Business");
    g->SetDefaultType(type);
    SetHeaderLine(g, columns);
    SetRexxVariables(g, line.c_str());
  }
  ContactImportState& s = ImportState;
  // The address, phone and code functions take their array from these numbers, so they must match
  // the type chosen above before a sub-record is made.
  s.addressesField = isBusiness ? 4 : 12;
  s.phonesField = isBusiness ? 5 : 13;
  s.codesField = isBusiness ? 6 : 14;
  s.noteField = isBusiness ? 7 : 15;
  GetRecByNum(g, 0, type, 0);
  SetRecFromRexxVariables(g);
  return isBusiness;
}

void NewSubRec(RexxGlobals* g, uint32_t arrayField) { GetSubRec(g, arrayField, 0, "Cur"); }

void SaveSubRec(RexxGlobals* g) { SaveRecToOutputDb(g, 0, "SubRec"); }

void AddContactAddress(RexxGlobals* g, int kind, const KLVString& address, const KLVString& city,
                       const KLVString& state, const KLVString& zip, const KLVString* country, const KLVString* note) {
  // A null country or note leaves its field untouched, whereas an empty text is still written.
  NewSubRec(g, ImportState.addressesField);
  SetField(g, 1, IString(kind), "Int", "SubRec");
  SetField(g, 3, address, "String", "SubRec");
  SetField(g, 4, city, "String", "SubRec");
  SetField(g, 5, state, "String", "SubRec");
  SetField(g, 6, zip, "String", "SubRec");
  if (country) SetField(g, 7, *country, "String", "SubRec");
  if (note) SetField(g, 8, *note, "String", "SubRec");
  SaveSubRec(g);
}

void AddPhoneRecord(RexxGlobals* g, int kind, const KLVString& phone, const KLVString* note) {
  NewSubRec(g, ImportState.phonesField);
  SetField(g, 1, IString(kind), "Int", "SubRec");
  SetField(g, 2, phone, "String", "SubRec");
  if (note) SetField(g, 3, *note, "String", "SubRec");
  SaveSubRec(g);
}

int AddContactCode(RexxGlobals* g, KLVString code, bool naIsNone) {
  if (code.isEmpty() || (naIsNone && code == "N/A")) return RC_OK;
  NewSubRec(g, ImportState.codesField);
  const unsigned long codeType = FindOrAddRecGivenField(g, code, ImportState.codeTypeType, 1);
  SetField(g, 1, IString(codeType), "Int", "SubRec");
  SaveSubRec(g);
  return RC_OK;
}

int AddActionRecord(RexxGlobals* g, KLVString date, KLVString time, KLVString actionTypeName, int completed,
                    KLVString summary, bool evenUndated) {
  if (!evenUndated && date.isEmpty() && time.isEmpty()) return RC_OK;
  const ContactImportState& s = ImportState;
  // The action is built in "Temp" so that the contact in "Cur" stays as it is and can take the
  // link afterwards.
  GetRecByNum(g, 0, s.actionType, 1);
  const unsigned long type = FindOrAddRecGivenField(g, actionTypeName, s.actionTypeType, 1);
  SetField(g, 1, IString(type), "Int", "Temp");
  SetField(g, 2, IString(completed), "Int", "Temp");
  SetField(g, 3, date, "Date", "Temp");
  SetField(g, 4, time, "Time", "Temp");
  SetField(g, 7, summary, "String", "Temp");
  SetField(g, 5, "1", "Int", "Temp");
  // Saved before its contact: the link goes with the contact's own save.
  if (const unsigned long action = SaveRecToOutputDb(g, 0, "Temp")) AddLink(g, action, 0);
  return RC_OK;
}

KLVString ConvertDateYYYYMMDD(KLVString text) {
  const std::string t = text.std();
  if (t.size() != 8) return text;
  for (char c : t)
    if (!std::isdigit(static_cast<unsigned char>(c))) return text;
  const int month = std::stoi(t.substr(4, 2));
  // Keeps the index into months in range; the day is not checked. 19970315 gives month 3, so
  // months[2], and 15-MAR-1997, while 19971315 comes back unchanged.
  if (month < 1 || month > 12) return text;
  // A month name makes the text read the same in every date format.
  return KLVString(t.substr(6, 2) + "-" + months[month - 1] + "-" + t.substr(0, 4));
}

std::vector<std::string> NameWords(const std::string& fullName) {
  std::vector<std::string> words;
  size_t pos = 0;
  while (words.size() < 50) {
    pos = fullName.find_first_not_of(' ', pos);
    if (pos == std::string::npos) break;
    size_t end = fullName.find(' ', pos);
    if (end == std::string::npos) end = fullName.size();
    // "Smith, John" gives "Smith" and "John". A word made of commas alone becomes an empty string
    // but still counts as a word.
    words.push_back(Stripped(fullName.substr(pos, end - pos), ",", true));
    pos = end;
  }
  return words;
}

std::string JoinWords(const std::vector<std::string>& words, size_t from, size_t to) {
  std::string out;
  // The second test cuts off a range that runs past the last word, and a from beyond to gives an
  // empty text.
  for (size_t i = from; i <= to && i <= words.size(); ++i) {
    if (i < 1) continue;
    if (!out.empty()) out += ' ';
    out += words[i - 1];
  }
  return Stripped(out, " ", true);
}

std::string Stripped(const std::string& text, const char* characters, bool bothEnds) {
  const size_t last = text.find_last_not_of(characters);
  // Empty text, or text made up of the given characters alone, ends here, so the search for the
  // first character below must succeed.
  if (last == std::string::npos) return {};
  const size_t first = bothEnds ? text.find_first_not_of(characters) : 0;
  return text.substr(first, last - first + 1);
}
