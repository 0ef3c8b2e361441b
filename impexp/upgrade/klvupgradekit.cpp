// The shared checks and record writing of the 1.10 conversion steps.
#include "klvupgradekit.h"

#include "folder.h"
#include "item.h"
#include "klvdeffuncs.h"
#include "klvfieldinfo.h"
#include "klvprog.h"
#include "klvrecedit.h"
#include "klvrecfuncs.h"
#include "klvrexxglobals.h"
#include "viewitem.h"

namespace {
bool SameName(const KLVString& a, const char* b) { return IText::compareNoCase(a.std(), b) == 0; }

bool NamedOneOf(const KLVString& name, std::initializer_list<const char*> names) {
  for (const char* n : names)
    if (SameName(name, n)) return true;
  return false;
}

bool IsReportNamed(int32_t n, std::initializer_list<const char*> names) {
  // Tested before the cast, since a negative number would turn into a huge unsigned one.
  if (n <= 0) return false;
  std::unique_ptr<KLVItem> rec = ReadStored(static_cast<unsigned long>(n));
  auto* report = dynamic_cast<AReportViewItem*>(rec.get());
  return report && rec->recType() == REPORT_ITEM_TYPE && NamedOneOf(report->name, names);
}

// Both fallbacks end here before they return 0, and their callers then leave the record alone.
void NotFoundWhereExpected(const char* what, const char* name, int32_t at) {
  UpgradeNotice(KLVString("The ") + what + " \"" + name + "\" was not found at record #" + IString(at) +
                " or under its name.  It will not be changed.");
}

// What a field's stored form depends on: its type, its width, the type of an
// array's sub-records.
bool SameStorage(int type, int options, int info, const FieldSpec& f) {
  // Of the options just the UINT8 bit counts, because it changes the stored width; other options
  // may differ freely. An array's sub-record type is compared only when the spec gives it as a
  // literal, as a reference is not yet a record number.
  if (type != f.type || (options & FIELDINFO_OPTIONS_UINT8) != (f.options & FIELDINFO_OPTIONS_UINT8)) return false;
  return type != FIELD_TYPE_ARRAY || f.info.kind != Ref::Literal || info == f.info.value;
}
}  // namespace

KLVInt Int32(int32_t value) { return KLVInt(value, 32, 1, 0); }

void UpgradeNotice(const KLVString& text) { KLVMsg::userMsg(text, KLVStyle::notice, nullptr); }

// Reads through the general definition, which serves records of any type, so callers must check
// recType themselves. The caller owns the result.
std::unique_ptr<KLVItem> ReadStored(unsigned long n) {
  auto* general = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  // Record numbers start at 1, so 0 and numbers past the last record give null instead of a read.
  if (!general || n == 0 || n > general->numRecs()) return nullptr;
  // The previous settings are saved and put back rather than simply switched on, because the
  // upgrade may already have them off around this call.
  const int link = AItemViewItem::disableAutoLink;
  const int scaling = KLVSystemInfo::isScalingEnabled();
  AItemViewItem::disableAutoLink = 1;
  KLVSystemInfo::enableScaling(0);
  std::unique_ptr<KLVItem> rec(general->getItem(n, nullptr, 0, 0));
  KLVSystemInfo::enableScaling(scaling);
  AItemViewItem::disableAutoLink = link;
  return rec;
}

// A failed lookup's 0 can be passed straight in and gives false.
bool IsViewOf(int32_t n, int32_t def) {
  if (n <= 0 || def <= 0) return false;
  std::unique_ptr<KLVItem> rec = ReadStored(static_cast<unsigned long>(n));
  auto* view = dynamic_cast<AItemViewItem*>(rec.get());
  return view && rec->recType() == VIEW_ITEM_TYPE && view->recDefNum.value == def;
}

