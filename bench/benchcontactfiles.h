// Contacts for the benchmarks of the GoldMine and ACT! imports: each an
// Individual with a work address, two phones, a code and a note, written as
// those programs write their export files.
#pragma once
#include <string>
#include "benchfolders.h"

struct BenchContact {
  std::string first, last, street, city, zip, phone, fax, code, note;
  int day;   // of March 2011
};

BenchContact MakeBenchContact(int i);

// A data directory with every built-in module.
struct ModulesDir {
  FoldersDir folders;
  ModulesDir();
};

// n contacts in GoldMine's columns, each between bars, with a last contact
// and a next meeting.
void WriteGoldMineContacts(const char* file, int n);
// n contacts in ACT!'s columns, values in quotes, and their notes file: a
// note and a completed call for each.
void WriteActContacts(const char* file, const char* notesFile, int n);
