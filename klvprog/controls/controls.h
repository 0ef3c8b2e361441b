// The data controls of the core library: every control that a record view or
// a dialog binds to a field carries the value interface KLVControl. Entry
// fields know the type of the value they edit; combo boxes and list boxes give
// each item a handle (usually a record number); check boxes and radio-button
// groups stand for integer values. Controls are deleted by the platform
// together with their windows; a control deletes the labels it made.
#pragma once
#include "ibuttons.h"
#include "ictlevent.h"
#include "ientryfd.h"
#include "ilistctl.h"
#include "imle.h"
#include "klvtypes.h"

class KLVRec;

// Control types of views and record windows.
enum : int {
  CONTROL_TYPE_CUSTOM = 1,
  CONTROL_TYPE_TEXT = 2,
  CONTROL_TYPE_ENTRY_FIELD = 3,
  CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD = 4,
  CONTROL_TYPE_CUSTOM_MLE = 5,
  CONTROL_TYPE_LISTBOX = 6,
  CONTROL_TYPE_COMBOBOX = 7,
  CONTROL_TYPE_CHECKBOX = 8,
  CONTROL_TYPE_RADIOBUTTON = 9,
  CONTROL_TYPE_RADIOBUTTONGROUP = 10,
  CONTROL_TYPE_PUSHBUTTON = 11,
  CONTROL_TYPE_GROUPBOX = 12,
  CONTROL_TYPE_SUBITEMLIST = 13,
  CONTROL_TYPE_SUBITEM_COMBOBOX = 14,
  CONTROL_TYPE_DEFINEABLE_COMBOBOX = 15,
  CONTROL_TYPE_ITEM_SELECTLIST = 16,
  CONTROL_TYPE_DISPLAY_FIELD = 17,
  CONTROL_TYPE_PRINTERCOMBOBOX = 18,
  CONTROL_TYPE_GRAPHIC_PUSHBUTTON = 19,
  CONTROL_TYPE_BITMAP = 20,
  CONTROL_TYPE_SEARCH_FIELD = 21,
  CONTROL_TYPE_SEARCH_COMBOBOX = 22,
  CONTROL_TYPE_SEARCH_DEFINEABLE_COMBOBOX = 23,
  CONTROL_TYPE_SEARCH_CHECKBOX = 24,
  CONTROL_TYPE_PRINT_CHECKBOX = 25,
  CONTROL_TYPE_SECTIONBOX = 26,
};

// Option word of a check box: the box is selected when its value is not set.
enum : unsigned int { CONTROL_OPTIONS_NEGATE = 2 };

// Kinds of combo boxes and list boxes: what their integer value means.
enum : unsigned int {
  KLVLIST_KIND_COMBO_HANDLE = 20,     // the selected item's handle
  KLVLIST_KIND_COMBO_POSITION = 21,   // the selected item's 1-based position
  KLVLIST_KIND_LIST_HANDLE = 30,
  KLVLIST_KIND_LIST_POSITION = 31,
};

// Commands an entry field posts to itself when its text is not valid.
enum : unsigned long {
  KLVCMD_FIELD_FOCUS = 1900,
  KLVCMD_BAD_DATE = 1902,
  KLVCMD_BAD_AMOUNT = 1903,
  KLVCMD_BAD_TIME = 1904,
  KLVCMD_SELECT_TEXT = 1905,
  KLVCMD_BAD_NUMBER = 1906,
};

// The value interface of every data control.
class KLVControl {
public:
  KLVControl() = default;
  explicit KLVControl(int tag) : tag(tag) {}
  virtual ~KLVControl() = default;
  // A value of the field type into the control, back out of it, and whether the
  // control shows another value. Only controls that record views drive through
  // these override them; the defaults report a program error.
  virtual int setGeneralValue(void* value, int fieldType);
  virtual int getGeneralValue(void* value, int fieldType);
  virtual int hasGeneralValueChanged(void* value, int fieldType);
  virtual IWindow* controlWindow() = 0;

  int tag = 0;   // the creator's; on an entry field not 0 asks for the lost-focus notification
};

// The static text that other controls make beside themselves.
class KLVLabelText : public IStaticText, public KLVControl {
public:
  KLVLabelText(unsigned long id, IWindow* parent, int autoDelete);
  IWindow* controlWindow() override { return this; }
};

// A control with the label it made (and further texts, such as a list box's
// headings), disabled, enabled, hidden and shown together.
class KLVLabelledControl {
public:
  int disableAll();
  int enableAll();
  int hideAll();
  int showAll();

  KLVLabelText* label = nullptr;   // owned

protected:
  explicit KLVLabelledControl(IWindow* self) : self_(self) {}
  virtual ~KLVLabelledControl();
  KLVLabelledControl(const KLVLabelledControl&) = delete;
  KLVLabelledControl& operator=(const KLVLabelledControl&) = delete;
  // The label of that id in parent (0: none).
  void makeLabel(unsigned long labelId, IWindow* parent);
  virtual int numExtraTexts() const { return 0; }
  virtual KLVLabelText* extraText(int) const { return nullptr; }

private:
  template <class Fn>
  int forAll(Fn fn);
  IWindow* self_;
};

