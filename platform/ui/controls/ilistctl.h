// List controls: IComboBox (an entry field with a drop-down list) and IListBox.
// Items are counted from 0 and each carries a handle (a 32-bit number the
// program gives it, 0 until set). Both can be made new or wrap the control of
// a dialog template by id.
#pragma once
#include "icontrol.h"
#include "ientryfd.h"

// The item operations both lists share.
class IBaseListControl : public IControl {
public:
  static constexpr unsigned long notFound = static_cast<unsigned long>(-1);

  unsigned long count() const;
  IString itemText(unsigned long index) const;
  virtual IBaseListControl& setItemText(unsigned long index, const IString& text);
  unsigned long itemHandle(unsigned long index) const;
  IBaseListControl& setItemHandle(unsigned long index, unsigned long handle);
  // The index the new item got.
  unsigned long addAsLast(const IString& text);
  unsigned long addAsFirst(const IString& text);
  unsigned long add(unsigned long index, const IString& text);
  // In ascending text order (letters compared without regard to case); among
  // equal texts after the last of them.
  unsigned long addAscending(const IString& text);
  IBaseListControl& remove(unsigned long index);
  IBaseListControl& removeAll();
  // The first item at or after start whose text begins with (or, exact, equals)
  // the given text without regard to case; notFound when none.
  unsigned long locateText(const IString& text, bool exact = false, unsigned long start = 0) const;

  // The selected item (the first one in a list box), or notFound.
  virtual unsigned long selection() const = 0;
  virtual IBaseListControl& select(unsigned long index) = 0;
  virtual IBaseListControl& deselectAll() = 0;

protected:
  IBaseListControl() = default;
  IBaseListControl(unsigned long id, IWindow* parent) : IControl(id, parent) {}
  explicit IBaseListControl(QWidget* existing) : IControl(existing) {}
};

class IComboBox : public IBaseListControl {
public:
  static constexpr Style simpleType{0x0001};      // list always shown
  static constexpr Style dropDownType{0x0002};    // entry field and a drop-down list
  static constexpr Style readOnlyDropDownType{0x0004};
  static Style defaultStyle() { return visible | tabStop | dropDownType; }
  // The window id of the entry field inside an editable combination box.
  static constexpr unsigned long editId = 667;

  IComboBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
            const Style& style = defaultStyle());
  IComboBox(unsigned long id, IWindow* parent);

  // The text of the entry part.
  IString text() const override;
  IWindow& setText(const IString& text) override;
  IComboBox& setLimit(unsigned long characters);
  // The entry field inside the box (id 667; null for a read-only drop-down list).
  IEntryField* editField() const;
  IComboBox& showList(bool on = true);
  bool isListShown() const;

  unsigned long selection() const override;
  IComboBox& select(unsigned long index) override;
  IComboBox& deselectAll() override;   // no item selected, entry emptied

  static IComboBox* wrap(QWidget* existing);

private:
  explicit IComboBox(QWidget* existing) : IBaseListControl(existing) { prepare(); }
  void prepare();
};

class IListBox : public IBaseListControl {
public:
  static constexpr Style multipleSelect{0x0008};
  static Style defaultStyle() { return visible | tabStop; }

  IListBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
           const Style& style = defaultStyle());
  IListBox(unsigned long id, IWindow* parent);

  unsigned long selection() const override;
  bool isSelected(unsigned long index) const;
  IListBox& select(unsigned long index) override;
  IListBox& deselect(unsigned long index);
  IListBox& deselectAll() override;

  static IListBox* wrap(QWidget* existing);

private:
  explicit IListBox(QWidget* existing) : IBaseListControl(existing) {}
};
