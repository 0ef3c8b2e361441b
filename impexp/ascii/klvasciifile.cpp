// Delimited ASCII import and export.
#include "klvasciifile.h"

#include <algorithm>
#include <string>
#include <vector>
#include "impexp.h"
#include "item.h"
#include "klvdelimited.h"
#include "klvfieldvalue.h"
#include "klvfile.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvrecfuncs.h"
#include "klvrexxglobals.h"

namespace {
// Values longer than this are cut when they go into a record.
constexpr size_t maxValueLength = 4095;
constexpr size_t outputBlockSize = 64 * 1024;

// The run state handed in, or null after the report.
RexxGlobals* Checked(RexxGlobals* g) {
  RXCHECK(g != NULL);
  return g;
}

// Field numbers of the columns in the definition of type (none for type 0).
void LookUpColumns(RexxGlobals* g, unsigned long type) {
  KLVRecDef* def = type ? KLVRecDef::getItemDef(type, 0) : nullptr;
  for (RexxColumn& column : g->columnList) {
    unsigned int fieldNum = 0, subFieldNum = 0;
    unsigned long subRecPos = 0;
    if (def) def->getFieldNumGivenName(column.columnName, fieldNum, subFieldNum, subRecPos, 0);
    column.fieldNum = fieldNum;
    column.subFieldNum = subFieldNum;
    column.subRecPos = subRecPos;
  }
  g->columnType = type;
}

// Header names given over any type are looked up in each record's own type.
void MatchColumnsTo(RexxGlobals* g, KLVRec* rec) {
  if (g->columnsOfAnyType && rec->recType() != g->columnType) LookUpColumns(g, rec->recType());
}

// The array field of a sub-record column, or null when the field is none.
KLVRecArray* ColumnArray(KLVRec* rec, const RexxColumn& column) {
  if (column.fieldNum < 1 || column.fieldNum > static_cast<unsigned long>(rec->numFields()) ||
      rec->fieldInfo[column.fieldNum].type != FIELD_TYPE_ARRAY)
    return nullptr;
  return static_cast<KLVRecArray*>(rec->fieldData(column.fieldNum));
}

int Position(const RexxColumn& column) { return column.subRecPos ? static_cast<int>(column.subRecPos) : 1; }

IWindow* MainWindow(RexxGlobals* g) {
  KLVProgram* program = g ? g->program : nullptr;
  return program ? program->getMainWindow() : nullptr;
}

void ShowOpenFailure(RexxGlobals* g, const KLVString& name) {
  // The name is text, never a format.
  KLVMsg::userMsg(KLVString("Unable to open file '") + name + "'", KLVStyle::failure,
                  MainWindow(g));
}

// The whole content of an open file.
bool ReadContent(KLVFile& file, std::string& content) {
  unsigned long size = 0;
  if (file.setFilePos(KLVFILE_END, &size) != RC_OK) return false;
  content.assign(size, '\0');
  if (size && file.readBlock(0, size, content.data()) != RC_OK) return false;
  return file.setFilePos(0) == RC_OK;
}

std::string HeaderSeparators(const KLVString& delimiter) { return delimiter.std() + ",\t"; }

// The first line of a file of its own, opened read-only and closed at once.
bool ReadHeaderFile(const KLVString& name, const KLVString& delimiter, char quote, std::string& header) {
  KLVFile file;
  if (IsError(file.open(name, KLVFile::openRead))) return false;
  std::string content;
  bool read = ReadContent(file, content);
  file.close();
  SkipByteOrderMark(content);
  size_t pos = 0;
  if (read && !NextDelimitedLine(content, pos, header, HeaderSeparators(delimiter), quote)) header.clear();
  return read;
}

int NoColumns(RexxGlobals* g, const KLVString& headerSource) {
  KLVMsg::userMsg(KLVString("The header line of '") + headerSource + "' names no columns.", KLVStyle::failure,
                  MainWindow(g));
  return RC_FAILED;
}
}  // namespace

