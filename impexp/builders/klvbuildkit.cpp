// The runner of the module tables.
#include "klvbuildkit.h"

#include "item.h"
#include "klvdeffuncs.h"
#include "klvprog.h"
#include "klvrecedit.h"
#include "klvrecfuncs.h"

namespace {
KLVInt I(int32_t v) { return KLVInt(v, 32, 1, 0); }

// Set for one thread at a time by UseScriptFunctions; while it is null, the real functions run.
// The object is not owned here.
thread_local const ScriptFunctions* standIn = nullptr;
const ScriptFunctions& Script() {
  static const ScriptFunctions real;
  return standIn ? *standIn : real;
}

// An icon is kept in its folder's record and takes no record number of its own. Every other step,
// the data folder included, takes one.
bool IsRecord(const Step& s) { return !std::holds_alternative<IconSpec>(s.what); }

// A condition on a looked-up type holds unless found says it is missing.
bool Holds(const Step& s, const std::vector<int32_t>& found) {
  // A position beyond the end of found counts as present, so with an empty found a step that
  // depends on a looked-up type holds.
  if (s.onlyIf.kind == Ref::Found)
    return static_cast<size_t>(s.onlyIf.value) >= found.size() || found[s.onlyIf.value] != 0;
  return s.onlyIf.value != 0;
}

// The calls after AddControlDef do not say which control they mean, so they must follow it
// directly, before the next control is added.
void PlayControl(const ControlSpec& c, const ModuleRun& run) {
  Script().AddControlDef(run.g, I(c.type), c.name, I(c.x), I(c.y), I(c.w), I(c.h), I(c.field), c.text,
                         I(c.opt), I(run.resolve(c.add1)), I(run.resolve(c.add2)), I(c.special), I(c.fieldType),
                         I(c.fieldOpt), I(run.resolve(c.fieldInfo)), I(c.fieldSpecial), c.text2, c.text3,
                         I(run.resolve(c.recType)));
  for (const char* v : c.values) Script().AddControlValue(run.g, v);
  if (c.font) Script().SetControlFontInfo(run.g, c.font, I(c.pointSize));
  if (c.fn) {
    const FnSpec& f = *c.fn;
    Script().SetControlFunctionOptions(run.g, run.resolve(f.functionId), run.resolve(f.itemType),
                                       run.resolve(f.command), run.resolve(f.itemNum), run.resolve(f.viewNum),
                                       run.resolve(f.option), run.resolve(f.add1), run.resolve(f.add2));
  }
  if (c.printBox)
    Script().SetControlPrintCheckBoxOptions(run.g, run.resolve(c.printBox->recType), c.printBox->field,
                                            c.printBox->special, run.resolve(c.printBox->itemNum));
  for (const ColumnSpec& col : c.columns)
    Script().AddControlColumnInfo(run.g, I(col.field), I(0), col.title, "", I(col.dataStringFunction));
}

// Makes the record in "Cur" (nothing is saved).
void Begin(const Step& step, const ModuleRun& run) {
  if (auto* d = std::get_if<DefSpec>(&step.what)) {
    Script().SetNewDef(run.g, d->name, I(run.resolve(d->defaultView)), d->iconFile, I(d->dataStringFunction),
                       I(0));
    for (const FieldSpec& f : d->fields)
      Script().AddFieldDef(run.g, I(f.type), I(f.options), I(run.resolve(f.info)), I(f.special), f.name);
  } else if (auto* v = std::get_if<ViewSpec>(&step.what)) {
    if (v->report)
      Script().SetNewReport(run.g, v->name, I(v->width), I(v->height), I(run.resolve(v->definition)), "",
                            I(run.resolve(v->recordType)), I(run.resolve(v->index)));
    else
      Script().SetNewView(run.g, v->name, I(v->width), I(v->height), I(run.resolve(v->definition)), "", I(0));
    for (const ControlSpec& c : v->controls) PlayControl(c, run);
  } else if (auto* x = std::get_if<IndexSpec>(&step.what)) {
    Script().SetNewIndex(run.g, x->name, run.resolve(x->indexedType), x->quickList);
    for (int key : x->keys) Script().AddIndexField(run.g, static_cast<unsigned long>(key));
  } else {
    // What is left is the data folder. An icon would end up here too, but PlayModule handles icons
    // apart and PlayRecord turns them away.
    Script().GetRecByNum(run.g, 0, FOLDER_ITEM_TYPE, 0);
  }
}

// Adds the icon to its folder, loading the folder unless it is in "Cur"
// already; false when the folder cannot take it (the script function has
// said so).
bool PlayIcon(const IconSpec& icon, const ModuleRun& run, bool loaded) {
  // When loaded is set, "Cur" still holds this folder with the icons added just before. Loading it
  // again would drop them, as they are not saved yet.
  if (!loaded) Script().GetRecByNum(run.g, static_cast<unsigned long>(icon.folder), 0, 0);
  if (Script().AddFolderIcon(run.g, icon.text, icon.iconFile, icon.flags, icon.builtInIcon) != RC_OK)
    return false;
  // The options name no icon, so they have to be set right after the icon is added.
  const FnSpec& f = icon.fn;
  Script().SetFolderFunctionOptions(run.g, run.resolve(f.functionId), run.resolve(f.itemType),
                                    run.resolve(f.command), run.resolve(f.itemNum), run.resolve(f.viewNum),
                                    run.resolve(f.option), run.resolve(f.add1), run.resolve(f.add2));
  return true;
}

}  // namespace

