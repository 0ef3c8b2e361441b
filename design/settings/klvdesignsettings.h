// What both designers' settings share. A double click on the design surface
// opens, for the view frame (or no window), the design's own settings dialog,
// else the settings view of the control that owns the window, in a modal
// record window, after which the live control is made again from its
// definition. The design's dialogs send the units chosen and require a name.
#pragma once
#include <cstdint>
#include <functional>

class ADesignBrowse;
class ADesignView;
class AItemViewItem;
class AControlSettingsView;
class IWindow;
class KLVEntryField;
class KLVEntryWindow;
class KLVRadioButtonGroup;
class KLVRec;
class KLVString;

struct ADesignSettingsDialogs {
  // The design's own settings dialog (run modally, then deleted).
  KLVEntryWindow* (*designSettings)(ADesignBrowse* browse, AItemViewItem* record) = nullptr;
  // Told of a control's settings view before its record window opens; it
  // lives until the window has closed.
  std::function<void(AControlSettingsView*)> beforeShow;
};

// 0.
int OpenSettingsOfWindow(ADesignBrowse* browse, ADesignView* view, KLVRec* rec, IWindow* window,
                         const ADesignSettingsDialogs& dialogs);

// The units of the first ("Inches") or second ("Centimeters") button sent to
// the owner with the designer's own units code: 20 (hundredths of an inch)
// unless the second is on, 12 (tenths of a millimetre). Keeps the button read.
void SendChosenUnits(IWindow* owner, KLVRadioButtonGroup* units, int32_t& unitsButton);
// Reads the name; an empty one gets the message, owned by the dialog, and the
// focus goes back to the field: false.
bool ReadRequiredName(KLVEntryField* field, KLVString& name, const char* emptyMessage, IWindow* dialog);
// A new name into the record, which a different name marks changed.
void StoreDesignName(AItemViewItem* record, const KLVString& name);
// Cancel (2) dismisses the dialog with 2; help (1202, 1404) shows the panel in
// the program's help window, when it has one. Whether it was one of them.
bool DesignDialogCommand(KLVEntryWindow* dialog, unsigned long command, unsigned long helpPanel);
