// Delimited import and export of n contacts (last name, first name, zip code,
// note, one phone): the import against n plain saves of the same items, and
// the export of the imported items. Goals: import within 1.5 times the saves,
// export of 10,000 lines under 3 s. Also the command ADDMODULE.KLV on a fresh
// database: under 3 s; and the Hour view's title list over 10,000 titles,
// filled from its quick list: under 0.5 s. Books of a user's item type read
// from a spreadsheet's file through the shipped RXASCIN.CMD, as Ascii Import
// runs it: 20,000 under 2 s, a record at 20,000 costing at most 1.25 times one
// at 2,000; beside it, when installed, KDE's Tellico loading the same books
// from its own file through its D-Bus interface, its time over ours. The same
// two sizes for GoldMine's and ACT!'s export files through the shipped
// RXGMIN.CMD and RXACTIN.CMD, and for books transferred from one data
// directory to another: as the books, 20,000 under 2 s.
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include "benchbooks.h"
#include "benchcontactfiles.h"
#include "benchfolders.h"
#include "benchroads.h"
#include "benchtellico.h"
#include "benchtellicobooks.h"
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
#include "klvtransfer.h"

namespace {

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

// The user's item type "Book" added to the data directory: its number.
unsigned long DefineBook(itemstest::DataDir& dir) {
  RexxGlobals globals{nullptr, nullptr};
  RexxGlobals* g = &globals;
  globals.module = dir.module;
  globals.program = &dir.program;
  SetNewDef(g, "Book", I(0), "", I(0), I(0));
  for (const char* name : {"Title", "Author", "Publisher", "Year", "ISBN", "Subject", "Notes"})
    AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), name);
  const unsigned long book = SaveRec(g, "");
  if (!book) std::abort();
  return book;
}

// A data directory with the type "Book".
struct BooksDir {
  itemstest::DataDir dir;
  RexxGlobals globals{nullptr, nullptr};
  unsigned long book = DefineBook(dir);

  BooksDir() {
    globals.module = dir.module;
    globals.program = &dir.program;
  }
};

// The import of n books through the shipped command file with a status window
// beside, as the Ascii Import dialog runs it.
void ImportBooks(int n, RoadRun& run) {
  BooksDir d;
  WriteBooksCsv("books.csv", n);
  const unsigned long before = NumRecs(&d.globals, "");
  KLVString header, delimiter(","), type(IString(d.book));
  KLVString* args[] = {&header, &delimiter, &type};
  const KLVString command = ShippedCommandFolder() + "/RXASCIN.CMD";
  KLVStatusWindow status(nullptr, "Please wait while importing Ascii data....");
  run.timed([&] {
    if (RunKLVCommandFile(d.dir.module, &status, nullptr, command, "books.csv", 3, args, nullptr) != RC_OK)
      std::abort();
  });
  if (NumRecs(&d.globals, "") != before + static_cast<unsigned long>(n)) std::abort();
  // The first book (its note over two lines) and the last, every value as written.
  for (int i : {0, n - 1}) {
    KLVItem* rec = d.dir.general->getItem(before + static_cast<unsigned long>(i) + 1, nullptr, 0, 0);
    const BenchBook b = MakeBenchBook(i);
    const std::string* values[] = {&b.title, &b.author, &b.publisher, &b.year, &b.isbn, &b.subject, &b.note};
    for (int f = 1; f <= 7; ++f)
      if (!rec || rec->getField(f, 0, 0).std() != *values[f - 1]) std::abort();
    delete rec;
  }
}

// The import of n contacts through the shipped command file of GoldMine's
// export or ACT!'s: each an Individual beside the actions it names.
void ImportGoldMine(int n, RoadRun& run) {
  ModulesDir d;
  WriteGoldMineContacts("gm.txt", n);
  RexxGlobals* g = d.folders.g;
  const unsigned long before = NumRecs(g, "");
  const KLVString command = ShippedCommandFolder() + "/RXGMIN.CMD";
  run.timed([&] {
    if (RunKLVCommandFile(d.folders.dir.module, nullptr, nullptr, command, "gm.txt", 0, nullptr, nullptr) != RC_OK)
      std::abort();
  });
  // The contacts and their two actions each.
  if (NumRecs(g, "") < before + 3 * static_cast<unsigned long>(n)) std::abort();
}

void ImportAct(int n, RoadRun& run) {
  ModulesDir d;
  WriteActContacts("act.txt", "notes.txt", n);
  RexxGlobals* g = d.folders.g;
  const unsigned long before = NumRecs(g, "");
  const KLVString command = ShippedCommandFolder() + "/RXACTIN.CMD";
  KLVString notes("notes.txt");
  KLVString* args[] = {&notes};
  run.timed([&] {
    if (RunKLVCommandFile(d.folders.dir.module, nullptr, nullptr, command, "act.txt", 1, args, nullptr) != RC_OK)
      std::abort();
  });
  // The contacts and the call each one's history holds.
  if (NumRecs(g, "") < before + 2 * static_cast<unsigned long>(n)) std::abort();
}

