// Builds the shipped database with the program's own builders: klvbundle WORK OUT
// makes a new item database in the folder WORK (emptied first) with the
// required records and the built-in modules, and writes it to OUT as bundled.db, bundled.dbv, bundled.dbi and the
// other index files, which a first run copies into a new data directory.
// klvbundle WORK OUT /REQUIRED_ONLY makes the required records alone and
// writes them as required.db, required.dbv and required.dbi, the start of
// every database the export to another database makes.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include "iapp.h"
#include "ireslib.h"
#include "item.h"
#include "klvdatafiles.h"
#include "klvmainprogram.h"
#include "klvprog.h"
#include "klvproginit.h"
#include "klvvdb.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  const bool requiredOnly = argc == 4 && std::string(argv[3]) == "/REQUIRED_ONLY";
  if (argc != 3 && !requiredOnly) {
    std::cerr << "usage: klvbundle WORK OUT [/REQUIRED_ONLY]\n";
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const fs::path work = fs::absolute(argv[1]), out = fs::absolute(argv[2]);
  fs::remove_all(work);
  fs::create_directories(work);
  fs::create_directories(out);
  fs::current_path(work);

  // The required records, then the modules through the import/export library.
  StartProgramWithoutWindows(argc, argv);
  // The switch reaches the program as its own command line would.
  static char* requiredArgs[] = {argv[0], argv[3], nullptr};
  if (requiredOnly) {
    MainProgram->argc = 2;
    MainProgram->argv = requiredArgs;
  }
  CreateRequiredRecords(MainProgram);
  const unsigned long records = ItemDb->numRecs();
  OpenItemIndexes(ItemDb);
  CloseDataFiles(MainProgram);
  delete MainProgram;
  MainProgram = nullptr;
  KLVProgInit(nullptr, 0);   // the libraries keep no pointer to the deleted program

  const fs::copy_options replace = fs::copy_options::overwrite_existing;
  const std::string name = requiredOnly ? "required" : "bundled";
  fs::copy_file("item.db", out / (name + ".db"), replace);
  fs::copy_file("item.dbv", out / (name + ".dbv"), replace);
  fs::copy_file("item.dbi", out / (name + ".dbi"), replace);
  for (const fs::directory_entry& e : requiredOnly ? fs::directory_iterator() : fs::directory_iterator(work))
    if (e.path().extension() == ".dbi" && e.path().filename() != "item.dbi")
      fs::copy_file(e.path(), out / e.path().filename(), replace);
  std::cout << "klvbundle: " << records << " records" << "\n";
  return 0;
}
