// The definition export and its dialog.
#include "klvdefexport.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <memory>
#include <strings.h>
#include <utility>
#include <vector>
#include "controls.h"
#include "function.h"
#include "impexp.h"
#include "klvfile.h"
#include "klvimpexpdialogs.h"
#include "klvmodule.h"
#include "klvprogram.h"
#include "klvrexxglobals.h"
#include "klvstatuswindow.h"
#include "viewitem.h"

namespace {
using F = KLVFunctionOptions;

// Writes an item type, view or report as a REXX script that builds it again when run. The dialog
// checks its entries and calls ExportDefinitions, which loads the record with its stored sizes,
// picks the matching writer and appends the result to the file. Each writer builds the script's
// body first, because ScriptNames collects the symbols while the body is made, and then puts the
// lines that look them up ahead of it. The optional header comes last of all, since it depends on
// which names the finished text contains. Scripts in one file share REXX variables, so a later one
// can use numbers an earlier one found.
std::string U(int32_t v) { return std::to_string(static_cast<uint32_t>(v)); }
// Goes through the unsigned form too, so a stored -1 is written as 4294967295.
std::string U(const KLVInt& v) { return U(v.value); }
std::string S(const KLVString& s) { return s.std(); }

struct Named {
  int32_t value;
  const char* name;
};

// The first matching row wins. Null means that the table has no name for the value, and the
// callers then write the number itself.
template <size_t N>
const char* Find(const Named (&table)[N], int32_t value) {
  for (const Named& n : table)
    if (n.value == value) return n.name;
  return nullptr;
}

// The comparison is unsigned but the number is written signed, so a negative field number other
// than the flags field keeps its minus sign, unlike one written by U.
std::string FieldNumberName(int32_t n) {
  return static_cast<uint32_t>(n) == RECFLAGS_FIELDNUM ? "RECFLAGS_FIELDNUM" : std::to_string(n);
}

std::string FieldOptionName(int32_t v) {
  // Values are matched whole and not bit by bit, so 3 is written as the number 3 and not as two
  // names.
  static const Named names[] = {{1, "FIELDINFO_OPTIONS_USES_DEFAULTS"}, {2, "FIELDINFO_OPTIONS_UINT8"}};
  const char* n = Find(names, v);
  return n ? n : U(v);
}

std::string FunctionOptionName(int32_t v, int32_t functionId) {
  // These two functions give the same numbers a meaning of their own and must be tested before the
  // general table: 2 is PRINT_CUR_REC_ONLY for function 15 but ADD_BROWSE_HANDLER for function 20.
  if (functionId == 15 && v == 2) return "PRINT_CUR_REC_ONLY";
  if (functionId == 31 && v == 1) return "CHECK_FOR_SUBITEMLISTS";
  static const Named names[] = {{1, "DONT_DISABLE_PARENT"},
                                {2, "ADD_BROWSE_HANDLER"},
                                {3, "DONT_DISABLE_PARENT_AND_ADD_BROWSE_HANDLER"},
                                {4, "NO_AUTO_RETURN_WHEN_SAVE"},
                                {7, "DONT_DISABLE_PARENT_AND_ADD_BROWSE_HANDLER_AND_NO_AUTO_RETURN_WHEN_SAVE"},
                                {8, "ALLOW_BROWSING"}};
  const char* n = Find(names, v);
  return n ? n : U(v);
}

std::string ControlOptionName(int32_t v, int32_t controlType) {
  // The same value means different things for different control types, so both must match. A
  // combination needs a row of its own: for type 16 the value 25 (16 + 8 + 1) has one, while 9 has
  // none and is written as a number.
  static const struct { int32_t type, value; const char* name; } names[] = {
      {11, 1, "DONT_RESET_FOCUS"},
      {11, 2, "ADD_SEARCH_HANDLER"},
      {11, 3, "DONT_RESET_FOCUS_AND_ADD_SEARCH_HANDLER"},
      {8, 1, "CONTROL_OPTIONS_USES_DEFAULTS"},
      {8, 2, "CONTROL_OPTIONS_NEGATE"},
      {24, 1, "CONTROL_OPTIONS_USES_DEFAULTS"},
      {24, 2, "CONTROL_OPTIONS_NEGATE"},
      {4, 1, "ALLOW_TABSTOP"},
      {4, 2, "ALLOW_WORDWRAP"},
      {17, 1, "DONT_PRINT_IF_NOT_SET"},
      {17, 2, "IS_MULTI_LINE_DISPLAY_FIELD"},
      {17, 3, "IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET"},
      {7, 1, "IS_PRINTER_COMBOBOX"},
      {7, 2, "IS_ENVELOPE_REPORT_COMBOBOX"},
      {7, 3, "IS_LABEL_REPORT_COMBOBOX"},
      {7, 4, "IS_TYPE_LIST_COMBOBOX"},
      {7, 5, "IS_TYPE_LIST_WITH_FIELD_LIST_COMBOBOX"},
      {7, 6, "DEFAULT_TO_FIRST_FOR_COMBOBOX"},
      {16, 1, "SELECT_USES_AUTO_LOAD"},
      {16, 2, "USE_ADVANCED_SEARCH_FOR_SELECT"},
      {16, 4, "USE_SEARCH_FOR_SELECT_BROWSE"},
      {16, 8, "ADD_BROWSE_HANDLER_FOR_SELECT"},
      {16, 16, "USE_BACKGROUND_LOADING"},
      {16, 25, "SELECT_USES_AUTO_LOAD_AND_ADD_BROWSE_HANDLER_FOR_SELECT_AND_USE_BACKGROUND_LOADING"},
      {16, 32, "USE_SEARCH_LOADED_FROM_VIEW"},
      {16, 64, "WAIT_FOR_FIRST"},
      {16, 128, "USE_DYNAMIC_LOADING"},
      {26, 1, "VERTICALLY_PACKED"},
  };
  for (const auto& n : names)
    if (n.type == controlType && n.value == v) return n.name;
  return U(v);
}

class ScriptNames;
// Declared ahead of the class because AdditionalValueName needs a type's symbol before ScriptNames
// is complete and its methods can be called.
std::string TypeSymbol(ScriptNames& names, int32_t value, int allowZero);

std::string AdditionalValueName(int32_t v, int32_t controlType, ScriptNames& names) {
  // Must come before the loop over the bits, which would name the value 4 OPTIONSFLAG3.
  if (controlType == 8 && v == 4) return "RECFLAG_INACTIVE";
  if (controlType == 15) return TypeSymbol(names, v, 0);
  // Only a single bit from 1 to 256 has a name: 256 is bit 8 and gives OPTIONSFLAG9. Zero and
  // combinations such as 6 are written as numbers.
  for (int bit = 0; bit < 9; ++bit)
    if (v == (1 << bit)) return "OPTIONSFLAG" + std::to_string(bit + 1);
  return U(v);
}

// A text inside a comment line: REXX comments nest, so neither an opening nor
// a closing mark may stand in it (a name could otherwise end the comment and
// add statements to the script).
std::string CommentText(std::string text) {
  for (size_t p; (p = text.find("*/")) != std::string::npos;) text.replace(p, 2, "* /");
  for (size_t p; (p = text.find("/*")) != std::string::npos;) text.replace(p, 2, "/ *");
  return text;
}

// Writes one line of a writer: three spaces, the text, CR LF.
void Line(std::string& out, const std::string& text) { out += "   " + text + "\r\n"; }

std::string Join(std::initializer_list<std::string> args) {
  std::string s;
  // The comma depends on what has been gathered so far, so the first argument must not be an empty
  // string; an empty text has to be passed in its quoted form.
  for (const std::string& a : args) s += (s.empty() ? "" : ", ") + a;
  return s;
}

// Whether REXX reads the text as one simple symbol (a variable name).
bool IsSimpleSymbol(const std::string& text) {
  // A symbol that starts with a digit is a constant in REXX and cannot be assigned to. A period is
  // refused below as well, because it would make a compound symbol.
  if (text.empty() || std::isdigit(static_cast<unsigned char>(text[0]))) return false;
  for (char ch : text)
    if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '!' && ch != '?') return false;
  return true;
}

