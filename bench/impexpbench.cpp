// Delimited import and export of n contacts (last name, first name, zip code,
// note, one phone): the import against n plain saves of the same items, and
// the export of the imported items. Goals: import within 1.5 times the saves,
// export of 10,000 lines under 3 s. Also the command ADDMODULE.KLV on a fresh
// database: under 3 s; and the Hour view's title list over 10,000 titles,
// filled from its quick list: under 0.5 s. Books of a user's item type read
// from a spreadsheet's file through the shipped RXASCIN.CMD, as Ascii Import
// runs it: 20,000 under 2 s, a record at 20,000 costing at most 1.25 times one
// at 2,000.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include "benchfolders.h"
#include "benchsyscalls.h"
#include "datadir_fixture.h"
#include "iapp.h"
#include "impexp.h"
#include "folder.h"
#include "item.h"
#include "klvasciifile.h"
#include "klvbuildkit.h"
#include "klvbuiltinjobs.h"
#include "klvdeffuncs.h"
#include "klvitemcombo.h"
#include "klvitemsearch.h"
#include "klvmodules.h"
#include "klvrecfuncs.h"
#include "klvrexxglobals.h"
#include "klvstatuswindow.h"

namespace {

// Wall-clock and CPU seconds of one step: on a loaded machine the CPU time is
// the steadier figure.
struct Timer {
  std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
  std::clock_t cpu = std::clock();
  void stop(double& wallSeconds, double& cpuSeconds) const {
    wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
    cpuSeconds = double(std::clock() - cpu) / CLOCKS_PER_SEC;
  }
};
struct Figure {
  double wall = 0, cpu = 0;
};

KLVInt I(long v) { return KLVInt(v, 32, 1, 0); }

struct Contact {
  std::string last, first, zip, note, phone;
};

Contact MakeContact(int i) {
  static const char* names[] = {"Ames", "Bell", "Chen", "Diaz", "Eng", "Ford", "Hill", "Ito"};
  return {std::string(names[i % 8]) + std::to_string(i), "First" + std::to_string(i % 97),
          std::to_string(10000 + i % 89999), i % 10 == 0 ? "note, with a comma" : "plain note",
          "555-" + std::to_string(1000 + i % 9000)};
}

// A data directory with the contact type "Person" (its Phone array holds
// "Phone" sub-records); the run state lives as long as it.
struct ContactsDir {
  itemstest::DataDir dir;
  RexxGlobals globals{nullptr, nullptr};
  RexxGlobals* g = &globals;
  unsigned long person = 0;

  ContactsDir() {
    globals.module = dir.module;
    globals.program = &dir.program;
    SetNewDef(g, "Phone", I(0), "", I(0), I(0));
    AddFieldDef(g, I(FIELD_TYPE_INT), I(0), I(0), I(0), "Kind");
    AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Number");
    unsigned long phone = SaveRec(g, "");
    SetNewDef(g, "Person", I(0), "", I(0), I(0));
    for (const char* name : {"Last Name", "First Name", "Zip Code", "Note"})
      AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), name);
    AddFieldDef(g, I(FIELD_TYPE_ARRAY), I(0), I(static_cast<long>(phone)), I(0), "Phone");
    person = SaveRec(g, "");
    if (!phone || !person) std::abort();
  }
};

Figure PlainSaves(int n) {
  ContactsDir c;
  KLVItemDef* def = c.dir.def(c.person);
  Figure f;
  Timer t;
  for (int i = 0; i < n; ++i) {
    Contact k = MakeContact(i);
    KLVItem* rec = def->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString texts[] = {k.last.c_str(), k.first.c_str(), k.zip.c_str(), k.note.c_str()};
    for (unsigned long f = 1; f <= 4; ++f) rec->setField(f, texts[f - 1]);
    auto* phones = static_cast<KLVRecArray*>(rec->fieldData(5));
    KLVRec* phone = phones->getItem(newItem, nullptr);
    KLVString number = k.phone.c_str();
    phone->setField(2, number);
    phone->save();
    if (rec->save() != RC_OK) std::abort();
    delete rec;
  }
  t.stop(f.wall, f.cpu);
  return f;
}

