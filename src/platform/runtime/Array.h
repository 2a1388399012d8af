// Bounds-checked arrays with the framework's operations.
// Indexing outside 0..Ubound throws OutOfBoundsException; Ubound of an empty array is -1.
// Arrays are values here (copying copies the elements); pass by reference to share.
// Short arrays are the common case (a node's children and attributes): the storage comes
// from SmallBlocks.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/Types.h"
#include "platform/tessel/SmallBlocks.h"

template <class T>
class Array {
 public:
  using value_type = T;
  using Storage = std::vector<T, SmallBlocks::Allocator<T>>;
  using iterator = typename Storage::iterator;
  using const_iterator = typename Storage::const_iterator;

  Array() = default;
  Array(std::initializer_list<T> init) : v_(init) {}
  explicit Array(const std::vector<T>& v) : v_(v.begin(), v.end()) {}
  // Array(n): like the framework's Dim a(n): n + 1 default elements (n = -1: empty).
  static Array WithUbound(Integer ubound) {
    Array a;
    a.Redim(ubound);
    return a;
  }

  Integer Ubound() const noexcept { return static_cast<Integer>(v_.size()) - 1; }
  Integer Count() const noexcept { return static_cast<Integer>(v_.size()); }
  bool Empty() const noexcept { return v_.empty(); }

  T& operator[](Integer i) {
    Check(i);
    return v_[static_cast<std::size_t>(i)];
  }
  const T& operator[](Integer i) const {
    Check(i);
    return v_[static_cast<std::size_t>(i)];
  }

  void Append(const T& x) { v_.push_back(x); }
  void Append(T&& x) { v_.push_back(std::move(x)); }
  // Insert at 0..Count (Count appends).
  void Insert(Integer i, const T& x) {
    if (i < 0 || i > Count()) throw OutOfBoundsException();
    v_.insert(v_.begin() + i, x);
  }
  void Remove(Integer i) {
    Check(i);
    v_.erase(v_.begin() + i);
  }
  T Pop() {
    if (v_.empty()) throw OutOfBoundsException();
    T x = std::move(v_.back());
    v_.pop_back();
    return x;
  }
  // Redim(u): resize to u + 1 elements; -1 empties.
  void Redim(Integer ubound) {
    if (ubound < -1) throw OutOfBoundsException();
    v_.resize(static_cast<std::size_t>(ubound + 1));
  }
  void Clear() noexcept { v_.clear(); }
  void Reserve(Integer n) { v_.reserve(static_cast<std::size_t>(std::max<Integer>(n, 0))); }
  // First index of x at or after start, -1 when absent.
  Integer IndexOf(const T& x, Integer start = 0) const {
    for (Integer i = std::max<Integer>(start, 0); i < Count(); ++i)
      if (v_[static_cast<std::size_t>(i)] == x) return i;
    return -1;
  }

  iterator begin() noexcept { return v_.begin(); }
  iterator end() noexcept { return v_.end(); }
  const_iterator begin() const noexcept { return v_.begin(); }
  const_iterator end() const noexcept { return v_.end(); }
  Storage& Vector() noexcept { return v_; }
  const Storage& Vector() const noexcept { return v_; }

  bool operator==(const Array& o) const { return v_ == o.v_; }

 private:
  void Check(Integer i) const {
    if (i < 0 || static_cast<std::size_t>(i) >= v_.size()) throw OutOfBoundsException();
  }
  Storage v_;
};
