/*
 * Moves a settings object between its typed members, a fixed-length file and the controls of a
 * dialog. init, pack and unpack walk the member table in the same order, so that order is the
 * file's layout and the table must be complete before a load or save. For editing, the dialog's
 * constructor has setupDialog fill the control table and then shows the members; OK reads the
 * controls back into the members and saves them. Load and save leave the file open when it was
 * open before the call.
 */
#include "klvsettings.h"
#include "imsgbox.h"
#include "ireslib.h"

#include <cstring>
#include "controls.h"
#include "klvctlvalue.h"
#include "klvfieldinfo.h"
#include "klvprog.h"
#include "klvprogram.h"
#include "klvtypes.h"

namespace {
constexpr unsigned long msgDataFileInUse = 1160;
constexpr unsigned long msgRecordChanged = 1132;
constexpr unsigned long msgSettingsTooLong = 1172;   // %s file name, %lu its size
constexpr unsigned long msgSettingsNotSaved = 1173;
// Lets save's pack buffer grow beyond the object's size, so that members that do not fit show up
// as an offset greater than size.
constexpr unsigned long saveGrowthStep = 1024;

// load uses this to keep the kind of sharing while it only reads: openSharedReadWrite leads to
// openSharedRead, a mode outside these three to openRead.
bool isSharingMode(KLVFile::openModes mode) {
  return mode == KLVFile::openSharedRead || mode == KLVFile::openSharedReadWrite || mode == KLVFile::openSharedCreate;
}

// Packed width of an integer: numBits 8 gives 1 byte, 16 gives 2, and every other value gives 4.
// pack and unpack must agree on it.
int intBytes(const KLVInt& value) {
  return value.numBits == 8 ? 1 : value.numBits == 16 ? 2 : 4;
}

// A file this call opened is closed again however the call ends.
class OpenedHere {
public:
  explicit OpenedHere(KLVFile& file) : file_(file) {}
  ~OpenedHere() {
    if (opened) file_.close();
  }
  // Set only after a successful open. While it is false the destructor leaves the file alone, so a
  // file the caller had open stays open.
  bool opened = false;

private:
  KLVFile& file_;
};
}  // namespace

int KLVDataFileMemberTable::add(void* address, int fieldType, int stored) {
  // Growing the vector can move the entries, so a pointer obtained from member() must not be kept
  // across an add.
  entries.push_back({address, fieldType, stored});
  return numEntries();
}

KLVDataFileMember* KLVDataFileMemberTable::member(int num) {
  // With three entries, number 3 gives index 2, while 0 and 4 give null.
  if (num < 1 || num > numEntries()) return nullptr;
  return &entries[static_cast<size_t>(num - 1)];
}

void KLVDataFileControlTable::add(KLVControl* control, int controlType, int memberNum) {
  entries.push_back({control, controlType, memberNum});
}

KLVDataFile::KLVDataFile(const char* name, unsigned long size, KLVFile::openModes mode)
    : openMode(mode), size(size) {
  std::string_view text = name ? name : "";
  // The limit of 258 keeps n within the last index of fileName, so the closing zero byte fits even
  // after a cut.
  size_t n = IText::cutLength(text, DATAFILE_NAME_BYTES - 1);
  std::memcpy(fileName, text.data(), n);
  fileName[n] = 0;
}

KLVDataFile::~KLVDataFile() = default;

namespace {
// Joins several lambdas into one callable, so that the value type passed by forEachStored picks
// the matching one.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// visit with each stored member as its value type, in table order; durations
// and headers are not stored.
template <class Visit>
void forEachStored(KLVDataFileMemberTable& table, Visit&& visit) {
  for (KLVDataFileMember& m : table.entries) {
    if (!m.stored) continue;
    // The address has lost its type, so fieldType alone decides the cast. It must name the real
    // class of the object, and a stored entry needs a non-null address.
    switch (m.fieldType) {
      case FIELD_TYPE_INT:
      case FIELD_TYPE_RECNUM:
      case FIELD_TYPE_SUBRECNUM: visit(*static_cast<KLVInt*>(m.address)); break;
      case FIELD_TYPE_STRING: visit(*static_cast<KLVString*>(m.address)); break;
      case FIELD_TYPE_DATE: visit(*static_cast<KLVDate*>(m.address)); break;
      case FIELD_TYPE_TIME: visit(*static_cast<KLVTime*>(m.address)); break;
      case FIELD_TYPE_MONEY: visit(*static_cast<KLVMoney*>(m.address)); break;
      case FIELD_TYPE_NUMBER: visit(*static_cast<KLVNumber*>(m.address)); break;
      case FIELD_TYPE_ARRAY: visit(*static_cast<KLVArray*>(m.address)); break;
      case FIELD_TYPE_PACK_OBJECT:
      case FIELD_TYPE_CUSTOM: visit(*static_cast<KLVPackObject*>(m.address)); break;
      // A stored entry of another type is passed over silently and takes no bytes in the file.
      default: break;
    }
  }
}
}  // namespace

