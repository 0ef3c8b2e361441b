// Import/Export Data meeting what is already there, on the running program as
// a user fills in its dialogs: a second Fernwick import of the same data, a
// spreadsheet's file with a byte order mark, a tab as delimiter, columns that
// name no field, an export into a file that holds the field names, the Field
// Name list and the Help button.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>
#include "../../convfw/tests/fwfiles_fixture.h"
#include "iapp.h"
#include "iclipbrd.h"
#include "ihelp.h"
#include "impexp_journey.h"
#include "itemdump.h"
#include "klvprogram.h"
#include "klvstatuswindow.h"

using namespace maintest;
namespace fs = std::filesystem;

namespace {

// How many items of the type the database holds.
unsigned long CountOf(const char* typeName) {
  KLVItemDef* def = Def(KLVItemDef::getDefType(typeName));
  if (!def) return 0;
  unsigned long n = 0;
  for (KLVItem* rec = def->getItem(firstItem, nullptr, nullptr, 1, 0); rec;
       rec = static_cast<KLVItem*>(rec->getItem(nextItem, 0)))
    ++n;
  return n;
}

const char* const kFernwickTypes[] = {"Individual", "Business", "Code Type", "Action Type",
                                      "File Type",  "Action",   "File",      "Person"};

std::vector<unsigned long> FernwickCounts() {
  std::vector<unsigned long> out;
  for (const char* name : kFernwickTypes) out.push_back(CountOf(name));
  return out;
}

// Import Fernwick V1.x Data with the path typed in; the messages shown.
std::string ImportFernwick(AMainWindow& w, const std::string& path, const std::string& picture) {
  ITesting::clearShownMessages();
  EXPECT_TRUE(RunChoice(w, "Import Fernwick V1.x Data", [&](IFrameWindow& d) {
    Enter(d, 18305, path);
    EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + picture).c_str()));
    ITesting::sendCommand(d, 1);
    if (d.result() == 0) ITesting::sendCommand(d, 2);
  }));
  return Messages(ITesting::shownMessages());
}

// The text of field name of the item (a sub-record column names its sub-record's field).
std::string FieldText(KLVItem* rec, const std::string& name) {
  unsigned int field = 0, sub = 0;
  unsigned long position = 0;
  KLVString text(name);
  if (rec->recDef->getFieldNumGivenName(text, field, sub, position, 0) != 0 || field == 0) return "<no field>";
  if (!sub) return rec->getField(static_cast<int>(field), 1, 0).std();
  auto* array = static_cast<KLVRecArray*>(rec->fieldData(field));
  const int at = position ? static_cast<int>(position) : 1;
  return array && at <= array->numItems ? array->item(at)->getField(static_cast<int>(sub), 1, 0).std() : "";
}

// The values of the columns of the Individuals made from record from on.
std::vector<std::vector<std::string>> Individuals(unsigned long from, const std::vector<std::string>& columns) {
  std::vector<std::vector<std::string>> out;
  KLVItemDef* general = Def(GENERAL_ITEM_TYPE);
  const unsigned long type = KLVItemDef::getDefType("Individual");
  for (unsigned long n = from; n <= general->numRecs(); ++n) {
    std::unique_ptr<KLVItem> rec(general->getItem(n, nullptr, 0, 0));
    if (!rec || rec->recType() != type) continue;
    std::vector<std::string> row;
    for (const std::string& c : columns) row.push_back(FieldText(rec.get(), c));
    out.push_back(row);
  }
  return out;
}

// Ascii Import of the file as Individuals; the delimiter field is left to fill.
std::vector<ITesting::ShownMessage> ImportAscii(AMainWindow& w, const std::string& file,
                                                const std::function<void(IFrameWindow&)>& delimiter,
                                                const char* picture = nullptr) {
  ITesting::clearShownMessages();
  EXPECT_TRUE(RunChoice(w, "Ascii Import", [&](IFrameWindow& d) {
    Enter(d, 10842, file);
    Choose(d, 10871, "Individual");
    if (delimiter) delimiter(d);
    if (picture) {
      EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + picture).c_str()));
    }
    ITesting::sendCommand(d, 1);
    if (d.result() == 0) ITesting::sendCommand(d, 2);
  }));
  return ITesting::shownMessages();
}

}  // namespace

