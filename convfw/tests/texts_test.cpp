// Contact texts: type labels, address blocks and lines, field values by code and
// word, merge fields, the copy across kinds; action type names and action rows,
// and a row opened in its container.
#include <filesystem>
#include "fwfixture.h"
#include "iframe.h"
#include "idll.h"
#include "ihandler.h"
#include "klvconttext.h"
#include "picturepath.h"

using namespace FwFixture;

namespace {
// Reads contacts of the standard set through one prototype and builds others in memory, where a
// test needs exact field values.
class TextsTest : public DataSetTest {
protected:
  void SetUp() override {
    DataSetTest::SetUp();
    writeStandardSet(dir.path());
    proto = std::make_unique<AIndividualContact>();
  }
  void TearDown() override {
    proto.reset();
    DataSetTest::TearDown();
  }
  // Reads record n through the prototype; the caller owns the copy and can change it without
  // affecting another test.
  std::unique_ptr<AContact> contact(unsigned long n) { return get<AContact>(*proto, n); }
  // A contact of the kind with one address.
  static AContactAddress* addAddress(AContact& c, long type, const char* street, const char* city, const char* state,
                                     const char* zip, const char* note = "") {
    // The new row joins the contact's list at save(). The caller goes on using the returned
    // pointer but does not delete it.
    auto* a = static_cast<AContactAddress*>(c.addresses.newRec(DBCMD_NEW, 0, nullptr, 0, nullptr, 0));
    a->type.value = type;
    a->address = street;
    a->city = city;
    a->state = state;
    a->zip = zip;
    a->note = note;
    a->save();
    return a;
  }
  static std::string text(const KLVString& s) { return s.c_str(); }
  std::unique_ptr<AIndividualContact> proto;
};
}  // namespace

TEST(ContactTypeLabels, PhonesAndAddresses) {
  // The index is the type. Labels are padded to five characters so that texts behind them line up;
  // 0, 10 and 12 have no label and give Error.
  const char* phones[] = {"Error", "Home ", "Work ", "Vac  ", "Cell ", "Fax  ", "Modem", "Sch  ", "Temp ", "Other", "Error", "Pager", "Error"};
  for (long t = 0; t <= 12; ++t) EXPECT_STREQ(FwPhoneTypeLabel(t), phones[t]) << t;
  const char* addresses[] = {"Error", "Home ", "Work ", "Vac  ", "EMail", "Sch  ", "Temp ", "Other", "Error"};
  for (long t = 0; t <= 8; ++t) EXPECT_STREQ(FwAddressTypeLabel(t), addresses[t]) << t;
}