class KLVEntryField : public IEntryField,
                      public IFocusHandler,
                      public ICommandHandler,
                      public KLVControl,
                      public IKeyboardHandler,
                      public KLVLabelledControl {
public:
  // The entry field id of the dialog parent (label 0: none; limit 0: by type).
  KLVEntryField(unsigned long id, IWindow* parent, unsigned long labelId, unsigned int fieldType, int tag, int limit);
  KLVEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const IEntryField::Style& style,
                unsigned long labelId, unsigned int fieldType, int tag, int limit);
  KLVEntryField(unsigned long id, IWindow* parent, IRectangle rect, unsigned long labelId, unsigned int fieldType,
                int tag, int limit);

  using IEntryField::disable;
  using IEntryField::enable;
  using IEntryField::isEnabled;

  int setValue(const char* text);
  int setValue(const KLVString& text);
  int getValue(KLVString& text);
  int setValue(long value);
  int setValue(unsigned long value);
  int setValue(KLVInt& value);
  int getValue(long& value);
  int getValue(unsigned long& value);
  int getValue(KLVInt& value);
  int setValue(KLVDate& value);
  int getValue(KLVDate& value);
  int setValue(KLVTime& value);
  int getValue(KLVTime& value);
  int setValue(KLVMoney& value);
  int getValue(KLVMoney& value);
  int setValue(KLVNumber& value);
  int getValue(KLVNumber& value);

  // Moves the field and its label with it.
  int moveAll(IPoint bottomLeft);

  // 1 when the text is a valid date (time), which is then written in the default form.
  int validateAndFormatDate();
  int validateAndFormatTime();

  IWindow* controlWindow() override { return this; }

  unsigned int fieldType;
  int errorPending = 0;

protected:
  bool gotFocus(IControlEvent& event) override;
  bool lostFocus(IControlEvent& event) override;
  int command(ICommandEvent& event) override;
  bool virtualKeyPress(IKeyboardEvent& event) override;
  bool characterKeyPress(IKeyboardEvent& event) override;

private:
  void setUp(unsigned long labelId, int limit);
  // Posts the focus and the message command; 1 when posted, 0 when pending already.
  int reportInvalid(unsigned long messageCommand);
  int showMessage(unsigned long stringId);
  void stepDate(int sign, bool ctrlOrAlt, bool shift, bool plain);
  void stepTime(int sign, bool ctrlOrAlt, bool shift, bool plain);
  void stepAmount(int sign, bool ctrl, bool alt, bool shift, bool plain);
  void stepDuration(int sign, bool ctrlOrAlt, bool shift, bool plain);
};

class KLVComboBox : public IComboBox,
                    public IEditHandler,
                    public ISelectHandler,
                    public KLVControl,
                    public KLVLabelledControl {
public:
  KLVComboBox(unsigned long id, IWindow* parent, unsigned long labelId, unsigned int kind, int tag, int limit,
              int typeAhead, int freeText);
  KLVComboBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const IComboBox::Style& style,
              unsigned long labelId, unsigned int kind, int tag, int limit, int typeAhead, int freeText);

  using IComboBox::disable;
  using IComboBox::enable;
  using IComboBox::isEnabled;

  unsigned long addAsLastWithHandle(const char* text, unsigned long handle);
  unsigned long addAscendingWithHandle(const char* text, unsigned long handle);

  int getValue(int& value);
  int getValue(unsigned long& value);
  int getValue(KLVInt& value);
  int setValue(int value);
  int setValue(unsigned long value);
  int setValue(KLVInt& value);
  virtual int getValue(KLVString& text);
  virtual int setValue(KLVString& text);
  // fieldValue: the field's KLVInt; an empty field takes the default value.
  int setValueOrUseDefault(KLVInt& value, void* fieldValue);
  // Keeps the item of a record (handles are record numbers) in step with it.
  int updateRecInList(const KLVRec* rec, const KLVString text, int select);


  IWindow* controlWindow() override { return this; }

  unsigned int kind;
  int listOnly = 0;
  int emptyAllowed = 1;
  int typeAhead;
  int freeText;
  int32_t defaultValue = 0;

protected:
  bool enter(IControlEvent& event) override;
  bool edit(IControlEvent& event) override;

private:
  void setUp(unsigned long labelId, int limit);
  // The index of the item the value names (a position for kind 21, else the
  // first or, fromEnd, the last item with that handle), or notFound.
  unsigned long indexForValue(unsigned long value, bool fromEnd) const;
  int selectValue(unsigned long value, bool fromEnd);
  int readValue(unsigned long& value);
  friend class KLVTypeAheadPause;
};

