// The cross-reference checker of the module tests, and the folders of their
// data directory.
#include <cctype>
#include <map>
#include <set>
#include "item.h"
#include "modules_fixture.h"

namespace impexptest {

namespace {
// Walks records one at a time and collects a line of text for each reference that does not hold,
// so one run reports all problems instead of stopping at the first. check() picks the rules by the
// record's class, and the rules end in expect() or expectField(), which look up the target through
// typeOf().
struct Checker {
  std::vector<std::string> problems;
  // Both maps remember what typeOf() has read, so a definition named by hundreds of controls is
  // loaded once for its type. They are never refreshed: a Checker is good only while the records
  // stay unchanged.
  std::map<unsigned long, unsigned long> types;
  std::map<unsigned long, int> fieldCounts;

  // The general definition reads a record of whatever type, and the dynamic casts of the callers
  // then sort out the class. The caller owns the result and must expect null, which number 0 gives
  // without a read.
  KLVItem* read(unsigned long n) {
    auto* general = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
    return n ? general->getItem(n, nullptr, 0, 0) : nullptr;
  }
  // Type 0 stands for no such record: zero and negative numbers give it at once, an unreadable
  // record gives it after one try, and that answer is remembered too.
  unsigned long typeOf(long n) {
    if (n <= 0) return 0;
    auto found = types.find(n);
    if (found != types.end()) return found->second;
    std::unique_ptr<KLVItem> rec(read(n));
    unsigned long type = rec ? rec->recType() : 0;
    // The field count is taken here while the definition is loaded anyway. expectField() depends
    // on this side effect, so typeOf() has to run for a definition before its entry in fieldCounts
    // is used.
    if (auto* def = dynamic_cast<AItemDefItem*>(rec.get())) fieldCounts[n] = def->fieldDefs.numItems;
    return types[n] = type;
  }
  // The sub-record type of an array field, 0 when the field is none.
  long arrayType(long def, long field) {
    std::unique_ptr<KLVItem> rec(read(static_cast<unsigned long>(def > 0 ? def : 0)));
    auto* d = dynamic_cast<AItemDefItem*>(rec.get());
    if (!d || field < 1 || field > d->fieldDefs.numItems) return 0;
    auto* f = static_cast<AFieldDefSubItem*>(d->fieldDefs.item(static_cast<int>(field)));
    return f->fieldType.value == FIELD_TYPE_ARRAY ? f->additionalInfo.value : 0;
  }
  static bool inside(const AControlDefSubItem* c, const AControlDefSubItem* s) {
    return c->xPos.value >= s->xPos.value && c->yPos.value >= s->yPos.value &&
           c->xPos.value + c->width.value <= s->xPos.value + s->width.value &&
           c->yPos.value + c->height.value <= s->yPos.value + s->height.value;
  }
  void fail(unsigned long n, const std::string& what) { problems.push_back("#" + std::to_string(n) + ": " + what); }
  // A reference of 0 has type 0 and so fails against any real type. Where a reference may be left
  // empty, the caller has to test for that before calling.
  void expect(unsigned long n, long ref, unsigned long type, const std::string& what) {
    if (typeOf(ref) != type)
      fail(n, what + " names #" + std::to_string(ref) + ", not a record of type " + std::to_string(type));
  }
  // Fields count from 1: with 4 fields, numbers 1 to 4 pass, while 0 and 5 are reported. The call
  // of typeOf() also fills in the count that the range test below reads.
  void expectField(unsigned long n, long def, long field, const std::string& what) {
    if (typeOf(def) != ITEMDEF_ITEM_TYPE) return;   // reported with the definition
    if (field < 0) return;                           // a computed field of contacts
    if (field < 1 || field > fieldCounts[def])
      fail(n, what + ": field " + std::to_string(field) + " of #" + std::to_string(def) + " does not exist");
  }
  // The function id decides which members of the options hold record numbers and what type each
  // must name. The same member changes meaning between functions: additionalInfo is a report for
  // 15 but a definition for 22.
  void functionOptions(unsigned long n, const KLVFunctionOptions& o, const std::string& what) {
    const std::string at = what + " function " + std::to_string(o.functionId.value);
    switch (o.functionId.value) {
      case 1:
        // With the folder type, the record opened is itself a folder and itemNum is checked; with
        // another type only itemType is, and itemNum stays unchecked.
        if (o.itemType.value == FOLDER_ITEM_TYPE) expect(n, o.itemNum.value, FOLDER_ITEM_TYPE, at + " folder");
        else expect(n, o.itemType.value, ITEMDEF_ITEM_TYPE, at + " item type");
        break;
      case 2:
      case 8:
      case 9: expect(n, o.itemType.value, ITEMDEF_ITEM_TYPE, at + " item type"); break;
      case 11: expect(n, o.viewNum.value, VIEW_ITEM_TYPE, at + " view"); break;
      case 14: expect(n, o.itemNum.value, REPORT_ITEM_TYPE, at + " report"); break;
      case 15:
        expect(n, o.itemType.value, ITEMDEF_ITEM_TYPE, at + " listing definition");
        expect(n, o.additionalInfo.value, REPORT_ITEM_TYPE, at + " report");
        expect(n, o.additionalInfo2.value, ITEMDEF_ITEM_TYPE, at + " printed type");
        break;
      case 22: expect(n, o.additionalInfo.value, ITEMDEF_ITEM_TYPE, at + " item type"); break;
      case 83:
        expect(n, o.viewNum.value, VIEW_ITEM_TYPE, at + " view");
        expect(n, o.additionalInfo.value, ITEMDEF_ITEM_TYPE, at + " item type");
        break;
      // Options of any other function pass without a check, so a new function that names records
      // needs a case of its own.
      default: break;
    }
  }

