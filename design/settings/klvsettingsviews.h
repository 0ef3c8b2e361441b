// The settings views of the control definitions: one record view per control
// type (or group of types), each on a dialog of the designer's resources,
// binding the dialog's controls to the definition's fields. Reading back, a
// few views apply rules of their own (fonts, option bits, the types they
// stand for).
#pragma once
#include <initializer_list>
#include "ihandler.h"
#include "ictlevent.h"
#include "klvbuiltinviews.h"

class KLVCheckBox;
class KLVComboBox;
class KLVEntryField;
class KLVRadioButtonGroup;
class KLVSubItemList;
class AControlDefSubItem;
class AControlTypeSelectHandler;

// The controls most views share, by the name they have in every dialog.
enum class ASetting {
  type, name, xPos, yPos, width, height, text, fieldType, specialControl, specialField, specialControlNumber,
  function, buttonLabel
};

// The dialog ids of the settings views.
enum : unsigned long {
  DEFAULT_SETTINGS_ID = 5181,
  DEFINEABLE_COMBO_SETTINGS_ID = 5182,
  GROUPBOX_SETTINGS_ID = 5183,
  LISTBOX_SETTINGS_ID = 5184,
  SELECTLIST_SETTINGS_ID = 5185,
  CUSTOM_MLE_SETTINGS_ID = 5186,
  MLE_SETTINGS_ID = 5187,
  SUBITEMLIST_SETTINGS_ID = 5188,
  PUSHBUTTON_SETTINGS_ID = 5189,
  COMBOBOX_SETTINGS_ID = 5190,
  TEXTFIELD_SETTINGS_ID = 5191,
  ENTRYFIELD_SETTINGS_ID = 5192,
  DISPLAYFIELD_SETTINGS_ID = 5193,
  CHECKBOX_SETTINGS_ID = 5194,
  SECTION_SETTINGS_ID = 5195,
  GRAPHIC_PUSHBUTTON_SETTINGS_ID = 5522,
  SEARCH_COMBO_SETTINGS_ID = 5523,
  SEARCH_CHECKBOX_SETTINGS_ID = 5524,
  SEARCH_DEFINEABLE_COMBO_SETTINGS_ID = 5525,
  BITMAP_SETTINGS_ID = 5526,
  SEARCH_FIELD_SETTINGS_ID = 5527,
  SETTINGS_FONT_BUTTON_ID = 5243,
};

// What every settings view shares: bindings numbered as they are made, the
// "Type:" box taking the focus, nothing to finish.
class AControlSettingsView : public AControlDefBrowseView {
public:
  AControlSettingsView(KLVModule* module, unsigned long dialogId, KLVRecDef* def)
      : AControlDefBrowseView(module, dialogId, def) {}
  int finishControls() override { return 0; }

  // The report designer's handler that swaps the view when "Type:" changes (none in the form designer).
  AControlTypeSelectHandler* typeSelectHandler = nullptr;

protected:
  // Binds the shared controls in order; textLabel is the text of the "Text" row's label.
  void bindShared(std::initializer_list<ASetting> settings, const char* textLabel = nullptr);
  KLVComboBox* bindComboAt(unsigned long id, unsigned long labelId, int fieldNum);
  KLVEntryField* bindEntryAt(unsigned long id, unsigned long labelId, int fieldType, int limit, int fieldNum);
  KLVCheckBox* bindCheckAt(unsigned long id, int fieldNum);
  // A sub-item list in place of the dialog's placeholder for it, bound to fieldNum.
  KLVSubItemList* bindSubItemListAt(unsigned long id, unsigned long addId, unsigned long labelId, int fieldNum);
  // The definition the record window shows (null before it shows one).
  AControlDefSubItem* definition();
  // Called once the bindings are made; the first makes "Type:" the focus.
  void finishBindings();

  KLVComboBox* typeCombo = nullptr;
  KLVEntryField* buttonLabelEntry = nullptr;
  int nextBinding = 1;
};

class ADefaultSettingsView : public AControlSettingsView {
public:
  ADefaultSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
};

class APushButtonSettingsView : public AControlSettingsView {
public:
  APushButtonSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
};

class ACheckBoxSettingsView : public AControlSettingsView {
public:
  ACheckBoxSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
  KLVComboBox* bitFlags = nullptr;
};

class AGroupBoxSettingsView : public AControlSettingsView {
public:
  AGroupBoxSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
};

class ASectionSettingsView : public AControlSettingsView {
public:
  ASectionSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
};

// The font button of the text views: a font chosen with OK is kept until the
// read-back writes it.
class AFontSettingsPart : public ICommandHandler {
public:
  KLVString fontName;
  KLVInt pointSize{0, 32, 1, 0};
  IWindow* dialog = nullptr;

protected:
  int command(ICommandEvent& event) override;
};

