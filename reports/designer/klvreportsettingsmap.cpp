// The settings views of the report designer by control type: a report holds
// texts, display fields and sections; whatever else a script wrote into one
// gets the default view.
#include "klvsettingsviews.h"

AControlSettingsView* MakeControlSettingsView(KLVModule* module, int controlType, KLVRecDef* def) {
  switch (controlType) {
    case 2: return new ATextFieldSettingsView(module, TEXTFIELD_SETTINGS_ID, def);
    case 3: return new AEntryFieldSettingsView(module, ENTRYFIELD_SETTINGS_ID, def);
    case 12:
    case 26: return new ASectionSettingsView(module, SECTION_SETTINGS_ID, def);
    case 17: return new ADisplayFieldSettingsView(module, DISPLAYFIELD_SETTINGS_ID, def);
    default: return new ADefaultSettingsView(module, DEFAULT_SETTINGS_ID, def);
  }
}
