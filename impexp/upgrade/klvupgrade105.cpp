// The upgrade of data written before version 1.05.
#include "klvupgrade105.h"

#include "folder.h"
#include "impexp.h"
#include "item.h"
#include "klvitemsearch.h"
#include "klvmodule.h"
#include "klvprog.h"
#include "klvrebuild.h"
#include "klvrecedit.h"
#include "viewitem.h"

namespace {
using CallRexxFileFunction = int (*)(KLVModule*, KLVStatusWindow*, IWindow*, KLVString, KLVString, int, KLVString**,
                                     KLVSearch*);
// The exported name spells out the parameter types, so it and CallRexxFileFunction have to change
// together; a mismatch would call the entry with the wrong arguments.
const char* const callRexxFileName =
    "CallRexxFile__FP9KLVModuleP15KLVStatusWindowP7IWindow9KLVStringT4iPP9KLVStringP9KLVSearch";
// Six characters, as the backslash is escaped; iconsFolderLength must match.
const char* const iconsFolder = "icons\\";
constexpr size_t iconsFolderLength = 6;

// Calls change on every live record of the type, saving those it changed: the
// number saved.
template <class T, class F>
int ForEachRecord(unsigned long type, F change) {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0));
  if (!def) return 0;
  KLVItemTypeSearch search(1, type);
  int saved = 0;
  // A skipped record still goes into the nextItem call, which continues from it, so the loop body
  // must leave rec pointing at the current record.
  for (KLVItem* rec = def->getItem(firstItem, nullptr, &search, 1, 0); rec;
       rec = def->getItem(nextItem, rec, &search, 1, 0)) {
    auto* typed = dynamic_cast<T*>(rec);
    if (!typed || rec->recType() != type || (rec->flags & RECFLAG_DELETED)) continue;
    // Records that change leaves alone are not written. A failed save is left out of the count and
    // the loop goes on.
    if (change(typed) && rec->save() == RC_OK) ++saved;
  }
  return saved;
}

// Calls change on every sub-record of the array, saving into it those it
// changed: whether any changed.
template <class T, class F>
bool ForEachSubRecord(KLVRecArray& array, F change) {
  bool changed = false;
  // Sub-records are numbered from 1, so numItems itself is a valid position.
  for (int k = 1; k <= array.numItems; ++k) {
    auto* sub = dynamic_cast<T*>(array.item(k));
    if (!sub || !change(sub)) continue;
    // This does not store the record that owns the array; returning true is what makes
    // ForEachRecord save it.
    sub->save();
    changed = true;
  }
  return changed;
}

bool StripIconsFolder(KLVString& name) {
  if (!StringStartsWithNoCase(name, iconsFolder)) return false;
  name = KLVString(name.std().substr(iconsFolderLength));
  return true;
}

void Notice(const KLVString& text) { KLVMsg::userMsg(text, KLVStyle::notice, nullptr); }
}  // namespace

KLVString UpgradeScript103() { return ShippedCommandFolder() + "/upv103.cmd"; }

// True means the script was called, not that it succeeded: the result of the call is not looked
// at. Each failure before that gives one notice and returns false.
bool RunScriptThrough(KLVProgram* program, const char* library, const KLVString& script, KLVStatusWindow* status,
                      IWindow* owner) {
  const KLVString skipped = KLVString(" so the command file '") + script + "' was not run.";
  KLVModule rexx(program, owner, library);
  if (rexx.load() != RC_OK) {
    Notice(KLVString("The library ") + library + " could not be loaded," + skipped);
    return false;
  }
  auto call = KLVModule::as<CallRexxFileFunction>(rexx.entry(callRexxFileName));
  if (!call) {
    // The library is loaded by now, so this way out has to unload it too.
    rexx.unload();
    Notice(KLVString("The library ") + library + " does not offer CallRexxFile," + skipped);
    return false;
  }
  // The library must stay loaded until the call returns, as the code being run lies in it.
  call(&rexx, status, owner, script, "", 0, nullptr, nullptr);
  rexx.unload();
  return true;
}

// Returns RC_OK even if the script could not be run, so the rest of the upgrade goes on after the
// notice.
int RunUpgradeScript103(RexxGlobals* g, KLVString, KLVStatusWindow* status, IWindow* owner) {
  // The program's own copy: a file of that name in a data directory is never run.
  RunScriptThrough(g ? g->program : nullptr, "KLVOOW01", UpgradeScript103(), status, owner);
  return RC_OK;
}

