// A record view for tests: a form built without a dialog template, one row a
// field: its label on the left and its control beside it.
#pragma once
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "recedit.h"

namespace RecEditTest {

struct Row {
  int controlType;          // CONTROL_TYPE_ value
  unsigned long fieldNum;   // 0: not bound
  const char* label;
  unsigned int fieldType = FIELD_TYPE_STRING;   // entry fields
  int bitMask = 0;          // check boxes
  int optionWord = 0;       // check boxes (CONTROL_OPTIONS_NEGATE)
  int buttons = 2;          // radio groups: how many buttons
  unsigned int options = 0; // the descriptor's option bits
};

// Rows of 28 pixels from the top, labels 100 pixels wide.
class FormView : public KLVRecView {
public:
  static constexpr int rowHeight = 28, labelWidth = 100, width = 360;

  FormView(KLVRecDef* def, std::vector<Row> rows, unsigned long id = 7000, int formWidth = width)
      : KLVRecView(id, nullptr, def), rows(std::move(rows)), formWidth(formWidth) {
    templateFlag = 0;
  }

  int height() const {
    int h = 12;
    for (const Row& r : rows) h += r.controlType == CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD ? rowHeight * 2 : rowHeight;
    return h;
  }

  int initControls(KLVViewWindow* w) override {
    ++initCalls;
    w->setViewWindowSize(formWidth, height());
    initControlInfo(static_cast<int>(rows.size()));
    controls.clear();
    int top = height() - 8;
    unsigned long id = 7100;
    for (size_t i = 0; i < rows.size(); ++i) {
      const Row& r = rows[i];
      int h = r.controlType == CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD ? rowHeight * 2 - 6 : 22;
      // Dates, times and amounts need less room than texts.
      bool shortValue = r.fieldType == FIELD_TYPE_DATE || r.fieldType == FIELD_TYPE_TIME || r.fieldType == FIELD_TYPE_MONEY;
      int fieldW = shortValue && r.controlType == CONTROL_TYPE_ENTRY_FIELD ? 120 : formWidth - labelWidth - 40;
      IRectangle place(IPoint(labelWidth + 16, top - h), ISize(fieldW, h));
      unsigned long labelId = ++id, controlId = ++id;
      IStaticText* label = nullptr;
      if (r.controlType != CONTROL_TYPE_CHECKBOX) {
        label = new IStaticText(labelId, w, w, IRectangle(IPoint(8, top - 22), ISize(labelWidth, 22)),
                                IStaticText::defaultStyle() | IStaticText::right);
        label->setText(r.label);
      }
      KLVControl* c = nullptr;
      switch (r.controlType) {
        case CONTROL_TYPE_ENTRY_FIELD:
          c = new KLVEntryField(controlId, w, w, place, IEntryField::defaultStyle(), labelId, r.fieldType, 0, 0);
          break;
        case CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD:
          c = new KLVMultiLineEntryField(controlId, w, w, place, IMultiLineEdit::defaultStyle(), labelId, 0, 0, 0);
          break;
        case CONTROL_TYPE_CHECKBOX: {
          auto* b = new KLVCheckBox(controlId, w, w, place, ICheckBox::defaultStyle(), 0, r.bitMask, r.optionWord);
          b->setText(r.label);
          c = b;
          break;
        }
        case CONTROL_TYPE_RADIOBUTTONGROUP: {
          unsigned long more[4] = {};
          for (int k = 1; k < r.buttons && k < 5; ++k) more[k - 1] = ++id;
          auto* g = new KLVRadioButtonGroup(controlId, w, w, place, IRadioButton::defaultStyle(), more[0], more[1],
                                            more[2], more[3]);
          c = g;
          break;
        }
        case CONTROL_TYPE_COMBOBOX:
          c = new KLVComboBox(controlId, w, w, place, IComboBox::defaultStyle(), labelId, KLVLIST_KIND_COMBO_HANDLE,
                              0, 0, 0, 0);
          break;
        case CONTROL_TYPE_LISTBOX:
          c = new KLVListBox(controlId, w, w, place,
                             IListBox::defaultStyle(), labelId, KLVLIST_KIND_LIST_HANDLE, 0, 0, 0, 0, 0, 0);
          break;
        default:
          break;
      }
      // The control took the label's window as its own label (the radio group
      // takes none: its label text stays with the window).
      if (label && r.controlType == CONTROL_TYPE_RADIOBUTTONGROUP) label->setAutoDeleteObject(true);
      else delete label;
      controls.push_back(c);
      setControlInfo(static_cast<int>(i + 1), c, r.controlType, static_cast<int>(controlId),
                     static_cast<int>(r.fieldNum), r.options, 0);
      if (i == 0 && c) w->initialFocusWindow = c->controlWindow();
      top -= r.controlType == CONTROL_TYPE_MULTI_LINE_ENTRY_FIELD ? rowHeight * 2 : rowHeight;
    }
    return 0;
  }

  template <class T>
  T* control(size_t row) {
    return dynamic_cast<T*>(controls.at(row));
  }

  std::vector<Row> rows;
  int formWidth;
  std::vector<KLVControl*> controls;
  int initCalls = 0;
};

}  // namespace RecEditTest
