// Reading contact.db: individuals and businesses with their arrays, the record
// factory by kind, deleted records, new sub-records, an address's option boxes,
// packing, and damaged files.
#include "controls.h"
#include "fwfixture.h"
#include "iframe.h"
#include "klvpack.h"

using namespace FwFixture;

namespace {
// Tests reach the stored records through proto, an individual that serves as the way into the
// table; contact(n) hands the caller a record to own, of whatever class the slot calls for.
class ContactDbTest : public DataSetTest {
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
  std::unique_ptr<AContact> contact(unsigned long n) { return get<AContact>(*proto, n); }
  std::unique_ptr<AIndividualContact> proto;
};
}  // namespace

TEST_F(ContactDbTest, AnIndividualReadsItsFieldsAndArrays) {
  // The count includes record 4, which is deleted.
  EXPECT_EQ(proto->numRecs(), 8u);
  auto c = contact(1);
  ASSERT_NE(c, nullptr);
  auto* jo = dynamic_cast<AIndividualContact*>(c.get());
  ASSERT_NE(jo, nullptr);
  EXPECT_EQ(jo->kind.value, 1);
  EXPECT_STREQ(jo->id.c_str(), "C001");
  EXPECT_STREQ(jo->lastName.c_str(), "Smith");
  EXPECT_STREQ(jo->informalName.c_str(), "Joey");
  EXPECT_STREQ(jo->jobTitle.c_str(), "Buyer");
  EXPECT_STREQ(jo->businessDescription.c_str(), "Tools for all");
  // Two addresses with the second as default.
  EXPECT_EQ(jo->addresses.numItems, 2);
  // Pointer equality shows that the default is the element itself and not a copy; at counts from
  // 1.
  EXPECT_EQ(jo->addresses.defaultElement(), jo->addresses.at(2));
  EXPECT_STREQ(jo->addresses.at(1)->city.c_str(), "Springfield");
  EXPECT_STREQ(jo->addresses.at(2)->address.c_str(), "1 Works Rd\n");
  // A phone of type 10 is kept as it is.
  EXPECT_EQ(jo->phones.at(2)->type.value, 10);
  // The code array has no default byte: its first element follows the count.
  ASSERT_EQ(jo->codes.numItems, 2);
  EXPECT_EQ(jo->codes.at(1)->code.value, 1);
  EXPECT_STREQ(jo->codes.at(1)->note.c_str(), "since 1994");
  EXPECT_EQ(jo->codes.at(2)->code.value, 3);
  EXPECT_STREQ(jo->files.at(1)->fileName.c_str(), "Cont1.001");
  EXPECT_EQ(jo->files.at(1)->date.code, kDay1);
  ASSERT_EQ(jo->actions.numItems, 3);
  EXPECT_EQ(jo->actions.at(2)->type.value, 3);
  EXPECT_EQ(jo->actions.at(2)->frequency.value, 2);
  EXPECT_EQ(jo->actions.at(2)->time.code, 700u);
  EXPECT_STREQ(jo->actions.at(2)->note.c_str(), "bring samples");
  EXPECT_TRUE(messages().empty());
}

TEST_F(ContactDbTest, ABusinessAndTheKindsComeFromTheSlot) {
  auto b = contact(2);
  // proto is an individual, so this cast succeeds only if the class follows the stored kind rather
  // than the prototype.
  auto* acme = dynamic_cast<ABusinessContact*>(b.get());
  ASSERT_NE(acme, nullptr);
  EXPECT_STREQ(acme->businessName.c_str(), "Acme Tools");
  EXPECT_STREQ(acme->businessDescription.c_str(), "Hardware");
  EXPECT_EQ(acme->phones.numItems, 2);
  // Kind 3 reads as an individual that keeps its kind.
  auto odd = contact(5);
  ASSERT_NE(dynamic_cast<AIndividualContact*>(odd.get()), nullptr);
  EXPECT_EQ(odd->kind.value, 3);
  // The factory: 0 counts as 1, 2 is a business.
  std::unique_ptr<AContact> zero(NewFwContactRec(0)), two(NewFwContactRec(2));
  EXPECT_EQ(zero->kind.value, 1);
  EXPECT_TRUE(zero->isIndividual());
  EXPECT_FALSE(two->isIndividual());
}

TEST_F(ContactDbTest, DeletedRecordsCountButAreWalkedPast) {
  // Record 4 is absent from the walk, yet the direct request by number below still returns it with
  // its flag set.
  EXPECT_EQ(walk(*proto, nullptr), (std::vector<unsigned long>{1, 2, 3, 5, 6, 7, 8}));
  auto gone = contact(4);
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->flags & RECFLAG_DELETED, RECFLAG_DELETED);
}

