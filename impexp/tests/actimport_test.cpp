// The ACT! import: a dozen contacts with a notes file whose blocks stand out
// of order, through the built-in job and through the shipped script.
#include <gtest/gtest.h>
#include "contactimport_fixture.h"
#include "klvactimport.h"

namespace {

using namespace impexptest;

// The keys writeFiles() gives its contacts are taken from these names, so a column renamed here
// has to be renamed there too.
const std::vector<const char*> columns = {
    "Business Name", "FullName",  "Address1",  "Address2",  "Address3",  "City",      "State",     "Zip",
    "BusPhone",      "Fax",       "BusPhoneExt", "FaxExt",  "Job Title", "Asst",      "Informal Name", "Result",
    "Codeval",       "Refby",     "u1",        "u2",        "u3",        "u4",        "u5",        "u6",
    "u7",            "u8",        "u9",        "u10",       "u11",       "u12",       "u13",       "u14",
    "u15",           "HomePhone", "HomeExt",   "HomeAdd1",  "HomeAdd2",  "HomeCity",  "HomeState", "HomeZip",
    "Alt1Name",      "Alt1Title", "Alt1Phone", "Alt1Ext",   "Alt2Name",  "Alt2Title", "Alt2Phone", "Alt2Ext",
    "Letter",        "Owner",     "Mgr",       "CountryPhoneCode", "CellPhone", "Library", "First Name", "Last Name",
    "Email",         "EmailServer"};

class Act : public ContactImportRun {
protected:
  static std::string Contact(const std::map<std::string, std::string>& values) { return line(columns, values, '"', false); }

