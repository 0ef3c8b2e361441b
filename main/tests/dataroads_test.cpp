// Import/Export Data on the running program, as a user fills in its dialogs:
// a delimited export that a CSV reader reads exactly and that imports back
// unchanged, an export with nothing to name its columns, and definition
// scripts that rebuild a type, its view and its report on another data
// directory.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>
#include "calendar_journey.h"
#include "impexp_journey.h"
#include "function.h"
#include "ientryfd.h"
#include "ilistctl.h"
#include "item.h"
#include "klvvdb.h"
#include "recedit.h"
#include "roads_fixture.h"
#include "select.h"
#include "viewitem.h"

using namespace maintest;
namespace fs = std::filesystem;

namespace {

// The runs that execute a script copy these and append /REXX=; the other runs use the
// RunWithModules form that takes no options.
const std::vector<std::string> kOptions{"/NOMULTIUSER", "/NOLOGO"};

// The columns of the exports: plain fields, fields of the first address and the note.
const std::vector<std::string> kColumns{"Last Name", "First Name", "Addresses.Address", "Addresses.City",
                                        "Addresses.State", "Note"};

// Where a column name leads in a record. A subField of 0 marks a plain field of the record itself;
// otherwise field is an array field and subField is a field of the sub-records in it.
// AddIndividual expects field to be nonzero, so 0 counts as a name that was not resolved.
struct Column {
  unsigned int field = 0, subField = 0;
  unsigned long position = 0;
};

// Turns a name into field numbers through the record definition. A dotted name such as
// "Addresses.City" gives the array field and the field within its sub-records, while "Note" leaves
// subField at 0. The results come back through the reference arguments, so the zeros set in Column
// stand for whatever is not filled in.
Column ColumnOf(KLVRecDef* def, const std::string& name) {
  Column c;
  KLVString text(name);
  def->getFieldNumGivenName(text, c.field, c.subField, c.position, 0);
  return c;
}

// The cast is unchecked, so c must be a column with a nonzero subField; for a plain field the data
// is not an array. Callers use the result only while rec is alive.
KLVRecArray* ArrayOf(KLVRec* rec, const Column& c) { return static_cast<KLVRecArray*>(rec->fieldData(c.field)); }

// A new Individual with the values of the columns; an empty address makes no address.
unsigned long AddIndividual(const std::vector<std::string>& values) {
  // Returns 0 when the type is not found or the save fails, which is why callers check the number
  // before they use it.
  const unsigned long type = KLVItemDef::getDefType("Individual");
  KLVItemDef* def = Def(type);
  if (!def) return 0;
  std::unique_ptr<KLVItem> rec(def->getItem(newItem, nullptr, nullptr, 0, 0));
  // values is matched to kColumns by position, so the caller must supply one entry for each
  // column, with "" for a value that is absent.
  for (size_t i = 0; i < kColumns.size(); ++i) {
    const Column c = ColumnOf(def, kColumns[i]);
    EXPECT_NE(c.field, 0u) << kColumns[i];
    if (!c.subField) {
      KLVString value(values[i]);
      rec->setFieldFromString(c.field, value);
      continue;
    }
    // An empty address part is skipped before the array is touched. Bell, whose three address
    // parts are all empty, therefore gets no address sub-record, and ValuesOf reports the three as
    // "" again.
    if (values[i].empty()) continue;
    KLVRecArray* array = ArrayOf(rec.get(), c);
    // Address, City and State must land in the same sub-record. The first part that has a value
    // makes a new one, and after its save the next part finds numItems nonzero and takes item 1.
    // Items are counted from 1.
    KLVRec* sub = array->numItems ? array->item(1) : array->getItem(newItem, nullptr);
    KLVString value(values[i]);
    sub->setFieldFromString(c.subField, value);
    sub->save();
  }
  // The number is read only after save has returned 0, since the record was made as a new item and
  // callers use recNum to fetch it again.
  return rec->save() == 0 ? rec->recNum : 0;
}

// The values of the columns that record n holds.
std::vector<std::string> ValuesOf(unsigned long n) {
  // Reads through the general item table and resolves the names with the record's own definition,
  // so it works for any record number whose type has these columns. A record that cannot be
  // fetched gives an empty list, which cannot equal a row of six values.
  std::vector<std::string> out;
  auto* general = Def(GENERAL_ITEM_TYPE);
  std::unique_ptr<KLVItem> rec(general->getItem(n, nullptr, 0, 0));
  if (!rec) return out;
  for (const std::string& name : kColumns) {
    const Column c = ColumnOf(rec->recDef, name);
    if (!c.subField) {
      out.push_back(rec->getField(static_cast<int>(c.field), 1, 0).std());
      continue;
    }
    KLVRecArray* array = ArrayOf(rec.get(), c);
    // A record without an address still gets "" here, so the result keeps one entry for each
    // column and can be compared directly with the rows the test started from.
    out.push_back(array->numItems ? array->item(1)->getField(static_cast<int>(c.subField), 1, 0).std() : "");
  }
  return out;
}

// The rows of a file as Python's csv module reads it.
std::vector<std::vector<std::string>> CsvRows(const std::string& file) {
  // The script prints each row as one line, with each value as "x" followed by its UTF-8 bytes in
  // hex. Blanks, commas, quotes and line breaks inside values thus cannot be mistaken for
  // separators, and the "x" keeps an empty value visible: Bell followed by "" prints as "x42656c6c
  // x". Opening with newline='' leaves the line breaks inside quoted values as they are in the
  // file.
  WriteFile("readcsv.py",
            "import csv, sys\n"
            "for row in csv.reader(open(sys.argv[1], newline='', encoding='utf-8')):\n"
            "    print(' '.join(('x' + f.encode('utf-8').hex()) for f in row))\n");
  std::vector<std::vector<std::string>> rows;
  FILE* out = popen(("python3 readcsv.py " + file).c_str(), "r");
  if (!out) return rows;
  std::string printed;
  char buffer[512];
  while (size_t n = fread(buffer, 1, sizeof buffer, out)) printed.append(buffer, n);
  // A Python error, such as bytes that are not UTF-8, ends the script with a nonzero status and is
  // reported here rather than passing as a short list of rows.
  EXPECT_EQ(pclose(out), 0) << printed;
  size_t start = 0;
  // Takes only lines that end in a line feed, which print writes after each row. An empty line in
  // the output becomes a row without values.
  for (size_t end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1) {
    std::vector<std::string> row;
    const std::string line = printed.substr(start, end - start);
    size_t p = 0;
    while (p < line.size()) {
      size_t q = line.find(' ', p);
      if (q == std::string::npos) q = line.size();
      std::string field;
      // Starts after the "x" and decodes two hex digits at a time. For "x4265" q is 5, so h takes
      // 1 and 3 and gives "Be"; for a lone "x" q is p + 1 and the loop does not run, leaving an
      // empty value.
      for (size_t h = p + 1; h + 1 < q; h += 2) field += static_cast<char>(std::stoi(line.substr(h, 2), nullptr, 16));
      row.push_back(field);
      p = q + 1;
    }
    rows.push_back(row);
  }
  return rows;
}

// Exports the Individuals through the Ascii Export dialog; the messages shown.
std::string ExportIndividuals(AMainWindow& w, const std::string& file, const std::string& header, bool quoteAll,
                              const char* picture = nullptr) {
  // Earlier messages are cleared so that the returned text belongs to this export alone; callers
  // look for both the presence and the absence of a message in it.
  ITesting::clearShownMessages();
  EXPECT_TRUE(RunChoice(w, "Ascii Export", [&](IFrameWindow& d) {
    Choose(d, 10871, "Individual");
    Enter(d, 10822, file);
    Enter(d, 10824, header);
    auto* quotes = dynamic_cast<ISettingButton*>(d.windowWithId(10826));
    ASSERT_NE(quotes, nullptr);
    quotes->select(quoteAll);
    if (picture) {
      EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + picture).c_str()));
    }
    ITesting::sendCommand(d, 1);
    // A result of 0 after command 1 means the dialog has not ended. Command 2, which the tests
    // also use to leave a dialog without running it, then closes it so that RunChoice can return.
    if (d.result() == 0) ITesting::sendCommand(d, 2);
  }));
  return Messages(ITesting::shownMessages());
}

