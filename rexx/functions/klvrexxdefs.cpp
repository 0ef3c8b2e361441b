// Definition functions: item definitions, indexes, views, reports and folder
// icons built in "Cur" through the core the built-in script API shares. They
// keep their own results: an empty text, whatever the core gave.
#include "folder.h"
#include "item.h"
#include "klvdefbuild.h"
#include "klvrexxargs.h"
#include "klvrexxfunctions.h"
#include "viewitem.h"

namespace {
// Arguments without the length limit; the count is checked in the body, after
// the record checks.
const RexxRule unchecked{0, false, 0, false};

// The body is a plain function pointer, so the lambdas passed in cannot capture anything. All they
// need has to come through the call and the globals.
APIRET Define(const char* name, ULONG argc, PRXSTRING argv, PRXSTRING result,
              APIRET (*body)(RexxCall&, RexxGlobals&)) {
  return RunRexxFunction(name, unchecked, argc, argv, result, body);
}
}  // namespace

// Starts a new definition, so no current one is looked for. A call without arguments is refused,
// while arguments that cannot be read end it with 0 and nothing built.
REXX_FUNCTION(SetNewDef) {
  return Define("SetNewDef", argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    RexxArgs a;
    if (c.argc < 1) return REXX_REFUSED;
    // One letter for each argument, T for a text and N for a number. The values are then found
    // under the argument's position, counted from 1: "TNTNN" fills text[1], num[2], text[3],
    // num[4] and num[5].
    if (!a.read(c, "TNTNN")) return 0;
    BuildNewDef(g, a.text[1], a.num[2], a.text[3], a.num[4], a.num[5]);
    return 0;
  });
}

// The definition in "Cur" is looked up before the count. A call without arguments therefore gives
// 0 when there is no definition, and is refused only when there is one.
REXX_FUNCTION(AddFieldDef) {
  return Define("AddFieldDef", argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    AItemDefItem* def = CurDefinition(g, c.name);
    if (!def) return 0;
    if (c.argc < 1) return REXX_REFUSED;
    RexxArgs a;
    if (a.read(c, "NNNNT")) AppendFieldDef(def, a.num[1], a.num[2], a.num[3], a.num[4], a.text[5]);
    return 0;
  });
}

REXX_FUNCTION(SetNewIndex) {
  return Define("SetNewIndex", argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    if (c.argc < 1) return REXX_REFUSED;
    RexxArgs a;
    if (a.read(c, "TNN")) BuildNewIndex(g, a.text[1], a.num[2], a.num[3]);
    return 0;
  });
}

// Extends the index in "Cur" by one field for each call, so SetNewIndex comes first and the calls
// set the order in which fields are appended.
REXX_FUNCTION(AddIndexField) {
  return Define("AddIndexField", argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    AIndexItem* index = CurIndex(g, c.name);
    if (!index) return 0;
    if (c.argc < 1) return REXX_REFUSED;
    RexxArgs a;
    if (a.read(c, "N")) AppendIndexField(index, a.num[1]);
    return 0;
  });
}

REXX_FUNCTION(SetNewView) {
  return Define("SetNewView", argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    if (c.argc < 1) return REXX_REFUSED;
    RexxArgs a;
    if (a.read(c, "TNNNTN")) BuildNewView(g, a.text[1], a.num[2], a.num[3], a.num[4], a.text[5], a.num[6]);
    return 0;
  });
}

// Takes the six arguments of SetNewView and one more number at the end.
REXX_FUNCTION(SetNewReport) {
  return Define("SetNewReport", argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    if (c.argc < 1) return REXX_REFUSED;
    RexxArgs a;
    if (a.read(c, "TNNNTNN"))
      BuildNewReport(g, a.text[1], a.num[2], a.num[3], a.num[4], a.text[5], a.num[6], a.num[7]);
    return 0;
  });
}

REXX_FUNCTION(AddControlDef) {
  return Define("AddControlDef", argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    // Either a view or a report will do, as both hold control definitions. The new control becomes
    // the last one, which the refining functions below then change.
    AItemViewItem* view = CurViewOrReport(g, c.name);
    if (!view) return 0;
    if (c.argc < 1) return REXX_REFUSED;
    RexxArgs a;
    // 19 letters for 19 arguments, with texts at 2, 8, 17 and 18. The list below is filled by
    // position, so a change to this string has to be matched there.
    if (!a.read(c, "NTNNNNNTNNNNNNNNTTN")) return 0;
    AppendControlDef(view, {a.num[1], a.text[2], a.num[3], a.num[4], a.num[5], a.num[6], a.num[7], a.text[8],
                            a.num[9], a.num[10], a.num[11], a.num[12], a.num[13], a.num[14], a.num[15],
                            a.num[16], a.text[17], a.text[18], a.num[19]});
    return 0;
  });
}