// The item types and records a script names by symbol: before its first
// statement the script finds each that no earlier script of the file set, a
// type by its name and a view or report as none (0).
class ScriptNames {
public:
  // The symbolic name of a type, noted.
  std::string type(int32_t value, int allowZero) {
    // The body carries the symbol, while the quoted name is what the script looks up where it
    // runs, so the type may have another number in that database.
    const std::string symbol = S(F::getTypeName(static_cast<uint32_t>(value), 1, allowZero));
    note(symbol, "GetTypeGivenName(" + RexxQuoted(S(F::getTypeName(static_cast<uint32_t>(value), 0, 1))) + ")");
    return symbol;
  }
  // The symbolic name of a record, noted; a type's record is found as a type.
  std::string record(int32_t value) {
    const std::string symbol = S(F::getRecName(static_cast<uint32_t>(value), 1));
    auto* general = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
    // The record is loaded only to learn whether it is a type. Without a positive number nothing
    // is loaded, and the symbol is noted as 0.
    std::unique_ptr<KLVItem> rec(general && value > 0 ? general->getItem(static_cast<uint32_t>(value), nullptr, 0, 0)
                                                      : nullptr);
    if (auto* def = dynamic_cast<AItemDefItem*>(rec.get()))
      note(symbol, "GetTypeGivenName(" + RexxQuoted(S(def->name)) + ")");
    else
      note(symbol, "0");
    return symbol;
  }
  // The lines that find what the script names.
  void write(std::string& out) const {
    // A REXX symbol without a value stands for its own name in upper case, so these lines must run
    // before the body uses the symbols. The test for 'VAR' keeps a number that an earlier script
    // in the file has already assigned.
    for (const auto& [symbol, finding] : found_)
      Line(out, "if symbol('" + symbol + "') \\== 'VAR' then " + symbol + " = " + finding);
  }

private:
  void note(const std::string& symbol, const std::string& finding) {
    // Numbers and quoted texts need no finding and could not stand on the left of an assignment.
    if (!IsSimpleSymbol(symbol)) return;
    // A symbol is noted once, with its first finding, however often the body uses it.
    for (const auto& f : found_)
      if (f.first == symbol) return;
    found_.emplace_back(symbol, finding);
  }
  // A vector keeps the order of first use, and with it the order of the lines written.
  std::vector<std::pair<std::string, std::string>> found_;
};

