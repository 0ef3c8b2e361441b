// The printer combo boxes.
#pragma once
#include "controls.h"
#include "print.h"

// A combo box of the print queues (their descriptions shown, their names read
// and written).
class KLVPrinterComboBox : public KLVComboBox {
public:
  KLVPrinterComboBox(KLVPrinter* printer, unsigned long id, IWindow* parent, unsigned long labelId, unsigned int kind,
                     int tag = 0, int limit = 0);
  // The queue name of the selected row, or an empty text. 0.
  int getValue(KLVString& value) override;
  // Selects the row of that queue name; none: no selection and an empty entry. 0.
  int setValue(KLVString& value) override;
  using KLVComboBox::getValue;
  using KLVComboBox::setValue;

  KLVPrinter* printer;   // not owned
};

// The printer combo box with a second box of the chosen printer's forms, filled
// again whenever another printer is chosen.
class KLVPrinterComboBoxWithAutoFormLoading : public KLVPrinterComboBox {
public:
  KLVPrinterComboBoxWithAutoFormLoading(KLVPrinter* printer, unsigned long id, IWindow* parent, unsigned long labelId,
                                        unsigned int kind, KLVComboBox* formBox, const KLVString& formName);
  // A change of the printer box: set the printer up from it and refill the
  // forms. false: other handlers still see the event.
  bool edit(IControlEvent& event) override;

  KLVComboBox* formBox;
  KLVString formName;

protected:
  bool selected(IControlEvent& event) override { return edit(event); }
};