namespace {
// The column names of a header line, in order.
std::vector<std::string> HeaderNames(std::string line, const KLVString& delimiter, char quote) {
  SkipByteOrderMark(line);
  std::vector<std::string> names;
  const std::string separators = HeaderSeparators(delimiter) + "\r\n";
  size_t pos = 0;
  std::string name;
  char terminator = 0;
  while (ReadDelimitedValue(line, pos, name, terminator, separators, quote)) {
    names.push_back(name);
    if (terminator == '\r' || terminator == '\n') break;
  }
  return names;
}

// The values of a data line, one for each column in order (missing ones
// empty, each up to a zero byte as a variable holds it). A line with more
// values than columns gets the notice; the extra ones are left out.
void ReadRow(RexxGlobals* g, const char* dataLine, std::vector<KLVString>& row) {
  row.assign(g->columnList.size(), KLVString());
  const std::string separators = g->delimiter.std() + "\r\n";
  const std::string_view text = dataLine ? dataLine : "";
  size_t pos = 0;
  size_t n = 0;
  std::string value;
  char terminator = 0;
  while (ReadDelimitedValue(text, pos, value, terminator, separators, g->quoteChar)) {
    if (n >= row.size()) {
      KLVMsg::userMsg("Too many fields found on line.  Extra fields will be ignored.", KLVStyle::notice,
                      g->ownerWindow);
      return;
    }
    row[n++] = value.c_str();
  }
}

// For each column, the column whose value its variable ends up holding: of
// columns whose variables share a name (case ignored), the last one.
std::vector<size_t> VariableSources(const RexxColumnList& columns) {
  std::vector<size_t> source(columns.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    source[i] = i;
    for (size_t j = i + 1; j < columns.size(); ++j)
      if (IText::compareNoCase(columns[i].variableName.std(), columns[j].variableName.std()) == 0) source[i] = j;
  }
  return source;
}

// Stores the values of row, column by column, into rec.
void SetRecFromRow(RexxGlobals* g, KLVRec* rec, const std::vector<KLVString>& row) {
  MatchColumnsTo(g, rec);
  for (size_t i = 0; i < g->columnList.size() && i < row.size(); ++i) {
    const RexxColumn& column = g->columnList[i];
    if (!column.fieldNum) continue;
    KLVString value = row[i];
    if (value.length() > maxValueLength) value = value.subString(1, maxValueLength);
    if (!column.subFieldNum) {
      KLVString stored = GetInternalValueForField(rec, static_cast<int>(column.fieldNum), value);
      rec->setFieldFromString(column.fieldNum, stored);
      continue;
    }
    KLVRecArray* array = ColumnArray(rec, column);
    if (!array) continue;
    const int pos = Position(column);
    KLVRec* sub = pos <= array->numItems ? array->item(pos) : nullptr;
    // An empty value makes no new sub-record: an export of a record with fewer
    // sub-records than columns reads back as it was.
    if (!sub && value.isEmpty()) continue;
    if (!sub) sub = array->getItem(newItem, nullptr);
    if (!sub) continue;
    KLVString stored = GetInternalValueForField(sub, static_cast<int>(column.subFieldNum), value);
    sub->setFieldFromString(column.subFieldNum, stored);
    if (sub->save() != RC_OK && sub->recNum == 0) delete sub;
  }
}
}  // namespace

int SetHeaderLine(RexxGlobals* g, const char* headerLine) {
  g = Checked(g);
  if (!g) return RC_FAILED;
  g->columnList.clear();
  g->headerLine = headerLine ? headerLine : "";
  for (const std::string& name : HeaderNames(g->headerLine.std(), g->delimiter, g->quoteChar))
    g->columnList.emplace_back(0, 0, 0, name, "");
  g->columnsOfAnyType = g->defaultType == 0;
  LookUpColumns(g, g->defaultType);
  return RC_OK;
}

int SetRexxVariables(RexxGlobals* g, const char* dataLine) {
  g = Checked(g);
  if (!g) return RC_FAILED;
  unsigned long RecType = g->defaultType;
  if (!RXCHECK(RecType != 0)) return RC_FAILED;
  std::vector<KLVString> row;
  ReadRow(g, dataLine, row);
  for (size_t i = 0; i < row.size(); ++i) g->SetRexxVariable(g->columnList[i].variableName.c_str(), row[i].c_str());
  return RC_OK;
}

int SetRecFromRexxVariables(RexxGlobals* g) {
  g = Checked(g);
  KLVRec* Rec = g ? g->curRec : nullptr;
  if (!RXCHECK(Rec != NULL)) return RC_FAILED;
  std::vector<KLVString> row;
  for (const RexxColumn& column : g->columnList) row.push_back(g->GetRexxVariable(column.variableName.c_str()));
  SetRecFromRow(g, Rec, row);
  return RC_OK;
}

