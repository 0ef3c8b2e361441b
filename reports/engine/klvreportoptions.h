// What a report reads of the print window's options view: the values of its
// controls by special control id, and its print check boxes. A view that
// offers options to reports derives from this besides its record view class.
#pragma once
#include <vector>
#include "klvdate.h"

class AReportOptions {
public:
  virtual ~AReportOptions() = default;

  // A print check box: the record type it names as item type or item number,
  // the field it switches (additional value 1), its special control id and
  // whether it is selected.
  struct PrintCheckBox {
    unsigned long itemType = 0;
    unsigned long itemNumber = 0;
    long fieldNum = 0;
    long specialControlId = 0;
    bool selected = true;
  };

  // The integer value of the first control with that special control id;
  // false when the view has none.
  virtual bool integerValue(int specialControlId, long& value) = 0;
  // The date of the first control with that special control id; false when
  // the view has none.
  virtual bool dateValue(int specialControlId, KLVDate& date) = 0;
  // The print check boxes, in the order of the view's controls.
  virtual std::vector<PrintCheckBox> printCheckBoxes() = 0;
};
