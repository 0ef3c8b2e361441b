// A command file run at start-up (/REXX=) on a data directory with the built-in
// modules asks about a variable that is not set: No ends it there, and none of
// the traps it set gets to save a record or show a message.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include "itemdump.h"
#include "program_fixture.h"

using namespace maintest;

namespace {

const char* const kQuestion = "The Rexx Variable Title is not known.  Continue?";

std::vector<std::string> Texts(const RunResult& r) {
  std::vector<std::string> out;
  for (const auto& m : r.messages) out.push_back(m.text.std());
  return out;
}

}  // namespace

TEST(ScriptQuestion, NoEndsTheFileAndItsTrapsNeitherSaveNorShow) {
  DataDirectory dir;
  // A type of the file's own, made by a first run.
  std::ofstream("make.cmd") << "/* make */\n"
                               "call SetNewDef 'Note Card', 0, '', 0, 0\n"
                               "call AddFieldDef 2, 0, 0, 0, 'Title'\n"
                               "call DisplayMessage 'type' SaveRec()\n";
  RunResult made = dir.run({"/NOMULTIUSER", "/NOLOGO", "/REXX=make.cmd"});
  ASSERT_TRUE(made.started);
  std::string type;
  for (const std::string& m : Texts(made))
    if (m.rfind("type ", 0) == 0) type = m.substr(5);
  ASSERT_FALSE(type.empty());
  const std::string before = DumpItems();

  // The question comes from the line maker; the file traps errors and halts,
  // and each trap would save a card and say so.
  std::ofstream("ask.cmd") << "/* ask */\n"
                              "signal on syntax name trapped\n"
                              "signal on halt name trapped\n"
                              "call SetDefaultType " + type + "\n"
                              "call SetHeaderLine 'Title'\n"
                              "drop Title\n"
                              "line = MakeOutputLine()\n"
                              "call DisplayMessage 'went on'\n"
                              "exit 0\n"
                              "trapped:\n"
                              "call GetRec 0, " + type + "\n"
                              "call SetField 1, 'Saved by the trap'\n"
                              "call SaveRec\n"
                              "call DisplayMessage 'trap ran'\n"
                              "exit 0\n";
  // The program's windows as they stand when the question comes.
  bool pictured = false;
  ITesting::setMessageResponder([&](const ITesting::ShownMessage& m) {
    if (m.text.std() != kQuestion) return ITesting::answerDefault(m);
    for (IWindow* w : IWindow::topLevelWindows())
      if (w->id() == 1410 && w->isVisible())
        pictured = ITesting::writePicture(*w, (PictureDir() + "script-question-status.png").c_str());
    return IMessageBox::no;
  });
  RunResult asked = dir.run({"/NOMULTIUSER", "/NOLOGO", "/REXX=ask.cmd"});
  ITesting::setMessageResponder(ITesting::answerDefault);
  ASSERT_TRUE(asked.started);
  EXPECT_TRUE(pictured);
  std::vector<std::string> shown = Texts(asked);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), kQuestion), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "An error occurred when processing the command file."), 1);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "went on"), 0);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), "trap ran"), 0);
  EXPECT_TRUE(DumpItems() == before) << "the item database changed";
}
