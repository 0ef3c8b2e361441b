// Records the print journeys print: notes with a summary and a text each,
// individuals with an address each.
#pragma once
#include <memory>
#include <string>
#include <gtest/gtest.h>
#include "item.h"

namespace maintest {

// Fills the open item database with numbered sample records for the tests. Both fill helpers look
// up the definition by its name first, so the types must already be defined, and then save one new
// record per count, from 1 up. Their ASSERT checks leave just the helper on a failure, so a caller
// goes on after it.
inline KLVItemDef* DefNamed(const char* name) {
  return static_cast<KLVItemDef*>(KLVRecDef::getItemDef(KLVRecDef::getDefTypeIfSet(name), 0));
}

// A count of 2 saves "Note1" and "Note2" with their texts; a count of 0 saves nothing.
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

// Individuals, each with one (default) address.
inline void SaveIndividuals(int count) {
  KLVItemDef* people = DefNamed("Individual");
  const unsigned long addressType = KLVRecDef::getDefTypeIfSet("Address");
  // A type number of 0 counts as unknown here, since findRecArray below needs a real one.
  ASSERT_TRUE(people && addressType);
  for (int i = 1; i <= count; ++i) {
    std::unique_ptr<KLVItem> person(people->getItem(newItem, nullptr, nullptr, 0, 0));
    KLVString id("P" + std::to_string(i));
    person->setField(1, id);
    KLVRecArray* addresses = person->findRecArray(addressType);
    ASSERT_NE(addresses, nullptr);
    KLVRec* address = addresses->getItem(newItem, nullptr);
    ASSERT_NE(address, nullptr);
    KLVString street(std::to_string(i) + " Elm Street"), city("Springfield" + std::to_string(i));
    address->setField(3, street);
    address->setField(4, city);
    ASSERT_EQ(address->save(), RC_OK);
    // Position 1 is the address just saved; it is set before the person is written.
    addresses->defaultPos = 1;
    ASSERT_EQ(person->save(), RC_OK);
  }
}

}  // namespace maintest
