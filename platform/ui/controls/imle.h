// IMultiLineEdit: an entry field of several lines. Its text holds line feeds
// between the lines.
#pragma once
#include "icontrol.h"

class IMultiLineEdit : public IControl {
public:
  static constexpr Style readOnly{0x0040};
  static constexpr Style wordWrap{0x0100};
  static Style defaultStyle() { return visible | tabStop | wordWrap; }

  IMultiLineEdit(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect = IRectangle(),
                 const Style& style = defaultStyle());
  IMultiLineEdit(unsigned long id, IWindow* parent);
  // The multi-line edit of an existing window (IInvalidParameter when it is none).
  explicit IMultiLineEdit(IWindow* existing);

  IString text() const override;
  // Carriage returns before line feeds are dropped.
  IWindow& setText(const IString& text) override;
  // At most this many characters (0: no limit); a longer text is cut.
  IMultiLineEdit& setLimit(unsigned long characters);
  unsigned long limit() const;
  bool isReadOnly() const;
  // Tab enters a tab character instead of moving the focus.
  IMultiLineEdit& enableTabs(bool on = true);

private:
  void prepare();
};
