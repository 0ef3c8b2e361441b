// The options a print window's view offers a report (label start, dates, print
// check boxes), read from its controls on the calling thread before printing
// starts: the printing thread never touches the window's controls.
#pragma once
#include <map>
#include <vector>
#include "klvreportoptions.h"

class KLVRecView;

class AViewOptions : public AReportOptions {
public:
  // The controls of an item view with a special control id, and its print
  // check boxes; any other view offers nothing.
  explicit AViewOptions(KLVRecView* view);

  bool integerValue(int specialControlId, long& value) override;
  bool dateValue(int specialControlId, KLVDate& date) override;
  std::vector<PrintCheckBox> printCheckBoxes() override { return boxes; }

private:
  std::map<int, long> integers;
  std::map<int, KLVDate> dates;
  std::vector<PrintCheckBox> boxes;
};
