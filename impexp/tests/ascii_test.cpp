// Delimited import and export: header columns and variables, reading values,
// a fixture of a dozen lines imported and exported round trip, appending to an
// existing file, sub-record columns, and the failures.
#include <gtest/gtest.h>
#include <filesystem>
#include "impexp_fixture.h"
#include "klvasciifile.h"
#include "klvitemsearch.h"

namespace {

using namespace impexptest;

// Fixture for the delimited files. The export and import helpers each use a RexxGlobals of their
// own, so the header columns they read never reach the fixture's globals; tests that look at
// columns or variables work on g and globals directly.
class Ascii : public ScriptRun {
protected:
  // Column names in header order, including those that match no field, because a column keeps its
  // place even without one.
  std::vector<std::string> variables() {
    std::vector<std::string> out;
    for (const RexxColumn& c : globals->columnList) out.push_back(c.variableName.std());
    return out;
  }
  std::string variable(const char* name) { return globals->GetRexxVariable(name).std(); }

  // Exports the Person records with the header of headerFile.
  int exportPersons(const char* out, const char* headerFile, int quote = 0, int header = 0) {
    // The search limits the export to records of the person type. It is declared before run, which
    // gets its address, and so outlives it.
    KLVItemSearch search(0, person, "", nullptr, 0);
    RexxGlobals run(nullptr, &search);
    return ExportAsciiFile(&run, nullptr, out, headerFile, "", quote, header);
  }
  int importPersons(const char* in, const char* headerFile = "") {
    RexxGlobals run(nullptr, nullptr);
    return ImportAsciiFile(&run, nullptr, in, headerFile, "", person);
  }
  // The data lines of a file (after its first line), split at CR LF.
  static std::vector<std::string> dataLines(const std::string& file) {
    // The split knows nothing of quotes: a CR LF inside a quoted value also cuts the line there,
    // while a bare LF does not. Tests that count lines have to allow for this.
    std::string text = ReadFile(file);
    std::vector<std::string> out;
    size_t pos = text.find("\r\n");
    // pos stands on the CR LF before the next line. The loop ends when that CR LF is the last
    // thing in the text, so a closing line end gives no empty line. For "H\r\na\r\nb\r\n" pos goes
    // 1, 4, 7, and 7 + 2 equals the size 9, which leaves "a" and "b".
    while (pos != std::string::npos && pos + 2 < text.size()) {
      size_t next = text.find("\r\n", pos + 2);
      // Without a closing CR LF next is npos; the count is then huge, substr stops at the end of
      // the text, and the npos in pos ends the loop.
      out.push_back(text.substr(pos + 2, next - pos - 2));
      pos = next;
    }
    return out;
  }
};

// A header name serves twice: without its blanks and slashes it becomes the variable name, and it
// is also matched to a field of the default type, which therefore must be set before the header
// line.
TEST_F(Ascii, HeaderNamesGiveVariablesAndFields) {
  definePerson();
  globals->SetDefaultType(person);
  // No default delimiter is set here, so both comma and tab separate the names.
  SetHeaderLine(g, "Last Name,First Name,Zip Code\tNo Such/Field,Phone.Phone2.Number");
  EXPECT_EQ(variables(), (std::vector<std::string>{"LastName", "FirstName", "ZipCode", "NoSuchField", "Phone.Phone2.Number"}));
  const RexxColumn& zip = globals->columnList[2];
  EXPECT_EQ(zip.fieldNum, ZIP_CODE);
  // A name without a field keeps its column with field number 0, so the values after it still line
  // up with their own columns.
  EXPECT_EQ(globals->columnList[3].fieldNum, 0u);
  const RexxColumn& phone = globals->columnList[4];
  EXPECT_EQ(phone.fieldNum, PHONES);
  EXPECT_EQ(phone.subFieldNum, PHONE_NUMBER);
  // The 2 comes from the "Phone2" part of the name: the column means the second phone entry,
  // counted from 1.
  EXPECT_EQ(phone.subRecPos, 2u);

  std::string wide;
  // The closing comma after C299 adds no column, so the count is exactly 300. It also shows that
  // the column list has no fixed limit below that.
  for (int i = 0; i < 300; ++i) wide += "C" + std::to_string(i) + ",";
  SetHeaderLine(g, wide.c_str());
  EXPECT_EQ(globals->columnList.size(), 300u);
}

TEST_F(Ascii, ValuesAreReadByTheDelimiterAndQuotes) {
  definePerson();
  globals->SetDefaultType(person);
  // The delimiter acts differently on the two kinds of line. The header still splits at the comma
  // too and gives three names, but the value line splits only at the semicolon, so "2,3" stays
  // whole in Y and nothing is left for Z.
  globals->SetDefaultDelimiter(";");
  SetHeaderLine(g, "X;Y,Z");
  ASSERT_EQ(variables(), (std::vector<std::string>{"X", "Y", "Z"}));
  SetRexxVariables(g, "1;2,3");
  EXPECT_EQ(variable("X"), "1");
  EXPECT_EQ(variable("Y"), "2,3");
  EXPECT_EQ(variable("Z"), "");

  globals->SetDefaultDelimiter(",");
  SetHeaderLine(g, "A,B,C");
  // Three rules in one line: a delimiter inside quotes is text, blanks around an unquoted value
  // are dropped, and text after a closing quote is joined to the value.
  SetRexxVariables(g, "\"Smith, John\",  42  ,\"ab\"cd");
  EXPECT_EQ(variable("A"), "Smith, John");
  EXPECT_EQ(variable("B"), "42");
  EXPECT_EQ(variable("C"), "abcd");
  // A doubled quote inside quotes stands for one, and blanks inside quotes are kept. The line has
  // only two values, so C must become empty and not keep "abcd" from the line before.
  SetRexxVariables(g, "\"say \"\"hi\"\"\",\"  kept  \"");
  EXPECT_EQ(variable("A"), "say \"hi\"");
  EXPECT_EQ(variable("B"), "  kept  ");
  EXPECT_EQ(variable("C"), "");
  EXPECT_TRUE(messages().empty());
  // Two values too many give a single message, and the last column keeps its own value 3 instead
  // of taking a surplus one.
  SetRexxVariables(g, "1,2,3,4,5");
  EXPECT_EQ(messages(), (std::vector<std::string>{"Too many fields found on line.  Extra fields will be ignored."}));
  EXPECT_EQ(variable("C"), "3");
}

// Each data line covers a case of its own: quoted commas, doubled quotes, a line ending in a bare
// LF, line breaks inside quotes, a surplus value, a short line, a blank line and a last line
// without a line end. The blank line makes no record, so eleven entries give ten records.
TEST_F(Ascii, ADozenLinesImportAndExportRoundTrip) {
  definePerson();
  const char* header = "Last Name,First Name,Zip Code,Note,Phone.Phone1.Number,Phone.Phone2.Number";
  writeFile("people.txt", std::string(header) + "\r\n" +
                              "Ames,Ann,10001,plain,555-1000,\r\n"
                              "\"Bell, Jr.\",Bo,20002,\"comma, inside\",555-2000,555-2001\r\n"
                              "O'Hara,\"Said \"\"hi\"\"\",30003,quote,,\n"
                              "Chen,Li,  40004  ,\"two\r\nlines\",555-4000,\r\n"
                              "Diaz,Eva,50005,extra,555-5000,555-5001,EXTRA\r\n"
                              "Eng,Fay,60006\r\n"
                              "\r\n"
                              "\"  Hill  \",Ida,80008,\"\",,\r\n"
                              "Ito,Jo,90009,\"line\nbreak and \"\"quote\"\", comma\",,\r\n"
                              "Kahn,Kim,,semi;colon,555-9000,555-9001\r\n"
                              "Lowe,Lu,11111,last line without line end,,");
  ASSERT_EQ(importPersons("people.txt"), RC_OK);
  // Only the Diaz line has a seventh value. Reading the messages also empties them, which the
  // check at the end of this test relies on.
  EXPECT_EQ(messages(), (std::vector<std::string>{"Too many fields found on line.  Extra fields will be ignored."}));

  // What each record should hold, in file order. phones lists only entries that must exist: an
  // empty phone value at the end of a line makes no sub-record, so Ames has one phone and O'Hara
  // none.
  struct Expect {
    const char* last;
    const char* first;
    const char* zip;
    const char* note;
    std::vector<const char*> phones;
  } expected[] = {
      {"Ames", "Ann", "10001", "plain", {"555-1000"}},
      {"Bell, Jr.", "Bo", "20002", "comma, inside", {"555-2000", "555-2001"}},
      {"O'Hara", "Said \"hi\"", "30003", "quote", {}},
      {"Chen", "Li", "40004", "two\r\nlines", {"555-4000"}},
      {"Diaz", "Eva", "50005", "extra", {"555-5000", "555-5001"}},
      {"Eng", "Fay", "60006", "", {}},
      {"  Hill  ", "Ida", "80008", "", {}},
      {"Ito", "Jo", "90009", "line\nbreak and \"quote\", comma", {}},
      {"Kahn", "Kim", "", "semi;colon", {"555-9000", "555-9001"}},
      {"Lowe", "Lu", "11111", "last line without line end", {}},
  };
  // New records take the next numbers in order, so the imported ones are the last ten. With 60
  // records in the database the first of them is 60 - 10 + 1 = 51.
  const unsigned long first = NumRecs(g, "") - std::size(expected) + 1;
  for (size_t i = 0; i < std::size(expected); ++i) {
    const Expect& e = expected[i];
    // load hands over a record that this loop has to delete.
    KLVItem* rec = load(first + i);
    ASSERT_NE(rec, nullptr) << i;
    EXPECT_EQ(rec->recType(), person);
    EXPECT_EQ(rec->getField(LAST_NAME, 0, 0), e.last) << i;
    EXPECT_EQ(rec->getField(FIRST_NAME, 0, 0), e.first) << i;
    EXPECT_EQ(rec->getField(ZIP_CODE, 0, 0), e.zip) << i;
    EXPECT_EQ(rec->getField(NOTE, 0, 0), e.note) << i;
    auto* phones = static_cast<KLVRecArray*>(rec->fieldData(PHONES));
    // This has to stop the test on a mismatch, because the loop below asks for entries by number,
    // counted from 1, and would go past the end of a shorter array.
    ASSERT_EQ(phones->numItems, e.phones.size()) << i;
    for (size_t p = 0; p < e.phones.size(); ++p)
      EXPECT_EQ(phones->item(static_cast<int>(p + 1))->getField(PHONE_NUMBER, 0, 0), e.phones[p]) << i;
    delete rec;
  }

  // Out with the header of its own file, in again, out again: the second
  // export holds the first one's lines twice.
  writeFile("header.txt", std::string(header) + "\r\n");
  // The last argument asks for a header line. dataLines drops the first line of the file, so
  // without it the first person would be lost from the comparison.
  ASSERT_EQ(exportPersons("first.txt", "header.txt", 0, 1), RC_OK);
  std::vector<std::string> once = dataLines("first.txt");
  ASSERT_EQ(once.size(), std::size(expected) + 1);   // the CR LF inside a note splits one line
  // Quotes come back only where a value needs them: here for the commas, while Bo and the numbers
  // stay bare.
  EXPECT_EQ(once[1], "\"Bell, Jr.\",Bo,20002,\"comma, inside\",555-2000,555-2001");
  EXPECT_EQ(once[2], "O'Hara,\"Said \"\"hi\"\"\",30003,quote,,");
  // First half of the Chen record, cut at the CR LF in its note; the rest is once[4], which moves
  // the later records up by one. The zip code lost its outer blanks on import.
  EXPECT_EQ(once[3], "Chen,Li,40004,\"two");
  // Outer blanks force quotes, since an import would trim them otherwise. The note that was read
  // as "" is written as nothing at all.
  EXPECT_EQ(once[7], "\"  Hill  \",Ida,80008,,,");
  ASSERT_EQ(importPersons("first.txt"), RC_OK);
  ASSERT_EQ(exportPersons("second.txt", "header.txt", 0, 1), RC_OK);
  // The first ten records are still in the database when the second import adds their copies
  // behind them, so the second export must give the same lines two times in the same order.
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(dataLines("second.txt"), twice);
  EXPECT_TRUE(messages().empty());
}

TEST_F(Ascii, ExportAppendsToAFileWithItsOwnHeaderAndQuotesOnRequest) {
  definePerson();
  addPerson("Ames", "Ann", "a \"b\"");
  writeFile("out.txt", "First Name,Note\r\nold,line\r\n");
  // With no header file named, the first line of the existing output file decides the columns. The
  // old lines stay, the new one goes after them, and no second header is written although one is
  // asked for. The quote argument puts even Ann in quotes.
  ASSERT_EQ(exportPersons("out.txt", "", 1, 1), RC_OK);
  EXPECT_EQ(ReadFile("out.txt"), "First Name,Note\r\nold,line\r\n\"Ann\",\"a \"\"b\"\"\"\r\n");
}

TEST_F(Ascii, ASecondPhoneColumnExportsEmptyAndImportAddsTheSecondPhone) {
  definePerson();
  unsigned long n = addPerson("Ames", "Ann", "", {"555-1"});
  writeFile("header.txt", "Last Name,Phone.Phone2.Number\r\n");
  ASSERT_EQ(exportPersons("out.txt", "header.txt"), RC_OK);
  // The record has one phone only. Asking for the second gives an empty value, not an error and
  // not the first phone, and without the header argument the new file has no header line.
  EXPECT_EQ(ReadFile("out.txt"), "Ames,\r\n");

  // The order matters: the record becomes the current one, the default type lets the header name
  // find its field, the value line fills the variable, and SetRecFromRexxVariables then carries
  // the variable into the current record.
  GetRecByNum(g, n, 0, 0);
  globals->SetDefaultType(person);
  SetHeaderLine(g, "Phone.Phone2.Number");
  SetRexxVariables(g, "555-2");
  SetRecFromRexxVariables(g);
  auto* phones = static_cast<KLVRecArray*>(globals->curRec->fieldData(PHONES));
  // The column names position 2, so the array grows by one entry and the first phone is left as it
  // was.
  ASSERT_EQ(phones->numItems, 2);
  EXPECT_EQ(phones->item(2)->getField(PHONE_NUMBER, 0, 0), "555-2");
  EXPECT_EQ(phones->item(1)->getField(PHONE_NUMBER, 0, 0), "555-1");
}

TEST_F(Ascii, HeaderNamesOverAnyTypeAreMatchedAgainstEachRecord) {
  definePerson();
  addPerson("Ames", "Ann");
  unsigned long book = DefineType(*dir, "Book", {{FIELD_TYPE_STRING, "Title"}});
  // Stores a record of a second type, so that each of the two header names fits only one of the
  // new records.
  KLVItem* rec = dir->def(book)->getItem(newItem, nullptr, nullptr, 0, 0);
  KLVString title = "Dune";
  rec->setField(1, title);
  ASSERT_EQ(rec->save(), RC_OK);
  delete rec;
  writeFile("header.txt", "Last Name,Title\r\n");
  ASSERT_EQ(ExportAsciiFile(g, g->status, "out.txt", "header.txt", "", 0, 0), RC_OK);   // no search: every record
  std::string out = ReadFile("out.txt");
  // The CR LF on both sides makes the match a whole line. The export also writes the other records
  // of the database, so the two lines are searched for instead of comparing the whole file.
  EXPECT_NE(out.find("\r\nAmes,\r\n"), std::string::npos) << out;
  EXPECT_NE(out.find("\r\n,Dune\r\n"), std::string::npos) << out;
  EXPECT_TRUE(messages().empty());
}

// The import hands each line to its record by column and leaves the run
// state's variables alone; a script reading a line still gets them.
TEST_F(Ascii, TheImportSetsNoVariableAndAScriptLineStillDoes) {
  definePerson();
  writeFile("data.txt", "Last Name,First Name,Phone.Phone2.Number\r\nAmes,Ann,555-2\r\n");
  // The file has one data line, so the record it makes gets the next free number.
  const unsigned long imported = NumRecs(g, "") + 1;
  // The import runs on g itself, not on a run of its own as in importPersons, so that the variable
  // list and the columns it leaves can be looked at afterwards.
  ASSERT_EQ(ImportAsciiFile(g, nullptr, "data.txt", "", "", person), RC_OK);
  EXPECT_TRUE(globals->variableList.empty());
  std::unique_ptr<KLVItem> rec(load(imported));
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rec->getField(LAST_NAME, 0, 0), "Ames");
  EXPECT_EQ(rec->getField(FIRST_NAME, 0, 0), "Ann");