namespace {
// The refining functions: the record and control checks, the count, then the
// arguments; body changes the last control.
APIRET Refine(RexxCall& c, RexxGlobals& g, ULONG fewest, const char* kinds,
              void (*change)(AControlDefSubItem*, const RexxArgs&)) {
  // Only the control added last can be refined, so a script must finish with one control before it
  // adds the next.
  AControlDefSubItem* control = CurLastControl(g, c.name);
  if (!control) return 0;
  if (c.argc < fewest) return REXX_REFUSED;
  RexxArgs a;
  // The change runs only after all arguments were read, so a bad one leaves the control as it was.
  if (a.read(c, kinds)) change(control, a);
  return 0;
}
}  // namespace

// The one refining function that needs two arguments: a font name without the number is refused.
REXX_FUNCTION(SetControlFontInfo) {
  return Define("SetControlFontInfo", argc, argv, result, [](RexxCall& c, RexxGlobals& g) {
    return Refine(c, g, 2, "TN", [](AControlDefSubItem* control, const RexxArgs& a) {
      SetControlFont(control, a.text[1], a.num[2]);
    });
  });
}

// Each call adds one more value to the last control, so a list is built by repeated calls.
REXX_FUNCTION(AddControlValue) {
  return Define("AddControlValue", argc, argv, result, [](RexxCall& c, RexxGlobals& g) {
    return Refine(c, g, 1, "T", [](AControlDefSubItem* control, const RexxArgs& a) {
      AppendControlValue(control, a.text[1]);
    });
  });
}

// The eight numbers are gathered by a.options() into one set, which replaces passing them singly.
REXX_FUNCTION(SetControlFunctionOptions) {
  return Define("SetControlFunctionOptions", argc, argv, result, [](RexxCall& c, RexxGlobals& g) {
    return Refine(c, g, 1, "NNNNNNNN", [](AControlDefSubItem* control, const RexxArgs& a) {
      SetControlOptions(control, a.options());
    });
  });
}

REXX_FUNCTION(SetControlPrintCheckBoxOptions) {
  return Define("SetControlPrintCheckBoxOptions", argc, argv, result, [](RexxCall& c, RexxGlobals& g) {
    return Refine(c, g, 1, "NNNN", [](AControlDefSubItem* control, const RexxArgs& a) {
      SetPrintCheckBox(control, a.num[1], a.num[2], a.num[3], a.num[4]);
    });
  });
}

// Like the values, column descriptions are appended, one for each call.
REXX_FUNCTION(AddControlColumnInfo) {
  return Define("AddControlColumnInfo", argc, argv, result, [](RexxCall& c, RexxGlobals& g) {
    return Refine(c, g, 1, "NNTTN", [](AControlDefSubItem* control, const RexxArgs& a) {
      AppendColumnInfo(control, a.num[1], a.num[2], a.text[3], a.text[4], a.num[5]);
    });
  });
}

// Works on the folder in "Cur". The icon added here is the one SetFolderIconFunctionOptions
// changes.
REXX_FUNCTION(AddFolderIcon) {
  return Define("AddFolderIcon", argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    AFolder* folder = CurFolder(g, c.name);
    if (!folder) return 0;
    if (c.argc < 1) return REXX_REFUSED;
    RexxArgs a;
    if (a.read(c, "TTNN")) AppendFolderIcon(folder, a.text[1], a.text[2], a.num[3], a.num[4]);
    return 0;
  });
}

// Registered as SetFolderIconFunctionOptions; its messages call it so.
REXX_FUNCTION(SetFolderIconFunctionOptions) {
  return Define("SetFolderFunctionOptions", argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    // Needs an icon added before; without one the call ends with 0, whatever its arguments are.
    AFolderSubItem* icon = CurLastIcon(g, c.name);
    if (!icon) return 0;
    if (c.argc < 1) return REXX_REFUSED;
    RexxArgs a;
    // Reads the same eight numbers as SetControlFunctionOptions, but gives them to the icon.
    if (a.read(c, "NNNNNNNN")) SetIconOptions(icon, a.options());
    return 0;
  });
}