int KLVDataFile::init() {
  forEachStored(memberTable, Overload{
                                 [](KLVInt& v) { v.value = v.defaultValue; },
                                 [](KLVString&) {},   // texts keep their value
                                 [](KLVDate& v) { v.code = KLVDate::emptyCode; },
                                 [](KLVTime& v) { v.code = KLVTime::emptyCode; },
                                 [](KLVMoney& v) { v.amount = 0.0; },
                                 [](KLVNumber& v) { v.value = 0.0; },
                                 [](KLVArray& v) { v.removeAll(); },
                                 [](KLVPackObject& v) { v.setToDefault(); },
                             });
  return 0;
}

// Values are written without any mark of their type or number, so unpack can find them only by
// walking the same table.
void KLVDataFile::pack(KLVPackBuffer& buffer) {
  forEachStored(memberTable, Overload{
                                 [&](KLVInt& v) { buffer.packInt(static_cast<uint32_t>(v.value), intBytes(v)); },
                                 [&](KLVString& v) { buffer.packString(v.c_str()); },
                                 [&](KLVDate& v) { buffer.packCode(v.code); },
                                 [&](KLVTime& v) { buffer.packCode(v.code); },
                                 [&](KLVMoney& v) { buffer.packDouble(v.amount); },
                                 [&](KLVNumber& v) { buffer.packDouble(v.value); },
                                 [&](KLVArray& v) { v.pack(buffer, 1); },
                                 [&](KLVPackObject& v) { v.pack(buffer, 1); },
                             });
}

// Reads with pack's order and widths. Inserting a member in the middle of the table, or changing
// an integer's numBits, makes the values of an existing file land in the wrong members; adding at
// the end keeps the earlier ones in place.
void KLVDataFile::unpack(KLVPackBuffer& buffer) {
  forEachStored(memberTable, Overload{
                                 [&](KLVInt& v) {
                                   // Narrow values are zero-filled above.
                                   uint32_t raw = 0;
                                   // Cleared first, so that an integer that cannot be unpacked
                                   // ends as 0 and not as its former value.
                                   v.value = 0;
                                   if (buffer.unpackInt(raw, intBytes(v)) == 0) v.value = static_cast<int32_t>(raw);
                                 },
                                 [&](KLVString& v) { buffer.unpackString(v); },
                                 [&](KLVDate& v) { buffer.unpackCode(v.code); },
                                 [&](KLVTime& v) { buffer.unpackCode(v.code); },
                                 [&](KLVMoney& v) { buffer.unpackDouble(v.amount); },
                                 [&](KLVNumber& v) { buffer.unpackDouble(v.value); },
                                 [&](KLVArray& v) { v.unpack(buffer, 1); },
                                 [&](KLVPackObject& v) { v.unpack(buffer, 1); },
                             });
}

int KLVDataFile::load() {
  OpenedHere here(file);
  if (!file.isOpen) {
    // Reached only when the file is not already open; an open file goes straight to the read.
    if (!KLVFileName(fileName).doesFileExist()) {
      int rc = init();
      // Only a positive result of init ends the load here.
      if (rc > 0) return rc;
      save(1);   // a settings file that cannot be made is no reason to refuse the defaults
      return 0;
    }
    // Opened for reading whatever openMode says, since that mode is meant for saving.
    if (file.open(KLVString(fileName), isSharingMode(openMode) ? KLVFile::openSharedRead : KLVFile::openRead) > 0)
      return RC_READ_FAILED;
    here.opened = true;
  }

  // The read goes straight into the buffer's memory and does not move its offset, so unpack starts
  // at the first member.
  KLVPackBuffer data(size, 0);
  unsigned char* buffer = data.buffer;
  if (pmassert(buffer != NULL) || !buffer) return RC_READ_FAILED;
  // Read first, unpack after: a short file leaves the members as they were.
  if (file.readBlock(0, size, buffer) != 0) return RC_READ_FAILED;
  unpack(data);
  return 0;
}

