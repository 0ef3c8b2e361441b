// The runner of the module tables.
#include "klvbuildkit.h"

#include "item.h"
#include "klvdeffuncs.h"
#include "klvprog.h"
#include "klvrecedit.h"
#include "klvrecfuncs.h"

namespace {
KLVInt I(int32_t v) { return KLVInt(v, 32, 1, 0); }

bool IsRecord(const Step& s) { return !std::holds_alternative<IconSpec>(s.what); }

// A condition on a looked-up type holds unless found says it is missing.
bool Holds(const Step& s, const std::vector<int32_t>& found) {
  if (s.onlyIf.kind == Ref::Found)
    return static_cast<size_t>(s.onlyIf.value) >= found.size() || found[s.onlyIf.value] != 0;
  return s.onlyIf.value != 0;
}

void PlayControl(const ControlSpec& c, const ModuleRun& run) {
  AddControlDef(I(c.type), c.name, I(c.x), I(c.y), I(c.w), I(c.h), I(c.field), c.text, I(c.opt),
                I(run.resolve(c.add1)), I(run.resolve(c.add2)), I(c.special), I(c.fieldType), I(c.fieldOpt),
                I(run.resolve(c.fieldInfo)), I(c.fieldSpecial), c.text2, c.text3, I(run.resolve(c.recType)));
  for (const char* v : c.values) AddControlValue(v);
  if (c.font) SetControlFontInfo(c.font, I(c.pointSize));
  if (c.fn) {
    const FnSpec& f = *c.fn;
    SetControlFunctionOptions(run.resolve(f.functionId), run.resolve(f.itemType), run.resolve(f.command),
                              run.resolve(f.itemNum), run.resolve(f.viewNum), run.resolve(f.option),
                              run.resolve(f.add1), run.resolve(f.add2));
  }
  if (c.printBox)
    SetControlPrintCheckBoxOptions(run.resolve(c.printBox->recType), c.printBox->field, c.printBox->special,
                                   run.resolve(c.printBox->itemNum));
  for (const ColumnSpec& col : c.columns) AddControlColumnInfo(I(col.field), I(0), col.title, "", I(0));
}

// Makes the record in "Cur" (nothing is saved).
void Begin(const Step& step, const ModuleRun& run) {
  if (auto* d = std::get_if<DefSpec>(&step.what)) {
    SetNewDef(d->name, I(run.resolve(d->defaultView)), d->iconFile, I(d->dataStringFunction), I(0));
    for (const FieldSpec& f : d->fields)
      AddFieldDef(I(f.type), I(f.options), I(run.resolve(f.info)), I(f.special), f.name);
  } else if (auto* v = std::get_if<ViewSpec>(&step.what)) {
    if (v->report)
      SetNewReport(v->name, I(v->width), I(v->height), I(run.resolve(v->definition)), "",
                   I(run.resolve(v->recordType)), I(0));
    else
      SetNewView(v->name, I(v->width), I(v->height), I(run.resolve(v->definition)), "", I(0));
    for (const ControlSpec& c : v->controls) PlayControl(c, run);
  } else if (auto* x = std::get_if<IndexSpec>(&step.what)) {
    SetNewIndex(x->name, run.resolve(x->indexedType), x->quickList);
    for (int key : x->keys) AddIndexField(static_cast<unsigned long>(key));
  } else {
    GetRecByNum(0, FOLDER_ITEM_TYPE, 0);
  }
}

void PlayIcon(const IconSpec& icon, const ModuleRun& run) {
  GetRecByNum(static_cast<unsigned long>(icon.folder), 0, 0);
  // A folder that cannot take the icon has said so; it is not stored again.
  if (AddFolderIcon(icon.text, icon.iconFile, icon.flags, icon.builtInIcon) != RC_OK) return;
  const FnSpec& f = icon.fn;
  SetFolderFunctionOptions(run.resolve(f.functionId), run.resolve(f.itemType), run.resolve(f.command),
                           run.resolve(f.itemNum), run.resolve(f.viewNum), run.resolve(f.option),
                           run.resolve(f.add1), run.resolve(f.add2));
  SaveRec("");
}

}  // namespace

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

int RecordCount(const ModuleTable& table, const std::vector<int32_t>& found) {
  int count = 0;
  for (const Step& s : table.steps) count += IsRecord(s) && Holds(s, found);
  return count;
}

ModuleRun PlanModule(const ModuleTable& table, std::vector<int32_t> args) {
  ModuleRun run;
  run.args = std::move(args);
  const auto n = static_cast<int32_t>(NumRecs(""));
  for (const char* name : table.lookups) run.found.push_back(static_cast<int32_t>(FindRecNum(name, 1, 3)));
  int made = 0;
  for (const Step& s : table.steps) {
    if (!IsRecord(s)) continue;
    // A record left out takes no number: the later ones move up.
    const bool holds = Holds(s, run.found) && run.resolve(s.onlyIf) != 0;
    run.numbers.push_back(holds ? n + ++made : 0);
    run.places.push_back(holds ? ModuleRun::New : ModuleRun::Skip);
  }
  return run;
}

int PlayModule(const ModuleTable& table, const ModuleRun& run) {
  // Index names are checked before anything is made: a second run of a
  // module would otherwise give two indexes one file.
  size_t k = 0;
  for (const Step& s : table.steps) {
    if (!IsRecord(s)) continue;
    ++k;
    auto* x = std::get_if<IndexSpec>(&s.what);
    if (!x || k >= run.places.size() || run.places[k] == ModuleRun::Skip) continue;
    if (AIndexItem* taken = FindIndexItemGivenName(x->name, 0)) {
      delete taken;
      KLVMsg::userMsg(KLVString("The ") + table.name + " module was not added: the database has an index named \"" +
                          x->name + "\" already.",
                      KLVStyle::notice, nullptr);
      return RC_OK;
    }
  }

  k = 0;
  size_t icon = 0;
  for (const Step& s : table.steps) {
    if (auto* i = std::get_if<IconSpec>(&s.what)) {
      if (run.icons.empty() || (icon < run.icons.size() && run.icons[icon])) PlayIcon(*i, run);
      ++icon;
      continue;
    }
    ++k;
    const ModuleRun::Place place = k < run.places.size() ? run.places[k] : ModuleRun::Skip;
    if (place == ModuleRun::Skip) continue;
    Begin(s, run);
    const int32_t planned = run.numbers[k];
    const unsigned long got = SaveRec(place == ModuleRun::Over ? KLVString(IString(planned)) : KLVString(""));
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

int BuildModule(const ModuleTable& table, std::vector<int32_t> args) {
  return PlayModule(table, PlanModule(table, std::move(args)));
}
