// The state of one Fernwick import run: the target item types, the number
// tables of the conversions, one record object over each Fernwick file and the
// loaded options. The record files are opened in a private copy of the
// Fernwick directory, which the import never writes.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "klvstring.h"

class AAction;
class ACode;
class AContactOptions;
class AIndividualContact;
class ALink;
class KLVModule;
class KLVProgram;

struct FwDataSet {
  KLVModule* module = nullptr;
  KLVProgram* program = nullptr;

  unsigned long IndividualType = 0, BusinessType = 0, CodeDefinitionType = 0, ActionDefinitionType = 0,
                FileDefinitionType = 0, PersonType = 0, ActionType = 0, FileType = 0;

  // Fernwick record number to the record number of its new item (0: none);
  // entry 0 stays 0.
  unsigned long NumCodes = 0, NumActions = 0, NumFiles = 0, NumContacts = 0;
  std::vector<unsigned long> CodeMap, ActionTypeMap, FileTypeMap, ContactMap;
  // Contacts an earlier import of the same data had brought: not made again.
  unsigned long SkippedContacts = 0;

  ACode* codes = nullptr;
  AAction* actions = nullptr;
  ALink* links = nullptr;
  AIndividualContact* contacts = nullptr;
  std::unique_ptr<AContactOptions> options;

  std::string fernwickDir;   // absolute; the record files are copied from there
  std::string dataDir;       // the program's data directory (absolute)
  std::string copyDir;       // the private copy the record files are opened in
  std::string previousDir;   // the Fernwick directory the record classes named before

  // The entry of a number table, 0 for a number outside it.
  static unsigned long at(const std::vector<unsigned long>& map, unsigned long n) {
    return n < map.size() ? map[n] : 0;
  }
};

// The one run state of the library.
FwDataSet& FwData();

// Opens the data set on the Fernwick directory path: 0, or a positive result
// (reported) when an item type is missing or the private copy cannot be made.
int OpenFwDataSet(KLVProgram* program, KLVString path);
// Closes whatever is open and removes the private copy; 0. Safe to call on a
// data set that was opened only in part, or not at all.
int CloseFwDataSet();

// The names of the eight item types the import writes, in look-up order.
const std::vector<const char*>& FwTargetTypeNames();
