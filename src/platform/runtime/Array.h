// Bounds-checked arrays with the framework's operations.
// Indexing outside 0..Ubound throws OutOfBoundsException; Ubound of an empty array is -1.
// Arrays are values here (copying copies the elements); pass by reference to share.
// Short arrays are the common case (a node's children and attributes): an array is one
// pointer, nil while it is empty, to a block from SmallBlocks holding its count, its
// capacity and its elements.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/Types.h"
#include "platform/runtime/SmallBlocks.h"

template <class T>
class Array {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  Array() noexcept = default;
  Array(std::initializer_list<T> init) { AppendRange(init.begin(), init.end()); }
  explicit Array(const std::vector<T>& v) { AppendRange(v.begin(), v.end()); }
  Array(const Array& o) { AppendRange(o.begin(), o.end()); }
  Array(Array&& o) noexcept : data_(o.data_) { o.data_ = nullptr; }
  Array& operator=(const Array& o) {
    if (this != &o) Array(o).Swap(*this);
    return *this;
  }
  Array& operator=(Array&& o) noexcept {
    Array(std::move(o)).Swap(*this);
    return *this;
  }
  ~Array() { Release(); }
  void Swap(Array& o) noexcept { std::swap(data_, o.data_); }

  // Array(n): like the framework's Dim a(n): n + 1 default elements (n = -1: empty).
  static Array WithUbound(Integer ubound) {
    Array a;
    a.Redim(ubound);
    return a;
  }

  Integer Ubound() const noexcept { return Count() - 1; }
  Integer Count() const noexcept { return data_ ? static_cast<Integer>(Head()->count) : 0; }
  bool Empty() const noexcept { return Count() == 0; }

  T& operator[](Integer i) {
    Check(i);
    return data_[i];
  }
  const T& operator[](Integer i) const {
    Check(i);
    return data_[i];
  }

  void Append(const T& x) {
    if (Count() < Capacity()) {
      new (data_ + Count()) T(x);
      ++Head()->count;
    } else {
      T copy(x);  // x may be an element of this array
      Append(std::move(copy));
    }
  }
  void Append(T&& x) {
    if (Count() == Capacity()) Grow(Count() + 1);
    new (data_ + Count()) T(std::move(x));
    ++Head()->count;
  }
  // Insert at 0..Count (Count appends).
  void Insert(Integer i, const T& x) {
    if (i < 0 || i > Count()) throw OutOfBoundsException();
    T copy(x);
    Append(std::move(copy));
    std::rotate(data_ + i, data_ + Count() - 1, data_ + Count());
  }
  void Remove(Integer i) {
    Check(i);
    std::move(data_ + i + 1, data_ + Count(), data_ + i);
    PopBack();
  }
  T Pop() {
    if (Empty()) throw OutOfBoundsException();
    T x = std::move(data_[Count() - 1]);
    PopBack();
    return x;
  }
  // Redim(u): resize to u + 1 elements; -1 empties.
  void Redim(Integer ubound) {
    if (ubound < -1) throw OutOfBoundsException();
    const Integer n = ubound + 1;
    while (Count() > n) PopBack();
    if (n > Capacity()) Grow(n);
    while (Count() < n) {
      new (data_ + Count()) T();
      ++Head()->count;
    }
  }
  void Clear() noexcept {
    while (Count() > 0) PopBack();
  }
  void Reserve(Integer n) {
    if (n > Capacity()) Grow(n);
  }
  // First index of x at or after start, -1 when absent.
  Integer IndexOf(const T& x, Integer start = 0) const {
    for (Integer i = std::max<Integer>(start, 0); i < Count(); ++i)
      if (data_[i] == x) return i;
    return -1;
  }
  // Removes every element for which pred answers true, keeping the order of the others.
  template <class Pred>
  void EraseIf(Pred pred) {
    T* kept = std::remove_if(begin(), end(), pred);
    while (end() != kept) PopBack();
  }

  T* data() noexcept { return data_; }
  const T* data() const noexcept { return data_; }
  iterator begin() noexcept { return data_; }
  iterator end() noexcept { return data_ + Count(); }
  const_iterator begin() const noexcept { return data_; }
  const_iterator end() const noexcept { return data_ + Count(); }

  bool operator==(const Array& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }

 private:
  struct Header {
    std::uint32_t count;
    std::uint32_t capacity;
  };
  // The elements start this far into the block.
  static constexpr std::size_t kHead = alignof(T) > sizeof(Header) ? alignof(T) : sizeof(Header);
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "Array elements need plain alignment");

  Header* Head() const noexcept { return reinterpret_cast<Header*>(reinterpret_cast<char*>(data_) - kHead); }
  Integer Capacity() const noexcept { return data_ ? static_cast<Integer>(Head()->capacity) : 0; }
  static std::size_t BlockBytes(std::size_t capacity) { return kHead + capacity * sizeof(T); }
  static bool Small(std::size_t bytes) {
    return alignof(T) <= SmallBlocks::kAlignment && bytes <= SmallBlocks::kMaxSize;
  }

  void Check(Integer i) const {
    if (i < 0 || i >= Count()) throw OutOfBoundsException();
  }
  void PopBack() noexcept {
    data_[Count() - 1].~T();
    --Head()->count;
  }

  // Room for at least n elements: doubling, so that appends take constant time on average.
  void Grow(Integer n) {
    std::size_t capacity = std::max<std::size_t>(static_cast<std::size_t>(Capacity()) * 2, 1);
    capacity = std::max(capacity, static_cast<std::size_t>(n));
    const std::size_t bytes = BlockBytes(capacity);
    char* block = static_cast<char*>(Small(bytes) ? SmallBlocks::Allocate(bytes) : ::operator new(bytes));
    T* fresh = reinterpret_cast<T*>(block + kHead);
    const Integer count = Count();
    if constexpr (std::is_nothrow_move_constructible_v<T>) {
      for (Integer i = 0; i < count; ++i) new (fresh + i) T(std::move(data_[i]));
    } else {
      Integer made = 0;
      try {
        for (; made < count; ++made) new (fresh + made) T(data_[made]);
      } catch (...) {
        while (made > 0) fresh[--made].~T();
        FreeBlock(block, bytes);
        throw;
      }
    }
    *reinterpret_cast<Header*>(block) =
        Header{static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(capacity)};
    Release();
    data_ = fresh;
  }
  static void FreeBlock(char* block, std::size_t bytes) noexcept {
    if (Small(bytes))
      SmallBlocks::Free(block, bytes);
    else
      ::operator delete(block, bytes);
  }
  void Release() noexcept {
    if (!data_) return;
    Clear();
    FreeBlock(reinterpret_cast<char*>(Head()), BlockBytes(Head()->capacity));
    data_ = nullptr;
  }
  template <class It>
  void AppendRange(It first, It last) {
    Reserve(static_cast<Integer>(std::distance(first, last)));
    for (; first != last; ++first) Append(*first);
  }

  T* data_ = nullptr;
};
