// Test interface: whether the values of a fixed form (dates, times, amounts)
// show whole in an entry field, found by the caller from what the field edits
// rather than from what the field was told.
#pragma once
#include <vector>
#include "testing.h"

namespace ITesting {
// Each value put into the one-line field in turn, measured in its font against
// the room its style leaves (the cursor after it); those that do not show
// whole. The field's text is put back.
std::vector<CutText> cutValues(IWindow& field, const std::vector<IString>& values);
}  // namespace ITesting
