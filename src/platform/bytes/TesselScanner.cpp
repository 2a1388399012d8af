/*
 * Scans a text for the keys of a ByteKeyTable: MoveNext asks the table for the next match from
 * nextStart_, records the gap before it and the key's span as 1-based positions, and answers that
 * entry's value.
 */
#include "platform/bytes/TesselScanner.h"

#include <algorithm>

TesselScanner::TesselScanner() = default;

TesselScanner::TesselScanner(const Ref<ByteKeyTable>& dictionary, const Tessel& data)
    : dictionary_(dictionary), data_(data) {}

void TesselScanner::SetData(const Tessel& data) {
  data_ = data;
  Reset();
}

void TesselScanner::Reset() {
  nextStart_ = 1;
  gapStart_ = 1;
  gapLength_ = 0;
  foundStart_ = 0;
  foundLength_ = 0;
}

Ref<RefObject> TesselScanner::MoveNext(const Ref<RefObject>& ignore) {
  Integer length = data_.IsNil() ? 0 : data_.Length();
  Integer from = std::min(nextStart_, length + 1);
  gapStart_ = from;
  if (!data_.IsNil() && dictionary_) {
    const char* base = data_.Data();
    const char* end = base + length;
    Integer keyLength, entry;
    // Positions are 1-based and pointers 0-based, so from 1 searches from base itself.
    const char* at = dictionary_->Find(base + from - 1, end, ignore.Get(), &keyLength, &entry);
    if (at != end) {
      // For example, a key at base + 4 gives FoundStart 5; with from 2 the gap covers bytes 2 to
      // 4, length 3.
      foundStart_ = static_cast<Integer>(at - base) + 1;
      foundLength_ = keyLength;
      gapLength_ = foundStart_ - from;
      nextStart_ = foundStart_ + keyLength;
      return dictionary_->ValueAt(entry);
    }
  }
  gapLength_ = length + 1 - from;
  foundStart_ = 0;
  foundLength_ = 0;
  nextStart_ = length + 1;
  return nullptr;
}

void TesselScanner::Dispose() {
  data_ = Tessel();
  dictionary_ = nullptr;
  Reset();
}
