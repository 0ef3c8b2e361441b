// Delimited-line functions: a header line names the columns, data lines fill
// the columns' variables, and records are read from and written to them.
#include <algorithm>
#include "item.h"
#include "klvdelimited.h"
#include "klvfieldvalue.h"
#include "klvprog.h"
#include "klvrexxfunctions.h"
#include "klvrexxglobals.h"

namespace {
// A header line holds at most this many columns; later ones are ignored.
constexpr size_t maxColumns = 255;

// The field number a column names: negative for a computed field of contacts.
long ColumnField(const RexxColumn& column) { return static_cast<long>(column.fieldNum); }

KLVRecArray* ColumnArray(KLVRec* rec, const RexxColumn& column) {
  long n = ColumnField(column);
  // Columns are resolved against the default type when the header line is read, but rec may be a
  // record of another type. The number and type are therefore checked again before the cast.
  // Computed fields are negative and drop out at n < 1.
  if (n < 1 || n > rec->numFields() || rec->fieldInfo[n].type != FIELD_TYPE_ARRAY) return nullptr;
  return static_cast<KLVRecArray*>(rec->fieldData(static_cast<unsigned long>(n)));
}

// A column that names no position, held as 0, means the first sub-record.
unsigned long Position(const RexxColumn& column) { return column.subRecPos ? column.subRecPos : 1; }

bool HasColumnType(const RexxGlobals& g) { return g.defaultType && KLVRecDef::getItemDef(g.defaultType, 0); }
}  // namespace

REXX_FUNCTION(SetHeaderLine) {
  static const RexxRule rule{1, true, 1, true};
  return RunRexxFunction("SetHeaderLine", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    // The old columns go before the type is checked, so a refused call leaves an empty list and
    // not the columns of an earlier header.
    g.columnList.clear();
    g.headerLine = c.arg(1);
    if (!HasColumnType(g)) return REXX_REFUSED;
    KLVRecDef* def = KLVRecDef::getItemDef(g.defaultType, 0);
    // A header line also splits at commas and tabs whatever the delimiter is. Data lines, read by
    // SetRexxVariables, split only at the delimiter and line breaks.
    const std::string separators = g.delimiter.std() + ",\t\r\n";
    const char* cursor = nullptr;
    KLVString name;
    char terminator = 0;
    while (g.columnList.size() < maxColumns &&
           g.headerLine.getArgument(cursor, name, terminator, separators.c_str(), g.quoteChar)) {
      unsigned int fieldNum = 0, subFieldNum = 0;
      unsigned long subRecPos = 0;
      def->getFieldNumGivenName(name, fieldNum, subFieldNum, subRecPos, 1);
      // Computed fields come back as negative numbers.
      const long field = static_cast<int>(fieldNum);
      // The number passes through int so that its sign survives widening: 4294967291 becomes -5,
      // and ColumnField reads -5 back. A column whose number stays 0 is added as well, because
      // values on a data line are matched to columns by position.
      g.columnList.emplace_back(static_cast<unsigned long>(field), subFieldNum, subRecPos, name, KLVString());
      // Only the first line of the text is the header, and whatever follows its line break is
      // ignored.
      if (terminator == '\r' || terminator == '\n') break;
    }
    g.columnType = g.defaultType;
    return 0;
  });
}

REXX_FUNCTION(SetRexxVariables) {
  static const RexxRule rule{1, true, 1, false};
  return RunRexxFunction("SetRexxVariables", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    if (!HasColumnType(g)) return REXX_REFUSED;
    const KLVString line = c.arg(1);
    const std::string separators = g.delimiter.std() + "\r\n";
    // Read as the built-in import reads: blanks inside quotes stay, and a
    // quoted value keeps its line breaks.
    size_t pos = 0;
    std::string value;
    char terminator = 0;
    size_t i = 0;
    while (ReadDelimitedValue(line.std(), pos, value, terminator, separators, g.quoteChar)) {
      // This test comes before the index is used. With three columns and four values, the first
      // three variables are set, then the notice appears and the rest of the line is dropped.
      if (i == g.columnList.size()) {
        KLVMsg::userMsg("Too many fields found on line.  Extra fields will be ignored.", KLVStyle::notice,
                        g.ownerWindow);
        return 0;
      }
      SetRexxVariable(g.columnList[i++].variableName.c_str(), value.c_str());
    }
    // A short line clears the variables it has no values for. With three columns and one value,
    // the second and third become empty and do not keep what the previous line left in them.
    for (; i < g.columnList.size(); ++i) SetRexxVariable(g.columnList[i].variableName.c_str(), "");
    return 0;
  });
}

