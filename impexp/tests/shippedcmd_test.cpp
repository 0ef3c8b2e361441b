// The shipped delimited-text command files do what the built-in jobs of the
// same names do: the same records from one data file, the same lines from one
// search, the same usage message.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include "impexp_fixture.h"
#include "klvitemsearch.h"

namespace {

using namespace impexptest;

class ShippedCommands : public ScriptRun {
protected:
  static KLVString Shipped(const char* name) { return ShippedCommandFolder() + "/" + name; }
  // Runs the shipped script (or the built-in job) of that name.
  int run(bool script, const char* name, const char* first, std::vector<KLVString> more,
          KLVSearch* search = nullptr) {
    std::vector<KLVString*> args;
    for (KLVString& a : more) args.push_back(&a);
    const int n = static_cast<int>(args.size());
    return script ? RunKLVCommandFile(dir->module, nullptr, nullptr, Shipped(name), first, n, args.data(), search)
                  : RunBuiltInCommandFile(dir->module, nullptr, nullptr, name, first, n, args.data(), search);
  }
  // Each Person record from number `from` on, as its fields joined by "|".
  std::vector<std::string> persons(unsigned long from) {
    std::vector<std::string> out;
    for (unsigned long n = from; n <= NumRecs(g, ""); ++n) {
      KLVItem* rec = load(n);
      if (!rec) continue;
      if (rec->recType() == person) {
        std::string row;
        for (unsigned long f : {LAST_NAME, FIRST_NAME, ZIP_CODE, NOTE}) row += rec->getField(f, 0, 0).std() + "|";
        auto* phones = static_cast<KLVRecArray*>(rec->fieldData(PHONES));
        for (int p = 1; p <= phones->numItems; ++p) row += phones->item(p)->getField(PHONE_NUMBER, 0, 0).std() + "/";
        out.push_back(row);
      }
      delete rec;
    }
    return out;
  }
  // Imports people.txt into Person through the built-in job, then through the
  // shipped script: the built-in road's records and messages, the script's
  // checked to be the same.
  void importBothWays(std::vector<std::string>& records, std::vector<std::string>& shown) {
    const std::vector<KLVString> args = {"", "", std::to_string(person).c_str()};
    const unsigned long before = NumRecs(g, "") + 1;
    ASSERT_EQ(run(false, "RXASCIN.CMD", "people.txt", args), RC_OK);
    records = persons(before);
    shown = messages();
    const unsigned long middle = NumRecs(g, "") + 1;
    ASSERT_EQ(run(true, "RXASCIN.CMD", "people.txt", args), RC_OK);
    EXPECT_EQ(persons(middle), records);
    EXPECT_EQ(messages(), shown);
  }
};

TEST_F(ShippedCommands, AreInstalledReadOnly) {
  for (const char* name : {"RXASCIN.CMD", "RXASCOUT.CMD", "RXGMIN.CMD", "RXACTIN.CMD"}) {
    struct stat st {};
    ASSERT_EQ(stat(Shipped(name).c_str(), &st), 0) << name;
    EXPECT_EQ(st.st_mode & 0222, 0u) << name;
  }
}

TEST_F(ShippedCommands, TheImportScriptMakesTheRecordsTheBuiltInMakes) {
  definePerson();
  writeFile("people.txt",
            "Last Name,First Name,Zip Code,Note,Phone.Phone1.Number,Phone.Phone2.Number\r\n"
            "Ames,Ann,10001,plain,555-1000,\r\n"
            "\"Bell, Jr.\",Bo,  20002  ,\"quoted\"tail,555-2000,555-2001\n"
            "\r\n"
            "Diaz,Eva,50005,extra,555-5000,555-5001,EXTRA\r\n"
            "Eng,Fay\r\n"
            "Lowe,Lu,11111,no line end,,");
  std::vector<std::string> builtIn, builtInMessages;
  importBothWays(builtIn, builtInMessages);
  ASSERT_EQ(builtIn.size(), 5u);
  EXPECT_EQ(builtIn[1], "Bell, Jr.|Bo|20002|quotedtail|555-2000/555-2001/");
}

// The built-in import hands each line to its record by column; the script
// goes through the columns' variables. Columns whose variables share a name
// (the later one's value serves both), a value cut at a zero byte and a line
// with more values than columns come out the same on both roads.
TEST_F(ShippedCommands, ColumnsSharingAVariableImportAsTheScriptReadsThem) {
  definePerson();
  using namespace std::string_literals;
  writeFile("people.txt",
            "Last Name,Last-Name,First Name,Zip Code,Zip/Code,Phone.Phone1.Number\r\n"
            "Ames,Amy,Ann,10001,,555-1000\r\n"
            "Bell,,Bo,,20002,\r\n"
            "Chen,Cy,Cal,30003,30004,555-3000,extra\r\n"
            "Diaz,Dee,Di\0ne,40004,40005,555-4000\r\n"s);
  std::vector<std::string> builtIn, builtInMessages;
  importBothWays(builtIn, builtInMessages);
  ASSERT_EQ(builtIn.size(), 4u);
  EXPECT_EQ(builtIn, (std::vector<std::string>{"Amy|Ann|||555-1000/", "|Bo|20002||", "Cy|Cal|30004||555-3000/",
                                                "Dee|Di|||"}));
  EXPECT_EQ(builtInMessages, std::vector<std::string>{"Too many fields found on line.  Extra fields will be ignored."});
}

TEST_F(ShippedCommands, TheExportScriptWritesTheLinesTheBuiltInWrites) {
  definePerson();
  addPerson("Ames", "Ann", "say \"hi\"", {"555-1000"});
  addPerson("Bell, Jr.", "Bo", "", {"555-2000", "555-2001"});
  writeFile("header.txt", "Last Name,Note,Phone.Phone2.Number,Unknown\r\n");
  struct Case {
    const char* what;
    const char* headerFile;
    const char* existing;   // the output file before the export ("" for none)
    const char* quote;
    const char* addHeader;
  } cases[] = {
      {"header from another file, written", "header.txt", "", "", "AddHeaderLine"},
      {"quoted, header not written", "header.txt", "", "QuoteFields", ""},
      {"header from the output file itself", "", "First Name,Zip Code\r\nold,line\r\n", "", "AddHeaderLine"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string outputs[2];
    for (int script = 0; script < 2; ++script) {
      const std::string out = script ? "script.txt" : "builtin.txt";
      std::remove(out.c_str());
      if (*c.existing) writeFile(out, c.existing);
      KLVItemSearch search(0, person, "", nullptr, 0);
      ASSERT_EQ(run(script, "RXASCOUT.CMD", out.c_str(), {c.headerFile, "", c.quote, c.addHeader}, &search), RC_OK);
      outputs[script] = ReadFile(out);
    }
    EXPECT_FALSE(outputs[0].empty());
    EXPECT_EQ(outputs[1], outputs[0]);
    const std::vector<std::string> shown = messages();
    EXPECT_TRUE(shown.empty()) << shown.front();
  }
}

TEST_F(ShippedCommands, WithoutAFileBothGiveTheUsageMessage) {
  definePerson();
  for (const char* name : {"RXASCIN.CMD", "RXASCOUT.CMD"}) {
    SCOPED_TRACE(name);
    run(false, name, "", {});
    const std::vector<std::string> builtIn = messages();
    ASSERT_EQ(builtIn.size(), 1u);
    EXPECT_EQ(builtIn[0].rfind("The following arguments are expected: FILE", 0), 0u);
    run(true, name, "", {});
    EXPECT_EQ(messages(), builtIn);
  }
}

// Records read line by line on both roads, every value of every record checked:
// a quoted value goes on over line ends of each kind and keeps them, a record
// after it starts where it ended, the last line needs no line end, a quote
// left open takes the rest of the file, blank lines make nothing, a byte order
// mark belongs to no value, and tabs and blanks delimit.
TEST_F(ShippedCommands, RecordsOverLinesAndLineEndsOfEachKindReadTheSameOnBothRoads) {
  definePerson();
  const std::string header = "Last Name,First Name,Zip Code,Note\r\n";
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    const char* what;
    std::string data, headerFile, delimiter;
    std::vector<std::string> records;
  } cases[] = {
      {"a note over CR LF, then a record", header + "Ames,Ann,10001,\"one\r\ntwo\"\r\nBell,Bo,20002,plain\r\n", "",
       ",", {"Ames|Ann|10001|one\r\ntwo|", "Bell|Bo|20002|plain|"}},
      {"a note over LF and over CR alone", header + "Ames,Ann,10001,\"one\ntwo\rthree\"\nBell,Bo,20002,plain\n", "",
       ",", {"Ames|Ann|10001|one\ntwo\rthree|", "Bell|Bo|20002|plain|"}},
      {"doubled quotes and a delimiter over three lines",
       header + "Ames,Ann,10001,\"say \"\"hi\"\",\r\n\r\nthen \"\"bye\"\"\"\r\nBell,Bo,20002,\"\"\"\"\r\n", "", ",",
       {"Ames|Ann|10001|say \"hi\",\r\n\r\nthen \"bye\"|", "Bell|Bo|20002|\"|"}},
      {"quotes inside unquoted values open nothing, blanks before a quote are no value",
       header + "O\"Hara,  \"Ann\",10001,\"one\r\ntwo\"\r\nBell, \"Bo\",20002,it's 5\" long\r\nCruz,Cy,30003,c\r\n", "", ",",
       {"O\"Hara|Ann|10001|one\r\ntwo|", "Bell|Bo|20002|it's 5\" long|", "Cruz|Cy|30003|c|"}},
      {"the last line without a line end", header + "Ames,Ann,10001,first\r\nBell,Bo,20002,\"last\r\nline\"", "",
       ",", {"Ames|Ann|10001|first|", "Bell|Bo|20002|last\r\nline|"}},
      {"a quote left open to the end", header + "Ames,Ann,10001,first\r\nBell,Bo,20002,\"open\r\nto the end\r\n",
       "", ",", {"Ames|Ann|10001|first|", "Bell|Bo|20002|open\r\nto the end\r\n|"}},
      {"blank lines between and after the records", header + "\r\nAmes,Ann,10001,a\r\n\r\n\nBell,Bo,20002,b\r\n\r\n",
       "", ",", {"Ames|Ann|10001|a|", "Bell|Bo|20002|b|"}},
      {"lines ended by CR alone", "Last Name,First Name\rAmes,Ann\rBell,Bo\r", "", ",", {"Ames|Ann|||", "Bell|Bo|||"}},
      {"a byte order mark before a quoted header name", mark + "\"Last Name\",First Name\r\nAmes,Ann\r\n", "", ",",
       {"Ames|Ann|||"}},
      {"a byte order mark before the first data line", mark + "\"Ames\",Ann,10001,\"x\ny\"\r\nBell,Bo\r\n",
       mark + header, ",", {"Ames|Ann|10001|x\ny|", "Bell|Bo|||"}},
      {"tabs, a note over a line", "Last Name\tFirst Name\tNote\r\nAmes\tAnn, A.\t\"one\r\n\ttwo\"\r\nBell\tBo\tb\r\n",
       "", "\t", {"Ames|Ann, A.||one\r\n\ttwo|", "Bell|Bo||b|"}},
      {"blanks, a note over a line", "\"Last Name\" \"First Name\" Note\nAmes Ann \"one\ntwo three\"\nBell Bo b\n", "",
       " ", {"Ames|Ann||one\ntwo three|", "Bell|Bo||b|"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile("people.txt", c.data);
    if (!c.headerFile.empty()) writeFile("header.txt", c.headerFile);
    const std::vector<KLVString> args = {c.headerFile.empty() ? "" : "header.txt", c.delimiter.c_str(),
                                         std::to_string(person).c_str()};
    for (bool script : {false, true}) {
      SCOPED_TRACE(script ? "the shipped script" : "the built-in job");
      const unsigned long before = NumRecs(g, "") + 1;
      ASSERT_EQ(run(script, "RXASCIN.CMD", "people.txt", args), RC_OK);
      EXPECT_EQ(persons(before), c.records);
      EXPECT_EQ(messages(), std::vector<std::string>{});
    }
  }
}

}  // namespace
