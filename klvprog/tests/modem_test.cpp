/*
 * Drives KLVModem and compares two results with exact text: the bytes that reach the port and the
 * message boxes that ITesting records. The fixture must point the configuration folder at its own
 * directory before it writes the Com1 entry, and each test then dials or opens against that entry.
 * A modem that dial has to open itself is closed again, while one the caller opened stays open.
 * The last two tests do without the fixture and cover the names of serial devices and the filling
 * of the port list.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <string>
#include "controls.h"
#include "iframe.h"
#include "iprofile.h"
#include "klvmodem.h"
#include "testing.h"

namespace {
// A pseudo-terminal stands in for the serial port: the user's profile (in a
// folder of the test's own) points Com1 at its slave side, and the test reads
// what the modem was sent from the master side.
class ModemTest : public ::testing::Test {
protected:
  void SetUp() override {
    // setenv may invalidate the pointer getenv returned, so the old value is copied into a string
    // first. hadConfig_ keeps a variable that was unset apart from one that was empty, since
    // TearDown must restore either state.
    const char* old = std::getenv("XDG_CONFIG_HOME");
    hadConfig_ = old != nullptr;
    if (old) oldConfig_ = old;
    dir_ = std::filesystem::temp_directory_path() / ("klvmodem-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);

    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    // When an assertion fails here gtest skips the test body but still runs TearDown, which is why
    // master_ starts at -1 and is checked before it is closed.
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    // The slave side can be opened by name once grantpt and unlockpt have both succeeded, so they
    // come before the name goes into the profile.
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = ptsname(master_);
    IProfile::userProfile().addOrReplaceElementWithKey("Com1Device", slave_, "Quorvale");
    ITesting::clearShownMessages();
  }
  void TearDown() override {
    if (master_ >= 0) ::close(master_);
    if (hadConfig_) setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
    std::filesystem::remove_all(dir_);
  }

  // What the port received, waiting a moment for it.
  std::string received() {
    std::string all;
    pollfd p{master_, POLLIN, 0};
    // Each round waits up to 200 ms, so reading ends after that long without new bytes. A test
    // that expects nothing to be sent always pays this wait.
    while (::poll(&p, 1, 200) > 0 && (p.revents & POLLIN)) {
      char buffer[512];
      ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) break;
      all.append(buffer, static_cast<size_t>(n));
    }
    return all;
  }
  // Whether every descriptor of the port's side is closed.
  bool portClosed() {
    // No events are requested because poll reports POLLHUP regardless, and the zero timeout makes
    // this a look at the present state.
    pollfd p{master_, 0, 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLHUP);
  }
  std::string lastMessage() {
    auto shown = ITesting::shownMessages();
    return shown.empty() ? std::string() : shown.back().text.std();
  }

  int master_ = -1;
  std::string slave_;
  std::filesystem::path dir_;
  bool hadConfig_ = false;
  std::string oldConfig_;
};

// The number ends where the extension begins: '555-0100 ' is dialled with its trailing space, and
// ' 12' appears just in the message for the user to key in.
TEST_F(ModemTest, DialSendsToneCommandAndNamesExtension) {
  KLVModem modem;
  EXPECT_EQ(modem.dial("555-0100 ext 12", "Com1"), 0);
  EXPECT_EQ(received(), "ATDT 555-0100 \r");
  EXPECT_EQ(lastMessage(), "Dialing '555-0100 ' on 'Com1'.\n Extension number is ' 12'. \nPick up phone then select OK.");
  auto shown = ITesting::shownMessages();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_TRUE(IMessageBox::Style(shown[0].style).has(IMessageBox::informationIcon));
  EXPECT_EQ(shown[0].style & IMessageBox::buttonMask, IMessageBox::okCancelButton.asUnsignedLong());
  EXPECT_FALSE(modem.isOpen());
  EXPECT_TRUE(portClosed());
}

// The return inside the text is dropped along with A, H and the semicolon, while T, the plus signs
// and the digits stay. '\r+++ATH0;' thus becomes '+++T0', and the single return sent is the one
// that ends the command.
TEST_F(ModemTest, NumberIsFilteredToDiallingCharacters) {
  KLVModem modem;
  EXPECT_EQ(modem.dial("9,(555) 01#*+00\r+++ATH0;", "COM1"), 0);
  EXPECT_EQ(received(), "ATDT 9,(555) 01#*+00+++T0\r");
  EXPECT_EQ(lastMessage(), "Dialing '9,(555) 01#*+00+++T0' on 'COM1'.\n Pick up phone then select OK.");
}

TEST_F(ModemTest, OpenModemStaysOpenAfterDial) {
  KLVModem modem;
  ASSERT_EQ(modem.open(nullptr), 0);   // the new modem's port is Com1
  EXPECT_EQ(modem.dial("123", "Com1"), 0);
  EXPECT_TRUE(modem.isOpen());
  EXPECT_EQ(received(), "ATDT 123\r");
  EXPECT_FALSE(portClosed());
  EXPECT_EQ(modem.close(), 0);
  EXPECT_FALSE(modem.isOpen());
  EXPECT_TRUE(portClosed());
}

TEST_F(ModemTest, PortsThatCannotBeDialled) {
  struct Case {
    const char* port;
    std::string message;
  } cases[] = {
      {"None", "The Modem Port is currently set to 'None'.  You must set it to the COM port of your modem in order to dial."},
      {"NONE", "The Modem Port is currently set to 'None'.  You must set it to the COM port of your modem in order to dial."},
      {"Com3", "Unable to open communications port 'Com3'"},
      {"/etc/passwd", "Unable to open communications port '/etc/passwd'"},
  };
  // Without this entry Com3 would map to a serial device the machine may really have, and the case
  // would depend on the hardware.
  IProfile::userProfile().addOrReplaceElementWithKey("Com3Device", (dir_ / "no-such-device").string(), "Quorvale");
  for (const Case& c : cases) {
    ITesting::clearShownMessages();
    KLVModem modem;
    EXPECT_EQ(modem.dial("123", c.port), 10012) << c.port;
    EXPECT_FALSE(modem.isOpen()) << c.port;
    auto shown = ITesting::shownMessages();
    ASSERT_EQ(shown.size(), 1u) << c.port;
    EXPECT_EQ(shown[0].text.std(), c.message);
    EXPECT_TRUE(IMessageBox::Style(shown[0].style).has(IMessageBox::errorIcon));
  }
  EXPECT_EQ(received(), "");
}

// A failed open still records the port it was given, so opening with a null name tries 'None'
// again and shows a second message.
TEST_F(ModemTest, OpenWithoutPortKeepsPortName) {
  KLVModem modem;
  ASSERT_EQ(modem.open("None"), 10012);
  EXPECT_EQ(modem.open(nullptr), 10012);
  EXPECT_EQ(modem.portName(), IString("None"));
  EXPECT_EQ(ITesting::shownMessages().size(), 2u);
}

TEST(ModemDevices, PortNamesMapToSerialDevices) {
  const char* old = std::getenv("XDG_CONFIG_HOME");
  std::string saved = old ? old : "";
  // With no profile to read, the built-in names apply: Com1 to Com4 give ttyS0 to ttyS3 in either
  // case, and other names, device paths included, give an empty string.
  setenv("XDG_CONFIG_HOME", "/nonexistent-klvmodem-config", 1);
  EXPECT_EQ(KLVModem::deviceForPort("Com1"), IString("/dev/ttyS0"));
  EXPECT_EQ(KLVModem::deviceForPort("com4"), IString("/dev/ttyS3"));
  EXPECT_EQ(KLVModem::deviceForPort("Com5"), IString(""));
  EXPECT_EQ(KLVModem::deviceForPort("/dev/ttyS0"), IString(""));
  if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
}
TEST(ModemList, HoldsTheFivePortChoices) {
  IFrameWindow frame(0x1000, nullptr, nullptr);
  auto* list = new KLVComboBox(0x1001, &frame, &frame, IRectangle(0, 0, 100, 100), IComboBox::defaultStyle(), 0,
                               KLVLIST_KIND_COMBO_POSITION, 0, 0, 0, 0);
  // The entry added beforehand shows that LoadModemList empties the list before filling it;
  // otherwise Com9 would come first of six.
  list->addAsLast("Com9");
  EXPECT_EQ(LoadModemList(0, list), 0);
  std::vector<std::string> entries;
  for (unsigned long i = 0; i < list->count(); ++i) entries.push_back(list->itemText(i).std());
  EXPECT_EQ(entries, (std::vector<std::string>{"None", "Com1", "Com2", "Com3", "Com4"}));
}
}  // namespace
