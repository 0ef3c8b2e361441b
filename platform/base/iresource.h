// A process-private mutual-exclusion resource and its scoped lock. Recursive, as
// the class library's private resources are: a thread may lock it again.
#pragma once
#include <mutex>

class IPrivateResource {
public:
  void lock() { m_.lock(); }
  void unlock() { m_.unlock(); }
  bool tryLock() { return m_.try_lock(); }
private:
  std::recursive_mutex m_;
};

class IResourceLock {
public:
  explicit IResourceLock(IPrivateResource& r) : r_(r) { r_.lock(); }
  ~IResourceLock() { r_.unlock(); }
  IResourceLock(const IResourceLock&) = delete;
  IResourceLock& operator=(const IResourceLock&) = delete;
private:
  IPrivateResource& r_;
};
