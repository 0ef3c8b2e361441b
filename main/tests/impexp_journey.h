// What the journeys through Import/Export Data share: files written and read
// whole, the messages shown, and the dialogs filled in as a user does.
#pragma once
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>
#include "ientryfd.h"
#include "ilistctl.h"
#include "item.h"
#include "roads_fixture.h"

namespace maintest {

constexpr unsigned long cmdImportExport = 14119;

inline void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

inline std::string ReadFile(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string Messages(const std::vector<ITesting::ShownMessage>& shown) {
  std::string all;
  for (const auto& m : shown) all += m.text.std() + "\n";
  return all;
}

// Types the text into the dialog's entry field, after emptying it.
inline void Enter(IWindow& dialog, unsigned long id, const std::string& text) {
  auto* field = dynamic_cast<IEntryField*>(dialog.windowWithId(id));
  ASSERT_NE(field, nullptr) << id;
  field->setText("");
  field->setFocus();
  for (char c : text) ITesting::pressCharacter(*field, c);
  EXPECT_EQ(field->text().std(), text);
}

inline void Choose(IWindow& dialog, unsigned long id, const char* entry) {
  auto* list = dynamic_cast<IBaseListControl*>(dialog.windowWithId(id));
  ASSERT_NE(list, nullptr) << id;
  const unsigned long at = list->locateText(entry, true);
  ASSERT_NE(at, IBaseListControl::notFound) << entry;
  list->select(at);
}

// Import/Export Data from the main window's menu: the choice, then the job's
// dialog served by job. Whether the job dialog was shown.
inline bool RunChoice(AMainWindow& w, const char* choice, std::function<void(IFrameWindow&)> job) {
  bool shown = false;
  ITesting::queueModalActions({[choice](IFrameWindow& f) {
                                 Choose(f, 18102, choice);
                                 ITesting::sendCommand(f, 1);
                               },
                               [&shown, job = std::move(job)](IFrameWindow& f) {
                                 shown = true;
                                 job(f);
                               }});
  ITesting::sendCommand(w, cmdImportExport);
  return shown;
}

inline KLVItemDef* Def(unsigned long type) { return dynamic_cast<KLVItemDef*>(KLVRecDef::getItemDef(type, 0)); }

}  // namespace maintest