// The item definitions of that name (without regard to case), by number.
std::vector<unsigned long> TypesNamed(const std::string& name) {
  // Goes through all records of the general table rather than asking getDefType, which gives a
  // single number: a second definition of the same name shows up as a second entry. Callers
  // compare with a one-element list for that reason.
  std::vector<unsigned long> out;
  auto* general = Def(GENERAL_ITEM_TYPE);
  for (unsigned long n = 1; n <= general->numRecs(); ++n) {
    std::unique_ptr<KLVItem> rec(general->getItem(n, nullptr, 0, 0));
    // A record that cannot be fetched gives a null def here, and the condition below then stops
    // before it uses rec.
    auto* def = dynamic_cast<AItemDefItem*>(rec.get());
    if (def && rec->recType() == ITEMDEF_ITEM_TYPE && IText::compareNoCase(def->name.c_str(), name.c_str()) == 0)
      out.push_back(n);
  }
  return out;
}

// The sizes and places of a view and a report and their controls, as stored.
std::vector<long> StoredLayouts(unsigned long view, unsigned long report) {
  // Flattens both records into one list so that two data directories can be compared with a single
  // test for equality. Each record adds three numbers and six more for each control, so a view
  // with one control adds nine. Record numbers are left out because they may differ between
  // directories.
  std::vector<long> out;
  const int scaling = KLVSystemInfo::isScalingEnabled();
  // Scaling is a program-wide setting that would change the sizes and places read from the
  // records. It is turned off while they are read and put back below, so no return may be added in
  // between.
  KLVSystemInfo::enableScaling(0);
  for (unsigned long n : {view, report}) {
    std::unique_ptr<KLVItem> rec(Def(GENERAL_ITEM_TYPE)->getItem(n, nullptr, 0, 0));
    auto* v = dynamic_cast<AItemViewItem*>(rec.get());
    if (!v) {
      // The marker keeps a record that is not a view from vanishing from the list without a trace.
      out.push_back(-1);
      continue;
    }
    out.insert(out.end(), {v->width.value, v->height.value, v->controls.numItems});
    for (int i = 1; i <= v->controls.numItems; ++i)
      if (auto* c = dynamic_cast<AControlDefSubItem*>(v->controls.item(i)))
        out.insert(out.end(), {c->controlType.value, c->xPos.value, c->yPos.value, c->width.value, c->height.value,
                               c->fieldNum.value});
  }
  KLVSystemInfo::enableScaling(scaling);
  return out;
}

}  // namespace