// n books exported from one data directory to a file beside it and imported
// into another that has the same Book.
void TransferBooks(int n, RoadRun& run) {
  // The file and those the database keeps beside it (journal, index) in a folder of their own.
  std::string folder = (std::filesystem::temp_directory_path() / "klvtransfer-XXXXXX").string();
  if (!mkdtemp(folder.data())) std::abort();
  const std::string file = folder + "/books";
  {
    itemstest::DataDir from;
    // The export starts its file from the required database: here the
    // directory's own first records.
    while (from.db->numRecs() < 56) {
      KLVItem* rec = from.def(RESERVED_ITEM_TYPE)->getItem(newItem, nullptr, nullptr, 0, 0);
      if (rec->save() != RC_OK) std::abort();
      delete rec;
    }
    std::filesystem::create_directory("system");
    for (const char* ext : {"db", "dbv", "dbi"})
      std::filesystem::copy_file(std::string("item.") + ext, std::string("system/required.") + ext,
                                 std::filesystem::copy_options::overwrite_existing);
    const unsigned long book = DefineBook(from);
    KLVItemDef* def = from.def(book);
    for (int i = 0; i < n; ++i) {
      KLVItem* rec = def->getItem(newItem, nullptr, nullptr, 0, 0);
      KLVString title(("The Book of " + std::to_string(i)).c_str()), author(("Writer " + std::to_string(i % 701)).c_str());
      rec->setField(1, title);
      rec->setField(2, author);
      if (rec->save() != RC_OK) std::abort();
      delete rec;
    }
    run.timed([&] {
      if (ExportToDbFile(from.module, (file + ".db").c_str(), static_cast<int>(book), 1, 0, 1) != RC_OK)
        std::abort();
    });
  }
  {
    itemstest::DataDir to;
    DefineBook(to);
    const unsigned long before = to.db->numRecs();
    run.timed([&] {
      if (ImportFromDbFile(to.module, (file + ".db").c_str(), 0, 0, 1, 0, 1) != RC_OK) std::abort();
    });
    if (to.db->numRecs() != before + static_cast<unsigned long>(n)) std::abort();
  }
  std::filesystem::remove_all(folder);
}

// The books import beside Tellico loading the same books from its own file,
// the two sides taking turns three times at each size: the medians.
void PrintBooksBesideTellico() {
  std::printf("books beside Tellico's load   ours wall    cpu   Tellico wall    cpu   Tellico/ours wall, cpu\n");
  const std::string missing = TellicoMissing();
  if (!missing.empty()) {
    std::printf("  %s\n", missing.c_str());
    return;
  }
  try {
    TellicoPeer peer;
    const std::string file = peer.folder() + "/books.xml";
    for (int n : {2000, 20000}) {
      WriteTellicoBooks(file.c_str(), n);
      Figure ours[3], theirs[3];
      for (int k = 0; k < 3; ++k) {
        RoadRun run(false);
        ImportBooks(n, run);
        ours[k] = run.time;
        theirs[k] = peer.load(file, n);
      }
      const Figure us = MedianFigure(ours), them = MedianFigure(theirs);
      std::printf("  %-5d books%26.2f%7.2f%15.2f%7.2f   %.2f, %.2f\n", n, us.wall, us.cpu, them.wall, them.cpu,
                  them.wall / us.wall, them.cpu / us.cpu);
    }
  } catch (const std::runtime_error& e) {
    std::printf("  tellico: %s\n", e.what());
  }
}

void PrintBooks() {
  PrintRoad("books through RXASCIN.CMD", "book", ImportBooks, 2.0);
  PrintBooksBesideTellico();
}

void PrintTransfer() { PrintRoad("books between directories", "book", TransferBooks, 2.0); }

void PrintRoads() {
  PrintBooks();
  PrintRoad("GoldMine through RXGMIN.CMD", "contact", ImportGoldMine);
  PrintRoad("ACT! through RXACTIN.CMD", "contact", ImportAct);
  PrintTransfer();
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  IApplication::initialize(argc, argv);
  if (argc > 1 && std::string(argv[1]) == "--books") {
    PrintBooks();
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--transfer") {
    PrintTransfer();
    return 0;
  }
  if (argc > 1 && std::string(argv[1]) == "--imports") {
    PrintRoads();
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
  PrintRoads();
  return 0;
}
