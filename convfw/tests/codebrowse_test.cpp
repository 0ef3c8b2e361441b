// The code browse window on dialog 13320: showing a code, refusing a save
// without a name, the active check box and its flag bit, and a picture.
#include <filesystem>
#include "controls.h"
#include "fwfixture.h"
#include "idll.h"
#include "picturepath.h"

using namespace FwFixture;

namespace {
// Each test opens a browse window on one record of the standard set. codes is the prototype that
// supplies the records, so TearDown closes the window before it lets codes go.
class CodeBrowseTest : public DataSetTest {
protected:
  void SetUp() override {
    DataSetTest::SetUp();
    writeStandardSet(dir.path());
    codes = std::make_unique<ACode>();
  }
  void TearDown() override {
    close();
    codes.reset();
    DataSetTest::TearDown();
  }
  void open(unsigned long recNum) {
    auto* rec = static_cast<ACode*>(codes->newRec(DBCMD_RECNUM, recNum, nullptr, DBFLAG_KEEP_PASSED, nullptr, 0));
    // A failed ASSERT_NE leaves just this helper, not the calling test.
    ASSERT_NE(rec, nullptr);
    window = std::make_unique<ACodeBrowse>(rec, nullptr, 0);
    window->show();
    ITesting::processEventsFor(20);
  }
  void close() {
    // Commands can move the window to another record, so the one to delete is taken from curRec,
    // and before the window goes. The delete waits until the window no longer uses it.
    KLVRec* last = window ? window->curRec : nullptr;
    window.reset();
    delete last;
  }
  KLVEntryField* field(unsigned long id) { return dynamic_cast<KLVEntryField*>(window->windowWithId(id)); }
  // The qualified call takes the base class's text, bypassing any override in KLVEntryField.
  IString shown(unsigned long id) { return field(id)->IEntryField::text(); }
  void command(unsigned long id) {
    ITesting::sendCommand(*window, id);
    ITesting::processEventsFor(10);
  }
  std::unique_ptr<ACode> codes;
  std::unique_ptr<ACodeBrowse> window;
};
}  // namespace

TEST_F(CodeBrowseTest, ShowsTheCodeAndItsActiveState) {
  open(1);
  EXPECT_EQ(shown(FW_CODE_NAME), IString("Client"));
  EXPECT_EQ(shown(FW_CODE_DESCRIPTION), IString("Buys from us"));
  ASSERT_NE(ACode::activeBox, nullptr);
  EXPECT_TRUE(ACode::activeBox->isSelected());
  // Filling the fields and the check box must not count as a change.
  EXPECT_EQ(KLVRecPresenter::of(window->curRec).hasRecChanged(window->curRec, window.get()), 0);
  command(KLVCMD_LAST);
  EXPECT_EQ(window->curRec->recNum, 6u);
  command(KLVCMD_PREVIOUS);
  EXPECT_EQ(window->curRec->recNum, 5u);
  EXPECT_EQ(shown(FW_CODE_NAME), IString("Dormant"));
  EXPECT_FALSE(ACode::activeBox->isSelected()) << "an inactive code";
  ACode::activeBox->select(true);
  EXPECT_EQ(KLVRecPresenter::of(window->curRec).hasRecChanged(window->curRec, window.get()), 1);

  EXPECT_TRUE(ITesting::writePicture(*window, IString(TestPicturePath("fernwick-code-browse.png"))));
}

TEST_F(CodeBrowseTest, ASaveWithoutANameIsRefused) {
  open(1);
  field(FW_CODE_NAME)->setText("");
  command(KLVCMD_SAVE);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], IResourceLibrary("KLVOOV01").loadString(FW_MSG_CODE_NAME_EMPTY));
  // Fetching the record again through codes, not from the window, shows what is stored.
  auto stored = get<ACode>(*codes, 1);
  EXPECT_STREQ(stored->name.c_str(), "Client") << "nothing written";
  EXPECT_TRUE(window->isVisible());
}

TEST_F(CodeBrowseTest, ClearingActiveAndSavingSetsTheInactiveBit) {
  open(2);
  ACode::activeBox->select(false);
  field(FW_CODE_DESCRIPTION)->setText("all of them");
  command(KLVCMD_SAVE);
  EXPECT_TRUE(messages().empty());
  auto stored = get<ACode>(*codes, 2);
  EXPECT_EQ(stored->flags & RECFLAG_INACTIVE, RECFLAG_INACTIVE);
  EXPECT_STREQ(stored->description.c_str(), "all of them");
  // The slot as stored: flag byte, name, description, zeros.
  Bytes file = readFile(dir.file("code.db"));
  // Four bytes precede the slots of 103 bytes each, so record 2 covers offsets 107 to 209.
  Bytes slot(file.begin() + 4 + 103, file.begin() + 4 + 206);
  Bytes expected = named(RECFLAG_INACTIVE, "client list", "all of them");
  expected.resize(103, 0);
  EXPECT_EQ(slot, expected);
  // The index follows the save.
  ACodeSearch search(1, "client");
  // An inactive code stays in the name index: record 2 is still found beside record 1, and the
  // lower case search text meets Client too.
  EXPECT_EQ(walk(*codes, &search), (std::vector<unsigned long>{1, 2}));
}
