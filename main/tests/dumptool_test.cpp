// The dump tool on a copy of a data directory whose "Item Type" index is
// damaged: nobody can answer a message box there, so the tool says on standard
// error that it rebuilt the index, and writes the records as from the intact
// directory.
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include "program_fixture.h"

using namespace maintest;
namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ToolRun {
  int exitCode = -1;   // 124: it hung and was stopped
  std::string out, err;
};

// klvdump on the directory, stopped after two minutes should it wait for an answer.
ToolRun Dump(const fs::path& dir, const fs::path& scratch) {
  ToolRun run;
  const fs::path out = scratch / "dump.out", err = scratch / "dump.err";
  const std::string command = "timeout 120 '" + ProgramFolder() + "klvdump' '" + dir.string() + "' >'" +
                              out.string() + "' 2>'" + err.string() + "' </dev/null";
  const int status = std::system(command.c_str());
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = ReadAll(out);
  run.err = ReadAll(err);
  return run;
}

}  // namespace

TEST(DumpTool, ADamagedIndexIsToldOnStandardErrorAndTheDumpGoesOn) {
  DataDirectory dir;
  RunResult r = dir.run({"/NOMULTIUSER", "/REQUIRED_ONLY", "/NOLOGO"});
  ASSERT_TRUE(r.started);
  const fs::path scratch = fs::path(dir.path) / "scratch";
  const fs::path intact = scratch / "intact", damaged = scratch / "damaged";
  fs::create_directories(scratch);
  for (const fs::path& to : {intact, damaged}) {
    fs::create_directories(to);
    for (const fs::directory_entry& e : fs::directory_iterator(dir.path))
      if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
  }

  // The index's header names a root and a first leaf at no block boundary.
  {
    std::fstream index(damaged / "item.dbi", std::ios::binary | std::ios::in | std::ios::out);
    ASSERT_TRUE(index.good());
    const char badHeader[8] = {20, 0, 0, 0, 20, 0, 0, 0};
    index.seekp(4);
    index.write(badHeader, sizeof badHeader);
    ASSERT_TRUE(index.good());
  }

  const ToolRun good = Dump(intact, scratch);
  ASSERT_EQ(good.exitCode, 0) << good.err;
  EXPECT_EQ(good.err, "");
  ASSERT_NE(good.out, "");

  const ToolRun run = Dump(damaged, scratch);
  EXPECT_EQ(run.exitCode, 0) << (run.exitCode == 124 ? "the tool waited for an answer" : run.err);
  EXPECT_EQ(run.err, "klvdump: The index 'Item Type' was damaged or incomplete and has been rebuilt.\n");
  EXPECT_EQ(run.out, good.out);
}