std::string TypeSymbol(ScriptNames& names, int32_t value, int allowZero) { return names.type(value, allowZero); }

// Asking for the type symbols also notes them in names, so names.write may be called only after
// all controls have gone through here. The braced list is evaluated from left to right, which
// keeps the order of the notes fixed.
void ControlDefLine(std::string& out, AControlDefSubItem* c, bool inView, ScriptNames& names) {
  const int32_t type = c->controlType.value;
  // In a view these two types are written with an empty second additional string; in a report they
  // keep theirs.
  const bool comboBox = type == 7 || type == 15;
  Line(out, "AddControlDef(" +
                Join({S(F::getControlTypeName(static_cast<uint32_t>(type), 1)), RexxQuoted(S(c->name)), U(c->xPos),
                      U(c->yPos), U(c->width), U(c->height), FieldNumberName(c->fieldNum.value),
                      RexxQuoted(S(c->defaultValue)), ControlOptionName(c->options.value, type),
                      AdditionalValueName(c->additionalInfo1.value, type, names), U(c->additionalInfo2),
                      S(F::getSpecialControlIdName(static_cast<uint32_t>(c->specialControlId.value), 1)),
                      S(F::getFieldTypeName(static_cast<uint32_t>(c->fieldType.value), 1)), U(c->fieldOptions),
                      U(c->fieldAdditionalInfo),
                      S(F::getSpecialFieldIdName(static_cast<uint32_t>(c->fieldSpecialId.value), 1)),
                      RexxQuoted(S(c->additionalString)),
                      RexxQuoted(inView && comboBox ? std::string() : S(c->additionalString2)),
                      names.type(c->recordType.value, 0)}) +
                ");");
  // Written straight after its control, and left out when neither a font nor a size is set.
  if (!c->fontName.isEmpty() || c->pointSize.value != 0)
    Line(out, "   SetControlFontInfo(" + Join({FontNameForScript(S(c->fontName)), U(c->pointSize)}) + ");");
}