// The values are those a delimited file most easily spoils: quotes and a comma, leading and
// trailing blanks, both kinds of line break inside a value, a line break at the very end, and a
// contact with nothing but a last name.
TEST(DataRoads, ADelimitedExportReadsBackExactlyAndImportsUnchanged) {
  const std::vector<std::vector<std::string>> people{
      {"Ames, \"Ace\"", "  Ann  ", "12 Main St\r\nSuite 7", "Portland", "OR", "first line\nsecond line"},
      {"Bell", "", "", "", "", ""},
      {"Cruz", "Cy", "1 \"Q\" Rd", "Salem", "OR", "ends with a line break\r\n"},
  };
  DataDirectory dir;
  WriteFile("header.csv", "Last Name,First Name,Addresses.Address,Addresses.City,Addresses.State,Note\r\n");
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    std::vector<unsigned long> made;
    for (const auto& values : people) made.push_back(AddIndividual(values));
    for (unsigned long n : made) ASSERT_NE(n, 0u);
    // The stored values are checked before anything is exported, so a later difference must come
    // from the export or the import and not from the way the contacts were made.
    for (size_t i = 0; i < people.size(); ++i) ASSERT_EQ(ValuesOf(made[i]), people[i]);

    // Quoted only where needed, and every value quoted: both read back exactly.
    for (const auto& [file, quoteAll] : {std::pair{"some.csv", false}, std::pair{"all.csv", true}}) {
      SCOPED_TRACE(file);
      const std::string shown = ExportIndividuals(w, file, "header.csv", quoteAll,
                                                  quoteAll ? nullptr : "dataroads-ascii-export.png");
      EXPECT_NE(shown.find("Done exporting to ASCII file."), std::string::npos) << shown;
      const auto rows = CsvRows(file);
      // The header line and three contacts make four rows. The check must stop the test on
      // failure, because the lines below take rows[0] and start a range at the second row.
      ASSERT_EQ(rows.size(), people.size() + 1) << ReadFile(file);
      EXPECT_EQ(rows[0], kColumns);
      std::vector<std::vector<std::string>> read(rows.begin() + 1, rows.end());
      EXPECT_EQ(read, people) << ReadFile(file);
    }

    // The file imports back as the same three contacts, whose values are
    // those the export wrote.
    const unsigned long before = Def(GENERAL_ITEM_TYPE)->numRecs();
    ITesting::clearShownMessages();
    EXPECT_TRUE(RunChoice(w, "Ascii Import", [&](IFrameWindow& d) {
      Enter(d, 10842, "some.csv");
      Choose(d, 10871, "Individual");
      EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "dataroads-ascii-import.png").c_str()));
      ITesting::sendCommand(d, 1);
      if (d.result() == 0) ITesting::sendCommand(d, 2);
    }));
    const std::string shown = Messages(ITesting::shownMessages());
    EXPECT_NE(shown.find("Done importing ASCII file."), std::string::npos) << shown;
    std::vector<std::vector<std::string>> imported;
    for (unsigned long n = before + 1; n <= Def(GENERAL_ITEM_TYPE)->numRecs(); ++n) imported.push_back(ValuesOf(n));
    EXPECT_EQ(imported, people);

    // A file of another program, as RFC 4180 writes it, imports exactly too.
    WriteFile("other.csv",
              "\"Last Name\",\"Note\"\r\n"
              "\"Diaz\",\"a, b\r\n\"\"c\"\"\"\r\n"
              "Eng,\r\n");
    // Taken anew, because the first import has already raised the count.
    const unsigned long middle = Def(GENERAL_ITEM_TYPE)->numRecs();
    EXPECT_TRUE(RunChoice(w, "Ascii Import", [&](IFrameWindow& d) {
      Enter(d, 10842, "other.csv");
      Choose(d, 10871, "Individual");
      ITesting::sendCommand(d, 1);
      if (d.result() == 0) ITesting::sendCommand(d, 2);
    }));
    // Two data rows must give exactly two records. The header line must not become a record, nor
    // may the line break inside the quoted note split Diaz in two.
    ASSERT_EQ(Def(GENERAL_ITEM_TYPE)->numRecs(), middle + 2);
    EXPECT_EQ(ValuesOf(middle + 1)[0], "Diaz");
    // Index 5 is Note in kColumns, although Note is the second column of this file, so the import
    // has to go by the names in the header line. Inside quotes the comma and the line break belong
    // to the value, and each doubled quote stands for one.
    EXPECT_EQ(ValuesOf(middle + 1)[5], "a, b\r\n\"c\"");
    EXPECT_EQ(ValuesOf(middle + 2)[0], "Eng");
  });
  ASSERT_TRUE(r.started);
}

TEST(DataRoads, AnExportWithoutFieldNamesSaysWhatIsMissingAndWritesNothing) {
  DataDirectory dir;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    // With a contact in the database the export has a record to write, so the missing field names
    // are what must stop it.
    ASSERT_NE(AddIndividual({"Ames", "Ann", "", "", "", ""}), 0u);
    const std::string shown = ExportIndividuals(w, "plain.csv", "", true);
    EXPECT_NE(shown.find("There are no field names to export."), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Done exporting"), std::string::npos) << shown;
    EXPECT_TRUE(ReadFile("plain.csv").empty());
  });
  ASSERT_TRUE(r.started);
}

