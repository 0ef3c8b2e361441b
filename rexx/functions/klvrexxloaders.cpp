// Symbolic-name loaders: one REXX variable per name of a vocabulary, holding
// the name's number, so that definition scripts write FIELD_TYPE_STRING for 2.
#include <initializer_list>
#include <string>
#include "function.h"
#include "klvrexxfunctions.h"

namespace {
using NameOf = KLVString (*)(unsigned long number);

// Sets a variable for every number from first on that the table names; a
// table answers a number it has no name for with the number's digits.
void LoadNames(NameOf name, unsigned long first) {
  // The loop has no upper bound and relies on the table to end it. If numbers 1 to 3 have names
  // and 4 comes back as "4", three variables are set and the loop stops there, so names beyond a
  // gap are not reached.
  for (unsigned long n = first;; ++n) {
    const KLVString symbol = name(n);
    // An empty name ends the run as well, since it could not serve as a variable name.
    if (symbol.isEmpty() || symbol.std() == std::to_string(n)) return;
    SetRexxVariable(symbol.c_str(), std::to_string(n).c_str());
  }
}

// Values are kept as text because REXX variables hold text, and not all of them are numbers: one
// is a font name.
struct Constant {
  const char* name;
  const char* value;
};

// The entries are set in order, so if a name were listed twice the later value would stand.
void SetAll(std::initializer_list<Constant> constants) {
  for (const Constant& c : constants) SetRexxVariable(c.name, c.value);
}

// The loaders take no arguments and ignore any given.
const RexxRule anyArguments{0, false, 0, false};

// The body is a plain function pointer, so the lambdas passed in cannot capture anything. What
// they need has to come through the call or the globals.
APIRET Load(const char* name, ULONG argc, PRXSTRING argv, PRXSTRING result, APIRET (*body)(RexxCall&, RexxGlobals&)) {
  return RunRexxFunction(name, anyArguments, argc, argv, result, body);
}
}  // namespace

REXX_FUNCTION(LoadRequiredItems) {
  return Load("LoadRequiredItems", argc, argv, result, [](RexxCall&, RexxGlobals&) -> APIRET {
    LoadNames([](unsigned long n) { return KLVFunctionOptions::getRequiredItemName(n, 1); }, 1);
    // The names are read from 1 on, so the value 0 is given its variable separately.
    SetRexxVariable("anyType", "0");
    return 0;
  });
}

REXX_FUNCTION(LoadControlTypes) {
  return Load("LoadControlTypes", argc, argv, result, [](RexxCall&, RexxGlobals&) -> APIRET {
    LoadNames([](unsigned long n) { return KLVFunctionOptions::getControlTypeName(n, 1); }, 1);
    return 0;
  });
}

REXX_FUNCTION(LoadFieldTypes) {
  return Load("LoadFieldTypes", argc, argv, result, [](RexxCall&, RexxGlobals&) -> APIRET {
    // This table is read from 0, unlike the others, which start at 1. Number 0 must have a name,
    // or the loop would stop at once and no field type would be set.
    LoadNames([](unsigned long n) { return KLVFunctionOptions::getFieldTypeName(n, 1); }, 0);
    return 0;
  });
}

REXX_FUNCTION(LoadSpecialIds) {
  return Load("LoadSpecialIds", argc, argv, result, [](RexxCall&, RexxGlobals&) -> APIRET {
    const NameOf fieldId = [](unsigned long n) { return KLVFunctionOptions::getSpecialFieldIdName(n, 1); };
    LoadNames(fieldId, 1);
    // The second run is needed because the first stops at the first number without a name and
    // might not get as far as 100. Should the names run on without a gap, the second only sets the
    // same values again.
    LoadNames(fieldId, 100);
    // Control names are set after the field names, so a name found in both tables would end up
    // with the control's number.
    LoadNames([](unsigned long n) { return KLVFunctionOptions::getSpecialControlIdName(n, 1); }, 1);
    return 0;
  });
}

REXX_FUNCTION(LoadFunctionIds) {
  return Load("LoadFunctionIds", argc, argv, result, [](RexxCall&, RexxGlobals&) -> APIRET {
    LoadNames([](unsigned long n) { return KLVFunctionOptions::getFunctionIdName(n, 1); }, 1);
    return 0;
  });
}

REXX_FUNCTION(LoadIconNums) {
  return Load("LoadIconNums", argc, argv, result, [](RexxCall&, RexxGlobals&) -> APIRET {
    LoadNames([](unsigned long n) { return KLVFunctionOptions::getIconNumName(n, 1); }, 1);
    // The bitmaps of the main program's resources.
    SetAll({{"IDB_AddEntry", "5100"},
            {"IDB_BrowseEntries", "5101"},
            {"IDB_FindEntry", "5102"},
            {"IDB_ReportsEntry", "5103"}});
    return 0;
  });
}

REXX_FUNCTION(LoadCommands) {
  return Load("LoadCommands", argc, argv, result, [](RexxCall&, RexxGlobals&) -> APIRET {
    // The table takes an int, hence the cast. The count starts at 1 and stays small, as it ends at
    // the first number without a name.
    LoadNames([](unsigned long n) { return KLVFunctionOptions::getCommandName(static_cast<int>(n), 1); }, 1);
    return 0;
  });
}

