// What a transfer between item databases does with the references of a copied
// record that its record-number map does not follow: a reference to a record
// that was not copied would name whatever record holds that number in the
// receiving database, so it is dropped, unless that database holds the very
// same record under it (the required records, or one both databases share
// unchanged). So is a definition's default record, and a select list's type
// that is no system type.
#pragma once
#include <map>

class KLVRec;
class KLVVDb;
struct KLVRecMap;

class KLVUnmappedReferences {
public:
  // from: the database the records were copied from; to: the receiving one.
  KLVUnmappedReferences(const KLVRecMap& map, KLVVDb* from, KLVVDb* to) : map_(map), from_(from), to_(to) {}
  // Drops the links and record-number fields (of its sub-records too) of rec,
  // a copy not yet converted, that name no copied record and no record the
  // receiving database shares, and such default records and listed types of
  // a definition; how many were dropped.
  unsigned long drop(KLVRec* rec);
  unsigned long dropped() const { return dropped_; }

private:
  bool follows(unsigned long n) const;
  bool shared(unsigned long n);
  bool keeps(unsigned long n) { return n == 0 || follows(n) || shared(n); }
  unsigned long dropFields(KLVRec* rec);

  const KLVRecMap& map_;
  KLVVDb* from_;
  KLVVDb* to_;
  std::map<unsigned long, bool> shared_;
  unsigned long dropped_ = 0;
};
