// What an earlier import of the same Fernwick data left in the item database:
// the items of a type as they stood before this run, by the texts the import
// gives them, so that a second import takes them instead of making them again.
#pragma once
#include <map>
#include <string>
#include <vector>

class KLVRec;

class FwEarlierItems {
public:
  // The items of the type now in the database, keyed by their fields first..last.
  FwEarlierItems(unsigned long type, unsigned long first, unsigned long last);
  // The record number of an earlier item whose fields first..last read as rec's
  // do, or 0; each earlier item answers once, so a record the data holds twice
  // finds the two items of the import before.
  unsigned long take(KLVRec* rec);

private:
  std::string key(KLVRec* rec) const;
  unsigned long first_, last_;
  std::map<std::string, std::vector<unsigned long>> items_;
};