int SetRexxVariablesFromRec(RexxGlobals* g) {
  g = Checked(g);
  KLVRec* Rec = g ? g->curRec : nullptr;
  if (!RXCHECK(Rec != NULL)) return RC_FAILED;
  MatchColumnsTo(g, Rec);
  for (const RexxColumn& column : g->columnList) {
    // Over any type, a column the record's type lacks shows nothing of the last record.
    if (!column.fieldNum && g->columnsOfAnyType) g->SetRexxVariable(column.variableName.c_str(), "");
    if (!column.fieldNum) continue;
    KLVString value;
    if (!column.subFieldNum) {
      value = Rec->getField(static_cast<int>(column.fieldNum), 1, 0);
    } else if (KLVRecArray* array = ColumnArray(Rec, column)) {
      const int pos = Position(column);
      if (pos <= array->numItems) value = array->item(pos)->getField(static_cast<int>(column.subFieldNum), 1, 0);
    }
    g->SetRexxVariable(column.variableName.c_str(), value.c_str());
  }
  return RC_OK;
}

KLVString MakeOutputLine(RexxGlobals* g, int quoteEachField) {
  g = Checked(g);
  if (!g) return KLVString();
  std::string line;
  bool first = true;
  for (const RexxColumn& column : g->columnList) {
    if (!first) line += g->delimiter.std();
    first = false;
    line += QuoteDelimitedValue(g->GetRexxVariable(column.variableName.c_str()).std(), g->delimiter.std(),
                                quoteEachField != 0);
  }
  return line;
}

int ImportAsciiFile(RexxGlobals* g, KLVStatusWindow* status, KLVString fileIn, KLVString headerFile,
                    KLVString delimiter, unsigned long itemType) {
  g = Checked(g);
  if (!g) return RC_FAILED;
  if (fileIn.isEmpty()) {
    KLVMsg::userMsg(
        "The following arguments are expected: FILEIN HEADERFILE DELIMITER\n    FILEIN is required.\n    "
        "HEADERFILE will default to FILEIN if not given.\n    DELIMITER will default to ',' if not given.",
        KLVStyle::failure, nullptr);
    return RC_NO_FIELD;
  }
  if (headerFile.isEmpty()) headerFile = fileIn;
  if (delimiter.isEmpty()) delimiter = ",";
  g->SetDefaultDelimiter(delimiter.c_str());
  g->SetDefaultType(itemType);
  unsigned long RecType = itemType;
  if (!RXCHECK(RecType != 0)) return RC_FAILED;

  KLVFile in;
  std::string content;
  if (IsError(in.open(fileIn, KLVFile::openRead)) || !ReadContent(in, content)) {
    in.close();
    ShowOpenFailure(g, fileIn);
    return RC_FAILED;
  }
  SkipByteOrderMark(content);
  size_t pos = 0;
  std::string header;
  if (headerFile == fileIn) {
    NextDelimitedLine(content, pos, header, HeaderSeparators(delimiter), g->quoteChar);
  } else if (!ReadHeaderFile(headerFile, delimiter, g->quoteChar, header)) {
    in.close();
    ShowOpenFailure(g, headerFile);
    return RC_FAILED;
  }
  SetHeaderLine(g, header.c_str());
  if (g->columnList.empty()) {
    in.close();
    return NoColumns(g, headerFile);
  }

  // Each line goes to its record by column, through no variable; a column
  // whose variable a later column of that name would overwrite takes that
  // column's value, as a script's SetRecFromRexxVariables reads it.
  const std::vector<size_t> source = VariableSources(g->columnList);
  std::vector<KLVString> row;
  std::string line;
  while (NextDelimitedLine(content, pos, line, delimiter.std(), g->quoteChar)) {
    if (line.find_first_not_of(" \t") == std::string::npos) continue;
    GetRec(g, status, "0", itemType, 0);
    if (!g->curRec) continue;
    ReadRow(g, line.c_str(), row);
    for (size_t i = 0; i < row.size(); ++i) row[i] = row[source[i]];
    SetRecFromRow(g, g->curRec, row);
    SaveRecToOutputDb(g, 0, nullptr);
  }
  in.close();
  return RC_OK;
}

