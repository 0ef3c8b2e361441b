// Rebuilding a stored view or report under its own record number.
#include "klvrebuild.h"

#include <memory>
#include "item.h"
#include "klvprog.h"
#include "klvrecfuncs.h"
#include "viewitem.h"

const char* const RebuildTypeNames[5] = {"Individual", "Business", "Action", "Action Type", "Person"};

namespace {
// Record n read through the definition of type, when it is a live record of
// that type; else null.
std::unique_ptr<KLVItem> ReadLive(unsigned long type, int32_t n) {
  auto* def = dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0));
  if (!def || n <= 0) return nullptr;
  std::unique_ptr<KLVItem> rec(def->getItem(static_cast<unsigned long>(n), nullptr, 0, 0));
  if (!rec || rec->recType() != type || (rec->flags & RECFLAG_DELETED)) return nullptr;
  return rec;
}

bool IsItemDefinition(int32_t n) { return ReadLive(ITEMDEF_ITEM_TYPE, n) != nullptr; }

KLVString Named(const ViewSpec& v) { return KLVString(v.report ? "report '" : "view '") + v.name + "'"; }
}  // namespace

int32_t RebuiltViewDefinition(unsigned long viewNum) {
  const auto n = static_cast<int32_t>(viewNum);
  if (IsItemDefinition(n - 1)) return n - 1;
  std::unique_ptr<KLVItem> rec = ReadLive(VIEW_ITEM_TYPE, n);
  auto* view = dynamic_cast<AItemViewItem*>(rec.get());
  return view && IsItemDefinition(view->recDefNum.value) ? view->recDefNum.value : 0;
}

unsigned long RebuildRecord(RexxGlobals* g, const Rebuild& rebuild, unsigned long recNum,
                            const std::vector<int32_t>& found) {
  const ViewSpec& v = rebuild.layout;
  for (int at : rebuild.needs)
    if (static_cast<size_t>(at) >= found.size() || found[at] == 0) {
      KLVMsg::userMsg(KLVString("The '") + RebuildTypeNames[at] +
                          "' type was not found.  Maybe it was renamed or deleted.  The " + Named(v) +
                          " will not be upgraded.",
                      KLVStyle::notice, nullptr);
      return 0;
    }
  ModuleRun run(g);
  run.found = found;
  if (!v.report) {
    // A view keeps showing an item definition: the one stored before it, as
    // the module builders place it, or else its own.
    const int32_t def = recNum ? RebuiltViewDefinition(recNum) : 0;
    if (!def) {
      KLVMsg::userMsg(KLVString("The ") + Named(v) +
                          " does not show an item definition.  It will not be upgraded.",
                      KLVStyle::notice, nullptr);
      return 0;
    }
    run.args = {def};
  }
  const auto number = static_cast<int32_t>(recNum ? recNum : NumRecs(g, "") + 1);
  run.numbers = {0, number};
  run.places = {ModuleRun::New, recNum ? ModuleRun::Over : ModuleRun::New};
  const ModuleTable table{rebuild.module, {}, {Step{v}}};
  return PlayModule(table, run) == RC_OK ? static_cast<unsigned long>(number) : 0;
}