template <class T>
T* Sub(KLVRecArray& array, int i) {
  // Gives null for an element of another class, which the callers test for and skip. They count
  // from 1 up to and including numItems.
  return dynamic_cast<T*>(array.item(i));
}

IWindow* ActiveWindow(KLVModule* module) {
  KLVProgram* program = module ? module->program : nullptr;
  return program ? program->getMainWindow() : nullptr;
}

using InitReportsFunction = int (*)(KLVModule*);
using FinishReportsFunction = int (*)();
}  // namespace

// Turns any text into one REXX expression on a single line. Printable runs become quoted strings
// and control characters hexadecimal strings, set side by side without a blank so that REXX joins
// them directly. A, CR, LF, B gives "A"'0D0A'x"B".
std::string RexxQuoted(const std::string& text) {
  std::string out;
  bool open = false;
  auto openQuote = [&] {
    if (!open) out += '"';
    open = true;
  };
  auto closeQuote = [&] {
    if (open) out += '"';
    open = false;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) {
      // Control characters cannot stand in a line of the script: each run of
      // them is a hexadecimal string joined to its neighbours.
      closeQuote();
      std::string hex;
      while (i < text.size() && (static_cast<unsigned char>(text[i]) < 0x20 || text[i] == 0x7F)) {
        char b[3];
        std::snprintf(b, sizeof b, "%02X", static_cast<unsigned char>(text[i]));
        hex += b;
        ++i;
      }
      // The inner loop stopped on the character after the run and the for loop steps on once more;
      // without this step back that character would be lost.
      --i;
      out += "'" + hex + "'x";
      continue;
    }
    openQuote();
    out += static_cast<char>(c);
    // Inside a quoted REXX string a doubled quote stands for one, so a"b is written as "a""b".
    if (c == '"') out += '"';
  }
  // Only an empty text leaves nothing in out, and an argument must still be written for it.
  if (out.empty()) return "\"\"";
  closeQuote();
  return out;
}

