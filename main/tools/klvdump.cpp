// klvdump DIR [FROM [TO]]: the records FROM to TO (default: all) of the item
// database in the data directory DIR, one line per stored field, for review
// and comparison.
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include "iapp.h"
#include "ireslib.h"
#include "item.h"
#include "klvdatafiles.h"
#include "klvmainprogram.h"
#include "klvprog.h"
#include "klvproginit.h"
#include "klvrecdump.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::cerr << "usage: klvdump DIR [FROM [TO]]\n";
    return 2;
  }
  // Opening a directory without a database would make one.
  if (!fs::exists(fs::path(argv[1]) / "item.db")) {
    std::cerr << "klvdump: " << argv[1] << " holds no item.db\n";
    return 1;
  }
  const unsigned long from = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 1;
  const unsigned long to = argc > 3 ? std::strtoul(argv[3], nullptr, 10) : 0;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  fs::current_path(argv[1]);
  StartProgramWithoutWindows(argc, argv);
  const int rc = DumpRecords(from, to, std::cout);
  CloseDataFiles(MainProgram);
  delete MainProgram;
  MainProgram = nullptr;
  KLVProgInit(nullptr, 0);
  return rc == 0 ? 0 : 1;
}
