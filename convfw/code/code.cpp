/*
 * Keeps the named codes in a database with a name index and lists them in a combo box. The first
 * ACode builds the shared field table and opens the database, and both outlive the objects until a
 * full release.
 */
#include "code.h"
#include "controls.h"

FwClassState ACode::classState;
KLVDb* ACode::table = nullptr;
KLVCheckBox* ACode::activeBox = nullptr;

namespace {
std::string codeIndexPath;
}

ACode::ACode() {
  if (!classState.fieldTable)
    classState.fieldTable = FwMakeFieldTable(this, {{&name, FIELD_TYPE_STRING, 1}, {&description, FIELD_TYPE_STRING, 1}});
  bool created = false;
  if (!table) {
    table = FwOpenFixedTable("code.db", FW_NAMED_SLOT_SIZE, "code.dbi", codeIndexPath, "Code Name", 40, 0,
                             CodeNameKeyControl);
    created = true;
  }
  fieldInfo = classState.fieldTable;
  db = table;
  ++classState.liveCount;
  if (created) IndexControl(0, INDEXCMD_OPEN, db, this, 0);
}

ACode::~ACode() { --classState.liveCount; }

int CodeNameKeyControl(int flags, int command, KLVDb* db, INDEX_TAG* tag, KLVRec* rec, INDEX_ENTRY_E* a,
                       INDEX_ENTRY_E* b, KLVDbSearch* search, int keyNum) {
  return FwNameKeyControl(flags, command, db, tag, rec, a, b, search, keyNum);
}

void ResetFwCodeClassState() {
  ACode::classState.reset();
  ACode::table = nullptr;
}

void ReleaseFwCodeClassState(int displayOnly) {
  ACode::classState.releaseDisplay();
  // A display-only release ends here, so codes can still be read through the open table.
  if (displayOnly) return;
  ACode::classState.release();
  delete ACode::table;
  ACode::table = nullptr;
}

int FillCodeComboBox(unsigned int options, KLVComboBox* box) {
  if (!box) return RC_FAILED;
  // Emptying the box first keeps a second fill from listing each name twice.
  box->removeAll();
  ACode walker;
  for (KLVRec* r = walker.newRec(DBCMD_FIRST, 0, nullptr, DBFLAG_KEEP_PASSED, nullptr, 0); r;) {
    auto* code = static_cast<ACode*>(r);
    if (!(options & 0x8000) || code->isActive()) box->addAscendingWithHandle(code->name.c_str(), code->recNum);
    // The next record is found from the current one, so r may be deleted only after this call.
    KLVRec* next = walker.newRec(DBCMD_NEXT, 0, r, DBFLAG_KEEP_PASSED, nullptr, 0);
    delete r;
    r = next;
  }
  return RC_OK;
}
