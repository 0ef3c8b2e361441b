// Record functions: records move between the item databases and the slots.
#include "imsgbox.h"
#include "item.h"
#include "klvprog.h"
#include "klvrecfuncs.h"
#include "klvrexxfunctions.h"
#include "klvrexxglobals.h"
#include "klvstatuswindow.h"
#include "klvvdb.h"

namespace {
// A plain cast would turn -1 into a huge record number, so values below 1 become 0, while 7 stays
// 7.
unsigned long RecNumber(long value) { return value > 0 ? static_cast<unsigned long>(value) : 0; }

// A number by the REXX functions' rule; one below 1 saves a new record.
bool RexxSaveRecNumber(const KLVString& text, unsigned long& number) {
  // The empty text passes this test, as it holds no foreign character. On false, number keeps its
  // old value, so the caller must not read it.
  if (!RexxCall::isNumberText(text)) return false;
  number = RecNumber(RexxCall::numberValue(text));
  return true;
}

// An omitted argument means the current slot. One given as an empty text still counts as present
// and is handed on as it is.
KLVString SlotArg(const RexxCall& c, ULONG k) { return c.has(k) ? c.arg(k) : KLVString("Cur"); }

// The script gets an empty result and no error 40 whatever the opening gives. output is 0 for the
// input and 1 for the output database.
APIRET OpenSecondDb(RexxCall& c, RexxGlobals& g, int output) {
  OpenSecondItemDb(&g, output, c.arg(1), c.has(2) && SameNoCase(c.arg(2), "SetIndexes"), c.name);
  return 0;
}
}  // namespace

REXX_FUNCTION(GetTypeGivenName) {
  static const RexxRule rule{1, false, 1, true};
  return RunRexxFunction("GetTypeGivenName", rule, argc, argv, result, [](RexxCall& c, RexxGlobals&) -> APIRET {
    c.set(KLVItemDef::getDefType(c.arg(1)));
    return 0;
  });
}

REXX_FUNCTION(SetDefaultType) {
  // The rule is exact: a second argument is refused instead of being ignored.
  static const RexxRule rule{1, true, 1, true};
  return RunRexxFunction("SetDefaultType", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long type = 0;
    // After the message about an invalid number the old default stays; "-3" sets it to 0.
    if (c.number(1, type)) g.SetDefaultType(RecNumber(type));
    return 0;
  });
}

// The record functions parse their arguments and leave the work to the
// script functions of the same names.
REXX_FUNCTION(GetRec) {
  static const RexxRule rule{1, false, 3, true};
  return RunRexxFunction("GetRec", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long type = 0;
    if (c.has(2) && !c.number(2, type)) return 0;
    const bool intoTemp = c.has(3) && SameNoCase(c.arg(3), "Temp");
    // The argument types select the script function here, not the registered function of the same
    // name.
    c.set(GetRec(&g, g.status, c.arg(1).c_str(), RecNumber(type), intoTemp));
    return 0;
  });
}

REXX_FUNCTION(SaveRec) {
  static const RexxRule rule{0, false, 1, true};
  return RunRexxFunction("SaveRec", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    if (!g.curRec) return REXX_REFUSED;
    const KLVString text = c.has(1) ? c.arg(1) : KLVString();
    // Refused before anything is saved, since without a previous record there is no number to
    // take.
    if (SameNoCase(text, "PrevRecNum") && !g.prevRec) return REXX_REFUSED;
    bool refused = false;
    // RexxSaveRecNumber is handed over as the number rule, and refused comes back through the
    // pointer.
    const unsigned long saved = SaveRec(&g, text, {RexxSaveRecNumber, "'PrevRecNum'", &refused});
    // A wrong argument leaves the result empty.
    if (!refused) c.set(saved);
    return 0;
  });
}

REXX_FUNCTION(AddRec) {
  static const RexxRule rule{0, false, 3, true};
  return RunRexxFunction("AddRec", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long number = 0;
    // An invalid number ends the call with an empty result; an empty slot further down ends the
    // script with error 40.
    if (c.has(2) && !c.number(2, number)) return 0;
    const KLVString slot = SlotArg(c, 3);
    if (!g.GetRexxRec(slot)) return REXX_REFUSED;
    // A sub-record joins its array; the script saves the owning record.
    c.set(SaveRecToOutputDb(&g, RecNumber(number), slot.c_str()));
    return 0;
  });
}

