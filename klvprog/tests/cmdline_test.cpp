// Command line, environment, wildcards, directories, file names, copying of
// file sets and sessions.
#include <sys/stat.h>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include "file_fixtures.h"
#include "klvcmdline.h"
#include "klvtextsvc.h"
#include "testing.h"

using filetest::readBytes;
using filetest::writeBytes;

namespace {
// Tests on this fixture mix relative names with path(), so they rely on the scratch directory
// being the current one.
class ServicesTest : public filetest::ScratchDir {};

// Builds an argument vector as main gets it. The pointers lead into texts, so texts must not
// change afterwards, and a copied Args would still point at the strings of the first.
struct Args {
  std::vector<std::string> texts;
  std::vector<char*> argv;
  explicit Args(std::vector<std::string> t) : texts(std::move(t)) {
    for (auto& s : texts) argv.push_back(s.data());
    argv.push_back(nullptr);
  }
  int argc() const { return int(texts.size()); }
};

// Runs one operation with a separate out buffer and returns what it wrote. The preset text makes
// it visible when an operation succeeds without writing anything, as operation 3 does in the table
// below.
std::string format(unsigned int operation, const char* name, const char* extension) {
  char out[256] = "untouched";
  char buffer[256];
  std::strcpy(buffer, name);
  EXPECT_EQ(FormatFileName(0, operation, buffer, out, extension), RC_OK);
  EXPECT_STREQ(buffer, name) << "with an out buffer the name stays as it is";
  return out;
}
}  // namespace

TEST(CommandLine, OptionsAndValues) {
  Args a({"/NOLOGO", "/nologox", "/Rexx=start.cmd", "/NOLOCKFILE"});
  // Case is ignored. The last argument chooses between the whole argument (0) and its beginning
  // (1), which is why /NOLOCK finds /NOLOCKFILE only with 1.
  EXPECT_EQ(IsArgument(a.argc(), a.argv.data(), "/NOLOGOX", 0), 1);
  EXPECT_EQ(IsArgument(a.argc(), a.argv.data(), "/NOLOGO", 0), 0) << "argv[0] is the program";
  EXPECT_EQ(IsArgument(a.argc(), a.argv.data(), "/NOLOCKFILE", 0), 1);
  EXPECT_EQ(IsArgument(a.argc(), a.argv.data(), "/NOLOCK", 0), 0) << "a longer argument is not the switch";
  EXPECT_EQ(IsArgument(a.argc(), a.argv.data(), "/NOLOCK", 1), 1);
  EXPECT_EQ(IsArgument(a.argc(), a.argv.data(), "/NOLOCKFILES", 1), 0);
  // Here the last argument decides what is returned: with 1 the pointer stands behind the matched
  // text, with 0 at the start of the argument.
  EXPECT_STREQ(GetArgument(a.argc(), a.argv.data(), "/REXX=", 1), "start.cmd");
  EXPECT_STREQ(GetArgument(a.argc(), a.argv.data(), "/REXX=", 0), "/Rexx=start.cmd");
  EXPECT_STREQ(GetArgument(a.argc(), a.argv.data(), "/nolog", 0), "/nologox") << "the first hit";
  EXPECT_EQ(GetArgument(a.argc(), a.argv.data(), "/START=", 1), nullptr);
  // With a count of 1 there is only the program name, so the longer vector behind it must not be
  // searched.
  EXPECT_EQ(GetArgument(1, a.argv.data(), "/NOLOGO", 0), nullptr);
}

TEST(CommandLine, EnvironmentVariables) {
  ::setenv("KLV_TEST_VARIABLE", "some value", 1);
  EXPECT_EQ(GetEnvironmentVariable("KLV_TEST_VARIABLE").std(), "some value");
  ::unsetenv("KLV_TEST_VARIABLE");
  EXPECT_EQ(GetEnvironmentVariable("KLV_TEST_VARIABLE").std(), "");
}

