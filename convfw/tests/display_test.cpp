// The windows that no road of the program opens yet: a contact shown in a
// contact window with its lists, the switch between the layouts of the two
// kinds, entry updates; and a link in its window.
#include <filesystem>
#include "controls.h"
#include "fwfixture.h"
#include "idll.h"
#include "klvcontdisplay.h"
#include "picturepath.h"

using namespace FwFixture;

namespace {
// Fills the contact and link windows through the record presenter and checks what their controls
// then hold. The contact fixture builds a window with its controls by hand, registers them, and
// each test pushes records from the standard set through displayRec, reading rows back as text and
// handle pairs. Single entries are refreshed by the Update functions after a sub-record changes in
// memory. The link test needs no registration: it finds the fields by id in the window it creates.
std::string picture(const char* file) {
  return TestPicturePath(file);
}

// Pairs each row's text with its handle in display order, so one comparison catches wrong text,
// wrong order and a wrong sub-record number.
std::vector<std::pair<std::string, unsigned long>> listed(KLVListBox* list) {
  std::vector<std::pair<std::string, unsigned long>> out;
  for (unsigned long i = 0; i < list->count(); ++i) out.push_back({list->itemText(i).std(), list->itemHandle(i)});
  return out;
}

// Holds the two records, the window and the control pointers. The control set c is a member
// because its address is registered and must stay valid until TearDown withdraws it.
class ContactDisplayTest : public DataSetTest {
protected:
  void SetUp() override {
    DataSetTest::SetUp();
    writeStandardSet(dir.path());
    proto = std::make_unique<AIndividualContact>();
    // Both records are fetched through the individual prototype, although record 2 is a business;
    // the common base AContact is enough for the tests.
    jo = get<AContact>(*proto, 1);
    acme = get<AContact>(*proto, 2);
    window = std::make_unique<KLVRecBrowse>(IResourceId(7100), nullptr, nullptr,
                                            IRectangle(IPoint(100, 100), ISize(560, 330)), IFrameWindow::defaultStyle(),
                                            "Contact", jo.get(), 0u | KLVBROWSE_BUTTON_BAR | KLVWIN_NO_COLORS, 0,
                                            nullptr, nullptr, nullptr);
    auto at = [](int x, int y, int w, int h) { return IRectangle(IPoint(x, y), ISize(w, h)); };
    c.kindBox = new KLVComboBox(FW_CONTACT_KIND, window.get(), window.get(), at(10, 270, 120, 24),
                                IComboBox::defaultStyle(), 0, 0, 0, 0, 0, 0);
    c.kindBox->addAsLastWithHandle("Individual", 1);
    c.kindBox->addAsLastWithHandle("Business", 2);
    c.idField = new KLVEntryField(FW_CONTACT_ID, window.get(), at(140, 270, 120, 24), 0, FIELD_TYPE_STRING, 0, 0);
    c.nameField = new KLVMultiLineEntryField(13120, window.get(), window.get(), at(10, 200, 250, 60),
                                             IMultiLineEdit::defaultStyle(), 0, 0, 0, 0);
    // The business fields share the area of the name field: that one spans y 200 to 260, these 236
    // to 260 and 206 to 230. Only one layout can therefore be visible at a time.
    c.businessNameField =
        new KLVEntryField(FW_CONTACT_BUSINESS_NAME, window.get(), at(10, 236, 250, 24), 0, FIELD_TYPE_STRING, 0, 0);
    c.businessDescriptionField = new KLVEntryField(FW_CONTACT_BUSINESS_DESCRIPTION, window.get(), at(10, 206, 250, 24),
                                                   0, FIELD_TYPE_STRING, 0, 0);
    auto list = [&](unsigned long id, IRectangle r) {
      return new KLVListBox(id, window.get(), window.get(), r, IListBox::defaultStyle(), 0, 0, 0, 0, 0, 0, 0, 0);
    };
    c.addressList = list(13130, at(10, 96, 540, 96));
    c.phoneList = list(13131, at(270, 200, 280, 94));
    c.codeList = list(13132, at(10, 48, 540, 42));
    RegisterFwContactWindow(&c);
    window->show();
    ITesting::processEventsFor(10);
  }
  // The registration goes first, so no pointer to the controls outlives the window; the base class
  // releases the class-wide state only after the records are gone.
  void TearDown() override {
    RegisterFwContactWindow(nullptr);
    window.reset();
    jo.reset();
    acme.reset();
    proto.reset();
    DataSetTest::TearDown();
  }
  std::unique_ptr<AIndividualContact> proto;
  std::unique_ptr<AContact> jo, acme;
  std::unique_ptr<KLVRecBrowse> window;
  FwContactWindowControls c;
};
}  // namespace

TEST_F(ContactDisplayTest, AnIndividualFillsItsFieldsAndLists) {
  KLVRecPresenter::of(jo.get()).displayRec(jo.get(), window.get());
  EXPECT_EQ(c.idField->IEntryField::text(), IString("C001"));
  // Empty name parts leave no gap, and the informal name "Joey" and the department "Sales" do not
  // appear.
  EXPECT_EQ(c.nameField->text(), IString("Mr. Jo Smith\nBuyer\nAcme Tools"));
  EXPECT_TRUE(c.nameField->isVisible());
  EXPECT_FALSE(c.businessNameField->isVisible());
  // The stored street "1 Works Rd\n" shows without its line break. Handles count from 1 and
  // selections from 0, so default address 2 is selection 1.
  EXPECT_EQ(listed(c.addressList),
            (std::vector<std::pair<std::string, unsigned long>>{
                {"Home   12 Main St, Springfield, IL 62701   front door", 1}, {"Work   1 Works Rd, Shelbyville, IL 62565", 2}}));
  EXPECT_EQ(c.addressList->selection(), 1u) << "the default address";
  // Phone type 10 has no label to show, so the row reads "Error" but keeps its place and handle.
  EXPECT_EQ(listed(c.phoneList), (std::vector<std::pair<std::string, unsigned long>>{
                                     {"Home   555-0100   evenings", 1}, {"Error  555-0110", 2}, {"Work   555-0120", 3}}));
  EXPECT_EQ(c.phoneList->selection(), 0u);
  // The handles are positions within the contact, not code numbers: Vendor is code 3 but has
  // handle 2.
  EXPECT_EQ(listed(c.codeList), (std::vector<std::pair<std::string, unsigned long>>{{"Client", 1}, {"Vendor", 2}}));
  EXPECT_TRUE(messages().empty());
  EXPECT_TRUE(ITesting::writePicture(*window, IString(picture("fernwick-contact.png"))));
}

