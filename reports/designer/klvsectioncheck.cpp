// A saved report's texts and fields that will not print whole: the report
// printer clips a control to its section and leaves out one that starts in
// no section, so the designer says which, by their texts, when it saves.
#include <string>
#include <vector>
#include "klvitemreport.h"
#include "klvprog.h"
#include "klvsectioncheck.h"

namespace {
constexpr size_t maxNamed = 10;

// A text goes by its quoted wording. An empty text, like a display field, goes by its field name,
// and by its label when that is empty too.
std::string Shown(AControlDefSubItem* c) {
  if (c->controlType.value == CONTROL_TYPE_TEXT && !c->defaultValue.isEmpty()) return "\"" + c->defaultValue.std() + "\"";
  if (!c->fieldName.isEmpty()) return c->fieldName.std();
  return c->controlLabel().std();
}
}  // namespace

// Works in two passes, because a section box may come later in the control list than the texts it
// holds. A null report gives an empty list.
std::vector<std::string> ControlsOutsideSections(AItemViewItem* report) {
  std::vector<std::string> found;
  if (!report) return found;
  std::vector<std::pair<ADesignRect, std::string>> sections;
  std::vector<AControlDefSubItem*> printed;
  for (int i = 1; i <= report->controls.numItems; ++i) {
    auto* c = dynamic_cast<AControlDefSubItem*>(report->controls.item(i));
    if (!c) continue;
    const int type = c->controlType.value;
    // A box whose name makes no section is left out, so a control lying only in such a box is
    // reported.
    if ((type == CONTROL_TYPE_GROUPBOX || type == CONTROL_TYPE_SECTIONBOX) &&
        ClassifySectionName(c->defaultValue) != SECTION_NONE)
      sections.push_back({ControlRect(c), c->defaultValue.std()});
    else if (type == CONTROL_TYPE_TEXT || type == CONTROL_TYPE_DISPLAY_FIELD)
      printed.push_back(c);
  }
  for (AControlDefSubItem* c : printed) {
    const ADesignRect r = ControlRect(c);
    // One section must hold the whole box. With sections from 0 to 100 and 100 to 200, a control
    // from 50 to 150 is reported although the two together cover it. The line names the first
    // section in list order that it prints with.
    bool whole = false;
    std::string start;
    for (const auto& [rect, name] : sections) {
      if (rect.contains(r)) whole = true;
      else if (start.empty() && PrintsInSection(rect, r)) start = name;
    }
    if (whole) continue;
    found.push_back(start.empty() ? Shown(c) + " lies in no section and does not print."
                                  : Shown(c) + " reaches out of \"" + start + "\": only its part inside prints.");
  }
  return found;
}

void TellControlsOutsideSections(AItemViewItem* report, IWindow* owner) {
  const std::vector<std::string> found = ControlsOutsideSections(report);
  if (found.empty()) return;
  std::string text = "The report was saved. Some texts and fields do not lie inside a section:";
  // With 13 findings this writes ten lines and then "... and 3 more."
  for (size_t i = 0; i < found.size() && i < maxNamed; ++i) text += "\n" + found[i];
  if (found.size() > maxNamed) text += "\n... and " + std::to_string(found.size() - maxNamed) + " more.";
  KLVMsg::userMsg(IString(text.c_str()), KLVStyle::notice, owner);
}