int KLVDataFile::save(unsigned int) {
  // Packing and the size check come before the file is opened, so data that are too long leave the
  // file untouched.
  KLVPackBuffer buffer(size, saveGrowthStep);
  pack(buffer);
  if (!buffer.buffer) return RC_WRITE_FAILED;
  // Members that do not fit are refused whole: cutting them would store a
  // value the next load cannot read back.
  if (buffer.curOffset > size) {
    std::string text = IResourceLibrary::user().loadString(msgSettingsTooLong).std();
    for (const std::string& arg : {std::string(fileName), std::to_string(size)}) {
      size_t at = text.find('%');
      // A message text with fewer placeholders simply leaves out the remaining arguments.
      if (at == std::string::npos) break;
      text.replace(at, text.compare(at, 3, "%lu") == 0 ? 3 : 2, arg);
    }
    KLVMsg::userMsg(IString(text), KLVStyle::failure, nullptr);
    return RC_WRITE_FAILED;
  }

  OpenedHere here(file);
  // Noted before the open below, because only a file the caller held open can carry a lock of the
  // caller's to convert.
  bool wasOpen = file.isOpen != 0;
  if (!wasOpen) {
    if (file.open(KLVString(fileName), openMode) > 0) return RC_WRITE_FAILED;
    here.opened = true;
  }

  bool exchange = (flags & DATAFILE_EXCHANGE_LOCK) && file.shared && wasOpen;
  if (exchange) {
    // Each refused attempt asks the user. Retry tries again; any other answer returns before
    // anything is written.
    while (file.lockBlock(KLVFILE_ALL, 0, KLVFile::exclusiveLock, nullptr, KLVFile::changeCommand, 1) != 0) {
      KLVProgram* program = KLVGetProgram();
      int answer = KLVMsg::userMsg(msgDataFileInUse,
                                   IMessageBox::retryCancelButton | IMessageBox::errorIcon | IMessageBox::moveable,
                                   program ? program->getMainWindow() : nullptr);
      if (answer != IMessageBox::retry) return RC_LOCK_REFUSED;
    }
  }
  // The buffer holds at least size bytes: it started at size and packing only grows it.
  int rc = file.writeBlock(0, size, buffer.buffer, nullptr, KLVFile::noWriteOptions);
  // Requested before the write's result is judged, so the step back to a shared lock follows a
  // failed write too.
  if (exchange) file.lockBlock(KLVFILE_ALL, 0, KLVFile::sharedLock, nullptr, KLVFile::changeCommand, 1);
  return rc == 0 ? 0 : RC_WRITE_FAILED;
}

int KLVDataFile::edit(IWindow* owner, unsigned long dialogId) { return edit(owner, IResourceId(dialogId)); }

int KLVDataFile::edit(IWindow* owner, const IResourceId& dialogId) {
  auto* dialog = new KLVDataFileDialog(dialogId, this, owner);
  // The constructor has already filled the controls, and OK saves while the dialog is still up.
  // The 0 returned below therefore does not tell whether the user saved.
  dialog->showModally();
  delete dialog;
  return 0;
}

// Answering 0 lets the dialog go on with its own handling of the command.
int KLVDataFile::dialogCommand(ICommandEvent&, KLVDataFileDialog*) { return 0; }

namespace {
// The member a control entry shows, or null.
KLVDataFileMember* boundMember(KLVDataFile& data, const KLVDataFileControl& c) {
  // An entry is skipped by its callers when its number names no member, when it has no control or
  // when the member has no address. A memberNum of 0 thus leaves a control unbound.
  KLVDataFileMember* m = data.memberTable.member(c.memberNum);
  return m && c.control && m->address ? m : nullptr;
}
}  // namespace

