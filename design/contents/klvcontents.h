// The table of contents generated for a saved view's item type: a definition
// that only carries a window, its view (search area, four command buttons, the
// list of all items of the type), an icon in the main folder that opens it, an
// icon in the design folder of search windows, and an index on the type's
// search field when it has one.
#pragma once
#include "klvstring.h"

class ADesignBrowse;
class AItemViewItem;

// 0 when everything was made; RC_FAILED after the message that names the
// record that could not be made or saved (what was saved before stays, no
// icon refers to a record that is not there).
int SaveContentsView(ADesignBrowse* browse, AItemViewItem* view);

// The name of a new index for a type of that name: letters, digits and
// underscores, at most 8 ("Index" when none is left), free among the Index
// records and the .dbi files of the data directory; numbered 1 to 99 when
// taken. Empty when all are taken.
KLVString FreeIndexName(const KLVString& typeName, const std::string& dataDirectory);