  // The import's header columns stay in the state for the script's lines.
  ASSERT_EQ(SetRexxVariables(g, "Bell,Bo"), RC_OK);
  EXPECT_EQ(variable("LastName"), "Bell");
  EXPECT_EQ(variable("FirstName"), "Bo");
  EXPECT_EQ(variable("Phone.Phone2.Number"), "");
  EXPECT_EQ(globals->variableList.size(), 3u);
  EXPECT_TRUE(messages().empty());
}

TEST_F(Ascii, FailuresGiveTheirMessageAnd10012) {
  definePerson();
  // Compared again after the failures, to show that none of them stored a record.
  const unsigned long before = NumRecs(g, "");
  // A missing input file is not created.
  EXPECT_EQ(importPersons("missing.txt"), RC_FAILED);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Unable to open file 'missing.txt'"}));
  EXPECT_FALSE(std::filesystem::exists("missing.txt"));
  // A name is text, never a format.
  writeFile("data.txt", "Last Name\r\nAmes\r\n");
  // The name holds format characters. The message must show them unchanged, which it would not if
  // the name were used as part of a format.
  EXPECT_EQ(importPersons("data.txt", "%s%n.txt"), RC_FAILED);
  EXPECT_EQ(messages(), (std::vector<std::string>{"Unable to open file '%s%n.txt'"}));
  // No header columns: nothing imported or exported.
  writeFile("empty.txt", "\r\nAmes\r\nBell\r\n");
  EXPECT_EQ(importPersons("empty.txt"), RC_FAILED);
  EXPECT_EQ(messages(), (std::vector<std::string>{"The header line of 'empty.txt' names no columns."}));
  // The output file exists and no header file is given, so its own empty first line is the header.
  // The file must stay as it was, to the byte.
  EXPECT_EQ(exportPersons("empty.txt", ""), RC_FAILED);
  // Empties the message list, so that the check after the last import finds only its own message.
  messages();
  EXPECT_EQ(ReadFile("empty.txt"), "\r\nAmes\r\nBell\r\n");
  EXPECT_EQ(NumRecs(g, ""), before);
  // An import without an item type.
  EXPECT_EQ(ImportAsciiFile(g, g->status, "data.txt", "", "", 0), RC_FAILED);
  auto shown = messages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("RecType != 0"), std::string::npos);
  EXPECT_EQ(NumRecs(g, ""), before);
}

}  // namespace

