/*
 * Fills two menus just before they drop down and turns a pick back into an action. menuShowing()
 * rebuilds the entries, and command() later reads the picked entry's text, which, not the id, is
 * the key to the icon or window. Both depend on menuBar_, which is set between startHandling() and
 * stopHandling(). Jump-list icons and start-up icons end in PostToMainWindow(), which queues a
 * copy of their options.
 */
#include "klvjumplist.h"
#include <memory>
#include <string>
#include "folder.h"
#include "iapp.h"
#include "iexcept.h"
#include "iframe.h"
#include "imenu.h"
#include "imsgbox.h"
#include "klvprog.h"
#include "klvprogram.h"

namespace {

// Entries take ids from 5601 to 5698 in one menu and from 5701 to 5799 in the other; command()
// tells the menus apart by these ranges alone.
enum : unsigned long {
  jumpMenuId = 5600,
  jumpMainFolderId = 5601,
  jumpLastId = 5698,
  windowMenuId = 5700,
  windowMainFolderId = 5701,
  windowLastId = 5799,
  runOptionsCode = 5551,
};
constexpr const char* kMainFolder = "Main Folder";

IWindow* MainWindow() {
  KLVProgram* program = KLVGetProgram();
  return program ? program->getMainWindow() : nullptr;
}

void ActivateMainWindow() {
  if (auto* main = dynamic_cast<IFrameWindow*>(MainWindow())) {
    main->activate();
    main->setFocus();
  }
}

// A built-in folder record: null when the record is of another type.
std::unique_ptr<AFolder> ReadBuiltInFolder(unsigned long folderNum) {
  auto* def = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0));
  if (def == nullptr) {
    pmassertFunction(__LINE__, __FILE_NAME__, "ItemDef != NULL", nullptr, 0);
    return nullptr;
  }
  std::unique_ptr<KLVItem> rec(def->getItem(folderNum, nullptr, 0, 0));
  if (rec == nullptr) {
    pmassertFunction(__LINE__, __FILE_NAME__, "FolderItem != NULL", nullptr, 0);
    return nullptr;
  }
  // Both the stored type number and the C++ class must match, which makes the static_cast below
  // valid.
  if (rec->recType() != FOLDER_ITEM_TYPE || !dynamic_cast<AFolder*>(rec.get())) return nullptr;
  // release() passes ownership to the returned pointer, so the record is freed once, by the
  // caller.
  return std::unique_ptr<AFolder>(static_cast<AFolder*>(rec.release()));
}

// The live icons of a folder in stored order.
template <class Fn>
void ForEachIcon(AFolder* folder, Fn fn) {
  // Items count from 1, not 0. The walk ends early when fn returns false; deleted icons are
  // skipped without calling it.
  for (int n = 1; n <= folder->icons.numItems; ++n) {
    auto* sub = static_cast<AFolderSubItem*>(folder->icons.item(n));
    if (!(sub->flags & RECFLAG_DELETED) && !fn(sub)) return;
  }
}

// The copy is needed because callers free the folder, and the icon's options with it, when they
// return, perhaps before the event is handled. Without a main window nothing is allocated or
// posted.
void PostToMainWindow(const KLVFunctionOptions& options) {
  if (IWindow* main = MainWindow())
    main->postEvent(KLVCustomMsgHandler::customMessage, runOptionsCode, IEventData(new KLVFunctionOptions(options)));
}

// A menu entry's text with its first letter as the entry's mnemonic, and back.
IString MarkFirstLetter(const std::string& text) {
  // A text that already holds a tilde keeps its own mnemonic: "Mail" becomes "~Mail", while
  // "E~xit" stays as it is.
  return text.empty() || text.find('~') != std::string::npos ? IString(text) : IString("~" + text);
}

std::string WithoutMark(std::string text) {
  if (!text.empty() && text.front() == '~') text.erase(text.begin());
  return text;
}

// Strips repeated quotes at both ends but leaves inner ones; a text of quotes alone becomes empty.
std::string StripQuotes(std::string text) {
  while (!text.empty() && text.front() == '"') text.erase(text.begin());
  while (!text.empty() && text.back() == '"') text.pop_back();
  return text;
}

}  // namespace

void KLVJumpListHandler::startHandling(IFrameWindow* window, IMenu* menuBar) {
  menuBar_ = menuBar;
  ICommandHandler::handleEventsFor(window);
  IMenuHandler::handleEventsFor(window);
}

void KLVJumpListHandler::stopHandling(IFrameWindow* window) {
  ICommandHandler::stopHandlingEventsFor(window);
  IMenuHandler::stopHandlingEventsFor(window);
  menuBar_ = nullptr;
}

