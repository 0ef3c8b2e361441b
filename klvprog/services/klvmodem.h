// KLVModem: tone dialling through a modem that understands AT commands, on one
// of the serial ports Com1 to Com4. The port is opened for one call only;
// closing it hangs the modem up and leaves the call on the handset.
#pragma once
#include "klvstring.h"

class KLVComboBox;

// Empties the list and adds the port choices "None", "Com1" ... "Com4". Always 0.
int LoadModemList(unsigned int options, KLVComboBox* list);

class KLVModem {
public:
  KLVModem() : portName_("Com1") {}
  // Leaves a port that is still open alone: the owner closes it first.
  ~KLVModem() = default;

  // Opens the port (null keeps the current port name); 0, or 10012 after a message.
  int open(const char* port);
  // Dials number on the port (opening and closing it when it is not open yet) and
  // asks the user to pick up the phone; 0, or the failure of open.
  int dial(const char* number, const char* port);
  int close();

  bool isOpen() const { return handle_ >= 0; }
  const KLVString& portName() const { return portName_; }

  // The device of a port name: Com1 to Com4 (any case) are /dev/ttyS0 to
  // /dev/ttyS3, unless the user's profile names another device under the key
  // "Com1Device" ... "Com4Device" of application Quorvale; empty for other names.
  static KLVString deviceForPort(const KLVString& port);

private:
  int handle_ = -1;
  KLVString portName_;
};