// The first directory builds the definitions and exports them; only the script text and the layout
// numbers leave its block. The second directory runs that script at start-up, is compared with the
// original, and then runs the script once more to show that a repeat adds nothing.
TEST(DataRoads, ExportedDefinitionsRebuildTheTypeItsViewAndItsReportOnAnotherDataDirectory) {
  std::string script;
  std::vector<long> original;
  {
    DataDirectory first;
    // The view needs the number of the type and the type needs that of its default view, so the
    // type is saved first and fetched again once the view has a number. The last line sends the
    // three record numbers back to the test in a message, joined by single blanks.
    WriteFile("make.cmd",
              "/* make */\n"
              "call LoadFieldTypes\n"
              "call LoadControlTypes\n"
              "call SetNewDef 'Seed Packet', 0, '', 0, 0\n"
              "call AddFieldDef FIELD_TYPE_STRING, 0, 0, 0, 'Variety'\n"
              "call AddFieldDef FIELD_TYPE_STRING, 0, 0, 0, 'Sown'\n"
              "type = SaveRec()\n"
              "call SetNewView 'Seed Packet', 300, 200, type, ''\n"
              "call AddControlDef CONTROL_TYPE_ENTRY_FIELD, 'Variety', 10, 20, 100, 15, 1, 'Variety:', 0, 0, 0, 0, 0, "
              "0, 0, 0, '', '', 0\n"
              "call SetAutoLinkAndScaling 'OFF'\n"
              "view = SaveRec()\n"
              "call SetAutoLinkAndScaling 'ON'\n"
              "call GetRec type\n"
              "call SetField 3, view, 'Int'\n"
              "call SaveRec\n"
              "call SetNewReport 'Seed Packet List', 600, 400, 0, '', type, 0\n"
              "call AddControlDef CONTROL_TYPE_TEXT, 'Sown', 10, 20, 100, 15, 2, 'Sown', 0, 0, 0, 0, 0, 0, 0, 0, '', "
              "'', 0\n"
              "report = SaveRec()\n"
              "call DisplayMessage 'made' type view report\n");
    std::vector<std::string> options = kOptions;
    options.push_back("/REXX=make.cmd");
    // The empty callback means that this run does nothing beyond start-up, where the script does
    // its work. The exports follow in a run of their own.
    RunResult built = RunWithModules(first, options, {});
    ASSERT_TRUE(built.started);
    std::string made;
    for (const auto& m : built.messages)
      if (m.text.std().rfind("made ", 0) == 0) made = m.text.std().substr(5);
    ASSERT_FALSE(made.empty()) << Messages(built.messages);
    std::vector<std::string> numbers;
    // Splits at the blanks. With "71 72 73" p takes 0, 3 and 6; no blank follows the last number,
    // so q becomes the length 8 and p = 9 ends the loop.
    for (size_t p = 0, q; p < made.size(); p = q + 1) {
      q = made.find(' ', p);
      if (q == std::string::npos) q = made.size();
      numbers.push_back(made.substr(p, q - p));
    }
    // Stops the test unless type, view and report have each given a number, since the next run
    // indexes all three.
    ASSERT_EQ(numbers.size(), 3u) << made;
    RunResult r = RunWithModules(first, [&](AMainWindow& w) {
      ASSERT_EQ(TypesNamed("Seed Packet"), std::vector<unsigned long>{std::stoul(numbers[0])});
      // Kept outside this block so that the rebuilt layouts can be compared after the first
      // directory is gone.
      original = StoredLayouts(std::stoul(numbers[1]), std::stoul(numbers[2]));
      // The type first, then its view and its report, each added to the file.
      for (size_t i = 0; i < numbers.size(); ++i) {
        ITesting::clearShownMessages();
        // From the second pass on defs.cmd already exists. The queued answer must be in place
        // before the dialog runs, and it makes the definitions follow those already in the file
        // instead of replacing them. The order matters too: the view and the report refer to the
        // type, so the type has to come first in the script.
        if (i) ITesting::queueResponses({IMessageBox::no});
        EXPECT_TRUE(RunChoice(w, "Export Definitions", [&](IFrameWindow& d) {
          Enter(d, 10881, numbers[i]);
          Enter(d, 18214, "defs.cmd");
          if (i == 0) {
            EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "dataroads-export-definitions.png").c_str()));
          }
          ITesting::sendCommand(d, 1);
          if (d.result() == 0) ITesting::sendCommand(d, 2);
        }));
        const std::string shown = Messages(ITesting::shownMessages());
        EXPECT_NE(shown.find("Done exporting."), std::string::npos) << shown;
      }
    });
    ASSERT_TRUE(r.started);
    // Read while the first directory still exists; the text is written into the second one under
    // the same name.
    script = ReadFile("defs.cmd");
  }
  ASSERT_FALSE(script.empty());

  DataDirectory second;
  WriteFile("defs.cmd", script);
  std::vector<std::string> options = kOptions;
  options.push_back("/REXX=defs.cmd");
  RunResult ran = RunWithModules(second, options, {});
  ASSERT_TRUE(ran.started);
  const std::string shown = Messages(ran.messages);
  EXPECT_EQ(shown.find("not a valid"), std::string::npos) << shown;
  // Leaving out the first letter matches both "Error" and "error".
  EXPECT_EQ(shown.find("rror"), std::string::npos) << shown;
  RunResult r = RunWithModules(second, [&](AMainWindow& w) {
    const unsigned long type = KLVItemDef::getDefType("Seed Packet");
    ASSERT_NE(type, 0u) << script;
    // One type, its view and its report, each saved once: the last three records.
    EXPECT_EQ(TypesNamed("Seed Packet"), std::vector<unsigned long>{type});
    // The type, view and report must be the three highest records, in that order. The next line
    // relies on this when it takes type + 1 as the view and type + 2 as the report.
    EXPECT_EQ(Def(GENERAL_ITEM_TYPE)->numRecs(), type + 2) << script;
    EXPECT_EQ(StoredLayouts(type + 1, type + 2), original);
    // The Ascii Import window offers the type once.
    EXPECT_TRUE(RunChoice(w, "Ascii Import", [&](IFrameWindow& d) {
      auto* list = dynamic_cast<IBaseListControl*>(d.windowWithId(10871));
      ASSERT_NE(list, nullptr);
      int offered = 0;
      // The comparison counts as 0 or 1, so offered is the number of entries with that name; a
      // type listed twice would give 2.
      for (unsigned long i = 0; i < list->count(); ++i) offered += list->itemText(i).std() == "Seed Packet";
      EXPECT_EQ(offered, 1);
      Choose(d, 10871, "Seed Packet");
      EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "dataroads-definitions-type-list.png").c_str()));
      ITesting::sendCommand(d, 2);
    }));
    auto* general = Def(GENERAL_ITEM_TYPE);
    // The unique_ptr owns the record, and def is only another view of it, so defRec has to stay
    // alive as long as def is used.
    std::unique_ptr<KLVItem> defRec(general->getItem(type, nullptr, 0, 0));
    auto* def = dynamic_cast<AItemDefItem*>(defRec.get());
    ASSERT_NE(def, nullptr);
    // Must stop the test on failure, because the next lines take items 1 and 2 without checking
    // them.
    ASSERT_EQ(def->fieldDefs.numItems, 2);
    EXPECT_EQ(dynamic_cast<AFieldDefSubItem*>(def->fieldDefs.item(1))->name.std(), "Variety");
    EXPECT_EQ(dynamic_cast<AFieldDefSubItem*>(def->fieldDefs.item(2))->name.std(), "Sown");
    // Its default view is the view the script built for it.
    std::unique_ptr<KLVItem> viewRec(general->getItem(static_cast<unsigned long>(def->defaultView.value), nullptr, 0, 0));
    auto* view = dynamic_cast<AItemViewItem*>(viewRec.get());
    ASSERT_NE(view, nullptr) << script;
    EXPECT_EQ(view->recType(), static_cast<unsigned long>(VIEW_ITEM_TYPE));
    EXPECT_EQ(view->name.std(), "Seed Packet");
    // The view must point back at the type as well. The number is turned into a name, which shows
    // that it leads to the rebuilt definition.
    EXPECT_EQ(KLVFunctionOptions::getTypeName(static_cast<unsigned long>(view->recDefNum.value), 0, 1).std(),
              "Seed Packet");
    EXPECT_EQ(view->controls.numItems, 1);
    bool reportFound = false;
    // Searches by kind and name instead of by number, so this check of the report does not depend
    // on the order in which the script saved its records.
    for (unsigned long n = 1; n <= general->numRecs(); ++n) {
      std::unique_ptr<KLVItem> rec(general->getItem(n, nullptr, 0, 0));
      auto* report = dynamic_cast<AReportViewItem*>(rec.get());
      if (!report || report->recType() != static_cast<unsigned long>(REPORT_ITEM_TYPE) ||
          report->name.std() != "Seed Packet List")
        continue;
      reportFound = true;
      EXPECT_EQ(KLVFunctionOptions::getTypeName(static_cast<unsigned long>(report->recordType.value), 0, 1).std(),
                "Seed Packet");
      EXPECT_EQ(report->controls.numItems, 1);
    }
    EXPECT_TRUE(reportFound) << script;
  });
  ASSERT_TRUE(r.started);

  // Run again where the type is: the user is told, and nothing is added.
  const unsigned long count = [&] {
    unsigned long n = 0;
    RunWithModules(second, [&](AMainWindow&) { n = Def(GENERAL_ITEM_TYPE)->numRecs(); });
    return n;
  }();
  // The same options as before start the same script, this time in a directory that already has
  // the type.
  RunResult again = RunWithModules(second, options, {});
  ASSERT_TRUE(again.started);
  EXPECT_NE(Messages(again.messages)
                .find("The item type \"Seed Packet\" already exists.  It and the definitions that follow it were "
                      "not added."),
            std::string::npos)
      << Messages(again.messages);
  RunResult after = RunWithModules(second, [&](AMainWindow&) {
    EXPECT_EQ(Def(GENERAL_ITEM_TYPE)->numRecs(), count);
    EXPECT_EQ(TypesNamed("Seed Packet").size(), 1u);
  });
  ASSERT_TRUE(after.started);
}