void ImportAndExport(int n, Figure& importTime, Figure& exportTime) {
  ContactsDir c;
  {
    std::ofstream out("in.txt", std::ios::binary);
    out << "Last Name,First Name,Zip Code,Note,Phone.Phone1.Number\r\n";
    for (int i = 0; i < n; ++i) {
      Contact k = MakeContact(i);
      std::string note = k.note.find(',') == std::string::npos ? k.note : "\"" + k.note + "\"";
      out << k.last << ',' << k.first << ',' << k.zip << ',' << note << ',' << k.phone << "\r\n";
    }
  }
  RexxGlobals* g = c.g;
  const unsigned long before = NumRecs(g, "");
  Timer t;
  if (ImportAsciiFile(g, nullptr, "in.txt", "", "", c.person) != RC_OK) std::abort();
  t.stop(importTime.wall, importTime.cpu);
  if (NumRecs(g, "") != before + static_cast<unsigned long>(n)) std::abort();

  std::ofstream("header.txt", std::ios::binary) << "Last Name,First Name,Zip Code,Note,Phone.Phone1.Number\r\n";
  KLVItemSearch search(0, c.person, "", nullptr, 0);
  RexxGlobals run(nullptr, &search);
  Timer e;
  if (ExportAsciiFile(&run, nullptr, "out.txt", "header.txt", "", 0, 1) != RC_OK) std::abort();
  e.stop(exportTime.wall, exportTime.cpu);
  if (itemstest::ReadFile("out.txt") != itemstest::ReadFile("in.txt")) std::abort();
}

// The module addition, run as its command, on a database with the built-in
// folders.
Figure Modules() {
  FoldersDir d;
  const unsigned long before = NumRecs(d.g, "");
  Figure f;
  Timer t;
  KLVString zero("0");
  KLVString* args[] = {&zero, &zero};
  ProcessKLVRexxFile(d.dir.module, nullptr, nullptr, "ADDMODULE.KLV", "", 0, args, nullptr);
  t.stop(f.wall, f.cpu);
  if (NumRecs(d.g, "") <= before) std::abort();
  return f;
}

// The Hour view's "Title" list over n titles, as the view fills it.
Figure HourTitles(int n) {
  FoldersDir d;
  RexxGlobals* g = d.g;
  SetAutoLinkAndScaling("OFF");
  const auto person = static_cast<int32_t>(NumRecs(g, "")) + 1;
  BuildModule(g, PersonTable());
  const auto titles = static_cast<unsigned long>(NumRecs(g, "")) + 1;
  BuildHourTrackerModule(g, person);
  SetAutoLinkAndScaling("ON");
  OpenNewItemIndexes(nullptr);
  KLVItemDef* def = d.dir.def(titles);
  for (int i = 0; i < n; ++i) {
    KLVItem* rec = def->getItem(newItem, nullptr, nullptr, 0, 0);
    KLVString title(("Title " + std::to_string(i)).c_str());
    rec->setField(1, title);
    if (rec->save() != RC_OK) std::abort();
    delete rec;
  }
  IFrameWindow frame(5000, nullptr, nullptr, IRectangle(IPoint(0, 0), ISize(400, 200)), IFrameWindow::defaultStyle(),
                     "Titles");
  Figure f;
  Timer t;
  auto* combo = new KLVItemComboBox(d.dir.module, 41, 0, titles, &frame, &frame,
                                    IRectangle(IPoint(20, 20), ISize(250, 24)), IComboBox::defaultStyle(), 0,
                                    KLVLIST_KIND_COMBO_HANDLE, 0, 0, 0);
  combo->loadInBackground = 1;
  combo->loadItemList(0, 0);
  t.stop(f.wall, f.cpu);
  if (combo->loader.isStarted() || combo->count() != static_cast<unsigned long>(n)) std::abort();
  delete combo;
  return f;
}

// A data directory with the user's item type "Book".
struct BooksDir {
  itemstest::DataDir dir;
  RexxGlobals globals{nullptr, nullptr};
  unsigned long book = 0;

  BooksDir() {
    RexxGlobals* g = &globals;
    globals.module = dir.module;
    globals.program = &dir.program;
    SetNewDef(g, "Book", I(0), "", I(0), I(0));
    for (const char* name : {"Title", "Author", "Publisher", "Year", "ISBN", "Notes"})
      AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), name);
    book = SaveRec(g, "");
    if (!book) std::abort();
  }
};

// n books as a spreadsheet writes them: a byte order mark, a header line, CR LF,
// quotes around values with a comma, a note over two lines now and then.
void WriteBooks(const char* name, int n) {
  std::ofstream out(name, std::ios::binary);
  out << "\xEF\xBB\xBFTitle,Author,Publisher,Year,ISBN,Notes\r\n";
  for (int i = 0; i < n; ++i) {
    out << "The Book of " << i << ",\"Writer, " << i % 701 << "\",House " << i % 37 << ',' << 1900 + i % 120
        << ",978-" << 1000000000 + i << ',' << (i % 50 == 0 ? "\"first line\r\nsecond line\"" : "read") << "\r\n";
  }
}