namespace {
// Used in both directions. FontNameForScript goes from font to name, and ScriptHeader gives a name
// the font of its first row, so the order of rows that share a name matters: FONTNAME_COURIER is
// defined as "Courier" because that row stands before "Courier New".
const struct {
  const char* font;
  const char* name;
} kFonts[] = {
      {"Courier", "FONTNAME_COURIER"},
      {"Courier New", "FONTNAME_COURIER"},
      {"Times New Roman", "FONTNAME_TIMES_NEW_ROMAN"},
      {"Helvetica", "FONTNAME_HELVETICA"},
      {"Arial", "FONTNAME_HELVETICA"},
      {"Symbol Set", "FONTNAME_SYMBOL_SET"},
      {"Symbol", "FONTNAME_SYMBOL_SET"},
      {"Courier Bold", "FONTNAME_COURIER_BOLD"},
      {"Courier New Bold", "FONTNAME_COURIER_BOLD"},
      {"Times New Roman Bold", "FONTNAME_TIMES_NEW_ROMAN_BOLD"},
      {"Helvetica Bold", "FONTNAME_HELVETICA_BOLD"},
      {"Arial Bold", "FONTNAME_HELVETICA_BOLD"},
      {"Courier Italic", "FONTNAME_COURIER_ITALIC"},
      {"Courier New Italic", "FONTNAME_COURIER_ITALIC"},
      {"Times New Roman Italic", "FONTNAME_TIMES_NEW_ROMAN_ITALIC"},
      {"Helvetica Italic", "FONTNAME_HELVETICA_ITALIC"},
      {"Arial Italic", "FONTNAME_HELVETICA_ITALIC"},
      {"Courier Bold Italic", "FONTNAME_COURIER_BOLD_ITALIC"},
      {"Courier New Bold Italic", "FONTNAME_COURIER_BOLD_ITALIC"},
      {"Times New Roman Bold Italic", "FONTNAME_TIMES_NEW_ROMAN_BOLD_ITALIC"},
      {"Helvetica Bold Italic", "FONTNAME_HELVETICA_BOLD_ITALIC"},
      {"Arial Bold Italic", "FONTNAME_HELVETICA_BOLD_ITALIC"},
      {"MS San Serif", "FONTNAME_MS_SANS_SERIF"},
};

// What a script needs before its first statement: the loaders of the names it
// uses, and those of the names in its body that no loader defines (a font name
// stands for the first font written so).
void ScriptHeader(std::string& out, const std::string& body) {
  for (const char* loader : {"LoadRequiredItems", "LoadControlTypes", "LoadFieldTypes", "LoadSpecialIds",
                             "LoadFunctionIds", "LoadIconNums", "LoadCommands", "LoadSearchCommands", "LoadOptions"})
    out += std::string("call ") + loader + "\r\n";
  // The character after a match is tested so that FONTNAME_COURIER_BOLD does not count as a use of
  // FONTNAME_COURIER. The start is not tested, and quoted text counts as well; a match there
  // merely adds an assignment the script does not need.
  auto uses = [&body](const std::string& name) {
    for (size_t p = body.find(name); p != std::string::npos; p = body.find(name, p + 1)) {
      const size_t end = p + name.size();
      if (end == body.size() || !(std::isalnum(static_cast<unsigned char>(body[end])) || body[end] == '_')) return true;
    }
    return false;
  };
  // The value must agree with the row for 8 in FunctionOptionName, which is where the name gets
  // into a body.
  if (uses("ALLOW_BROWSING")) out += "ALLOW_BROWSING = 8\r\n";
  std::vector<std::string> defined;
  for (const auto& f : kFonts) {
    // Several rows share a name, and a second assignment would replace the first row's font with a
    // later one.
    if (std::find(defined.begin(), defined.end(), f.name) != defined.end() || !uses(f.name)) continue;
    defined.push_back(f.name);
    out += std::string(f.name) + " = " + RexxQuoted(f.font) + "\r\n";
  }
  out += "\r\n";
}
}  // namespace

std::string FontNameForScript(const std::string& fontName) {
  // The whole name is compared without regard to case, so "arial" gives FONTNAME_HELVETICA. A font
  // outside the table is written as a quoted text and needs no definition in the header.
  for (const auto& f : kFonts)
    if (strcasecmp(f.font, fontName.c_str()) == 0) return f.name;
  return RexxQuoted(fontName);
}

namespace {
// After a view or report is saved the script knows its number by its name,
// and the type built earlier in the file that names it as default view takes it.
// The record is saved once, as built: linking would give a view a new item
// type of its own, and the stored sizes are written unscaled.
void SaveViewOrReport(std::string& out, KLVRec* rec) {
  const std::string symbol = S(F::getRecName(rec, 1));
  Line(out, "call SetAutoLinkAndScaling 'OFF'");
  // Without a usable symbol the record is still saved, but later scripts in the file cannot refer
  // to its number.
  Line(out, IsSimpleSymbol(symbol) ? symbol + " = SaveRec();" : "SaveRec();");
  Line(out, "call SetAutoLinkAndScaling 'ON'");
  if (!IsSimpleSymbol(symbol) || rec->recType() != VIEW_ITEM_TYPE) return;
  // The variable exists only if ExportItemDefScript wrote a type earlier in the file whose default
  // view was still 0. The type is then fetched, its field 3 set to the new view's number, and
  // saved again. This has to follow the view's own save, which supplies that number.
  Line(out, "if symbol('" + symbol + "_defaultOf') == 'VAR' then if GetRec(" + symbol +
                "_defaultOf) \\= 0 then do; call SetField 3, " + symbol + ", 'Int'; call SaveRec; end");
}
}  // namespace