  // The first section box whose rectangle holds the control's.
  static AControlDefSubItem* around(AControlDefSubItem* c, const std::vector<AControlDefSubItem*>& sections) {
    // Edges that touch count as inside: in a section at x 10 of width 100, a control at x 60 may
    // be 50 wide (60 + 50 = 110) but not 51. Where sections overlap, the earlier one in the
    // control list wins.
    for (AControlDefSubItem* s : sections)
      if (c->xPos.value >= s->xPos.value && c->yPos.value >= s->yPos.value &&
          c->xPos.value + c->width.value <= s->xPos.value + s->width.value &&
          c->yPos.value + c->height.value <= s->yPos.value + s->height.value)
        return s;
    return nullptr;
  }

  void view(unsigned long n, AItemViewItem* v) {
    auto* report = dynamic_cast<AReportViewItem*>(v);
    long fieldsOf = v->recDefNum.value;
    // A report may leave its definition and index empty, and its fields are those of the record
    // type, not of the definition. Any other view must name a definition, which also supplies its
    // fields.
    if (report) {
      if (v->recDefNum.value) expect(n, v->recDefNum.value, ITEMDEF_ITEM_TYPE, "definition");
      // Record type 0: the report prints whatever its search delivers.
      if (report->recordType.value) expect(n, report->recordType.value, ITEMDEF_ITEM_TYPE, "record type");
      if (report->indexRecNum.value) expect(n, report->indexRecNum.value, INDEX_ITEM_TYPE, "index");
      fieldsOf = report->recordType.value;
    } else {
      expect(n, v->recDefNum.value, ITEMDEF_ITEM_TYPE, "definition");
    }
    std::vector<AControlDefSubItem*> sections;
    // The sections are gathered in a pass of their own because a control may stand in the list
    // before the box that surrounds it.
    for (int i = 1; i <= v->controls.numItems; ++i) {
      auto* c = static_cast<AControlDefSubItem*>(v->controls.item(i));
      if (c->controlType.value == CONTROL_TYPE_SECTIONBOX || (report && c->controlType.value == CONTROL_TYPE_GROUPBOX))
        sections.push_back(c);
    }
    for (int i = 1; i <= v->controls.numItems; ++i) {
      auto* c = static_cast<AControlDefSubItem*>(v->controls.item(i));
      const std::string at = "control " + std::to_string(i);
      const int type = c->controlType.value;
      // A report control prints from the record of its band: a section over
      // linked records holds fields of their type, a sub-list those of its
      // sub-records; a sub-list of no type prints nothing.
      AControlDefSubItem* section = report && type != CONTROL_TYPE_SECTIONBOX ? around(c, sections) : nullptr;
      long fieldsHere = fieldsOf;
      // The section's own record type goes first. Otherwise, for a sub-list whose additionalInfo1
      // is 3, field 3 of the report's type must be an array, and its sub-record type supplies the
      // fields. A result of 0 turns off the field check below.
      if (section && section->recordType.value) fieldsHere = section->recordType.value;
      else if (section && section->defaultValue.std().find("SubList") != std::string::npos)
        fieldsHere = section->additionalInfo1.value ? arrayType(fieldsOf, section->additionalInfo1.value) : 0;
      if (c->fieldNum.value && c->fieldNum.value != 0x7FFFFFFF && fieldsHere)
        expectField(n, fieldsHere, c->fieldNum.value, at);
      if (type == CONTROL_TYPE_DEFINEABLE_COMBOBOX || type == CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX)
        expect(n, c->additionalInfo1.value, ITEMDEF_ITEM_TYPE, at + " listed type");
      // A select list names the type it lists, the type of its search
      // results, or none (every linked record); a day's event list lists by
      // date, not by type.
      if (type == CONTROL_TYPE_ITEM_SELECTLIST && c->specialControlId.value != 48)
        for (long listed : {c->additionalInfo1.value, c->additionalInfo2.value})
          if (listed) expect(n, listed, ITEMDEF_ITEM_TYPE, at + " listed type");
      // A column of field 0 shows what its data-string function makes.
      for (int k = 1; k <= c->columns.numItems; ++k)
        if (auto* col = static_cast<AFieldColumnInfoSubItem*>(c->columns.item(k));
            col->fieldNum.value || !col->dataStringFunctionId.value)
          expectField(n, c->additionalInfo1.value, col->fieldNum.value, at + " column " + std::to_string(k));
      const KLVFunctionOptions& o = c->functionOptions;
      // The searched type may be empty, but once it is set, the compared field must exist in it.
      // The test takes in every control type numbered between the two constants.
      if (type >= CONTROL_TYPE_SEARCH_FIELD && type <= CONTROL_TYPE_SEARCH_CHECKBOX && o.itemType.value) {
        expect(n, o.itemType.value, ITEMDEF_ITEM_TYPE, at + " searched type");
        expectField(n, o.itemType.value, o.additionalInfo.value, at + " compared");
      } else if (type == CONTROL_TYPE_PRINT_CHECKBOX) {
        expect(n, o.itemType.value, ITEMDEF_ITEM_TYPE, at + " printed type");
        // Field 0 stands for the linked items of the type.
        if (o.additionalInfo.value) expectField(n, o.itemType.value, o.additionalInfo.value, at + " printed");
      } else if (type == CONTROL_TYPE_PUSHBUTTON || type == CONTROL_TYPE_GRAPHIC_PUSHBUTTON) {
        functionOptions(n, o, at);
      }
      if (report && type != CONTROL_TYPE_SECTIONBOX && type != CONTROL_TYPE_GROUPBOX && !section)
        fail(n, at + " lies inside no section box");
    }
  }