namespace {
// The linked record numbers of record n, in list order.
std::vector<unsigned long> LinksOf(unsigned long n) {
  // A record that cannot be fetched gives an empty list, the same as a record without links.
  std::vector<unsigned long> out;
  std::unique_ptr<KLVItem> rec(Def(GENERAL_ITEM_TYPE)->getItem(n, nullptr, 0, 0));
  if (!rec) return out;
  for (int i = 1; i <= rec->linkList.numItems; ++i) {
    KLVRec* link = rec->linkList.item(i);
    // Links marked as deleted stay in the list and are passed over here. Field 1 of a link holds
    // the number of the linked record; going through uint32_t keeps a stored value that reads as
    // negative from being widened to a huge unsigned long.
    if (link && !(link->flags & RECFLAG_DELETED))
      out.push_back(static_cast<uint32_t>(static_cast<KLVInt*>(link->fieldData(1))->value));
  }
  return out;
}

// The items of a type, by number.
std::vector<unsigned long> ItemsOf(unsigned long type) {
  // Numbers come back in ascending order, and records below 57 are not looked at. The stored type
  // is read first without loading the record, so only items of the wanted type are built. If the
  // table is not a KLVVDb the result is empty.
  std::vector<unsigned long> out;
  auto* general = Def(GENERAL_ITEM_TYPE);
  for (unsigned long n = 57; n <= general->numRecs(); ++n) {
    unsigned long stored = 0;
    auto* table = dynamic_cast<KLVVDb*>(general->db);
    if (!table || table->getTypeWithoutLoading(n, stored) != RC_OK || stored != type) continue;
    std::unique_ptr<KLVItem> rec(general->getItem(n, nullptr, 0, 0));
    if (rec && !(rec->flags & RECFLAG_DELETED)) out.push_back(n);
  }
  return out;
}

// The items of a type by their first field's text.
std::map<std::string, unsigned long> ItemsByFirstField(unsigned long type) {
  // Two items with the same text share one entry, and the one with the higher number wins because
  // ItemsOf goes upward. Callers check the size of the map to notice that.
  std::map<std::string, unsigned long> out;
  for (unsigned long n : ItemsOf(type)) {
    std::unique_ptr<KLVItem> rec(Def(GENERAL_ITEM_TYPE)->getItem(n, nullptr, 0, 0));
    out[rec->getField(1, 0, 0).std()] = n;
  }
  return out;
}

// The months of the Sowing sub-records of seed packet n.
std::vector<std::string> SowingsOf(unsigned long n) {
  // Field 3 is the Sowings array, the third field in the script of the transfer test. The cast is
  // unchecked, so n must be a packet of that type; the Seed Packet of the definitions test has
  // only two fields.
  std::vector<std::string> out;
  std::unique_ptr<KLVItem> rec(Def(GENERAL_ITEM_TYPE)->getItem(n, nullptr, 0, 0));
  auto* array = rec ? static_cast<KLVRecArray*>(rec->fieldData(3)) : nullptr;
  if (!array) return out;
  for (int i = 1; i <= array->numItems; ++i) out.push_back(array->item(i)->getField(1, 0, 0).std());
  return out;
}

// "Export To Another Quorvale Database" of one type, records included; the messages.
std::string ExportType(AMainWindow& w, const char* type, const std::string& file, const char* picture) {
  // Clearing first ties the returned messages to this export, whose count of dropped links the
  // caller reads. A null picture means that none is taken.
  ITesting::clearShownMessages();
  EXPECT_TRUE(RunChoice(w, "Export To Another Quorvale Database", [&](IFrameWindow& d) {
    Choose(d, 18003, type);
    Enter(d, 18011, file);
    auto* records = dynamic_cast<ISettingButton*>(d.windowWithId(18007));
    ASSERT_NE(records, nullptr);
    // With this button selected the records of the type go along with its definition, which the
    // checks on values, sub-records and links need.
    records->select(true);
    if (picture) {
      EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + picture).c_str()));
    }
    ITesting::sendCommand(d, 1);
    if (d.result() == 0) ITesting::sendCommand(d, 2);
  }));
  return Messages(ITesting::shownMessages());
}

