// Item select lists over many items, run by hand: klvselectbench [items]
// (default 100000). A contents list of the type shows its first block of rows,
// and a folder tree of the type with every item filed lists its folders and
// an "Uncategorized" group that must look each item up among the rows; each
// against its goal (0.5 s, 5 s) as a ratio.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include "datadir_fixture.h"
#include "folder.h"
#include "iapp.h"
#include "iframe.h"
#include "select.h"
#include "testing.h"

namespace {

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

constexpr int kIconsPerFolder = 250;

std::unique_ptr<KLVItemSelectList> MakeList(IFrameWindow* frame, unsigned int kind, unsigned long type) {
  auto list = std::make_unique<KLVItemSelectList>(KLVRecDef::getItemDef(FOLDER_ITEM_TYPE, 0), 20, frame,
                                                  IRectangle(IPoint(5, 5), ISize(400, 300)), 0, type, kind, nullptr, 0);
  list->standalone = 1;
  return list;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  IApplication::initialize(argc, argv);
  ITesting::setMessageResponder(ITesting::answerDefault);
  const int n = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
  itemstest::DataDir dir;
  KLVRecDef::setItemDefList(FOLDER_ITEM_TYPE,
                            ConstructFolderItemDef(dir.module, FOLDER_ITEM_TYPE, dir.db, "folder.ico", "item.db"));
  KLVItemDef* folders = dir.def(FOLDER_ITEM_TYPE);
  for (unsigned long f = mainFolderNum; f <= jumpListFolderNum; ++f) {
    KLVItem* folder = folders->getItem(newItem, nullptr, nullptr, 0, 0);
    folder->recNum = f;
    folder->save();
    delete folder;
  }
  const unsigned long type = itemstest::DefineBookType(dir);
  std::fprintf(stderr, "saving and filing %d items\n", n);
  KLVItemDef* books = dir.def(type);
  // Shelves of 250 items, 250 shelves to a group, the groups in the main
  // folder (a folder holds at most 255 icons).
  AFolder* shelf = nullptr;
  unsigned long group = 0;
  int shelvesInGroup = kIconsPerFolder;
  auto fileShelf = [&](AFolder* full) {
    full->save();
    if (shelvesInGroup == kIconsPerFolder) {
      group = CreateEmptyFolder();
      AddChildFolderIcon(KLVString(("Group " + std::to_string(group)).c_str()), group, mainFolderNum);
      shelvesInGroup = 0;
    }
    AddChildFolderIcon(KLVString(("Shelf " + std::to_string(full->recNum)).c_str()), full->recNum, group);
    ++shelvesInGroup;
    delete full;
  };
  for (int i = 0; i < n; ++i) {
    KLVItem* book = books->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString title(("Title " + std::to_string(i)).c_str());
    book->setField(2, title);
    book->save();
    if (!shelf || shelf->icons.numItems >= kIconsPerFolder) {
      if (shelf) fileShelf(shelf);
      shelf = static_cast<AFolder*>(folders->getItem(newItem, nullptr, nullptr, 0, 0));
      shelf->save();
    }
    AFolderSubItem* icon = shelf->addFolderIcon(newItem, title, "", 0, 0);
    icon->setFunctionOptions(1, static_cast<int>(type), 0, static_cast<int>(book->recNum), 0, 0, 0, 0);
    delete book;
  }
  fileShelf(shelf);

  IFrameWindow frame(7, nullptr, nullptr, IRectangle(IPoint(50, 50), ISize(420, 340)), IFrameWindow::defaultStyle(),
                     "Bench");
  frame.show();
  auto contents = MakeList(&frame, 0, type);
  auto t0 = Clock::now();
  contents->loadItems(LOAD_FIRST, 0, 1);
  IApplication::processMsgs();
  const double firstBlock = Seconds(t0);
  const unsigned long shown = contents->objectCount();
  contents.reset();

  auto tree = MakeList(&frame, SELECT_KIND_CONTENTS, type);
  t0 = Clock::now();
  tree->loadItems(LOAD_FIRST, 0, 1);
  IApplication::processMsgs();
  const double wholeTree = Seconds(t0);
  const unsigned long groups = tree->objectCount();
  const unsigned long loose = tree->childCount(tree->objectAt(groups - 1));
  tree.reset();
  folders->deleteAnySubRecDefs();

  std::printf("item select lists over %d items\n", n);
  std::printf("  %-44s %8.3f s  %6.2f of the 0.5 s goal (%lu rows)\n", "contents list, first rows", firstBlock,
              firstBlock / 0.5, shown);
  std::printf("  %-44s %8.3f s  %6.2f of the 5 s goal (%lu top rows, %lu uncategorized)\n",
              "folder tree with Uncategorized", wholeTree, wholeTree / 5.0, groups, loose);
  return 0;
}