int ExportItemDefScript(std::string& out, AItemDefItem* rec) {
  ScriptNames names;
  // The body is kept apart because the lookups that must stand before it are known only once it is
  // complete.
  std::string body;
  const std::string view = names.record(rec->defaultView.value);
  Line(body, "SetNewDef(" +
                 Join({RexxQuoted(S(rec->name)), view, RexxQuoted(S(rec->iconFileName)),
                       S(F::getFunctionIdName(static_cast<uint32_t>(rec->dataStringFunctionId.value), 1)),
                       U(rec->options)}) +
                 ");");
  // AddFieldDef is given no field number, so the order of these lines alone carries the order of
  // the fields.
  for (int i = 1; i <= rec->fieldDefs.numItems; ++i) {
    auto* f = Sub<AFieldDefSubItem>(rec->fieldDefs, i);
    if (!f) continue;
    Line(body, "AddFieldDef(" +
                   Join({S(F::getFieldTypeName(static_cast<uint32_t>(f->fieldType.value), 1)),
                         FieldOptionName(f->options.value), U(f->additionalInfo),
                         S(F::getSpecialFieldIdName(static_cast<uint32_t>(f->specialFieldId.value), 1)),
                         RexxQuoted(S(f->name))}) +
                   ");");
  }
  Line(out, "/* " + CommentText(S(rec->name)) + " Definition */");
  // A database that has a type of this name keeps it: a second one of the same
  // name would take none of its records, views or reports.
  Line(out, "if GetTypeGivenName(" + RexxQuoted(S(rec->name)) + ") \\= 0 then do; call DisplayMessage " +
                RexxQuoted("The item type \"" + S(rec->name) +
                           "\" already exists.  It and the definitions that follow it were not added.") +
                "; exit; end");
  // Placed after the test for an existing type, so that a script which stops there has looked up
  // nothing else.
  names.write(out);
  out += body;
  Line(out, "SaveRec();");
  // The type is known by its name from here on; a default view still to come
  // in the file is set into it when that view is saved.
  const std::string type = S(F::getTypeName(rec->recNum, 1, 1));
  // Comes after SaveRec because the name can be found only once the type is stored.
  if (IsSimpleSymbol(type)) Line(out, type + " = GetTypeGivenName(" + RexxQuoted(S(rec->name)) + ")");
  // A view already known at this point went into SetNewDef directly. One that is still 0 leaves
  // the type's number in the view's _defaultOf variable, which SaveViewOrReport tests when that
  // view follows.
  if (IsSimpleSymbol(view) && IsSimpleSymbol(type))
    Line(out, "if " + view + " = 0 then " + view + "_defaultOf = " + type);
  return 0;
}

