// Opening the data files and initialising the data.
#include "imsgbox.h"
#include "klvdatafiles.h"
#include <unistd.h>
#include <cstdio>
#include <string>
#include "calendar.h"
#include "folder.h"
#include "iapp.h"
#include "index.h"
#include "item.h"
#include "klvdate.h"
#include "klvfile.h"
#include "klvlink.h"
#include "klvmainoptions.h"
#include "klvmainprogram.h"
#include "klvmoduleitem.h"
#include "klvprog.h"
#include "klvreminder.h"
#include "klvsearchitem.h"
#include "klvuser.h"
#include "print.h"
#include "viewitem.h"

namespace {

constexpr unsigned long kNoViewsQuestion = 14057;
constexpr unsigned long kNoPrinters = 1125;
constexpr int kDataVersion = 110;
constexpr unsigned long kUpgradeNeedsAllUsersGone = 14062;
constexpr unsigned long kUpgradeFailed = 14063;

AMainOptions* Options(KLVProgram* program) { return static_cast<AMainOptions*>(program->getOptions()); }

// Copies the shipped database on a first run. 0 to go on, 10012 to stop.
int CopyShippedDatabase(AMainProgram* program) {
  // An existing item database is the user's data: never copied over.
  if (KLVFileName("item.db").doesFileExist()) return RC_OK;
  const char* const files[][2] = {{"system/bundled.db", "item.db"},
                                  {"system/bundled.dbv", "item.dbv"},
                                  {"system/bundled.dbi", "item.dbi"}};
  for (const auto& f : files) {
    if (!CopyFiles(f[0], f[1], 1, 0)) {
      // A part copied alone would be read as a damaged database.
      for (const auto& g : files) KLVFileName::eraseFile(g[1]);
      if (KLVMsg::userMsg("The system file containing the bundled modules ('system\\bundled.db') was not found. If "
                          "you continue startup will take considerably longer than normal. Continue?",
                          KLVStyle::question) == IMessageBox::yes)
        return RC_OK;
      return RC_FAILED;
    }
  }
  if (!CopyFiles("system/*.dbi", "./", 1, 0)) {
    if (KLVMsg::userMsg("The system files containing the bundled indexes ('system\\*.dbi') was not found. This will "
                        "cause the program to take longer to start the first time. Continue?",
                        KLVStyle::question) == IMessageBox::yes)
      return RC_OK;
    return RC_FAILED;
  }
  KLVFileName::eraseFile("required.dbi");
  KLVFileName::eraseFile("bundled.dbi");
  program->shippedDatabase = 1;
  return RC_OK;
}

}  // namespace

void BuildSystemDefinitions() {
  KLVRecDef::initItemDefList(31, nullptr);
  KLVRecDef::setItemDefList(LINK_ITEM_TYPE, ConstructLinkSubItemDef(MainModule, LINK_ITEM_TYPE));
  GeneralItemDef = ConstructGeneralItemDef(MainModule, GENERAL_ITEM_TYPE, nullptr, 1);
  ItemDb = GeneralItemDef->db;
  MasterItemDef = ConstructMasterItemDef(MainModule, ITEMDEF_ITEM_TYPE, ItemDb, 0);
  ItemViewItemDef = ConstructItemViewItemDef(MainModule, VIEW_ITEM_TYPE, ItemDb);
  FolderItemDef = ConstructFolderItemDef(MainModule, FOLDER_ITEM_TYPE, ItemDb, "folder.ico", "item.db");
  KLVRecDef::setItemDefList(GENERAL_ITEM_TYPE, GeneralItemDef);
  KLVRecDef::setItemDefList(ITEMDEF_ITEM_TYPE, MasterItemDef);
  KLVRecDef::setItemDefList(VIEW_ITEM_TYPE, ItemViewItemDef);
  KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE, FolderItemDef);
  // Those that a start and an open need not are built at their first use.
  DeferReservedItemDef(MainModule, RESERVED_ITEM_TYPE, ItemDb);
  DeferReportItemDef(MainModule, REPORT_ITEM_TYPE, ItemDb);
  KLVRecDef::setItemDefList(SEARCH_ITEM_TYPE, ConstructSearchItemDef(MainModule, SEARCH_ITEM_TYPE, ItemDb));
  KLVRecDef::setItemDefList(INDEX_ITEM_TYPE, ConstructIndexItemDef(MainModule, INDEX_ITEM_TYPE, ItemDb));
  KLVRecDef::setItemDefList(MODULE_ITEM_TYPE, ConstructModuleItemDef(MainModule, MODULE_ITEM_TYPE, ItemDb));
  DeferUserItemDef(MainModule, USER_ITEM_TYPE, ItemDb);
  IndexControl(0, INDEXCMD_OPEN, ItemDb, GeneralItemDef->prototypeRec, 0);
}

int SetUpDefaultPrinter(KLVProgram* program) {
  AMainOptions* options = Options(program);
  std::string name = options->DefaultPrinter.std().substr(0, 200);
  // The window system's printer support belongs to the main thread.
  KLVPrinter* printer = nullptr;
  IApplication::runOnMainThread([&] { printer = new KLVPrinter(name.c_str(), nullptr, 0); });
  program->setDefaultPrinter(printer);
  const int rc = printer->status;
  if (rc == RC_OK) return RC_OK;
  char text[256];
  if (rc == -11006) {
    std::snprintf(text, sizeof text,
                  "Unable to find printer '%s'.  The system default printer will be used instead.  Use the "
                  "Maintenance/Options menu option to define a different default printer.",
                  name.c_str());
    KLVMsg::userMsg(text, KLVStyle::notice);
    return rc;
  }
  if (rc == 110015)
    KLVMsg::userMsg(kNoPrinters, KLVStyle::notice);
  else {
    std::snprintf(text, sizeof text, "Unable to set printer '%s'.  You will not be able to print to this printer.",
                  name.c_str());
    KLVMsg::userMsg(text, KLVStyle::notice);
  }
  program->setDefaultPrinter(nullptr);
  IApplication::runOnMainThread([printer] { delete printer; });
  return rc;
}