// Rec(2) with numbers {0, 41, 42} gives 42. A position outside its list gives 0, the same as a
// record left out or a type not found, and a plain number stands for itself.
int32_t ModuleRun::resolve(Ref r) const {
  const std::vector<int32_t>* list = r.kind == Ref::Record     ? &numbers
                                     : r.kind == Ref::Argument ? &args
                                     : r.kind == Ref::Found    ? &found
                                                               : nullptr;
  if (!list) return r.value;
  return r.value >= 0 && static_cast<size_t>(r.value) < list->size() ? (*list)[r.value] : 0;
}

std::string StepName(const Step& step) {
  if (auto* d = std::get_if<DefSpec>(&step.what)) return std::string("item definition \"") + d->name + "\"";
  if (auto* v = std::get_if<ViewSpec>(&step.what))
    return std::string(v->report ? "report \"" : "view \"") + v->name + "\"";
  if (auto* x = std::get_if<IndexSpec>(&step.what)) return std::string("index \"") + x->name + "\"";
  if (auto* i = std::get_if<IconSpec>(&step.what)) return std::string("icon \"") + i->text + "\"";
  return "data folder";
}

// With an empty found, this also counts the records that depend on looked-up types.
int RecordCount(const ModuleTable& table, const std::vector<int32_t>& found) {
  int count = 0;
  for (const Step& s : table.steps) count += IsRecord(s) && Holds(s, found);
  return count;
}

// Gives each record its number before any is stored, so a step can refer to a later one, as the
// Person definition does to its view. With 100 records in the database and the second of three
// steps left out, the numbers are 101, 0 and 102. This relies on new records being numbered on
// from the present count, so nothing else may be stored between planning and playing.
ModuleRun PlanModule(RexxGlobals* g, const ModuleTable& table, std::vector<int32_t> args) {
  ModuleRun run(g);
  run.args = std::move(args);
  const auto n = static_cast<int32_t>(Script().NumRecs(g, ""));
  for (const char* name : table.lookups) run.found.push_back(static_cast<int32_t>(Script().FindRecNum(g, name, 1, 3)));
  int made = 0;
  for (const Step& s : table.steps) {
    if (!IsRecord(s)) continue;
    // A record left out takes no number: the later ones move up.
    const bool holds = Holds(s, run.found) && run.resolve(s.onlyIf) != 0;
    // A record left out still gets an entry, so that positions in numbers and places keep matching
    // the steps of the table.
    run.numbers.push_back(holds ? n + ++made : 0);
    run.places.push_back(holds ? ModuleRun::New : ModuleRun::Skip);
  }
  return run;
}

const char* TakenIndexName(const ModuleTable& table, const ModuleRun& run) {
  size_t k = 0;
  for (const Step& s : table.steps) {
    if (!IsRecord(s)) continue;
    // Counted up before use, as in PlayModule: the first record is at position 1, and position 0
    // belongs to no step.
    ++k;
    auto* x = std::get_if<IndexSpec>(&s.what);
    if (!x || k >= run.places.size() || run.places[k] == ModuleRun::Skip) continue;
    if (AIndexItem* taken = FindIndexItemGivenName(x->name, 0)) {
      // The found item is ours to delete. The name returned is the table's, so it does not depend
      // on that item.
      delete taken;
      return x->name;
    }
  }
  return nullptr;
}

