// The GoldMine import: the built-in job of RXGMIN.CMD. Each contact line of a
// GoldMine export becomes an Individual or a Business with its addresses,
// phones, codes and note, and Action items for its dated columns.
#pragma once
#include "klvstring.h"

class RexxGlobals;

// The 60 columns of a contact line, in their order.
extern const char* const GoldMineColumns;

// 0 after the whole file; 10006 after the usage message (no file named);
// 10012 after a message (the file cannot be read, an item type is missing).
int ImportGoldMineFile(RexxGlobals* g, KLVString fileIn);
// Fills "Cur" from the columns' variables of one contact line. 0.
int ImportGoldMineRecord(RexxGlobals* g, int isBusiness);
// One phone of "Cur" unless the phone is empty or the blank mask; a kind word
// as the extension chooses its kind, any other extension goes into the number.
int AddContactPhone(RexxGlobals* g, KLVString phone, KLVString ext, int kind);
