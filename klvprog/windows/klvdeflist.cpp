/*
 * Holds a user-maintained list of texts as one block of fixed-size slots, and reads or writes that
 * block whole. The combo box fills its items from the list and opens an editor on the same list
 * object. The editor writes the file after each change, and the combo box refills itself once the
 * editor has closed. The count and the block must change together, because text i is found at (i -
 * 1) * entrySize.
 */
#include "klvdeflist.h"

#include <cstdio>
#include <cstring>

#include "imsgbox.h"
#include "klvdefs.h"
#include "klvfile.h"
#include "klvprog.h"
#include "klvfieldinfo.h"

// Marks the list as loaded, so the editor does not try the file again. loaded_ is private, so an
// override that supplies its own texts must call this version to have it set.
int KLVDefineableList::defaultList() {
  data.clear();
  count = 0;
  loaded_ = true;
  return 0;
}

int KLVDefineableList::readList() {
  data.clear();
  count = 0;
  loaded_ = false;
  KLVFile file;
  if (IsError(file.open(fileName, KLVFile::openRead))) return defaultList();
  unsigned char head[2] = {0, 0};
  int rc = file.readBlock(0, 2, head);
  pmassert(rc == RC_OK);
  // The count is one byte; the high byte of the stored word is always 0.
  count = head[0];
  // Three texts take 3 * 51 = 153 bytes, read from offset 2 just behind the count.
  data.assign(static_cast<size_t>(count) * entrySize, 0);
  if (count) {
    rc = file.readBlock(2, static_cast<unsigned long>(data.size()), data.data());
    pmassert(rc == RC_OK);
  }
  file.close();
  loaded_ = true;
  return 0;
}

int KLVDefineableList::writeList() {
  KLVFile file;
  int rc = file.open(fileName, KLVFile::openCreate);
  if (IsError(rc)) return rc;
  unsigned char head[2] = {count, 0};
  file.writeBlock(0, 2, head);
  if (count) file.writeBlock(2, static_cast<unsigned long>(count) * entrySize, data.data());
  file.close();
  return 0;
}

KLVString KLVDefineableList::text(unsigned position) const {
  if (position < 1 || position > count) return KLVString();
  const char* slot = data.data() + (position - 1) * entrySize;
  // The bound keeps the scan inside the slot even if the file holds a slot without a zero byte.
  return KLVString(IString(slot, strnlen(slot, entrySize - 1)));
}

// Does not check the position; callers do that first. Clearing the whole slot before copying
// leaves the closing zero byte and removes the tail of a longer earlier text.
void KLVDefineableList::putText(unsigned position, const KLVString& text) {
  char* slot = data.data() + (position - 1) * entrySize;
  size_t n = IText::cutLength(std::string_view(text.c_str(), text.length()), maxTextLength);
  std::memset(slot, 0, entrySize);
  std::memcpy(slot, text.c_str(), n);
}

int KLVDefineableList::append(const KLVString& text) {
  if (count >= maxCount) return RC_FAILED;
  // The slot must exist before putText writes to it, so the block grows first.
  data.resize(static_cast<size_t>(count + 1) * entrySize, 0);
  ++count;
  putText(count, text);
  return 0;
}

int KLVDefineableList::replace(unsigned position, const KLVString& text) {
  if (position < 1 || position > count) return RC_FAILED;
  putText(position, text);
  return 0;
}

int KLVDefineableList::remove(unsigned position) {
  if (position < 1 || position > count) return RC_FAILED;
  // Removing text 2 of 3 erases bytes 51 to 101, and text 3 moves up to position 2.
  data.erase(data.begin() + (position - 1) * entrySize, data.begin() + position * entrySize);
  --count;
  return 0;
}

int KLVDefineableComboBox::loadItemList() {
  int value = 0;
  // Read before removeAll empties the box. What is kept is the position, not the text: after text
  // 2 is deleted, a choice of 3 shows the former text 4.
  getValue(value);
  removeAll();
  if (list && list->count == 0) list->readList();
  unsigned n = list ? list->count : 0;
  for (unsigned i = 1; i <= n; ++i) addAsLastWithHandle(list->text(i).c_str(), i);
  if (value > static_cast<int>(n)) value = static_cast<int>(n);
  setValue(value);
  return 0;
}