// The same Fernwick directory imported twice into one new data directory: the
// second import recognises every contact (and code, action type and file type)
// the first brought, makes nothing again, leaves every record as it was and
// says how many contacts it skipped.
TEST(ImpExpRoads, ASecondFernwickImportOfTheSameDataSkipsWhatTheFirstBrought) {
  DataDirectory dir;
  fs::create_directories("fwdata");
  FwFixture::writeStandardSet("fwdata");
  const std::string path = (fs::current_path() / "fwdata").string();
  std::vector<unsigned long> empty, first, second;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    empty = FernwickCounts();
    const std::string shown = ImportFernwick(w, path, "impexproads-fernwick-first.png");
    EXPECT_EQ(shown, "Done importing from Fernwick.\n");
    first = FernwickCounts();
  });
  ASSERT_TRUE(r.started);
  // Five individuals, a business, five live codes, five action types, the
  // actions and the attached file, and the people of the actions.
  const std::vector<unsigned long> brought{5, 1, 5, 5, 0, 4, 1, 3};
  ASSERT_EQ(first.size(), empty.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i] - empty[i], brought[i]) << kFernwickTypes[i];
  const std::string stored = DumpItems();
  ASSERT_NE(stored.find("Smyth"), std::string::npos);

  r = RunWithModules(dir, [&](AMainWindow& w) {
    const std::string shown = ImportFernwick(w, path + "/", "impexproads-fernwick-second.png");
    EXPECT_EQ(shown,
              "Done importing from Fernwick.  6 contacts were already here from an earlier import and were "
              "skipped.\n");
    second = FernwickCounts();
    // The contacts window lists each contact once.
    std::vector<std::string> rows;
    ITesting::clearShownModals();
    ITesting::queueModalActions({[&](IFrameWindow& toc) {
      rows = ListRows(toc);
      EXPECT_TRUE(ITesting::writePicture(toc, (PictureDir() + "impexproads-fernwick-contacts.png").c_str()));
      toc.dismiss(2);
    }});
    ASSERT_TRUE(OpenIcon(*w.container, IconNamed(*w.container, "Fernwick")));
    EXPECT_TRUE(ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; },
                                    10000));
    for (const char* name : {"Smyth", "Acme Tools", "Joan"})
      EXPECT_EQ(std::count_if(rows.begin(), rows.end(),
                              [&](const std::string& row) { return row.find(name) != std::string::npos; }),
                name == std::string("Acme Tools") ? 2 : 1)
          << name;
  });
  ASSERT_TRUE(r.started);
  EXPECT_EQ(second, first);
  EXPECT_EQ(DumpItems(), stored) << "the first import's records are as they were";
}

// A spreadsheet's "CSV UTF-8" file: its byte order mark is no part of the
// first column's name; the column that names no field is told once by its
// name and the last message says columns were left out.
TEST(ImpExpRoads, AFileWithAByteOrderMarkImportsItsFirstColumnAndNamesTheColumnsLeftOut) {
  DataDirectory dir;
  WriteFile("sheet.csv",
            "\xEF\xBB\xBFId,Last Name,Shoe Size,Addresses.Address 1.City\r\n"
            "A1,Ames,9,Salem\r\n"
            "B2,Bell,10,Portland\r\n");
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    const unsigned long before = Def(GENERAL_ITEM_TYPE)->numRecs();
    const auto shown = ImportAscii(w, "sheet.csv", {}, "impexproads-ascii-bom.png");
    const std::string all = Messages(shown);
    EXPECT_EQ(all.find("can not be set"), std::string::npos) << all;
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(all,
              "The column 'Shoe Size' names no field of this item type.  Its values were not imported.\n"
              "Done importing ASCII file.  2 records added, 0 skipped, 0 refused.  Columns that name no field were "
              "left out.\n");
    EXPECT_EQ(Individuals(before + 1, {"Id", "Last Name", "Addresses.City"}),
              (std::vector<std::vector<std::string>>{{"A1", "Ames", "Salem"}, {"B2", "Bell", "Portland"}}));

    // Every column named: the last message is the plain one.
    WriteFile("plain.csv", "\xEF\xBB\xBFId,Last Name\r\nC3,Cruz\r\n");
    EXPECT_EQ(Messages(ImportAscii(w, "plain.csv", {})),
              "Done importing ASCII file.  1 record added, 0 skipped, 0 refused.\n");
  });
  ASSERT_TRUE(r.started);
}

