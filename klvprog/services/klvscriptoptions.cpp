// The command-file interpreter's options, put into the environment while this
// library loads. Regina reads REGINA_OPTIONS when a thread's interpreter starts;
// without NOEXT_COMMANDS_AS_FUNCS a name it does not know would run as a shell
// command. setenv may move the environment's array and free the old one while
// getenv on another thread (Qt's, the loaders', the reminders' clock) walks it,
// so the change is made here, before main, while only one thread runs, and
// never once a command file runs on a thread of its own.
#include <cstdlib>
#include <string>

namespace {

struct CommandFileOptions {
  CommandFileOptions() {
    const char* option = "NOEXT_COMMANDS_AS_FUNCS";
    const char* now = std::getenv("REGINA_OPTIONS");
    std::string options = now ? now : "";
    if (options.find(option) != std::string::npos) return;
    if (!options.empty()) options += ' ';
    setenv("REGINA_OPTIONS", (options + option).c_str(), 1);
  }
};

const CommandFileOptions commandFileOptions;

}  // namespace
