// A report control's settings view follows the type chosen in its "Type:"
// list: a type that has a view of its own gets that view, shown in the same
// record window on the same definition.
#pragma once
#include "ictlevent.h"
#include "recedit.h"

class AControlSettingsView;
class KLVComboBox;

class AControlTypeSelectHandler : public ISelectHandler, public KLVRecViewObserver {
public:
  // Serves the view from before its window is shown; lives no longer than the
  // record window that shows it.
  explicit AControlTypeSelectHandler(AControlSettingsView* view);

  bool dispatchHandlerEvent(IEvent& event) override;

  // The dialog of the settings view that a type chosen in "Type:" gets.
  static unsigned long dialogForType(unsigned long type);

  AControlSettingsView* view;   // the view it serves now

protected:
  bool selected(IControlEvent& event) override;
  int beforeShow() override;
  int afterShow(int value) override;

private:
  void serve(AControlSettingsView* next);
  // The dialog the chosen type asks for, 0 when "Type:" is missing.
  unsigned long chosenDialog();
  void replaceView();
  KLVComboBox* typeCombo() const;
  bool pending = false;
};
