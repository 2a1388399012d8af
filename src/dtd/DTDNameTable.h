// DTDNameTable: a small open-addressed table from byte strings to integers, for the lookups
// that a validation runs once per node or per attribute (element names, attribute names, ID
// values). It does not own the bytes of its keys: whoever fills it keeps them alive, usually
// as the Tessels of the rules or of the document it was built from. Each slot probed counts
// as a name comparison (Dtd::NameComparisons).
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"
#include "xml/Dtd.h"

class DTDNameTable {
 public:
  static constexpr Integer kAbsent = -1;

  void Clear() {
    slots_.clear();
    used_ = 0;
    memo_.reset();
  }
  bool Empty() const { return used_ == 0; }
  std::size_t Size() const { return used_; }
  void Reserve(std::size_t count) {
    std::size_t capacity = 16;
    while (capacity < count * 2) capacity *= 2;
    if (capacity > slots_.size()) Rehash(capacity);
  }

  // The value of name; kAbsent when the table does not hold it.
  Integer Find(std::string_view name) const {
    if (used_ == 0) return kAbsent;
    const std::uint32_t hash = Hash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      ++Dtd::NameComparisons;
      const Slot& slot = slots_[i];
      if (!slot.Full()) return kAbsent;
      if (slot.Holds(name, hash)) return slot.value;
    }
  }
  bool Contains(std::string_view name) const { return Find(name) != kAbsent; }

  // Find for a name that is not nil. A parsed document shares one bytes object per
  // distinct name, so the answer is remembered by that object, which the table holds
  // meanwhile (its address cannot be reused for other bytes); most lookups end there.
  Integer FindName(const Tessel& name) {
    TesselRep* rep = name.Rep();
    if (memo_) {
      const Memo& memo = memo_[MemoSlot(rep)];
      if (memo.name.Rep() == rep && rep) return memo.value;
    }
    return Remember(name);
  }

  // The value slot of name, added with the value fresh when the table does not hold it yet.
  // The reference lasts until the table changes again.
  Integer& At(std::string_view name, Integer fresh = 0) {
    memo_.reset();
    if ((used_ + 1) * 4 > slots_.size() * 3) Rehash(slots_.empty() ? 16 : slots_.size() * 2);
    const std::uint32_t hash = Hash(name);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      ++Dtd::NameComparisons;
      Slot& slot = slots_[i];
      if (!slot.Full()) {
        slot = Slot::Of(name, hash, fresh);
        ++used_;
        return slot.value;
      }
      if (slot.Holds(name, hash)) return slot.value;
    }
  }
  // Adds name -> value unless the name is held already (the first value stays).
  void Insert(std::string_view name, Integer value) { At(name, value); }

  static std::uint32_t Hash(std::string_view name) {
    const char* p = name.data();
    std::size_t n = name.size();
    std::uint64_t h = 0x9E3779B97F4A7C15ULL ^ n;
    while (n >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      h = Mix(h ^ word);
      p += 8;
      n -= 8;
    }
    if (n > 0) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, n);
      h = Mix(h ^ word);
    }
    return static_cast<std::uint32_t>(h ^ (h >> 32));
  }

 private:
  static constexpr int kMemoBits = 6;
  static constexpr std::size_t kMemoSlots = std::size_t{1} << kMemoBits;
  struct Memo {
    Tessel name;
    Integer value = kAbsent;
  };
  // 24 bytes: the key's bytes (nil while the slot is empty; an empty key points at
  // kEmptyKey), the value, the key's length and its hash. The tables of a large document's
  // ID values hold a slot for each value.
  struct Slot {
    const char* bytes = nullptr;
    Integer value = 0;
    std::uint32_t size = 0;
    std::uint32_t hash = 0;

    static Slot Of(std::string_view key, std::uint32_t hash, Integer value) {
      return Slot{key.empty() ? kEmptyKey : key.data(), value, static_cast<std::uint32_t>(key.size()), hash};
    }
    bool Full() const { return bytes != nullptr; }
    bool Holds(std::string_view key, std::uint32_t keyHash) const {
      return hash == keyHash && size == key.size() && (size == 0 || std::memcmp(bytes, key.data(), size) == 0);
    }
  };
  static constexpr char kEmptyKey[1] = "";

  static std::size_t MemoSlot(const TesselRep* rep) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(rep) * 0x9E3779B97F4A7C15ULL) >>
                                    (64 - kMemoBits));
  }
  [[gnu::noinline]] Integer Remember(const Tessel& name) {
    if (!memo_) memo_ = std::make_unique<Memo[]>(kMemoSlots);
    Memo& memo = memo_[MemoSlot(name.Rep())];
    memo.value = Find(name.View());
    memo.name = name;
    return memo.value;
  }

  static std::uint64_t Mix(std::uint64_t x) {
    x *= 0xFF51AFD7ED558CCDULL;
    x ^= x >> 32;
    x *= 0xC4CEB9FE1A85EC53ULL;
    x ^= x >> 29;
    return x;
  }

  void Rehash(std::size_t capacity) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(capacity, Slot{});
    const std::size_t mask = capacity - 1;
    for (const Slot& slot : old) {
      if (!slot.Full()) continue;
      std::size_t i = slot.hash & mask;
      while (slots_[i].Full()) i = (i + 1) & mask;
      slots_[i] = slot;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::unique_ptr<Memo[]> memo_;
};

// DTDPointerTable: the same for object addresses (nodes of a document), which the table
// only compares and never follows.
class DTDPointerTable {
 public:
  static constexpr Integer kAbsent = -1;

  Integer Find(const void* key) const {
    if (used_ == 0) return kAbsent;
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
      const Slot& slot = slots_[i];
      if (!slot.key) return kAbsent;
      if (slot.key == key) return slot.value;
    }
  }
  // Adds key -> value (key not nil, not held yet).
  void Insert(const void* key, Integer value) {
    if ((used_ + 1) * 4 > slots_.size() * 3) Rehash(slots_.empty() ? 64 : slots_.size() * 2);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = Hash(key) & mask;
    while (slots_[i].key) i = (i + 1) & mask;
    slots_[i] = Slot{key, value};
    ++used_;
  }

 private:
  struct Slot {
    const void* key = nullptr;
    Integer value = 0;
  };
  static std::size_t Hash(const void* key) {
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(key) * 0x9E3779B97F4A7C15ULL) >> 32);
  }
  void Rehash(std::size_t capacity) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(capacity, Slot{});
    used_ = 0;
    for (const Slot& slot : old)
      if (slot.key) Insert(slot.key, slot.value);
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
};
