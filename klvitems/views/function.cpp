// Function options: the eight values in their 32-byte stored form.
#include "function.h"
#include <array>
#include <string>
#include "controls.h"
#include "item.h"
#include "klvdefs.h"
#include "klvfieldinfo.h"
#include "klvprog.h"

// Holds eight function option values and moves them to and from their stored form. The value
// constructor gives each member its 32-bit signed layout, and the copy constructor builds on it.
// Packing and unpacking walk one common member list, so both use the same order, and both stop at
// the first failing buffer call and return its code.
KLVFunctionOptions::KLVFunctionOptions(int functionId, int itemType, int command, int itemNum, int viewNum,
                                       int functionOption, int additionalInfo, int additionalInfo2)
    : functionId(functionId, 32, 1, 0),
      itemType(itemType, 32, 1, 0),
      command(command, 32, 1, 0),
      itemNum(itemNum, 32, 1, 0),
      viewNum(viewNum, 32, 1, 0),
      functionOption(functionOption, 32, 1, 0),
      additionalInfo(additionalInfo, 32, 1, 0),
      additionalInfo2(additionalInfo2, 32, 1, 0) {}

KLVFunctionOptions::KLVFunctionOptions(const KLVFunctionOptions& other)
    : KLVFunctionOptions(other.functionId.value, other.itemType.value, other.command.value, other.itemNum.value,
                         other.viewNum.value, other.functionOption.value, other.additionalInfo.value,
                         other.additionalInfo2.value) {}

KLVFunctionOptions& KLVFunctionOptions::operator=(const KLVFunctionOptions& other) {
  // Only the values change; every member keeps its width and sign.
  functionId.value = other.functionId.value;
  itemType.value = other.itemType.value;
  command.value = other.command.value;
  itemNum.value = other.itemNum.value;
  viewNum.value = other.viewNum.value;
  functionOption.value = other.functionOption.value;
  additionalInfo.value = other.additionalInfo.value;
  additionalInfo2.value = other.additionalInfo2.value;
  return *this;
}

namespace {

// This order is the stored layout, 8 values of 4 bytes; moving an entry would make existing data
// load into the wrong members.
std::array<KLVInt*, 8> Members(KLVFunctionOptions& o) {
  return {&o.functionId, &o.itemType,       &o.command,        &o.itemNum,
          &o.viewNum,    &o.functionOption, &o.additionalInfo, &o.additionalInfo2};
}

}  // namespace

int KLVFunctionOptions::pack(KLVPackBuffer& buffer, int) {
  for (KLVInt* v : Members(*this)) {
    // The cast keeps the bit pattern: -1 is packed as 0xFFFFFFFF and becomes -1 again in unpack.
    // The width is 32 / 8 = 4 bytes.
    int rc = buffer.packInt(static_cast<uint32_t>(v->value), v->numBits / 8);
    if (rc != RC_OK) return rc;
  }
  return RC_OK;
}

int KLVFunctionOptions::unpack(KLVPackBuffer& buffer, int) {
  for (KLVInt* v : Members(*this)) {
    // Cleared before reading, so a failure on the third value leaves the first two new, command 0
    // and the other five unchanged.
    v->value = 0;
    uint32_t raw = 0;
    int rc = buffer.unpackInt(raw, v->numBits / 8);
    if (rc != RC_OK) return rc;
    v->value = static_cast<int32_t>(raw);
  }
  return RC_OK;
}