bool KLVJumpListHandler::menuShowing(unsigned long submenuId) {
  if (!menuBar_ || (submenuId != jumpMenuId && submenuId != windowMenuId)) return false;
  // The entries of the last showing go first, or they would pile up each time the menu opens.
  for (unsigned long id : menuBar_->itemIds(submenuId))
    if (id) menuBar_->deleteItem(id);
  if (submenuId == jumpMenuId) {
    // Each entry answers its first letter while the menu is down.
    menuBar_->addItem(jumpMainFolderId, MarkFirstLetter(kMainFolder), jumpMenuId);
    // Reading the folder at each showing picks up icons changed since the last one.
    std::unique_ptr<AFolder> folder = ReadBuiltInFolder(jumpListFolderNum);
    if (!folder) {
      KLVMsg::userMsg("Illegal record type found for Jump List Folder.  Database may be corrupt.", KLVStyle::failure,
                      nullptr);
      return false;
    }
    // Ids past 5698 would run into the Window menu's: further icons are left out.
    unsigned long id = jumpMainFolderId + 1;
    // The id is compared after its increment: the icon given 5698 leaves id at 5699 and stops the
    // walk, so 5602 to 5698 hold 97 icons.
    ForEachIcon(folder.get(), [&](AFolderSubItem* sub) {
      menuBar_->addItem(id++, MarkFirstLetter(sub->text.std()), jumpMenuId);
      return id <= jumpLastId;
    });
    return false;
  }
  menuBar_->addItem(windowMainFolderId, kMainFolder, windowMenuId);
  IWindow* main = MainWindow();
  IWindow* mainOwner = main ? main->owner() : nullptr;
  unsigned long id = windowMainFolderId + 1;
  for (IWindow* window : IWindow::topLevelWindows()) {
    try {
      // The main window already has the fixed entry above, so it and its owner are left out.
      if (window == main || window == mainOwner || !window->isValid() || !window->isVisible()) continue;
      menuBar_->addItem(id++, window->text(), windowMenuId);
    } catch (const IException&) {
      // A window that goes meanwhile is passed over.
    }
  }
  return false;
}

int KLVJumpListHandler::command(ICommandEvent& event) {
  const unsigned long id = event.commandId();
  const bool jump = id >= jumpMainFolderId && id <= jumpLastId;
  const bool window = id >= windowMainFolderId && id <= windowLastId;
  if ((!jump && !window) || !menuBar_) return 0;
  IString text = menuBar_->itemText(id);
  // Window entries were added without a mark, so only jump entries have one to remove.
  if (jump) text = WithoutMark(text.std()).c_str();
  if (IText::compareNoCase(text.c_str(), kMainFolder) == 0) {
    ActivateMainWindow();
  } else if (jump) {
    ExecuteJumpListAction(KLVString(text));
  } else if (auto* found = dynamic_cast<IFrameWindow*>(GetWindowIfOpen(nullptr, KLVString(text)))) {
    found->activate();
    found->setFocus();
  }
  return 1;
}

int ExecuteJumpListAction(KLVString name) {
  const std::string wanted = StripQuotes(name.std());
  if (wanted.empty()) return RC_NOTHING_TO_DO;
  std::unique_ptr<AFolder> folder = ReadBuiltInFolder(jumpListFolderNum);
  if (!folder) {
    KLVMsg::userMsg("Illegal record type found for Jump List Folder. Database may be corrupted.",
                    IMessageBox::okButton | IMessageBox::warningIcon | IMessageBox::moveable, nullptr);
    return RC_OK;
  }
  AFolderSubItem* icon = folder->findFolderSubItemGivenName(KLVString(wanted));
  if (!icon) return RC_NOT_FOUND;
  // The windows belong to the main thread (the start-up thread comes here for /START=).
  bool reused = false;
  // The lambda works on this function's locals by reference, and reused is read right after, so
  // the call has to finish before it returns.
  IApplication::runOnMainThread([&] {
    if (auto* open = dynamic_cast<IFrameWindow*>(GetWindowIfOpen(&icon->functionOptions, ""))) {
      open->activate();
      open->setFocus();
      reused = true;
    }
  });
  if (!reused) PostToMainWindow(icon->functionOptions);
  return RC_OK;
}

// Unlike the jump list, an unreadable folder is passed over without a message.
int ExecuteStartupFolderActions() {
  std::unique_ptr<AFolder> folder = ReadBuiltInFolder(startupFolderNum);
  if (!folder) return RC_OK;
  ForEachIcon(folder.get(), [](AFolderSubItem* sub) {
    PostToMainWindow(sub->functionOptions);
    return true;
  });
  return RC_OK;
}
