// The module builders' kit. A module is data: its records in creation order
// (item definitions with their fields, views and reports with their controls,
// indexes, empty folders), then its folder icons. One runner plays a table
// through the definition-building script functions, so that a module built in
// code is the module a definition script would make.
//
// A number in a table is a Ref: a literal, the k-th record of the table (its
// number is planned from the record count before the first record is made),
// an argument of the builder, or the type found for a looked-up name.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>
#include "klvdeffuncs.h"
#include "klvrecedit.h"
#include "klvrecfuncs.h"

struct Ref {
  enum Kind : uint8_t { Literal, Record, Argument, Found };
  constexpr Ref(int32_t v = 0) : kind(Literal), value(v) {}
  constexpr Ref(Kind k, int32_t v) : kind(k), value(v) {}
  Kind kind;
  int32_t value;
};
// The k-th record that the table makes, counted from 1.
constexpr Ref Rec(int k) { return {Ref::Record, k}; }
// The builder's i-th argument, counted from 0.
constexpr Ref Arg(int i) { return {Ref::Argument, i}; }
// The type number of the table's i-th looked-up name, counted from 0.
constexpr Ref Found(int i) { return {Ref::Found, i}; }

// Function options, in their stored order.
struct FnSpec {
  Ref functionId, itemType, command, itemNum, viewNum, option, add1, add2;
};
// A search control's condition: the definition searched, the comparison and
// the field compared.
inline FnSpec SearchFn(Ref type, int comparison, int field) { return {0, type, comparison, 0, 0, 0, field, 0}; }

struct PrintBoxSpec {
  Ref recType;
  int field;
  int special;
  Ref itemNum;
};

struct ColumnSpec {
  int field;
  const char* title;
  int dataStringFunction = 0;   // what a column of field 0 shows
};

// One AddControlDef with the calls that follow it. Set the values that are not
// 0 or empty with the chained setters.
struct ControlSpec {
  ControlSpec(int type, int field, int x, int y, int w, int h, const char* text = "")
      : type(type), field(field), x(x), y(y), w(w), h(h), text(text) {}
  ControlSpec& named(const char* n) { name = n; return *this; }
  ControlSpec& withOpt(int o) { opt = o; return *this; }
  ControlSpec& withAdd1(Ref r) { add1 = r; return *this; }
  ControlSpec& withAdd2(Ref r) { add2 = r; return *this; }
  ControlSpec& withSpecial(int s) { special = s; return *this; }
  ControlSpec& withFieldType(int t) { fieldType = t; return *this; }
  ControlSpec& withFieldOpt(int o) { fieldOpt = o; return *this; }
  ControlSpec& withFieldInfo(Ref r) { fieldInfo = r; return *this; }
  ControlSpec& withFieldSpecial(int s) { fieldSpecial = s; return *this; }
  ControlSpec& withText2(const char* t) { text2 = t; return *this; }
  ControlSpec& withValues(std::vector<const char*> v) { values = std::move(v); return *this; }
  ControlSpec& withFont(const char* f, int size) { font = f; pointSize = size; return *this; }
  ControlSpec& withFn(FnSpec f) { fn = f; return *this; }
  ControlSpec& withPrintBox(PrintBoxSpec p) { printBox = p; return *this; }
  ControlSpec& withColumns(std::vector<ColumnSpec> c) { columns = std::move(c); return *this; }
  ControlSpec& withRecType(Ref r) { recType = r; return *this; }

  int type, field, x, y, w, h;
  const char* text;
  const char* name = "";
  int opt = 0;
  Ref add1 = 0, add2 = 0;
  int special = 0;
  int fieldType = 0, fieldOpt = 0, fieldSpecial = 0;   // not stored
  Ref fieldInfo = 0;                                   // not stored
  const char* text2 = "";
  const char* text3 = "";
  Ref recType = 0;
  std::vector<const char*> values;
  const char* font = nullptr;
  int pointSize = 0;
  std::optional<FnSpec> fn;
  std::optional<PrintBoxSpec> printBox;
  std::vector<ColumnSpec> columns;
};

struct FieldSpec {
  int type;
  const char* name;
  int special = 0;
  int options = 0;
  Ref info = 0;   // a default value or the definition of an array's sub-records
};

struct DefSpec {
  const char* name;
  Ref defaultView;
  const char* iconFile;
  int dataStringFunction;
  std::vector<FieldSpec> fields;
};

// A view, or a report when report is set (its definition value is then 0).
struct ViewSpec {
  const char* name;
  int width, height;
  Ref definition;
  std::vector<ControlSpec> controls;
  bool report = false;
  Ref recordType = 0;
  Ref index = 0;   // of a report: the index whose order it prints in
};

