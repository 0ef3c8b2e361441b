// View and report records: the layout of every record window (type 3) and of
// every report (type 9) is a record of the item database holding its size and
// its control definitions. Reading one scales it to the screen and, for a view,
// fills its controls from the item definition of the type it shows.
#pragma once
#include "function.h"
#include "igeometry.h"
#include "item.h"

class KLVComboBox;
class KLVIntArray;
class AControlDefSubItem;
class AFieldColumnInfoSubItem;

class AItemViewItem : public KLVItem {
public:
  explicit AItemViewItem(KLVRecDef* definition = nullptr);
  ~AItemViewItem() override;

  KLVRec* newEmptyRec() override;
  // Every read: scaled to the screen, then linked with its item definition.
  KLVRec* newRec(int cmd, unsigned long recNum, KLVRec* passed, unsigned int flags, KLVSearch* search,
                 unsigned long extra) override;
  // Stores the view in stored coordinates and keeps its item definition in step.
  int save() override;

  // A new control definition (cmd newItem) or an existing one set from the
  // arguments and saved into the array; null when there is none.
  AControlDefSubItem* setSubItem(ItemCmd cmd, KLVInt controlType, KLVString name, KLVInt xPos, KLVInt yPos,
                                 KLVInt width, KLVInt height, KLVInt fieldNum, KLVString defaultValue,
                                 KLVInt options, KLVInt additionalInfo1, KLVInt additionalInfo2,
                                 KLVInt specialControlId, KLVInt fieldType, KLVInt fieldOptions,
                                 KLVInt fieldAdditionalInfo, KLVInt fieldSpecialId, KLVString additionalString,
                                 KLVString additionalString2, KLVInt recordType);
  // The view's own values: name, size, the item type it shows, its icon file
  // and options.
  void setViewInfo(KLVString viewName, int32_t viewWidth, int32_t viewHeight, int32_t itemType, KLVString iconFile,
                   int32_t viewOptions) {
    name = viewName;
    width.value = viewWidth;
    height.value = viewHeight;
    recDefNum.value = itemType;
    iconFileName = iconFile;
    options.value = viewOptions;
  }
  // Width and height of the view and the rectangle of every control, to the
  // screen (inverse 0) or back to the stored form (inverse 1); signs are kept.
  void scaleCoordinates(int inverse);
  // The record type that applies at a point of a report page (or of a view).
  unsigned long findDefaultRecTypeForPointInSection(const IPoint& point);

  // While not 0 no view is linked with its definition on read or save.
  static int32_t disableAutoLink;

  AItemDefItem* defItem = nullptr;   // owned; read with linking on
  KLVString name;
  KLVInt width{0, 32, 1, 0};
  KLVInt height{0, 32, 1, 0};
  KLVInt recDefNum{0, 32, 1, 0};
  KLVInt options{0, 32, 1, 0};
  KLVRecArray controls{this, 0};
  KLVString iconFileName;            // not stored
  int32_t autoLink = 1;
  int32_t isReport = 0;
};

class AReportViewItem : public AItemViewItem {
public:
  explicit AReportViewItem(KLVRecDef* definition = nullptr);
  KLVRec* newEmptyRec() override;

  KLVInt recordType{0, 32, 1, 0};
  KLVInt indexRecNum{0, 32, 1, 0};
};

// The control definition a designer is editing (not owned).
extern AControlDefSubItem* CurControlDefSubItem;

class AControlDefSubItem : public KLVSubItem {
public:
  explicit AControlDefSubItem(KLVRecDef* definition = nullptr);
  KLVRec* newEmptyRec() override;