int ExportAsciiFile(RexxGlobals* g, KLVStatusWindow* status, KLVString fileOut, KLVString headerFile,
                    KLVString delimiter, int quoteFields, int addHeaderLine) {
  g = Checked(g);
  if (!g) return RC_FAILED;
  if (fileOut.isEmpty()) {
    KLVMsg::userMsg(
        "The following arguments are expected: FILEOUT HEADERFILE DELIMITER\n    FILEOUT is required.\n    "
        "HEADERFILE will default to FILEOUT if not given.\n    DELIMITER will default to ',' if not given.\n    "
        "'QuoteFields' - optional argument to quote each field\n    'AddHeaderLine' - optional argument to add "
        "header line to output file",
        KLVStyle::failure, nullptr);
    return RC_NO_FIELD;
  }
  if (headerFile.isEmpty()) headerFile = fileOut;
  if (delimiter.isEmpty()) delimiter = ",";
  g->SetDefaultDelimiter(delimiter.c_str());

  KLVFile out;
  if (IsError(out.open(fileOut, KLVFile::openCreate))) {
    out.close();
    ShowOpenFailure(g, fileOut);
    return RC_FAILED;
  }
  std::string header;
  const bool ownHeader = headerFile == fileOut;
  if (ownHeader) {
    std::string content;
    size_t pos = 0;
    if (ReadContent(out, content)) NextDelimitedLine(content, pos, header, HeaderSeparators(delimiter), g->quoteChar);
  } else if (!ReadHeaderFile(headerFile, delimiter, g->quoteChar, header)) {
    out.close();
    ShowOpenFailure(g, headerFile);
    return RC_FAILED;
  }
  SetHeaderLine(g, header.c_str());
  if (g->columnList.empty()) {
    out.close();
    return NoColumns(g, headerFile);
  }
  if (addHeaderLine && !ownHeader) out.writeLine(header, 1, 1);

  // Lines go to the end of the file in blocks: the same bytes as one write a
  // line, without a system call for each record.
  std::string block;
  for (GetRec(g, status, "First", 0, 0); g->curRec; GetRec(g, status, "Next", 0, 0)) {
    SetRexxVariablesFromRec(g);
    block += MakeOutputLine(g, quoteFields).std();
    block += "\r\n";
    if (block.size() >= outputBlockSize) {
      out.writeLine(block, 0, 1);
      block.clear();
    }
  }
  if (!block.empty()) out.writeLine(block, 0, 1);
  out.close();
  return RC_OK;
}

std::vector<KLVString> ColumnsWithoutField(const KLVString& headerFile, const KLVString& delimiter,
                                           unsigned long itemType) {
  std::vector<KLVString> out;
  KLVRecDef* def = itemType ? KLVRecDef::getItemDef(itemType, 0) : nullptr;
  std::string header;
  if (!def || !ReadHeaderFile(headerFile, delimiter.isEmpty() ? KLVString(",") : delimiter, '"', header)) return out;
  for (const std::string& name : HeaderNames(header, delimiter.isEmpty() ? KLVString(",") : delimiter, '"')) {
    unsigned int fieldNum = 0, subFieldNum = 0;
    unsigned long subRecPos = 0;
    KLVString column(name);
    if (!column.isEmpty()) def->getFieldNumGivenName(column, fieldNum, subFieldNum, subRecPos, 0);
    if (fieldNum == 0 && !column.isEmpty() && std::find(out.begin(), out.end(), column) == out.end())
      out.push_back(column);
  }
  return out;
}

unsigned long DelimitedRecordsOf(const KLVString& fileIn, const KLVString& headerFile, const KLVString& delimiter) {
  KLVFile in;
  std::string content;
  const bool read = !IsError(in.open(fileIn, KLVFile::openRead)) && ReadContent(in, content);
  in.close();
  if (!read) return 0;
  SkipByteOrderMark(content);
  const KLVString delim = delimiter.isEmpty() ? KLVString(",") : delimiter;
  size_t pos = 0;
  std::string line;
  if (headerFile.isEmpty() || headerFile == fileIn) NextDelimitedLine(content, pos, line, HeaderSeparators(delim), '"');
  unsigned long n = 0;
  while (NextDelimitedLine(content, pos, line, delim.std(), '"')) ++n;
  return n;
}