// Returns the number of reports saved, not of boxes changed. Converted boxes no longer match, so
// running it again changes nothing.
int ConvertReportGroupBoxes() {
  return ForEachRecord<AItemViewItem>(REPORT_ITEM_TYPE, [](AItemViewItem* report) {
    return ForEachSubRecord<AControlDefSubItem>(report->controls, [](AControlDefSubItem* c) {
      if (c->controlType.value != CONTROL_TYPE_GROUPBOX) return false;
      c->controlType.value = CONTROL_TYPE_SECTIONBOX;
      return true;
    });
  });
}

int StripFolderIconFolders() {
  return ForEachRecord<AFolder>(FOLDER_ITEM_TYPE, [](AFolder* folder) {
    return ForEachSubRecord<AFolderSubItem>(folder->icons,
                                            [](AFolderSubItem* icon) { return StripIconsFolder(icon->iconFile); });
  });
}

int ConvertViewButtonsAndBitmaps() {
  return ForEachRecord<AItemViewItem>(VIEW_ITEM_TYPE, [](AItemViewItem* view) {
    bool changed = false;
    // Only views with "Contents" in their name get the option, and only on graphic buttons that
    // open a new item.
    if (StringContainsNoCase(view->name, "Contents"))
      changed = ForEachSubRecord<AControlDefSubItem>(view->controls, [](AControlDefSubItem* c) {
        KLVFunctionOptions& o = c->functionOptions;
        if (c->controlType.value != CONTROL_TYPE_GRAPHIC_PUSHBUTTON || o.functionId.value != viewItemFunction ||
            o.command.value != newItem || (o.functionOption.value & NO_AUTO_RETURN_WHEN_SAVE))
          return false;
        // Or-ing keeps the other option bits. Buttons that already have this one were passed over
        // above, so their views are not saved without need.
        o.functionOption.value |= NO_AUTO_RETURN_WHEN_SAVE;
        return true;
      });
    // The second pass must run whatever the first one found, which |= ensures; a short-circuiting
    // || would skip the icon names of a view whose buttons had changed.
    changed |= ForEachSubRecord<AControlDefSubItem>(view->controls, [](AControlDefSubItem* c) {
      const int type = c->controlType.value;
      // The default value is taken as an icon file for these two control types only; on others a
      // leading "icons\" is left alone.
      return (type == CONTROL_TYPE_GRAPHIC_PUSHBUTTON || type == CONTROL_TYPE_BITMAP) &&
             StripIconsFolder(c->defaultValue);
    });
    return changed;
  });
}

// Runs the older script if needed, then converts the stored records, and only then puts the new
// layouts over five of them. Nothing here stops early: a record that cannot be upgraded is left
// out and the result is still RC_OK.
int UpgradeDataBefore105(RexxGlobals* g, KLVString firstArg, KLVStatusWindow* status, IWindow* owner) {
  // The absence of this report is taken as the sign that the 1.03 script has not been run on the
  // data; mode 0 keeps the look-up silent.
  if (FindRecNum(g, "Avery 4144 Address Label", REPORT_ITEM_TYPE, 0) == 0)
    RunUpgradeScript103(g, firstArg, status, owner);
  ConvertReportGroupBoxes();
  StripFolderIconFolders();
  ConvertViewButtonsAndBitmaps();

  std::vector<int32_t> found;
  // Positions in found must equal the enum values, so a type that is not found is still pushed, as
  // 0. RebuildRecord then refuses only the layouts that need it.
  for (int at : {IndividualAt, BusinessAt, ActionAt})
    found.push_back(static_cast<int32_t>(FindRecNum(g, RebuildTypeNames[at], ITEMDEF_ITEM_TYPE, 3)));
  for (const Rebuild& r : {IndividualListingView105(), IndividualListingReport105(), BusinessListingView105(),
                           BusinessListingReport105(), ContactsContentsView105()}) {
    const ViewSpec& v = r.layout;
    // Mode 3 gives no message of its own, which leaves the notice below as the only one for a
    // missing view.
    const unsigned long n = FindRecNum(g, v.name, v.report ? REPORT_ITEM_TYPE : VIEW_ITEM_TYPE, 3);
    // A missing report is stored as a new one; a missing view has no
    // definition to show, so it is left out with a notice.
    if (n == 0 && !v.report) {
      Notice(KLVString("The view '") + v.name +
             "' was not found.  Maybe it was renamed or deleted.  It will not be upgraded.");
      continue;
    }
    // The result is not needed, as one failed rebuild does not hold up the others. For a report, n
    // may be 0, and it then goes in after the last record.
    RebuildRecord(g, r, n, found);
  }
  return RC_OK;
}
