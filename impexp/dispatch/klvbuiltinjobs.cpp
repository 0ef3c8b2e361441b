// The jobs that come with their own subsystems: until they arrive each says so
// and fails, so that no caller takes a job not done for done. The module
// addition lives with the builders, the data upgrade in upgrade/.
#include "klvbuiltinjobs.h"

#include "klvprog.h"

namespace {
int NotAvailable(const char* what) {
  KLVMsg::userMsg(KLVString(what) + " is not available in this version of the program.", KLVStyle::failure,
                  nullptr);
  return RC_FAILED;
}
}  // namespace

int ImportGoldMineFile(KLVString) { return NotAvailable("The GoldMine import"); }

int ImportActFiles(KLVString, KLVString) { return NotAvailable("The ACT! import"); }