  // An unreadable number is passed over in silence, so gaps in a range are no problem in
  // themselves. Records of other classes than the four below have no rules here.
  void check(unsigned long n) {
    std::unique_ptr<KLVItem> rec(read(n));
    if (!rec) return;
    if (auto* def = dynamic_cast<AItemDefItem*>(rec.get())) {
      if (!def->defaultView.value) return;
      std::unique_ptr<KLVItem> v(read(def->defaultView.value));
      auto* view = dynamic_cast<AItemViewItem*>(v.get());
      // The link must hold both ways: if definition 60 names view 61, view 61 must name definition
      // 60. The record type is compared too, since the cast alone also accepts classes derived
      // from the view.
      if (!view || v->recType() != VIEW_ITEM_TYPE || view->recDefNum.value != static_cast<int32_t>(n))
        fail(n, "default view #" + std::to_string(def->defaultView.value) + " is no view of the definition");
    } else if (auto* v = dynamic_cast<AItemViewItem*>(rec.get())) {
      view(n, v);
    } else if (auto* index = dynamic_cast<AIndexItem*>(rec.get())) {
      expect(n, index->recType.value, ITEMDEF_ITEM_TYPE, "indexed type");
      for (int k = 1; k <= index->fields.numItems; ++k)
        expectField(n, index->recType.value, static_cast<AIndexFieldSubItem*>(index->fields.item(k))->fieldNum.value,
                    "key " + std::to_string(k));
    } else if (auto* folder = dynamic_cast<AFolder*>(rec.get())) {
      for (int k = 1; k <= folder->icons.numItems; ++k)
        functionOptions(n, static_cast<AFolderSubItem*>(folder->icons.item(k))->functionOptions,
                        "icon " + std::to_string(k));
    }
  }
};
}  // namespace

// Checks records from..to and returns the problems found, none when every reference holds. A `to`
// of 0, or one past the end, means the last record.
std::vector<std::string> CheckReferences(unsigned long from, unsigned long to) {
  // Auto-linking is off while records are read, so that views are judged as stored and not as
  // linked with their definitions. The caller's setting is put back before the return.
  const int link = AItemViewItem::disableAutoLink;
  AItemViewItem::disableAutoLink = 1;
  Checker c;
  auto* general = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(GENERAL_ITEM_TYPE, 0));
  const unsigned long last = general->numRecs();
  if (!to || to > last) to = last;
  for (unsigned long n = from; n <= to; ++n) c.check(n);
  // The built-in folders hold the modules' icons.
  for (unsigned long n = mainFolderNum; n <= jumpListFolderNum; ++n)
    if (n < from || n > to) c.check(n);
  // Index names become file names: valid and unique in the whole database.
  std::set<std::string> names;
  // This pass covers all records whatever the range, since a name within the range may clash with
  // one outside it.
  for (unsigned long n = 1; n <= last; ++n) {
    std::unique_ptr<KLVItem> rec(c.read(n));
    auto* index = dynamic_cast<AIndexItem*>(rec.get());
    if (!index) continue;
    if (!IsValidIndexName(index->name)) c.fail(n, "index name \"" + index->name.std() + "\" is not valid");
    std::string key = index->name.std();
    // Names that differ only in case count as the same, so "Books" and "BOOKS" clash. The cast
    // keeps a negative char from reaching toupper, which is undefined for it.
    for (char& ch : key) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // The lower record number keeps the name, and the later record is the one reported.
    if (!names.insert(key).second) c.fail(n, "index name \"" + index->name.std() + "\" is taken");
  }
  AItemViewItem::disableAutoLink = link;
  return c.problems;
}

