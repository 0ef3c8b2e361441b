// The items library's program and module, and the system information.
#include <cmath>
#include <mutex>
#include "ifont.h"
#include "item.h"
#include "klvprogram.h"

// Holds the program and module pointers the items library shares, tells built-in record types from
// others, and turns font measurements into layout factors. The static functions of KLVSystemInfo
// all work on one object, reached through Info(), which measures the default font on first use.
// Changing the font recomputes the factors that the conversions read.
thread_local int32_t GlobalUnpackLinkList = 1;

namespace {
KLVProgram* gProgram = nullptr;
KLVModule* gModule = nullptr;
KLVSystemInfo* gSystemInfo = nullptr;   // lives until the program ends

// Made at its first use rather than at the start-up: measuring the default
// font costs more than opening a data directory, and only what is laid out in
// dialog units (windows, views, reports) asks for it.
KLVSystemInfo& Info() {
  static std::once_flag made;
  std::call_once(made, [] { gSystemInfo = new KLVSystemInfo; });
  return *gSystemInfo;
}

// Rounds halves up by adding 0.5 and truncating, so 12.5 gives 13. The result keeps only its low
// 32 bits, even where unsigned long is wider.
unsigned long Rounded(double value) {
  return static_cast<unsigned long>(static_cast<uint32_t>(static_cast<uint64_t>(value + 0.5)));
}
}  // namespace

int IsSystemItemType(unsigned long type) {
  switch (type) {
    case GENERAL_ITEM_TYPE: case ITEMDEF_ITEM_TYPE: case VIEW_ITEM_TYPE: case FOLDER_ITEM_TYPE:
    case RESERVED_ITEM_TYPE: case REPORT_ITEM_TYPE: case SEARCH_ITEM_TYPE: case INDEX_ITEM_TYPE:
    case LINK_ITEM_TYPE: case USER_ITEM_TYPE: case MODULE_ITEM_TYPE:
      return 1;
    default:
      return 0;
  }
}

// Stores the pointers without taking ownership. Until it runs both getters return null, and
// KLVItemDef::finishInit then opens its table with openCreate, so a multi-user program must be set
// before that.
void KLVItemsSetProgram(KLVProgram* program, KLVModule* module) {
  gProgram = program;
  gModule = module;
}

KLVProgram* KLVItemsProgram() { return gProgram; }
KLVModule* KLVItemsModule() { return gModule; }

KLVSystemInfo::KLVSystemInfo() : defaultFontObject(new IFont) { computeFactors(); }

void KLVSystemInfo::computeFactors() {
  // An average width of 6 gives a unit of 1.5 and hScale 1; a height of 16 gives a unit of 2 and
  // vScale 1.
  hDialogUnit = defaultFontObject->avgCharWidth() * 0.25;
  vDialogUnit = defaultFontObject->maxCharHeight() * 0.125;
  hScale = hDialogUnit / 1.5;
  vScale = vDialogUnit * 0.5;
}

IFont* KLVSystemInfo::defaultFont() { return Info().defaultFontObject; }

// Pointers obtained earlier from defaultFont() dangle after this call, and factors set through
// setScaleFactors are overwritten.
void KLVSystemInfo::setDefaultFont(const char* faceName, const unsigned long pointSize) {
  KLVSystemInfo& info = Info();
  delete info.defaultFontObject;
  info.defaultFontObject = new IFont(faceName, pointSize);
  info.computeFactors();
}

void KLVSystemInfo::setScaleFactors(double horizontal, double vertical) {
  // Zero becomes 1 because inverse scaling divides by the factor.
  Info().hScale = horizontal == 0.0 ? 1.0 : horizontal;
  Info().vScale = vertical == 0.0 ? 1.0 : vertical;
}

int KLVSystemInfo::isScalingEnabled() { return Info().scalingEnabled; }
void KLVSystemInfo::enableScaling(int enable) { Info().scalingEnabled = enable; }
double KLVSystemInfo::horizontalScale() { return Info().hScale; }
double KLVSystemInfo::verticalScale() { return Info().vScale; }

unsigned long KLVSystemInfo::scaleValue(unsigned long value, int horizontal, int inverse) {
  KLVSystemInfo& info = Info();
  if (!info.scalingEnabled) return value;
  double factor = horizontal ? info.hScale : info.vScale;
  double v = static_cast<uint32_t>(value);
  return Rounded(inverse ? v / factor : v * factor);
}

int32_t KLVSystemInfo::scaleSigned(int32_t value, int horizontal, int inverse) {
  const int64_t v = value;
  // Negating in 64 bits keeps the lowest int32_t from overflowing. Scaling the magnitude rounds
  // both signs alike: at factor 1.5, 3 gives 5 and -3 gives -5.
  const auto magnitude = static_cast<unsigned long>(v < 0 ? -v : v);
  const auto scaled = static_cast<int64_t>(static_cast<uint32_t>(scaleValue(magnitude, horizontal, inverse)));
  return static_cast<int32_t>(v < 0 ? -scaled : scaled);
}

// Unlike scaleValue, this converts even when scaling is disabled.
unsigned long KLVSystemInfo::convertDialogUnits(unsigned long value, int horizontal, int toPixels) {
  KLVSystemInfo& info = Info();
  double unit = horizontal ? info.hDialogUnit : info.vDialogUnit;
  double v = static_cast<uint32_t>(value);
  return Rounded(toPixels ? v * unit : v / unit);
}
