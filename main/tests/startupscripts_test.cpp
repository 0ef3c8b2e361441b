// Command files run at start-up (/REXX=) on a data directory with the built-in
// modules: a copy into a second item database leaves the item database as it
// was, and a script that keeps the "Please wait" window's text changing runs
// again and again without a fault.
#include <filesystem>
#include <fstream>
#include <cstdio>
#include "klvvdb.h"
#include "itemdump.h"
#include "program_fixture.h"

using namespace maintest;

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kQuiet{"/NOMULTIUSER", "/NOLOGO"};

void WriteFile(const std::string& name, const std::string& text) { std::ofstream(name) << text; }

// The "Please wait" window, when one is shown.
IWindow* StatusWindow() {
  for (IWindow* w : IWindow::topLevelWindows())
    if (w->id() == 1410 && w->isVisible()) return w;
  return nullptr;
}

// Records the script's DisplayMessage texts and pictures the status window
// beside the first one.
struct ScriptWatch {
  std::string picture;
  bool pictured = false;
  ScriptWatch() {
    ITesting::setMessageResponder([this](const ITesting::ShownMessage& m) {
      if (!picture.empty() && !pictured) {
        if (IWindow* status = StatusWindow()) pictured = ITesting::writePicture(*status, (PictureDir() + picture).c_str());
      }
      return ITesting::answerDefault(m);
    });
  }
  ~ScriptWatch() { ITesting::setMessageResponder(ITesting::answerDefault); }
};

}  // namespace

TEST(StartUpScripts, ACopyIntoASecondDatabaseLeavesTheItemDatabaseAsItWas) {
  DataDirectory dir;
  // Two types of the user's own with 25 records each.
  WriteFile("make.cmd",
            "/* make */\n"
            "do t = 1 to 2\n"
            "  call SetNewDef 'Kind' t, 0, '', 0, 0\n"
            "  call AddFieldDef 2, 0, 0, 0, 'Name'\n"
            "  type.t = SaveRec()\n"
            "  do i = 1 to 25\n"
            "    call GetRec 0, type.t\n"
            "    call SetField 1, 'Kind' t 'record' i\n"
            "    call SaveRec\n"
            "  end\n"
            "end\n"
            "call DisplayMessage 'types' type.1 type.2\n");
  RunResult made = dir.run({"/NOMULTIUSER", "/NOLOGO", "/REXX=make.cmd"});
  ASSERT_TRUE(made.started);
  std::string types;
  for (const auto& m : made.messages)
    if (m.text.std().rfind("types ", 0) == 0) types = m.text.std().substr(6);
  ASSERT_FALSE(types.empty());
  const std::string first = types.substr(0, types.find(' ')), second = types.substr(types.find(' ') + 1);
  const auto before = DumpItems();

  WriteFile("copy.cmd",
            "/* copy */\n"
            "call SetOutputDb 'second'\n"
            "copied = 0\n"
            "do n = 1 to NumRecs()\n"
            "  if GetRec(n) = 0 then iterate\n"
            "  if GetRecType() = " + first + " | GetRecType() = " + second + " then\n"
            "    if SaveRec(0) <> 0 then copied = copied + 1\n"
            "end\n"
            "call DisplayMessage 'copied' copied 'now' NumRecs('Out')\n");
  ScriptWatch watch;
  watch.picture = "startup-script-status.png";
  RunResult copied = dir.run({"/NOMULTIUSER", "/NOLOGO", "/REXX=copy.cmd"});
  ASSERT_TRUE(copied.started);
  ASSERT_TRUE(fs::exists("second.db"));
  EXPECT_TRUE(Shown(copied, "copied 50 now 50")) << [&] {
    std::string all;
    for (const auto& m : copied.messages) all += m.text.std() + "\n";
    return all;
  }();
  EXPECT_TRUE(watch.pictured);
  EXPECT_EQ(DumpItems(), before);
  KLVVDb out("second.db", KLVFile::openSharedRead);
  unsigned long type = 0;
  ASSERT_EQ(out.getTypeWithoutLoading(1, type), 0);
  EXPECT_EQ(std::to_string(type), first);
  ASSERT_EQ(out.getTypeWithoutLoading(50, type), 0);
  EXPECT_EQ(std::to_string(type), second);

  // Naming the item database as the output refuses the saves.
  WriteFile("own.cmd",
            "/* own */\n"
            "call SetOutputDb 'item'\n"
            "call GetRec 0, " + first + "\n"
            "call SetField 1, 'Stray'\n"
            "call DisplayMessage 'saved' SaveRec()\n");
  RunResult own = dir.run({"/NOMULTIUSER", "/NOLOGO", "/REXX=own.cmd"});
  ASSERT_TRUE(own.started);
  EXPECT_TRUE(Shown(own, "is the program's own item database"));
  EXPECT_TRUE(Shown(own, "saved 0"));
  EXPECT_EQ(DumpItems(), before);
}

TEST(StartUpScripts, AStatusWindowScriptRunsTwentyTimesWithoutAFault) {
  DataDirectory dir;
  // GetRec by number and the record-type conversion both write the window's text.
  WriteFile("status.cmd",
            "/* status */\n"
            "do n = 1 to NumRecs()\n"
            "  call GetRec n\n"
            "end\n"
            "call InitRecTypeMap 10\n"
            "call ConvertRecTypesUsingMap\n"
            "call DisplayMessage 'walked' NumRecs()\n");
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    RunResult r = dir.run({"/NOMULTIUSER", "/NOLOGO", "/REXX=status.cmd"});
    ASSERT_TRUE(r.started);
    EXPECT_TRUE(Shown(r, "walked "));
    EXPECT_FALSE(Shown(r, "An error occurred"));
  }
}
