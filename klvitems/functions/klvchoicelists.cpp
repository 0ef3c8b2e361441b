// The lists users pick a number from by its name: functions, commands, control
// and field types, special ids, data-string functions, search comparisons,
// fields, and the type, view, report and index records of the item database.
// Every entry carries its number as handle, so a combo box's value is the number.
#include <cctype>
#include <functional>
#include <string>
#include "controls.h"
#include "function.h"
#include "item.h"
#include "klvdatastring.h"
#include "klvnametables.h"
#include "viewitem.h"

namespace {

struct Choice {
  const char* text;
  unsigned long number;
};

// Entry texts of their own: they differ from the display names of the numbers.
const Choice kCommandChoices[] = {{"First", 1}, {"Prev", 2},         {"Next", 3},        {"Last", 4},
                                  {"New", 5},   {"First or New", 6}, {"Last or New", 7}};

const Choice kControlTypeChoices[] = {
    {"Text Field", 2},          {"Entry Field", 3},      {"MultiLine Entry Field", 4},
    {"Check Box", 8},           {"Radio Button", 9},     {"Radio Button Group", 10},
    {"Push Button", 11},        {"Graphic Push Button", 19},
    {"List Box", 6},            {"ComboBox", 7},         {"SubItem List", 13},
    {"Defineable ComboBox", 15}, {"Group Box", 12},      {"Bitmap", 20},
    {"Custom MLE", 5},          {"Subitem Combobox", 14}, {"Select List", 16},
    {"Display Field", 17},      {"Section", 26},         {"Search Field", 21},
    {"Search ComboBox", 22},    {"Search Defineable ComboBox", 23},
    {"Search Check Box", 24},   {"Print Check Box", 25},
};

// By the display names of the field types.
const unsigned long kFieldTypeOrder[] = {FIELD_TYPE_INT,    FIELD_TYPE_STRING,   FIELD_TYPE_DATE,   FIELD_TYPE_TIME,
                                         FIELD_TYPE_MONEY,  FIELD_TYPE_NUMBER,   FIELD_TYPE_DURATION,
                                         FIELD_TYPE_RECNUM, FIELD_TYPE_SUBRECNUM, FIELD_TYPE_ARRAY};

// By the texts of the special control ids; 44 to 47 are not offered.
const unsigned long kSpecialControlOrder[] = {1,  2,  3,  4,  5,  6,  7,  56, 8,  9,  10, 11, 12, 13,
                                              14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27,
                                              28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
                                              42, 43, 48, 49, 55, 50, 51, 52, 53, 54};

// Every list refills its box with drawing held back.
void Refill(KLVComboBox* combo, const std::function<void()>& add) {
  combo->disableUpdate();
  combo->removeAll();
  add();
  combo->enableUpdate();
  combo->refresh();
}

void SelectFirst(KLVComboBox* combo, int selectFirst) {
  if (selectFirst && combo->count() > 0) combo->select(0);
}

// Every record of the type, in its definition's order; each is deleted when
// the next is read.
void ForEachRecord(unsigned long type, const std::function<void(KLVItem*)>& visit) {
  auto* def = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0));
  if (!def) return;
  for (KLVItem* rec = def->getItem(firstItem, nullptr, nullptr, 1, 0); rec;
       rec = static_cast<KLVItem*>(rec->getItem(nextItem, 0)))
    visit(rec);
}

// The report records whose names pass, sorted by name.
void LoadReports(KLVComboBox* combo, const std::function<bool(const std::string&)>& wanted) {
  ForEachRecord(REPORT_ITEM_TYPE, [&](KLVItem* rec) {
    if (auto* report = dynamic_cast<AItemViewItem*>(rec); report && wanted(report->name.std()))
      combo->addAscendingWithHandle(report->name.c_str(), rec->recNum);
  });
}

std::function<bool(const std::string&)> NameContains(std::string word) {
  return [word](const std::string& name) {
    std::string lower;
    for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower.find(word) != std::string::npos;
  };
}

// Whether the definition names pseudo field n; name becomes the name.
bool PseudoFieldName(KLVRecDef* def, int n, KLVString& name) {
  name = KLVString();
  const unsigned int fieldNum = static_cast<unsigned int>(n);
  if (def->getFieldName(fieldNum, name, 0, 0) != RC_OK) return false;
  // A definition without such fields leaves the name to its plain digits.
  return name.std() != std::to_string(fieldNum);
}

}  // namespace

