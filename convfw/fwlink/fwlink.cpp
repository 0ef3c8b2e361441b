/*
 * Reads link records and keeps them findable from either contact. The first ALink builds the field
 * table and opens the data and index files; later objects share both through static members and
 * count themselves in liveCount. LinkKeyControl supplies the index with keys, comparison and
 * search bounds, and LinkPresenter binds the four fields to a window. The objects must be gone
 * before ReleaseFwLinkClassState deletes the table, since their db points to it.
 */
#include "fwlink.h"
#include <cstring>
#include "controls.h"
#include "klvpack.h"

FwClassState ALink::classState;
KLVDb* ALink::table = nullptr;

namespace {
std::string linkIndexPath;
enum : unsigned long { kContactA = 13582, kContactB = 13584, kTextA = 13654, kTextB = 13656 };
}

ALink::ALink() {
  if (!classState.fieldTable)
    classState.fieldTable = FwMakeFieldTable(this, {{&contactA, FIELD_TYPE_INT, 1}, {&contactB, FIELD_TYPE_INT, 1},
                                                    {&textA, FIELD_TYPE_STRING, 1}, {&textB, FIELD_TYPE_STRING, 1}});
  bool created = false;
  if (!table) {
    table = FwOpenFixedTable("link.db", FW_LINK_SLOT_SIZE, "link.dbi", linkIndexPath, "Link", 12, INDEX_FLAG_MULTIKEY,
                             LinkKeyControl);
    created = true;
  }
  fieldInfo = classState.fieldTable;
  db = table;
  ++classState.liveCount;
  // Runs last, when db and fieldInfo are set, and only for the object that opened the table.
  if (created) IndexControl(0, INDEXCMD_OPEN, db, this, 0);
}

ALink::~ALink() { --classState.liveCount; }

int ALink::unpack(KLVPackBuffer& buffer, int withFlagByte) {
  if (withFlagByte == 1) {
    if (!FwHasBytes(buffer, 1)) return RC_READ_FAILED;
    buffer.unpackByte(flags);
  }
  return FwUnpackFields(this, buffer);
}

namespace {
// The binding of a link window, made by the link itself.
class LinkPresenter : public KLVRecPresenter {
public:
  int initControls(KLVRec* rec, KLVRecBrowse* window) override {
    auto* a = new KLVEntryField(kContactA, window, 13581, FIELD_TYPE_INT, 0, 0);
    auto* b = new KLVEntryField(kContactB, window, 13583, FIELD_TYPE_INT, 0, 0);
    auto* ta = new KLVEntryField(kTextA, window, 13653, FIELD_TYPE_STRING, 0, 50);
    auto* tb = new KLVEntryField(kTextB, window, 13655, FIELD_TYPE_STRING, 0, 50);
    // The control table is shared by the class, so the one of an earlier window is released before
    // its pointer is overwritten.
    ALink::classState.releaseDisplay();
    ALink::classState.displayTable = new KLVRecControlTable{
        4, new KLVRecControlEntry[4]{{static_cast<KLVControl*>(a), CONTROL_TYPE_ENTRY_FIELD, kContactA, 1, 0, 0},
                                     {static_cast<KLVControl*>(b), CONTROL_TYPE_ENTRY_FIELD, kContactB, 2, 0, 0},
                                     {static_cast<KLVControl*>(ta), CONTROL_TYPE_ENTRY_FIELD, kTextA, 3, 0, 0},
                                     {static_cast<KLVControl*>(tb), CONTROL_TYPE_ENTRY_FIELD, kTextB, 4, 0, 0}}};
    rec->controlTable = ALink::classState.displayTable;
    window->initialFocusWindow = a;
    return 0;
  }

  int finishControls(KLVRec* rec) override {
    if (rec->controlTable && rec->controlTable == ALink::classState.displayTable) ALink::classState.releaseDisplay();
    rec->controlTable = nullptr;
    return 0;
  }

  int displayRec(KLVRec* rec, KLVRecBrowse* window) override {
    if (!rec->controlTable) rec->controlTable = ALink::classState.displayTable;
    return KLVRecPresenter::displayRec(rec, window);
  }
};

LinkPresenter presenter;
// Defined after presenter, since objects at this level of one file are constructed in the order of
// their definitions.
KLVRecPresenterRegistration registration(typeid(ALink), presenter);
}  // namespace

int LinkKeyControl(int flags, int command, KLVDb*, INDEX_TAG*, KLVRec* rec, INDEX_ENTRY_E* a, INDEX_ENTRY_E* b,
                   KLVDbSearch* search, int keyNum) {
  auto* s = dynamic_cast<ALinkSearch*>(search);
  unsigned char* key = a->entryBytes + 4;
  const uint32_t c = s ? static_cast<uint32_t>(s->contactNum.value) : 0;
  switch (command) {
    case INDEXCMD_BUILDKEY: {
      if (keyNum != 1 && keyNum != 2) return FW_NO_KEY;
      auto* link = static_cast<ALink*>(rec);
      a->blockOffset = 0;
      a->position = 0;
      // The 12 bytes hold slot, contact, slot. A link at slot offset 232 between contacts 5 and 9
      // gives 232, 5, 232 as key 1 and 232, 9, 232 as key 2, so it is found under both.
      std::memset(a->entryBytes, 0, 12);
      uint32_t slot = static_cast<uint32_t>(link->slotOffset());
      IndexPut32(a->entryBytes, slot);
      IndexPut32(key, static_cast<uint32_t>((keyNum == 1 ? link->contactA : link->contactB).value));
      IndexPut32(key + 4, slot);
      return RC_OK;
    }
    case INDEXCMD_COMPARE: {
      const unsigned char* other = b->entryBytes + 4;
      int order = FwOrder(IndexGet32(key), IndexGet32(other));
      // With bit 0 of flags set, entries of the same contact count as equal; otherwise the slot
      // decides, which keeps the several links of one contact distinct.
      if (order != FW_EQUAL || (flags & 1)) return order;
      return FwOrder(IndexGet32(key + 4), IndexGet32(other + 4));
    }
    case INDEXCMD_INRANGE:
      if (!c) return RC_OK;
      return FwOrder(IndexGet32(key), c) == FW_EQUAL ? RC_OK : FwOrder(IndexGet32(key), c);
    // Stops only past the contact wanted: in a search for contact 5, a key of 5 goes on and one of
    // 9 stops. A search for contact 0 does not stop here.
    case INDEXCMD_STOPKEY: return c && IndexGet32(key) > c ? int(FW_FIRST_AFTER) : int(RC_OK);
    case INDEXCMD_STARTKEY:
      a->blockOffset = 0;
      a->position = 0;
      std::memset(a->entryBytes, 0, 12);
      if (!c) return RC_NO_START_KEY;
      // The slot half stays zero, so the start key sorts no later than the first link of the
      // contact.
      IndexPut32(key, c);
      return RC_OK;
    default: return RC_UNKNOWN_COMMAND;
  }
}

void ResetFwLinkClassState() {
  ALink::classState.reset();
  ALink::table = nullptr;
}

void ReleaseFwLinkClassState(int displayOnly) {
  ALink::classState.releaseDisplay();
  // A nonzero displayOnly ends here and leaves the table open for the objects that still use it.
  if (displayOnly) return;
  ALink::classState.release();
  delete ALink::table;
  ALink::table = nullptr;
}