int KLVDefineableComboBox::showDefineWindow() {
  // DoEntryWindow deletes the window, so it must come from new and cannot be used afterwards.
  DoEntryWindow(0, new KLVDefineableComboBoxEntryWindow(1420, this, this, KLVWIN_HELP_BUTTON, 0));
  loadItemList();
  return 0;
}

namespace {
constexpr unsigned long ID_NAME_LABEL = 1421, ID_NAME = 1422, ID_STATUS = 1223;
constexpr unsigned long MSG_CONFIRM_DELETE = 1118;
}  // namespace

KLVDefineableComboBoxEntryWindow::KLVDefineableComboBoxEntryWindow(unsigned long id, IWindow* owner, void* box,
                                                                   unsigned int flags, unsigned int menuId)
    : KLVEntryWindow(id, owner, box, flags, menuId),
      nameField(new KLVEntryField(ID_NAME, this, ID_NAME_LABEL, FIELD_TYPE_STRING, 0,
                                  static_cast<int>(KLVDefineableList::maxTextLength))),
      status(new IStaticText(ID_STATUS, this)),
      comboBox(static_cast<KLVDefineableComboBox*>(box)),
      list(comboBox ? comboBox->list : nullptr) {
  status->setAutoDeleteObject(true);
  initialFocusWindow = nameField;
  if (list && !list->loaded()) list->readList();
  showNew();
}

void KLVDefineableComboBoxEntryWindow::showNew() {
  position = 0;
  status->setText("New Record");
  KLVString empty;
  nameField->setValue(empty);
}

// Both sets of command ids act alike. While a new text is entered, previous and next both go to
// the last text. Stepping past either end gives 0 or n + 1, which the range check answers with an
// alarm, leaving the position alone; a missing or empty list ends there too.
void KLVDefineableComboBoxEntryWindow::navigate(unsigned long command) {
  int n = list ? list->count : 0;
  int p = position;
  bool inside = p >= 1 && p <= n;
  int to = 0;
  switch (command) {
    case 1228: case 67: to = 1; break;
    case 1230: case 69: to = inside ? p - 1 : n; break;
    case 1229: case 68: to = inside ? p + 1 : n; break;
    default: to = n; break;   // last
  }
  if (to < 1 || to > n) {
    IWindow::alarm(IWindow::warning);
    return;
  }
  position = to;
  char text[40];
  std::snprintf(text, sizeof text, "Record #%lu", static_cast<unsigned long>(to));
  status->setText(text);
  KLVString value = list->text(static_cast<unsigned>(to));
  nameField->setValue(value);
}

int KLVDefineableComboBoxEntryWindow::command(ICommandEvent& event) {
  unsigned long id = event.commandId();
  switch (id) {
    case 1228: case 1230: case 1229: case 1231:
    case 67: case 69: case 68: case 70:
      navigate(id);
      return 1;
    // Switches between the two modes: from a stored text to a new entry, and from a new entry to
    // the last stored text.
    case 1227:
      if (list && position >= 1 && position <= list->count)
        showNew();
      else
        navigate(1231);
      return 1;
    case 1210:
      if (KLVMsg::userMsg(MSG_CONFIRM_DELETE, KLVStyle::question, this) != IMessageBox::yes) return 1;
      if (list && position >= 1 && position <= list->count) {
        list->remove(static_cast<unsigned>(position));
        list->writeList();
      }
      // The editor closes after a confirmed deletion, and showDefineWindow then refills the combo
      // box with the shifted positions.
      dismiss(1);
      return 1;
    default:
      return KLVEntryWindow::command(event);
  }
}

int KLVDefineableComboBoxEntryWindow::save(unsigned int) {
  if (!list) return 0;
  KLVString text;
  nameField->getValue(text);
  if (position == 0) {
    // A full list refuses the text rather than wrap its one-byte count.
    if (list->append(text) == 0) list->writeList();
  } else if (position >= 1 && position <= list->count) {
    list->replace(static_cast<unsigned>(position), text);
    list->writeList();
  }
  return 0;
}
