// Test support for the record tables: a small record type, records of both table
// kinds, storing a record the way the save road writes it, and a program object.
#pragma once
#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include "iapp.h"
#include "indextest.h"
#include "klvprogram.h"
#include "klvvdb.h"

namespace RecTest {

// Fields: 1 signed 32-bit integer, 2 text, 3 unsigned 16-bit integer.
inline KLVRecDef* makeDefinition(KLVRec* prototype, unsigned long recType) {
  auto* def = new KLVRecDef(nullptr, recType, prototype, 3, 0, "", "Test");
  def->setField(1, nullptr, FIELD_TYPE_INT, 1, 0, 0, 0, "Number", 0);
  def->setField(2, nullptr, FIELD_TYPE_STRING, 1, 0, 0, 0, "Text", 0);
  def->setField(3, nullptr, FIELD_TYPE_INT, 1, FIELDINFO_OPTIONS_UINT16, 7, 0, "Small", 0);
  def->finishInit(0);
  return def;
}

template <class Base>
class Fields : public Base {
public:
  KLVInt& number() { return *static_cast<KLVInt*>(this->fieldData(1)); }
  KLVString& text() { return *static_cast<KLVString*>(this->fieldData(2)); }
  KLVInt& small() { return *static_cast<KLVInt*>(this->fieldData(3)); }
};

class VarRec : public Fields<KLVVDbRec> {
public:
  VarRec(KLVRecDef* def, KLVDb* table) {
    db = table;
    if (def) setItemDefAndInitItem(def);
  }
  KLVRec* newEmptyRec() override { return new VarRec(nullptr, db); }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new VarRec(recDef, db); }
  KLVRec* makeRecordOfType(unsigned long, unsigned int) override { return new VarRec(recDef, db); }
  KLVRec* getItem(ItemCmd, int) override { return new VarRec(recDef, db); }
};

class FixedRec : public Fields<KLVDbRec> {
public:
  FixedRec(KLVRecDef* def, KLVDb* table) {
    db = table;
    if (def) setItemDefAndInitItem(def);
  }
  KLVRec* newEmptyRec() override { return new FixedRec(nullptr, db); }
  KLVRec* constructRec(unsigned long, unsigned int) override { return new FixedRec(recDef, db); }
  KLVRec* makeEmptyRecord(unsigned long, unsigned int) override { return new FixedRec(recDef, db); }
};

// What the save road writes, without its locks and indexes.
inline int store(VarRec& rec, const VarRec* previous) {
  KLVPackBuffer body(4096, 1024);
  rec.pack(body, 1);
  int rc = rec.placeBody(body, previous ? previous->slotImage : nullptr);
  return rc != RC_OK ? rc : rec.db->writeSlot(&rec, rec.slotImage);
}
inline int store(FixedRec& rec) {
  KLVPackBuffer slot(rec.db->recSize, 1024);
  rec.pack(slot, 1);
  return rec.db->writeSlot(&rec, slot.buffer);
}

class TestProgram : public KLVProgram {
public:
  int showProductInfo(int) override { return 0; }
};

// Runs fn on a thread of its own (a user of its own for locks) while the main
// thread keeps answering the message boxes that thread asks for.
inline int onOtherThread(std::function<int()> fn) {
  auto result = std::async(std::launch::async, std::move(fn));
  while (result.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready) IApplication::processMsgs();
  return result.get();
}

}  // namespace RecTest
