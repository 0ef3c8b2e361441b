// KLVFunctionOptions: what a push button, an icon or a menu entry runs — a
// function id and the seven values the function reads. Stored as a CUSTOM field
// (32 bytes, eight signed 32-bit values, least significant byte first). The
// class also holds the name tables of the system's numbers.
#pragma once
#include "klvint.h"
#include "klvpack.h"
#include "klvstring.h"

// Special control ids the items library reads.
enum : int {
  typeListControlId = 4,
  showOnCalendarControlId = 53,
};

class KLVComboBox;

class KLVFunctionOptions : public KLVPackObject {
public:
  KLVFunctionOptions(int functionId, int itemType, int command, int itemNum, int viewNum, int functionOption,
                     int additionalInfo, int additionalInfo2);
  KLVFunctionOptions(const KLVFunctionOptions& other);
  KLVFunctionOptions& operator=(const KLVFunctionOptions& other);
  ~KLVFunctionOptions() override = default;

  int pack(KLVPackBuffer& buffer, int option) override;
  int unpack(KLVPackBuffer& buffer, int option) override;
  // A set read from a body that ends before it keeps its values.
  int setToDefault() override { return 0; }

  // Name tables. form 0: the display name; form 1: the identifier.
  // A search comparison 1 to 7; "<unknown>" otherwise.
  static KLVString searchCommandAsString(int cmd, int form);
  static KLVString getSpecialFieldIdName(unsigned long id, int form);
  static KLVString getFieldTypeName(unsigned long type, int form);
  static KLVString getControlTypeName(unsigned long type, int form);

  // Every item type by name (record number as handle), sorted, and the link
  // type; withAny puts anyText (null: "<Any Type>") with handle 0 among them.
  static void loadTypeList(KLVComboBox* combo, int withAny, const char* anyText);

  // Runs the function these options name: from a view's push button (the view,
  // the button as control), or from a folder icon (the folder's container as
  // control, and the icon). Always 0.
  int executeFunction(class KLVRecView* view, class KLVControl* control, class AFolderIcon* icon);

  KLVInt functionId{1, 32, 1, 0};
  KLVInt itemType{0, 32, 1, 0};
  KLVInt command{0, 32, 1, 0};
  KLVInt itemNum{0, 32, 1, 0};
  KLVInt viewNum{0, 32, 1, 0};
  KLVInt functionOption{0, 32, 1, 0};
  KLVInt additionalInfo{0, 32, 1, 0};
  KLVInt additionalInfo2{0, 32, 1, 0};
};