namespace {
// The byte order mark as UTF-8 stores it. It is a std::string because two plain literals cannot be
// joined with + in the table below.
const std::string kMark = "\xEF\xBB\xBF";
}  // namespace

// The built-in import of files that spreadsheets write: a byte order mark at
// the start of the data file or of the header file belongs to no value, and a
// tab or a blank delimiter splits only there. ColumnsWithoutField names the
// columns an import leaves out, each once, the mark not in the first name.
TEST_F(Ascii, AByteOrderMarkBelongsToNoValueAndATabOrBlankDelimits) {
  definePerson();
  // One data file, with an optional header file. An empty header means that the first line of the
  // data file names the columns. leftOut holds the names expected to find no field.
  struct Case {
    const char* what;
    std::string data, header, delimiter;
    std::vector<std::string> leftOut;
  } cases[] = {
      {"a mark before the header line", kMark + "Last Name,First Name,Shoe\r\nAmes,Ann,9\r\n", "", ",", {"Shoe"}},
      {"a mark in the header file", "Ames,Ann\r\n", kMark + "Last Name,First Name\r\n", ",", {}},
      {"a mark before the first data line", kMark + "Ames,Ann\r\n", "Last Name,First Name\r\n", ",", {}},
      {"tabs", kMark + "Last Name\tFirst Name\tShoe\tShoe\r\nAmes\tAnn\t9\t9\r\n", "", "\t", {"Shoe"}},
      {"blanks", "\"Last Name\" \"First Name\" Shoe\r\nAmes Ann 9\r\n", "", " ", {"Shoe"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("data.txt", c.data);
    if (!c.header.empty()) writeFile("header.txt", c.header);
    // Chosen for each case, so a header.txt left by an earlier case is not used by one that has
    // its header in the data file.
    const char* headerFile = c.header.empty() ? "" : "header.txt";
    std::vector<std::string> leftOut;
    // Asks the file that holds the header line. A mark left on the first name would make "Last
    // Name" unknown, and it would appear here beside Shoe. The tab case has Shoe twice but expects
    // it once.
    for (const KLVString& name : ColumnsWithoutField(c.header.empty() ? "data.txt" : "header.txt", c.delimiter, person))
      leftOut.push_back(name.std());
    EXPECT_EQ(leftOut, c.leftOut);
    RexxGlobals run(nullptr, nullptr);
    const int rc = ImportAsciiFile(&run, nullptr, "data.txt", headerFile, c.delimiter, person);
    ASSERT_EQ(rc, RC_OK);
    EXPECT_TRUE(messages().empty());
    // Each case imports a single line, so its record is the last one in the database.
    std::unique_ptr<KLVItem> rec(load(NumRecs(g, "")));
    ASSERT_NE(rec, nullptr);
    // Fails if the mark sticks to the first column name, because the field then stays empty, or to
    // the first value, because "Ames" would then begin with three more bytes.
    EXPECT_EQ(rec->getField(LAST_NAME, 0, 0), "Ames");
    EXPECT_EQ(rec->getField(FIRST_NAME, 0, 0), "Ann");
  }
}
