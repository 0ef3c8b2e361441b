// Fuzz target: loading records of a variable-length table whose slot and body
// files are made of the input. Damaged slots and bodies must give result codes,
// never a read outside the files or the buffers.
//
// Input: byte 0 bit 0 chooses the 10-byte slot layout, byte 1 the number of slots
// (0-7), then the slots, then the body file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include "iapp.h"
#include "klvvdb.h"
#include "testing.h"

namespace {

class FuzzRec : public KLVVDbRec {
public:
  FuzzRec(KLVRecDef* def, KLVDb* table) {
    db = table;
    if (def) setItemDefAndInitItem(def);
  }
  KLVRec* newEmptyRec() override { return new FuzzRec(nullptr, db); }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new FuzzRec(recDef, db); }
  KLVRec* makeRecordOfType(unsigned long, unsigned int) override { return new FuzzRec(recDef, db); }
};

KLVRecDef* definition() {
  static KLVRecDef* def = [] {
    KLVRecDef::initItemDefList(31, nullptr);
    auto* sub = new KLVSubRecDef(nullptr, 20, new KLVSubRec, 2, 0, "", "Sub");
    sub->setField(1, nullptr, FIELD_TYPE_INT, 1, FIELDINFO_OPTIONS_INT16, 0, 0, "N", 0);
    sub->setField(2, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "T", 0);
    sub->finishInit(0);
    KLVRecDef::setItemDefList(20, sub);
    auto* d = new KLVRecDef(nullptr, 21, new FuzzRec(nullptr, nullptr), 6, 0, "", "Fuzz");
    d->setField(1, nullptr, FIELD_TYPE_INT, 1, 0, 0, 0, "A", 0);
    d->setField(2, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "B", 0);
    d->setField(3, nullptr, FIELD_TYPE_DATE, 1, 0, 0, 0, "C", 0);
    d->setField(4, nullptr, FIELD_TYPE_ARRAY, 1, 1, 20, 0, "D", 0);
    d->setField(5, nullptr, FIELD_TYPE_MONEY, 1, 0, 0, 0, "E", 0);
    d->setField(6, nullptr, FIELD_TYPE_INT, 1, FIELDINFO_OPTIONS_UINT8, 3, 0, "F", 0);
    d->finishInit(0);
    KLVRecDef::setItemDefList(21, d);
    return d;
  }();
  return def;
}

std::string dir() {
  static std::string d = [] {
    char t[] = "/tmp/klvdb-fuzz-XXXXXX";
    return std::string(mkdtemp(t) ? t : "/tmp");
  }();
  return d;
}

void write(const std::string& path, const uint8_t* p, size_t n) {
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(p, 1, n, f);
    std::fclose(f);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  IApplication::initialize(*argc, *argv);
  // Reports of damaged bytes are answered "go on", as a user would to see the result.
  ITesting::setMessageResponder([](const ITesting::ShownMessage&) { return IMessageBox::yes; });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const bool old = data[0] & 1;
  const unsigned int slotSize = old ? KLVVDB_OLD_SLOT_SIZE : KLVVDB_SLOT_SIZE;
  const size_t slots = data[1] & 7;
  if (size < 2 + slots * slotSize) return 0;
  static const uint8_t header[4] = {1, 0, 0, 0};
  std::string db = dir() + "/fuzz.db", dbv = dir() + "/fuzz.dbv";
  std::string slotBytes(reinterpret_cast<const char*>(header), 4);
  slotBytes.append(reinterpret_cast<const char*>(data + 2), slots * slotSize);
  write(db, reinterpret_cast<const uint8_t*>(slotBytes.data()), slotBytes.size());
  write(dbv, data + 2 + slots * slotSize, size - 2 - slots * slotSize);

  KLVRecDef* def = definition();
  KLVVDb table(db.c_str(), KLVFile::openReadWrite);
  if (old) {
    table.recSize = KLVVDB_OLD_SLOT_SIZE;
    table.uses8BitTypes = 1;
  }
  for (unsigned long n = 0; n <= slots + 1; ++n) {
    FuzzRec rec(def, &table);
    rec.load(n);
    unsigned long type = 0;
    table.getTypeWithoutLoading(n, type);
  }
  ITesting::clearShownMessages();
  return 0;
}
