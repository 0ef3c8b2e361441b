// Search controls: controls of an item view that hold search criteria instead
// of field values (a text, a chosen entry or item, a check box). The view's
// search reads them; a change can re-run it at once, which drops the view's
// advanced search and reloads the view's contents list.
#pragma once
#include "klvitemcombo.h"
#include "klvviewcontrols.h"

class AControlDefSubItem;
class AGeneralItemView;
class KLVViewWindow;

// The contents list of a view is a select list, reached through these. Unset,
// a search control only drops the view's advanced search.
struct KLVContentsListEntries {
  // The text control the list shows while it loads (null: none).
  void (*setLoadingInfo)(KLVControl* list, KLVControl* loadingInfo) = nullptr;
  // The list builds its view's search again and reloads when it differs.
  void (*refreshFromSearch)(KLVControl* list, int force) = nullptr;
  // The list takes the search (shared, not owned) and reloads from command.
  void (*loadFromSearch)(KLVControl* list, KLVSearch* search, int command) = nullptr;
};
KLVContentsListEntries& ContentsListEntries();

// What a search control looks for and when it re-runs the view's search.
class KLVSearchCriterion {
public:
  explicit KLVSearchCriterion(int defaultCommand) : defaultCommand_(defaultCommand) {}
  void setCriterion(unsigned long recType, unsigned int fieldNum, int command);
  // Drops the view's advanced search (and the "+" of its button), then has a
  // visible contents list refresh from the view's search. 0.
  int performSearch(IWindow* control);

  uint32_t searchType = 0;    // the item type the condition speaks of
  uint32_t searchField = 0;   // its field (0 any, the record-number pseudo field)
  int32_t searchCommand = 0;
  int32_t searchOption = 0;
  KLVControl* contentsList = nullptr;   // the view's, found on the first search

private:
  int defaultCommand_;
};

class KLVSearchField : public KLVEntryFieldWithHeading, public IEditHandler, public KLVSearchCriterion {
public:
  KLVSearchField(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                 const IEntryField::Style& style, unsigned long labelId, unsigned int fieldType, int notify, int limit,
                 unsigned int searchOption, unsigned long extra1, unsigned long extra2, KLVString heading);
  void setSearchInfo(unsigned long recType, unsigned int fieldNum, int command, unsigned long secondRecType,
                     unsigned int secondFieldNum);
  int performSearch() { return KLVSearchCriterion::performSearch(this); }

  uint32_t secondItemType = 0;
  uint32_t secondFieldNum = 0;
  unsigned long extra1, extra2;   // kept from the view builder

protected:
  bool edit(IControlEvent& event) override;
  bool virtualKeyPress(IKeyboardEvent& event) override;
};

class KLVSearchComboBox : public KLVComboBox, public KLVSearchCriterion {
public:
  KLVSearchComboBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                    const IComboBox::Style& style, unsigned long labelId, unsigned int kind, int tag, int limit,
                    int typeAhead, unsigned int searchOption);
  void setSearchInfo(unsigned long recType, unsigned int fieldNum, int command) { setCriterion(recType, fieldNum, command); }
  int performSearch() { return KLVSearchCriterion::performSearch(this); }
  // The handle of the chosen entry, 0 for none.
  unsigned long searchValue();

protected:
  bool selected(IControlEvent& event) override;
};

class KLVSearchItemComboBox : public KLVItemComboBox, public KLVSearchCriterion {
public:
  KLVSearchItemComboBox(KLVModule* module, unsigned long id, unsigned long buttonId, unsigned long itemType,
                        IWindow* parent, IWindow* owner, const IRectangle& rect, const IComboBox::Style& style,
                        unsigned long labelId, unsigned int kind, int tag, int limit, unsigned int searchOption);
  void setSearchInfo(unsigned long recType, unsigned int fieldNum, int command) { setCriterion(recType, fieldNum, command); }
  int performSearch() { return KLVSearchCriterion::performSearch(this); }
  // The record number of the chosen item, 0 for none.
  unsigned long searchValue();
  // While set, a selection does not search (the list is being filled).
  int searchSuspended = 0;

protected:
  bool selected(IControlEvent& event) override;
};

class KLVSearchCheckBox : public KLVCheckBox, public ISelectHandler, public KLVSearchCriterion {
public:
  KLVSearchCheckBox(unsigned long id, IWindow* parent, IWindow* owner, const IRectangle& rect,
                    const ICheckBox::Style& style, int notify, int bitMask, int optionWord, unsigned int searchOption);
  void setSearchInfo(unsigned long recType, unsigned int fieldNum, int command) { setCriterion(recType, fieldNum, command); }
  int performSearch() { return KLVSearchCriterion::performSearch(this); }
  // The mask (or 1) for a checked box, 0 unchecked; the other way round when inverted.
  int32_t searchValue();

protected:
  bool selected(IControlEvent& event) override;
};

// The search control of a control definition of type 21 to 24 (null for
// another type), as the item view builds it with the control's window id.
KLVControl* MakeSearchControl(AGeneralItemView* view, AControlDefSubItem* def, unsigned long windowId,
                              const IRectangle& rect, KLVViewWindow* window);