TEST_F(TextsTest, AddressBlocksAndLines) {
  AIndividualContact c;
  c.kind.value = 1;
  c.firstName = "Jo";
  c.lastName = "Smith";
  c.jobTitle = "Buyer";
  c.businessName = "Acme";
  // Blank lines in the street text are dropped, and without city, state and zip the last line is
  // left out. One of the three is enough to bring it back with its separators, as the state alone
  // does in ", IL ".
  struct Case { const char* street; const char* city; const char* state; const char* zip; const char* block; } cases[] = {
      {"12 Main St", "Springfield", "IL", "62701", "12 Main St\nSpringfield, IL 62701"},
      {"12 Main St\n\n  ", "Springfield", "IL", "62701", "12 Main St\nSpringfield, IL 62701"},
      {"12 Main St\nSuite 4", "", "", "", "12 Main St\nSuite 4"},
      {"1 Rd", "", "IL", "", "1 Rd\n, IL "},
  };
  KLVString t;
  for (const Case& k : cases) {
    AContactAddress* a = addAddress(c, 1, k.street, k.city, k.state, k.zip);
    MakeContactAddressBlock(a, t, 0, 0, 0, 0);
    EXPECT_EQ(text(t), k.block) << k.street;
  }
  // Rows count from 1, so this is the address of the first case.
  AContactAddress* a = c.addresses.at(1);
  // The four flags put the name, the job title and the business name above the address.
  MakeContactAddressBlock(a, t, 1, 1, 1, 1);
  EXPECT_EQ(text(t), "Jo Smith\nBuyer\nAcme\n12 Main St\nSpringfield, IL 62701");
  a->note = "side door";
  // Here the flags ask for the type label and the note. The padded label "Home " and two more
  // blanks give the three blanks before the street.
  MakeContactAddressLine(a, t, 0, 1, 1, 0, 0, 0);
  EXPECT_EQ(text(t), "Home   12 Main St, Springfield, IL 62701   side door");
  MakeContactAddressLine(a, t, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(text(t), "12 Main St, Springfield, IL 62701");
  auto* p = static_cast<AContactPhone*>(c.phones.newRec(DBCMD_NEW, 0, nullptr, 0, nullptr, 0));
  p->type.value = 11;
  p->phoneNumber = "555-0199";
  p->note = "weekdays";
  MakeContactPhoneText(p, t, 1, 1);
  EXPECT_EQ(text(t), "Pager  555-0199   weekdays");
  MakeContactPhoneText(p, t, 0, 0);
  EXPECT_EQ(text(t), "555-0199");
  // This phone was not saved into the list, so the test has to delete it.
  delete p;
}

TEST_F(TextsTest, FieldValuesByCode) {
  auto jo = contact(1);     // default address 2 (work), phones home, type 10, work
  auto acme = contact(2);
  // Codes 2 to 7 read the default address, which is Jo's work address, and 10 to 17 the home
  // address. A missing value is empty with result 0. Code 46 gives <Error> with result 0 too, so
  // the text alone does not show a code out of range; FW_NO_KEY does, as for 50 and -1.
  struct Case { AContact* c; int code; const char* value; int result; } cases[] = {
      {jo.get(), 0, "Mr. Jo Smith", 0},
      {jo.get(), 1, "C001", 0},
      {jo.get(), 2, "1 Works Rd\nShelbyville, IL 62565", 0},
      {jo.get(), 3, "1 Works Rd", 0},
      {jo.get(), 4, "", 0},   // line 2 of the street text alone
      {jo.get(), 7, "Shelbyville", 0},
      {jo.get(), 10, "12 Main St\nSpringfield, IL 62701", 0},
      {jo.get(), 11, "12 Main St", 0},
      {jo.get(), 17, "62701", 0},
      {jo.get(), 26, "", 0},   // no e-mail address
      {jo.get(), 34, "555-0100", 0},
      {jo.get(), 36, "555-0120", 0},
      {jo.get(), 37, "", 0},
      {jo.get(), 41, "Smith", 0},
      {jo.get(), 44, "Acme Tools", 0},
      {jo.get(), 46, "<Error>", 0},
      {jo.get(), 48, "Buyer", 0},
      {jo.get(), 49, "Individual", 0},
      {acme.get(), 37, "555-0201", 0},
      {acme.get(), 41, "", 0},
      {acme.get(), 45, "Hardware", 0},
      {acme.get(), 49, "Business", 0},
      {jo.get(), 50, "<Error>", FW_NO_KEY},
      {jo.get(), -1, "<Error>", FW_NO_KEY},
  };
  for (const Case& k : cases) {
    // A new text for each case, so that a value left from the case before cannot pass for this
    // one's.
    KLVString t;
    EXPECT_EQ(GetContactFieldText(k.c, k.code, t), k.result) << k.code;
    EXPECT_EQ(text(t), k.value) << k.code;
  }
}

TEST_F(TextsTest, FieldWordsWholeAndAbbreviated) {
  // Braces may be left out, case does not matter and a beginning such as ph is enough. An empty
  // word in braces counts as code 0 with success, while an unknown word sets 0 and fails, so
  // callers must look at the result.
  struct Case { const char* token; int code; int result; } cases[] = {
      {"{lastName}", 41, 0}, {"LASTNAME", 41, 0}, {"{address.line2}", 4, 0}, {"address", 2, 0},
      {"home", 10, 0},       {"ph", 34, 0},       {"{type}", 49, 0},         {"nope", 0, RC_FAILED},
      {"{}", 0, 0},
  };
  for (const Case& k : cases) {
    // Starting from -1 shows that the code is written even when the word is refused.
    int code = -1;
    EXPECT_EQ(ParseContactFieldWord(k.token, code), k.result) << k.token;
    EXPECT_EQ(code, k.code) << k.token;
  }
}

TEST_F(TextsTest, MergeFields) {
  AIndividualContact c;
  c.kind.value = 1;
  c.firstName = "Jo";
  c.lastName = "Smith";
  addAddress(c, 1, "12 Main St", "Springfield", "IL", "62701");
  ABusinessContact b;
  b.kind.value = 2;
  b.businessName = "Acme";
  AIndividualContact noDefault;
  noDefault.kind.value = 1;
  addAddress(noDefault, 1, "1 Home Rd", "A", "B", "C");
  addAddress(noDefault, 2, "2 Work Rd", "A", "B", "C");
  // With no default chosen, the home and work fields stay unfilled too, although both addresses
  // exist.
  noDefault.addresses.defaultPos = 0;
  // A field without a value stays in the text as written, and so does one in another case, unlike
  // in ParseContactFieldWord. Lines count over the whole address block: the street has one line,
  // so line2 is the city line and line3 is empty.
  struct Case { AContact* c; const char* text; const char* merged; } cases[] = {
      {&c, "{address.line2}|{address.line3}", "Springfield, IL 62701|"},
      {&c, "Dear {firstName} {lastName}, {lastName}!", "Dear Jo Smith, Smith!"},
      {&c, "{LastName} {type}", "{LastName} Individual"},
      {&c, "{homeAddress.city} {workAddress}", "Springfield {workAddress}"},
      {&c, "{phone}{linkTo}", "{phone}{linkTo}"},
      {&b, "{lastName} {businessName} {type}", "{lastName} Acme Business"},
      {&noDefault, "{address} {homeAddress} {workAddress.line1}", "{address} {homeAddress} {workAddress.line1}"},
  };
  for (const Case& k : cases) {
    // The expansion works in place, so each case gets its own copy of the text.
    KLVString t = k.text;
    ExpandContactMergeFields(k.c, t);
    EXPECT_EQ(text(t), k.merged) << k.text;
  }
}

TEST_F(TextsTest, CopyAcrossKinds) {
  auto jo = contact(1);
  auto acme = contact(2);
  ABusinessContact toBusiness;
  // The fields both kinds have and the lists of addresses and actions come across, down to the
  // note of a single action.
  CopyContactData(&toBusiness, jo.get());
  EXPECT_EQ(text(toBusiness.businessName), "Acme Tools");
  EXPECT_EQ(text(toBusiness.businessDescription), "Tools for all");
  EXPECT_EQ(toBusiness.addresses.numItems, 2);
  EXPECT_EQ(toBusiness.actions.numItems, 3);
  EXPECT_EQ(text(toBusiness.actions.at(2)->note), "bring samples");
  EXPECT_EQ(text(toBusiness.id), "C001");
  AIndividualContact toIndividual;
  // The business has no last name, so the copy must empty this one rather than leave it standing.
  toIndividual.lastName = "Old";
  CopyContactData(&toIndividual, acme.get());
  EXPECT_EQ(text(toIndividual.lastName), "");
  EXPECT_EQ(text(toIndividual.businessName), "Acme Tools");
  EXPECT_EQ(toIndividual.phones.numItems, 2);
  // The target is marked as changed by the copy itself.
  EXPECT_TRUE(toIndividual.ramFlags & RECFLAG_CHANGED);
  AIndividualContact twin;
  // Between two contacts of the same kind the personal fields come along as well.
  CopyContactData(&twin, jo.get());
  EXPECT_EQ(text(twin.informalName), "Joey");
  EXPECT_EQ(text(twin.department), "Sales");
}

TEST_F(TextsTest, ActionTypeNamesAndRows) {
  auto jo = contact(1);
  KLVString name;
  EXPECT_EQ(GetActionTypeName(jo->actions.at(2), name), 0);
  EXPECT_EQ(text(name), "Meeting");
  auto* bad = jo->actions.at(3);
  // No action type has record number 9; the change is made to the copy in memory.
  bad->type.value = 9;
  ITesting::clearShownMessages();
  // The name is set to <ERROR> besides the failing result, so a list can show it, and one message
  // names the row, the contact and the type.
  EXPECT_EQ(GetActionTypeName(bad, name), RC_FAILED);
  EXPECT_EQ(text(name), "<ERROR>");
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], IString("Contact Action SubRec #3 for Contact #1 is set to type #9 but this record number is "
                                   "invalid (it may be deleted).  To fix, assign it a different type."));
  // A row shows the matched action, else the first; without actions only the contact.
  jo->matchedAction = 2;
  AContactActionRow row(nullptr, jo.get());
  EXPECT_EQ(row.recNum, 1u);
  EXPECT_EQ(row.actionNum, 2u);
  EXPECT_EQ(row.columns[0], IString("Meeting"));
  EXPECT_EQ(row.columns[1], IString("C001"));
  EXPECT_EQ(row.columns[2], IString("Mr. Jo Smith"));
  EXPECT_NE(row.columns[3], IString(""));
  EXPECT_EQ(row.columns[4], IString("Meet at noon"));
  // 0 means that no search matched an action, and the row falls back to the first one.
  jo->matchedAction = 0;
  AContactActionRow first(nullptr, jo.get());
  EXPECT_EQ(first.actionNum, 1u);
  EXPECT_EQ(first.columns[0], IString("Call"));
  auto acme = contact(2);
  AContactActionRow none(nullptr, acme.get());
  // The contact's columns are filled even without an action; the action's own stay empty.
  EXPECT_EQ(none.columns[1], IString("B001"));
  EXPECT_EQ(none.columns[0], IString(""));
  EXPECT_EQ(none.columns[4], IString(""));
}