TEST_F(ContactDbTest, NamesInTheThreeOrders) {
  auto jo = contact(1);
  KLVString name;
  struct Case { char order; const char* expected; } cases[] = {
      {'F', "Acme Tools/Mr. Jo Smith"}, {'L', "Mr. Jo Smith/Acme Tools"}, {'N', "Mr. Jo Smith"}};
  // F puts the business before the person, L puts it after, and N leaves it out.
  for (const Case& c : cases) {
    jo->getName(name, c.order);
    EXPECT_STREQ(name.c_str(), c.expected) << c.order;
  }
  AIndividualContact onlyBusiness;
  onlyBusiness.businessName = "Acme";
  // With the person's name empty the slash goes as well, and N gives an empty text.
  for (const Case& c : {Case{'F', "Acme"}, Case{'L', "Acme"}, Case{'N', ""}}) {
    onlyBusiness.getName(name, c.order);
    EXPECT_STREQ(name.c_str(), c.expected) << c.order;
  }
  EXPECT_STREQ(onlyBusiness.getKeyName().c_str(), "") << "an individual sorts by its last name only";
  auto smyth = contact(3);
  smyth->getName(name, 'N');
  // The suffix follows a comma, and the parts before it are joined by single blanks.
  EXPECT_STREQ(name.c_str(), "John Q Smyth, Jr.");
}

TEST_F(ContactDbTest, ACutBodyLeavesTheRestAtItsDefaults) {
  Out cut;
  // The body ends right after its fifth text, the last name. The later fields are absent, which is
  // accepted, unlike a text or an array cut in the middle.
  cut.text("C9").text("").text("Al").text("").text("Short");
  writeContacts(dir.path(), {{0, 1, cut.b}});
  releaseAll();
  resetAll();
  // proto was made over the standard set, so it is replaced once the new files are in place.
  proto = std::make_unique<AIndividualContact>();
  auto c = contact(1);
  ASSERT_NE(c, nullptr);
  auto* al = static_cast<AIndividualContact*>(c.get());
  EXPECT_STREQ(al->lastName.c_str(), "Short");
  EXPECT_STREQ(al->suffix.c_str(), "");
  EXPECT_EQ(al->addresses.numItems, 0);
  EXPECT_STREQ(al->businessName.c_str(), "");
}

TEST_F(ContactDbTest, NewSubRecordsTakeTheirDefaults) {
  auto jo = contact(1);
  auto acme = contact(2);
  // The type default depends on the owner, 1 for an individual and 2 for a business, while a new
  // address starts with options 2 for both.
  struct Case { AContact* owner; long type; } cases[] = {{jo.get(), 1}, {acme.get(), 2}};
  for (const Case& c : cases) {
    std::unique_ptr<KLVRec> a(c.owner->addresses.newRec(DBCMD_NEW, 0, nullptr, 0, nullptr, 0));
    EXPECT_EQ(static_cast<AContactAddress*>(a.get())->type.value, c.type);
    EXPECT_EQ(static_cast<AContactAddress*>(a.get())->options.value, 2);
    std::unique_ptr<KLVRec> p(c.owner->phones.newRec(DBCMD_NEW, 0, nullptr, 0, nullptr, 0));
    EXPECT_EQ(static_cast<AContactPhone*>(p.get())->type.value, c.type);
  }
  std::unique_ptr<KLVRec> f(jo->files.newRec(DBCMD_NEW, 0, nullptr, 0, nullptr, 0));
  // Contact 1 already has Cont1.001, so the next file takes 002.
  EXPECT_STREQ(static_cast<AContactFile*>(f.get())->fileName.c_str(), "Cont1.002");
  // A contact not yet saved names its files after the record count plus 1.
  AIndividualContact fresh;
  std::unique_ptr<KLVRec> g(fresh.files.newRec(DBCMD_NEW, 0, nullptr, 0, nullptr, 0));
  // Eight records, the deleted one included, make the new contact number 9, and its first file is
  // 001.
  EXPECT_STREQ(static_cast<AContactFile*>(g.get())->fileName.c_str(), "Cont9.001");
  EXPECT_EQ(static_cast<AContactFile*>(g.get())->type.value, 1);
  std::unique_ptr<KLVRec> act(jo->actions.newRec(DBCMD_NEW, 0, nullptr, 0, nullptr, 0));
  auto* action = static_cast<AContactAction*>(act.get());
  EXPECT_EQ(action->frequency.value, 1);
  EXPECT_EQ(action->completed.value, 0);
  // The contact search does not take codes 0 and 1 as dates, so a usable default must lie above
  // them.
  EXPECT_GT(action->date.code, 1u);
  EXPECT_NE(action->time.code, KLVTime::emptyCode);
}