int KLVDataFile::displayData() {
  for (const KLVDataFileControl& c : controlTable.entries) {
    KLVDataFileMember* m = boundMember(*this, c);
    if (!m) continue;
    // A combo box shows the member's own value: a default of the box does not replace it.
    if (c.controlType == CONTROL_TYPE_COMBOBOX && IsIntFieldType(m->fieldType)) {
      if (auto* box = dynamic_cast<KLVComboBox*>(c.control)) box->setValue(*static_cast<KLVInt*>(m->address));
      // Stands outside the cast test, so an integer combo box entry does not reach the general
      // show below even when the control is no KLVComboBox.
      continue;
    }
    // show, read and differs get the same recordRules; with different rules an untouched control
    // could count as changed.
    KLVControlValue::show(c.control, c.controlType, m->address, m->fieldType, KLVControlValue::recordRules);
  }
  return 0;
}

// The controls come from the control table, not from the argument, so setupDialog must have filled
// the table first.
int KLVDataFile::loadFromDisplay(KLVDataFileDialog*) {
  for (const KLVDataFileControl& c : controlTable.entries)
    if (KLVDataFileMember* m = boundMember(*this, c))
      KLVControlValue::read(c.control, c.controlType, m->address, m->fieldType, KLVControlValue::recordRules);
  return 0;
}

// Stops at the first control that differs. It must run before loadFromDisplay, which makes the
// members equal to the controls.
int KLVDataFile::hasDataChanged(KLVDataFileDialog*) {
  if (flags & DATAFILE_FORCE_CHANGED) return 1;
  for (const KLVDataFileControl& c : controlTable.entries) {
    KLVDataFileMember* m = boundMember(*this, c);
    if (m && KLVControlValue::differs(c.control, c.controlType, m->address, m->fieldType, KLVControlValue::recordRules))
      return 1;
  }
  return 0;
}

KLVDataFileDialog::KLVDataFileDialog(unsigned long dialogId, KLVDataFile* dataFile, IWindow* owner)
    : KLVDialog(dialogId, owner, KLVWIN_HELP_BUTTON, 0), dataFile(dataFile) {
  setUp();
}

KLVDataFileDialog::KLVDataFileDialog(const IResourceId& dialogId, KLVDataFile* dataFile, IWindow* owner)
    : KLVDialog(dialogId, owner, KLVWIN_HELP_BUTTON, 0), dataFile(dataFile) {
  setUp();
}

// The order matters: setupDialog adds to the table, so old entries go first, and displayData needs
// the new entries, so it comes last.
void KLVDataFileDialog::setUp() {
  dataFile->controlTable.entries.clear();
  dataFile->setupDialog(this);
  KLVWindow::centerWindow(this);
  dataFile->displayData();
}

KLVDataFileDialog::~KLVDataFileDialog() {
  // The controls go with the dialog's windows.
  if (dataFile) dataFile->controlTable.entries.clear();
}

int KLVDataFileDialog::save(unsigned int) { return 0; }

// Returns 1 after a failed save as well, since the command is handled either way; only a
// successful save dismisses the dialog.
int KLVDataFileDialog::ok() {
  // save packs the members and knows nothing of the controls, so their values have to be taken
  // over first.
  dataFile->loadFromDisplay(this);
  // A failed save keeps the dialog and what the user entered in it.
  if (dataFile->save(0) != 0) {
    KLVMsg::userMsg(msgSettingsNotSaved, KLVStyle::failure, this);
    return 1;
  }
  dismiss(1);
  return 1;
}

int KLVDataFileDialog::command(ICommandEvent& event) {
  // The object sees each command first, so a derived dialogCommand that answers 1 can replace even
  // OK (1) and Cancel (2).
  if (dataFile->dialogCommand(event, this) == 1) return 1;
  switch (event.commandId()) {
    case 1:
      return ok();
    case 2: {
      if (!dataFile->hasDataChanged(this)) {
        dismiss(2);
        return 1;
      }
      int answer = KLVMsg::userMsg(msgRecordChanged,
                                   IMessageBox::yesNoCancelButton | IMessageBox::warningIcon | IMessageBox::moveable,
                                   this);
      // Yes takes the same path as OK, so a failed save keeps the dialog open. No closes without
      // reading the controls, and any other answer returns to editing.
      if (answer == IMessageBox::yes) return ok();
      if (answer == IMessageBox::no) dismiss(2);
      return 1;
    }
    default:
      return KLVDialog::command(event);
  }
}