namespace {
// The commands a window gets.
class CommandLog : public ICommandHandler {
public:
  // Kept in order of arrival, so a test can compare the whole list and notice a command sent
  // twice.
  std::vector<unsigned long> commands;
  int command(ICommandEvent& e) override {
    commands.push_back(e.commandId());
    return 1;
  }
};
}  // namespace

TEST_F(TextsTest, AnActionRowOpenedInItsContainerSendsItsCommandToTheOwner) {
  auto jo = contact(1);
  auto acme = contact(2);
  IFrameWindow frame(0x1000, nullptr, nullptr, IRectangle(0, 0, 520, 200));
  CommandLog log;
  // The frame owns the container, so this is where the command of an opened row should arrive.
  log.handleEventsFor(&frame);
  auto* list = new KLVContainer(0x1001, &frame, IRectangle(0, 0, 520, 200), 0, true);
  // Columns are numbered from 1 but the row's texts from 0, so column 2 shows columns[1], the id.
  for (unsigned long n = 1; n <= 5; ++n) list->addColumn(IString("Column ") + IString(n), n, 0);
  jo->matchedAction = 2;
  auto* row = new AContactActionRow(list, jo.get());
  auto* other = new AContactActionRow(list, acme.get());
  list->addObject(row);
  list->addObject(other);
  // The columns show the row's five texts in order.
  for (unsigned long n = 1; n <= 5; ++n) EXPECT_EQ(row->columnText(n), row->columns[n - 1]) << n;
  EXPECT_EQ(row->columnText(2), IString("C001"));
  // A column past the fifth gives an empty text instead of reading beyond the row's array.
  EXPECT_EQ(row->columnText(6), IString(""));
  frame.setClient(list);
  frame.show();
  EXPECT_TRUE(ITesting::writePicture(frame, IString(TestPicturePath("fernwick-action-rows.png"))));

  // Enter on a row opens it: its command goes to the container's owner.
  list->setCursor(other);
  ITesting::pressKey(*list, IKeyboardEvent::enter);
  // Lets waiting events run before the log is read, in case the command is still on its way.
  ITesting::processEventsFor(50);
  EXPECT_EQ(log.commands, std::vector<unsigned long>{FW_CMD_OPEN_ACTION_ROW});
  // Without a container a row has nobody to tell.
  AContactActionRow alone(nullptr, jo.get());
  EXPECT_FALSE(alone.open());
  // The log is destroyed before the frame, so it is taken off first; otherwise the frame would
  // keep a handler that no longer exists.
  log.stopHandlingEventsFor(&frame);
  jo->matchedAction = 0;
}
