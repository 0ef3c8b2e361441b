// The function options window: a panel over the "Function Options" group box
// of the dialog that edits a set, showing the values its function reads; and
// the combo box of functions whose choice replaces the panel.
#pragma once
#include <functional>
#include <vector>
#include "controls.h"
#include "function.h"
#include "klvframe.h"

// The base shows nothing and reads nothing back.
class KLVFunctionOptionsWindow : public KLVEntryWindow {
public:
  KLVFunctionOptionsWindow(unsigned long dialogId, IWindow* parent, KLVFunctionOptions* options);
  int save(unsigned int) override { return 0; }
  virtual int setValue(KLVFunctionOptions* options, int fieldType);
  virtual int getValue(KLVFunctionOptions* options, int fieldType);
  virtual int hasValueChanged(KLVFunctionOptions* options, int fieldType);
};

// A panel whose controls each edit one value (or bits) of the options.
class KLVFunctionPanel : public KLVFunctionOptionsWindow {
public:
  using Loader = std::function<void(KLVComboBox*, const KLVFunctionOptions&)>;
  using Member = KLVInt KLVFunctionOptions::*;

  KLVFunctionPanel(unsigned long dialogId, IWindow* parent, KLVFunctionOptions* options);
  int setValue(KLVFunctionOptions* options, int fieldType) override;
  int getValue(KLVFunctionOptions* options, int fieldType) override;
  int hasValueChanged(KLVFunctionOptions* options, int fieldType) override;

protected:
  // Rows in the order the panel compares them; each subclass adds its rows,
  // then calls setValue.
  void addCombo(unsigned long id, unsigned long labelId, Member member, Loader loader);
  void addNumber(unsigned long id, unsigned long labelId, Member member);
  // A check box for the bits of functionOption (negated: ticked when clear).
  void addCheck(unsigned long id, int32_t bits, int negated);
  // Radio buttons whose number (1, 2; 0 for none) is the whole functionOption.
  void addRadios(unsigned long firstId, unsigned long secondId);
  // A value the panel always sets to 0.
  void addCleared(Member member);
  KLVComboBox* comboOf(Member member);

private:
  struct Row {
    int kind;
    KLVControl* control;
    Member member;
    int32_t bits;
    int negated;
    Loader loader;
  };
  int32_t shownValue(const Row& row, KLVFunctionOptions* options);
  int32_t readValue(const Row& row, KLVFunctionOptions* options);
  std::vector<Row> rows_;
};

class KLVDefaultOptionsWindow : public KLVFunctionPanel {
public:
  KLVDefaultOptionsWindow(IWindow* parent, KLVFunctionOptions* options);
};
class KLVViewItemOptionsWindow : public KLVFunctionPanel {
public:
  KLVViewItemOptionsWindow(IWindow* parent, KLVFunctionOptions* options);
};
class KLVShowSubViewOptionsWindow : public KLVFunctionPanel {
public:
  KLVShowSubViewOptionsWindow(IWindow* parent, KLVFunctionOptions* options);
};
class KLVBrowseViewsOptionsWindow : public KLVFunctionPanel {
public:
  KLVBrowseViewsOptionsWindow(IWindow* parent, KLVFunctionOptions* options);
};
class KLVDesignViewOptionsWindow : public KLVFunctionPanel {
public:
  KLVDesignViewOptionsWindow(IWindow* parent, KLVFunctionOptions* options);
};
class KLVPrintReportOptionsWindow : public KLVFunctionPanel {
public:
  KLVPrintReportOptionsWindow(IWindow* parent, KLVFunctionOptions* options);
};
class KLVDesignReportOptionsWindow : public KLVFunctionPanel {
public:
  KLVDesignReportOptionsWindow(IWindow* parent, KLVFunctionOptions* options);
};
class KLVShowPrintOptionsWindow : public KLVFunctionPanel {
public:
  KLVShowPrintOptionsWindow(IWindow* parent, KLVFunctionOptions* options);
};
class KLVShowRemindersOptionsWindow : public KLVFunctionPanel {
public:
  KLVShowRemindersOptionsWindow(IWindow* parent, KLVFunctionOptions* options);
};

// Choosing another item type offers that type's field names.
class KLVRefreshListOptionsWindow : public KLVFunctionPanel, public ISelectHandler {
public:
  KLVRefreshListOptionsWindow(IWindow* parent, KLVFunctionOptions* options);
  ~KLVRefreshListOptionsWindow() override;

protected:
  bool selected(IControlEvent& event) override;
};

// The functions to choose from; the choice shows the panel of its options in
// the group box of the parent dialog (control 5322).
class KLVFunctionComboBox : public KLVComboBox {
public:
  KLVFunctionComboBox(unsigned long id, IWindow* parent, unsigned long labelId);
  ~KLVFunctionComboBox() override;

  // The options (field type 9) are remembered and edited in place.
  int setGeneralValue(void* value, int fieldType) override;
  int getGeneralValue(void* value, int fieldType) override;
  int hasGeneralValueChanged(void* value, int fieldType) override;

  IWindow* groupBox = nullptr;                   // wraps control 5322 of the parent
  KLVFunctionOptionsWindow* panel = nullptr;     // owned
  KLVFunctionOptions* options = nullptr;         // not owned

protected:
  bool selected(IControlEvent& event) override;

private:
  void showPanel();
};