  // Thirteen lines, one of them empty, make twelve contacts. The tests address them by position
  // with the empty line left out: Ann Lee is 2, Cy Ford 5, Gus Jones 9. A contact inserted in the
  // middle shifts those indexes.
  void writeFiles() {
    const std::string contacts[] = {
        Contact({{"FullName", "Mr. John Q. Public Jr."}, {"First Name", "John"}, {"Last Name", "Public"},
                 {"Business Name", "Acme"}, {"Address1", "1 Main"}, {"Address2", "Floor 2"}, {"Address3", "Desk 9"},
                 {"City", "Springfield"}, {"BusPhone", "555-1000"}, {"BusPhoneExt", "7"},
                 {"CountryPhoneCode", "44"}, {"Fax", "555-1001"}, {"Asst", "Ann"}, {"u2", "two"},
                 {"Codeval", "N/A"}, {"Letter", "/docs/john.txt"}}),
        Contact({{"FullName", "Mr. John Q. Public Jr."}, {"Last Name", "Public"}, {"BusPhoneExt", "12"},
                 {"CountryPhoneCode", "1"}}),
        "",
        Contact({{"FullName", "Ann Lee"}, {"First Name", "Ann"}, {"Last Name", "Lee"}, {"EmailServer", "mail.example"},
                 {"Refby", "Bo"}}),
        Contact({{"Business Name", "Widgets, Ltd"}, {"HomeAdd1", "9 Elm"}, {"HomeAdd2", "Flat 1"}, {"HomeZip", "111"},
                 {"Library", "/lib/widgets"}}),
        Contact({{"FullName", "Bo Diaz"}, {"First Name", "Bo"}, {"Last Name", "Diaz"}, {"Alt1Name", "Cy"},
                 {"Alt1Title", "Boss"}, {"Alt2Phone", "555-2222"}, {"Alt2Ext", "3"}, {"CellPhone", "555-3333"},
                 {"HomePhone", "555-4444"}, {"HomeExt", "1"}}),
        Contact({{"FullName", "Cy Ford"}, {"First Name", "Cy"}, {"Last Name", "Ford"}, {"Codeval", "Golf"}}),
        Contact({{"FullName", "Dee Gray"}, {"First Name", "Dee"}, {"Last Name", "Gray"}, {"Codeval", "Golf"}}),
        Contact({{"FullName", "Ed Hill"}, {"First Name", "Ed"}, {"Last Name", "Hill"}, {"u15", "last"}}),
        Contact({{"FullName", "Fay Ito"}, {"First Name", "Fay"}, {"Last Name", "Ito"}, {"Letter", "/docs/fay.txt"}}),
        Contact({{"FullName", "Gus Jones"}}),
        Contact({{"FullName", "Hal King"}, {"First Name", "Hal"}, {"Last Name", "King"}}),
        Contact({{"FullName", "Ivy Lowe"}, {"First Name", "Ivy"}, {"Last Name", "Lowe"}}),
    };
    std::string text;
    // The empty entry becomes a bare line end, which the import has to pass over without making a
    // contact.
    for (const std::string& l : contacts) text += l + "\r\n";
    writeFile("act.txt", text);
    // Cy Ford's block before Ann Lee's; one block for nobody; the first of
    // John Public's two blocks for his first contact, the second for his second.
    writeFile("notes.txt",
              "Report header\r\n"
              "CONTACT:=Cy Ford\r\nCOMPANY:=\r\nNOTES:=\r\nCall him back.\r\n\r\nSoon.\r\nHISTORY:=\r\n"
              "3/1/97\t10:00\tCompleted Call\tAsked about prices\r\n"
              "3/2/97\tNone\tMeeting Held\tLunch\r\n"
              "\r\nYou have no history for this contact.\r\nACTIVITIES:=\r\n"
              "Call\t4/1/97\t09:30\tFollow up\r\nThere are no activities for this contact.\r\n\r\n"
              "CONTACT:=Nobody Here\r\nCOMPANY:=Nowhere\r\nNOTES:=\r\nlost\r\nHISTORY:=\r\nACTIVITIES:=\r\n"
              "CONTACT:=Ann Lee\r\nCOMPANY:=\r\nNOTES:=\r\nThere are no notes for this contact.\r\nHISTORY:=\r\n"
              "3/3/97\tNone\tTo-do Done\tPaid\r\n3/4/97\t11:00\tLetter Name\r\nACTIVITIES:=\r\n"
              "CONTACT:=Mr. John Q. Public Jr.\r\nCOMPANY:=Acme\r\nNOTES:=\r\nfirst block\r\nHISTORY:=\r\n"
              "ACTIVITIES:=\r\n"
              "CONTACT:=Mr. John Q. Public Jr.\r\nCOMPANY:=\r\nNOTES:=\r\nsecond block\r\nHISTORY:=\r\n"
              "ACTIVITIES:=\r\nMeet\t5/5/97\tNone\tPlan\r\n");
  }
};

TEST_F(Act, NotesBlocksFindTheirContactsInAnyOrder) {
  writeFiles();
  // Numbers the first record the run will add, so that what the database held before stays out of
  // the checks.
  const unsigned long from = count() + 1;
  ASSERT_EQ(run(false, "RXACTIN.CMD", "act.txt", {"notes.txt"}), RC_OK);
  EXPECT_TRUE(messages().empty());
  const std::vector<ContactText> got = contacts(from);
  ASSERT_EQ(got.size(), 12u);

  const ContactText& john = got[0];
  EXPECT_EQ(john.names, "Mr.|John|Q.|Public|Jr.");
  EXPECT_EQ(john.other, "Acme|||");
  // The three address columns end up as the lines of one street text. The number in front tells
  // the kind: 2 for these business columns, 1 for the home columns and 4 for the mail server
  // further down.
  EXPECT_EQ(john.addresses, std::vector<std::string>{"2:1 Main\r\nFloor 2\r\nDesk 9/Springfield////"});
  // Country code 44 is kept as a remark on the business phone only; the fax has none.
  EXPECT_EQ(john.phones, (std::vector<std::string>{"2:555-1000 Ext: 7/country code = 44", "6:555-1001/"}));
  // "N/A" is a code like any other here.
  EXPECT_EQ(john.codes, std::vector<std::string>{"N/A"});
  EXPECT_EQ(john.links, std::vector<std::string>{"File Letter /docs/john.txt"});
  // The note is put together in a fixed order: lines made from columns first, the text of the
  // notes block last.
  EXPECT_EQ(john.note, "Assistant: Ann\r\nUser field2: two\r\nfirst block");

  const ContactText& again = got[1];
  // Without a first name the first word is its place.
  EXPECT_EQ(again.names, "||John Q.|Public|Jr.");
  // An extension alone is enough for a phone entry. Country code 1 leaves no remark, unlike 44
  // above.
  EXPECT_EQ(again.phones, std::vector<std::string>{"2: Ext: 12/"});
  // Both contacts have the same full name, so a block must be used up once it is matched;
  // otherwise "first block" would turn up here again.
  EXPECT_EQ(again.note, "second block");
  // Lines under ACTIVITIES give actions with 0, those under HISTORY actions with 1. Dates are read
  // month first, and the time "None" becomes empty.
  EXPECT_EQ(again.links, std::vector<std::string>{Action("Meet", 0, "1997-5-5", "", "Plan")});

  const ContactText& ann = got[2];
  // A mail server without any street or city still gets an address of its own.
  EXPECT_EQ(ann.addresses, std::vector<std::string>{"4://///mail.example"});
  // The line "There are no notes for this contact." is a filler of the notes file and must not
  // reach the note.
  EXPECT_EQ(ann.note, "Referred by Bo");
  // A line of two tabs repeats its last part.
  EXPECT_EQ(ann.links, (std::vector<std::string>{Action("To-do", 1, "1997-3-3", "", "Paid"),
                                                 Action("Letter", 1, "1997-3-4", "11:00", "Letter Name")}));

  const ContactText& widgets = got[3];
  // Without any person's name the business name makes the contact a business. The comma in that
  // name must not split the column.
  EXPECT_EQ(widgets.kind, "Business");
  EXPECT_EQ(widgets.names, "Widgets, Ltd");
  EXPECT_EQ(widgets.addresses, std::vector<std::string>{"1:9 Elm\r\nFlat 1///111//"});
  EXPECT_EQ(widgets.links, std::vector<std::string>{"File Library /lib/widgets"});

  // An alternate contact needs no number: Cy the Boss is kept as the remark of an empty phone,
  // while the second alternate has a number and extension but no name.
  EXPECT_EQ(got[4].phones, (std::vector<std::string>{"1:555-4444 Ext: 1/", "2:/Cy Boss", "2:555-2222 Ext: 3/",
                                                     "4:555-3333/"}));

  const ContactText& cy = got[5];
  // The empty line between the two paragraphs comes back as a line of one blank.
  EXPECT_EQ(cy.note, "Call him back.\r\n \r\nSoon.");
  // "Completed Call" becomes Call and "Meeting Held" becomes Meet. The "no history" and "no
  // activities" lines are dropped even though real entries stand before them.
  EXPECT_EQ(cy.links, (std::vector<std::string>{Action("Call", 1, "1997-3-1", "10:00", "Asked about prices"),
                                                Action("Meet", 1, "1997-3-2", "", "Lunch"),
                                                Action("Call", 0, "1997-4-1", "09:30", "Follow up")}));
  // Cy Ford and Dee Gray both carry "Golf".
  EXPECT_EQ(got[5].codes, got[6].codes);
  EXPECT_EQ(got[7].note, "User field15: last");
  // Gus Jones has a full name but neither a first nor a last name column, and no name part is
  // filled from it.
  EXPECT_EQ(got[9].names, "||||");
  // The block of "Nobody Here" matches no contact and must be dropped, not handed to a neighbour.
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NE(got[i].note, "lost") << i;
  // "N/A" and "Golf": the second use of "Golf" must find the existing code type instead of adding
  // another.
  EXPECT_EQ(countOf("Code Type", from), 2u);
  // John's letter, the Widgets library and Fay's letter.
  EXPECT_EQ(countOf("File", from), 3u);
}

TEST_F(Act, WithoutANotesFileOnlyTheColumnsCount) {
  writeFiles();
  const unsigned long from = count() + 1;
  // An empty notes name means that there is no notes file, which is no error; a name that cannot
  // be opened is, as RefusedRunsReadNothing shows.
  ASSERT_EQ(run(false, "RXACTIN.CMD", "act.txt", {""}), RC_OK);
  const std::vector<ContactText> got = contacts(from);
  ASSERT_EQ(got.size(), 12u);
  EXPECT_EQ(got[0].note, "Assistant: Ann\r\nUser field2: two");
  // Cy Ford's note came from his block alone, so nothing is left of it.
  EXPECT_EQ(got[5].note, "");
  EXPECT_EQ(countOf("Action", from), 0u);
}

TEST_F(Act, TheShippedScriptMakesTheContactsTheBuiltInMakes) {
  writeFiles();
  for (const char* notes : {"notes.txt", ""}) {
    SCOPED_TRACE(notes);
    const unsigned long first = count() + 1;
    ASSERT_EQ(run(false, "RXACTIN.CMD", "act.txt", {notes}), RC_OK);
    // Read before the script runs: contacts() is given a start but no end, and the second run adds
    // its records behind these.
    const std::vector<ContactText> builtIn = contacts(first);
    const unsigned long second = count() + 1;
    // The first argument picks the way: false for the built-in job, true for the shipped script.
    ASSERT_EQ(run(true, "RXACTIN.CMD", "act.txt", {notes}), RC_OK);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(contacts(second), builtIn);
  }
}

TEST_F(Act, RefusedRunsReadNothing) {
  writeFiles();
  struct Case {
    const char* what;
    const char* contacts;
    const char* notes;
    int rc;
    const char* message;
  } cases[] = {
      {"no contacts file", "", "notes.txt", RC_NO_FIELD,
       "The following arguments are expected: FILEIN1 FILEIN2\n    FILEIN1 is required."},
      {"a missing contacts file", "none.txt", "", RC_FAILED, "Unable to open file 'none.txt'"},
      {"a missing notes file", "act.txt", "none.txt", RC_FAILED, "Unable to open file 'none.txt'"},
  };
  for (int script = 0; script < 2; ++script) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (script ? " (script)" : ""));
      const unsigned long before = count();
      const int rc = run(script, "RXACTIN.CMD", c.contacts, {c.notes});
      // The return code is compared for the built-in job only; the script is held to the same
      // message and to adding no record.
      if (!script) {
        EXPECT_EQ(rc, c.rc);
      }
      EXPECT_EQ(messages(), std::vector<std::string>{c.message});
      EXPECT_EQ(count(), before);
    }
  }
}