// "Import From Another Quorvale Database" with its defaults and records; the messages.
std::string ImportFile(AMainWindow& w, const std::string& file) {
  // As in ExportType, the messages are cleared first so that the "Done importing data." of one
  // file cannot be taken for that of the next.
  ITesting::clearShownMessages();
  EXPECT_TRUE(RunChoice(w, "Import From Another Quorvale Database", [&](IFrameWindow& d) {
    Enter(d, 18011, file);
    auto* records = dynamic_cast<ISettingButton*>(d.windowWithId(18014));
    ASSERT_NE(records, nullptr);
    records->select(true);
    ITesting::sendCommand(d, 1);
    if (d.result() == 0) ITesting::sendCommand(d, 2);
  }));
  return Messages(ITesting::shownMessages());
}
}  // namespace

// A type of the user's with its records, and the contacts, go to another data
// directory: links to records that stayed behind are dropped and counted, the
// contacts join the built-in type there, and every value arrives.
TEST(DataRoads, TransferredRecordsKeepTheirValuesAndNoLinkLeadsElsewhere) {
  const std::vector<std::vector<std::string>> people{{"Ames", "Ann", "12 Main St", "Portland", "OR", "first"},
                                                     {"Bell", "Bo", "", "", "", ""},
                                                     {"Cruz", "Cy", "1 Rd", "Salem", "OR", "third"}};
  std::map<std::string, std::string> files;   // the exported databases, by name
  {
    // Set up as a user's data directory is: the shipped database beside it.
    DataDirectory first;
    fs::copy(ProgramFolder() + "system", "system");
    // Each record is saved before another needs its number: Sowing before the array field that
    // names it, and the note and Scarlet Runner before Kelvedon Wonder links to them. That gives
    // one link to a record that stays behind and one to a record that goes along.
    WriteFile("make.cmd",
              "/* make */\n"
              "call LoadFieldTypes\n"
              "call SetNewDef 'Sowing', 0, '', 0, 0\n"
              "call AddFieldDef FIELD_TYPE_STRING, 0, 0, 0, 'Month'\n"
              "sowing = SaveRec()\n"
              "call SetNewDef 'Seed Packet', 0, '', 0, 0\n"
              "call AddFieldDef FIELD_TYPE_STRING, 0, 0, 0, 'Variety'\n"
              "call AddFieldDef FIELD_TYPE_STRING, 0, 0, 0, 'Sown'\n"
              "call AddFieldDef FIELD_TYPE_ARRAY, 0, sowing, 0, 'Sowings'\n"
              "type = SaveRec()\n"
              "call GetRec 0, GetTypeGivenName('Note')\n"
              "call SetField 1, 'Sow after the frosts'\n"
              "note = SaveRec()\n"
              "call GetRec 0, type\ncall SetField 1, 'Scarlet Runner'\ncall SetField 2, 'May'\n"
              "call GetSubRec 3, 0\ncall SetField 1, 'May', 'String', 'SubRec'\ncall AddRec , 0, 'SubRec'\n"
              "call GetSubRec 3, 0\ncall SetField 1, 'June', 'String', 'SubRec'\ncall AddRec , 0, 'SubRec'\n"
              "runner = SaveRec()\n"
              "call GetRec 0, type\ncall SetField 1, 'Kelvedon Wonder'\ncall SetField 2, 'April'\n"
              "call AddLink note\ncall AddLink runner\ncall SaveRec\n");
    std::vector<std::string> options = kOptions;
    options.push_back("/REXX=make.cmd");
    ASSERT_TRUE(RunWithModules(first, options, {}).started);
    RunResult r = RunWithModules(first, [&](AMainWindow& w) {
      std::vector<unsigned long> made;
      for (const auto& values : people) made.push_back(AddIndividual(values));
      for (unsigned long n : made) ASSERT_NE(n, 0u);
      // Ames knows Bell and Cruz.
      {
        // The inner block ends the life of this copy of the record before the exports run.
        std::unique_ptr<KLVItem> ames(Def(GENERAL_ITEM_TYPE)->getItem(made[0], nullptr, 0, 0));
        // Only Ames is given links, yet after the transfer Bell and Cruz are each expected to link
        // back to Ames, so adding a link has to reach both records.
        ASSERT_EQ(ames->addLink(made[1], 1, "", 0), 0);
        ASSERT_EQ(ames->addLink(made[2], 1, "", 0), 0);
        ASSERT_EQ(ames->save(), 0);
      }
      const unsigned long packetType = KLVItemDef::getDefType("Seed Packet");
      const auto varieties = ItemsByFirstField(packetType);
      ASSERT_EQ(varieties.size(), 2u);
      // The starting point for the dropped link: two links here, of which one must be left after
      // the import.
      ASSERT_EQ(LinksOf(varieties.at("Kelvedon Wonder")).size(), 2u);
      ASSERT_EQ(SowingsOf(varieties.at("Scarlet Runner")), (std::vector<std::string>{"May", "June"}));

      // The packets without the note they link to.
      std::string shown = ExportType(w, "Seed Packet", "packets", "dataroads-export-to-db.png");
      EXPECT_NE(shown.find("Done exporting data.  1 link to a record that was not copied was dropped."),
                std::string::npos)
          << shown;
      EXPECT_EQ(shown.find("Done importing"), std::string::npos) << shown;
      // The contacts, as the dialog offers them, with their records.
      shown = ExportType(w, "Individual", "people.db", nullptr);
      EXPECT_NE(shown.find("Done exporting data."), std::string::npos) << shown;
      EXPECT_EQ(shown.find("dropped"), std::string::npos) << shown;
      // Only the files that were written are kept, and their bytes are read while the first
      // directory still exists. The check after this block insists on the two .db files alone.
      for (const char* name : {"packets", "people"})
        for (const char* ext : {".db", ".dbv", ".dbi"})
          if (fs::exists(std::string(name) + ext)) files[std::string(name) + ext] = ReadFile(std::string(name) + ext);
    });
    ASSERT_TRUE(r.started);
  }
  ASSERT_TRUE(files.count("packets.db") && files.count("people.db"));

  DataDirectory second;
  fs::copy(ProgramFolder() + "system", "system");
  for (const auto& [name, bytes] : files) WriteFile(name, bytes);
  RunResult r = RunWithModules(second, [&](AMainWindow& w) {
    // Noted before the imports, so that the later checks can tell the built-in type from one that
    // an import might have added under the same name.
    const unsigned long individual = KLVItemDef::getDefType("Individual");
    const unsigned long before = Def(GENERAL_ITEM_TYPE)->numRecs();
    std::string shown = ImportFile(w, "packets.db");
    EXPECT_NE(shown.find("Done importing data."), std::string::npos) << shown;
    shown = ImportFile(w, "people.db");
    EXPECT_NE(shown.find("Done importing data."), std::string::npos) << shown;
    EXPECT_GT(Def(GENERAL_ITEM_TYPE)->numRecs(), before);

    // One type of each name: the packets' added, the contacts' the built-in one.
    const auto packetTypes = TypesNamed("Seed Packet");
    // Stops the test when the type is missing, because packetTypes[0] is used below.
    ASSERT_EQ(packetTypes.size(), 1u);
    EXPECT_EQ(TypesNamed("Individual"), std::vector<unsigned long>{individual});
    EXPECT_EQ(KLVItemDef::getDefType("Individual"), individual);

    const auto varieties = ItemsByFirstField(packetTypes[0]);
    ASSERT_EQ(varieties.size(), 2u);
    std::unique_ptr<KLVItem> runner(Def(GENERAL_ITEM_TYPE)->getItem(varieties.at("Scarlet Runner"), nullptr, 0, 0));
    std::unique_ptr<KLVItem> wonder(Def(GENERAL_ITEM_TYPE)->getItem(varieties.at("Kelvedon Wonder"), nullptr, 0, 0));
    ASSERT_TRUE(runner && wonder);
    EXPECT_EQ(runner->getField(2, 0, 0).std(), "May");
    EXPECT_EQ(wonder->getField(2, 0, 0).std(), "April");
    // The sub-records read back through the Sowing type that came with the packets.
    EXPECT_EQ(TypesNamed("Sowing").size(), 1u);
    EXPECT_EQ(SowingsOf(varieties.at("Scarlet Runner")), (std::vector<std::string>{"May", "June"}));
    EXPECT_TRUE(SowingsOf(varieties.at("Kelvedon Wonder")).empty());
    // The link to the note that stayed behind is gone; the one to the other packet leads to it.
    EXPECT_EQ(LinksOf(varieties.at("Kelvedon Wonder")), std::vector<unsigned long>{varieties.at("Scarlet Runner")});

    const auto names = ItemsOf(individual);
    // The count shows that this directory had no contacts of its own in the range ItemsOf looks at
    // and that none arrived twice.
    ASSERT_EQ(names.size(), people.size());
    std::vector<unsigned long> numbers;
    for (const auto& person : people) {
      // The contacts may have other numbers here than in the first directory, so they are found by
      // their values. Since people is walked in order, numbers[0] is Ames, numbers[1] Bell and
      // numbers[2] Cruz in the link checks below.
      auto at = std::find_if(names.begin(), names.end(), [&](unsigned long n) { return ValuesOf(n) == person; });
      ASSERT_NE(at, names.end()) << person[0];
      numbers.push_back(*at);
    }
    EXPECT_EQ(LinksOf(numbers[0]), (std::vector<unsigned long>{numbers[1], numbers[2]}));
    EXPECT_EQ(LinksOf(numbers[1]), std::vector<unsigned long>{numbers[0]});
    EXPECT_EQ(LinksOf(numbers[2]), std::vector<unsigned long>{numbers[0]});

    // The type lists offer each type once.
    EXPECT_TRUE(RunChoice(w, "Ascii Import", [&](IFrameWindow& d) {
      auto* list = dynamic_cast<IBaseListControl*>(d.windowWithId(10871));
      ASSERT_NE(list, nullptr);
      std::map<std::string, int> offered;
      for (unsigned long i = 0; i < list->count(); ++i) ++offered[list->itemText(i).std()];
      // A name that the list does not offer is created in the map with 0, so the check fails for a
      // missing type as well as for a doubled one.
      EXPECT_EQ(offered["Individual"], 1);
      EXPECT_EQ(offered["Seed Packet"], 1);
      Choose(d, 10871, "Individual");
      EXPECT_TRUE(ITesting::writePicture(d, (PictureDir() + "dataroads-transferred-type-list.png").c_str()));
      ITesting::sendCommand(d, 2);
    }));

    // The contacts' window lists them.
    AFolderIcon* fernwick = IconNamed(*w.container, "Fernwick");
    ASSERT_NE(fernwick, nullptr);
    std::vector<std::string> rows;
    // Cleared so that shownModals()[0] further down is the contacts' window and not one from an
    // earlier dialog.
    ITesting::clearShownModals();
    // The action is queued before the icon is opened, because it runs while the window is up. It
    // collects the rows and then dismisses the window, which lets the wait below finish.
    ITesting::queueModalActions({[&](IFrameWindow& toc) {
      auto* list = dynamic_cast<IContainer*>(
          FindDescendant(toc, [](IWindow* c) { return dynamic_cast<KLVItemSelectList*>(c) != nullptr; }));
      if (list) {
        // Rows are counted from 0, so an object at 2 means that all three contacts have arrived.
        // If the wait runs out, the search for the names below reports what is missing.
        ITesting::waitUntil([&] { return list->objectAt(2) != nullptr; }, 20000);
        ITesting::processEventsFor(200);
        for (unsigned long n = 0; ICnrObj* obj = list->objectAt(n); ++n)
          if (auto* row = dynamic_cast<KLVSelectListObject*>(obj)) rows.push_back(row->text.std());
      }
      EXPECT_TRUE(ITesting::writePicture(toc, (PictureDir() + "dataroads-transferred-contacts.png").c_str()));
      toc.dismiss(2);
    }});
    ASSERT_TRUE(OpenIcon(*w.container, fernwick));
    // rows is filled by reference from inside the window's action, so it may be read only after
    // that window has ended.
    EXPECT_TRUE(ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; },
                                    20000));
    std::string all;
    for (const auto& row : rows) all += row + "\n";
    for (const char* last : {"Ames", "Bell", "Cruz"}) EXPECT_NE(all.find(last), std::string::npos) << all;
  });
  ASSERT_TRUE(r.started);

  // Stored: the program started again reads every transferred record back as it was.
  RunResult again = RunWithModules(second, [&](AMainWindow&) {
    const auto packetTypes = TypesNamed("Seed Packet");
    ASSERT_EQ(packetTypes.size(), 1u);
    std::map<std::string, std::string> sown;
    for (const auto& [variety, n] : ItemsByFirstField(packetTypes[0])) {
      std::unique_ptr<KLVItem> rec(Def(GENERAL_ITEM_TYPE)->getItem(n, nullptr, 0, 0));
      ASSERT_TRUE(rec);
      sown[variety] = rec->getField(2, 0, 0).std();
    }
    EXPECT_EQ(sown, (std::map<std::string, std::string>{{"Kelvedon Wonder", "April"}, {"Scarlet Runner", "May"}}));
    EXPECT_EQ(SowingsOf(ItemsByFirstField(packetTypes[0]).at("Scarlet Runner")),
              (std::vector<std::string>{"May", "June"}));
    std::vector<std::vector<std::string>> stored;
    for (unsigned long n : ItemsOf(KLVItemDef::getDefType("Individual"))) stored.push_back(ValuesOf(n));
    // Record order need not be the order of people, so the values are sorted before the
    // comparison. This works because people itself is in ascending order by last name; a contact
    // added to it has to keep that order.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, people);
  });
  ASSERT_TRUE(again.started);
}

