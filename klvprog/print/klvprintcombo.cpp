/*
 * Ties the rows of a combo box to the printer's queueList by number: row i stands for
 * queueList[i], so the box must be refilled when that list changes order. The second class reacts
 * to a selection by setting up the printer from the chosen row and then loading that printer's
 * forms.
 */
#include "klvprintcombo.h"

KLVPrinterComboBox::KLVPrinterComboBox(KLVPrinter* printer, unsigned long id, IWindow* parent, unsigned long labelId,
                                       unsigned int kind, int tag, int limit)
    : KLVComboBox(id, parent, labelId, kind, tag, limit, 0, 0), printer(printer) {}

int KLVPrinterComboBox::getValue(KLVString& value) {
  unsigned long row = selection();
  value = KLVString();
  // Rows were inserted in queue-list order.
  if (printer && row != notFound && row < printer->queueList.size()) value = printer->queueList[row].name;
  return 0;
}

int KLVPrinterComboBox::setValue(KLVString& value) {
  // The box may hold fewer rows than the list, so the search stops at the shorter of the two.
  if (printer)
    for (size_t i = 0; i < printer->queueList.size() && i < count(); ++i)
      if (printer->queueList[i].name == value) {
        select(static_cast<unsigned long>(i));
        return 0;
      }
  deselectAll();
  setText(IString());
  return 0;
}

KLVPrinterComboBoxWithAutoFormLoading::KLVPrinterComboBoxWithAutoFormLoading(KLVPrinter* printer, unsigned long id,
                                                                             IWindow* parent, unsigned long labelId,
                                                                             unsigned int kind, KLVComboBox* formBox,
                                                                             const KLVString& formName)
    : KLVPrinterComboBox(printer, id, parent, labelId, kind), formBox(formBox), formName(formName) {
  ISelectHandler::handleEventsFor(this);
}

bool KLVPrinterComboBoxWithAutoFormLoading::edit(IControlEvent& event) {
  if (event.controlWindow() != this || !printer || selection() == notFound) return false;
  // This must come first: it sets the queue name by which loadFormList finds the queue whose forms
  // it lists.
  printer->setPrinter(nullptr, nullptr, handle(), 0);
  printer->loadFormList(formBox ? formBox->handle() : 0, formName.c_str(), 0);
  return false;
}
