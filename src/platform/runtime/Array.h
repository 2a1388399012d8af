// Bounds-checked arrays with the framework's operations.
// Indexing outside 0..Ubound throws OutOfBoundsException; Ubound of an empty array is -1.
// Arrays are values here (copying copies the elements); pass by reference to share.
// Short arrays are the common case (a node's children and attributes): an array is one
// word, pointing to a block from SmallBlocks holding its count, its capacity and its
// elements. An array of object handles (Ref) holds a single element in that word itself,
// with no block: most elements of a document have one child. Moving or swapping such an
// array moves its one element, so a reference to it does not follow the array's contents.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/runtime/RuntimeException.h"
#include "platform/runtime/Types.h"
#include "platform/runtime/SmallBlocks.h"

template <class T>
class Ref;

// Whether an Array of T keeps a single element in place of its block pointer: T must be one
// pointer, relocatable by copying its bytes, whose non-nil values are aligned (bit 0 clear).
template <class T>
struct ArrayHoldsOneInPlace : std::false_type {};
template <class U>
struct ArrayHoldsOneInPlace<Ref<U>> : std::true_type {};

template <class T>
class Array {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  constexpr Array() noexcept : word_(std::bit_cast<Word_>(kEmpty)) {}
  Array(std::initializer_list<T> init) : Array() { AppendRange(init.begin(), init.end()); }
  explicit Array(const std::vector<T>& v) : Array() { AppendRange(v.begin(), v.end()); }
  Array(const Array& o) : Array() { AppendRange(o.begin(), o.end()); }
  Array(Array&& o) noexcept {
    std::memcpy(word_.bytes, o.word_.bytes, sizeof word_);
    o.SetWord(kEmpty);
  }
  Array& operator=(const Array& o) {
    if (this != &o) Array(o).Swap(*this);
    return *this;
  }
  Array& operator=(Array&& o) noexcept {
    Array(std::move(o)).Swap(*this);
    return *this;
  }
  ~Array() { Release(); }
  void Swap(Array& o) noexcept {
    unsigned char t[sizeof word_];
    std::memcpy(t, word_.bytes, sizeof t);
    std::memcpy(word_.bytes, o.word_.bytes, sizeof t);
    std::memcpy(o.word_.bytes, t, sizeof t);
  }

  // Array(n): like the framework's Dim a(n): n + 1 default elements (n = -1: empty).
  static Array WithUbound(Integer ubound) {
    Array a;
    a.Redim(ubound);
    return a;
  }

  Integer Ubound() const noexcept { return Count() - 1; }
  Integer Count() const noexcept {
    const std::uintptr_t w = Word();
    if (kOneInPlace && !(w & kBlockTag)) return 1;
    return w != kEmpty ? static_cast<Integer>(HeadOf(w)->count) : 0;
  }
  bool Empty() const noexcept { return Count() == 0; }

  T& operator[](Integer i) {
    Check(i);
    return data()[i];
  }
  const T& operator[](Integer i) const {
    Check(i);
    return data()[i];
  }

  void Append(const T& x) {
    if (Count() < Capacity()) {
      new (NextSlot()) T(x);
      Placed();
    } else {
      T copy(x);  // x may be an element of this array
      Append(std::move(copy));
    }
  }
  void Append(T&& x) {
    if (Count() == Capacity()) Grow(Count() + 1);
    new (NextSlot()) T(std::move(x));
    Placed();
  }
  // Insert at 0..Count (Count appends).
  void Insert(Integer i, const T& x) {
    if (i < 0 || i > Count()) throw OutOfBoundsException();
    T copy(x);
    Append(std::move(copy));
    std::rotate(begin() + i, end() - 1, end());
  }
  void Remove(Integer i) {
    Check(i);
    std::move(begin() + i + 1, end(), begin() + i);
    PopBack();
  }
  T Pop() {
    if (Empty()) throw OutOfBoundsException();
    T x = std::move(data()[Count() - 1]);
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
      new (NextSlot()) T();
      Placed();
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
      if (data()[i] == x) return i;
    return -1;
  }
  // Removes every element for which pred answers true, keeping the order of the others.
  template <class Pred>
  void EraseIf(Pred pred) {
    const Integer kept = static_cast<Integer>(std::remove_if(begin(), end(), pred) - begin());
    while (Count() > kept) PopBack();
  }

  T* data() noexcept { return const_cast<T*>(std::as_const(*this).data()); }
  const T* data() const noexcept {
    const std::uintptr_t w = Word();
    if (!kOneInPlace) return reinterpret_cast<const T*>(w);
    if (w & kBlockTag) return reinterpret_cast<const T*>(w & ~kBlockTag);
    return std::launder(reinterpret_cast<const T*>(word_.bytes));
  }
  iterator begin() noexcept { return data(); }
  iterator end() noexcept { return data() + Count(); }
  const_iterator begin() const noexcept { return data(); }
  const_iterator end() const noexcept { return data() + Count(); }

  bool operator==(const Array& o) const { return std::equal(begin(), end(), o.begin(), o.end()); }