void ModuleRunTest::SetUp() {
  ScriptRun::SetUp();
  // The folder definition has to be registered before the loop, which makes its new items from it.
  KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                            ConstructFolderItemDef(dir->module, FOLDER_ITEM_TYPE, dir->db, "folder.ico", "item.db"));
  // The built-in folders, empty, in place of the reserved records.
  for (unsigned long n = mainFolderNum; n <= jumpListFolderNum; ++n) {
    KLVItem* folder = dir->def(FOLDER_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
    // The number is set before the save so that each folder sits at its fixed place, where the
    // constants for the built-in folders look for it.
    folder->recNum = n;
    EXPECT_EQ(folder->save(), RC_OK);
    delete folder;
  }
}

void ModuleRunTest::TearDown() {
  SetAutoLinkAndScaling("ON");
  ScriptRun::TearDown();
}

// Copies the icons into plain values, so the result stays usable after the folder record is freed
// on return. A folder that cannot be read gives an empty list.
std::vector<Icon> ModuleRunTest::icons(unsigned long folder) {
  std::vector<Icon> out;
  std::unique_ptr<AFolder> f(read<AFolder>(folder));
  if (!f) return out;
  for (int n = 1; n <= f->icons.numItems; ++n) {
    auto* i = static_cast<AFolderSubItem*>(f->icons.item(n));
    const KLVFunctionOptions& o = i->functionOptions;
    // The values are matched by position, so their order must follow the members of Icon and of
    // its nested options.
    out.push_back({i->text.std(), i->iconFile.std(), i->bits.value, i->iconNum.value, i->iconId.value,
                   {o.functionId.value, o.itemType.value, o.command.value, o.itemNum.value, o.viewNum.value,
                    o.functionOption.value, o.additionalInfo.value, o.additionalInfo2.value}});
  }
  return out;
}

}  // namespace impexptest