// Tries the expected place under each name first, then searches by name. names must not be empty,
// since its first entry goes into the notice. With no definition the result is 0 without a notice.
int32_t ViewOfDefinition(RexxGlobals* g, int32_t at, int32_t def, std::initializer_list<const char*> names) {
  if (def <= 0) return 0;
  for (const char* name : names)
    if (IsNamedViewOf(at, def, name)) return at;
  for (const char* name : names) {
    const auto n = static_cast<int32_t>(FindRecNum(g, name, VIEW_ITEM_TYPE, 3));
    // A view with the right name but another definition is rejected, and the next name is tried.
    if (IsViewOf(n, def)) return n;
  }
  NotFoundWhereExpected("view", *names.begin(), at);
  return 0;
}

int32_t ReportNamed(RexxGlobals* g, int32_t at, std::initializer_list<const char*> names) {
  if (IsReportNamed(at, names)) return at;
  // No second check is needed here, as the lookup itself asks for a report of that name.
  for (const char* name : names)
    if (auto n = static_cast<int32_t>(FindRecNum(g, name, REPORT_ITEM_TYPE, 3))) return n;
  NotFoundWhereExpected("report", *names.begin(), at);
  return 0;
}

bool FieldsKeepItems(int32_t def, const DefSpec& spec) {
  std::unique_ptr<KLVItem> rec = ReadStored(static_cast<unsigned long>(def));
  auto* old = dynamic_cast<AItemDefItem*>(rec.get());
  // A record that can't be read or is no definition gives false without a notice; the notice below
  // is for fields that differ.
  if (!old || rec->recType() != ITEMDEF_ITEM_TYPE) return false;
  // New fields may only be added at the end. With 5 stored fields and 7 in spec, the first 5 are
  // compared and the last 2 are new; with 7 stored and 5 in spec the rebuild is refused.
  bool fits = static_cast<size_t>(old->fieldDefs.numItems) <= spec.fields.size();
  // Stored fields count from 1 and those of spec from 0. The test of fits comes first, which keeps
  // the index inside spec.fields when spec has fewer fields.
  for (int n = 1; fits && n <= old->fieldDefs.numItems; ++n) {
    auto* f = static_cast<AFieldDefSubItem*>(old->fieldDefs.item(n));
    fits = f && SameStorage(f->fieldType.value, f->options.value, f->additionalInfo.value, spec.fields[n - 1]);
  }
  if (!fits)
    UpgradeNotice(KLVString("The fields of the \"") + spec.name +
                  "\" item type are not those the new version expects.  Its definition will not be rebuilt, so "
                  "that its items can still be read.");
  return fits;
}

// The result points into table.steps, so the table must outlive it; RebuildExpense keeps its table
// in a local for that reason.
const Step* TableRecord(const ModuleTable& table, const char* name, unsigned long recType) {
  for (const Step& s : table.steps) {
    // Steps of other kinds keep type 0 and so match none of the record types.
    unsigned long type = 0;
    KLVString named;
    if (auto* d = std::get_if<DefSpec>(&s.what)) {
      type = ITEMDEF_ITEM_TYPE;
      named = d->name;
    } else if (auto* v = std::get_if<ViewSpec>(&s.what)) {
      type = v->report ? REPORT_ITEM_TYPE : VIEW_ITEM_TYPE;
      named = v->name;
    } else if (auto* x = std::get_if<IndexSpec>(&s.what)) {
      type = INDEX_ITEM_TYPE;
      named = x->name;
    }
    if (type == recType && named == name) return &s;
  }
  return nullptr;
}

// The step gets a fresh ModuleRun instead of one that has played the table's earlier steps, hence
// the need for literal numbers.
unsigned long SaveSpec(RexxGlobals* g, const Step& spec, int32_t over) { return PlayRecord(spec, ModuleRun(g), over); }