// Feeds the block reader directly, without files or a database. "CONTACT:=A" is not followed by a
// COMPANY line and so opens no block, which leaves B and D.
TEST(ActNotesBlocks, SectionsAndTheirSkippedLines) {
  const std::vector<std::string> lines = {
      "CONTACT:=A",  "no company line", "CONTACT:=B", "COMPANY:=C", "junk", "NOTES:=", "",
      "note",        "HISTORY:=",       "",           "h1",         "ACTIVITIES:=", "a1", "CONTACT:=D",
      "COMPANY:=",   "ACTIVITIES:=",    "x"};
  const std::vector<ActNotesBlock> blocks = ReadActNotesBlocks(lines);
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0].contactName, "B");
  EXPECT_EQ(blocks[0].companyName, "C");
  // The "junk" before NOTES is skipped. Notes keep their empty line, while the one under HISTORY
  // is dropped.
  EXPECT_EQ(blocks[0].notes, (std::vector<std::string>{"", "note"}));
  EXPECT_EQ(blocks[0].history, std::vector<std::string>{"h1"});
  EXPECT_EQ(blocks[0].activities, std::vector<std::string>{"a1"});
  // A section is only reached through the ones before it.
  EXPECT_EQ(blocks[1].contactName, "D");
  EXPECT_TRUE(blocks[1].activities.empty());
}

}  // namespace