int ExportViewScript(std::string& out, AItemViewItem* rec) {
  ScriptNames names;
  std::string body;
  Line(body, "SetNewView(" +
                 Join({RexxQuoted(S(rec->name)), U(rec->width), U(rec->height), names.type(rec->recDefNum.value, 1),
                       RexxQuoted(S(rec->iconFileName))}) +
                 ");");
  for (int i = 1; i <= rec->controls.numItems; ++i) {
    auto* c = Sub<AControlDefSubItem>(rec->controls, i);
    if (!c) continue;
    // The indented lines written below name no control, so they must follow the line of the
    // control they belong to.
    ControlDefLine(body, c, true, names);
    for (int v = 1; v <= c->values.numItems; ++v)
      if (auto* value = Sub<AValueSubItem>(c->values, v))
        Line(body, "   AddControlValue(" + RexxQuoted(S(value->value)) + ");");
    const KLVFunctionOptions& o = c->functionOptions;
    // Function 1 with all the other values 0 counts as nothing to set, and the line is left out. A
    // single value other than 0 brings out the whole line with all eight arguments.
    const bool plain = o.functionId.value == 1 && o.itemType.value == 0 && o.command.value == 0 &&
                       o.itemNum.value == 0 && o.viewNum.value == 0 && o.functionOption.value == 0 &&
                       o.additionalInfo.value == 0 && o.additionalInfo2.value == 0;
    if (!plain)
      Line(body, "   SetControlFunctionOptions(" +
                     Join({S(F::getFunctionIdName(static_cast<uint32_t>(o.functionId.value), 1)),
                           names.type(o.itemType.value, 0), S(F::getCommandName(o.command.value, 1)), U(o.itemNum),
                           names.record(o.viewNum.value),
                           FunctionOptionName(o.functionOption.value, o.functionId.value), U(o.additionalInfo),
                           U(o.additionalInfo2)}) +
                     ");");
    for (int k = 1; k <= c->columns.numItems; ++k)
      if (auto* col = Sub<AFieldColumnInfoSubItem>(c->columns, k))
        Line(body, "   AddControlColumnInfo(" +
                       Join({U(col->fieldNum), U(col->width), RexxQuoted(S(col->title)), RexxQuoted(S(col->text)),
                             S(F::getFunctionIdName(static_cast<uint32_t>(col->dataStringFunctionId.value), 1))}) +
                       ");");
  }
  Line(out, "/* " + CommentText(S(rec->name)) + " View */");
  names.write(out);
  out += body;
  // Comes last, since the record is saved as built by the lines before it.
  SaveViewOrReport(out, rec);
  return 0;
}

int ExportReportScript(std::string& out, AReportViewItem* rec) {
  ScriptNames names;
  std::string body;
  // The record type is written as a symbol to be looked up, but recDefNum and indexRecNum go out
  // as plain numbers.
  Line(body, "SetNewReport(" +
                 Join({RexxQuoted(S(rec->name)), U(rec->width), U(rec->height), U(rec->recDefNum),
                       RexxQuoted(S(rec->iconFileName)), names.type(rec->recordType.value, 1), U(rec->indexRecNum)}) +
                 ");");
  for (int i = 1; i <= rec->controls.numItems; ++i) {
    auto* c = Sub<AControlDefSubItem>(rec->controls, i);
    if (!c) continue;
    // Controls of this type get a comment line of their own, made of the type's plain name, if
    // there is one, and the control's default value. Both are free text and so pass through
    // CommentText.
    if (c->controlType.value == 26) {
      std::string heading;
      if (c->recordType.value != 0) heading = S(F::getTypeName(static_cast<uint32_t>(c->recordType.value), 0, 1)) + " ";
      Line(body, "/* " + CommentText(heading + S(c->defaultValue)) + " */");
    }
    // Passing false keeps the second additional string of combo boxes, which a view's script
    // leaves empty.
    ControlDefLine(body, c, false, names);
  }
  Line(out, "/* " + CommentText(S(rec->name)) + " */");
  names.write(out);
  out += body;
  SaveViewOrReport(out, rec);
  return 0;
}