// A tab as the delimiter, pasted into the field (which then shows "Tab") or
// typed as the word: the lines split at tabs only, commas staying inside the
// values.
TEST(ImpExpRoads, ATabPastedOrTypedAsAWordIsTheDelimiter) {
  DataDirectory dir;
  WriteFile("tabs.txt", "Id\tLast Name\tNote\r\nT1\tCruz, Cy\tone, two\r\n");
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    const std::vector<std::string> columns{"Id", "Last Name", "Note"};
    unsigned long before = Def(GENERAL_ITEM_TYPE)->numRecs();
    IClipboard::setText("\t");
    std::string shown = Messages(ImportAscii(w, "tabs.txt", [](IFrameWindow& d) {
      auto* field = dynamic_cast<IEntryField*>(d.windowWithId(10846));
      ASSERT_NE(field, nullptr);
      field->setFocus();
      ITesting::pressCharacter(*field, 'a', IKeyboardEvent::ctrlFlag);
      ITesting::pressCharacter(*field, 'v', IKeyboardEvent::ctrlFlag);
      // The tab would show as nothing: the field shows it in words.
      EXPECT_EQ(field->text().std(), "Tab");
    }));
    EXPECT_EQ(shown, "Done importing ASCII file.  1 record added, 0 skipped, 0 refused.\n");
    EXPECT_EQ(Individuals(before + 1, columns), (std::vector<std::vector<std::string>>{{"T1", "Cruz, Cy", "one, two"}}));

    before = Def(GENERAL_ITEM_TYPE)->numRecs();
    shown = Messages(ImportAscii(
        w, "tabs.txt", [](IFrameWindow& d) { Enter(d, 10846, "Tab"); }, "impexproads-ascii-tab.png"));
    EXPECT_EQ(shown, "Done importing ASCII file.  1 record added, 0 skipped, 0 refused.\n");
    EXPECT_EQ(Individuals(before + 1, columns), (std::vector<std::vector<std::string>>{{"T1", "Cruz, Cy", "one, two"}}));
  });
  ASSERT_TRUE(r.started);
}

// Ascii Export without a header file: into a file that holds no field names it
// refuses before the overwrite question, and the file stays; an overwrite of a
// file that begins with the field names keeps them. The Field Name list offers
// the columns by the names the import reads, and searches by them; Help opens
// the page on import and export.
TEST(ImpExpRoads, AnExportWithoutAHeaderFileKeepsTheFieldNamesItTakesFromTheFile) {
  DataDirectory dir;
  WriteFile("people.csv", "Id,Last Name,Addresses.Address 1.City\r\nA1,Ames,Salem\r\nB2,Bell,Portland\r\n");
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    ImportAscii(w, "people.csv", {});
    auto exportTo = [&](const std::string& file, const char* fieldName, const char* value,
                        std::vector<std::string>* names, const char* picture) {
      ITesting::clearShownMessages();
      EXPECT_TRUE(RunChoice(w, "Ascii Export", [&](IFrameWindow& d) {
        Choose(d, 10871, "Individual");
        auto* list = dynamic_cast<IBaseListControl*>(d.windowWithId(10873));
        ASSERT_NE(list, nullptr);
        if (names)
          for (unsigned long i = 0; i < list->count(); ++i) names->push_back(list->itemText(i).std());
        if (fieldName) Choose(d, 10873, fieldName);
        if (value) Enter(d, 10877, value);
        Enter(d, 10822, file);
        auto* quotes = dynamic_cast<ISettingButton*>(d.windowWithId(10826));
        ASSERT_NE(quotes, nullptr);
        quotes->select(false);
        if (picture) {
          EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + picture).c_str()));
        }
        ITesting::sendCommand(d, 1);
        if (d.result() == 0) ITesting::sendCommand(d, 2);
      }));
      return Messages(ITesting::shownMessages());
    };

    // No field names in the file: refused, the file as it was, nothing asked.
    WriteFile("notes.csv", "\r\nsomething the user keeps\r\n");
    std::string shown = exportTo("notes.csv", nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(shown.find("There are no field names to export."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("The file already exists"), std::string::npos) << shown;
    EXPECT_EQ(ReadFile("notes.csv"), "\r\nsomething the user keeps\r\n");

    // Field names first: Yes (the default) replaces the rest and keeps them.
    WriteFile("out.csv", "Id,Last Name,Addresses.Address 1.City\r\nold,row,here\r\n");
    std::vector<std::string> names;
    ITesting::queueResponses({IMessageBox::yes});
    shown = exportTo("out.csv", nullptr, nullptr, &names, "impexproads-ascii-export.png");
    EXPECT_NE(shown.find("The file already exists. Do you want to overwrite this file?"), std::string::npos) << shown;
    EXPECT_NE(shown.find("Done exporting to ASCII file."), std::string::npos) << shown;
    EXPECT_EQ(ReadFile("out.csv"), "Id,Last Name,Addresses.Address 1.City\r\nA1,Ames,Salem\r\nB2,Bell,Portland\r\n");
    for (const char* offered : {"Last Name", "Addresses.Address 1.City", "Addresses.Address 1.Address",
                                "Phones.Phone 1.Phone Number"})
      EXPECT_NE(std::find(names.begin(), names.end(), offered), names.end()) << offered;
    for (const char* exportsEmpty : {"Addresses", "Phones"})
      EXPECT_EQ(std::find(names.begin(), names.end(), exportsEmpty), names.end()) << exportsEmpty;
    // The help page names each of them.
    const std::string page = ReadFile(ProgramFolder() + "impexp.html");
    ASSERT_FALSE(page.empty());
    for (const std::string& name : names) {
      if (name[0] == '<') continue;
      EXPECT_NE(page.find(name), std::string::npos) << name;
    }

    // A sub-record's column searches by its value; a file of the field names
    // alone, without a line end, keeps them on a line of their own.
    WriteFile("salem.csv", "Id,Last Name");
    ITesting::queueResponses({IMessageBox::yes});
    shown = exportTo("salem.csv", "Addresses.Address 1.City", "Salem", nullptr, nullptr);
    EXPECT_EQ(ReadFile("salem.csv"), "Id,Last Name\r\nA1,Ames\r\n") << shown;

    // Help opens the page on import and export.
    EXPECT_TRUE(RunChoice(w, "Ascii Export", [&](IFrameWindow& d) {
      ITesting::sendCommand(d, 1202);
      IHelpWindow* help = MainProgram->getHelpWindow();
      ASSERT_NE(help, nullptr);
      EXPECT_NE(help->shownPage().std().find("impexp.html"), std::string::npos) << help->shownPage().std();
      EXPECT_TRUE(ITesting::writePicture(*help, (PictureDir() + "impexproads-help.png").c_str()));
      ITesting::sendCommand(d, 2);
    }));
  });
  ASSERT_TRUE(r.started);
}