TEST_F(ContactDisplayTest, ABusinessSwitchesTheLayoutAndAMissingCodeIsShown) {
  KLVRecPresenter::of(jo.get()).displayRec(jo.get(), window.get());
  // The code table has six records, so 40 names none. The change is made in memory only.
  acme->codes.at(1)->code.value = 40;
  KLVRecPresenter::of(acme.get()).displayRec(acme.get(), window.get());
  EXPECT_FALSE(c.nameField->isVisible());
  EXPECT_TRUE(c.businessNameField->isVisible());
  EXPECT_EQ(c.businessNameField->IEntryField::text(), IString("Acme Tools"));
  EXPECT_EQ(c.businessDescriptionField->IEntryField::text(), IString("Hardware"));
  EXPECT_EQ(listed(c.codeList), (std::vector<std::pair<std::string, unsigned long>>{{"<ERROR>", 1}}));
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], IString("Contact Code SubRec #1 is set to code #40 but this record number is invalid (it may "
                                   "be deleted).  To fix, assign Contact Code SubRec #1 a different code."));
  // Showing the individual again proves that the switch works in both directions in the same
  // window.
  KLVRecPresenter::of(jo.get()).displayRec(jo.get(), window.get());
  EXPECT_TRUE(c.nameField->isVisible());
  EXPECT_FALSE(c.businessDescriptionField->isVisible());
}

TEST_F(ContactDisplayTest, EntriesAreUpdatedOneByOne) {
  KLVRecPresenter::of(jo.get()).displayRec(jo.get(), window.get());
  AContactPhone* second = jo->phones.at(2);
  second->phoneNumber = "555-0111";
  UpdateContactPhoneEntry(second);
  EXPECT_EQ(c.phoneList->itemText(1), IString("Error  555-0111"));
  // A deleted sub-record loses its row, while the phone after it keeps handle 3; rows must be
  // matched by handle, not by index.
  second->markDeleted();
  UpdateContactPhoneEntry(second);
  EXPECT_EQ(listed(c.phoneList), (std::vector<std::pair<std::string, unsigned long>>{
                                     {"Home   555-0100   evenings", 1}, {"Work   555-0120", 3}}));
  // Clearing the flags undoes the deletion, so the update has to insert a row again rather than
  // change one.
  second->flags = 0;
  UpdateContactPhoneEntry(second);
  EXPECT_EQ(c.phoneList->itemHandle(1), 2u) << "back before the greater handle";
  // Jo has two addresses, so the new one gets handle 3 and its row is appended.
  auto* added = static_cast<AContactAddress*>(jo->addresses.newRec(DBCMD_NEW, 0, nullptr, 0, nullptr, 0));
  added->address = "9 New St";
  added->save();
  UpdateContactAddressEntry(added);
  EXPECT_EQ(listed(c.addressList).back(), (std::pair<std::string, unsigned long>{"Home   9 New St", 3}));
  jo->codes.at(2)->code.value = 2;
  UpdateContactCodeEntry(jo->codes.at(2));
  EXPECT_EQ(c.codeList->itemText(1), IString("client list"));
}

TEST_F(DataSetTest, ALinkShowsInItsWindow) {
  writeStandardSet(dir.path());
  ALink links;
  // Record 4 of the standard set links contact 2 to -1, which the two number fields must show
  // unchanged.
  auto* link = static_cast<ALink*>(links.newRec(DBCMD_RECNUM, 4, nullptr, DBFLAG_KEEP_PASSED, nullptr, 0));
  ASSERT_NE(link, nullptr);
  auto window = std::make_unique<KLVRecBrowse>(13580, link, nullptr, KLVBROWSE_BUTTON_BAR, 0, nullptr, nullptr);
  KLVRecPresenter::of(link).displayRec(link, window.get());
  window->show();
  ITesting::processEventsFor(10);
  // The qualified call reads the text through the base class, bypassing any version in
  // KLVEntryField.
  auto text = [&](unsigned long id) { return static_cast<KLVEntryField*>(window->windowWithId(id))->IEntryField::text(); };
  EXPECT_EQ(text(13582), IString("2"));
  EXPECT_EQ(text(13584), IString("-1"));
  EXPECT_EQ(text(13654), IString("owner"));
  EXPECT_EQ(text(13656), IString("owned"));
  EXPECT_TRUE(ITesting::writePicture(*window, IString(picture("fernwick-link.png"))));
  // Quitting goes through the command and the event loop, since the binding is expected to be
  // freed by closing, before the window object is destroyed.
  ITesting::sendCommand(*window, KLVCMD_QUIT);
  ITesting::processEventsFor(10);
  EXPECT_EQ(ALink::classState.displayTable, nullptr) << "the window's closing frees the binding";
  // The record pointer is taken while the window still exists; the record is deleted only after
  // the window that refers to it.
  KLVRec* last = window->curRec;
  window.reset();
  delete last;
}