int ExportDefinitions(KLVModule* module, KLVString file, unsigned long recNum, int header) {
  // Appending lets several exports build up one script, and binary mode keeps the CR LF written by
  // Line from being changed.
  std::ofstream stream(file.c_str(), std::ios::binary | std::ios::app);
  if (!stream) {
    KLVMsg::userMsg(KLVString("Unable to open file '") + file + "'", KLVStyle::failure, ActiveWindow(module));
    return RC_FAILED;
  }
  // The reports library takes part when it is there; without it the export
  // needs nothing of it.
  KLVProgram* program = module ? module->program : nullptr;
  auto reports = std::make_unique<KLVModule>(program, ActiveWindow(module), "KLVOOT01");
  // Remembered because the closing steps below must run only when the library was loaded here.
  const bool haveReports = reports->load() == RC_OK;
  if (haveReports) {
    auto FPtr = reinterpret_cast<InitReportsFunction>(reports->entry("InitReports__FP9KLVModule"));
    // A missing entry only skips the call; the export itself goes on.
    if (ScriptCheck(FPtr != NULL, __LINE__, "DEFEXP", "FPtr != NULL")) FPtr(reports.get());
  }
  std::string out;
  int result = RC_OK;
  auto* general = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  // Sizes as stored, which the script stores unscaled.
  const int scaling = KLVSystemInfo::isScalingEnabled();
  KLVSystemInfo::enableScaling(0);
  // A record number of 0 or a missing general definition leaves rec null. The type is then 0, and
  // the export ends in the message for a type that cannot be exported.
  std::unique_ptr<KLVItem> rec(general && recNum ? general->getItem(recNum, nullptr, 0, 0) : nullptr);
  // Puts back the setting found before, which may have been off, as soon as the sizes are read.
  KLVSystemInfo::enableScaling(scaling);
  const unsigned long type = rec ? rec->recType() : 0;
  // The stored type and the actual class must both agree before the record is cast; if they
  // differ, the record is refused like an unknown type.
  if (type == ITEMDEF_ITEM_TYPE && dynamic_cast<AItemDefItem*>(rec.get()))
    ExportItemDefScript(out, static_cast<AItemDefItem*>(rec.get()));
  else if (type == REPORT_ITEM_TYPE && dynamic_cast<AReportViewItem*>(rec.get()))
    ExportReportScript(out, static_cast<AReportViewItem*>(rec.get()));
  else if (type == VIEW_ITEM_TYPE && dynamic_cast<AItemViewItem*>(rec.get()))
    ExportViewScript(out, static_cast<AItemViewItem*>(rec.get()));
  else {
    KLVMsg::userMsg("The record type is not one that can be exported.", KLVStyle::failure, ActiveWindow(module));
    result = RC_FAILED;
  }
  out += "\r\n";
  // Built after the script because ScriptHeader searches the finished text for names to define.
  // With header 0 only the definition is written, so that it can follow others in the same file.
  if (header) {
    std::string head = "/* REXX file containing Quorvale definitions */\r\n\r\n";
    ScriptHeader(head, out);
    out = head + out;
  }
  stream << out;
  stream.close();
  if (haveReports) {
    // Has to be called before unload, after which the entry's address is no longer valid.
    auto FPtr2 = reinterpret_cast<FinishReportsFunction>(reinterpret_cast<void*>(reports->entry("FinishReports__Fv")));
    if (ScriptCheck(FPtr2 != NULL, __LINE__, "DEFEXP", "FPtr2 != NULL")) FPtr2();
    reports->unload();
  }
  return result;
}

// ---- The dialog ----

AExportDefinitionsDialog::AExportDefinitionsDialog(KLVModule* module, IWindow* owner)
    : AImpExpJobDialog(18199, module, owner),
      recNum(new KLVEntryField(10881, this, 10882, FIELD_TYPE_INT, 0, 10)),
      file(new KLVEntryField(18214, this, 18215, FIELD_TYPE_STRING, 0, 255)) {
  // A starting value that process refuses, so a number must be typed before anything is exported.
  recNum->setValue("0");
  initialFocusWindow = recNum;
}

// Returns 1 only when the job ran and gave RC_OK. A 0 from the mayWrite check or a failed export
// leaves the result at 0.
int AExportDefinitionsDialog::process() {
  const KLVString name = text(file);
  if (name.isEmpty()) return refuse("You must enter a valid file name.", file);
  if (!mayWrite(name, file, true)) return 0;
  // Starts at 0 so that an entry which yields no number is refused just like a typed 0.
  unsigned long number = 0;
  recNum->getValue(number);
  if (number == 0) return refuse("You must enter a record number.", recNum);
  // The header is asked for on each run of the dialog, so a definition appended to an existing
  // file brings its own loader calls and font names.
  return runJob("Please wait while exporting definitions....", "Done exporting.",
                [&] { return ExportDefinitions(module, name, number, 1); }) == RC_OK;
}

void RunExportDefinitionsDialog(KLVModule* module, IWindow* owner) {
  DoEntryWindow(0, new AExportDefinitionsDialog(module, owner));
}
