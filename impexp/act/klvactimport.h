// The ACT! import: the built-in job of RXACTIN.CMD. Each line of an ACT!
// contacts file becomes an Individual or a Business with its addresses,
// phones, code, documents and note; the blocks of the optional notes file add
// notes and, from the history and activities, Action items.
#pragma once
#include <string>
#include <vector>
#include "klvstring.h"

class RexxGlobals;

// The 58 columns of a contacts line, in their order.
extern const char* const ActColumns;

// One block of the notes file: whose it is and its three sections.
struct ActNotesBlock {
  std::string contactName, companyName;
  std::vector<std::string> notes, history, activities;
};

// The blocks of a notes file in their order. A block opens with a line holding
// "CONTACT:=" followed by one holding "COMPANY:="; its sections follow the
// lines "NOTES:=", "HISTORY:=" and "ACTIVITIES:=".
std::vector<ActNotesBlock> ReadActNotesBlocks(const std::vector<std::string>& lines);

// 0 after the whole contacts file; 10006 after the usage message; 10012 after
// a message (a file cannot be read, an item type is missing).
int ImportActFiles(RexxGlobals* g, KLVString fileIn1, KLVString fileIn2);
// Fills "Cur" from the columns' variables of one contacts line and leaves its
// note in the variable "notes". 0.
int ImportActContact(RexxGlobals* g, int isBusiness);
// Adds a block's notes, history and activities to "Cur". 0.
int ImportActContactDetails(RexxGlobals* g, const ActNotesBlock& block);
