// The form designer's settings view for each control type.
#include "klvsettingsviews.h"

// OpenSettingsOfWindow calls this once per opening, with the type stored in the definition at that
// moment. Choosing another type inside the view therefore does not swap the view; the matching one
// comes up at the next opening. The result is a new object on each call and is never null.
AControlSettingsView* MakeControlSettingsView(KLVModule* module, int controlType, KLVRecDef* def) {
  switch (controlType) {
    case 2: return new ATextFieldSettingsView(module, TEXTFIELD_SETTINGS_ID, def);
    case 3: return new AEntryFieldSettingsView(module, ENTRYFIELD_SETTINGS_ID, def);
    case 4: return new AMLESettingsView(module, MLE_SETTINGS_ID, def);
    case 5: return new ACustomMLESettingsView(module, CUSTOM_MLE_SETTINGS_ID, def);
    case 6: return new AListBoxSettingsView(module, LISTBOX_SETTINGS_ID, def);
    case 7: return new AComboBoxSettingsView(module, COMBOBOX_SETTINGS_ID, def);
    case 8: return new ACheckBoxSettingsView(module, CHECKBOX_SETTINGS_ID, def);
    case 11: return new APushButtonSettingsView(module, PUSHBUTTON_SETTINGS_ID, def);
    // Types 12 and 26 share one view and one dialog, so a change to either affects both.
    case 12:
    case 26: return new AGroupBoxSettingsView(module, GROUPBOX_SETTINGS_ID, def);
    case 13: return new ASubItemListSettingsView(module, SUBITEMLIST_SETTINGS_ID, def);
    // Types 14 and 15 share a view too, and that view stores a single control type for both when
    // it saves.
    case 14:
    case 15: return new ADefineableComboBoxSettingsView(module, DEFINEABLE_COMBO_SETTINGS_ID, def);
    case 16: return new ASelectListSettingsView(module, SELECTLIST_SETTINGS_ID, def);
    case 19: return new AGraphicPushButtonSettingsView(module, GRAPHIC_PUSHBUTTON_SETTINGS_ID, def);
    case 20: return new ABitMapSettingsView(module, BITMAP_SETTINGS_ID, def);
    case 21: return new ASearchFieldSettingsView(module, SEARCH_FIELD_SETTINGS_ID, def);
    case 22: return new ASearchComboBoxSettingsView(module, SEARCH_COMBO_SETTINGS_ID, def);
    case 23: return new ASearchDefineableComboBoxSettingsView(module, SEARCH_DEFINEABLE_COMBO_SETTINGS_ID, def);
    case 24: return new ASearchCheckBoxSettingsView(module, SEARCH_CHECKBOX_SETTINGS_ID, def);
    // A type without a case, such as 9 or 10, gets the general view, so a new control type still
    // opens before it has a view of its own.
    default: return new ADefaultSettingsView(module, DEFAULT_SETTINGS_ID, def);
  }
}
