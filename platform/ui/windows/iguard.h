// Guarded references. A window that remembers an object it does not own (an
// icon, a row, another window) holds an IGuard to it: the guard reads null
// once the object has gone, where a plain pointer would dangle. A window is
// gone with its platform window; a container object when its container lets
// it go. Main thread only.
#pragma once
#include <memory>
#include <type_traits>
#include "iwindow.h"

// What a guard watches that is not a window (container objects).
class IGuarded {
public:
  IGuarded() = default;
  // A copy is another object, with guards of its own.
  IGuarded(const IGuarded&) {}
  IGuarded& operator=(const IGuarded&) { return *this; }
  ~IGuarded() = default;

  // The token the guards watch, made on first use.
  std::weak_ptr<const void> guardToken() const {
    if (!token_) token_ = std::make_shared<char>(0);
    return token_;
  }
  // The object counts as gone from now on (its owner let it go and frees it
  // later): every guard of it reads null.
  void dropGuards() { token_.reset(); }

private:
  mutable std::shared_ptr<const void> token_;
};

template <class T>
class IGuard {
public:
  IGuard() = default;
  IGuard(T* object) { reset(object); }
  IGuard& operator=(T* object) {
    reset(object);
    return *this;
  }
  void reset(T* object = nullptr) {
    object_ = object;
    if constexpr (std::is_base_of_v<IWindow, T>) {
      window_ = object;
      handle_ = object ? object->handle() : 0;
    } else {
      token_ = object ? static_cast<const IGuarded*>(object)->guardToken() : std::weak_ptr<const void>();
    }
  }
  // The object, or null once it has gone.
  T* get() const {
    if (!object_) return nullptr;
    if constexpr (std::is_base_of_v<IWindow, T>)
      return handle_ && IWindow::windowWithHandle(handle_) == window_ ? object_ : nullptr;
    else
      return token_.expired() ? nullptr : object_;
  }
  operator T*() const { return get(); }
  T* operator->() const { return get(); }

private:
  T* object_ = nullptr;
  // A window is known by its platform window's handle and its object.
  const IWindow* window_ = nullptr;
  unsigned long handle_ = 0;
  std::weak_ptr<const void> token_;
};