struct IndexSpec {
  const char* name;
  Ref indexedType;
  int quickList;
  std::vector<int> keys;
};

// A new, empty folder record.
struct FolderSpec {};

// One icon added to a built-in folder record, which is stored again (once
// after the last of consecutive icons of one folder).
struct IconSpec {
  int folder;
  const char* text;
  const char* iconFile;
  int flags;
  int builtInIcon;
  FnSpec fn;
};

struct Step {
  std::variant<DefSpec, ViewSpec, IndexSpec, FolderSpec, IconSpec> what;
  // A record that is made only while this is not 0 takes no number otherwise.
  Ref onlyIf = 1;
};

struct ModuleTable {
  const char* name;                  // as the messages name the module
  std::vector<const char*> lookups;  // item types found by name before the first record
  std::vector<Step> steps;
};

// How one run places the records: the numbers they are to get (index k is
// the k-th record of the table, 0 for one left out) and whether each is new,
// stored over its number or not made; which icons it adds.
struct ModuleRun {
  enum Place : uint8_t { New, Over, Skip };
  explicit ModuleRun(RexxGlobals* g) : g(g) {}
  RexxGlobals* g;   // the run state the records are made through
  std::vector<int32_t> args;
  std::vector<int32_t> found;
  std::vector<int32_t> numbers{0};
  std::vector<Place> places{New};
  std::vector<bool> icons;   // empty: every icon
  int32_t resolve(Ref r) const;
};

// The records a table makes (those under a condition counted while it holds
// in found, or always when found does not say).
int RecordCount(const ModuleTable& table, const std::vector<int32_t>& found = {});
// The plan of a run on the item database as it is now: the record count, the
// looked-up names, every record new, every icon added; its records are made
// through g.
ModuleRun PlanModule(RexxGlobals* g, const ModuleTable& table, std::vector<int32_t> args);
// Plays the run: 0; 10012 after one message when a record is not stored under
// its planned number. A module whose index names are taken is not built (one
// notice, 0): two indexes of one name would share one index file.
int PlayModule(const ModuleTable& table, const ModuleRun& run);
// The name of the module's first index that the database holds already (the
// module is there and will not be added), or null.
const char* TakenIndexName(const ModuleTable& table, const ModuleRun& run);
// PlanModule and PlayModule.
int BuildModule(RexxGlobals* g, const ModuleTable& table, std::vector<int32_t> args = {});
// Makes the record of one step (not an icon) with the run's numbers and saves
// it over record over, or appends it when over is 0: the number SaveRec gave,
// 0 when it was not stored.
unsigned long PlayRecord(const Step& step, const ModuleRun& run, int32_t over);

// The script functions that runs call. A stand-in may take their place for
// the runs of one thread (a test counts the calls through one).
struct ScriptFunctions {
  decltype(&::NumRecs) NumRecs = ::NumRecs;
  decltype(&::FindRecNum) FindRecNum = ::FindRecNum;
  decltype(&::SetNewDef) SetNewDef = ::SetNewDef;
  decltype(&::AddFieldDef) AddFieldDef = ::AddFieldDef;
  decltype(&::SetNewView) SetNewView = ::SetNewView;
  decltype(&::SetNewReport) SetNewReport = ::SetNewReport;
  decltype(&::AddControlDef) AddControlDef = ::AddControlDef;
  decltype(&::AddControlValue) AddControlValue = ::AddControlValue;
  decltype(&::SetControlFunctionOptions) SetControlFunctionOptions = ::SetControlFunctionOptions;
  decltype(&::SetControlFontInfo) SetControlFontInfo = ::SetControlFontInfo;
  decltype(&::AddControlColumnInfo) AddControlColumnInfo = ::AddControlColumnInfo;
  decltype(&::SetControlPrintCheckBoxOptions) SetControlPrintCheckBoxOptions = ::SetControlPrintCheckBoxOptions;
  decltype(&::SetNewIndex) SetNewIndex = ::SetNewIndex;
  decltype(&::AddIndexField) AddIndexField = ::AddIndexField;
  decltype(&::GetRecByNum) GetRecByNum = ::GetRecByNum;
  decltype(&::AddFolderIcon) AddFolderIcon = ::AddFolderIcon;
  decltype(&::SetFolderFunctionOptions) SetFolderFunctionOptions = ::SetFolderFunctionOptions;
  decltype(&::SaveRec) SaveRec = ::SaveRec;
};
// Null: the real functions again.
void UseScriptFunctions(const ScriptFunctions* functions);

// The record's display name in messages.
std::string StepName(const Step& step);
