// Reference-counted objects and the one handle type, Ref<T>.
// The count is intrusive and atomic: a validation job's worker thread and the window's thread
// may hold handles to the same object (an encoding, the bytes of a text, a file).
// A null handle is the framework's nil; dereferencing it throws NilObjectException.
#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <type_traits>
#include <utility>

#include "platform/runtime/RuntimeException.h"

class RefObject {
 public:
  RefObject() = default;
  RefObject(const RefObject&) : refCount_(0) {}
  RefObject& operator=(const RefObject&) { return *this; }
  virtual ~RefObject() = default;

  void AddRef() const noexcept { refCount_.fetch_add(1, std::memory_order_relaxed); }
  void Release() const noexcept {
    if (refCount_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  long RefCount() const noexcept { return refCount_.load(std::memory_order_relaxed); }

 private:
  // 32 bits, so that a derived class's first small members fill the rest of the word.
  mutable std::atomic<std::uint32_t> refCount_{0};
};

template <class T>
class Ref {
 public:
  using element_type = T;

  Ref() noexcept = default;
  Ref(std::nullptr_t) noexcept {}
  Ref(T* p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  Ref(const Ref& o) noexcept : p_(o.p_) {
    if (p_) p_->AddRef();
  }
  Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) noexcept : p_(o.Get()) {
    if (p_) p_->AddRef();
  }
  ~Ref() {
    if (p_) p_->Release();
  }

  Ref& operator=(const Ref& o) noexcept {
    Ref(o).Swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    Ref(std::move(o)).Swap(*this);
    return *this;
  }
  Ref& operator=(std::nullptr_t) noexcept {
    Ref().Swap(*this);
    return *this;
  }

  void Swap(Ref& o) noexcept { std::swap(p_, o.p_); }

  T* Get() const noexcept { return p_; }
  T* operator->() const {
    if (!p_) throw NilObjectException();
    return p_;
  }
  T& operator*() const {
    if (!p_) throw NilObjectException();
    return *p_;
  }
  bool IsNil() const noexcept { return p_ == nullptr; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  template <class U>
  bool operator==(const Ref<U>& o) const noexcept {
    return static_cast<const void*>(p_) == static_cast<const void*>(o.Get());
  }
  bool operator==(std::nullptr_t) const noexcept { return p_ == nullptr; }
  bool operator==(const T* o) const noexcept { return p_ == o; }

 private:
  T* p_ = nullptr;
};

// New<T>(args...): a new object held by a handle.
template <class T, class... Args>
Ref<T> New(Args&&... args) {
  return Ref<T>(new T(std::forward<Args>(args)...));
}

// The object p points to as a U, or null when it is not one. A class that tells its own
// objects by a static IsClassOf (the tree's nodes, which carry no table of virtual functions)
// is asked; any other goes through dynamic_cast.
template <class U, class T>
U* DownCast(T* p) noexcept {
  if constexpr (std::is_convertible_v<T*, U*>) {
    return p;
  } else if constexpr (requires(const T& object) { U::IsClassOf(object); }) {
    return p && U::IsClassOf(*p) ? static_cast<U*>(p) : nullptr;
  } else {
    static_assert(!requires { &U::IsClassOf; }, "an object of a class that tells its own is cast from another");
    return dynamic_cast<U*>(p);
  }
}

// The framework's IsA test: true when the object is non-nil and of kind U.
template <class U, class T>
bool IsA(const Ref<T>& r) noexcept {
  return DownCast<U>(r.Get()) != nullptr;
}

// A checked downcast: nil stays nil; an object of another kind throws IllegalCastException.
template <class U, class T>
Ref<U> Cast(const Ref<T>& r) {
  if (!r) return Ref<U>();
  U* u = DownCast<U>(r.Get());
  if (!u) throw IllegalCastException();
  return Ref<U>(u);
}

// A soft downcast: nil when the object is nil or of another kind.
template <class U, class T>
Ref<U> TryCast(const Ref<T>& r) noexcept {
  return Ref<U>(DownCast<U>(r.Get()));
}

struct RefHash {
  template <class T>
  std::size_t operator()(const Ref<T>& r) const noexcept {
    return std::hash<const void*>()(r.Get());
  }
};
