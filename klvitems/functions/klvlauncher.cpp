/*
 * Builds the path of a file from its stored text and starts a program on a file through
 * StartSession. LaunchFile passes the file text on unchanged, so a bare name must go through
 * LauncherFilePath first to be found in FILES/.
 */
#include "imsgbox.h"
#include "klvcmdline.h"
#include "klvlauncher.h"
#include <unistd.h>
#include <climits>
#include <string>
#include "klvdefs.h"
#include "klvfile.h"
#include "klvprog.h"

namespace {
constexpr const char* kLauncherTitle = "Quorvale File Launcher";
constexpr const char* kDefaultOpener = "xdg-open";
}  // namespace

KLVString LauncherFilePath(const KLVString& fileText) {
  const std::string text = fileText.std();
  if (text.find('/') != std::string::npos || text.find('\\') != std::string::npos) {
    // A name that begins with a dash would be read as an option by the program.
    return KLVString(text[0] == '-' ? "./" + text : text);
  }
  char dir[PATH_MAX];
  // When getcwd fails the result is relative, ./FILES/name; in the root directory the base already
  // ends in a slash and gives /FILES/name.
  std::string base = ::getcwd(dir, sizeof dir) ? std::string(dir) : std::string(".");
  if (base.empty() || base.back() != '/') base += '/';
  return KLVString(base + "FILES/" + text);
}

int LaunchFile(const KLVString& program, const KLVString& file, IWindow* owner, int confirm) {
  const bool defaultApplication = program.isEmpty();
  // An empty program starts the default opener unasked, even with confirm set.
  if (confirm && !defaultApplication) {
    IString question = IString("Start the program \"") + IString(program.std()) + "\" with the file \"" +
                       IString(file.std()) + "\"?";
    if (KLVMsg::userMsg(question, KLVStyle::question, owner) != IMessageBox::yes) return RC_ABORTED;
  }
  return StartSession(0, kLauncherTitle, defaultApplication ? kDefaultOpener : program.c_str(), file.c_str());
}
