// The options of a Fernwick installation: contacts.dbo (836 bytes: twelve label
// formats and ten file types, packed, then zero bytes), the label positions in
// fLabel.dbo (24 bytes), and four settings in the user profile under
// "Fernwick".
#pragma once
#include "klvfile.h"
#include "klvint.h"
#include "klvsettings.h"
#include "klvstring.h"

class KLVComboBox;

constexpr unsigned long FW_OPTIONS_SIZE = 836;
constexpr int FW_LABEL_FORMATS = 12;
constexpr int FW_FILE_TYPES = 10;

enum : unsigned long {
  FW_MSG_NEW_OPTIONS = 12104,
  FW_MSG_PROFILE_WRITE = 12121,
  FW_MSG_LABEL_FILE = 12122,
  FW_MSG_OPTIONS_IN_USE = 12123,
  FW_MSG_OPTIONS_TOO_LONG = 12124,
  FW_MSG_OPTIONS_OPEN = 12125,
};

struct AContactLabelFormat {
  KLVString name;
  KLVInt count1{0, 8, 0, 0}, count2{0, 8, 0, 0};
  KLVInt measures[6] = {{0, 16, 0, 0}, {0, 16, 0, 0}, {0, 16, 0, 0}, {0, 16, 0, 0}, {0, 16, 0, 0}, {0, 16, 0, 0}};
};

struct AContactFileType {
  KLVString name;
  KLVString program;   // the program that opens files of the type
};

// fLabel.dbo: two bytes per label format.
class AContactLabelFile : public KLVFile {
public:
  // Reads the file, or creates it with every byte 1; 0 or the open's result.
  int read();
  // The two bytes of label format n (1-12), or all 24 for 0; 0 or the open's result.
  int write(int n);
  unsigned long byteCount = 24;
  unsigned char table[24] = {};
};

class AContactOptions : public KLVDataFile {
public:
  // fileName is looked for in the data directory.
  AContactOptions(const char* fileName, unsigned long dataSize, KLVFile::openModes mode);

  // The file (created with the defaults when missing), then the profile; 0.
  int load() override;
  // The default options and then the profile, without a question or a file; 0.
  int useDefaults();
  // Bit 0 of flags reads fLabel.dbo first. Options that do not fit the file are
  // refused with message 12124 and 10012, and nothing is written; else 0.
  int save(unsigned int flags) override;
  // Asks before a new options file is made (Cancel: 10012), then the defaults.
  int init() override;
  void pack(KLVPackBuffer& buffer) override;
  // Reads only what the data holds and the lists have room for.
  void unpack(KLVPackBuffer& buffer) override;
  void setupDialog(KLVDataFileDialog*) override {}

  // Editing: opens contacts.dbo unless it is open (message 12125 and 11006 when
  // it cannot be), locks it whole and loads it. While another user holds it,
  // message 12123 asks: Yes tries again, No leaves the object read-only (0),
  // Cancel gives 110019.
  int beginEdit();
  // Ends an edit that beginEdit began: the lock goes.
  void endEdit();
  // Empties the box, adds the ten file-type names (or the twelve label-format
  // names) in order and selects the first.
  void fillFileTypeComboBox(KLVComboBox* box);
  void fillLabelFormatComboBox(KLVComboBox* box);
  ~AContactOptions() override;
  int editing = 0;
  int readOnly = 0;

  KLVString defaultPrinter;
  KLVInt modemPort{0, 8, 0, 0};
  KLVInt experienceLevel{0, 8, 0, 0};
  KLVInt dateFormat{0, 8, 0, 0};
  AContactLabelFormat labelFormats[FW_LABEL_FORMATS];
  AContactLabelFile labelPositions;
  AContactFileType fileTypes[FW_FILE_TYPES];

private:
  void setDefaults();
  bool openedForEdit = false;
  // The printer, modem port, experience level and date format of the profile.
  void readProfile();
};
