// KLVIndirectFieldInfo: a field description that owns one typed value, for the
// conditions of item searches and the start and stop values of their walks.
#pragma once
#include "klvfieldinfo.h"
#include "klvstring.h"

class KLVIndirectFieldInfo : public KLVFieldInfo {
public:
  unsigned long fieldNum = 0;   // the field the value belongs to

  // Keeps a copy of value (an object of the type's value class), or no value.
  KLVIndirectFieldInfo(unsigned long fieldNum, int type, void* value);
  // Keeps the value converted from text.
  KLVIndirectFieldInfo(unsigned long fieldNum, int type, KLVString text);
  KLVIndirectFieldInfo(const KLVIndirectFieldInfo&) = delete;
  KLVIndirectFieldInfo& operator=(const KLVIndirectFieldInfo&) = delete;
  ~KLVIndirectFieldInfo() override;

  // Both replace the value held; a type without a value class is reported and
  // leaves the description unchanged.
  KLVIndirectFieldInfo* copyAndSetFieldData(void* value);
  KLVIndirectFieldInfo* setDataFromString(KLVString text);
  void deleteFieldData();

protected:
  // For derived descriptions that set their type after construction.
  KLVIndirectFieldInfo() = default;
};

// 1 when the type has a value class here (integers, texts, dates, times, amounts,
// numbers, durations).
int HasFieldValueClass(int type);
