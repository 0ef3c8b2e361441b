// The start-up thread: data files, log-on, the main folder, the start actions,
// the backup reminder. Windows belong to the main thread: everything shown here
// is handed to it.
#include <string>
#include "iapp.h"
#include "item.h"
#include "klvdatafiles.h"
#include "klvjumplist.h"
#include "klvmainoptions.h"
#include "klvmainprogram.h"
#include "klvmainwindow.h"
#include "klvproductinfo.h"
#include "klvprog.h"
#include "klvreccontainer.h"
#include "klvuser.h"

namespace {

enum : unsigned long { cmdBackupReminder = 14118 };

// The four numbers of /DYNAMICLOAD=, empty parts and missing ones 0.
void ApplyDynamicLoading(const char* value) {
  // Without the switch the container keeps the values it has.
  if (!value) return;
  if (IText::compareNoCase(value, "OFF") == 0) {
    KLVRecContainer::setDynamicLoadingValues(0xFFFFFFFFul, 0, 0, 0, nullptr);
    return;
  }
  unsigned long values[4] = {0, 0, 0, 0};
  std::string text(value);
  // Reads at most four parts and ignores the rest. "50,,200" gives 50, 0, 200 and 0, because
  // strtoul makes 0 of an empty part and the fourth is never reached.
  for (int i = 0; i < 4 && !text.empty(); ++i) {
    size_t comma = text.find(',');
    std::string part = comma == std::string::npos ? text : text.substr(0, comma);
    text = comma == std::string::npos ? std::string() : text.substr(comma + 1);
    values[i] = std::strtoul(part.c_str(), nullptr, 10);
  }
  KLVRecContainer::setDynamicLoadingValues(values[0], values[1], values[2], values[3], nullptr);
}

// The logo window may have closed by now, which clears the pointer, so it is read and tested on
// the main thread, in the same step that uses it.
void EndLogo(AMainWindow* window) {
  IApplication::runOnMainThread([window] {
    if (KLVProductInfo* logo = window->logo()) logo->startUpEnded();
  });
}

}  // namespace

// Returns 0 after a failure too; failStartUp is what tells the main thread of it.
int AMainWindow::startUp() {
  const int useProfile = HasSwitch("/NOPROFILE") ? 0 : 1;
  UpgradeRequested = HasSwitch("/UPGRADE") ? 1 : 0;
  int rc = OpenDataFiles(MainProgram, useProfile);
  if (rc <= 0) {
    const char* userId = OptionValue("/USER=");
    if (userId || MainProgram->isMultiUser()) {
      // The log-on dialog is a window: it runs on the main thread.
      IApplication::runOnMainThread([&] { rc = KLVUserItem::setUser(userId, this); });
    }
  }
  // A positive code is a failure, from the data files or from the log-on. Zero and negative codes
  // go on.
  if (rc > 0) {
    IApplication::runOnMainThread([this] { failStartUp(); });
    return 0;
  }
  ApplyDynamicLoading(OptionValue("/DYNAMICLOAD="));

  // The main folder is the record that the window's own icon names by type and number. The
  // definition it is looked up through is set up by OpenDataFiles.
  const KLVFunctionOptions& options = folderIcon->functionOptions;
  auto* def = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(static_cast<unsigned long>(options.itemType.value), 0));
  if (def == nullptr) pmassertFunction(__LINE__, "MAIN", "ItemDef != NULL", nullptr, 0);
  auto* folder = dynamic_cast<AFolder*>(def->getItem(static_cast<unsigned long>(options.itemNum.value), nullptr, 0, 0));
  // starting is cleared last, so menu commands stay refused until the window is shown. Without a
  // folder the window still opens, but sizing and loading are skipped.
  IApplication::runOnMainThread([&] {
    container->setFolder(folder);
    if (folder) {
      setDefaultSizeAndPos();
      container->loadItems();
    }
    show();
    activate();
    setFocus();
    starting = 0;
  });

  if (const char* start = OptionValue("/START="))
    ExecuteJumpListAction(start);
  else
    ExecuteStartupFolderActions();
  if (const char* file = OptionValue("/REXX="))
    ProcessRexxFile("Please wait while processing Rexx file....", file, 0, nullptr);
  // Posted as a command, so the window handles the reminder in its own message loop and not on
  // this thread.
  if (IsBackupDue(static_cast<AMainOptions*>(MainProgram->getOptions()))) postEvent(IEvent::command, cmdBackupReminder, 0);
  EndLogo(this);
  return 0;
}