 private:
  struct Header {
    std::uint32_t count;
    std::uint32_t capacity;
  };
  // The elements start this far into the block.
  static constexpr std::size_t kHead = alignof(T) > sizeof(Header) ? alignof(T) : sizeof(Header);
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "Array elements need plain alignment");

  static constexpr bool kOneInPlace = ArrayHoldsOneInPlace<T>::value;
  // The word: with kOneInPlace, kEmpty (1) while empty, the element itself while it is the
  // only one and no block is held (bit 0 clear, nil included), else the block's elements
  // with bit 0 set; otherwise the block's elements, nil while empty.
  static constexpr std::uintptr_t kBlockTag = kOneInPlace ? 1 : 0;
  static_assert(!kOneInPlace || (sizeof(T) == sizeof(std::uintptr_t) && alignof(T) == alignof(std::uintptr_t)),
                "an element held in place is one pointer");
  static constexpr std::uintptr_t kEmpty = kOneInPlace ? 1 : 0;
  struct alignas(std::uintptr_t) Word_ {
    unsigned char bytes[sizeof(std::uintptr_t)];
  };
  Word_ word_;

  std::uintptr_t Word() const noexcept {
    std::uintptr_t w;
    std::memcpy(&w, word_.bytes, sizeof w);
    return w;
  }
  void SetWord(std::uintptr_t w) noexcept { std::memcpy(word_.bytes, &w, sizeof w); }
  bool HasBlock() const noexcept {
    const std::uintptr_t w = Word();
    return kOneInPlace ? (w & kBlockTag) && w != kEmpty : w != 0;
  }
  // The element in place (kOneInPlace, no block).
  T* InPlace() noexcept { return std::launder(reinterpret_cast<T*>(word_.bytes)); }
  // Where the next element is made (Count() < Capacity()), and the count after it is made.
  T* NextSlot() noexcept {
    if (kOneInPlace && !HasBlock()) return reinterpret_cast<T*>(word_.bytes);
    return data() + Count();
  }
  void Placed() noexcept {
    if (HasBlock()) ++Head()->count;
  }

  // The header of the block a word with a block points to.
  static Header* HeadOf(std::uintptr_t w) noexcept { return reinterpret_cast<Header*>((w & ~kBlockTag) - kHead); }
  Header* Head() const noexcept { return HeadOf(Word()); }
  Integer Capacity() const noexcept {
    if (HasBlock()) return static_cast<Integer>(Head()->capacity);
    return kOneInPlace ? 1 : 0;
  }
  static std::size_t BlockBytes(std::size_t capacity) { return kHead + capacity * sizeof(T); }
  static bool Small(std::size_t bytes) {
    return alignof(T) <= SmallBlocks::kAlignment && bytes <= SmallBlocks::kMaxSize;
  }

  void Check(Integer i) const {
    if (i < 0 || i >= Count()) throw OutOfBoundsException();
  }
  void PopBack() noexcept {
    data()[Count() - 1].~T();
    if (HasBlock())
      --Head()->count;
    else
      SetWord(kEmpty);
  }

  // Room for at least n elements: doubling, so that appends take constant time on average.
  void Grow(Integer n) {
    std::size_t capacity = std::max<std::size_t>(static_cast<std::size_t>(Capacity()) * 2, 1);
    capacity = std::max(capacity, static_cast<std::size_t>(n));
    const std::size_t bytes = BlockBytes(capacity);
    char* block = static_cast<char*>(Small(bytes) ? SmallBlocks::Allocate(bytes) : ::operator new(bytes));
    T* fresh = reinterpret_cast<T*>(block + kHead);
    const Integer count = Count();
    T* const old = data();
    if constexpr (std::is_nothrow_move_constructible_v<T>) {
      for (Integer i = 0; i < count; ++i) new (fresh + i) T(std::move(old[i]));
    } else {
      Integer made = 0;
      try {
        for (; made < count; ++made) new (fresh + made) T(old[made]);
      } catch (...) {
        while (made > 0) fresh[--made].~T();
        FreeBlock(block, bytes);
        throw;
      }
    }
    *reinterpret_cast<Header*>(block) =
        Header{static_cast<std::uint32_t>(count), static_cast<std::uint32_t>(capacity)};
    Release();
    SetWord(reinterpret_cast<std::uintptr_t>(fresh) | kBlockTag);
  }
  static void FreeBlock(char* block, std::size_t bytes) noexcept {
    if (Small(bytes))
      SmallBlocks::Free(block, bytes);
    else
      ::operator delete(block, bytes);
  }
  void Release() noexcept {
    const std::uintptr_t w = Word();
    if (kOneInPlace && !(w & kBlockTag)) {
      InPlace()->~T();
    } else if (w != kEmpty) {
      // From the last element, the count following, as PopBack does.
      Header* head = HeadOf(w);
      T* elements = reinterpret_cast<T*>(w & ~kBlockTag);
      while (head->count > 0) elements[--head->count].~T();
      FreeBlock(reinterpret_cast<char*>(head), BlockBytes(head->capacity));
    }
    SetWord(kEmpty);
  }
  template <class It>
  void AppendRange(It first, It last) {
    Reserve(static_cast<Integer>(std::distance(first, last)));
    for (; first != last; ++first) Append(*first);
  }
};
