// The list of a definable combo box: at most 255 texts that the user maintains,
// kept in a file of their own. File layout (little-endian): a 2-byte count n,
// then n slots of 51 bytes, each a text of at most 50 bytes and a zero byte (the
// bytes after the zero have no meaning). Bytes behind the last slot are ignored.
#pragma once
#include <cstdint>
#include <vector>
#include "controls.h"
#include "klvframe.h"
#include "klvstring.h"

class KLVDefineableList {
public:
  static constexpr std::uint32_t slotSize = 51;
  static constexpr size_t maxTextLength = 50;
  static constexpr unsigned maxCount = 255;

  explicit KLVDefineableList(const KLVString& fileName = KLVString()) : fileName(fileName) {}
  virtual ~KLVDefineableList() = default;

  // Reads the file; a file that cannot be opened leaves the decision to
  // defaultList, whose result is returned. 0 when read.
  int readList();
  // Writes the count and the slots (the file is created when missing); the
  // open failure when it cannot be opened, else 0.
  int writeList();
  // Called when the file cannot be opened for reading: an empty list by default.
  virtual int defaultList();

  bool loaded() const { return loaded_; }
  // 1-based positions. The texts are cut to 50 bytes on a character boundary.
  KLVString text(unsigned position) const;
  // RC_FAILED when the list already holds 255 texts (the count is one byte).
  int append(const KLVString& text);
  int replace(unsigned position, const KLVString& text);
  int remove(unsigned position);

  KLVString fileName;
  std::uint8_t count = 0;
  std::uint32_t entrySize = slotSize;
  std::vector<char> data;   // count x entrySize bytes once read

private:
  void putText(unsigned position, const KLVString& text);
  bool loaded_ = false;
};

// A combo box of the texts of such a list, in list order; text i has handle i,
// so the value is the position of the chosen text.
class KLVDefineableComboBox : public KLVComboBox {
public:
  // list: supplied by the creator together with its file name; not owned.
  KLVDefineableComboBox(KLVDefineableList* list, unsigned long id, IWindow* parent, unsigned long labelId,
                        unsigned int kind, int tag = 0, int limit = 0)
      : KLVComboBox(id, parent, labelId, kind, tag, limit, 0, 0), list(list) {}
  // Refills the items from the list (read from its file when it holds none),
  // keeping the chosen position where it still exists, else the last. 0.
  int loadItemList();
  // Lets the user edit the list in its editor (modal), then shows it again. 0.
  int showDefineWindow();

  KLVDefineableList* list;
};

// The editor of a definable combo box's list (dialog 1420): browse, add,
// change and delete its texts. data is the combo box.
class KLVDefineableComboBoxEntryWindow : public KLVEntryWindow {
public:
  KLVDefineableComboBoxEntryWindow(unsigned long id, IWindow* owner, void* comboBox, unsigned int flags,
                                   unsigned int menuId);
  // Appends the entry's text at position 0, replaces the text shown otherwise,
  // and writes the list. 0.
  int save(unsigned int how) override;

  int position = 0;   // 1-based position of the text shown; 0 while a new text is entered
  KLVEntryField* nameField;
  IStaticText* status;
  KLVDefineableComboBox* comboBox;
  KLVDefineableList* list;

protected:
  int command(ICommandEvent& event) override;

private:
  void navigate(unsigned long command);
  void showNew();
};