class KLVListBox : public IListBox, public KLVControl, public KLVLabelledControl {
public:
  KLVListBox(unsigned long id, IWindow* parent, unsigned long labelId, unsigned int kind, unsigned long heading1,
             unsigned long heading2, unsigned long heading3, unsigned long heading4, unsigned long heading5, int tag);
  KLVListBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const IListBox::Style& style,
             unsigned long labelId, unsigned int kind, unsigned long heading1, unsigned long heading2,
             unsigned long heading3, unsigned long heading4, unsigned long heading5, int tag);
  ~KLVListBox() override;

  using IListBox::disable;
  using IListBox::enable;
  using IListBox::isEnabled;

  unsigned long addAsLastWithHandle(const char* text, unsigned long handle);
  unsigned long addAscendingWithHandle(const char* text, unsigned long handle);
  // The first item with the handle, or notFound.
  unsigned long locateHandle(unsigned long handle);
  // For a list whose handles ascend: as above, and insertAt the index of the
  // first item whose handle is not below the one given (the count when none).
  unsigned long locateHandle(unsigned long handle, unsigned long& insertAt);

  int getValue(int& value);
  int getValue(unsigned long& value);
  int getValue(KLVInt& value);
  int setValue(int value);
  int setValue(unsigned long value);
  int setValue(KLVInt& value);


  IWindow* controlWindow() override { return this; }

  unsigned int kind;
  KLVLabelText* headings[5] = {};        // owned, each optional

protected:
  int numExtraTexts() const override { return 5; }
  KLVLabelText* extraText(int i) const override { return headings[i]; }

private:
  void setUp(unsigned long labelId, const unsigned long headingIds[5]);
  int readValue(unsigned long& value);
  int selectValue(unsigned long value);
};

class KLVMultiLineEntryField : public KLVControl, public IMultiLineEdit, public KLVLabelledControl {
public:
  KLVMultiLineEntryField(unsigned long id, IWindow* parent, unsigned long labelId, unsigned int kind, int limit);
  KLVMultiLineEntryField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                         const IMultiLineEdit::Style& style, unsigned long labelId, unsigned int kind, int, int limit);
  // Wraps an existing multi-line edit (no label).
  KLVMultiLineEntryField(IWindow* window, unsigned int kind, int limit);

  int getValue(KLVString& text);
  int setValue(KLVString& text);


  IWindow* controlWindow() override { return this; }

  unsigned int kind;

private:
  void setUp(unsigned long labelId, int limit);
};

// A check box for an integer (optionally one bit mask of it) or a date.
class KLVCheckBox : public ICheckBox, public KLVControl {
public:
  KLVCheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect, const ICheckBox::Style& style,
              int notifyFlag, int bitMask, int optionWord);
  KLVCheckBox(unsigned long id, IWindow* parent, int notifyFlag, int bitMask, int optionWord);

  // A record view hands a check box without a field the whole record (field
  // type 0): a plain box has nothing of it to show or read.
  int setGeneralValue(void* value, int fieldType) override;
  int getGeneralValue(void* value, int fieldType) override;
  int hasGeneralValueChanged(void* value, int fieldType) override;
  IWindow* controlWindow() override { return this; }
  int isNegated() const { return (optionWord & CONTROL_OPTIONS_NEGATE) != 0; }

  int32_t bitMask;
  int32_t optionWord;
};

// Radio buttons for the values 1 to 5: the group is itself the first button
// and keeps up to four more (null where there is none).
class KLVRadioButtonGroup : public IRadioButton, public KLVControl {
public:
  KLVRadioButtonGroup(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                      const IRadioButton::Style& style, unsigned long id2, unsigned long id3, unsigned long id4,
                      unsigned long id5);
  // The radio buttons id, id2 ... of a dialog template (0: none).
  KLVRadioButtonGroup(unsigned long id, IWindow* parent, unsigned long id2, unsigned long id3, unsigned long id4,
                      unsigned long id5);

  // Value 1 to 5 selects that button when it exists; any other value, or a
  // missing button, leaves every button deselected.
  int setValue(int value);
  // The first selected button (1 to 5), or 0.
  int getValue();

  IWindow* controlWindow() override { return this; }

  IRadioButton* buttons[4] = {};
};

class KLVBitmapControl : public IBitmapControl, public KLVControl {
public:
  // bitmapId 0: the window id is the bitmap's resource id.
  KLVBitmapControl(unsigned long id, IWindow* parent, IWindow* owner, unsigned long bitmapId, const IRectangle& rect,
                   const IBitmapControl::Style& style);
  KLVBitmapControl(unsigned long id, IWindow* parent, IWindow* owner, const IBitmapHandle& bitmap,
                   const IRectangle& rect, const IBitmapControl::Style& style);
  // The picture of LoadBitmapFile(fileName, 0); a missing file is reported there. 0.
  int replaceBitmap(KLVString fileName);
  IWindow* controlWindow() override { return this; }
};

class KLVGraphicPushButton : public IGraphicPushButton, public KLVControl {
public:
  // bitmapId 0: the window id is the bitmap's resource id.
  KLVGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner, unsigned long bitmapId,
                       const IRectangle& rect, const IGraphicPushButton::Style& style);
  KLVGraphicPushButton(unsigned long id, IWindow* parent, IWindow* owner, const IBitmapHandle& bitmap,
                       const IRectangle& rect, const IGraphicPushButton::Style& style);
  // The face of LoadBitmapFile(fileName, 0); a missing file is reported there. 0.
  int replaceBitmap(KLVString fileName);
  IWindow* controlWindow() override { return this; }
};