REXX_FUNCTION(SetRexxVariablesFromRec) {
  static const RexxRule rule{0, false, 0, false};
  return RunRexxFunction("SetRexxVariablesFromRec", rule, argc, argv, result,
                         [](RexxCall&, RexxGlobals& g) -> APIRET {
                           KLVRec* rec = g.curRec;
                           if (!rec) return REXX_REFUSED;
                           for (const RexxColumn& column : g.columnList) {
                             // A column that matched no field leaves its variable as the script
                             // set it.
                             if (!column.fieldNum) continue;
                             KLVString text;
                             if (!column.subFieldNum) {
                               // The text is asked for in display form, which
                               // SetRecFromRexxVariables turns back with GetInternalValueForField
                               // before storing.
                               text = ::GetField(rec, static_cast<int>(ColumnField(column)), 1, 0);
                             } else if (KLVRecArray* array = ColumnArray(rec, column)) {
                               // A position past the end of the array leaves text empty, so the
                               // variable is cleared. A column whose field is no array in this
                               // record leaves its variable alone.
                               KLVRec* sub = Position(column) <= static_cast<unsigned long>(array->numItems)
                                                 ? array->getItem(Position(column), nullptr)
                                                 : nullptr;
                               if (sub) text = ::GetField(sub, static_cast<int>(column.subFieldNum), 1, 0);
                             } else {
                               continue;
                             }
                             SetRexxVariable(column.variableName.c_str(), text.c_str());
                           }
                           return 0;
                         });
}

REXX_FUNCTION(SetRecFromRexxVariables) {
  static const RexxRule rule{0, false, 1, true};
  return RunRexxFunction("SetRecFromRexxVariables", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals& g) -> APIRET {
                           KLVRec* rec = g.GetRexxRec(c.has(1) ? c.arg(1) : KLVString("Cur"));
                           if (!rec) return REXX_REFUSED;
                           for (const RexxColumn& column : g.columnList) {
                             // A computed field has no place to be stored.
                             const long n = ColumnField(column);
                             // This passes over both computed fields, which are negative, and
                             // columns that matched no field, which are 0. The upper bound matters
                             // because the slot record may have fewer fields than the type the
                             // header was read for.
                             if (n <= 0 || n > rec->numFields()) continue;
                             KLVString value = GetRexxVariable(column.variableName.c_str());
                             if (!column.subFieldNum) {
                               KLVString stored = GetInternalValueForField(rec, static_cast<int>(n), value);
                               rec->setFieldFromString(static_cast<unsigned long>(n), stored);
                               continue;
                             }
                             KLVRecArray* array = ColumnArray(rec, column);
                             if (!array) continue;
                             // This is worked out anew for each column, after the sub-record of
                             // the column before has been saved. Several columns can name the same
                             // position, so the save must stay inside the loop.
                             const bool exists = Position(column) <= static_cast<unsigned long>(array->numItems);
                             // An empty value makes no new sub-record, as in the
                             // built-in import: an exported record reads back as it was.
                             if (!exists && value.isEmpty()) continue;
                             KLVRec* sub = exists ? array->getItem(Position(column), nullptr)
                                                  : array->getItem(newItem, nullptr);
                             if (!sub) continue;
                             KLVString stored =
                                 GetInternalValueForField(sub, static_cast<int>(column.subFieldNum), value);
                             sub->setFieldFromString(column.subFieldNum, stored);
                             // Only a new sub-record that could not be saved is deleted, since an
                             // existing one belongs to the array.
                             if (sub->save() != RC_OK && !exists) delete sub;
                           }
                           return 0;
                         });
}

// The values come from the REXX variables and not from a record, so a script fills them first, for
// instance with SetRexxVariablesFromRec, and may change them before the line is made.
REXX_FUNCTION(MakeOutputLine) {
  static const RexxRule rule{0, false, 1, true};
  return RunRexxFunction("MakeOutputLine", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    const bool quote = c.has(1) && SameNoCase(c.arg(1), "QuoteFields");
    std::string line;
    for (size_t i = 0; i < g.columnList.size(); ++i) {
      // The delimiter goes between columns only: three columns give two delimiters, even when
      // values are empty, so each value keeps its place.
      if (i) line += g.delimiter.std();
      std::string value = GetRexxVariable(g.columnList[i].variableName.c_str()).std();
      // A value holding the delimiter or a quote is quoted even unasked, as
      // the built-in export does: unquoted it would split into two columns.
      line += QuoteDelimitedValue(value, g.delimiter.std(), quote);
    }
    c.set(KLVString(line));
    return 0;
  });
}

REXX_FUNCTION(SetDefaultDelimiter) {
  static const RexxRule rule{1, true, 1, true};
  return RunRexxFunction("SetDefaultDelimiter", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals& g) -> APIRET {
                           g.SetDefaultDelimiter(c.arg(1).c_str());
                           return 0;
                         });
}

REXX_FUNCTION(SetDefaultQuoteChar) {
  static const RexxRule rule{1, true, 1, true};
  return RunRexxFunction("SetDefaultQuoteChar", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals& g) -> APIRET {
                           const KLVString text = c.arg(1);
                           // Only the first character of the text counts. Empty text keeps the
                           // present quote character, as its first character would be the
                           // terminating zero.
                           if (!text.isEmpty()) g.SetDefaultQuoteChar(text.c_str()[0]);
                           return 0;
                         });
}
