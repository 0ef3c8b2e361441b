// Rebuilding a stored listing view or report of the contacts and action
// modules under its own record number, and the layouts the upgrades of data
// before versions 1.05 and 1.06 give them.
#pragma once
#include <cstdint>
#include <vector>
#include "klvbuildkit.h"

// The item types the layouts name, by their position in a run's found list.
enum : int { IndividualAt = 0, BusinessAt, ActionAt, ActionTypeAt, PersonAt };
// What a rebuilt view shows: its definition is the builder's argument 0.
constexpr Ref RebuiltDefinition = Arg(0);
constexpr Ref IndividualType = Found(IndividualAt);
constexpr Ref BusinessType = Found(BusinessAt);
constexpr Ref ActionItemType = Found(ActionAt);
constexpr Ref ActionTypeType = Found(ActionTypeAt);
constexpr Ref PersonType = Found(PersonAt);

// One record to rebuild: its layout and the found types it names.
struct Rebuild {
  const char* module;   // as a failed store names it
  ViewSpec layout;
  std::vector<int> needs;
};

// The layouts of the 1.05 upgrade, in the order it rebuilds them.
Rebuild IndividualListingView105();
Rebuild IndividualListingReport105();
Rebuild BusinessListingView105();
Rebuild BusinessListingReport105();
Rebuild ContactsContentsView105();
// The 1.06 action listing under the name it was found by.
Rebuild ActionListingView106(const char* name);
Rebuild ActionListingReport106(const char* name);

// The names looked up for the found list, in its order.
extern const char* const RebuildTypeNames[5];

// The item type found for the record before a view, else the view's own
// definition; 0 when neither record is an item definition.
int32_t RebuiltViewDefinition(unsigned long viewNum);
// Stores the layout over record recNum (0: as a new record) with the found
// types: the number it went under, or 0 after one notice when a type it names
// is missing or a view has no definition to show. A missing record is the
// caller's to report.
unsigned long RebuildRecord(RexxGlobals* g, const Rebuild& rebuild, unsigned long recNum,
                            const std::vector<int32_t>& found);