  // The field numbers of the sub-item type that the value texts name. 0, or
  // 10004 when a definition or a named field is missing (reported).
  int loadValuesIntoFieldArray(KLVModule* module, KLVIntArray* out);
  int loadValuesIntoComboBox(KLVComboBox* combo, int selectFirst);
  // Sets the eight function options and saves the control definition.
  int setFunctionOptions(int functionId, int itemType, int command, int itemNum, int viewNum, int functionOption,
                         int additional1, int additional2) {
    functionOptions = KLVFunctionOptions(functionId, itemType, command, itemNum, viewNum, functionOption, additional1,
                                         additional2);
    return save();
  }
  // The name, or "<Control #n>" for an unnamed control.
  KLVString controlLabel();
  // Whether the control's field number names a field of its definition
  // rather than none or one of a record's own flag fields.
  bool namesDefinitionField() const;
  // Takes what the control knows of its field (fields 15 to 19) from the
  // definition's field and saves the control definition.
  void takeFieldDetails(AFieldDefSubItem* f);
  // A new entry at the end of the column list, set and saved into it; null
  // when the list is full (255) or refused it.
  AFieldColumnInfoSubItem* addColumnInfo(KLVInt field, KLVInt columnWidth, KLVString title, KLVString text,
                                         KLVInt dataStringFunction);

  KLVInt controlType{0, 32, 1, 0};
  KLVString name;
  KLVInt xPos{0, 32, 1, 0};
  KLVInt yPos{0, 32, 1, 0};
  KLVInt width{0, 32, 1, 0};
  KLVInt height{0, 32, 1, 0};
  KLVInt fieldNum{0, 32, 1, 0};
  KLVString defaultValue;
  KLVFunctionOptions functionOptions{1, 0, 0, 0, 0, 0, 0, 0};
  KLVInt options{0, 32, 1, 0};
  KLVInt additionalInfo1{0, 32, 1, 0};
  KLVInt additionalInfo2{0, 32, 1, 0};
  KLVInt specialControlId{0, 32, 1, 0};
  KLVString additionalString;
  KLVString additionalString2;
  KLVRecArray values{this, 1};
  KLVString fontName;
  KLVInt pointSize{0, 32, 1, 0};
  KLVString extraName;
  KLVInt fieldType{0, 32, 1, 0};            // fields 15 to 19: not stored
  KLVString fieldName;
  KLVInt fieldOptions{0, 32, 1, 0};
  KLVInt fieldAdditionalInfo{0, 32, 1, 0};
  KLVInt fieldSpecialId{0, 32, 1, 0};
  KLVRecArray columns{this, 0};
  KLVInt recordType{0, 32, 1, 0};
};

class AValueSubItem : public KLVSubItem {
public:
  explicit AValueSubItem(KLVRecDef* definition = nullptr) : KLVSubItem(definition) {}
  KLVRec* newEmptyRec() override { return new AValueSubItem; }

  KLVString value;
  KLVInt handle{0, 32, 1, 0};
};

class AFieldColumnInfoSubItem : public KLVSubItem {
public:
  explicit AFieldColumnInfoSubItem(KLVRecDef* definition = nullptr) : KLVSubItem(definition) {}
  KLVRec* newEmptyRec() override { return new AFieldColumnInfoSubItem; }

  KLVInt width{0, 32, 1, 0};
  KLVString title;
  KLVInt fieldNum{0, 32, 1, 0};
  KLVInt dataStringFunctionId{0, 32, 1, 0};
  KLVString text;   // not stored; set by the code that adds columns
};

// Field definition fieldNum (1-based) of a definition record; null when out of range.
AFieldDefSubItem* FieldDefinition(AItemDefItem* defRec, int32_t fieldNum);

void MakeDataStringForControlDefinition(KLVString& result, KLVRec* rec, KLVIntArray* fields, int shortForm);

KLVItemDef* ConstructItemViewItemDef(KLVModule* module, unsigned long type, KLVDb* db);
KLVItemDef* ConstructReportItemDef(KLVModule* module, unsigned long type, KLVDb* db);
// The same, built at the type's first use (see KLVRecDef::setItemDefMaker).
void DeferItemViewItemDef(KLVModule* module, unsigned long type, KLVDb* db);
void DeferReportItemDef(KLVModule* module, unsigned long type, KLVDb* db);
KLVSubItemDef* ConstructControlSubItemDef(KLVModule* module, unsigned long type);
KLVSubItemDef* ConstructValueSubItemDef(KLVModule* module, unsigned long type);
KLVSubItemDef* ConstructFieldColumnInfoDef(KLVModule* module, unsigned long type);
