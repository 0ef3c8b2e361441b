/*
 * Dials a phone number through a modem on a serial port and leaves the call to the user's handset.
 * Dialling opens the port when needed, reduces the number to characters a modem dials, writes one
 * command and shows a message; a port opened for the call is closed after that. The descriptor is
 * what tells whether a port is open, and the last port name given to open is kept for later calls
 * without one.
 */
#include "klvmodem.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include "controls.h"
#include "imsgbox.h"
#include "iprofile.h"
#include "klvprog.h"

namespace {
constexpr unsigned long MSG_MODEM_PORT_NONE = 1129;
constexpr size_t MAX_NUMBER_LENGTH = 255;

// Only characters a modem dials: a phone field holding a carriage return or
// further AT commands must not reach the modem as commands.
bool isDiallingChar(char c) {
  // Letters count in upper case only, so the text must be upper-cased before it is filtered, as
  // dial does.
  if (c >= '0' && c <= '9') return true;
  switch (c) {
    case ' ': case '*': case '#': case ',': case '+': case '(': case ')': case '-':
    case 'W': case 'P': case 'T':
      return true;
    default:
      return false;
  }
}

KLVString diallingCharacters(const KLVString& number) {
  KLVString kept;
  for (char c : number.std())
    if (isDiallingChar(c)) kept += c;
  return kept;
}

// Raw, no modem-status wait, hang-up on close; the speed stays as the port has it.
void setRawMode(int fd) {
  termios t{};
  if (tcgetattr(fd, &t) != 0) return;
  cfmakeraw(&t);
  t.c_cflag |= CLOCAL | CREAD | HUPCL;
  tcsetattr(fd, TCSANOW, &t);
}

void writeAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part of the bytes; each round goes on behind those already taken.
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // not reported: the user notices when the modem does not dial
    done += static_cast<size_t>(n);
  }
}
}  // namespace

int LoadModemList(unsigned int, KLVComboBox* list) {
  list->removeAll();
  for (const char* port : {"None", "Com1", "Com2", "Com3", "Com4"}) list->addAsLast(port);
  return RC_OK;
}

KLVString KLVModem::deviceForPort(const KLVString& port) {
  static const char* const names[] = {"Com1", "Com2", "Com3", "Com4"};
  for (int i = 0; i < 4; ++i) {
    if (IText::compareNoCase(port.std(), names[i]) != 0) continue;
    // The key is built from the table's spelling, so "COM1" also finds "Com1Device".
    IString device = IProfile::userProfile().elementWithKey(IString(names[i]) + "Device", "Quorvale");
    if (!device.isEmpty()) return device;
    return KLVString("/dev/ttyS") + IString(i);
  }
  return KLVString();
}

int KLVModem::open(const char* port) {
  // The name is kept even when opening fails.
  if (port) portName_ = port;
  if (IText::compareNoCase(portName_.std(), "None") == 0) {
    KLVMsg::userMsg(MSG_MODEM_PORT_NONE, KLVStyle::failure, nullptr);
    return RC_FAILED;
  }
  // The old port is given up before the new one is tried, so a failure below leaves none open.
  if (isOpen()) close();
  KLVString device = deviceForPort(portName_);
  int fd = -1;
  if (!device.isEmpty()) {
    // Non-blocking, so that a port without carrier does not hold the caller.
    fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    // The device must be a terminal and accept exclusive use; otherwise the descriptor is closed
    // here.
    if (fd >= 0 && (!isatty(fd) || ioctl(fd, TIOCEXCL) != 0)) {
      ::close(fd);
      fd = -1;
    }
  }
  if (fd < 0) {
    KLVMsg::userMsg(KLVString("Unable to open communications port '") + portName_ + "'", KLVStyle::failure, nullptr);
    return RC_FAILED;
  }
  setRawMode(fd);
  handle_ = fd;
  return RC_OK;
}

int KLVModem::dial(const char* number, const char* port) {
  bool openedHere = false;
  if (!isOpen()) {
    int result = open(port);
    if (result != RC_OK) return result;
    openedHere = true;
  }

  KLVString text(number ? number : "");
  text.upperCase();
  text = KLVString(text.std().substr(0, IText::cutLength(text.std(), MAX_NUMBER_LENGTH)));
  KLVString extension;
  bool hasExtension = false;
  // Positions count from 1, and 0 means not found. In "555-1234 EXT 12" at is 10: the extension is
  // " 12" and the number "555-1234 ". The cut must come before the filter, which would let the T
  // of EXT through. The extension is only shown, not dialled.
  if (size_t at = text.indexOf("EXT")) {
    hasExtension = true;
    extension = text.subString(at + 3);
    text = text.subString(1, at - 1);
  }
  KLVString dialled = diallingCharacters(text);
  KLVString shownPort = port ? KLVString(port) : portName_;

  KLVString message = KLVString("Dialing '") + dialled + "' on '" + shownPort + "'.\n ";
  if (hasExtension) message += KLVString("Extension number is '") + extension + "'. \n";
  message += "Pick up phone then select OK.";

  writeAll(handle_, "ATDT " + dialled.std() + "\r");
  KLVMsg::userMsg(message, IMessageBox::okCancelButton | IMessageBox::informationIcon | IMessageBox::moveable, nullptr);

  // Closing hangs up, so it waits until after the message; a port the caller had opened stays
  // open.
  if (openedHere) close();
  return RC_OK;
}

int KLVModem::close() {
  if (handle_ >= 0) ::close(handle_);
  // With -1 a second close does nothing and cannot hit a descriptor number reused since.
  handle_ = -1;
  return RC_OK;
}
