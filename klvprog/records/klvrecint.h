// Shared inside the record layer only: its reports, the engine's navigation
// commands as the sub-record arrays answer them, and the byte form of one value.
#pragma once
#include <cstdint>
#include <cstdlib>
#include "klvrec.h"

namespace KLVRecLayer {

// Reports a failed check; true when the check held. The reports are continuable:
// every caller leaves the data as it was when the check fails.
inline bool check(bool ok, int line, const char* source, const char* expression) {
  if (!ok) pmassertFunction(line, source, expression, nullptr, 1);
  return ok;
}
#define KLV_CHECK(cond, source, text) KLVRecLayer::check((cond), __LINE__, (source), (text))

inline constexpr const char* kRecSource = "KLVREC";
inline constexpr const char* kDefSource = "RECDEF";

enum : int {
  NAV_FIRST = 67,
  NAV_NEXT = 68,
  NAV_PREVIOUS = 69,
  NAV_LAST = 70,
  NAV_NEW = 71,
  NAV_BY_NUMBER = 72,
};
enum : unsigned int {
  NAVOPT_NEW_WHEN_NONE = 0x10000,
  NAVOPT_ALLOW_DELETED = 0x40000,
  NAVOPT_ASK_DELETED = 0x100000,
};

// The value object of field n (1 to the table's count) of rec, by a field table:
// a member at the prototype's offset, or the field object of its RAM index.
inline void* fieldValue(const KLVFieldDescriptor* table, KLVRec* rec, int n) {
  const KLVFieldDescriptor& d = table[n];
  if (d.member) {
    auto offset = reinterpret_cast<uintptr_t>(d.member) - reinterpret_cast<uintptr_t>(table[0].member);
    return reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(rec) + offset);
  }
  return rec->ramFieldData ? rec->ramFieldData[d.idc] : nullptr;
}

// Width and sign of an integer field without a member, by the whole options value.
inline void intShape(unsigned int options, int& numBits, int& isSigned) {
  switch (options) {
    case FIELDINFO_OPTIONS_UINT8: numBits = 8; isSigned = 0; break;
    case FIELDINFO_OPTIONS_UINT16: numBits = 16; isSigned = 0; break;
    case FIELDINFO_OPTIONS_UINT32: numBits = 32; isSigned = 0; break;
    case FIELDINFO_OPTIONS_INT8: numBits = 8; isSigned = 1; break;
    case FIELDINFO_OPTIONS_INT16: numBits = 16; isSigned = 1; break;
    default: numBits = 32; isSigned = 1; break;
  }
}

// A text read as a decimal integer: leading white space, an optional sign, digits
// up to the first other character; 0 when it does not start with a number. The
// low 32 bits are kept, so an unsigned field takes -5 as it was read.
inline int32_t integerFromText(const char* text) {
  long long v = std::strtoll(text ? text : "", nullptr, 10);
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(v)));
}

// The sub-record at a position, and the sub-record that an item command chooses
// (current is needed for previous and next), through the array's navigation.
KLVSubRec* subRecByNumber(unsigned long recNum, KLVRecArray* array, KLVSearch* search);
KLVSubRec* subRecByCommand(ItemCmd cmd, KLVRecArray* array, KLVSubRec* current, KLVSearch* search);

// Ends the field objects of a record bound by table and frees their block
// (KLVRec::createRamFieldData made them).
void destroyFieldBlock(const KLVFieldDescriptor* table, void** block);

// What the thread keeps of records that went for the next records of the same
// definitions (klvreckeep.cpp), each of a definition the list held at changes:
// all are let go of at the next put or take once the list has changed, and at
// the thread's end. A put that gives false kept nothing (the caller ends it).
// A sub-record of an array that went.
bool keepSubRec(KLVRec* sub, unsigned long changes);
// The last sub-record kept of def and of the prototype's class, or null.
KLVRec* takeSubRec(const KLVRecDef* def, const KLVRec* proto);
// The field objects of a record of def that went, as the record left them;
// def is kept alive meanwhile.
bool keepFieldBlock(KLVRecDef* def, void** block, unsigned long changes);
// The last field objects kept of def, or null.
void** takeFieldBlock(const KLVRecDef* def);
// A record kept whole (KLVRec::keepWhole).
bool keepWholeRec(KLVRec* rec, unsigned long changes);
// The last one kept of def and of exactly class cls (and, unless 0, whose
// seal is seal), or null.
KLVRec* takeWholeRec(const KLVRecDef* def, const std::type_info& cls, std::uint64_t seal = 0);
// Whether the thread's keeps are going (its end) or some are being let go
// of: nothing is kept then.
bool keepsClosed();
// Lets go of everything the thread keeps.
void dropKept();

// One value of the given field type in the record encoding; maxLength limits strings.
int packValue(KLVPackBuffer& buffer, int type, void* data, unsigned long maxLength);
// Reads one value back: 0, or 110012 when its bytes are not all there.
int unpackValue(KLVPackBuffer& buffer, int type, void* data);
// The value given when a stored record ends before the field (strings keep theirs).
void setMissingValue(int type, void* data);

}  // namespace KLVRecLayer