REXX_FUNCTION(GetSubRec) {
  static const RexxRule rule{2, false, 3, true};
  return RunRexxFunction("GetSubRec", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long field = 0, number = 0;
    if (!c.number(1, field) || !c.number(2, number)) return 0;
    KLVRec* owner = g.GetRexxRec(SlotArg(c, 3));
    // The order matters: the owner is tested before its fields are counted, and the range before
    // fieldInfo is indexed. Fields count from 1, so with 5 fields 5 passes while 0 and 6 are
    // refused. The type test is what permits the static_cast below.
    if (!owner || field < 1 || field > owner->numFields() || owner->fieldInfo[field].type != FIELD_TYPE_ARRAY)
      return REXX_REFUSED;
    auto* array = static_cast<KLVRecArray*>(owner->fieldData(static_cast<unsigned long>(field)));
    KLVRec* sub = LoadRexxSubRec(array, RecNumber(number));
    // The slot is updated even when no sub-record was loaded; the script then gets 0.
    g.UpdateRexxRecSlots(sub, "SubRec");
    c.set(sub ? sub->recNum : 0UL);
    return 0;
  });
}

REXX_FUNCTION(SetInputDb) {
  static const RexxRule rule{0, false, 2, true};
  // The body is a plain function pointer, so the lambda can capture nothing and the direction is
  // written into it as a constant.
  return RunRexxFunction("SetInputDb", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals& g) { return OpenSecondDb(c, g, 0); });
}

REXX_FUNCTION(SetOutputDb) {
  static const RexxRule rule{0, false, 2, true};
  return RunRexxFunction("SetOutputDb", rule, argc, argv, result,
                         [](RexxCall& c, RexxGlobals& g) { return OpenSecondDb(c, g, 1); });
}

REXX_FUNCTION(GetRecType) {
  static const RexxRule rule{0, false, 0, true};
  return RunRexxFunction("GetRecType", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    if (!g.curRec) return REXX_REFUSED;
    // The type the slot stores, which SetRecType may have changed.
    auto* stored = dynamic_cast<KLVVDbRec*>(g.curRec);
    const int32_t type = stored ? stored->recordType.value : static_cast<int32_t>(g.curRec->recType());
    // Passed as text to keep the sign: through the unsigned overload a type of -1 would come out
    // as a huge number.
    c.set(KLVString(std::to_string(type)));
    return 0;
  });
}

REXX_FUNCTION(SetRecType) {
  static const RexxRule rule{1, true, 1, true};
  return RunRexxFunction("SetRecType", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    long type = 0;
    if (!c.number(1, type)) return 0;
    // The type the slot records; the record's next save writes it.
    auto* rec = dynamic_cast<KLVVDbRec*>(g.curRec);
    // The cast gives null both for an empty slot and for a record of another class, so one test
    // covers both.
    if (!rec) return REXX_REFUSED;
    // Negative types are kept here, not turned into 0 as in SetDefaultType.
    rec->recordType.value = static_cast<int32_t>(type);
    return 0;
  });
}

REXX_FUNCTION(NumRecs) {
  static const RexxRule rule{0, false, 1, true};
  return RunRexxFunction("NumRecs", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    // The argument counts only when it is the sole one; with two, the count runs as if none were
    // given.
    c.set(NumRecs(&g, c.argc == 1 ? c.arg(1) : KLVString()));
    return 0;
  });
}

REXX_FUNCTION(NumSystemRecs) {
  static const RexxRule rule{0, false, 0, true};
  return RunRexxFunction("NumSystemRecs", rule, argc, argv, result, [](RexxCall& c, RexxGlobals&) -> APIRET {
    // A fixed count; no database is asked.
    c.set(56UL);
    return 0;
  });
}

REXX_FUNCTION(IsRecDeleted) {
  static const RexxRule rule{0, false, 0, true};
  return RunRexxFunction("IsRecDeleted", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    // Without a current record the answer is TRUE, not a refusal, so a script can test the slot
    // after a failed load.
    c.set(!g.curRec || (g.curRec->flags & RECFLAG_DELETED) ? "TRUE" : "FALSE");
    return 0;
  });
}

REXX_FUNCTION(MarkRecDeleted) {
  static const RexxRule rule{0, false, 0, true};
  return RunRexxFunction("MarkRecDeleted", rule, argc, argv, result, [](RexxCall&, RexxGlobals& g) -> APIRET {
    if (!g.curRec) return REXX_REFUSED;
    g.curRec->markDeleted();
    return 0;
  });
}

REXX_FUNCTION(DisplayMessage) {
  // A message of 4096 bytes or more is refused before a box appears.
  static const RexxRule rule{1, false, 2, true};
  return RunRexxFunction("DisplayMessage", rule, argc, argv, result, [](RexxCall& c, RexxGlobals& g) -> APIRET {
    if (c.arg(2) == "CHOICE") {
      int answer = KLVMsg::userMsg(IString(c.arg(1)), KLVStyle::questionCancel, g.ownerWindow);
      // An answer other than yes or no counts as CANCEL.
      c.set(answer == IMessageBox::yes ? "YES" : answer == IMessageBox::no ? "NO" : "CANCEL");
    } else {
      KLVMsg::userMsg(IString(c.arg(1)), KLVStyle::notice, g.ownerWindow);
      c.set("OK");
    }
    return 0;
  });
}
