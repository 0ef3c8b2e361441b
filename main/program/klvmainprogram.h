// The main program's program object, its global state, the binding of the
// libraries it loads at run time, and the data shut-down.
#pragma once
#include "klvmodule.h"
#include "klvprogram.h"
#include "klvstring.h"

class IWindow;
class KLVDb;
class KLVItemDef;
class KLVSearch;
class KLVStatusWindow;

class AMainProgram : public KLVProgram {
public:
  AMainProgram(int argc, char** argv, int multiUser);
  // Deletes the options object.
  ~AMainProgram() override;
  // The product-information window: the start-up logo (owned by the main
  // window) or the ordinary window from the Help menu.
  int showProductInfo(int asLogo) override;

  int argc;
  char** argv;
  int shippedDatabase = 0;   // 1 once this run copied the shipped database
};

extern AMainProgram* MainProgram;
extern KLVModule* MainModule;
extern KLVItemDef* MasterItemDef;
extern KLVItemDef* ItemViewItemDef;
extern KLVItemDef* FolderItemDef;
extern KLVItemDef* GeneralItemDef;
extern KLVDb* ItemDb;
extern int UpgradeRequested;

// Command-line options of the program object's arguments: a switch equals a
// whole argument, a value option is the rest of the first argument beginning
// with it (null when absent); case is ignored.
bool HasSwitch(const char* name);
const char* OptionValue(const char* prefix);

// The entry names of the libraries the program loads at run time.
extern const char* const kProcessRexxFileEntry;
extern const char* const kBrowseViewsEntry;
extern const char* const kDesignReportsEntry;

// Runs a command file through the import/export library while a status window
// with that text is shown: the entry's result, or 110022 when the library is
// missing. Call it off the main thread or on it.
int ProcessRexxFile(const KLVString& statusText, const KLVString& fileName, int argCount, KLVString** args);

// The whole run of the program on the current directory (the window-system
// application must exist). 0.
int QuorvaleMain(int argc, char** argv);

// The data shut-down: the system definitions and the item database, the user,
// the main module and the default printer, as far as they were opened. 0.
int CloseDataFiles(KLVProgram* program);
// The program without windows for the build tools: the application, the
// program's resources, MainProgram and MainModule with the libraries started
// and the system definitions built, in the current directory; messages go to
// standard error and answer themselves (KLVConsolePrompter).
void StartProgramWithoutWindows(int argc, char** argv);
