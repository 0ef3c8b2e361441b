// The small user type of the script tests, built through the script API: a
// "Phone" sub-record (Kind, Number) and "Person" (Last Name, First Name, Zip
// Code, the array of phones named arrayName, Note).
#pragma once
#include <gtest/gtest.h>
#include "klvdeffuncs.h"
#include "klvrecfuncs.h"

namespace impexptest {

// The type number of Person.
inline unsigned long DefinePersonType(RexxGlobals* g, const char* arrayName) {
  auto I = [](long v) { return KLVInt(v, 32, 1, 0); };
  SetNewDef(g, "Phone", I(0), "", I(0), I(0));
  AddFieldDef(g, I(FIELD_TYPE_INT), I(0), I(0), I(0), "Kind");
  AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Number");
  const unsigned long phone = ::SaveRec(g, "");
  SetNewDef(g, "Person", I(0), "", I(0), I(0));
  AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Last Name");
  AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "First Name");
  AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Zip Code");
  AddFieldDef(g, I(FIELD_TYPE_ARRAY), I(0), I(static_cast<long>(phone)), I(0), arrayName);
  AddFieldDef(g, I(FIELD_TYPE_STRING), I(0), I(0), I(0), "Note");
  const unsigned long person = ::SaveRec(g, "");
  EXPECT_NE(phone, 0u);
  EXPECT_NE(person, 0u);
  return person;
}

}  // namespace impexptest
