// ByteKeyTable: objects under byte-string keys. Setting a key again replaces its value;
// keys are compared byte for byte. Besides lookups it searches texts for its keys: at each
// position the longest key wins, and the earliest position with a key is reported. The
// search is linear in the text (a radix trie under a first-byte table). A key given as a
// Tessel shares that object's bytes instead of copying them; besides the key bytes the
// table costs a small amount per key, whatever the keys' lengths.
#pragma once

#include <memory>

#include "platform/runtime/Array.h"
#include "platform/runtime/Ref.h"
#include "platform/runtime/Types.h"
#include "platform/bytes/Tessel.h"

struct TesselTrie;

class ByteKeyTable : public RefObject {
 public:
  ByteKeyTable();
  ~ByteKeyTable() override;
  ByteKeyTable(const ByteKeyTable&) = delete;
  ByteKeyTable& operator=(const ByteKeyTable&) = delete;

  // The number of keys.
  Integer Count() const noexcept;
  // true when key is present. With store true a missing key is added with a nil value
  // (the answer is still false). The empty key can be stored but is never found in texts.
  Boolean HasKey(const TesselArg& key, Boolean store = false);
  // The value under key; nil when the key is absent (or stored with nil).
  Ref<RefObject> Value(const TesselArg& key) const;
  // Stores value under key, replacing an earlier value. A Tessel converts to the value
  // handle by itself, so Tessel values can be stored directly.
  void SetValue(const TesselArg& key, const Ref<RefObject>& value);
  // The same under the names the Tessel-key and String-key properties go by.
  Ref<RefObject> ValueTez(const Tessel& key) const { return Value(key); }
  void ValueTez(const Tessel& key, const Ref<RefObject>& value) { SetValue(key, value); }
  Ref<RefObject> ValueStr(const String& key) const { return Value(key); }
  void ValueStr(const String& key, const Ref<RefObject>& value) { SetValue(key, value); }
  // Removes key; false when it was absent.
  Boolean Remove(const TesselArg& key);
  void Clear();
  // Frees spare room after a table is built.
  void Compress();

  // Keys and values in the order the keys were first stored (0-based index).
  Array<Tessel> Keys() const;
  Array<Ref<RefObject>> Values() const;
  Tessel Key(Integer index) const;  // throws OutOfBoundsException outside 0..Count-1
  Ref<RefObject> ValueAt(Integer index) const;
  // The length in bytes of the longest key.
  Integer MaxKeyLength() const noexcept;

  // The position of the first key found in data at or after start and lying wholly within the
  // length bytes from start (kToEnd: to the end); 0 for none. Keys whose value is the very
  // object ignore are passed over (nil ignores nothing). A nil data finds nothing.
  Integer Search(const Tessel& data, const Ref<RefObject>& ignore, Integer start, Integer length) const;
  // As Search, also giving the found key's byte length and its value.
  Integer SearchObj(const Tessel& data, Integer start, Integer length, Integer& keyLength,
                    Ref<RefObject>& value, const Ref<RefObject>& ignore = nullptr) const;

  // The longest key that starts at p and ends at or before end: its byte length, 0 for none.
  // *entry receives its index (for ValueAt).
  Integer MatchAt(const char* p, const char* end, const RefObject* ignore = nullptr,
                  Integer* entry = nullptr) const noexcept;
  // The first position in [p, end) where a key starts (end when none); *keyLength and *entry
  // receive the longest key there.
  const char* Find(const char* p, const char* end, const RefObject* ignore, Integer* keyLength,
                   Integer* entry) const noexcept;

 private:
  friend class MultiReplace;
  std::unique_ptr<TesselTrie> trie_;
};
