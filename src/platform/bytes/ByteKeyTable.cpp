/*
 * Wraps a TesselTrie as a table from byte-string keys to reference values. Count, Keys, Values,
 * Key and ValueAt go by position in the trie's entries vector. HasKey, Value, SetValue and Remove
 * look keys up by their bytes. The scanning calls hand raw byte ranges to the trie.
 */
#include "platform/bytes/ByteKeyTable.h"

#include "platform/bytes/TesselTrie.h"

namespace {

using Byte = unsigned char;

const Byte* Bytes(const char* p) { return reinterpret_cast<const Byte*>(p); }

// A key as a value of its own (a new object with the default form) sharing the stored bytes
// where that is worth it; the stored object itself never leaves the trie.
Tessel KeyValue(const TesselTrie::Entry& e) {
  const TesselRep* rep = e.key.Rep();
  return Tessel::FromRep(TesselRep::Slice(rep, rep->Bytes(), static_cast<std::size_t>(rep->Length())));
}

}  // namespace

ByteKeyTable::ByteKeyTable() : trie_(std::make_unique<TesselTrie>()) {}
ByteKeyTable::~ByteKeyTable() = default;

Integer ByteKeyTable::Count() const noexcept { return static_cast<Integer>(trie_->entries.size()); }

// When the key is absent and store is true, the key is added with a nil value and false is still
// returned.
Boolean ByteKeyTable::HasKey(const TesselArg& key, Boolean store) {
  if (trie_->Find(key.View()) >= 0) return true;
  if (store) trie_->Set(key.View(), key.Rep(), nullptr);
  return false;
}

Ref<RefObject> ByteKeyTable::Value(const TesselArg& key) const {
  std::int32_t e = trie_->Find(key.View());
  // A key that is not found gives a nil value, as does a key stored only by HasKey.
  return e < 0 ? Ref<RefObject>() : trie_->entries[static_cast<std::size_t>(e)].value;
}

void ByteKeyTable::SetValue(const TesselArg& key, const Ref<RefObject>& value) {
  trie_->Set(key.View(), key.Rep(), value);
}

Boolean ByteKeyTable::Remove(const TesselArg& key) { return trie_->Remove(key.View()); }

void ByteKeyTable::Clear() { trie_->Clear(); }

void ByteKeyTable::Compress() { trie_->Compress(); }

Array<Tessel> ByteKeyTable::Keys() const {
  Array<Tessel> keys;
  keys.Reserve(Count());
  for (const TesselTrie::Entry& e : trie_->entries) keys.Append(KeyValue(e));
  return keys;
}

Array<Ref<RefObject>> ByteKeyTable::Values() const {
  Array<Ref<RefObject>> values;
  values.Reserve(Count());
  for (const TesselTrie::Entry& e : trie_->entries) values.Append(e.value);
  return values;
}

Tessel ByteKeyTable::Key(Integer index) const {
  // The index is zero-based over the entries; anything outside 0 to Count()-1 throws
  // OutOfBoundsException.
  if (index < 0 || index >= Count()) throw OutOfBoundsException();
  return KeyValue(trie_->entries[static_cast<std::size_t>(index)]);
}

Ref<RefObject> ByteKeyTable::ValueAt(Integer index) const {
  if (index < 0 || index >= Count()) throw OutOfBoundsException();
  return trie_->entries[static_cast<std::size_t>(index)].value;
}

Integer ByteKeyTable::MaxKeyLength() const noexcept { return static_cast<Integer>(trie_->maxKey); }

Integer ByteKeyTable::MatchAt(const char* p, const char* end, const RefObject* ignore,
                                  Integer* entry) const noexcept {
  return trie_->MatchAt(Bytes(p), Bytes(end), ignore, entry);
}

const char* ByteKeyTable::Find(const char* p, const char* end, const RefObject* ignore,
                                   Integer* keyLength, Integer* entry) const noexcept {
  const Byte* at = trie_->FindFrom(Bytes(p), Bytes(end), ignore, keyLength, entry);
  return reinterpret_cast<const char*>(at);
}

// Positions are 1-based: a start below 1 is raised to 1, and the scan stops at start+length-1 or
// the data's end. For example, 10 bytes of data with start 3 and length 5 scans bytes 3 to 7. A
// key found at the fourth byte returns 4, with keyLength and value set.
Integer ByteKeyTable::SearchObj(const Tessel& data, Integer start, Integer length, Integer& keyLength,
                                    Ref<RefObject>& value, const Ref<RefObject>& ignore) const {
  keyLength = 0;
  value = nullptr;
  if (data.IsNil()) return 0;
  std::int64_t len = data.Length();
  if (start < 1) start = 1;
  if (start > len || length < 1) return 0;
  std::int64_t finish = std::min<std::int64_t>(len, static_cast<std::int64_t>(start) + length - 1);
  const char* base = data.Data();
  const char* end = base + finish;
  Integer entry;
  const char* at = Find(base + start - 1, end, ignore.Get(), &keyLength, &entry);
  // Find answers end when no key starts in the range, which gives 0 and a nil value.
  if (at == end) return 0;
  value = trie_->entries[static_cast<std::size_t>(entry)].value;
  return static_cast<Integer>(at - base) + 1;
}

Integer ByteKeyTable::Search(const Tessel& data, const Ref<RefObject>& ignore, Integer start,
                                 Integer length) const {
  Integer keyLength;
  // Search is SearchObj with its key length and value dropped.
  Ref<RefObject> value;
  return SearchObj(data, start, length, keyLength, value, ignore);
}