int OpenDataFiles(KLVProgram* base, int useProfile) {
  auto* program = static_cast<AMainProgram*>(base);
  program->shippedDatabase = 0;
  // The calendar's type numbers kept from other data files name nothing here.
  for (auto reset : {KLVCalendarEvent::findRecType, KLVCalendarDay::findRecType, KLVAction::findRecType,
                     KLVAppointment::findRecType})
    reset(1);
  ShowReminders(0, 0, 1);
  int cancelled = 0;
  auto* options = new AMainOptions(&cancelled, useProfile);
  program->setOptions(options);
  if (cancelled) return RC_FAILED;
  options->CountSinceLastBackup += 1;
  SetUpDefaultPrinter(program);

  if (KLVFileName("item.db").doesFileExist()) {
    KLVFile test;
    const bool multi = program->isMultiUser() != 0;
    int rc = test.open("item.db", multi ? KLVFile::openSharedReadWrite : KLVFile::openCreate);
    // A file that cannot be written at all is no other user's: the open has
    // said that the directory cannot be written.
    if (rc > 0 && ::access("item.db", W_OK) != 0) return rc;
    if (rc > 0) {
      KLVMsg::userMsg(multi ? "Another user is using the program and has requested exclusive access.  Try again later."
                            : "Another user is using the program and networking is not enabled.  Try again later.",
                      KLVStyle::notice);
      return rc;
    }
    test.close();
  }
  if (options->Version != kDataVersion) UpgradeRequested = 1;
  // An upgrade rewrites every user's data: it may only run while nobody else has
  // the directory open (in single-user mode the test above made sure already).
  if (UpgradeRequested && program->isMultiUser() && KLVFileName("item.db").doesFileExist()) {
    KLVFile alone;
    if (alone.open("item.db", KLVFile::openReadWrite) > 0) {
      KLVMsg::userMsg(kUpgradeNeedsAllUsersGone, KLVStyle::notice);
      return RC_FAILED;
    }
    alone.close();
  }
  if (options->firstRun) {
    int rc = CopyShippedDatabase(program);
    if (rc != RC_OK) return rc;
  }
  BuildSystemDefinitions();
  int rc = InitializeData(program);
  if (rc > 0) return rc;
  OpenItemIndexes(ItemDb);

  ApplyOptions(program, *options);
  return RC_OK;
}

int InitializeData(KLVProgram* base) {
  auto* program = static_cast<AMainProgram*>(base);
  AMainOptions* options = Options(program);
  IWindow* mainWindow = program->getMainWindow();
  KLVItem* firstView = ItemViewItemDef->getItem(firstOrNewItem, nullptr, nullptr, 1, 0);
  const bool isNew = !firstView || firstView->recNum == 0 || program->shippedDatabase;
  delete firstView;
  if (isNew) {
    if (!options->firstRun && KLVMsg::userMsg(kNoViewsQuestion, KLVStyle::question, mainWindow) != IMessageBox::yes)
      return RC_FAILED;
    // The records' numbers are fixed by their order: only an empty database takes them.
    if (!program->shippedDatabase && ItemDb->numRecs() != 0) {
      KLVMsg::userMsg("The item database holds records but no views.  The required records can not be added to it.",
                      KLVStyle::failure, mainWindow);
      return RC_FAILED;
    }
    CreateRequiredRecords(program);
  } else if (UpgradeRequested) {
    if (KLVMsg::userMsg("You have existing data that needs to be updated to the new version's format.  If you "
                        "continue the data will be automatically converted to the new format. Continue?",
                        KLVStyle::question, mainWindow) != IMessageBox::yes)
      return RC_FAILED;
    AItemViewItem::disableAutoLink = 1;
    KLVSystemInfo::enableScaling(0);
    KLVString version(std::to_string(options->Version));
    KLVString* args[] = {&version};
    // The count says how many of the arguments the command reads: the stored
    // version must reach it.
    int rc = ProcessRexxFile("Please wait while upgrading data....", "UPV110.KLV", 1, args);
    AItemViewItem::disableAutoLink = 0;
    KLVSystemInfo::enableScaling(1);
    // A failed upgrade leaves the stored version as it was; a missing library
    // has said so already.
    if (rc != RC_OK) {
      if (rc != RC_LIBRARY_NOT_LOADED) KLVMsg::userMsg(kUpgradeFailed, KLVStyle::failure, mainWindow);
      return RC_FAILED;
    }
  }
  if (const char* file = OptionValue("/REXXINIT="))
    ProcessRexxFile("Please wait while processing Rexx file....", file, 0, nullptr);
  if (options->firstRun || options->Version != kDataVersion) {
    options->Version = kDataVersion;
    options->saveProfile();
    UpgradeRequested = 0;
  }
  return RC_OK;
}

int AddModules(int, int first, int second) {
  KLVString a(std::to_string(first)), b(std::to_string(second));
  KLVString* args[] = {&a, &b};
  ProcessRexxFile("Please wait while adding modules....", "ADDMODULE.KLV", 2, args);
  return 0;
}
