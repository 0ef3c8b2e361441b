// Record classes, definitions and buffers shared by the record tests.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include "klvrec.h"
#include "testing.h"

namespace RecTest {

using Bytes = std::vector<unsigned char>;

// A value that writes two bytes of its own and has a default of its own.
struct Tag : KLVPackObject {
  unsigned char a = 0, b = 0;
  int pack(KLVPackBuffer& buffer, int) override {
    buffer.packByte(a);
    return buffer.packByte(b);
  }
  int unpack(KLVPackBuffer& buffer, int) override {
    int rc = buffer.unpackByte(a);
    return rc ? rc : buffer.unpackByte(b);
  }
  int setToDefault() override {
    a = b = 9;
    return 0;
  }
};

// A record class with a few members; fields without a member get field objects.
class TestRec : public KLVRec {
public:
  KLVInt memberInt{0, 16, 0, 7};
  Tag tag1, tag2;
  int header = 0;
  int saveResult = RC_OK;
  int saves = 0;

  explicit TestRec(KLVRecDef* def = nullptr) {
    if (def) setItemDefAndInitItem(def);
  }
  KLVRec* newEmptyRec() override { return new TestRec; }
  KLVRec* newRec(int, unsigned long, KLVRec*, unsigned int, KLVSearch*, unsigned long) override { return nullptr; }
  int load(unsigned long) override { return RC_OK; }
  int save() override {
    ++saves;
    return saveResult;
  }
  unsigned long numRecs() override { return 0; }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new TestRec(recDef); }
  KLVRec* getItem(ItemCmd cmd, int) override { return cmd == newItem ? constructRec(0, 0) : nullptr; }
};

enum class Member { none, memberInt, tag1, tag2, header };

struct FieldSpec {
  int type;
  unsigned int options = 0;
  unsigned long value = 0;
  int stored = 1;
  const char* name = "";
  unsigned long special = 0;
  Member member = Member::none;
};

inline void* memberOf(TestRec* proto, Member m) {
  switch (m) {
    case Member::memberInt: return &proto->memberInt;
    case Member::tag1: return &proto->tag1;
    case Member::tag2: return &proto->tag2;
    case Member::header: return &proto->header;
    default: return nullptr;
  }
}

// A finished definition of TestRec records, entered in the definition list.
inline KLVRecDef* makeDef(unsigned long type, const std::vector<FieldSpec>& fields, const char* name = "Test") {
  auto* proto = new TestRec;
  auto* def = new KLVRecDef(nullptr, type, proto, static_cast<int>(fields.size()), 0, "", name);
  int n = 0;
  for (const FieldSpec& f : fields)
    def->setField(++n, memberOf(proto, f.member), f.type, f.stored, f.options, f.value, f.special, f.name, 0);
  def->finishInit(0);
  KLVRecDef::setItemDefList(type, def);
  return def;
}

// A finished sub-record definition, entered in the definition list.
inline KLVSubRecDef* makeSubDef(unsigned long type, const std::vector<FieldSpec>& fields, const char* name = "Sub") {
  auto* def = new KLVSubRecDef(nullptr, type, new KLVSubRec, static_cast<int>(fields.size()), 0, "", name);
  int n = 0;
  for (const FieldSpec& f : fields)
    def->setField(++n, nullptr, f.type, f.stored, f.options, f.value, f.special, f.name, 0);
  def->finishInit(0);
  KLVRecDef::setItemDefList(type, def);
  return def;
}

template <class T>
T& field(KLVRec& rec, unsigned long n) {
  return *static_cast<T*>(rec.fieldData(n));
}

inline Bytes written(const KLVPackBuffer& b) { return Bytes(b.buffer, b.buffer + b.curOffset); }

inline Bytes packed(KLVRec& rec, int withFlagByte) {
  KLVPackBuffer b(0, 1024);
  rec.pack(b, withFlagByte);
  return written(b);
}

// A buffer that holds exactly these bytes, ready to be read.
struct ReadBuffer {
  KLVPackBuffer buffer;
  explicit ReadBuffer(const Bytes& bytes) : buffer(bytes.size(), 1024) {
    if (!bytes.empty()) buffer.packBytes(bytes.data(), bytes.size());
    buffer.curOffset = 0;
  }
};

// A new sub-record saved into the array with an integer and a text.
inline KLVRec* addSub(KLVRecArray& array, int number, const char* text, bool deleted = false) {
  KLVRec* sub = array.getItem(newItem, nullptr);
  field<KLVInt>(*sub, 1).value = number;
  field<KLVString>(*sub, 2) = text;
  if (sub->save() != RC_OK) {
    delete sub;
    return nullptr;
  }
  if (deleted) sub->markDeleted();
  return sub;
}

// The reports and messages shown since the last clear.
inline std::vector<std::string> shown() {
  std::vector<std::string> texts;
  for (const auto& m : ITesting::shownMessages()) texts.push_back(m.text.std());
  return texts;
}
inline bool reported(const std::string& expression) {
  for (const std::string& t : shown())
    if (t.find("Expression " + expression) != std::string::npos) return true;
  return false;
}

// Every test starts with an empty definition list and no loader.
class RecordTest : public ::testing::Test {
protected:
  void SetUp() override {
    KLVRecDef::loadItemDefFPtr = nullptr;
    KLVRecDef::initItemDefList(31, nullptr);
    ITesting::clearShownMessages();
  }
  void TearDown() override {
    KLVRecDef::finishDefList();
    KLVRecDef::loadItemDefFPtr = nullptr;
  }
};

}  // namespace RecTest
