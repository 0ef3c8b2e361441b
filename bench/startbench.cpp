// Start-up of the whole program: a first run that builds the data directory
// (in code, and from the shipped database), and a start on an existing data
// directory of n items, each to the moment the main folder is shown.
#include <stdlib.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include "ireslib.h"
#include "item.h"
#include "klvint.h"
#include "program_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::vector<std::string> kQuiet{"/NOMULTIUSER", "/REQUIRED_ONLY", "/NOLOGO"};

// Milliseconds from the program's start to the main folder shown.
double TimedRun(maintest::DataDirectory& dir, const std::function<void(AMainWindow&)>& more = {}) {
  Clock::time_point shown;
  Clock::time_point start = Clock::now();
  dir.run(kQuiet, [&](AMainWindow& w) {
    shown = Clock::now();
    if (more) more(w);
  });
  return std::chrono::duration<double, std::milli>(shown - start).count();
}

void AddItems(int n) {
  auto* defRec = static_cast<AItemDefItem*>(MasterItemDef->getItem(newItem, nullptr, nullptr, 0, 0));
  defRec->name = "Book";
  defRec->setFieldDef(newItem, FIELD_TYPE_INT, 0, 0, 0, "Type");
  defRec->setFieldDef(newItem, FIELD_TYPE_STRING, 0, 0, 0, "Title");
  defRec->setFieldDef(newItem, FIELD_TYPE_INT, 0, 0, 0, "Pages");
  defRec->save();
  auto* books = static_cast<KLVItemDef*>(KLVRecDef::getItemDef(defRec->recNum, 0));
  delete defRec;
  for (int i = 0; i < n; ++i) {
    KLVItem* book = books->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString title(("Book " + std::to_string(i)).c_str());
    KLVInt pages(100 + i % 900, 32, 1, 0);
    book->setField(2, title);
    book->setField(3, pages);
    book->save();
    delete book;
  }
}

}  // namespace

void RunStartUpBench(int n) {
  setenv("TMPDIR", "/dev/shm", 0);
  IResourceLibrary::setUserResourceLibrary("KLVOOR01");
  ITesting::setMessageResponder(ITesting::answerDefault);
  maintest::DataDirectory fresh;
  const double firstRun = TimedRun(fresh);
  maintest::DataDirectory shipped;
  std::filesystem::copy(maintest::ProgramFolder() + "system", "system");
  const double firstShipped = TimedRun(shipped);
  const double emptyStart = TimedRun(fresh);

  maintest::DataDirectory full;
  TimedRun(full, [n](AMainWindow&) { AddItems(n); });
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    double t = TimedRun(full);
    if (i == 0 || t < best) best = t;
  }
  std::printf("start-up: first run building the data directory %.0f ms, from the shipped database %.0f ms\n",
              firstRun, firstShipped);
  std::printf("start-up: existing directory of 56 records %.0f ms, of %d items %.0f ms (ratio %.2f)\n", emptyStart, n,
              best, best / emptyStart);
}