class ATextFieldSettingsView : public AControlSettingsView {
public:
  ATextFieldSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  ~ATextFieldSettingsView() override;
  int initControls(KLVViewWindow* window) override;
  int loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) override;
  AFontSettingsPart font;
};

class ADisplayFieldSettingsView : public AControlSettingsView {
public:
  ADisplayFieldSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  ~ADisplayFieldSettingsView() override;
  int initControls(KLVViewWindow* window) override;
  int showItem(KLVRecBrowse* browse, KLVRec* rec, int fieldsOnly) override;
  int loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) override;
  AFontSettingsPart font;
  KLVComboBox* fieldName = nullptr;
  KLVCheckBox* multipleLines = nullptr;
  KLVCheckBox* noEmptyHeading = nullptr;
};

class AEntryFieldSettingsView : public AControlSettingsView {
public:
  AEntryFieldSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
};

class AMLESettingsView : public AControlSettingsView {
public:
  AMLESettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
  int showItem(KLVRecBrowse* browse, KLVRec* rec, int fieldsOnly) override;
  int loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) override;
  KLVCheckBox* enableTabs = nullptr;
  KLVCheckBox* enableWordWrap = nullptr;
};

// Custom multi-line edits and sub-item lists: type 13 gets the array field
// type; the push button's label is read back from its entry.
class ACustomMLESettingsView : public AControlSettingsView {
public:
  ACustomMLESettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
  int loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) override;
};

class AListBoxSettingsView : public AControlSettingsView {
public:
  AListBoxSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
};

class ASubItemListSettingsView : public ACustomMLESettingsView {
public:
  ASubItemListSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : ACustomMLESettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
};

class AComboBoxSettingsView : public AControlSettingsView {
public:
  AComboBoxSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
};

class ADefineableComboBoxSettingsView : public AControlSettingsView {
public:
  ADefineableComboBoxSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
  int loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) override;
};

class ASelectListSettingsView : public AControlSettingsView {
public:
  ASelectListSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
};

class AGraphicPushButtonSettingsView : public AControlSettingsView {
public:
  AGraphicPushButtonSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  int initControls(KLVViewWindow* window) override;
};

class ABitMapSettingsView : public AGraphicPushButtonSettingsView {
public:
  using AGraphicPushButtonSettingsView::AGraphicPushButtonSettingsView;
};

// The search views: what the search control searches lives in the
// definition's function options (item type, additional value 1 = the field,
// command), shown and edited by "Item Type:", "Field Name:" and "Command:".
class ASearchSettingsView : public AControlSettingsView, public ISelectHandler {
public:
  ASearchSettingsView(KLVModule* m, unsigned long id, KLVRecDef* d) : AControlSettingsView(m, id, d) {}
  ~ASearchSettingsView() override;
  int initControls(KLVViewWindow* window) override;
  int showItem(KLVRecBrowse* browse, KLVRec* rec, int fieldsOnly) override;
  int loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) override;
  KLVComboBox* itemType = nullptr;
  KLVComboBox* fieldName = nullptr;
  KLVComboBox* command = nullptr;
  KLVCheckBox* whenChanged = nullptr;

protected:
  bool selected(IControlEvent& event) override;
  // Whether the view edits the three values (the search-field view only shows them).
  virtual bool editsSearch() const { return true; }
  // Whether "When Changed" edits the options (field 10) itself.
  virtual bool bindsWhenChanged() const { return true; }
  void refillFieldNames(unsigned long type);
};

class ASearchFieldSettingsView : public ASearchSettingsView {
public:
  using ASearchSettingsView::ASearchSettingsView;
  int initControls(KLVViewWindow* window) override;

protected:
  bool editsSearch() const override { return false; }
};

class ASearchComboBoxSettingsView : public ASearchSettingsView {
public:
  using ASearchSettingsView::ASearchSettingsView;
};

class ASearchDefineableComboBoxSettingsView : public ASearchSettingsView {
public:
  using ASearchSettingsView::ASearchSettingsView;
};

// "Check Only If Set" and "When Changed" together give the search option
// (additional value 2): 3 with the first, else 1 with the second, else 0.
class ASearchCheckBoxSettingsView : public ASearchSettingsView {
public:
  using ASearchSettingsView::ASearchSettingsView;
  int initControls(KLVViewWindow* window) override;
  int showItem(KLVRecBrowse* browse, KLVRec* rec, int fieldsOnly) override;
  int loadItemFromDisplay(KLVRecBrowse* browse, KLVRec* rec) override;
  KLVCheckBox* checkOnlyIfSet = nullptr;

protected:
  bool bindsWhenChanged() const override { return false; }
};

// The settings view of a definition by its control type, and its dialog id.
AControlSettingsView* MakeControlSettingsView(KLVModule* module, int controlType, KLVRecDef* def);