// Event Details of a new appointment makes a new Event Details record for it,
// not the first of the database; quitting both windows stores nothing.
TEST(DataRoads, EventDetailsOfANewAppointmentOpensANewRecordAndQuittingStoresNothing) {
  DataDirectory dir;
  // shownRecNum starts at 1 and also falls back to 1 when the window has no record. The final
  // check for 0, the number of a record not yet saved, can therefore pass only if the window
  // really showed such a record.
  unsigned long other = 0, before = 0, shownRecNum = 1;
  bool eventsSeen = false;
  RunResult r = RunWithModules(dir, [&](AMainWindow& w) {
    // A scheduled action is stored first, so that the database holds an existing record that the
    // button could open by mistake.
    other = SaveScheduledAction({});
    ASSERT_NE(other, 0u);
    before = Def(GENERAL_ITEM_TYPE)->numRecs();
    AFolderWindow* folder = OpenMainFolderIcon(w, "Templates");
    ASSERT_NE(folder, nullptr);
    AFolderIcon* appointment = IconNamed(*folder->container, "Appointment");
    ASSERT_NE(appointment, nullptr);
    ITesting::clearShownModals();
    // The actions are taken in the order in which the windows open: the appointment first, then
    // the event window that its button brings up. Both must be queued before the icon is opened.
    ITesting::queueModalActions(
        {[&](IFrameWindow& window) {
           IWindow* button = ButtonRunning(window, showEventDetailsFunction);
           ASSERT_NE(button, nullptr);
           ClickMiddle(*button);
           // The appointment waits until the second action has begun before it is told to quit, so
           // that the event window is opened while its appointment is still there.
           EXPECT_TRUE(ITesting::waitUntil([&] { return eventsSeen; }, 5000));
           ITesting::sendCommand(window, KLVCMD_QUIT);
         },
         [&](IFrameWindow& events) {
           eventsSeen = true;
           auto* browse = dynamic_cast<KLVRecBrowse*>(&events);
           ASSERT_NE(browse, nullptr);
           // Read while the event window is open and kept in a variable of the test, since browse
           // is gone by the time the value is checked.
           shownRecNum = browse->curRec ? browse->curRec->recNum : 1;
           EXPECT_TRUE(ITesting::writePicture(events, (PictureDir() + "dataroads-event-details.png").c_str()));
           ITesting::sendCommand(events, KLVCMD_QUIT);
         }});
    ASSERT_TRUE(OpenIcon(*folder->container, appointment));
    // The first window shown is the appointment, so its end means that both actions are over and
    // the record count can be compared.
    ITesting::waitUntil([] { return !ITesting::shownModals().empty() && ITesting::shownModals()[0].ended; }, 15000);
    EXPECT_EQ(Def(GENERAL_ITEM_TYPE)->numRecs(), before);
    ITesting::chooseSystemClose(*folder);
  });
  ASSERT_TRUE(r.started);
  // Checked outside the run, so that the test also fails when the button opened no event window
  // and the second action never ran.
  EXPECT_TRUE(eventsSeen);
  EXPECT_EQ(shownRecNum, 0u);
}