TEST(Wildcards, Matching) {
  struct Case {
    const char *pattern, *text;
    int whole, caseSensitive, matches;
  };
  // With whole 0 the pattern need only fit the beginning, so ab matches abc and an empty pattern
  // matches x. A backslash makes the next character literal: a\* fits a* but not ab, and a
  // backslash at the very end is ignored. A question mark needs exactly one character, so *? does
  // not fit an empty text.
  const Case cases[] = {
      {"A*C", "abc", 1, 0, 1},   {"A*C", "abcd", 1, 0, 0},  {"ab", "abc", 0, 0, 1},    {"ab", "abc", 1, 0, 0},
      {"a?c", "ac", 1, 0, 0},    {"a?c", "abc", 1, 0, 1},   {"a\\*", "a*", 1, 1, 1},   {"a\\*", "ab", 1, 0, 0},
      {"A\\*", "a*", 1, 1, 0},   {"A", "a", 1, 1, 0},       {"*", "", 1, 0, 1},        {"a*", "a", 1, 0, 1},
      {"*b", "b", 1, 0, 1},      {"*?", "", 1, 0, 0},       {"**.dbi", "x.DBI", 1, 0, 1}, {"a\\", "a", 1, 0, 1},
      {"", "x", 1, 0, 0},        {"", "x", 0, 0, 1},        {"*.d?", "item.db", 1, 0, 1}, {"*.d?", "item.dbi", 1, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsMatch(c.pattern, c.text, c.whole, c.caseSensitive), c.matches)
        << c.pattern << " / " << c.text << " whole " << c.whole << " case " << c.caseSensitive;
}

TEST(FileNames, ReplacingAndAddingExtensions) {
  struct Case {
    unsigned int operation;
    const char *name, *extension, *result;
  };
  // Operation 7 replaces the extension, 8 adds one only where none exists. A dot in a directory
  // does not count, so A.B\NAME gains .HLP at its end. A name that begins with its only dot is all
  // extension: 7 turns .profile into .HLP, and 8 leaves it alone.
  const Case cases[] = {
      {7, "C:\\A.B\\NAME", "HLP", "C:\\A.B\\NAME.HLP"},
      {7, "C:\\DIR\\NAME.EXE", "HLP", "C:\\DIR\\NAME.HLP"},
      {7, "C:\\DIR\\NAME.EXE", ".HLP", "C:\\DIR\\NAME.HLP"},
      {7, "/data/item.db", ".dbv", "/data/item.dbv"},
      {7, "NAME.", "HLP", "NAME.HLP"},
      {7, ".profile", "HLP", ".HLP"},
      {8, "NAME.EXE", "HLP", "NAME.EXE"},
      {8, "NAME", ".HLP", "NAME.HLP"},
      {8, ".profile", "HLP", ".profile"},
      {3, "NAME", "HLP", "untouched"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(format(c.operation, c.name, c.extension), c.result) << c.operation << " " << c.name;

  // Without an out buffer the result overwrites the name, so the array must have room for a longer
  // one.
  char inPlace[256] = "quorvale.exe";
  EXPECT_EQ(FormatFileName(0, FILENAME_REPLACE_EXTENSION, inPlace, nullptr, "HLP"), RC_OK);
  EXPECT_STREQ(inPlace, "quorvale.HLP");
}

TEST_F(ServicesTest, FindingAFileAlongASearchPath) {
  std::filesystem::create_directories(path("bin"));
  writeBytes(path("bin/tool.hlp"), "h");
  writeBytes(path("here.hlp"), "h");
  ::setenv("KLV_TEST_PATH", (path("nowhere") + ":" + path("bin")).c_str(), 1);

  // The found path is longer than the name it replaces, hence the large buffer.
  char name[256] = "tool.hlp";
  EXPECT_EQ(FormatFileName(0, FILENAME_SEARCH_PATH, name, nullptr, "KLV_TEST_PATH"), RC_OK);
  EXPECT_EQ(std::string(name), path("bin/tool.hlp")) << "the name is overwritten with the full path";

  char out[256] = "";
  std::strcpy(name, "here.hlp");
  EXPECT_EQ(FormatFileName(0, FILENAME_SEARCH_PATH, name, out, "KLV_TEST_PATH"), RC_OK);
  EXPECT_EQ(std::string(out), path("here.hlp")) << "the current directory comes first";

  std::strcpy(name, "missing.hlp");
  EXPECT_EQ(FormatFileName(0, FILENAME_SEARCH_PATH, name, out, "KLV_TEST_PATH"), RC_OPEN_FAILED);
  std::strcpy(name, "sub/missing.hlp");
  EXPECT_EQ(FormatFileName(0, FILENAME_SEARCH_PATH, name, out, "KLV_TEST_PATH"), RC_OK);
  EXPECT_STREQ(out, "sub/missing.hlp") << "a name with a directory is taken as it is";
  ::unsetenv("KLV_TEST_PATH");
}

TEST_F(ServicesTest, Directories) {
  writeBytes(path("plain"), "x");
  struct Case {
    const char* path;
    int exists;
  };
  // Backslashes and drive letters are accepted in place of slashes, and a plain file is no
  // directory. The last row must run before MakeDirectory below, which makes the same question
  // answer 1.
  const Case cases[] = {{"", 1},       {"\\", 1},       {"C:", 1},       {"C:\\", 1},  {"..", 1},
                        {"plain", 0},  {"missing", 0},  {"/tmp", 1},     {"/tmp/", 1}, {"new\\", 0}};
  for (const Case& c : cases) EXPECT_EQ(DoesDirectoryExist(c.path), c.exists) << c.path;

  EXPECT_EQ(MakeDirectory("new"), RC_OK);
  EXPECT_EQ(DoesDirectoryExist("new\\"), 1);
  EXPECT_EQ(MakeDirectory("new"), RC_FAILED) << "an existing directory";
  EXPECT_EQ(MakeDirectory("no/such/parent"), RC_FAILED);

  KLVString dir;
  GetCurDirectory(dir, 0);
  EXPECT_EQ(dir.std(), std::filesystem::current_path().string());
  GetCurDirectoryPath(dir, 1);
  EXPECT_EQ(dir.std(), std::filesystem::current_path().string() + "/");

  EXPECT_EQ(SetCurDirectory("new"), RC_OK);
  GetCurDirectory(dir, 0);
  EXPECT_EQ(dir.std(), path("new"));
  EXPECT_EQ(SetCurDirectory("missing"), RC_DIRECTORY_NOT_SET);
  EXPECT_EQ(SetDefaultDriveAndDirectory(nullptr), RC_NOTHING_TO_DO);
  // A digit is no drive letter, so the text is refused before its directory part could count.
  EXPECT_EQ(SetDefaultDriveAndDirectory("1:\\"), RC_DIRECTORY_NOT_SET);
  EXPECT_EQ(SetDefaultDriveAndDirectory("/"), RC_OK);
  GetCurDirectory(dir, 0);
  EXPECT_EQ(dir.std(), "/");
  GetCurDirectory(dir, 1);
  EXPECT_EQ(dir.std(), "/") << "the root gets no second separator";
  // The current directory belongs to the whole process, so the test returns to its scratch
  // directory after visiting the root.
  EXPECT_EQ(SetCurDirectory(dir_.c_str()), RC_OK);
}

TEST(Drives, SettingTheDefaultDriveChecksItsText) {
  struct Case {
    const char* text;
    int result;
  };
  // One letter is enough and a path may follow the colon, but two letters without a colon are
  // refused.
  const Case cases[] = {{"", RC_NOTHING_TO_DO}, {nullptr, RC_NOTHING_TO_DO}, {"1:", RC_DIRECTORY_NOT_SET},
                        {"c", RC_OK},           {"C:\\DATA", RC_OK},        {"cd", RC_DIRECTORY_NOT_SET}};
  for (const Case& c : cases) EXPECT_EQ(SetDefaultDrive(c.text), c.result) << (c.text ? c.text : "(null)");
  // The preset text shows that the call clears the string rather than leaving it alone.
  KLVString drive("x");
  GetDefaultDrive(drive);
  EXPECT_EQ(drive.std(), "") << "no drive letters here";
}

TEST_F(ServicesTest, CopyingFileSets) {
  std::filesystem::create_directories(path("x"));
  std::filesystem::create_directories(path("y"));
  // Of these entries the pattern *.dbi should take only one.dbi and Two.DBI: case is ignored,
  // while the hidden file and the directory are passed over.
  writeBytes(path("x/one.dbi"), "1");
  writeBytes(path("x/Two.DBI"), "2");
  writeBytes(path("x/.hidden.dbi"), "h");
  writeBytes(path("x/notes.txt"), "n");
  std::filesystem::create_directories(path("x/dir.dbi"));
  // A fixed time long past cannot be mistaken for the moment of copying.
  struct timespec times[2] = {{1100000000, 0}, {1100000000, 0}};
  ::utimensat(AT_FDCWD, path("x/one.dbi").c_str(), times, 0);

  EXPECT_EQ(CopyFiles("x\\*.dbi", "y\\*.bak", 1, 0), 1);
  EXPECT_EQ(readBytes(path("y/ONE.bak")), "1") << "the found name upper-cased, the new extension as given";
  EXPECT_EQ(readBytes(path("y/TWO.bak")), "2");
  EXPECT_FALSE(std::filesystem::exists(path("y/.HIDDEN.bak")));
  EXPECT_FALSE(std::filesystem::exists(path("y/DIR.bak")));
  struct stat st;
  ASSERT_EQ(::stat(path("y/ONE.bak").c_str(), &st), 0);
  EXPECT_EQ(st.st_mtim.tv_sec, 1100000000) << "copies keep the file times";

  EXPECT_EQ(CopyFiles("x\\one.dbi", "item.dbi", 1, 0), 1) << "one file under a new name";
  EXPECT_EQ(readBytes(path("item.dbi")), "1");
  // A target that is only a directory keeps the found name as it is spelled, unlike the wildcard
  // target above, which upper-cases it.
  EXPECT_EQ(CopyFiles("x/*.txt", ".\\", 1, 0), 1) << "under the found names";
  EXPECT_EQ(readBytes(path("notes.txt")), "n");

  // The third argument decides how an empty set counts: 0 accepts it, 1 makes it a failure. It
  // does not excuse a copy that fails, as the last case shows.
  EXPECT_EQ(CopyFiles("x\\*.none", "y\\", 0, 0), 1) << "nothing to copy counts as done";
  EXPECT_EQ(CopyFiles("x\\*.none", "y\\", 1, 0), 0);
  EXPECT_EQ(CopyFiles("missing\\*.dbi", "y\\", 1, 0), 0);
  EXPECT_EQ(CopyFiles("x\\*.dbi", "no-such-dir\\", 0, 0), 0) << "a copy that fails stops the set";
}

TEST_F(ServicesTest, CopyingOneFileEitherWay) {
  writeBytes(path("src.db"), "payload");
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    std::string target = "copy" + std::to_string(mode) + ".db";
    // The old content is longer than the payload, so bytes left over from it would show in the
    // comparison.
    writeBytes(path(target), "an older and longer target file");
    EXPECT_EQ(CopyOneFile("src.db", target.c_str(), mode), 1);
    EXPECT_EQ(readBytes(path(target)), "payload");
    EXPECT_EQ(CopyOneFile("missing.db", target.c_str(), mode), 0);
  }
}

TEST_F(ServicesTest, SessionsRunWithoutAShell) {
  ITesting::clearShownMessages();
  // A file name with shell syntax in it reaches the program as one argument.
  const char* argument = "made; touch injected";
  // As a shell line this would create both made and injected. Passed as one argument, it creates a
  // single file whose name contains the semicolon.
  ASSERT_EQ(StartSession(0, "Quorvale File Launcher", "touch", argument), RC_OK);
  // StartSession returns without waiting for the program, so the file is polled for, at most ten
  // seconds.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(path(argument)) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(std::filesystem::exists(path(argument)));
  EXPECT_FALSE(std::filesystem::exists(path("injected")));
  EXPECT_FALSE(std::filesystem::exists(path("made")));

  EXPECT_EQ(StartSession(0, "t", "no-such-program-klv", "x"), RC_SESSION_FAILED);
  auto shown = ITesting::shownMessages();
  // Exactly one message also proves that the successful start above showed none.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].text.std(), "The program could not be started.");
  // The style also carries the button and moveable bits, so the mask picks out the icon before
  // comparing.
  EXPECT_EQ(shown[0].style & IMessageBox::iconMask, IMessageBox::errorIcon.asUnsignedLong());
}
