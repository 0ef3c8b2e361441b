// The pairings of record classes with their presenters. Libraries register at
// load and unregister at unload, on whatever thread loads them, while windows
// look up on theirs: the list is kept under a lock.
#include <algorithm>
#include <mutex>
#include <vector>
#include "klvrecpresenter.h"
#include "klvrec.h"

namespace {
struct Pairing {
  const std::type_info* recordClass;
  KLVRecPresenter* presenter;
  const KLVRecPresenterRegistration* registration;
};

struct Pairings {
  std::mutex lock;
  std::vector<Pairing> list;
};

// Built on first use: registrations of other libraries may run before this
// library's own static objects are made.
Pairings& pairings() {
  static Pairings p;
  return p;
}

KLVRecPresenter& generic() {
  static KLVRecPresenter presenter;
  return presenter;
}
}  // namespace

KLVRecPresenter& KLVRecPresenter::of(KLVRec* rec) {
  if (!rec) return generic();
  const std::type_info* recordClass = &typeid(*rec);
  Pairings& p = pairings();
  std::lock_guard<std::mutex> guard(p.lock);
  // The latest pairing of a class wins, so that a registration made for a while
  // (a test's) stands over the library's own.
  for (auto it = p.list.rbegin(); it != p.list.rend(); ++it)
    if (it->recordClass == recordClass) return *it->presenter;
  return generic();
}

KLVRecPresenterRegistration::KLVRecPresenterRegistration(const std::type_info& recordClass,
                                                         KLVRecPresenter& presenter) {
  Pairings& p = pairings();
  std::lock_guard<std::mutex> guard(p.lock);
  p.list.push_back({&recordClass, &presenter, this});
}

KLVRecPresenterRegistration::~KLVRecPresenterRegistration() {
  Pairings& p = pairings();
  std::lock_guard<std::mutex> guard(p.lock);
  std::erase_if(p.list, [this](const Pairing& e) { return e.registration == this; });
}
