// Settings objects kept in one small file of fixed length: KLVDataFile packs
// the typed members that a derived class lists in its member table, loads and
// saves them (a missing file is made from the defaults), and shows them in the
// dialog controls that its control table binds to members; KLVDataFileDialog is
// the dialog that edits such an object.
//
// The file holds the stored members packed in table order with no header and no
// padding, followed by zero bytes up to the object's size; packed data beyond
// the size are not written.
#pragma once
#include <vector>
#include "klvfile.h"
#include "klvframe.h"

class ICommandEvent;
class IResourceId;
class KLVControl;
class KLVDataFileDialog;
class KLVPackBuffer;

// Members by number from 1: where the member lives, its field type
// (FIELD_TYPE_*), and whether it takes part in init, pack and unpack.
// INT, RECNUM and SUBRECNUM members are KLVInt, STRING KLVString, DATE and TIME
// KLVDate and KLVTime, MONEY KLVMoney, NUMBER KLVNumber, ARRAY a KLVArray, and
// PACK_OBJECT and CUSTOM a KLVPackObject. HEADER and DURATION members are
// neither initialised nor stored.
struct KLVDataFileMember {
  void* address;
  int fieldType;
  int stored;
};

struct KLVDataFileMemberTable {
  std::vector<KLVDataFileMember> entries;
  // The new member's number.
  int add(void* address, int fieldType, int stored = 1);
  int numEntries() const { return static_cast<int>(entries.size()); }
  // Member num (1-based), or null.
  KLVDataFileMember* member(int num);
};

// Dialog controls by number from 1: the control, its control type
// (CONTROL_TYPE_*) and the number of the member it shows. The controls belong
// to the dialog: the table is emptied when the dialog goes.
struct KLVDataFileControl {
  KLVControl* control;
  int controlType;
  int memberNum;
};

struct KLVDataFileControlTable {
  std::vector<KLVDataFileControl> entries;
  void add(KLVControl* control, int controlType, int memberNum);
  int numEntries() const { return static_cast<int>(entries.size()); }
};

enum : unsigned short {
  DATAFILE_FORCE_CHANGED = 0x01,   // hasDataChanged answers 1 whatever the controls hold
  DATAFILE_EXCHANGE_LOCK = 0x10,   // save turns the caller's shared whole-file lock exclusive around the write
};

constexpr unsigned long DATAFILE_NAME_BYTES = 259;   // the name and its zero byte

class KLVDataFile {
public:
  // fileName is copied (at most 258 bytes, never splitting a character); size is
  // the file's length, the fixed size of the packed members; mode is the open
  // mode for saving.
  KLVDataFile(const char* fileName, unsigned long size, KLVFile::openModes mode);
  // Destroys the file object without closing it: an owner that opened it closes it.
  virtual ~KLVDataFile();
  KLVDataFile(const KLVDataFile&) = delete;
  KLVDataFile& operator=(const KLVDataFile&) = delete;

  // The members from the file. A missing file is made from the defaults (init,
  // then save). 0; a positive result of init; 110012 when the file cannot be
  // opened or holds fewer than size bytes (the members are then unchanged).
  virtual int load();
  // The members to the file, always exactly size bytes. The argument has no
  // effect. 0; 110011 when the file cannot be opened or written; 110019 when
  // the user gives up waiting for the exclusive lock.
  virtual int save(unsigned int how);
  // Edits the object in the dialog of that template id; always 0.
  virtual int edit(IWindow* owner, unsigned long dialogId);
  // Fills controlTable with the dialog's controls.
  virtual void setupDialog(KLVDataFileDialog* dialog) = 0;
  // The stored members to their defaults; always 0.
  virtual int init();
  virtual void pack(KLVPackBuffer& buffer);
  virtual void unpack(KLVPackBuffer& buffer);
  // A dialog command handled by the object itself: 1 handled, 0 not (the base).
  virtual int dialogCommand(ICommandEvent& event, KLVDataFileDialog* dialog);
  // 1 when a control shows another value than its member holds, else 0.
  virtual int hasDataChanged(KLVDataFileDialog* dialog);

  // The same editing with a template of any resource library.
  int edit(IWindow* owner, const IResourceId& dialogId);
  // The members into their controls, and back; always 0.
  int displayData();
  int loadFromDisplay(KLVDataFileDialog* dialog);

  KLVDataFileMemberTable memberTable;
  KLVDataFileControlTable controlTable;
  unsigned short flags = 0;   // DATAFILE_*
  KLVFile file;
  KLVFile::openModes openMode;
  char fileName[DATAFILE_NAME_BYTES];
  unsigned long size;
};

class KLVDataFileDialog : public KLVDialog {
public:
  // The dialog of that template, filled from the object and centred.
  KLVDataFileDialog(unsigned long dialogId, KLVDataFile* dataFile, IWindow* owner);
  KLVDataFileDialog(const IResourceId& dialogId, KLVDataFile* dataFile, IWindow* owner);
  ~KLVDataFileDialog() override;

  // OK saves and closes; Cancel asks first when something was changed. 1 when handled.
  int command(ICommandEvent& event) override;
  // Nothing to store here: OK saves the object; 0.
  int save(unsigned int how) override;

  KLVDataFile* dataFile;

private:
  void setUp();
  int ok();
};