void KLVFunctionOptions::loadFunctionList(KLVComboBox* combo, int withSubWindowFunctions) {
  Refill(combo, [&] {
    for (const KLVNamedNumber& f : FunctionIdNames()) {
      if (!f.text) continue;
      // These two need a calling view.
      if ((f.number == 5 || f.number == 6) && !withSubWindowFunctions) continue;
      combo->addAscendingWithHandle(f.text, f.number);
    }
  });
}

void KLVFunctionOptions::loadCommandList(KLVComboBox* combo) {
  Refill(combo, [&] {
    for (const Choice& c : kCommandChoices) combo->addAscendingWithHandle(c.text, c.number);
  });
}

void KLVFunctionOptions::loadControlTypeList(KLVComboBox* combo) {
  Refill(combo, [&] {
    for (const Choice& c : kControlTypeChoices) combo->addAsLastWithHandle(c.text, c.number);
  });
}

void KLVFunctionOptions::loadFieldTypeList(KLVComboBox* combo) {
  Refill(combo, [&] {
    for (unsigned long type : kFieldTypeOrder) combo->addAsLastWithHandle(getFieldTypeName(type, 0).c_str(), type);
  });
}

void KLVFunctionOptions::loadSpecialFieldIdList(KLVComboBox* combo, int withNone) {
  Refill(combo, [&] {
    if (withNone) combo->addAsLastWithHandle("<None>", 0);
    for (const KLVNamedNumber& id : SpecialFieldIdNames()) combo->addAsLastWithHandle(id.text, id.number);
  });
}

void KLVFunctionOptions::loadSpecialControlIdList(KLVComboBox* combo, int withNone) {
  Refill(combo, [&] {
    if (withNone) combo->addAsLastWithHandle("<None>", 0);
    for (unsigned long id : kSpecialControlOrder)
      combo->addAsLastWithHandle(FindNamedNumber(SpecialControlIdNames(), id)->text, id);
  });
}

void KLVFunctionOptions::loadDataStringList(KLVComboBox* combo, int withNone) {
  Refill(combo, [&] {
    if (withNone) combo->addAsLastWithHandle("<None>", 0);
    for (const KLVDataStringEntry& e : DataStringFunctions()) combo->addAsLastWithHandle(e.name, e.id);
  });
}

void KLVFunctionOptions::loadSearchCommandList(KLVComboBox* combo, unsigned long type, unsigned long fieldNum) {
  // Without a field, and for the computed fields (texts), every comparison.
  int fieldType = FIELD_TYPE_STRING;
  if (type && fieldNum) {
    KLVRecDef* def = KLVRecDef::getItemDef(type, 0);
    KLVString computed;
    if (fieldNum == RECNUM_FIELDNUM) {
      fieldType = FIELD_TYPE_INT;
    } else if (def && fieldNum >= 1 && fieldNum <= static_cast<unsigned long>(def->fieldList.numItems)) {
      fieldType = def->fieldList.field(static_cast<int>(fieldNum))->type;
    } else if (!def || !PseudoFieldName(def, static_cast<int>(fieldNum), computed)) {
      // A stored condition may name a field its type no longer has: reported,
      // and the user may go on.
      pmassertFunction(__LINE__, __FILE_NAME__, "FieldInfo != NULL", nullptr, 1);
    }
  }
  int last = 7;
  switch (fieldType) {
    case FIELD_TYPE_INT: case FIELD_TYPE_DATE: case FIELD_TYPE_MONEY:
    case FIELD_TYPE_TIME: case FIELD_TYPE_NUMBER: case FIELD_TYPE_DURATION:
      last = 5;
      break;
    case FIELD_TYPE_RECNUM: case FIELD_TYPE_SUBRECNUM:
      last = 1;
      break;
    default:
      break;
  }
  Refill(combo, [&] {
    for (int cmd = 1; cmd <= last; ++cmd)
      combo->addAsLastWithHandle(searchCommandAsString(cmd, 0).c_str(), static_cast<unsigned long>(cmd));
  });
}