// The entries of run.numbers and run.places must follow the table's record steps in order, from
// position 1, whether PlanModule or the caller filled them in.
int PlayModule(const ModuleTable& table, const ModuleRun& run) {
  // Index names are checked before anything is made: a second run of a
  // module would otherwise give two indexes one file.
  if (const char* name = TakenIndexName(table, run)) {
    KLVMsg::userMsg(KLVString("The ") + table.name + " module was not added: the database has an index named \"" +
                        name + "\" already.",
                    KLVStyle::notice, nullptr);
    // Nothing was made, yet the caller gets RC_OK: a module that is there already is no failure.
    return RC_OK;
  }

  // The played icons, and for each whether the next one goes to its folder:
  // a folder is loaded and stored once for consecutive icons.
  std::vector<const IconSpec*> played(table.steps.size(), nullptr);
  size_t icon = 0;
  for (size_t at = 0; at < table.steps.size(); ++at)
    if (auto* i = std::get_if<IconSpec>(&table.steps[at].what)) {
      // An empty run.icons plays every icon. Otherwise its flags go by position among the icons,
      // and an icon beyond its end is left out.
      if (run.icons.empty() || (icon < run.icons.size() && run.icons[icon])) played[at] = i;
      ++icon;
    }
  size_t k = 0;
  bool folderLoaded = false, folderTook = false;
  for (size_t at = 0; at < table.steps.size(); ++at) {
    const Step& s = table.steps[at];
    if (std::holds_alternative<IconSpec>(s.what)) {
      const IconSpec* i = played[at];
      if (!i) continue;
      // PlayIcon comes first in the condition, so it runs even after an earlier icon was refused.
      // If the second of three icons for a folder fails, the third is still tried, but folderTook
      // stays false and the folder is not saved.
      folderTook = PlayIcon(*i, run, folderLoaded) && (!folderLoaded || folderTook);
      // Only the very next step is looked at. A record or an unplayed icon in between makes the
      // folder be saved now and loaded again for its next icon.
      folderLoaded = at + 1 < played.size() && played[at + 1] && played[at + 1]->folder == i->folder;
      if (!folderLoaded && folderTook) Script().SaveRec(run.g, "", {});
      continue;
    }
    // The record made next replaces the folder in "Cur".
    folderLoaded = false;
    ++k;
    // A record beyond the end of places is skipped, not made without a planned number.
    const ModuleRun::Place place = k < run.places.size() ? run.places[k] : ModuleRun::Skip;
    if (place == ModuleRun::Skip) continue;
    Begin(s, run);
    const int32_t planned = run.numbers[k];
    const unsigned long got =
        Script().SaveRec(run.g, place == ModuleRun::Over ? KLVString(IString(planned)) : KLVString(""), {});
    // A result of 0 means that nothing was stored. Either way the run stops here, and the records
    // stored before this one stay in the database.
    if (got != static_cast<unsigned long>(planned)) {
      // Every later record names this one by its planned number.
      KLVString what = got ? KLVString(" was stored as record #") + IString(got) + " instead of record #"
                           : KLVString(" could not be stored as record #");
      KLVMsg::userMsg(KLVString("The ") + table.name + " module was not completed: its " + StepName(s) + what +
                          IString(planned) + ".",
                      KLVStyle::failure, nullptr);
      return RC_FAILED;
    }
  }
  return RC_OK;
}

int BuildModule(RexxGlobals* g, const ModuleTable& table, std::vector<int32_t> args) {
  return PlayModule(table, PlanModule(g, table, std::move(args)));
}

// Makes a single record, new or over the one numbered over, without comparing its number with the
// plan, so that check is up to the caller. An icon gives 0, like a record that could not be
// stored.
unsigned long PlayRecord(const Step& step, const ModuleRun& run, int32_t over) {
  if (!IsRecord(step)) return 0;
  Begin(step, run);
  return Script().SaveRec(run.g, over > 0 ? KLVString(IString(over)) : KLVString(""), {});
}

// Only the pointer is kept, so the object must live until another call replaces it. Null brings
// the real functions back, and other threads are not affected.
void UseScriptFunctions(const ScriptFunctions* functions) { standIn = functions; }