// A long import through Ascii Import says how far it is: while the shipped
// command file runs, its status window, drawn as the job goes on, shows the
// records done of those the file holds; the done message counts the records
// added and the blank lines skipped.
TEST(ImpExpRoads, ALongAsciiImportShowsTheRecordsDoneOfTheFilesInItsStatusWindow) {
  DataDirectory dir;
  constexpr int rows = 1500;
  std::string file = "Id,Last Name\r\n";
  for (int i = 1; i <= rows; ++i) {
    file += "N" + std::to_string(i) + ",Name " + std::to_string(i) + "\r\n";
    if (i == rows / 2) file += "\r\n";
  }
  WriteFile("many.csv", file);
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    const unsigned long before = Def(GENERAL_ITEM_TYPE)->numRecs();
    // What a user would see: the status window's text and drawing, looked at
    // whenever the program lets its windows draw while the job runs.
    std::vector<std::string> seen;
    bool pictured = false;
    std::atomic<bool> importing{true};
    std::atomic<int> waiting{0};
    auto look = [&] {
      --waiting;
      for (IWindow* top : IWindow::topLevelWindows()) {
        auto* status = dynamic_cast<KLVStatusWindow*>(top);
        if (!status || !status->isVisible()) continue;
        seen.push_back(status->textControl->text().std());
        if (pictured || seen.back().find(" of ") == std::string::npos) continue;
        pictured = true;
        EXPECT_TRUE(ITesting::writePicture(*status, (PictureDir() + "impexproads-ascii-progress.png").c_str()));
        for (const ITesting::CutText& cut : ITesting::cutTexts(*status)) ADD_FAILURE() << "cut: " << cut.text.std();
      }
    };
    std::thread looker([&] {
      while (importing) {
        if (waiting < 2) {
          ++waiting;
          IApplication::postToMainThread(look);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      }
    });
    const std::string shown = Messages(ImportAscii(w, "many.csv", {}));
    importing = false;
    looker.join();
    ITesting::processEventsFor(20);
    EXPECT_EQ(shown, "Done importing ASCII file.  1500 records added, 1 skipped, 0 refused.\n");
    EXPECT_EQ(Def(GENERAL_ITEM_TYPE)->numRecs(), before + rows);

    // Each text seen is the job's text and the count of the file's records,
    // the count never going back.
    ASSERT_FALSE(seen.empty());
    const std::string job = "Please wait while importing Ascii data....";
    long last = 0;
    for (const std::string& text : seen) {
      // Before the first record the window shows the job's text alone.
      if (text == job && last == 0) continue;
      long done = 0;
      ASSERT_EQ(std::sscanf(text.c_str(), "Please wait while importing Ascii data....   %ld of", &done), 1) << text;
      EXPECT_EQ(text, job + "   " + std::to_string(done) + " of 1501");
      EXPECT_GE(done, std::max(last, 1L)) << text;
      EXPECT_LE(done, rows) << text;
      last = done;
    }
    EXPECT_GE(last, 1);
    EXPECT_TRUE(pictured);
  });
  ASSERT_TRUE(r.started);
}