void KLVFunctionOptions::loadFieldNameList(KLVComboBox* combo, unsigned long type, int anyField, int recordNumber,
                                           int genericFields, int pseudoFields, int notSet) {
  Refill(combo, [&] {
    combo->setValue(0);
    if (notSet) combo->addAsLastWithHandle("<Not Set>", 0);
    if (anyField) combo->addAsLastWithHandle("<Any Field>", 0);
    if (type == 0 && genericFields) {
      for (unsigned long n = 1; n <= 50; ++n)
        combo->addAsLastWithHandle(("<Field #" + std::to_string(n) + ">").c_str(), n);
    }
    if (type != 0) {
      if (KLVRecDef* def = KLVRecDef::getItemDef(type, 0)) {
        for (int n = 1; n <= def->fieldList.numItems; ++n) {
          if (def->fieldList.field(n)->markedForDeletion) continue;
          KLVString name;
          def->getFieldName(static_cast<unsigned int>(n), name, 0, 1);
          combo->addAsLastWithHandle(name.c_str(), static_cast<unsigned long>(n));
        }
        KLVString name;
        for (int n = -10; pseudoFields && n >= -99 && PseudoFieldName(def, n, name); --n)
          combo->addAsLastWithHandle(name.c_str(), static_cast<unsigned long>(static_cast<unsigned int>(n)));
      }
    }
    if (recordNumber) combo->addAsLastWithHandle("<Record Number>", RECNUM_FIELDNUM);
  });
}

void KLVFunctionOptions::loadTypeList(KLVComboBox* combo, int withFirst, const char* firstText) {
  Refill(combo, [&] {
    if (withFirst) combo->addAscendingWithHandle(firstText ? firstText : "<Any Type>", 0);
    ForEachRecord(ITEMDEF_ITEM_TYPE, [&](KLVItem* rec) {
      if (auto* def = dynamic_cast<AItemDefItem*>(rec)) combo->addAscendingWithHandle(def->name.c_str(), rec->recNum);
    });
    combo->addAscendingWithHandle(getTypeName(LINK_ITEM_TYPE, 0, 1).c_str(), LINK_ITEM_TYPE);
  });
}

void KLVFunctionOptions::loadViewList(KLVComboBox* combo, int withNew, int withNotSet) {
  Refill(combo, [&] {
    if (withNotSet) combo->addAscendingWithHandle("<Not Set>", 0);
    else if (withNew) combo->addAscendingWithHandle("<New View>", 0);
    // Reading a view record here must not link it with its definition.
    const bool wasDisabled = AItemViewItem::disableAutoLink != 0;
    if (!wasDisabled) AItemViewItem::disableAutoLink = 1;
    ForEachRecord(VIEW_ITEM_TYPE, [&](KLVItem* rec) {
      if (auto* view = dynamic_cast<AItemViewItem*>(rec)) combo->addAscendingWithHandle(view->name.c_str(), rec->recNum);
    });
    if (!wasDisabled) AItemViewItem::disableAutoLink = 0;
  });
}

void KLVFunctionOptions::loadReportList(KLVComboBox* combo, int withNew, int selectFirst) {
  Refill(combo, [&] {
    if (withNew) combo->addAscendingWithHandle("<New Report>", 0);
    LoadReports(combo, [](const std::string&) { return true; });
  });
  SelectFirst(combo, selectFirst);
}

void KLVFunctionOptions::loadLabelReportList(KLVComboBox* combo, int selectFirst) {
  Refill(combo, [&] { LoadReports(combo, NameContains("label")); });
  SelectFirst(combo, selectFirst);
}

void KLVFunctionOptions::loadEnvelopeReportList(KLVComboBox* combo, int selectFirst) {
  Refill(combo, [&] { LoadReports(combo, NameContains("envelope")); });
  SelectFirst(combo, selectFirst);
}

void KLVFunctionOptions::loadIndexList(KLVComboBox* combo, int withNoIndex) {
  Refill(combo, [&] {
    if (withNoIndex) combo->addAscendingWithHandle("<No Index>", 0);
    ForEachRecord(INDEX_ITEM_TYPE, [&](KLVItem* rec) {
      // Bit 5 of the stored flag byte keeps an index out of the choice.
      if (rec->flags & 32) return;
      if (auto* index = dynamic_cast<AIndexItem*>(rec)) combo->addAscendingWithHandle(index->name.c_str(), rec->recNum);
    });
  });
}
