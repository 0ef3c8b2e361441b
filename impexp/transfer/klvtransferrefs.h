// What a transfer between item databases does with the references of a copied
// record that its record-number map does not follow: a reference to a record
// that was not copied would name whatever record holds that number in the
// receiving database, so it is dropped, unless that database holds the very
// same record under it (the required records, or one both databases share
// unchanged). So is a definition's default record.
//
// A copy converted as it is saved may name a record that is still to come: such
// a reference waits, left out of the copy (a function option's item or view
// number 0) and not counted, until the copy is converted again once every
// record came across.
#pragma once
#include <functional>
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
  // receiving database shares, and such default records of a definition; how
  // many were dropped, those that wait not counted.
  unsigned long drop(KLVRec* rec);
  unsigned long dropped() const { return dropped_; }
  // Drops counted by a drop whose copy is converted anew.
  void uncount(unsigned long count) { dropped_ -= count; }
  // Whether a record of the other database may still come (null: none).
  void setComing(std::function<bool(unsigned long)> coming) { coming_ = std::move(coming); }
  // Whether the last drop left a reference waiting.
  bool waited() const { return waited_; }

private:
  bool follows(unsigned long n) const;
  bool shared(unsigned long n);
  bool keeps(unsigned long n) { return n == 0 || follows(n) || shared(n); }
  bool waits(unsigned long n) { return coming_ && !keeps(n) && coming_(n); }
  // Whether reference n goes; counted in count unless it waits.
  bool goes(unsigned long n, unsigned long& count);
  unsigned long dropFields(KLVRec* rec);

  const KLVRecMap& map_;
  KLVVDb* from_;
  KLVVDb* to_;
  std::map<unsigned long, bool> shared_;
  std::function<bool(unsigned long)> coming_;
  bool waited_ = false;
  unsigned long dropped_ = 0;
};