REXX_FUNCTION(LoadSearchCommands) {
  return Load("LoadSearchCommands", argc, argv, result, [](RexxCall&, RexxGlobals&) -> APIRET {
    LoadNames([](unsigned long n) { return KLVFunctionOptions::searchCommandAsString(static_cast<int>(n), 1); }, 1);
    return 0;
  });
}

// These constants come from no name table and are written out here. A value has meaning only
// within its own group: ALLOW_TABSTOP, DONT_RESET_FOCUS and VERTICALLY_PACKED are all 1, so names
// of different groups must not be mixed.
REXX_FUNCTION(LoadOptions) {
  return Load("LoadOptions", argc, argv, result, [](RexxCall&, RexxGlobals&) -> APIRET {
    // OPTIONSFLAG names are single bits, each double the one before: flag 5 is 16 and flag 9 is
    // 256. Names joined with AND hold the sum of their parts, so 1 + 8 + 16 gives 25, and a
    // changed part means changing the sum too. The COMBOBOX names from 1 to 6 are plain numbers
    // and not bits: 3 is the label report box, not 1 and 2 together.
    SetAll({{"OPTIONSFLAG1", "1"},
            {"OPTIONSFLAG2", "2"},
            {"OPTIONSFLAG3", "4"},
            {"OPTIONSFLAG4", "8"},
            {"OPTIONSFLAG5", "16"},
            {"OPTIONSFLAG6", "32"},
            {"OPTIONSFLAG7", "64"},
            {"OPTIONSFLAG8", "128"},
            {"OPTIONSFLAG9", "256"},
            {"ALLOW_TABSTOP", "1"},
            {"ALLOW_WORDWRAP", "2"},
            {"DONT_RESET_FOCUS", "1"},
            {"ADD_SEARCH_HANDLER", "2"},
            {"DONT_DISABLE_PARENT", "1"},
            {"ADD_BROWSE_HANDLER", "2"},
            {"NO_AUTO_RETURN_WHEN_SAVE", "4"},
            {"SELECT_USES_AUTO_LOAD", "1"},
            {"USE_ADVANCED_SEARCH_FOR_SELECT", "2"},
            {"USE_SEARCH_FOR_SELECT_BROWSE", "4"},
            {"ADD_BROWSE_HANDLER_FOR_SELECT", "8"},
            {"USE_BACKGROUND_LOADING", "16"},
            {"USE_SEARCH_LOADED_FROM_VIEW", "32"},
            {"WAIT_FOR_FIRST", "64"},
            {"USE_DYNAMIC_LOADING", "128"},
            {"DONT_PRINT_IF_NOT_SET", "1"},
            {"IS_MULTI_LINE_DISPLAY_FIELD", "2"},
            {"VERTICALLY_PACKED", "1"},
            {"ITEM_IS_TEMPLATE", "1"},
            {"ITEM_IS_READONLY", "2"},
            {"IS_PRINTER_COMBOBOX", "1"},
            {"IS_ENVELOPE_REPORT_COMBOBOX", "2"},
            {"IS_LABEL_REPORT_COMBOBOX", "3"},
            {"IS_TYPE_LIST_COMBOBOX", "4"},
            {"IS_TYPE_LIST_WITH_FIELD_LIST_COMBOBOX", "5"},
            {"DEFAULT_TO_FIRST_FOR_COMBOBOX", "6"},
            {"DONT_RESET_FOCUS_AND_ADD_SEARCH_HANDLER", "3"},
            {"DONT_DISABLE_PARENT_AND_ADD_BROWSE_HANDLER_AND_NO_AUTO_RETURN_WHEN_SAVE", "7"},
            {"DONT_DISABLE_PARENT_AND_ADD_BROWSE_HANDLER", "3"},
            {"SELECT_USES_AUTO_LOAD_AND_ADD_BROWSE_HANDLER_FOR_SELECT_AND_USE_BACKGROUND_LOADING", "25"},
            {"IS_MULTI_LINE_DISPLAY_FIELD_AND_DONT_PRINT_IF_NOT_SET", "3"},
            {"ONLY_SHOW_REMINDERS_IF_NEEDED_AND_START_REMINDER_THREAD", "3"},
            {"FONTNAME_TIMES_NEW_ROMAN_BOLD_ITALIC", "Times New Roman"},
            {"RECFLAGS_FIELDNUM", "2147483647"},
            {"RECFLAG_INACTIVE", "4"},
            {"FIELDINFO_OPTIONS_USES_DEFAULTS", "1"},
            {"FIELDINFO_OPTIONS_UINT8", "2"},
            {"PRINT_CUR_REC_ONLY", "2"},
            {"CHECK_FOR_SUBITEMLISTS", "1"},
            {"CONTROL_OPTIONS_USES_DEFAULTS", "1"},
            {"CONTROL_OPTIONS_NEGATE", "2"},
            {"OPTIONSFLAG2_AND_OPTIONSFLAG3", "6"}});
    return 0;
  });
}
