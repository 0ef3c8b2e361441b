// The program object, the global state, run-time binding and the data shut-down.
#include "klvmainprogram.h"
#include <filesystem>
#include <string>
#include "ireslib.h"
#include "klvdatafiles.h"
#include "folder.h"
#include "iapp.h"
#include "item.h"
#include "klvcmdline.h"
#include "klvconsoleprompter.h"
#include "klvfile.h"
#include "klvitemwindows.h"
#include "klvmainwindow.h"
#include "klvproductinfo.h"
#include "klvprog.h"
#include "klvproginit.h"
#include "klvreminder.h"
#include "klvstatuswindow.h"
#include "klvuser.h"
#include "print.h"
#include "profile.h"

// CloseDataFiles deletes MainModule but only clears the definition pointers and ItemDb;
// QuorvaleMain deletes MainProgram itself.
AMainProgram* MainProgram = nullptr;
KLVModule* MainModule = nullptr;
KLVItemDef* MasterItemDef = nullptr;
KLVItemDef* ItemViewItemDef = nullptr;
KLVItemDef* FolderItemDef = nullptr;
KLVItemDef* GeneralItemDef = nullptr;
KLVDb* ItemDb = nullptr;
int UpgradeRequested = 0;

// Each string carries its parameter types, so the Entry type in ProcessRexxFile must keep the same
// parameters in the same order as this name.
const char* const kProcessRexxFileEntry =
    "ProcessKLVRexxFile__FP9KLVModuleP15KLVStatusWindowP7IWindow9KLVStringT4iPP9KLVStringP9KLVSearch";
const char* const kBrowseViewsEntry = "BrowseViews__FP9KLVModuleP10KLVItemDef7ItemCmd";
const char* const kDesignReportsEntry = "DesignReports__FP9KLVModule7ItemCmd";

AMainProgram::AMainProgram(int argc, char** argv, int multiUser) : argc(argc), argv(argv) {
  setOS(0);
  if (argc > 0 && argv[0]) setProgramPath(argv[0]);
  setMultiUser(multiUser);
}

AMainProgram::~AMainProgram() { delete getOptions(); }

int AMainProgram::showProductInfo(int asLogo) {
  // The cast yields null when there is no main window or it is of another class; the logo is then
  // shown without being handed over.
  auto* mainWindow = dynamic_cast<AMainWindow*>(getMainWindow());
  if (asLogo) {
    auto* logo = new KLVProductInfo(mainWindow, 1);
    if (mainWindow) mainWindow->setLogo(logo);
    logo->show();
  } else {
    (new KLVProductInfo(getOwnerWindow(), 0))->show();
  }
  return 0;
}

bool HasSwitch(const char* name) {
  return MainProgram && IsArgument(MainProgram->argc, MainProgram->argv, name, 0);
}

const char* OptionValue(const char* prefix) {
  return MainProgram ? GetArgument(MainProgram->argc, MainProgram->argv, prefix, 1) : nullptr;
}

int ProcessRexxFile(const KLVString& statusText, const KLVString& fileName, int argCount, KLVString** args) {
  using Entry = int (*)(KLVModule*, KLVStatusWindow*, IWindow*, KLVString, KLVString, int, KLVString**, KLVSearch*);
  IWindow* owner = MainProgram ? MainProgram->getMainWindow() : nullptr;
  KLVStatusWindow* status = nullptr;
  // The window is made and deleted on the main thread whichever thread calls. As status is
  // captured by reference, the assignment has to be complete before the entry receives it.
  IApplication::runOnMainThread([&] { status = new KLVStatusWindow(owner, statusText, 1410); });
  KLVModule module(MainProgram, owner, "KLVOOX01");
  KLVModule::Entry entry = nullptr;
  // A failed bind skips the call and its code becomes the result; either way control reaches the
  // deletion of the status window.
  int rc = module.bind(kProcessRexxFileEntry, entry);
  if (rc == RC_OK) {
    rc = KLVModule::as<Entry>(entry)(&module, status, owner, fileName, KLVString(), argCount, args, nullptr);
    module.unload();
  }
  IApplication::runOnMainThread([&] { delete status; });
  return rc;
}

int CloseDataFiles(KLVProgram* program) {
  static const unsigned long systemTypes[] = {GENERAL_ITEM_TYPE, ITEMDEF_ITEM_TYPE, VIEW_ITEM_TYPE,
                                              FOLDER_ITEM_TYPE,  RESERVED_ITEM_TYPE, REPORT_ITEM_TYPE,
                                              SEARCH_ITEM_TYPE,  INDEX_ITEM_TYPE,    MODULE_ITEM_TYPE,
                                              USER_ITEM_TYPE};
  // A reminder check in progress reads the item database: it ends first.
  KLVReminderThread::stopRemindingAndWait();
  for (unsigned long type : systemTypes)
    if (KLVRecDef* built = KLVRecDef::builtItemDef(type)) built->deleteAnySubRecDefs();
  KLVUserItem::getUserInfo(nullptr, 1);
  KLVRecDef::finishDefList();
  // Cleared so that nothing reaches the definitions or the database through them after the
  // shut-down. Deleting a null MainModule does nothing, so a start-up that stopped early passes
  // here too.
  MasterItemDef = ItemViewItemDef = FolderItemDef = GeneralItemDef = nullptr;
  ItemDb = nullptr;
  delete MainModule;
  MainModule = nullptr;
  if (program) {
    delete program->getDefaultPrinter();
    program->setDefaultPrinter(nullptr);
  }
  return 0;
}

void StartProgramWithoutWindows(int argc, char** argv) {
  IApplication::initialize(argc, argv);
  // No message box would be seen: the tool says its messages and goes on.
  static KLVConsolePrompter prompter(std::filesystem::path(argv[0]).filename().string());
  prompter.install();
  IResourceLibrary::setUserResourceLibrary("KLVOOR01");
  // The program object keeps the argv pointer, so the array and its text are static to outlive
  // this call. Only the program name is passed: a tool started with three arguments still gives
  // argc 1, and HasSwitch finds none of its switches.
  static std::string self = argv[0];
  static char* programArgs[] = {self.data(), nullptr};
  MainProgram = new AMainProgram(1, programArgs, 0);
  KLVProgInit(MainProgram, 0);
  KLVDbInit(MainProgram);
  // KLVItemsInit takes MainModule, so the module is made before it; the definitions are built
  // last, after the three initialisations.
  MainModule = new KLVModule(MainProgram, nullptr, "");
  KLVItemsInit(MainProgram, MainModule);
  BuildSystemDefinitions();
}
