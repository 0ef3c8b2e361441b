// Records the print journeys print: notes with a summary and a text each.
#pragma once
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include "item.h"

namespace maintest {

inline KLVItemDef* DefNamed(const char* name) {
  return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(KLVRecDef::getDefTypeIfSet(name), 0));
}

inline void SaveNotes(int count) {
  KLVItemDef* notes = DefNamed("Note");
  ASSERT_NE(notes, nullptr);
  for (int i = 1; i <= count; ++i) {
    std::unique_ptr<KLVItem> note(notes->getItem(newItem, nullptr, nullptr, 0, 0));
    KLVString summary("Note" + std::to_string(i)), text("Text of note " + std::to_string(i));
    note->setField(1, summary);
    note->setField(2, text);
    ASSERT_EQ(note->save(), RC_OK);
  }
}

}  // namespace maintest