// GetRecByNum makes the folder the current record, and the calls that add the icon, set its
// options and save all work on that one, so no other record may be loaded in between.
bool AddIconOnce(RexxGlobals* g, unsigned long folder, const char* text, const char* iconFile, int bits, int iconNum,
                 const FnValues& fn) {
  if (!GetRecByNum(g, folder, 0, 0)) return false;
  if (auto* f = dynamic_cast<AFolder*>(g ? g->GetRexxRec("Cur") : nullptr)) {
    for (int n = 1; n <= f->icons.numItems; ++n) {
      auto* icon = static_cast<AFolderSubItem*>(f->icons.item(n));
      const KLVFunctionOptions& o = icon->functionOptions;
      // The values are listed in the order of FnValues so that the arrays compare directly. Text
      // and options must both match: an icon with the same text but another function does not stop
      // the addition.
      const FnValues has{o.functionId.value, o.itemType.value,       o.command.value,        o.itemNum.value,
                         o.viewNum.value,    o.functionOption.value, o.additionalInfo.value, o.additionalInfo2.value};
      if (SameName(icon->text, text) && has == fn) return false;
    }
  }
  // A record that is no folder is refused here with the function's message.
  if (AddFolderIcon(g, text, iconFile, bits, iconNum) != RC_OK) return false;
  // Set after the icon is added and before the save, so that the folder is stored with the icon's
  // function.
  SetFolderFunctionOptions(g, fn[0], fn[1], fn[2], fn[3], fn[4], fn[5], fn[6], fn[7]);
  return SaveRec(g, "") != 0;
}

int32_t FindNum(RexxGlobals* g, const char* name, int recType, int mode) {
  return static_cast<int32_t>(FindRecNum(g, name, recType, mode));
}

int32_t SaveEventDetailsList(RexxGlobals* g, const ViewSpec& list, int32_t def) {
  const int32_t earlier = FindNum(g, list.name, VIEW_ITEM_TYPE, 3);
  // A view of that name under another definition is not overwritten: over becomes 0 and the list
  // is appended.
  return static_cast<int32_t>(SaveSpec(g, Step{list}, IsViewOf(earlier, def) ? earlier : 0));
}

void RenameContents(RexxGlobals* g, const char* from, const char* to) {
  const std::string oldName = std::string(from) + " Table of Contents", newName = std::string(to) + " Table of Contents";
  const int32_t contents = FindNum(g, oldName.c_str(), ITEMDEF_ITEM_TYPE, 3);
  // After an earlier rename the old name is gone, so a second run ends here.
  if (!contents) return;
  UpdateItemName(g, contents, newName.c_str(), "");
  // The view is expected right after its definition. Both names are accepted because it may
  // already carry the new one.
  if (int32_t view = ViewOfDefinition(g, contents + 1, contents, {oldName.c_str(), newName.c_str()}))
    UpdateItemName(g, view, newName.c_str(), "");
}

// The old layout puts the view and report directly after the definition: for a listing at 300 they
// are expected at 301 and 302, and are searched for by name otherwise.
void RenameListing(RexxGlobals* g, int32_t listing, const char* from, const char* to, bool report) {
  if (!listing) return;
  const std::string oldName = std::string(from) + " Listing", newName = std::string(to) + " Listing";
  UpdateItemName(g, listing, newName.c_str(), "");
  if (int32_t view = ViewOfDefinition(g, listing + 1, listing, {oldName.c_str(), newName.c_str()}))
    UpdateItemName(g, view, newName.c_str(), "");
  if (!report) return;
  // With to as "To Do", the report is named "To Do Listing" and titled "To Do Listing Report".
  if (int32_t r = ReportNamed(g, listing + 2, {oldName.c_str(), newName.c_str()}))
    UpdateItemName(g, r, newName.c_str(), (newName + " Report").c_str());
}

void RenameIcons(RexxGlobals* g, std::initializer_list<IconRename> renames) {
  // Each row names its own folder, so the same text can be renamed in one folder and kept in
  // another.
  for (const IconRename& r : renames) ChangeFolderIconName(g, r.from, r.to, r.folder);
}