struct BookFigures {
  Figure small, large;   // 2,000 and 20,000 books
  SyscallCounts calls;   // of the 2,000 books
};

// The import of n books through the shipped command file with a status window
// beside, as the Ascii Import dialog runs it.
Figure ImportBooks(int n, SyscallCounts* calls) {
  BooksDir d;
  WriteBooks("books.csv", n);
  const unsigned long before = NumRecs(&d.globals, "");
  KLVString header, delimiter(","), type(IString(d.book));
  KLVString* args[] = {&header, &delimiter, &type};
  const KLVString command = ShippedCommandFolder() + "/RXASCIN.CMD";
  KLVStatusWindow status(nullptr, "Please wait while importing Ascii data....");
  Figure f;
  auto run = [&] {
    Timer t;
    if (RunKLVCommandFile(d.dir.module, &status, nullptr, command, "books.csv", 3, args, nullptr) != RC_OK)
      std::abort();
    t.stop(f.wall, f.cpu);
  };
  if (calls) *calls = CountSyscalls(run);
  else run();
  if (NumRecs(&d.globals, "") != before + static_cast<unsigned long>(n)) std::abort();
  return f;
}

long Calls(const SyscallCounts& counts, std::initializer_list<const char*> names) {
  long n = 0;
  for (const char* name : names)
    if (auto at = counts.find(name); at != counts.end()) n += at->second;
  return n;
}

void PrintBooks() {
  BookFigures b;
  b.small = ImportBooks(2000, nullptr);
  b.large = ImportBooks(20000, nullptr);
  ImportBooks(2000, &b.calls);
  const double perSmall = b.small.wall / 2.0, perLarge = b.large.wall / 20.0;
  std::printf("books through RXASCIN.CMD   wall s    cpu s   s per 1,000 books\n");
  std::printf("  2000 books           %8.2f %8.2f   %.3f\n", b.small.wall, b.small.cpu, perSmall);
  std::printf("  20000 books          %8.2f %8.2f   %.3f   20000/2 s %.2f wall, %.2f cpu (goal below 1.00)\n",
              b.large.wall, b.large.cpu, perLarge, b.large.wall / 2.0, b.large.cpu / 2.0);
  std::printf("  a book at 20000 / at 2000     %.2f wall, %.2f cpu (goal at most 1.25)\n", perLarge / perSmall,
              (b.large.cpu / 20.0) / (b.small.cpu / 2.0));
  if (b.calls.empty()) {
    std::printf("  system calls: strace could not attach\n");
    return;
  }
  std::printf("  system calls per book (2000): %s; flushes %.2f, writes %.2f\n", SyscallsPer(b.calls, 2000).c_str(),
              Calls(b.calls, {"fsync", "fdatasync", "msync", "sync_file_range"}) / 2000.0,
              Calls(b.calls, {"write", "pwrite64", "writev", "pwritev", "pwritev2"}) / 2000.0);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  IApplication::initialize(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--books") {
    PrintBooks();
    return 0;
  }
  int n = argc > 1 ? std::atoi(argv[1]) : 10000;
  Figure saves = PlainSaves(n);
  Figure importTime, exportTime;
  ImportAndExport(n, importTime, exportTime);
  std::printf("%d contacts                 wall s    cpu s\n", n);
  std::printf("  plain saves          %8.2f %8.2f\n", saves.wall, saves.cpu);
  std::printf("  delimited import     %8.2f %8.2f   import/saves %.2f wall, %.2f cpu (goal at most 1.50)\n",
              importTime.wall, importTime.cpu, importTime.wall / saves.wall, importTime.cpu / saves.cpu);
  std::printf("  delimited export     %8.2f %8.2f   export/3 s   %.2f wall, %.2f cpu (goal below 1.00)\n",
              exportTime.wall, exportTime.cpu, exportTime.wall / 3.0, exportTime.cpu / 3.0);
  Figure modules = Modules();
  std::printf("  ADDMODULE.KLV        %8.2f %8.2f   modules/3 s  %.2f wall, %.2f cpu (goal below 1.00)\n",
              modules.wall, modules.cpu, modules.wall / 3.0, modules.cpu / 3.0);
  Figure titles = HourTitles(10000);
  std::printf("  10000 hour titles    %8.2f %8.2f   list/0.5 s   %.2f wall, %.2f cpu (goal below 1.00)\n",
              titles.wall, titles.cpu, titles.wall / 0.5, titles.cpu / 0.5);
  PrintBooks();
  return 0;
}
