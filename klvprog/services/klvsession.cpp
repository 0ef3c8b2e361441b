// Starting a program for the user in a session of its own.
#include <spawn.h>
#include <cerrno>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <vector>
#include "imsgbox.h"
#include "klvcmdline.h"
#include "klvprog.h"

extern char** environ;

// The program and file names may come from records, so they are handed over as an
// argument vector and never pass a shell: no text in them can run another command.
int StartSession(unsigned int, const char*, const char* command, const char* arguments) {
  pid_t pid = 0;
  int rc = -1;
  if (command && *command) {
    std::string program = command;
    std::string argument = arguments ? arguments : "";
    std::vector<char*> argv{program.data()};
    if (!argument.empty()) argv.push_back(argument.data());
    argv.push_back(nullptr);
    rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  }
  if (rc != 0) {
    KLVMsg::userMsg(1115, IMessageBox::okButton | IMessageBox::errorIcon | IMessageBox::moveable, nullptr);
    return RC_SESSION_FAILED;
  }
  // The session runs on its own; someone must still collect its end.
  std::thread([pid] {
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return RC_OK;
}