TEST_F(ContactDbTest, AnAddressHasChangedWhenAnOptionBoxDiffersFromItsBit) {
  auto jo = contact(1);
  AContactAddress* address = jo->addresses.at(1);
  ASSERT_NE(address, nullptr);
  // The value is 10. Box i stands for bit i + 1, so boxes 0 and 2 are selected below to agree with
  // it.
  address->options.value = 2 | 8;   // bits 1 and 3
  EXPECT_EQ(KLVRecPresenter::of(address).hasRecChanged(address, nullptr), 0) << "no boxes registered";
  IFrameWindow frame(0x1000, nullptr, nullptr);
  KLVCheckBox* boxes[4];
  for (int i = 0; i < 4; ++i) {
    boxes[i] = new KLVCheckBox(0x1001 + i, &frame, &frame, IRectangle(0, 20 * i, 100, 20 * i + 15),
                               ICheckBox::defaultStyle(), 0, 0, 0);
    boxes[i]->select(i == 0 || i == 2);
    AContactAddress::optionBoxes[i] = boxes[i];
  }
  EXPECT_EQ(KLVRecPresenter::of(address).hasRecChanged(address, nullptr), 0) << "every box as its bit";
  // Each box is flipped alone and then put back, so a difference in any one of the four must be
  // noticed by itself.
  for (int i = 0; i < 4; ++i) {
    boxes[i]->select(!boxes[i]->isSelected());
    EXPECT_EQ(KLVRecPresenter::of(address).hasRecChanged(address, nullptr), 1) << "box of bit " << i + 1;
    boxes[i]->select(!boxes[i]->isSelected());
  }
  // Bits 0 and 5 to 7 have no box.
  address->options.value |= 1 | 32 | 128;
  // The value is now 171, but its bits 1 to 4 are still those of 10.
  EXPECT_EQ(KLVRecPresenter::of(address).hasRecChanged(address, nullptr), 0);
  address->ramFlags |= RECFLAG_CHANGED;
  EXPECT_EQ(KLVRecPresenter::of(address).hasRecChanged(address, nullptr), 1) << "the record's own change mark";
  address->ramFlags &= ~RECFLAG_CHANGED;
  // The array is static and outlives the test, while the boxes were made on its local frame;
  // pointers left behind would reach later tests.
  for (KLVCheckBox*& box : AContactAddress::optionBoxes) box = nullptr;
}

TEST_F(ContactDbTest, PackingLeavesDeletedElementsOut) {
  auto c = contact(2);
  c->phones.at(2)->markDeleted();
  KLVPackBuffer buffer(256, 256);
  ASSERT_EQ(c->phones.pack(buffer, 1), 0);
  // The first byte counts 1 phone, not 2; the default byte and the phone that is left follow.
  EXPECT_EQ(Bytes(buffer.buffer, buffer.buffer + buffer.curOffset),
            (Out().u8(1).u8(1).u8(2).text("555-0200").text("").b));
}

TEST_F(ContactDbTest, DamagedRecordsGiveAResultCodeAndNoReadOutsideTheData) {
  Individual ok{"OK", "", "A", "", "Fine", "", "", {}, "", "", "", ""};
  Bytes good = body(ok);
  Bytes noZero = Out().text("C1").b;
  // No closing zero follows abc, so the second text has no end within the body.
  noZero.insert(noZero.end(), {'a', 'b', 'c'});   // a text that runs to the end
  Bytes countPast = Out().text("C2").text("").text("").text("").text("Past").text("").text("").b;
  countPast.insert(countPast.end(), {5, 1});       // five addresses announced, none there
  Bytes cutInt = Out().text("C3").text("").text("").text("").text("Cut").text("").text("").u8(0).u8(1).u8(0).u8(1).u8(1).b;
  // Addresses and phones are given as count 0 and default 1, then one code is announced. Its
  // number needs two bytes and gets only this one.
  cutInt.push_back(7);                             // a code cut inside its 16 bits
  std::vector<Contact> set = {{0, 1, good}, {0, 1, noZero}, {0, 1, countPast}, {0, 1, cutInt}, {0, 1, good}};
  writeContacts(dir.path(), set);
  // A slot whose body lies outside contact.dbv.
  Bytes db = readFile(dir.file("contact.db"));
  Out bad;
  bad.u8(0).u8(1).u32(1000).u32(50);
  // Behind the five slots written above, this one becomes record 6.
  db.insert(db.end(), bad.b.begin(), bad.b.end());
  writeFile(dir.file("contact.db"), db);
  releaseAll();
  resetAll();
  proto = std::make_unique<AIndividualContact>();
  // Messages from the setup must not reach the last check, which is about the loads alone.
  ITesting::clearShownMessages();
  struct Case { unsigned long recNum; int result; } cases[] = {
      {1, 0}, {2, RC_READ_FAILED}, {3, RC_READ_FAILED}, {4, RC_READ_FAILED}, {5, 0}, {6, RC_READ_FAILED}};
  for (const Case& c : cases) {
    // A new record for each load keeps one case from leaving fields to the next, and load is
    // called directly because it returns the result code. Records 1 and 5 are intact and show that
    // the damage between them does not spread.
    AIndividualContact rec;
    EXPECT_EQ(rec.load(c.recNum), c.result) << c.recNum;
  }
  EXPECT_TRUE(messages().empty()) << "no assertion report for outside data";
}
